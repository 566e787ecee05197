#include "names/derived_names.h"

#include <cstring>
#include <string_view>

#include "names/force_extension.h"

namespace {

// Sets *result to name with its last three bytes, the extension
// ForceExtension gave it, replaced by extension.
void ReplaceLastThree(const PathName& name, const char (&extension)[4],
                      PathName* result) {
  char bytes[PathName::kMax];
  const auto size = static_cast<size_t>(name.length());
  std::memcpy(bytes, name.data(), size - 3);
  std::memcpy(bytes + size - 3, extension, 3);
  // As long as name, so it fits.
  static_cast<void>(PathName::Make(std::string_view(bytes, size), result));
}

}  // namespace

bool DerivedNames::Make(const PathName& name, DerivedNames* names) {
  if (!ForceExtension(name, "LIS", &names->output_)) {
    *names = DerivedNames();
    return false;
  }
  names->named_ = name;
  ReplaceLastThree(names->output_, "401", &names->backup_);
  return true;
}

void DerivedNames::NewFileName(int attempt, PathName* result) const {
  char extension[] = "$$$";
  if (attempt > 0) {
    extension[1] = static_cast<char>('0' + attempt / 10 % 10);
    extension[2] = static_cast<char>('0' + attempt % 10);
  }
  ReplaceLastThree(output_, extension, result);
}
