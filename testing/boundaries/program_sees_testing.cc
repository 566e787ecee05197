// Must not compile: the program sees nothing of what only tests use.
#include "testing/support/memory_file_system.h"
