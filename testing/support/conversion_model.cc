/*
 * A plain model of the conversion: it reads lines a byte at a time up to a Ctrl-Z and separately
 * measures how much of a text consists of plain lines.
 */
#include "testing/support/conversion_model.h"

#include "testing/strreplace/short_string.h"
#include "testing/support/translate_line_by_passes.h"

std::string ConvertTextByModel(std::string_view input) {
  std::string output;
  size_t i = 0;
  while (i < input.size() && input[i] != '\x1a') {
    std::string line;
    while (i < input.size() && input[i] != '\r' && input[i] != '\x1a' &&
           line.size() < 255) {
      line += input[i++];
    }
    // Drops what a line holds beyond 255 bytes and takes a LF only right after the CR. A Ctrl-Z is
    // left in place, so the outer loop ends on it.
    while (i < input.size() && input[i] != '\x1a') {
      if (input[i++] == '\r') {
        if (i < input.size() && input[i] == '\n') ++i;
        break;
      }
    }
    // A last line without a CR gets its CR LF here too.
    output += TranslateLineByPasses(ShortString(line)).view();
    output += "\r\n";
  }
  return output;
}

size_t PlainPrefixByModel(std::string_view text) {
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\r', start);
    if (end == std::string_view::npos || end - start > 255 ||
        text.substr(start, end - start).find('\x1a') !=
            std::string_view::npos ||
        end + 1 >= text.size() || text[end + 1] != '\n') {
      return start;
    }
    start = end + 2;
  }
}
