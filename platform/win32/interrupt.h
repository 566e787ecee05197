#ifndef MARKCONV_PLATFORM_WIN32_INTERRUPT_H_
#define MARKCONV_PLATFORM_WIN32_INTERRUPT_H_

// Ctrl-C and Ctrl-Break end the program at once with exit code 255; the
// console's closing, the user's logoff and the system's shutdown end it at
// once with the code Windows gives a program they end, STATUS_CONTROL_C_EXIT
// (0xC000013A). Nothing is printed. Windows runs the console's handler on a
// thread of its own, which first removes the new file of the conversion under
// way, made but not yet put in place or removed, so that no event that ends
// the program leaves one behind.
//
// Makes those events do that; the console delivers no other.
void EndOnInterrupt();

// While one lives, the handler waits, and ends the program once it is gone:
// a file is never made, put in place or removed without the file to remove
// being known at the same time.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// The new file to remove on an interrupt, in place of any before: file, a
// HANDLE opened with delete access, which the handler marks for deletion and
// closes; called while interrupts are held.
void RemoveOnInterrupt(void* file);

// No file is to be removed on an interrupt any more, when the one to remove
// is file (it was put in place, or removed, or let go); called while
// interrupts are held, before file is closed.
void KeepOnInterrupt(void* file);

#endif  // MARKCONV_PLATFORM_WIN32_INTERRUPT_H_
