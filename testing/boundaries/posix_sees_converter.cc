// Must not compile: the platform's implementation knows nothing of the
// converter.
#include "converter/convert_file.h"
