#include "platform/posix/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/system.h"

namespace {

// The signals that end a run: Ctrl-C, and what a terminal that closes
// (SIGHUP), Ctrl-\ (SIGQUIT) and a tool or service stop (SIGTERM) send.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The handler reads these. The program writes new_file only while
// interrupts are held and no file is to be removed (to_remove false), and
// publishes it by setting to_remove with release order, which the handler
// reads with acquire order: whichever thread set them, the handler never sees
// half a name. interrupted is the signal that came while held, or 0.
volatile sig_atomic_t held = 0;
volatile sig_atomic_t interrupted = 0;
std::atomic<bool> to_remove{false};
std::atomic<int> new_file_folder{AT_FDCWD};
char new_file[PathName::kMax + 1];
static_assert(std::atomic<bool>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "a signal handler may only read atomics that take no lock");

// Ctrl-C ends with exit code 255; any other signal ends the program by that
// same signal, its default action restored, so that a caller sees what it
// sent.
[[noreturn]] void End(int signal_number) {
  if (to_remove.load(std::memory_order_acquire)) {
    unlinkat(new_file_folder.load(std::memory_order_relaxed), new_file, 0);
  }
  if (signal_number != SIGINT) {
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigaction(signal_number, &by_default, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
  }
  _exit(kInterruptExitCode);
}

void OnInterrupt(int signal_number) {
  if (held > 0) {
    interrupted = signal_number;
    return;
  }
  End(signal_number);
}

}  // namespace

void EndOnInterrupt() {
  struct sigaction interrupt = {};
  interrupt.sa_handler = OnInterrupt;
  // One ending at a time: the others wait while the new file goes.
  sigemptyset(&interrupt.sa_mask);
  for (int signal_number : kEndingSignals) {
    sigaddset(&interrupt.sa_mask, signal_number);
  }
  // A call that a held interrupt breaks into goes on; the program ends once
  // the interrupt is no longer held.
  interrupt.sa_flags = SA_RESTART;
  for (int signal_number : kEndingSignals) {
    // A signal that the caller set to be ignored stays so: nohup's SIGHUP,
    // and the SIGINT of a job a shell started in the background.
    struct sigaction before = {};
    if (sigaction(signal_number, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &interrupt, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  held = held + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

InterruptsHeld::~InterruptsHeld() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held = held - 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (held == 0 && interrupted != 0) End(interrupted);
}

void RemoveOnInterrupt(int folder, const PathName& name) {
  to_remove.store(false, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  auto size = static_cast<size_t>(name.length());
  std::memcpy(new_file, name.data(), size);
  new_file[size] = '\0';
  new_file_folder.store(folder, std::memory_order_relaxed);
  to_remove.store(true, std::memory_order_release);
}

void KeepOnInterrupt(int folder, const PathName& name) {
  if (to_remove.load(std::memory_order_relaxed) &&
      new_file_folder.load(std::memory_order_relaxed) == folder &&
      name.view() == new_file) {
    to_remove.store(false, std::memory_order_release);
  }
}
