/*
 * Finds the last dot and reports its position before looking for a separator behind it, which
 * decides the result.
 */
#include "names/has_extension.h"

#include <string_view>

bool HasExtension(const PathName& name, uint16_t* dot_position) {
  std::string_view whole = name.view();
  size_t dot = whole.rfind('.');
  if (dot == std::string_view::npos) {
    *dot_position = 0;
    return false;
  }
  *dot_position = static_cast<uint16_t>(dot + 1);
  return whole.find_first_of("/\\", dot) == std::string_view::npos;
}
