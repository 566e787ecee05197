#include "platform/stdout_console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

// Only the bytes of the block that lines were put in are ever written.
// cppcheck-suppress uninitMemberVar
StdoutConsole::StdoutConsole() : line_by_line_(isatty(STDOUT_FILENO) == 1) {}

void StdoutConsole::WriteLine(const ShortString& text) {
  size_t size = static_cast<size_t>(text.length());
  if (used_ + size + 2 > kBlockSize) Flush();
  std::memcpy(block_ + used_, text.data(), size);
  used_ += size;
  block_[used_++] = '\r';
  block_[used_++] = '\n';
  if (line_by_line_) Flush();
}

void StdoutConsole::Flush() {
  size_t done = 0;
  while (done < used_) {
    ssize_t n = write(STDOUT_FILENO, block_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  used_ = 0;
}
