// ConvertFile on the in-memory file system with one fault injected at a
// fuzzed operation, file and byte, and an output name that may lead to the
// named file, the backup or something that is no regular file. Whatever
// fails: the original bytes stay whole under the name or the backup name, an
// existing backup is never changed, the output name holds the complete
// output when the success line appears and is as it was otherwise, no new
// file stays but one that could not be removed, and the success line appears
// exactly when nothing failed and the output name may be replaced.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/convert_file.h"
#include "testing/support/conversion_model.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/recording_console.h"

namespace {

using Operation = MemoryFileSystem::Operation;

// Reads the set-up of a run from the first bytes of the input.
class Setup {
 public:
  Setup(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// What the output name itself is: nothing, a link, or a file and its bytes.
std::string EntryAt(const MemoryFileSystem& file_system,
                    const std::string& name) {
  if (file_system.IsSymbolicLink(name)) return "a link";
  if (!file_system.Exists(name)) return "nothing";
  return "a file of '" + file_system.Contents(name) + "'";
}

}  // namespace

// What the output name is, when it is not a plain file.
enum class OutputLink {
  kNone,
  kSymbolicToBackup,  // before or after the rename
  kHardToNamed,
  kHardToBackup,  // a symbolic link to the named file without a backup
  kFifo,
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup setup(data, size);
  uint8_t flags = setup.Byte();
  const Operation operations[] = {
      Operation::kOpenForReading,  Operation::kCreateNew,
      Operation::kCopyPermissions, Operation::kRead,
      Operation::kWrite,           Operation::kClose,
      Operation::kRename,          Operation::kRenameReplacing,
      Operation::kRemove,          Operation::kIdentify,
      Operation::kIdentifyName};
  const char* const names[] = {"R.TXT", "R.401", "R.LIS", "R.$$$"};
  const int codes[] = {2, 3, 5, 17, 101, 150, 152, 162};
  MemoryFileSystem::Fault fault{};
  fault.operation = operations[setup.Byte() % 11];
  fault.name = names[setup.Byte() % 4];
  fault.code = codes[setup.Byte() % 8];
  uint8_t skip = setup.Byte();
  fault.skip = (skip & 3) % 3;
  fault.at_byte = setup.Byte() * 256u + setup.Byte();
  fault.short_write = (flags & 1) != 0;
  fault.silently_full = (skip & 0x40) != 0;
  // A file of the user's under the first name of the new file.
  bool new_name_taken = (skip & 0x80) != 0;
  bool inject = (flags & 2) != 0;
  bool old_backup = (flags & 4) != 0;
  bool old_output = (flags & 8) != 0;
  bool read_only_output = old_output && (flags & 16) != 0;
  auto link = old_output ? OutputLink::kNone
                         : static_cast<OutputLink>((flags >> 5) % 5);
  const std::string text = setup.Rest();

  MemoryFileSystem file_system;
  file_system.AddFile("R.TXT", text);
  const std::string backup_text = "old backup\r\n";
  if (old_backup) file_system.AddFile("R.401", backup_text);
  const std::string output_text = "old output\r\n";
  if (old_output) file_system.AddFile("R.LIS", output_text, read_only_output);
  const std::string users = "the user's\r\n";
  if (new_name_taken) file_system.AddFile("R.$$$", users);
  switch (link) {
    case OutputLink::kNone:
      break;
    case OutputLink::kSymbolicToBackup:
      file_system.AddSymbolicLink("R.401", "R.LIS");
      break;
    case OutputLink::kHardToNamed:
      file_system.AddLink("R.TXT", "R.LIS");
      break;
    case OutputLink::kHardToBackup:
      if (old_backup) {
        file_system.AddLink("R.401", "R.LIS");
      } else {
        file_system.AddSymbolicLink("R.TXT", "R.LIS");
      }
      break;
    case OutputLink::kFifo:
      file_system.AddSpecial("R.LIS", MemoryFileSystem::Kind::kFifo);
      break;
  }
  if (inject) file_system.Inject(fault);
  const std::string output_before = EntryAt(file_system, "R.LIS");

  RecordingConsole console;
  ConvertFile(PathName("R.TXT"), file_system, console);

  if (file_system.open_files() != 0) abort();
  // The original, whole, under exactly one of its names.
  bool under_name =
      file_system.Contents("R.TXT") == text && file_system.Exists("R.TXT");
  bool under_backup = !old_backup && file_system.Contents("R.401") == text &&
                      file_system.Exists("R.401");
  if (under_name == under_backup) abort();
  if (old_backup && file_system.Contents("R.401") != backup_text) abort();
  if (new_name_taken && file_system.Contents("R.$$$") != users) abort();

  // What the console shows. The first look at the file decides whether
  // anything happens: opening it (the only open of R.TXT) and identifying it.
  // The file stays open and is read through that look, so closing it counts
  // once it is converted, and decides nothing where nothing comes of it. An
  // output name that leads to the named file or to no regular file is
  // refused before the rename, unless the look at it failed, which then
  // decides nothing; a look that finds nothing there (2 or 3) leaves nothing
  // to look at again, and the output name is then replaced, whatever stands
  // there. A rename refused with 5 counts as success, and a new file that
  // cannot be removed fails nothing more.
  bool struck = file_system.struck() > 0;
  auto struck_at = [&](Operation operation, const char* name) {
    return struck && fault.operation == operation && fault.name == name;
  };
  bool first_look = struck_at(Operation::kIdentify, "R.TXT") ||
                    struck_at(Operation::kOpenForReading, "R.TXT");
  bool output_look = struck && fault.operation == Operation::kIdentifyName;
  bool nothing_there = output_look && (fault.code == 2 || fault.code == 3);
  bool renaming = struck && fault.operation == Operation::kRename;
  bool removing = struck && fault.operation == Operation::kRemove;
  bool refused =
      !output_look &&
      (link == OutputLink::kHardToNamed || link == OutputLink::kFifo ||
       (link == OutputLink::kHardToBackup && !old_backup));
  bool failed =
      struck && !(renaming && fault.code == 5) && !output_look && !removing;
  std::vector<std::string> expected;
  if (first_look) {
    // Nothing happens.
  } else if (refused) {
    expected.push_back("cannot continue, error renaming #5");
  } else if (renaming && fault.code != 5) {
    expected.push_back("cannot continue, error renaming #" +
                       std::to_string(fault.code));
  } else if (!failed && (nothing_there ||
                         (!read_only_output && link != OutputLink::kFifo))) {
    expected.push_back("File R.TXT Converted.");
  }
  if (console.lines != expected) abort();

  // The output name: the complete output, a file of its own, or as it was.
  const std::string output_after = EntryAt(file_system, "R.LIS");
  if (expected.size() == 1 && expected[0] == "File R.TXT Converted.") {
    if (output_after != "a file of '" + ConvertTextByModel(text) + "'") {
      abort();
    }
  } else if (output_after != output_before) {
    abort();
  }
  // No new file stays, but one that could not be removed.
  const char* new_name = new_name_taken ? "R.$01" : "R.$$$";
  if (file_system.Exists(new_name) && !removing) abort();
  return 0;
}
