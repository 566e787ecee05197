#ifndef MARKCONV_PLATFORM_WIN32_INTERRUPT_H_
#define MARKCONV_PLATFORM_WIN32_INTERRUPT_H_

#include "names/path_name.h"
#include "platform/win32/wide_name.h"

// Ctrl-C and Ctrl-Break end the program at once with exit code 255, printing
// nothing. Windows runs the console's handler on a thread of its own, which
// removes the new file of the conversion under way, made but not yet put in
// place or removed, before it ends the process, so that an interrupted run
// leaves none behind.

// Makes Ctrl-C and Ctrl-Break do that; other console events (the console
// closing, logoff, shutdown) keep their usual handling.
void EndOnInterrupt();

// While one lives, the handler waits, and ends the program once it is gone:
// a file is never made, renamed or removed without the name to remove being
// known at the same time.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// The new file to remove on an interrupt, in place of any before: name, and
// path, the same name as the wide calls take it; called while interrupts are
// held.
void RemoveOnInterrupt(const PathName& name, const WideName& path);

// No file is to be removed on an interrupt any more, when the one to remove
// is name (it was renamed or removed); called while interrupts are held.
void KeepOnInterrupt(const PathName& name);

#endif  // MARKCONV_PLATFORM_WIN32_INTERRUPT_H_
