#ifndef MARKCONV_NAMES_EQUAL_IGNORING_CASE_H_
#define MARKCONV_NAMES_EQUAL_IGNORING_CASE_H_

#include <string_view>

// Whether a and b are the same but for the case of ASCII letters, as a file
// system that folds case compares names.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

#endif  // MARKCONV_NAMES_EQUAL_IGNORING_CASE_H_
