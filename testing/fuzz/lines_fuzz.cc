// The line reading, the runs of plain lines and TranslateLine on arbitrary
// bytes, with each kernel the processor runs, against the simple model of the
// rules: a byte at a time and the 33 literal ReplaceAll passes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/convert_file.h"
#include "converter/translation/kernels.h"
#include "converter/translation/plain_lines.h"
#include "converter/translation/translate_line.h"
#include "testing/support/conversion_model.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/recording_console.h"
#include "testing/support/translate_line_by_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const Kernel* kernel : SupportedKernels()) {
    UseKernel(*kernel);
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
  }
  return 0;
}
