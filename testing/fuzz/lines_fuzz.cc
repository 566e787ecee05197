// The translation of a line, the runs of plain lines, the shaping of the other
// lines and the whole conversion on arbitrary bytes, with each kernel the
// processor runs, against the simple model of the rules: a byte at a time and
// the 33 literal ReplaceAll passes.
//
// The first byte picks how the text is handed over: the size of the pieces
// the shaping gets and of the reads of the conversion, and the room the
// shaping has; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/convert_file.h"
#include "converter/translation/scoped_kernel.h"
#include "converter/translation/translation.h"
#include "testing/support/conversion_model.h"
#include "testing/support/recording_console.h"
#include "testing/support/shape_in_pieces.h"
#include "testing/support/short_reads.h"
#include "testing/support/translate_line.h"
#include "testing/support/translate_line_by_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t pieces[] = {1, 2, 3, 5, 63, 64, 65, 200, 4096};
  size_t piece = pieces[data[0] % 9];
  size_t room = kShapeRoom + data[0] / 9 % 4 * 100;
  size_t soft_limit = data[0] / 36 % 2 == 0 ? 0 : 4096;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string expected = ConvertTextByModel(text);
  // A line as the reader gives it holds no CR and no Ctrl-Z.
  std::string line_bytes = text.substr(0, ShortString::kMax);
  std::erase(line_bytes, '\r');
  std::erase(line_bytes, '\x1a');
  const ShortString line(line_bytes);
  for (const Kernel* kernel : SupportedKernels()) {
    ScopedKernel use(*kernel);
    if (TranslateLine(line) != TranslateLineByPasses(line)) abort();
    // After the plain lines, the bytes that may be read past the end: LF, so
    // that a CR at the end would seem to have its LF there.
    std::string buffer = text + std::string(64, '\n');
    size_t plain = TranslatePlainLines(buffer.data(), text.size());
    if (plain != PlainPrefixByModel(text)) abort();
    if (buffer.compare(0, plain, ConvertTextByModel(text.substr(0, plain))) !=
        0) {
      abort();
    }
    if (buffer.compare(plain, std::string::npos,
                       text.substr(plain) + std::string(64, '\n')) != 0) {
      abort();
    }

    if (ShapeInPieces(text, piece, room, soft_limit) != expected) abort();

    ShortReadFileSystem file_system(piece);
    RecordingConsole console;
    file_system.AddFile("F.TXT", text);
    ConvertFile(PathName("F.TXT"), file_system, console);
    if (file_system.Contents("F.LIS") != expected) abort();
    if (file_system.Contents("F.401") != text) abort();
  }
  return 0;
}
