#ifndef MARKCONV_SHORTSTRING_PATH_LIMIT_H_
#define MARKCONV_SHORTSTRING_PATH_LIMIT_H_

#include <climits>

// The longest name, in bytes, that the platform's file services take: the
// capacity of a PathName. Each platform sets its own limit here, and nothing
// else in the program depends on its value. Linux counts the terminating NUL
// in PATH_MAX and refuses a name of PATH_MAX bytes or more with ENAMETOOLONG.
inline constexpr int kPathNameCapacity = PATH_MAX - 1;

#endif  // MARKCONV_SHORTSTRING_PATH_LIMIT_H_
