#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include "platform/dos_codes.h"
#include "platform/win32/interrupt.h"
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

}  // namespace

int Win32FileSystem::OpenForReading(const PathName& name, FileHandle* file) {
  WideName path(name);
  if (path.code() != kSuccess) return path.code();
  // Shared for deleting too, which lets the file be renamed while it is
  // open: the conversion reads it on as its backup.
  HANDLE handle =
      CreateFileW(path.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  int code = KeepOnlyDiskFiles(handle);
  if (code == kSuccess) *file = ToFileHandle(handle);
  return code;
}

int Win32FileSystem::CreateNew(const PathName& name, const NewFileModel&,
                               FileHandle* file) {
  // The file is never there without being known for removal on an interrupt,
  // whose handler deletes it while it is open: hence FILE_SHARE_DELETE.
  WideName path(name);
  if (path.code() != kSuccess) return path.code();
  InterruptsHeld held;
  HANDLE handle = CreateFileW(path.get(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return CreateError();
  RemoveOnInterrupt(name, path);
  *file = ToFileHandle(handle);
  return kSuccess;
}

int Win32FileSystem::CopyPermissions(const PathName& from, const NewFileModel&,
                                     FileHandle) {
  // Windows keeps no permission bits: a new file takes the rights of its
  // folder. What stays to check is the read-only attribute, and what the name
  // itself is (a symbolic link is not followed).
  WideName path(from);
  if (path.code() != kSuccess) return path.code();
  DWORD attributes = GetFileAttributesW(path.get());
  if (attributes == INVALID_FILE_ATTRIBUTES) return MissingOrError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kSuccess;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    return kAccessDenied;
  }
  return kSuccess;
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
  return CloseHandle(Handle(file)) ? kSuccess : LastError();
}

int Win32FileSystem::Rename(const PathName& from, const PathName& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing new name is refused, and
  // without MOVEFILE_COPY_ALLOWED a move to another drive is.
  WideName old_path(from);
  if (old_path.code() != kSuccess) return old_path.code();
  WideName new_path(to);
  if (new_path.code() != kSuccess) return new_path.code();
  if (MoveFileExW(old_path.get(), new_path.get(), 0)) return kSuccess;
  return LastError();
}

int Win32FileSystem::RenameReplacing(const PathName& from, const PathName& to) {
  // Within one drive a move is a rename, which replaces the name in one step
  // and does not follow a symbolic link there.
  WideName old_path(from);
  if (old_path.code() != kSuccess) return old_path.code();
  WideName new_path(to);
  if (new_path.code() != kSuccess) return new_path.code();
  InterruptsHeld held;
  if (!MoveFileExW(old_path.get(), new_path.get(), MOVEFILE_REPLACE_EXISTING)) {
    return LastError();
  }
  KeepOnInterrupt(from);
  return kSuccess;
}

int Win32FileSystem::Remove(const PathName& name) {
  WideName path(name);
  if (path.code() != kSuccess) return path.code();
  InterruptsHeld held;
  int code = DeleteFileW(path.get()) ? kSuccess : LastError();
  // Given up either way: a name kept for a later interrupt could by then
  // lead to another file.
  KeepOnInterrupt(name);
  return code;
}

int Win32FileSystem::Identify(FileHandle file, FileIdentity* identity) {
  *identity = FileIdentity();
  if (GetFileType(Handle(file)) != FILE_TYPE_DISK) return kSuccess;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(Handle(file), &information)) {
    return LastError();
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->index =
      (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  identity->regular =
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return kSuccess;
}

int Win32FileSystem::IdentifyName(const PathName& name,
                                  FileIdentity* identity) {
  // No access asked for: the look conflicts with no other process's sharing,
  // and a directory opens with backup semantics.
  WideName path(name);
  if (path.code() != kSuccess) return path.code();
  HANDLE handle = CreateFileW(
      path.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  int code = Identify(ToFileHandle(handle), identity);
  CloseHandle(handle);
  return code;
}
