/*
 * Keeps a whole file system in memory, which a test fills, disturbs and inspects while the code it
 * tries runs against it. A name leads through an entry to a shared node, and an open handle holds
 * the node itself, so a file's contents outlast the removal or renaming of its name. Operations on
 * a name pass through Strike before they look the name up, which lets a waiting step change the
 * files first or an injected fault end the call. Reads and writes apply their faults by byte
 * position instead. Results are error codes, with kSuccess when the operation was done.
 */
#include "testing/support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "names/equal_ignoring_case.h"

namespace {

// More links in a row than this are taken for a loop, as POSIX systems do.
constexpr int kMaxLinks = 8;

}  // namespace

// The file itself, apart from its names: several entries and open handles may share one, and it
// goes when the last of them does.
struct MemoryFileSystem::Node {
  uint64_t index = 0;
  std::string contents;
  // Kept apart from mode: SetMode leaves it as it is, and CopyPermissions looks at this flag, not
  // at the write bits, to refuse an earlier file.
  bool read_only = false;
  int mode = kFileMode;
  int owner = 0;
  int created_mode = -1;  // the bits CreateNew gave it, or -1
  Kind kind = Kind::kRegular;
};

// A name leads to a node or, as a symbolic link, to another name.
struct MemoryFileSystem::Entry {
  // Null marks a symbolic link; only then does target count.
  std::shared_ptr<Node> node;
  std::string target;
};

struct MemoryFileSystem::OpenFile {
  std::shared_ptr<Node> node;
  // The name used at opening. Faults on reads, writes, closing and identifying match it, even
  // after the file has been renamed.
  std::string name;
  // Worked out once at opening, so a later rename does not change what Identify gives.
  FileIdentity identity;
  uint64_t position = 0;
};

// Defined here and not in the header, because destroying the table of open files needs OpenFile to
// be a complete type.
MemoryFileSystem::MemoryFileSystem() = default;
MemoryFileSystem::~MemoryFileSystem() = default;

// A name already taken gets a fresh node; handles and hard links to the earlier one keep the old
// contents.
void MemoryFileSystem::AddFile(const std::string& name,
                               const std::string& contents, bool read_only) {
  auto node = std::make_shared<Node>();
  node->index = next_index_++;
  node->contents = contents;
  node->read_only = read_only;
  node->mode = read_only ? kReadOnlyMode : kFileMode;
  names_[name] = Entry{node, ""};
}

void MemoryFileSystem::AddDirectory(const std::string& name) {
  AddSpecial(name, Kind::kDirectory);
}

void MemoryFileSystem::AddSpecial(const std::string& name, Kind kind) {
  auto node = std::make_shared<Node>();
  node->index = next_index_++;
  node->kind = kind;
  names_[name] = Entry{node, ""};
}

// A hard link: the entry is copied, so both names share one node and a write through either shows
// under both. The existing name must be there, as the result of the search is used unchecked. For
// a symbolic link the copy is another link to the same target.
void MemoryFileSystem::AddLink(const std::string& existing,
                               const std::string& name) {
  names_[name] = FindName(existing)->second;
}

void MemoryFileSystem::AddSymbolicLink(const std::string& target,
                                       const std::string& name) {
  names_[name] = Entry{nullptr, target};
}

void MemoryFileSystem::FoldCase() { fold_case_ = true; }

// seen_ runs parallel to faults_: the counter at an index belongs to the fault at that index, so
// the two must grow together.
void MemoryFileSystem::Inject(const Fault& fault) {
  faults_.push_back(fault);
  seen_.push_back(0);
}

void MemoryFileSystem::SetMode(const std::string& name, int mode) {
  std::shared_ptr<Node> node;
  std::string spelling;
  if (Resolve(name, &node, &spelling) == kSuccess) node->mode = mode;
}

void MemoryFileSystem::SetOwner(const std::string& name, int owner) {
  std::shared_ptr<Node> node;
  std::string spelling;
  if (Resolve(name, &node, &spelling) == kSuccess) node->owner = owner;
}

// The slash in the prefix keeps similar names out: moving "a/b" takes "a/b/F" along but leaves
// "a/bc/F". Targets of symbolic links are not rewritten.
void MemoryFileSystem::MoveFolder(const std::string& from,
                                  const std::string& to) {
  const std::string old_prefix = from + "/", new_prefix = to + "/";
  // Collected apart from names_, since a new name may start with the old prefix too: moving "a" to
  // "a/b" turns "a/x" into "a/b/x", which the loop could then meet again.
  NameMap moved;
  for (auto entry = names_.begin(); entry != names_.end();) {
    if (entry->first.starts_with(old_prefix)) {
      moved[new_prefix + entry->first.substr(old_prefix.size())] =
          entry->second;
      entry = names_.erase(entry);
    } else {
      ++entry;
    }
  }
  // Where a moved name is already taken, merge keeps the entry that was there.
  names_.merge(moved);
  // Open folders follow the move: their handles stay valid and lead to the new path.
  for (auto& [folder, path] : folders_) {
    if (path.starts_with(old_prefix)) {
      path.replace(0, old_prefix.size(), new_prefix);
    }
  }
}

bool MemoryFileSystem::Exists(const std::string& name) const {
  return FindName(name) != names_.end();
}

// Gives an empty string for a missing name as well as for an empty file; Exists tells them apart.
std::string MemoryFileSystem::Contents(const std::string& name) const {
  std::shared_ptr<Node> node;
  std::string spelling;
  return Resolve(name, &node, &spelling) == kSuccess ? node->contents
                                                     : std::string();
}

bool MemoryFileSystem::IsSymbolicLink(const std::string& name) const {
  auto found = FindName(name);
  return found != names_.end() && found->second.node == nullptr;
}

int MemoryFileSystem::Mode(const std::string& name) const {
  std::shared_ptr<Node> node;
  std::string spelling;
  return Resolve(name, &node, &spelling) == kSuccess ? node->mode : -1;
}

int MemoryFileSystem::Owner(const std::string& name) const {
  std::shared_ptr<Node> node;
  std::string spelling;
  return Resolve(name, &node, &spelling) == kSuccess ? node->owner : -1;
}

// The bits from the moment of creation, which a later CopyPermissions does not touch; -1 also when
// the file was not made by CreateNew.
int MemoryFileSystem::CreatedMode(const std::string& name) const {
  std::shared_ptr<Node> node;
  std::string spelling;
  return Resolve(name, &node, &spelling) == kSuccess ? node->created_mode : -1;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : names_) names.push_back(entry.first);
  return names;
}

// Counts folder handles too, so it is back at zero only when both kinds have been closed.
int MemoryFileSystem::open_files() const {
  return static_cast<int>(open_.size() + folders_.size());
}

void MemoryFileSystem::Meanwhile(Operation operation, const std::string& name,
                                 std::function<void(MemoryFileSystem&)> what) {
  meanwhile_.push_back({operation, name, std::move(what)});
}

// Folder paths are stored with their final slash, so the last part is simply appended. A handle
// without a path, such as kCurrentFolder, leaves the bare name.
std::string MemoryFileSystem::Key(const NameInFolder& name) const {
  auto folder = folders_.find(name.folder());
  std::string last(name.name().view());
  return folder == folders_.end() ? last : folder->second + last;
}

// Call this once for each operation, because every matching call counts: with a skip of 2, the
// first two calls pass and the third fails, and later ones pass again. Null means the operation
// goes on.
const MemoryFileSystem::Fault* MemoryFileSystem::Strike(
    Operation operation, const std::string& name) {
  for (auto step = meanwhile_.begin(); step != meanwhile_.end(); ++step) {
    if (step->operation == operation && step->name == name) {
      // Taken out of the list before it runs, so that the step may itself register steps or call
      // operations without running again. The iterator is spent after that, hence the break: one
      // step for each call.
      auto what = std::move(step->what);
      meanwhile_.erase(step);
      what(*this);
      break;
    }
  }
  for (size_t i = 0; i < faults_.size(); ++i) {
    const Fault& fault = faults_[i];
    if (fault.operation == operation && fault.name == name &&
        seen_[i]++ == fault.skip) {
      ++struck_;
      return &fault;
    }
  }
  return nullptr;
}

MemoryFileSystem::NameMap::iterator MemoryFileSystem::FindName(
    const std::string& name) {
  // Exact lookup, or with folded case a walk through the entries that gives the first match.
  if (!fold_case_) return names_.find(name);
  return std::find_if(names_.begin(), names_.end(), [&](const auto& entry) {
    return EqualIgnoringCase(entry.first, name);
  });
}

MemoryFileSystem::NameMap::const_iterator MemoryFileSystem::FindName(
    const std::string& name) const {
  return const_cast<MemoryFileSystem*>(this)->FindName(name);
}

// Follows symbolic links to a node. Eight links in a row still succeed, as the ninth lookup finds
// the file; a ninth link gives kPathNotFound, and a link leading nowhere kFileNotFound. The
// outputs are set only on success, and spelling is the last name as it was asked for, not as the
// entry stores it.
int MemoryFileSystem::Resolve(const std::string& name,
                              std::shared_ptr<Node>* node,
                              std::string* spelling) const {
  std::string at = name;
  for (int links = 0; links <= kMaxLinks; ++links) {
    auto found = FindName(at);
    if (found == names_.end()) return kFileNotFound;
    if (found->second.node != nullptr) {
      *node = found->second.node;
      *spelling = at;
      return kSuccess;
    }
    at = found->second.target;
  }
  return kPathNotFound;
}

FileIdentity MemoryFileSystem::IdentityOf(const std::shared_ptr<Node>& node,
                                          const std::string& spelling) {
  FileIdentity identity;
  identity.volume = 1;
  identity.index = node->index;
  identity.regular = node->kind == Kind::kRegular;
  // With folded case, one file under two spellings gets two identities, while the same spelling
  // always gets the same one again. The first number is 4294967296, the next 4294967297.
  if (fold_case_) {
    // Numbers past those of the files, one for each spelling.
    auto key = std::make_pair(node->index, spelling);
    auto found = spellings_.find(key);
    if (found == spellings_.end()) {
      found = spellings_.emplace(key, (1ull << 32) + spellings_.size()).first;
    }
    identity.index = found->second;
  }
  return identity;
}

FileHandle MemoryFileSystem::Open(const std::shared_ptr<Node>& node,
                                  const std::string& name,
                                  const std::string& spelling) {
  auto open = std::make_unique<OpenFile>();
  open->node = node;
  open->name = name;
  open->identity = IdentityOf(node, spelling);
  FileHandle file = next_handle_++;
  open_[file] = std::move(open);
  return file;
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileHandle file) {
  auto found = open_.find(file);
  return found == open_.end() ? nullptr : found->second.get();
}

int MemoryFileSystem::OpenFolder(const PathName& name, FolderHandle* folder,
                                 int* last_part) {
  std::string whole(name.view());
  if (const Fault* fault = Strike(Operation::kOpenFolder, whole)) {
    return fault->code;
  }
  // For "DIR/F.TXT" the slash is at 3: the folder becomes "DIR/" and last_part 4. Without a slash
  // no handle is made. Whether the folder exists is not checked.
  size_t slash = whole.rfind('/');
  *folder = kCurrentFolder;
  *last_part = 0;
  if (slash == std::string::npos) return kSuccess;
  *folder = next_folder_++;
  folders_[*folder] = whole.substr(0, slash + 1);
  *last_part = static_cast<int>(slash + 1);
  return kSuccess;
}

void MemoryFileSystem::CloseFolder(FolderHandle folder) {
  folders_.erase(folder);
}

int MemoryFileSystem::OpenForReading(const NameInFolder& name,
                                     FileHandle* file) {
  if (const Fault* fault = Strike(Operation::kOpenForReading, Key(name))) {
    return fault->code;
  }
  // Built again after Strike, since a step run there may have moved the folder.
  std::string key = Key(name);
  std::shared_ptr<Node> node;
  std::string spelling;
  int code = Resolve(key, &node, &spelling);
  if (code != kSuccess) return code;
  if (node->kind != Kind::kRegular) return kAccessDenied;
  *file = Open(node, key, spelling);
  return kSuccess;
}

int MemoryFileSystem::CreateNew(const NameInFolder& name, const NewFileModel&,
                                FileHandle* file) {
  if (const Fault* fault = Strike(Operation::kCreateNew, Key(name))) {
    return fault->code;
  }
  std::string key = Key(name);
  // Anything under the name counts, a symbolic link that leads nowhere too.
  if (Exists(key)) return kFileExists;
  AddFile(key, "");
  std::shared_ptr<Node> node = FindName(key)->second.node;
  node->mode = kNewFileMode;
  // Recorded before CopyPermissions can change mode, so a test can see how open the file was at
  // first.
  node->created_mode = node->mode;
  *file = Open(node, key, key);
  return kSuccess;
}

int MemoryFileSystem::CopyPermissions(const NameInFolder& from,
                                      const NewFileModel& model,
                                      FileHandle file) {
  OpenFile* open = Find(file);
  if (open == nullptr) return kInvalidHandle;
  if (const Fault* fault = Strike(Operation::kCopyPermissions, Key(from))) {
    return fault->code;
  }
  // The name itself: a symbolic link is not followed, and gives nothing.
  auto found = FindName(Key(from));
  // Null when nothing is to be replaced, when the name is free, or when it is a symbolic link.
  const Node* earlier = found == names_.end() || !model.replaces
                            ? nullptr
                            : found->second.node.get();
  if (earlier != nullptr &&
      (earlier->kind != Kind::kRegular || earlier->read_only)) {
    return kAccessDenied;
  }
  // The file read's owner and bits, or an earlier file's bits of that
  // owner; no read permission that the file read lacks, and no set-ID bit.
  const OpenFile* source = Find(model.source);
  int source_mode = source == nullptr ? kNewFileMode : source->node->mode;
  int owner = source == nullptr ? 0 : source->node->owner;
  int mode = earlier != nullptr && earlier->owner == owner ? earlier->mode
                                                           : source_mode;
  // With a source of 0640 and an earlier 0664 of the same owner, the source lacks read for others
  // (0004), so the result is 0660.
  open->node->mode = mode & 0777 & ~(~source_mode & 0444);
  open->node->owner = owner;
  return kSuccess;
}

int MemoryFileSystem::Read(FileHandle file, char* buffer, size_t size,
                           size_t* got) {
  // Read and Write share this lock, so transfers on several threads take turns with the contents
  // and the fault counts.
  std::lock_guard lock(transfers_);
  *got = 0;
  OpenFile* open = Find(file);
  if (open == nullptr) return kInvalidHandle;
  const std::string& contents = open->node->contents;
  // Stops at the end of the contents; there the count is 0 with kSuccess.
  uint64_t end = std::min<uint64_t>(open->position + size, contents.size());
  for (const Fault& fault : faults_) {
    if (fault.operation != Operation::kRead || fault.name != open->name) {
      continue;
    }
    // A fault at byte 10 lets a read of 100 from the start give 10 bytes; the next one begins at
    // 10 and fails. The position stays, so repeating that read fails again.
    if (fault.at_byte == open->position) {
      ++struck_;
      return fault.code;
    }
    if (fault.at_byte > open->position && fault.at_byte < end) {
      end = fault.at_byte;
    }
  }
  size_t count = static_cast<size_t>(end - open->position);
  std::memcpy(buffer, contents.data() + open->position, count);
  open->position = end;
  *got = count;
  return kSuccess;
}

int MemoryFileSystem::Write(FileHandle file, const char* data, size_t size,
                            size_t* written) {
  std::lock_guard lock(transfers_);
  *written = 0;
  OpenFile* open = Find(file);
  if (open == nullptr) return kInvalidHandle;
  uint64_t end = open->position + size;
  for (size_t i = 0; i < faults_.size(); ++i) {
    const Fault& fault = faults_[i];
    // Skips faults this write does not reach, and transient ones that have struck once; here seen_
    // counts strikes, not calls.
    if (fault.operation != Operation::kWrite || fault.name != open->name ||
        fault.at_byte >= end || (fault.transient && seen_[i] > 0)) {
      continue;
    }
    // Without either flag a write that passes at_byte fails whole and stores nothing. With one, a
    // write of 100 from the start and at_byte 40 first stores 40 bytes and succeeds; the next
    // begins at 40 and strikes.
    bool takes_part = fault.short_write || fault.silently_full;
    if (!takes_part || fault.at_byte <= open->position) {
      ++seen_[i];
      ++struck_;
      // Reports success with *written left at 0, so only the count shows that nothing was stored.
      if (fault.silently_full) return kSuccess;
      return fault.code;
    }
    end = fault.at_byte;
  }
  size_t count = static_cast<size_t>(end - open->position);
  std::string& contents = open->node->contents;
  if (contents.size() < end) contents.resize(end);
  std::memcpy(contents.data() + open->position, data, count);
  open->position = end;
  *written = count;
  return kSuccess;
}

int MemoryFileSystem::Close(FileHandle file) {
  auto found = open_.find(file);
  if (found == open_.end()) return kInvalidHandle;
  std::string name = found->second->name;
  // The handle is gone before the fault is looked up: a failed close has closed the file all the
  // same. The name is copied first because the erase destroys it.
  open_.erase(found);
  if (const Fault* fault = Strike(Operation::kClose, name)) return fault->code;
  return kSuccess;
}

int MemoryFileSystem::Rename(const NameInFolder& from, const NameInFolder& to) {
  if (const Fault* fault = Strike(Operation::kRename, Key(from))) {
    return fault->code;
  }
  std::string old_name = Key(from), new_name = Key(to);
  // The name itself moves: a symbolic link is renamed, not its target.
  auto found = FindName(old_name);
  if (found == names_.end()) return kFileNotFound;
  // Any entry under the new name refuses the move, even a symbolic link that leads nowhere.
  if (Exists(new_name)) return kAccessDenied;
  Entry entry = found->second;
  names_.erase(found);
  names_[new_name] = entry;
  return kSuccess;
}

int MemoryFileSystem::RenameReplacing(const NameInFolder& from,
                                      const NameInFolder& to) {
  if (const Fault* fault = Strike(Operation::kRenameReplacing, Key(from))) {
    return fault->code;
  }
  std::string old_name = Key(from), new_name = Key(to);
  // The names themselves: a symbolic link at either is not followed.
  auto found = FindName(old_name);
  if (found == names_.end()) return kFileNotFound;
  auto target = FindName(new_name);
  // Both names find one entry, as when they differ only in case and case is folded. Going on would
  // erase the entry and then use it through found.
  if (target == found) return kSuccess;
  if (target != names_.end()) {
    const std::shared_ptr<Node>& node = target->second.node;
    if (node != nullptr && node->kind == Kind::kDirectory) return kAccessDenied;
    // Only the name goes: handles open on the replaced file still read its contents.
    names_.erase(target);
  }
  Entry entry = found->second;
  names_.erase(found);
  names_[new_name] = entry;
  return kSuccess;
}

int MemoryFileSystem::Remove(const NameInFolder& name) {
  if (const Fault* fault = Strike(Operation::kRemove, Key(name))) {
    return fault->code;
  }
  std::string key = Key(name);
  auto found = FindName(key);
  if (found == names_.end()) return kFileNotFound;
  const std::shared_ptr<Node>& node = found->second.node;
  if (node != nullptr && node->kind == Kind::kDirectory) return kAccessDenied;
  // A symbolic link is removed itself, not its target; the node remains for other hard links and
  // open handles.
  names_.erase(found);
  return kSuccess;
}

int MemoryFileSystem::Identify(FileHandle file, FileIdentity* identity) {
  OpenFile* open = Find(file);
  if (open == nullptr) return kInvalidHandle;
  if (const Fault* fault = Strike(Operation::kIdentify, open->name)) {
    return fault->code;
  }
  *identity = open->identity;
  return kSuccess;
}

int MemoryFileSystem::IdentifyName(const NameInFolder& name,
                                   FileIdentity* identity) {
  if (const Fault* fault = Strike(Operation::kIdentifyName, Key(name))) {
    return fault->code;
  }
  std::string key = Key(name);
  std::shared_ptr<Node> node;
  std::string spelling;
  // Links are followed as in OpenForReading, so a symbolic link and its target give the same
  // identity.
  int code = Resolve(key, &node, &spelling);
  if (code != kSuccess) return code;
  *identity = IdentityOf(node, spelling);
  return kSuccess;
}
