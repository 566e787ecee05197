#include "platform/threads.h"

// Windows sends no signal to a thread: Ctrl-C and Ctrl-Break reach the
// console control handler on a thread the system starts for it.

void BlockEndingSignals(SavedSignalMask* /*saved*/) {}

void RestoreSignalMask(const SavedSignalMask& /*saved*/) {}
