#ifndef MARKCONV_SHORTSTRING_PATH_NAME_H_
#define MARKCONV_SHORTSTRING_PATH_NAME_H_

#include <cstddef>
#include <string_view>

#include "shortstring/path_limit.h"
#include "shortstring/short_string.h"

// A file name as the file services take it, whole: up to the longest name the
// platform takes. A PathName never holds a cut name, since a cut one could
// name another file: a name known only at run time becomes one through Make,
// which says whether it fits, and a literal is checked when it is compiled.
class PathName {
 public:
  static constexpr int kMax = kPathNameCapacity;

  // The empty name.
  constexpr PathName() = default;

  // A literal name; one longer than kMax does not compile.
  template <size_t kSize>
  explicit consteval PathName(const char (&literal)[kSize])
      : text_(std::string_view(literal, kSize - 1)) {
    static_assert(kSize - 1 <= static_cast<size_t>(kMax),
                  "a name longer than the platform takes");
  }

  // Sets *name to text, whole, and returns true; returns false and leaves
  // *name empty when text is longer than kMax.
  [[nodiscard]] static bool Make(std::string_view text, PathName* name) {
    if (text.size() > static_cast<size_t>(kMax)) {
      *name = PathName();
      return false;
    }
    name->text_ = FixedString<kMax>(text);
    return true;
  }

  constexpr int length() const { return text_.length(); }
  constexpr bool empty() const { return text_.empty(); }
  constexpr const char* data() const { return text_.data(); }
  constexpr std::string_view view() const { return text_.view(); }

  constexpr bool operator==(const PathName& other) const {
    return view() == other.view();
  }

 private:
  FixedString<kMax> text_;
};

#endif  // MARKCONV_SHORTSTRING_PATH_NAME_H_
