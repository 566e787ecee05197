// What indexers, virus scanners, backup agents, viewers and editors do beside
// markconv: open the files of a pattern as they appear, and hold each a
// while.
//
//   hold_files READY STOP MILLISECONDS PATTERN [delete|write]
//
// Opens every file PATTERN matches for reading, sharing reading and writing
// only; with "delete" sharing deleting too, as a viewer may; with "write" for
// writing, sharing everything, as an editor or a logger holds a file. Holds
// each MILLISECONDS (0: until the end), until the file STOP appears;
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
  const std::wstring how = argc == 6 ? argv[5] : L"";
  if ((argc != 5 && argc != 6) ||
      (argc == 6 && how != L"delete" && how != L"write")) {
    std::fputs(
        "usage: hold_files READY STOP MILLISECONDS PATTERN [delete|write]\n",
        stderr);
    return 2;
  }
  DWORD access = GENERIC_READ;
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (how == L"delete") sharing |= FILE_SHARE_DELETE;
  if (how == L"write") {
    access = GENERIC_WRITE;
    sharing |= FILE_SHARE_DELETE;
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
      HANDLE file = CreateFileW(name.c_str(), access, sharing, nullptr,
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
