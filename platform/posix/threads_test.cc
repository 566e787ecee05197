// The threads the program starts take no ending signal.

#include "platform/threads.h"

#include <signal.h>

#include "gtest/gtest.h"

namespace {

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

TEST(StartThreadTest, TheThreadBlocksTheEndingSignalsAndTheCallerKeepsItsMask) {
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  sigset_t seen;
  sigemptyset(&seen);
  std::thread thread =
      StartThread([&seen] { pthread_sigmask(SIG_SETMASK, nullptr, &seen); });
  thread.join();
  for (int signal : kEndingSignals) {
    EXPECT_EQ(sigismember(&seen, signal), 1) << signal;
  }
  // The others stay as the caller had them.
  EXPECT_EQ(sigismember(&seen, SIGUSR1), sigismember(&before, SIGUSR1));
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int signal : kEndingSignals) {
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal))
        << signal;
  }
}

}  // namespace
