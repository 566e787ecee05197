#include "converter/convert_file.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "converter/conversion_failure.h"
#include "converter/translate_lines.h"
#include "filenames/force_extension.h"
#include "platform/dos_codes.h"
#include "shortstring/string_primitives.h"

namespace {

void ShowRenameError(Console& console, int code) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, code);
  console.WriteLine(
      Concat("cannot continue, error renaming #",
             ShortString(std::string_view(digits, result.ptr - digits)))
          .view());
}

// "File <name> Converted.", with the whole name.
void ShowConverted(Console& console, const PathName& name) {
  constexpr std::string_view kBefore = "File ", kAfter = " Converted.";
  char line[kBefore.size() + PathName::kMax + kAfter.size()];
  char* end = line;
  for (std::string_view piece : {kBefore, name.view(), kAfter}) {
    std::memcpy(end, piece.data(), piece.size());
    end += piece.size();
  }
  console.WriteLine(std::string_view(line, static_cast<size_t>(end - line)));
}

}  // namespace

void ConvertFile(const PathName& name, FileSystem& file_system,
                 Console& console) {
  FileHandle probe = kNoFile;
  if (file_system.OpenForReading(name, &probe) != kSuccess) return;
  file_system.Close(probe);

  // A derived name is never cut, since a cut one could name another file:
  // one longer than the platform takes fails as the platform would fail it,
  // a name too long being a path not found.
  PathName output_name, backup_name;
  if (!ForceExtension(name, "LIS", &output_name) ||
      !ForceExtension(name, "401", &backup_name)) {
    ShowRenameError(console, kPathNotFound);
    return;
  }

  // The output must never be created over the file to convert, whatever
  // name it goes by (a hard link, or case folded by the file system).
  if (file_system.IsSameFile(name, output_name)) {
    ShowRenameError(console, kAccessDenied);
    return;
  }

  // A rename never replaces an existing file: with code 5 the backup name is
  // taken already, the named file stays where it is, and that named file is
  // what gets converted.
  int renamed = file_system.Rename(name, backup_name);
  if (renamed != kSuccess && renamed != kAccessDenied) {
    ShowRenameError(console, renamed);
    return;
  }
  const PathName& source_name = renamed == kSuccess ? backup_name : name;

  ConversionFailure failure;
  FileHandle source = kNoFile;
  failure.Note(file_system.OpenForReading(source_name, &source));
  FileHandle output = kNoFile;
  failure.Note(file_system.Create(output_name, &output));
  TranslateLines(file_system, source, output, failure);
  if (output != kNoFile) failure.Note(file_system.Close(output));

  if (!failure.failed()) {
    ShowConverted(console, name);
  }
}
