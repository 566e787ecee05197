// The line reading, the runs of plain lines and TranslateLine on arbitrary
// bytes, against the simple model of the rules: a byte at a time and the 33
// literal ReplaceAll passes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/conversion_model.h"
#include "converter/convert_file.h"
#include "converter/plain_lines.h"
#include "converter/translate_line.h"
#include "converter/translate_line_by_passes.h"
#include "platform/memory_file_system.h"
#include "platform/recording_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  if (size <= 255) {
    ShortString line(text);
    if (!(TranslateLine(line) == TranslateLineByPasses(line))) abort();
  }

  std::string buffer = text + std::string(64, '@');
  size_t plain = TranslatePlainLines(buffer.data(), size);
  if (plain != PlainPrefixByModel(text)) abort();
  if (buffer.compare(0, plain, ConvertTextByModel(text.substr(0, plain))) !=
      0) {
    abort();
  }
  if (buffer.compare(plain, std::string::npos,
                     text.substr(plain) + std::string(64, '@')) != 0) {
    abort();
  }

  MemoryFileSystem file_system;
  RecordingConsole console;
  file_system.AddFile("F.TXT", text);
  ConvertFile("F.TXT", file_system, console);
  if (file_system.Contents("F.LIS") != ConvertTextByModel(text)) abort();
  if (file_system.Contents("F.401") != text) abort();
  return 0;
}
