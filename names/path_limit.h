#ifndef MARKCONV_NAMES_PATH_LIMIT_H_
#define MARKCONV_NAMES_PATH_LIMIT_H_

#include <climits>

// The longest name, in bytes, that the platform's file services take: the
// capacity of a PathName. Each platform sets its own limit here, and nothing
// else in the program depends on its value.
#if defined(_WIN32)
// Windows takes a path of up to 32,767 UTF-16 units through its wide calls,
// in the \\?\ form of the full path once that is MAX_PATH (260) characters
// or longer. Names are taken whole up to as many bytes of UTF-8 as on Linux;
// such a name has no more UTF-16 units than bytes.
inline constexpr int kPathNameCapacity = 4096 - 1;
#else
// Linux counts the terminating NUL in PATH_MAX and refuses a name of PATH_MAX
// bytes or more with ENAMETOOLONG.
inline constexpr int kPathNameCapacity = PATH_MAX - 1;
#endif

#endif  // MARKCONV_NAMES_PATH_LIMIT_H_
