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

// Whether something is under name, and what.
bool Lookup(FileSystem& file_system, const PathName& name,
            FileIdentity* identity) {
  return file_system.IdentifyName(name, identity) == kSuccess;
}

// Whether, before the rename, the output name leads to anything but a regular
// file, to the named file or to an existing backup: then the conversion is
// refused while nothing is touched yet. What guards the bytes is the check of
// the open output (OpenOutput); this one tells the user before anything has
// changed.
bool LeadsAstray(FileSystem& file_system, const PathName& output_name,
                 const FileIdentity& named, const PathName& backup_name) {
  FileIdentity output, backup;
  if (!Lookup(file_system, output_name, &output)) return false;
  return !output.regular || SameFile(output, named) ||
         (Lookup(file_system, backup_name, &backup) &&
          SameFile(output, backup));
}

// Opens the output and empties it, unless it is the file being read or the
// existing backup (when there is one), whatever name led there: then nothing
// is emptied or written, and the result is 5. The output stays open for the
// caller to close, also on failure.
int OpenOutput(FileSystem& file_system, const PathName& output_name,
               FileHandle source, const FileIdentity* backup,
               FileHandle* output) {
  FileIdentity read;
  int code = file_system.Identify(source, &read);
  if (code != kSuccess) return code;
  code = file_system.OpenForWriting(output_name, output);
  if (code != kSuccess) return code;
  FileIdentity written;
  code = file_system.Identify(*output, &written);
  if (code != kSuccess) return code;
  if (SameFile(written, read) ||
      (backup != nullptr && SameFile(written, *backup))) {
    return kAccessDenied;
  }
  return file_system.Empty(*output);
}

}  // namespace

void ConvertFile(const PathName& name, FileSystem& file_system,
                 Console& console) {
  // Only a regular file that can be read is converted; anything else is
  // passed over in silence.
  FileHandle probe = kNoFile;
  if (file_system.OpenForReading(name, &probe) != kSuccess) return;
  FileIdentity named;
  int identified = file_system.Identify(probe, &named);
  file_system.Close(probe);
  if (identified != kSuccess) return;

  // A derived name is never cut, since a cut one could name another file:
  // one longer than the platform takes fails as the platform would fail it,
  // a name too long being a path not found.
  PathName output_name, backup_name;
  if (!ForceExtension(name, "LIS", &output_name) ||
      !ForceExtension(name, "401", &backup_name)) {
    ShowRenameError(console, kPathNotFound);
    return;
  }

  if (LeadsAstray(file_system, output_name, named, backup_name)) {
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
  bool in_place = renamed == kAccessDenied;

  ConversionFailure failure;
  FileIdentity backup;
  const FileIdentity* existing_backup = nullptr;
  if (in_place) {
    // A file system that folds case may number each spelling of a name on
    // its own: an output name that differs from the named file's only in case
    // is taken for the named file.
    if (EqualIgnoringCase(name.view(), output_name.view())) {
      failure.Note(kAccessDenied);
    }
    // The backup that refused the rename is left untouched.
    int code = file_system.IdentifyName(backup_name, &backup);
    if (code == kSuccess) {
      existing_backup = &backup;
    } else if (code != kFileNotFound && code != kPathNotFound) {
      failure.Note(code);
    }
  }
  FileHandle source = kNoFile;
  if (!failure.failed()) {
    failure.Note(
        file_system.OpenForReading(in_place ? name : backup_name, &source));
  }
  FileHandle output = kNoFile;
  if (!failure.failed()) {
    failure.Note(
        OpenOutput(file_system, output_name, source, existing_backup, &output));
  }
  if (!failure.failed()) TranslateLines(file_system, source, output, failure);
  if (source != kNoFile) failure.Note(file_system.Close(source));
  if (output != kNoFile) failure.Note(file_system.Close(output));

  if (!failure.failed()) {
    ShowConverted(console, name);
  }
}
