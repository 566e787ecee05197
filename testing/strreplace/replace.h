#ifndef MARKCONV_TESTING_STRREPLACE_REPLACE_H_
#define MARKCONV_TESTING_STRREPLACE_REPLACE_H_

#include "testing/strreplace/short_string.h"

// subject with the first occurrence of pattern replaced by replacement. The
// subject comes back unchanged when pattern does not occur (an empty pattern
// never does) or when the result would be longer than 255 bytes.
ShortString ReplaceFirst(const ShortString& subject, const ShortString& pattern,
                         const ShortString& replacement);

// subject after ReplaceFirst repeated until pattern no longer occurs, a pass
// changes nothing, or kMaxReplacePasses passes have been made.
ShortString ReplaceAll(const ShortString& subject, const ShortString& pattern,
                       const ShortString& replacement);

// Every pass that changes the length moves it one way, so at most 255 of them
// can change a string; only an equal-length replacement that keeps forming the
// pattern anew could go on, and this bounds it.
inline constexpr int kMaxReplacePasses = 65536;

#endif  // MARKCONV_TESTING_STRREPLACE_REPLACE_H_
