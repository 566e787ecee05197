#include "converter/run.h"

#include "converter/convert_file.h"
#include "names/path_name.h"

void RunConversion(const CommandLine& command_line, FileSystem& file_system,
                   Console& console, int processors) {
  for (int index = 0; index < command_line.Count(); ++index) {
    // A name is never cut, since a cut one could name another file. One
    // longer than the platform takes is refused at the first look, as a
    // file that cannot be opened: without a word.
    PathName name;
    if (!command_line.Name(index, &name)) continue;
    ConvertFile(name, file_system, console, processors);
  }
}
