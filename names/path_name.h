#ifndef MARKCONV_NAMES_PATH_NAME_H_
#define MARKCONV_NAMES_PATH_NAME_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "names/path_limit.h"

// A file name as the file services take it, whole: up to the longest name the
// platform takes. A PathName never holds a cut name, since a cut one could
// name another file: a name known only at run time becomes one through Make,
// which says whether it fits, and a literal is checked when it is compiled.
class PathName {
 public:
  static constexpr int kMax = kPathNameCapacity;

  // The empty name. Its bytes are left unset: only the first length() are
  // ever read.
  // cppcheck-suppress uninitMemberVar
  constexpr PathName() = default;

  // A literal name; one longer than kMax does not compile.
  template <size_t kSize>
  explicit consteval PathName(const char (&literal)[kSize])
      : length_(static_cast<uint16_t>(kSize - 1)) {
    static_assert(kSize - 1 <= static_cast<size_t>(kMax),
                  "a name longer than the platform takes");
    // A constant holds no byte unset.
    for (size_t i = 0; i < sizeof chars_; ++i) {
      chars_[i] = i < kSize - 1 ? literal[i] : '\0';
    }
  }

  // Only the bytes of the name are copied: a name is mostly far shorter
  // than the longest the platform takes, and names are made per file.
  PathName(const PathName& other) : length_(other.length_) {
    std::memcpy(chars_, other.chars_, length_);
  }
  PathName& operator=(const PathName& other) {
    if (this != &other) {
      length_ = other.length_;
      std::memcpy(chars_, other.chars_, length_);
    }
    return *this;
  }

  // Sets *name to text, whole, and returns true; returns false and leaves
  // *name empty when text is longer than kMax.
  [[nodiscard]] static bool Make(std::string_view text, PathName* name) {
    if (text.size() > static_cast<size_t>(kMax)) {
      name->length_ = 0;
      return false;
    }
    std::memmove(name->chars_, text.data(), text.size());
    name->length_ = static_cast<uint16_t>(text.size());
    return true;
  }

  constexpr int length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return chars_; }
  constexpr std::string_view view() const { return {chars_, length_}; }

  constexpr bool operator==(const PathName& other) const {
    return view() == other.view();
  }

 private:
  static_assert(kMax <= 65535, "a length must fit in two bytes");

  uint16_t length_ = 0;
  // Only the first length_ bytes are ever set or read.
  char chars_[kMax];
};

#endif  // MARKCONV_NAMES_PATH_NAME_H_
