#include "platform/win32/win32_error_codes.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace {

TEST(DosCodeFromWin32ErrorTest, MapsToTheDosNumbers) {
  struct Case {
    uint32_t error;
    int code;
  } cases[] = {
      {ERROR_SUCCESS, 0},
      {ERROR_INVALID_FUNCTION, 1},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_NOT_ENOUGH_MEMORY, 8},
      {ERROR_INVALID_ACCESS, 12},
      {ERROR_OUTOFMEMORY, 8},
      {ERROR_INVALID_DRIVE, 15},
      {ERROR_NOT_SAME_DEVICE, 17},
      {ERROR_NO_MORE_FILES, 18},
      // The disk faults.
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_BAD_UNIT, 151},
      {ERROR_NOT_READY, 152},
      {ERROR_CRC, 154},
      {ERROR_SECTOR_NOT_FOUND, 158},
      {ERROR_WRITE_FAULT, 160},
      {ERROR_READ_FAULT, 161},
      {ERROR_GEN_FAILURE, 162},
      // The name exists.
      {ERROR_FILE_EXISTS, 5},
      {ERROR_ALREADY_EXISTS, 5},
      // The disk took no more.
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_FILE_TOO_LARGE, 101},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_CANT_RESOLVE_FILENAME, 3},
      // Anything else.
      {ERROR_SHARING_VIOLATION, 162},
      {ERROR_LOCK_VIOLATION, 162},
      {ERROR_INVALID_PARAMETER, 162},
      {ERROR_INVALID_NAME, 162},
      {ERROR_PIPE_BUSY, 162},
      {ERROR_DIRECTORY, 162},
      {0xFFFFFFFF, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosCodeFromWin32Error(c.error), c.code) << c.error;
  }
}

}  // namespace
