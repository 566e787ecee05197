#include "testing/support/memory_file_system.h"

#include <algorithm>
#include <cstring>

struct MemoryFileSystem::Node {
  std::string contents;
  bool read_only = false;
  bool directory = false;
};

struct MemoryFileSystem::OpenFile {
  std::shared_ptr<Node> node;
  std::string name;
  uint64_t position = 0;
};

MemoryFileSystem::MemoryFileSystem() = default;
MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::AddFile(const std::string& name,
                               const std::string& contents, bool read_only) {
  auto node = std::make_shared<Node>();
  node->contents = contents;
  node->read_only = read_only;
  names_[name] = node;
}

void MemoryFileSystem::AddDirectory(const std::string& name) {
  auto node = std::make_shared<Node>();
  node->directory = true;
  names_[name] = node;
}

void MemoryFileSystem::AddLink(const std::string& existing,
                               const std::string& name) {
  names_[name] = names_.at(existing);
}

void MemoryFileSystem::Inject(const Fault& fault) {
  faults_.push_back(fault);
  seen_.push_back(0);
}

bool MemoryFileSystem::Exists(const std::string& name) const {
  return names_.count(name) > 0;
}

std::string MemoryFileSystem::Contents(const std::string& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? std::string() : found->second->contents;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : names_) names.push_back(entry.first);
  return names;
}

int MemoryFileSystem::open_files() const {
  return static_cast<int>(open_.size());
}

const MemoryFileSystem::Fault* MemoryFileSystem::Strike(
    Operation operation, const std::string& name) {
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

FileHandle MemoryFileSystem::Open(const std::shared_ptr<Node>& node,
                                  const std::string& name) {
  auto open = std::make_unique<OpenFile>();
  open->node = node;
  open->name = name;
  FileHandle file = next_handle_++;
  open_[file] = std::move(open);
  return file;
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileHandle file) {
  auto found = open_.find(file);
  return found == open_.end() ? nullptr : found->second.get();
}

int MemoryFileSystem::OpenForReading(const PathName& name, FileHandle* file) {
  std::string key(name.view());
  if (const Fault* fault = Strike(Operation::kOpen, key)) return fault->code;
  auto found = names_.find(key);
  if (found == names_.end()) return kFileNotFound;
  if (found->second->directory) return kAccessDenied;
  *file = Open(found->second, key);
  return kSuccess;
}

int MemoryFileSystem::Create(const PathName& name, FileHandle* file) {
  std::string key(name.view());
  if (const Fault* fault = Strike(Operation::kCreate, key)) return fault->code;
  auto found = names_.find(key);
  if (found == names_.end()) {
    AddFile(key, "");
    found = names_.find(key);
  } else if (found->second->directory || found->second->read_only) {
    return kAccessDenied;
  }
  found->second->contents.clear();
  *file = Open(found->second, key);
  return kSuccess;
}

int MemoryFileSystem::Read(FileHandle file, char* buffer, size_t size,
                           size_t* got) {
  *got = 0;
  OpenFile* open = Find(file);
  if (open == nullptr) return kInvalidHandle;
  const std::string& contents = open->node->contents;
  uint64_t end = std::min<uint64_t>(open->position + size, contents.size());
  for (const Fault& fault : faults_) {
    if (fault.operation != Operation::kRead || fault.name != open->name) {
      continue;
    }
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
  *written = 0;
  OpenFile* open = Find(file);
  if (open == nullptr) return kInvalidHandle;
  uint64_t end = open->position + size;
  for (const Fault& fault : faults_) {
    if (fault.operation != Operation::kWrite || fault.name != open->name ||
        fault.at_byte >= end) {
      continue;
    }
    if (!fault.short_write || fault.at_byte <= open->position) {
      ++struck_;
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
  open_.erase(found);
  if (const Fault* fault = Strike(Operation::kClose, name)) return fault->code;
  return kSuccess;
}

int MemoryFileSystem::Rename(const PathName& from, const PathName& to) {
  std::string old_name(from.view()), new_name(to.view());
  if (const Fault* fault = Strike(Operation::kRename, old_name)) {
    return fault->code;
  }
  auto found = names_.find(old_name);
  if (found == names_.end()) return kFileNotFound;
  if (names_.count(new_name) > 0) return kAccessDenied;
  names_[new_name] = found->second;
  names_.erase(old_name);
  return kSuccess;
}

bool MemoryFileSystem::IsSameFile(const PathName& a, const PathName& b) {
  auto first = names_.find(std::string(a.view()));
  auto second = names_.find(std::string(b.view()));
  return first != names_.end() && second != names_.end() &&
         first->second == second->second;
}
