// What indexers, virus scanners and backup agents do beside markconv: open
// the files of a pattern for reading as they appear, without delete sharing,
// and hold each a while.
//
//   hold_files READY STOP MILLISECONDS PATTERN
//
// Opens every file PATTERN matches, sharing reading and writing only, and
// holds each MILLISECONDS (0: until the end), until the file STOP appears;
// makes the file READY once it has looked for them a first time. Then prints to
// the standard output "seen N opened M": how many names it found and how many
// opens Windows granted.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

bool Exists(const wchar_t* name) {
  return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fputs("usage: hold_files READY STOP MILLISECONDS PATTERN\n", stderr);
    return 2;
  }
  const wchar_t* stop = argv[2];
  const DWORD hold = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  const std::wstring pattern = argv[4];
  const std::wstring folder =
      pattern.substr(0, pattern.find_last_of(L"\\/:") + 1);
  bool looked = false;
  std::set<std::wstring> seen, kept_names;
  std::vector<HANDLE> kept;
  int opened = 0;
  while (!Exists(stop)) {
    if (looked && !Exists(argv[1])) {
      HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
      if (ready == INVALID_HANDLE_VALUE) return 1;
      CloseHandle(ready);
    }
    looked = true;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::wstring name = folder + found.cFileName;
      seen.insert(name);
      if (kept_names.count(name) != 0) continue;
      HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      ++opened;
      if (hold == 0) {
        kept.push_back(file);
        kept_names.insert(name);
        continue;
      }
      Sleep(hold);
      CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  for (HANDLE file : kept) CloseHandle(file);
  std::printf("seen %zu opened %d\n", seen.size(), opened);
  return 0;
}
