#ifndef MARKCONV_TESTING_SUPPORT_MODEL_CODES_H_
#define MARKCONV_TESTING_SUPPORT_MODEL_CODES_H_

#include <array>
#include <string_view>

// The marker codes in the order in which they are translated, written out
// for the reference models and the random texts apart from the program's own
// table (MarkerCodes), so that a fault in that table shows as a difference
// from the models. marker_codes_test holds the table against this list.
inline constexpr std::array<std::string_view, 33> kModelCodes = {
    "UN", "UF", "UL", "HN", "HF", "HL", "SN", "SF", "SL", "TN", "TF",
    "TL", "FN", "FF", "FL", "AN", "AF", "AL", "RN", "RF", "RL", "TA",
    "D",  "DD", "DM", "DY", "T",  "CA", "C",  "CD", "CM", "CY", "CT",
};

#endif  // MARKCONV_TESTING_SUPPORT_MODEL_CODES_H_
