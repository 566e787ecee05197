#ifndef MARKCONV_PLATFORM_POSIX_INTERRUPT_H_
#define MARKCONV_PLATFORM_POSIX_INTERRUPT_H_

#include "names/path_name.h"

// A keyboard interrupt (SIGINT) ends the program at once with exit code 255,
// printing nothing; SIGTERM, SIGHUP and SIGQUIT end it at once too, by that
// same signal. The new file of the conversion under way, made but not yet put
// in place or removed, is removed first, so that an interrupted run leaves
// none behind. Each of these is called an interrupt below.

// Makes the four signals do that; one that the caller set to be ignored stays
// ignored.
void EndOnInterrupt();

// While one lives, an interrupt waits, and ends the program when the last one
// goes: a file is never made, renamed or removed without the name to remove
// being known at the same time.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// The new file to remove on an interrupt, in place of any before: name, the
// last part of its name, in the folder open as folder (AT_FDCWD: the current
// folder); called while interrupts are held.
void RemoveOnInterrupt(int folder, const PathName& name);

// No file is to be removed on an interrupt any more, when the one to remove
// is name in folder (it was renamed or removed); called while interrupts are
// held.
void KeepOnInterrupt(int folder, const PathName& name);

#endif  // MARKCONV_PLATFORM_POSIX_INTERRUPT_H_
