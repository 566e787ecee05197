// Compiles: the converter sees the platform's interfaces and the
// translation's.
#include "converter/convert_file.h"
#include "converter/translation/translation.h"
#include "platform/dos_codes.h"
#include "platform/file_system.h"
