#include "converter/run.h"

#include <string_view>

#include "converter/convert_file.h"
#include "shortstring/short_string.h"

void RunConversion(int count, const char* const* arguments,
                   FileSystem& file_system, Console& console) {
  for (int index = 1; index < count; ++index) {
    std::string_view argument(arguments[index]);
    // A name is never cut, since a cut one could name another file. One
    // longer than the platform takes is refused at the first look, as a
    // file that cannot be opened: without a word.
    if (argument.size() > static_cast<size_t>(PathName::kMax)) continue;
    ConvertFile(PathName(argument), file_system, console);
  }
}
