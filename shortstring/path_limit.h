#ifndef MARKCONV_SHORTSTRING_PATH_LIMIT_H_
#define MARKCONV_SHORTSTRING_PATH_LIMIT_H_

#include <climits>

// The longest name, in bytes, that the platform's file services take: the
// capacity of a PathName. Each platform sets its own limit here, and nothing
// else in the program depends on its value.
#if defined(_WIN32)
// The ANSI calls of Windows take a name of fewer than MAX_PATH (260)
// characters, however long the paths the system could take otherwise: the
// longer paths need the wide calls, or a manifest and a policy that a console
// program cannot count on. A character of the code page is at least a byte.
inline constexpr int kPathNameCapacity = 260 - 1;
#else
// Linux counts the terminating NUL in PATH_MAX and refuses a name of PATH_MAX
// bytes or more with ENAMETOOLONG.
inline constexpr int kPathNameCapacity = PATH_MAX - 1;
#endif

#endif  // MARKCONV_SHORTSTRING_PATH_LIMIT_H_
