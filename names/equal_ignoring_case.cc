/*
 * Compares two strings byte by byte, sizes first, with ASCII small letters raised to capitals on
 * both sides.
 */
#include "names/equal_ignoring_case.h"

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}
