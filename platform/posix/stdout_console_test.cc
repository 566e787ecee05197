// A line longer than the standard output takes at once reaches the reader
// whole: written in parts, each part where the last one ended, waiting while
// the output takes nothing.

#include "platform/posix/stdout_console.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace {

// Numbered words, so that a part lost, repeated or out of place shows.
std::string NumberedText(size_t size) {
  std::string text;
  char word[16];
  for (int i = 0; text.size() < size; ++i) {
    std::snprintf(word, sizeof word, "%07d ", i);
    text += word;
  }
  text.resize(size);
  return text;
}

// The ends of an output: the child writes to ends[1], the test reads ends[0].
struct Output {
  const char* what;
  bool (*make)(int ends[2]);
};

bool MakeSmallPipe(int ends[2]) {
  return pipe(ends) == 0 && fcntl(ends[1], F_SETPIPE_SZ, 4096) >= 0;
}

bool MakeSmallSocket(int ends[2]) {
  const int size = 4096;
  return socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0 &&
         setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0;
}

TEST(StdoutConsoleTest, ALineLongerThanTheOutputTakesAtOnceArrivesWhole) {
  // Many times what the output holds; left non-blocking by whoever shares it,
  // it takes part of a line, then nothing until the reader, who is slow,
  // has read some.
  const std::string text = NumberedText(256 * 1024);
  const Output outputs[] = {{"a pipe of one page", MakeSmallPipe},
                            {"a socket with a small buffer", MakeSmallSocket}};
  for (const Output& output : outputs) {
    int ends[2];
    ASSERT_TRUE(output.make(ends)) << output.what;
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (dup2(ends[1], STDOUT_FILENO) < 0) _exit(1);
      StdoutConsole().WriteLine(text);
      _exit(0);
    }
    close(ends[1]);
    std::string received;
    char buffer[1000];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.what;
    EXPECT_EQ(received.size(), text.size() + 2) << output.what;
    EXPECT_TRUE(received == text + "\r\n") << output.what;
  }
}

}  // namespace
