#include "platform/posix/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/system.h"

namespace {

// The handler reads them; the program writes new_file only while interrupts
// are held, so the handler never sees half a name.
volatile sig_atomic_t held = 0;
volatile sig_atomic_t interrupted = 0;
char new_file[PathName::kMax + 1];

[[noreturn]] void End() {
  if (new_file[0] != '\0') unlink(new_file);
  _exit(kInterruptExitCode);
}

void OnInterrupt(int) {
  if (held > 0) {
    interrupted = 1;
    return;
  }
  End();
}

}  // namespace

void EndOnInterrupt() {
  struct sigaction interrupt = {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  // A call that a held interrupt breaks into goes on; the program ends once
  // the interrupt is no longer held.
  interrupt.sa_flags = SA_RESTART;
  sigaction(SIGINT, &interrupt, nullptr);
}

InterruptsHeld::InterruptsHeld() {
  held = held + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

InterruptsHeld::~InterruptsHeld() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held = held - 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (held == 0 && interrupted != 0) End();
}

void RemoveOnInterrupt(const PathName& name) {
  auto size = static_cast<size_t>(name.length());
  std::memcpy(new_file, name.data(), size);
  new_file[size] = '\0';
}

void KeepOnInterrupt(const PathName& name) {
  if (name.view() == new_file) new_file[0] = '\0';
}
