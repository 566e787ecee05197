// ForceExtension on arbitrary names and extensions, and the names of a
// conversion derived from the same names, against a model written straight
// from the rules. The input is two bytes of a filler length, a byte
// choosing where the filler goes, then the name, a NUL and the extension: the
// filler makes names of any length up to the longest a PathName holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "names/derived_names.h"
#include "names/force_extension.h"
#include "testing/support/path_names.h"

namespace {

constexpr size_t kLongest = PathName::kMax;

// The file's own name is what follows the last slash or backslash; its
// extension starts at the last dot of that part. A result longer than a
// PathName holds has no value: it is never cut.
std::optional<std::string> ModelForceExtension(const std::string& name,
                                               const std::string& extension) {
  size_t own_start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '/' || name[i] == '\\') own_start = i + 1;
  }
  size_t stem_end = name.size();
  for (size_t i = own_start; i < name.size(); ++i) {
    if (name[i] == '.') stem_end = i;
  }
  std::string result = name.substr(0, stem_end) + "." + extension;
  if (result.size() > kLongest) return std::nullopt;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  size_t filler = (data[0] | size_t{data[1]} << 8) % (kLongest + 1);
  std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
  size_t split = input.find('\0');
  std::string name(input.substr(0, split));
  name.insert(data[2] % (name.size() + 1), filler, 'f');
  if (name.size() > kLongest) name.resize(kLongest);
  std::string extension(split == std::string_view::npos
                            ? "401"
                            : input.substr(split + 1).substr(0, 255));

  PathName result("not set");
  bool fits = ForceExtension(NameOf(name), extension, &result);
  std::optional<std::string> expected = ModelForceExtension(name, extension);
  if (fits != expected.has_value()) abort();
  if (result.view() != (fits ? *expected : std::string())) abort();

  // The backup's, the output's and a new file's names are the name under
  // their extensions, and are made where the output's fits.
  std::optional<std::string> output = ModelForceExtension(name, "LIS");
  DerivedNames names;
  if (DerivedNames::Make(NameOf(name), &names) != output.has_value()) abort();
  if (!output.has_value()) {
    if (!names.named().empty() || !names.output().empty()) abort();
    return 0;
  }
  const int attempt = data[2] % kNewFileNames;
  std::string new_extension = "$$$";
  if (attempt > 0) {
    new_extension[1] = static_cast<char>('0' + attempt / 10);
    new_extension[2] = static_cast<char>('0' + attempt % 10);
  }
  PathName new_file;
  names.NewFileName(attempt, &new_file);
  if (names.named().view() != name || names.output().view() != *output ||
      names.backup().view() != ModelForceExtension(name, "401") ||
      new_file.view() != ModelForceExtension(name, new_extension)) {
    abort();
  }
  return 0;
}
