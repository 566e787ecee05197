#include "platform/posix/stdout_console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void StdoutConsole::WriteLine(const ShortString& text) {
  char line[ShortString::kMax + 2];
  size_t size = static_cast<size_t>(text.length());
  std::memcpy(line, text.data(), size);
  line[size++] = '\r';
  line[size++] = '\n';
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(STDOUT_FILENO, line + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}
