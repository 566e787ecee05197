/*
 * Turns the attempt into a three-byte extension, 7 giving "$07", and has ForceExtension put it on
 * the name.
 */
#include "names/new_file_name.h"

#include "names/force_extension.h"

bool NewFileName(const PathName& name, int attempt, PathName* result) {
  char extension[] = "$$$";
  if (attempt > 0) {
    extension[1] = static_cast<char>('0' + attempt / 10 % 10);
    extension[2] = static_cast<char>('0' + attempt % 10);
  }
  return ForceExtension(name, extension, result);
}
