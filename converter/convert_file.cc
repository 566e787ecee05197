#include "converter/convert_file.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "converter/conversion_failure.h"
#include "converter/translate_lines.h"
#include "names/derived_names.h"
#include "names/equal_ignoring_case.h"
#include "platform/dos_codes.h"

namespace {

// Shows the words before, then text, then the words after as one line,
// whole: text is a name or a number, no longer than the longest name, and the
// line is made on the stack.
template <size_t kBefore, size_t kAfter>
void ShowLine(Console& console, const char (&before)[kBefore],
              std::string_view text, const char (&after)[kAfter]) {
  char line[kBefore - 1 + PathName::kMax + kAfter - 1];
  char* end = line;
  for (std::string_view piece :
       {std::string_view(before), text, std::string_view(after)}) {
    std::memcpy(end, piece.data(), piece.size());
    end += piece.size();
  }
  console.WriteLine(std::string_view(line, static_cast<size_t>(end - line)));
}

void ShowRenameError(Console& console, int code) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, code);
  ShowLine(console, "cannot continue, error renaming #",
           std::string_view(digits, static_cast<size_t>(result.ptr - digits)),
           "");
}

void ShowConverted(Console& console, const PathName& name) {
  ShowLine(console, "File ", name.view(), " Converted.");
}

// What the output name leads to before the rename.
enum class Output {
  kNothing,  // nothing there, or a symbolic link that leads nowhere
  kFile,     // a regular file of its own, or what a failed look cannot tell
  kAstray,   // anything but a regular file, or the named file
};

// Where the output name leads astray, the conversion is refused while nothing
// is touched yet. The output name is replaced, never followed, so what it
// leads to is never written; but a named file that is a symbolic link to the
// output name would be renamed into a backup that leads to the translation.
// What the look found of the output name itself goes into *replaced, for the
// new file to take.
Output LookAtOutput(FileSystem& file_system, const NameInFolder& output_name,
                    const FileIdentity& named, FileAccess* replaced) {
  FileIdentity output;
  int code = file_system.IdentifyName(output_name, &output);
  *replaced = output.access;
  if (code == kFileNotFound || code == kPathNotFound) return Output::kNothing;
  if (code != kSuccess) return Output::kFile;
  return !output.regular || SameFile(output, named) ? Output::kAstray
                                                    : Output::kFile;
}

// Makes the new file beside the output, under the first of its names that no
// file has; *new_name is that name.
int MakeNewFile(FileSystem& file_system, FolderHandle folder,
                const DerivedNames& names, const NewFileModel& model,
                PathName* new_name, FileHandle* file) {
  int code = kFileExists;
  for (int attempt = 0; attempt < kNewFileNames && code == kFileExists;
       ++attempt) {
    names.NewFileName(attempt, new_name);
    code = file_system.CreateNew({folder, *new_name}, model, file);
  }
  return code;
}

// Writes the translation of source into a new file and, once every byte is
// written and the file closed, renames it onto the output name, replacing
// what stood there; on any failure the new file goes again and the output
// name keeps what it had. The new file is given its permissions before any
// text goes in: those the file read grants, or an earlier output's of the
// same owner within them; an earlier output can refuse it. A translation made
// in place of a backup is put in place only while the named file's name still
// leads to the file read: where backups are made by an empty placeholder first,
// another run's placeholder could have been read under it. Closes source.
void WriteOutput(FileSystem& file_system, FolderHandle folder,
                 const DerivedNames& names, const NewFileModel& model,
                 const FileIdentity* read_in_place, int processors,
                 ConversionFailure& failure) {
  const NameInFolder output_name(folder, names.output());
  PathName new_name;
  FileHandle output = kNoFile;
  failure.Note(
      MakeNewFile(file_system, folder, names, model, &new_name, &output));
  if (!failure.failed()) {
    failure.Note(file_system.CopyPermissions(output_name, model, output));
  }
  if (!failure.failed()) {
    TranslateLines(file_system, model.source, output, failure, processors);
  }
  failure.Note(file_system.Close(model.source));
  if (output == kNoFile) return;
  failure.Note(file_system.Close(output));
  if (!failure.failed() && read_in_place != nullptr) {
    FileIdentity now;
    failure.Note(file_system.IdentifyName({folder, names.named()}, &now));
    if (!failure.failed() && !SameFile(now, *read_in_place)) {
      failure.Note(kAccessDenied);
    }
  }
  if (!failure.failed()) {
    failure.Note(file_system.RenameReplacing({folder, new_name}, output_name));
  }
  // Only the first failure counts: one in removing the new file changes
  // nothing more.
  if (failure.failed()) failure.Note(file_system.Remove({folder, new_name}));
}

// Converts the file called name, which OpenFolder found in folder, with the
// last part of its name from last_part on.
void ConvertInFolder(const PathName& name, FolderHandle folder, int last_part,
                     FileSystem& file_system, Console& console,
                     int processors) {
  // A derived name is never cut, since a cut one could name another file:
  // one longer than the platform takes fails as the platform would fail it,
  // a name too long being a path not found. The names in the folder are the
  // last parts of the whole names, which differ only in their extensions.
  DerivedNames whole, names;
  bool fits = DerivedNames::Make(name, &whole);
  PathName last;
  static_cast<void>(PathName::Make(
      name.view().substr(static_cast<size_t>(last_part)), &last));
  static_cast<void>(DerivedNames::Make(last, &names));

  // Only a regular file that can be read is converted; anything else is
  // passed over in silence. The file stays open: once renamed, the backup is
  // read through it, or, converted in place, the named file. Where nothing
  // comes of it, closing it again decides nothing.
  FileHandle source = kNoFile;
  if (file_system.OpenForReading({folder, last}, &source) != kSuccess) return;
  auto let_go = [&] { static_cast<void>(file_system.Close(source)); };
  FileIdentity named;
  if (file_system.Identify(source, &named) != kSuccess) {
    let_go();
    return;
  }
  if (!fits) {
    let_go();
    ShowRenameError(console, kPathNotFound);
    return;
  }
  const PathName& output_name = names.output();

  NewFileModel model;
  model.source = source;
  Output earlier =
      LookAtOutput(file_system, {folder, output_name}, named, &model.replaced);
  model.replaces = earlier != Output::kNothing;
  if (earlier == Output::kAstray) {
    let_go();
    ShowRenameError(console, kAccessDenied);
    return;
  }

  // A rename never replaces an existing file: with code 5 the backup name is
  // taken already, the named file stays where it is, and that named file is
  // what gets converted.
  int renamed =
      file_system.Rename({folder, names.named()}, {folder, names.backup()});
  if (renamed != kSuccess && renamed != kAccessDenied) {
    let_go();
    ShowRenameError(console, renamed);
    return;
  }

  // Converted in place, the named file would be replaced by its own
  // translation were the output name its name. A file system that folds case
  // may number each spelling of a name on its own: an output name that
  // differs from the named file's only in case is taken for its name.
  if (renamed == kAccessDenied &&
      EqualIgnoringCase(names.named().view(), output_name.view())) {
    let_go();
    return;
  }
  // The named file can be a placeholder of another run only under a backup
  // name, which is its own backup name.
  bool own_backup =
      renamed == kAccessDenied &&
      EqualIgnoringCase(names.named().view(), names.backup().view());
  ConversionFailure failure;
  WriteOutput(file_system, folder, names, model, own_backup ? &named : nullptr,
              processors, failure);
  if (!failure.failed()) {
    ShowConverted(console, whole.named());
  }
}

}  // namespace

void ConvertFile(const PathName& name, FileSystem& file_system,
                 Console& console, int processors) {
  // Every call on the named file and the files beside it is made in its
  // folder, opened once, with the last part of each name: a folder of the
  // path renamed or replaced meanwhile redirects none of them. A folder that
  // cannot be opened holds no file that can be.
  FolderHandle folder = kCurrentFolder;
  int last_part = 0;
  if (file_system.OpenFolder(name, &folder, &last_part) != kSuccess) return;
  ConvertInFolder(name, folder, last_part, file_system, console, processors);
  file_system.CloseFolder(folder);
}
