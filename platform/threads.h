#ifndef MARKCONV_PLATFORM_THREADS_H_
#define MARKCONV_PLATFORM_THREADS_H_

#include <thread>
#include <utility>

// The threads the program starts take none of the signals that end it
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT): only the main thread handles them, so
// that one delivered while it holds interrupts waits for it, and the handler
// runs where the name of the new file was set.

// The signal mask of a thread, as BlockEndingSignals() found it.
struct SavedSignalMask {
  alignas(8) unsigned char bytes[128];
};

// Blocks the ending signals on the calling thread, keeping its mask in
// *saved; where the platform sends threads no signals, does nothing.
void BlockEndingSignals(SavedSignalMask* saved);

// Gives the calling thread the mask kept by BlockEndingSignals() back.
void RestoreSignalMask(const SavedSignalMask& saved);

// Starts a thread that runs run() with the ending signals blocked from its
// first instruction on: it inherits them blocked from the calling thread,
// whose mask is as before once it returns. Throws std::system_error, as
// std::thread does, where the system gives no thread.
template <typename Run>
std::thread StartThread(Run&& run) {
  SavedSignalMask saved;
  BlockEndingSignals(&saved);
  try {
    std::thread thread(std::forward<Run>(run));
    RestoreSignalMask(saved);
    return thread;
  } catch (...) {
    RestoreSignalMask(saved);
    throw;
  }
}

#endif  // MARKCONV_PLATFORM_THREADS_H_
