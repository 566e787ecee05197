// ConvertFile on the in-memory file system with one fault injected at a
// fuzzed operation, file and byte, and an output name that may lead to the
// named file, the backup or something that is no regular file. Whatever
// fails: the original bytes stay whole under the name or the backup name, an
// existing backup is never changed, the output is a prefix of the complete
// output, and the success line appears exactly when nothing failed and the
// output name leads to a file of its own.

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
      Operation::kOpenForReading, Operation::kOpenForWriting,
      Operation::kRead,           Operation::kWrite,
      Operation::kClose,          Operation::kRename,
      Operation::kEmpty,          Operation::kIdentify,
      Operation::kIdentifyName};
  const char* const names[] = {"R.TXT", "R.401", "R.LIS"};
  const int codes[] = {2, 3, 5, 17, 101, 150, 152, 162};
  MemoryFileSystem::Fault fault{};
  fault.operation = operations[setup.Byte() % 9];
  fault.name = names[setup.Byte() % 3];
  fault.code = codes[setup.Byte() % 8];
  fault.skip = setup.Byte() % 3;
  fault.at_byte = setup.Byte() * 256u + setup.Byte();
  fault.short_write = (flags & 1) != 0;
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

  const std::string success = "File R.TXT Converted.";
  if (link != OutputLink::kNone) {
    // The output name leads to the named file, the backup, or no regular
    // file: never converted into.
    for (const std::string& line : console.lines) {
      if (line == success) abort();
    }
    return 0;
  }

  const std::string complete = ConvertTextByModel(text);
  std::string output = file_system.Contents("R.LIS");
  bool output_kept = old_output && output == output_text;
  if (!output_kept && complete.compare(0, output.size(), output) != 0) abort();
  if (read_only_output && !output_kept) abort();

  // What the console shows. A rename refused with 5 counts as success, and
  // closing the file after the first look at it (the first close of R.TXT)
  // decides nothing. Looks at names decide nothing either, but for the look
  // at the backup that refused the rename: the first look at R.401, or the
  // second where the old output had the backup looked at before the rename.
  // Only "nothing there" (2, 3) lets the conversion go on after it.
  std::vector<std::string> expected;
  bool struck = file_system.struck() > 0;
  bool renaming = struck && fault.operation == Operation::kRename;
  bool first_close = struck && fault.operation == Operation::kClose &&
                     fault.name == "R.TXT" && fault.skip == 0;
  bool backup_look = fault.name == "R.401" && old_backup &&
                     fault.skip == (old_output ? 1 : 0) && fault.code != 2 &&
                     fault.code != 3;
  bool harmless_look =
      struck && fault.operation == Operation::kIdentifyName && !backup_look;
  bool failed = struck && !(renaming && fault.code == 5) && !first_close &&
                !harmless_look;
  if (renaming && fault.code != 5) {
    expected.push_back("cannot continue, error renaming #" +
                       std::to_string(fault.code));
  } else if (!failed && !read_only_output) {
    expected.push_back(success);
    if (output != complete) abort();
  }
  if (console.lines != expected) abort();
  return 0;
}
