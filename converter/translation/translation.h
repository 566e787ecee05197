#ifndef MARKCONV_CONVERTER_TRANSLATION_TRANSLATION_H_
#define MARKCONV_CONVERTER_TRANSLATION_TRANSLATION_H_

#include <cstddef>
#include <span>

// The translation of lines: the runs of plain lines, translated in place, and
// the shaping of the other lines into plain ones. Both run on the kernel
// chosen at start-up, the same code compiled for the best instruction set the
// processor runs (kernels.h; kernels.cc defines what this header declares).
//
// Both read whole 64-byte chunks, so the kReadPastText bytes
// after the text given must be readable (their values do not matter).
inline constexpr size_t kReadPastText = 64;

// Translates the run of plain lines at the start of the size bytes at text,
// in place, and returns its length. A plain line has at most 255 bytes, ends
// in CR LF within the bytes given and holds no Ctrl-Z: read, translated and
// written as lines, such a run gives back its own bytes with the markers
// translated, so it can go to the output as it stands. May rewrite the
// kReadPastText bytes after text + size with their own values, so they must be
// writable too.
size_t TranslatePlainLines(char* text, size_t size);

// The bytes of a line that are kept; the rest of a longer line is dropped.
inline constexpr int kKeptLineBytes = 255;

// Where the line under way stands between two calls of ShapeLines.
struct LineState {
  // The bytes of the line under way taken so far; 255 once the rest of the
  // line is dropped; -1 right after a CR whose LF is the next byte to take.
  int column = 0;
  // The last byte taken was a CR with no byte after it in hand: its line end
  // is written, and an LF that comes first in the next bytes belongs to it.
  bool after_cr = false;
};

// The room at out that ShapeLines needs beyond what it writes: it stops when
// less is left.
inline constexpr size_t kShapeRoom = 160;

// Shapes the lines of the size (at least one) bytes at text into output
// lines at out, which has room bytes: every line cut to 255 bytes and ended
// by CR LF. Where no line is cut, that is the text with an LF put after each
// CR that has none. The markers are not translated: they cannot cross a line
// end, so the lines shaped can be translated afterwards as plain lines.
//
// Takes the bytes in order and stops before a Ctrl-Z, at size, when less than
// kShapeRoom of room is left, or at the first line end it finds at or past
// soft_limit, so that the caller can look for plain lines there. Returns the
// count of bytes taken and sets *written to the count put at out: whole lines,
// then the kept start of the line under way, whose state *state carries to
// the next call. The last line of a text needs its CR LF when it ends with
// state->column > 0.
size_t ShapeLines(const char* text, size_t size, size_t soft_limit, char* out,
                  size_t room, LineState* state, size_t* written);

// A kernel: the code of the two operations above compiled for one
// instruction set (kernels.h).
struct Kernel;

// The kernel in use: the best one this processor runs, or the one that the
// environment variable MARKCONV_KERNEL names; chosen once, before main().
const Kernel& ActiveKernel();

// What MARKCONV_KERNEL holds when it names no kernel this processor runs (a
// kernel this build does not hold, or one the processor cannot run), so that
// the program can refuse to start; null when it is unset, empty or names
// one. The kernel in use is then the best one.
const char* UnmetKernelRequest();

// The kernels this processor runs, the best first.
std::span<const Kernel* const> SupportedKernels();

// The name of kernel, as MARKCONV_KERNEL gives it: "scalar", "sse2", "avx2",
// "avx512" or "neon".
const char* KernelName(const Kernel& kernel);

#endif  // MARKCONV_CONVERTER_TRANSLATION_TRANSLATION_H_
