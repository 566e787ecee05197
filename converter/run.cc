#include "converter/run.h"

#include <string_view>

#include "converter/convert_file.h"
#include "shortstring/short_string.h"

void RunConversion(int count, const char* const* arguments,
                   FileSystem& file_system, Console& console) {
  for (int index = 1; index < count; ++index) {
    ConvertFile(PathName(std::string_view(arguments[index])), file_system,
                console);
  }
}
