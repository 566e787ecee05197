// Compiles: the converter sees the platform's interfaces.
#include "converter/convert_file.h"
#include "platform/dos_codes.h"
#include "platform/file_system.h"
