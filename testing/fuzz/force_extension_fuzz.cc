// ForceExtension on arbitrary names and extensions, against a model written
// straight from the rules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filenames/force_extension.h"

namespace {

std::string ModelForceExtension(const std::string& name,
                                const std::string& extension) {
  size_t dot = name.rfind('.');
  bool has_extension = dot != std::string::npos &&
                       name.substr(dot + 1, 64).find('\\') == std::string::npos;
  std::string result = has_extension ? name.substr(0, dot + 1) + extension
                                     : name + "." + extension;
  return result.substr(0, 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string name(input.substr(0, split).substr(0, 255));
  std::string extension(split == std::string_view::npos
                            ? "401"
                            : input.substr(split + 1).substr(0, 255));
  ShortString result =
      ForceExtension(ShortString(name), ShortString(extension));
  if (result.view() != ModelForceExtension(name, extension)) abort();
  return 0;
}
