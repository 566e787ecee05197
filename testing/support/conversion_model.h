#ifndef MARKCONV_TESTING_SUPPORT_CONVERSION_MODEL_H_
#define MARKCONV_TESTING_SUPPORT_CONVERSION_MODEL_H_

#include <cstddef>
#include <string>
#include <string_view>

// The conversion rules written as plainly as possible, for tests to compare
// the real thing with: lines read a byte at a time, each translated by the 33
// ReplaceAll passes and written with CR LF.
std::string ConvertTextByModel(std::string_view input);

// The length of the run of plain lines at the start of text: lines of at most
// 255 bytes without a Ctrl-Z, each ended by CR LF.
size_t PlainPrefixByModel(std::string_view text);

#endif  // MARKCONV_TESTING_SUPPORT_CONVERSION_MODEL_H_
