#ifndef MARKCONV_CONVERTER_TRANSLATION_MARKER_CODES_H_
#define MARKCONV_CONVERTER_TRANSLATION_MARKER_CODES_H_

#include <array>
#include <string_view>

inline constexpr int kMarkerCodeCount = 33;

// The codes of the markers "@code@" that become "#code#", in the order in
// which they are translated. This is the one place to edit them: the kernels
// take their letters and the codes' ranks from this table at compile time
// (marker_letters.h, which also checks that every code is one or two capital
// letters, each code once), and the tests, the fuzz targets and the
// benchmark's sed and perl scripts take the codes from here too.
inline constexpr std::array<std::string_view, kMarkerCodeCount> MarkerCodes = {
    "UN", "UF", "UL", "HN", "HF", "HL", "SN", "SF", "SL", "TN", "TF",
    "TL", "FN", "FF", "FL", "AN", "AF", "AL", "RN", "RF", "RL", "TA",
    "D",  "DD", "DM", "DY", "T",  "CA", "C",  "CD", "CM", "CY", "CT",
};

#endif  // MARKCONV_CONVERTER_TRANSLATION_MARKER_CODES_H_
