/*
 * Blocks four signals on the calling thread, carrying its earlier mask as raw bytes to the later
 * restore.
 */
#include "platform/threads.h"

#include <signal.h>

#include <cstring>
#include <initializer_list>

static_assert(sizeof(sigset_t) <= sizeof(SavedSignalMask::bytes));

void BlockEndingSignals(SavedSignalMask* saved) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&ending, signal);
  }
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &ending, &old);
  std::memcpy(saved->bytes, &old, sizeof old);
}

void RestoreSignalMask(const SavedSignalMask& saved) {
  sigset_t old;
  std::memcpy(&old, saved.bytes, sizeof old);
  // Replaces the mask instead of unblocking the four, so one already blocked before stays blocked.
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}
