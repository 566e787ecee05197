#include "platform/posix/stdout_console.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until the standard output, left non-blocking by whoever shares it,
// takes bytes again; false when it never will.
bool AwaitRoom() {
  pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&output, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (output.revents & POLLOUT) != 0;
}

}  // namespace

void StdoutConsole::WriteLine(std::string_view text) {
  // The text and its line end go out in one call, without a copy of a line
  // of any length. Should the call take only part, the rest follows.
  char line_end[] = {'\r', '\n'};
  iovec pieces[] = {{const_cast<char*>(text.data()), text.size()},
                    {line_end, sizeof line_end}};
  iovec* next = pieces;
  int left = 2;
  while (left > 0) {
    ssize_t n = writev(STDOUT_FILENO, next, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (AwaitRoom()) continue;
      break;
    }
    if (n <= 0) break;
    auto done = static_cast<size_t>(n);
    while (left > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --left;
    }
    if (left > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
}
