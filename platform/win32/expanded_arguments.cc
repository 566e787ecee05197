#include "platform/win32/expanded_arguments.h"

#include <windows.h>

#include <string_view>

#include "platform/dos_codes.h"
#include "platform/win32/long_path.h"

namespace {

// /? asks a Windows program for its help: never a pattern, which would take
// the one-letter files in the drive's root.
bool IsPattern(std::wstring_view argument) {
  return argument != L"/?" &&
         argument.find_first_of(L"*?") != std::wstring_view::npos;
}

// The folder part of a name: all up to its last separator or drive's colon.
std::wstring_view FolderPart(std::wstring_view name) {
  size_t last = name.find_last_of(L"\\/:");
  // For C:?.DOC last is 1, which gives C:; without a separator the part is empty.
  return name.substr(0, last == std::wstring_view::npos ? 0 : last + 1);
}

// Appends the files pattern matches; false when it matches none.
bool AppendMatches(const wchar_t* pattern, std::vector<std::wstring>& names) {
  wchar_t path[kLongPathRoom];
  if (LongPathForm(pattern, path) != kSuccess) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(path, FindExInfoStandard, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  const std::wstring_view folder = FolderPart(pattern);
  bool matched = false;
  do {
    // continue still runs the FindNextFileW condition; folders alone leave matched false.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    names.emplace_back(folder).append(found.cFileName);
    matched = true;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return matched;
}

}  // namespace

ExpandedArguments::ExpandedArguments(int count,
                                     const wchar_t* const* arguments) {
  for (int index = 0; index < count; ++index) {
    const wchar_t* argument = arguments[index];
    if (index > 0 && IsPattern(argument) &&
        AppendMatches(argument, arguments_)) {
      continue;
    }
    arguments_.emplace_back(argument);
  }
  // The strings have their places now.
  pointers_.reserve(arguments_.size());
  for (const std::wstring& argument : arguments_) {
    pointers_.push_back(argument.c_str());
  }
}
