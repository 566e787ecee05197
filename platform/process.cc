/*
 * Sets how the process takes two signals: SIGINT ends it, SIGPIPE turns into a write failing with
 * EPIPE.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

namespace {

// _exit is async-signal-safe; exit is not.
void ExitOnInterrupt(int) { _exit(kInterruptExitCode); }

}  // namespace

void SetUpProcessSignals() {
  struct sigaction interrupt = {};
  interrupt.sa_handler = ExitOnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);

  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}
