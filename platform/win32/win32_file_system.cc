#include "platform/win32/win32_file_system.h"

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/dos_codes.h"
#include "platform/win32/interrupt.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_name.h"
#include "platform/win32/win32_error_codes.h"

namespace {

int LastError() { return DosCodeFromWin32Error(GetLastError()); }

// A FileHandle holds the HANDLE as an integer.
HANDLE Handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);  // NOLINT(performance-no-int-to-ptr)
}

FileHandle ToFileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

// ReadFile and WriteFile move at most a DWORD of bytes per call; 1 GiB keeps
// well clear of that.
constexpr size_t kMaxTransfer = size_t{1} << 30;

DWORD TransferSize(size_t size) {
  return static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
}

// Keeps handle when it is a file on a disk; otherwise closes it and returns
// 5.
int KeepOnlyDiskFiles(HANDLE handle) {
  if (GetFileType(handle) == FILE_TYPE_DISK) return kSuccess;
  CloseHandle(handle);
  return kAccessDenied;
}

// What a failed CreateNew means: a name that exists is 80, as DOS's "create
// new file" gives, where the table has 5 for renames.
int CreateError() {
  DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    return kFileExists;
  }
  return DosCodeFromWin32Error(error);
}

// After a failed look at a name: nothing there is success.
int MissingOrError() {
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return kSuccess;
  return DosCodeFromWin32Error(error);
}

// The information class of a rename with flags, 22 since Windows 10 1709;
// mingw-w64 declares it only for a _WIN32_WINNT above any it defines.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file, which has delete access, onto path, replacing what
// is there, with the rename information class given: FileRenameInfo, or
// kFileRenameInfoEx with flags. Both take the name as the wide calls do.
bool RenameThrough(HANDLE file, const wchar_t* path,
                   FILE_INFO_BY_HANDLE_CLASS information, DWORD flags) {
  const size_t bytes = std::wcslen(path) * sizeof(wchar_t);
  FILE_RENAME_INFO head = {};
  if (information == kFileRenameInfoEx) {
    head.Flags = flags;
  } else {
    head.ReplaceIfExists = TRUE;
  }
  head.RootDirectory = nullptr;
  head.FileNameLength = static_cast<DWORD>(bytes);
  // The structure ends in the name: room for every unit of the longest
  // path, its NUL too.
  constexpr size_t kName = offsetof(FILE_RENAME_INFO, FileName);
  alignas(FILE_RENAME_INFO) unsigned char
      room[sizeof(FILE_RENAME_INFO) + kLongPathRoom * sizeof(wchar_t)];
  std::memcpy(room, &head, kName);
  std::memcpy(room + kName, path, bytes + sizeof(wchar_t));
  return SetFileInformationByHandle(
      file, information, room,
      static_cast<DWORD>(sizeof(FILE_RENAME_INFO) + bytes));
}

// Puts the open file in place at path. With POSIX semantics, where Windows
// offers them (Windows 10 1709 on, on NTFS), a file there that another
// program holds open sharing deletion, as a viewer may, is replaced: the name
// leads to the new file at once and the old one goes when it is closed.
// Where the flag is refused (an older Windows, a file system without it), the
// rename is the one that every Windows takes, which such a file refuses.
// A file held without delete sharing refuses either.
bool PutInPlace(HANDLE file, const wchar_t* path) {
  if (RenameThrough(file, path, kFileRenameInfoEx,
                    FILE_RENAME_FLAG_REPLACE_IF_EXISTS |
                        FILE_RENAME_FLAG_POSIX_SEMANTICS)) {
    return true;
  }
  DWORD error = GetLastError();
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
      error != ERROR_INVALID_FUNCTION) {
    return false;
  }
  return RenameThrough(file, path, FileRenameInfo, 0);
}

// Gives the file to the access control list of the file from, and whether
// that list inherits from the folder.
int CopyAccessControl(HANDLE from, HANDLE to) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, &list, nullptr, &descriptor);
  if (error == ERROR_SUCCESS) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision) &&
        (control & SE_DACL_PROTECTED)) {
      what |= PROTECTED_DACL_SECURITY_INFORMATION;
    } else {
      what |= UNPROTECTED_DACL_SECURITY_INFORMATION;
    }
    error = SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, list,
                            nullptr);
    LocalFree(descriptor);
  }
  // A file system without access control lists has none to copy.
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
    return kSuccess;
  }
  return error == ERROR_SUCCESS ? kSuccess : DosCodeFromWin32Error(error);
}

// Gives the file to those of the attributes that say how a file is shown
// and indexed; the archive attribute stays, as the text is new.
int CopyAttributes(DWORD attributes, HANDLE to) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if ((attributes & kKept) == 0) return kSuccess;
  // Times of 0 stay as they are.
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = (attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
  return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic)
             ? kSuccess
             : LastError();
}

// The last part of a path as the wide calls take it: what follows its last
// separator, or a drive's colon.
const wchar_t* LastPart(const wchar_t* path) {
  const wchar_t* last = path;
  for (const wchar_t* at = path; *at != L'\0'; ++at) {
    if (*at == L'\\' || *at == L'/' || *at == L':') last = at + 1;
  }
  return last;
}

bool SameText(const wchar_t* a, const wchar_t* b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// Whether the last part of path, which leads to a file, is that file's short
// name and not its own: the folder's entry holds both names.
bool IsShortNameAlias(const wchar_t* path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(path, FindExInfoStandard, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  const wchar_t* typed = LastPart(path);
  return !SameText(typed, found.cFileName) &&
         SameText(typed, found.cAlternateFileName);
}

// The identity of an open file.
int IdentifyHandle(HANDLE file, FileIdentity* identity) {
  *identity = FileIdentity();
  if (GetFileType(file) != FILE_TYPE_DISK) return kSuccess;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) {
    return LastError();
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->index =
      (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  identity->regular =
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return kSuccess;
}

// Whether the owner of the file open as from is the owner of the file open
// as to, as far as the file system keeps owners: one that keeps none (FAT)
// has no one else's rights to hand on either.
bool SameOwner(HANDLE from, HANDLE to) {
  PSID owners[2] = {nullptr, nullptr};
  PSECURITY_DESCRIPTOR descriptors[2] = {nullptr, nullptr};
  HANDLE files[2] = {from, to};
  DWORD error = ERROR_SUCCESS;
  for (int i = 0; i < 2 && error == ERROR_SUCCESS; ++i) {
    error =
        GetSecurityInfo(files[i], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                        &owners[i], nullptr, nullptr, nullptr, &descriptors[i]);
  }
  bool same = error == ERROR_SUCCESS ? EqualSid(owners[0], owners[1]) != 0
                                     : error == ERROR_NOT_SUPPORTED ||
                                           error == ERROR_INVALID_FUNCTION;
  for (PSECURITY_DESCRIPTOR descriptor : descriptors) {
    if (descriptor != nullptr) LocalFree(descriptor);
  }
  return same;
}

// Where the last part of a name starts: after its last separator, or a
// drive's colon; 0 for a name without a folder part.
size_t LastPartOf(std::string_view name) {
  size_t separator = name.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

Win32FileSystem::Win32FileSystem(const wchar_t* passed_over) {
  static wchar_t path[kLongPathRoom];
  if (LongPathForm(passed_over, path) != kSuccess) return;
  // No access asked for: the look conflicts with no sharing.
  HANDLE handle = CreateFileW(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  passes_over_ =
      IdentifyHandle(handle, &passed_over_) == kSuccess && passed_over_.regular;
  CloseHandle(handle);
}

bool Win32FileSystem::Whole(const NameInFolder& name, PathName* whole) const {
  if (name.folder() == kCurrentFolder || folder_ == nullptr) {
    *whole = name.name();
    return true;
  }
  char bytes[PathName::kMax + 1];
  const auto folder_size = static_cast<size_t>(folder_path_.length());
  const auto size = static_cast<size_t>(name.name().length());
  if (folder_size + size > static_cast<size_t>(PathName::kMax)) return false;
  std::memcpy(bytes, folder_path_.data(), folder_size);
  std::memcpy(bytes + folder_size, name.name().data(), size);
  return PathName::Make(std::string_view(bytes, folder_size + size), whole);
}

int Win32FileSystem::OpenFolder(const PathName& name, FolderHandle* folder,
                                int* last_part) {
  *folder = kCurrentFolder;
  *last_part = 0;
  const size_t last = LastPartOf(name.view());
  if (last == 0) return kSuccess;
  // The folder itself, "." after the separator: "C:" alone is the current
  // folder of drive C, "C:\" its root. A name in the \\?\ form is taken
  // as it stands, "." and all, so there the separator ends the folder's
  // name. Listing access, which delete sharing then matters to, and shared
  // for everything else, so that the files in it are opened, made and
  // renamed as usual.
  char bytes[PathName::kMax + 2];
  std::memcpy(bytes, name.data(), last);
  const bool literal = name.view().starts_with("\\\\?\\");
  if (!literal) bytes[last] = '.';
  PathName folder_name;
  if (!PathName::Make(std::string_view(bytes, literal ? last : last + 1),
                      &folder_name)) {
    return kPathNotFound;
  }
  WideName path(folder_name);
  if (path.code() != kSuccess) return path.code();
  HANDLE handle =
      CreateFileW(path.get(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  LetGoOfFolder();
  folder_ = handle;
  static_cast<void>(
      PathName::Make(std::string_view(name.data(), last), &folder_path_));
  *folder = ToFileHandle(handle);
  *last_part = static_cast<int>(last);
  return kSuccess;
}

void Win32FileSystem::CloseFolder(FolderHandle folder) {
  if (folder_ != nullptr && folder == ToFileHandle(folder_)) LetGoOfFolder();
}

void Win32FileSystem::LetGoOfFolder() {
  if (folder_ == nullptr) return;
  CloseHandle(folder_);
  folder_ = nullptr;
}

int Win32FileSystem::OpenForReading(const NameInFolder& name,
                                    FileHandle* file) {
  PathName whole;
  if (!Whole(name, &whole)) return kPathNotFound;
  WideName path(whole);
  if (path.code() != kSuccess) return path.code();
  // Shared for deleting too, which lets the file be renamed while it is
  // open: the conversion reads it on as its backup.
  HANDLE handle =
      CreateFileW(path.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  int code = KeepOnlyDiskFiles(handle);
  if (code != kSuccess) return code;
  FileIdentity identity;
  if (passes_over_ && IdentifyHandle(handle, &identity) == kSuccess &&
      SameFile(identity, passed_over_)) {
    CloseHandle(handle);
    return kAccessDenied;
  }
  *file = ToFileHandle(handle);
  return kSuccess;
}

int Win32FileSystem::CreateNew(const NameInFolder& name, const NewFileModel&,
                               FileHandle* file) {
  // The file is never there without being known for removal on an interrupt.
  // Shared for deleting only: no reader or writer gets in before it is in
  // place, and it stops nobody from removing it. Delete access renames and
  // removes it through the handle; WRITE_DAC gives it an earlier output's
  // access control list.
  PathName whole;
  if (!Whole(name, &whole)) return kPathNotFound;
  WideName path(whole);
  if (path.code() != kSuccess) return path.code();
  LetGoOfNewFile();
  InterruptsHeld held;
  HANDLE handle = CreateFileW(path.get(), GENERIC_WRITE | DELETE | WRITE_DAC,
                              FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return CreateError();
  new_file_ = handle;
  new_name_ = whole;
  RemoveOnInterrupt(handle);
  *file = ToFileHandle(handle);
  return kSuccess;
}

int Win32FileSystem::CopyPermissions(const NameInFolder& from,
                                     const NewFileModel& model,
                                     FileHandle file) {
  // Windows keeps no permission bits. The earlier output is opened as it
  // is, a symbolic link not followed, and with no access to its text, so
  // that no other program's sharing refuses the look.
  PathName whole;
  if (!Whole(from, &whole)) return kPathNotFound;
  WideName path(whole);
  if (path.code() != kSuccess) return path.code();
  HANDLE earlier = CreateFileW(
      path.get(), READ_CONTROL | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (earlier == INVALID_HANDLE_VALUE) return MissingOrError();
  FILE_BASIC_INFO basic;
  int code =
      GetFileInformationByHandleEx(earlier, FileBasicInfo, &basic, sizeof basic)
          ? kSuccess
          : LastError();
  if (code == kSuccess &&
      (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if (basic.FileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      code = kAccessDenied;
    } else if (SameOwner(earlier, Handle(model.source))) {
      code = CopyAccessControl(earlier, Handle(file));
      if (code == kSuccess) {
        code = CopyAttributes(basic.FileAttributes, Handle(file));
      }
    }
  }
  CloseHandle(earlier);
  return code;
}

int Win32FileSystem::Read(FileHandle file, char* buffer, size_t size,
                          size_t* got) {
  DWORD done = 0;
  BOOL read =
      ReadFile(Handle(file), buffer, TransferSize(size), &done, nullptr);
  *got = done;
  return read ? kSuccess : LastError();
}

int Win32FileSystem::Write(FileHandle file, const char* data, size_t size,
                           size_t* written) {
  *written = 0;
  while (*written < size) {
    DWORD done = 0;
    if (!WriteFile(Handle(file), data + *written, TransferSize(size - *written),
                   &done, nullptr)) {
      return LastError();
    }
    // A disk file takes at least a byte of each successful write; should one
    // take none, the disk counts as full rather than be asked forever.
    if (done == 0) return kDiskWriteError;
    *written += done;
  }
  return kSuccess;
}

int Win32FileSystem::Close(FileHandle file) {
  // The new file stays open until it is put in place or removed.
  if (file == ToFileHandle(new_file_)) return kSuccess;
  return CloseHandle(Handle(file)) ? kSuccess : LastError();
}

int Win32FileSystem::Rename(const NameInFolder& from, const NameInFolder& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing new name is refused, and
  // without MOVEFILE_COPY_ALLOWED a move to another drive is.
  PathName old_whole, new_whole;
  if (!Whole(from, &old_whole) || !Whole(to, &new_whole)) return kPathNotFound;
  WideName old_path(old_whole);
  if (old_path.code() != kSuccess) return old_path.code();
  WideName new_path(new_whole);
  if (new_path.code() != kSuccess) return new_path.code();
  if (MoveFileExW(old_path.get(), new_path.get(), 0)) return kSuccess;
  return LastError();
}

int Win32FileSystem::RenameReplacing(const NameInFolder& from,
                                     const NameInFolder& to) {
  // Within one drive a move is a rename, which replaces the name in one step
  // and does not follow a symbolic link there.
  PathName old_whole, new_whole;
  if (!Whole(from, &old_whole) || !Whole(to, &new_whole)) return kPathNotFound;
  WideName new_path(new_whole);
  if (new_path.code() != kSuccess) return new_path.code();
  if (new_file_ == nullptr || !(old_whole == new_name_)) {
    WideName old_path(old_whole);
    if (old_path.code() != kSuccess) return old_path.code();
    if (MoveFileExW(old_path.get(), new_path.get(),
                    MOVEFILE_REPLACE_EXISTING)) {
      return kSuccess;
    }
    return LastError();
  }
  InterruptsHeld held;
  if (!PutInPlace(new_file_, new_path.get())) return LastError();
  // In place: closing it now decides nothing, every byte being written.
  KeepOnInterrupt(new_file_);
  CloseHandle(new_file_);
  new_file_ = nullptr;
  return kSuccess;
}

int Win32FileSystem::Remove(const NameInFolder& name) {
  PathName whole;
  if (!Whole(name, &whole)) return kPathNotFound;
  if (new_file_ == nullptr || !(whole == new_name_)) {
    WideName path(whole);
    if (path.code() != kSuccess) return path.code();
    return DeleteFileW(path.get()) ? kSuccess : LastError();
  }
  // The file is gone as its handle closes; no other handle keeps it.
  InterruptsHeld held;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  int code = SetFileInformationByHandle(new_file_, FileDispositionInfo,
                                        &disposition, sizeof disposition)
                 ? kSuccess
                 : LastError();
  // Given up either way.
  KeepOnInterrupt(new_file_);
  CloseHandle(new_file_);
  new_file_ = nullptr;
  return code;
}

int Win32FileSystem::Identify(FileHandle file, FileIdentity* identity) {
  return IdentifyHandle(Handle(file), identity);
}

int Win32FileSystem::IdentifyName(const NameInFolder& name,
                                  FileIdentity* identity) {
  // No access asked for: the look conflicts with no other process's sharing,
  // and a directory opens with backup semantics.
  PathName whole;
  if (!Whole(name, &whole)) return kPathNotFound;
  WideName path(whole);
  if (path.code() != kSuccess) return path.code();
  HANDLE handle = CreateFileW(
      path.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  int code = Identify(ToFileHandle(handle), identity);
  CloseHandle(handle);
  if (code == kSuccess && identity->regular && IsShortNameAlias(path.get())) {
    identity->regular = false;
  }
  return code;
}

Win32FileSystem::~Win32FileSystem() {
  LetGoOfNewFile();
  LetGoOfFolder();
}

void Win32FileSystem::LetGoOfNewFile() {
  if (new_file_ == nullptr) return;
  InterruptsHeld held;
  KeepOnInterrupt(new_file_);
  CloseHandle(new_file_);
  new_file_ = nullptr;
}
