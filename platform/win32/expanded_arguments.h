#ifndef MARKCONV_PLATFORM_WIN32_EXPANDED_ARGUMENTS_H_
#define MARKCONV_PLATFORM_WIN32_EXPANDED_ARGUMENTS_H_

#include <string>
#include <vector>

// The arguments of a command line with every pattern expanded. Windows
// leaves patterns to the program, and * and ? are never part of a Windows
// name: every argument after the program's name that holds one is a
// pattern, wherever quotes stood around it (cmd keeps the quotes of
// "My Templates\*.TXT", PowerShell puts them around any argument with a
// space). Expanded as the C runtime expands an unquoted one, with
// FindFirstFileExW:
// - a pattern is replaced by the names of the files it matches, in the order
//   the folder gives them, each behind the pattern's folder part as typed
//   (all up to its last \, / or drive's colon);
// - it matches a name in any case, and a file's short 8.3 name too where the
//   volume keeps them (*.TXT takes NOTES.TXTA, short name NOTES~1.TXT);
// - folders are passed over;
// - a pattern that matches no file stays as typed;
// - /?, which asks a Windows program for its help, is no pattern.
// All are expanded before the first file is touched, so that no file the
// program makes is taken for one named.
class ExpandedArguments {
 public:
  // count arguments, the program's name first.
  ExpandedArguments(int count, const wchar_t* const* arguments);

  // How many there are after the expansion, the program's name included,
  // and the NUL-terminated arguments themselves.
  int count() const { return static_cast<int>(pointers_.size()); }
  const wchar_t* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::wstring> arguments_;
  std::vector<const wchar_t*> pointers_;
};

#endif  // MARKCONV_PLATFORM_WIN32_EXPANDED_ARGUMENTS_H_
