#include "platform/win32/long_path.h"

#include <windows.h>

#include <cwchar>

#include "platform/dos_codes.h"

namespace {

constexpr wchar_t kLiteralPrefix[] = L"\\\\?\\";
constexpr wchar_t kDevicePrefix[] = L"\\\\.\\";
// Takes the place of the first backslash of \\server\share.
constexpr wchar_t kSharePrefix[] = L"\\\\?\\UNC";

template <size_t kSize>
constexpr size_t Length(const wchar_t (&)[kSize]) {
  return kSize - 1;
}

template <size_t kSize>
bool StartsWith(const wchar_t* text, const wchar_t (&start)[kSize]) {
  return std::wcsncmp(text, start, Length(start)) == 0;
}

}  // namespace

int LongPathForm(const wchar_t* name, wchar_t (&path)[kLongPathRoom]) {
  const size_t length = std::wcslen(name);
  auto as_given = [&] {
    if (length >= kLongPathRoom) return kPathNotFound;
    std::wmemcpy(path, name, length + 1);
    return kSuccess;
  };
  if (StartsWith(name, kLiteralPrefix)) return as_given();
  // The full path is made right behind the room for \\?\ in front of it.
  wchar_t* full = path + Length(kLiteralPrefix);
  const DWORD room = kLongPathRoom - Length(kLiteralPrefix);
  const size_t full_length = GetFullPathNameW(name, room, full, nullptr);
  // A longer result is the room it would need.
  if (full_length >= room) return kPathNotFound;
  const bool drive = full_length >= 3 && full[1] == L':' && full[2] == L'\\';
  const bool share = full_length >= 3 && full[0] == L'\\' && full[1] == L'\\' &&
                     !StartsWith(full, kDevicePrefix) &&
                     !StartsWith(full, kLiteralPrefix);
  // A name that GetFullPathNameW refuses (a length of 0) goes as it is, so
  // that the call that takes it reports why.
  if ((length < MAX_PATH && full_length < MAX_PATH) || !(drive || share)) {
    return as_given();
  }
  if (share) {
    const size_t share_length = Length(kSharePrefix) + full_length - 1;
    if (share_length >= kLongPathRoom) return kPathNotFound;
    std::wmemmove(path + Length(kSharePrefix), full + 1, full_length);
    std::wmemcpy(path, kSharePrefix, Length(kSharePrefix));
    return kSuccess;
  }
  std::wmemcpy(path, kLiteralPrefix, Length(kLiteralPrefix));
  return kSuccess;
}
