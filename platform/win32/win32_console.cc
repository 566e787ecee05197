#include "platform/win32/win32_console.h"

#include <windows.h>

#include <cstring>

void Win32Console::WriteLine(const ShortString& text) {
  char line[ShortString::kMax + 2];
  DWORD size = static_cast<DWORD>(text.length());
  std::memcpy(line, text.data(), size);
  line[size++] = '\r';
  line[size++] = '\n';
  // Looked up each time, so that a standard output set later is used.
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  DWORD done = 0;
  while (done < size) {
    DWORD n = 0;
    if (!WriteFile(output, line + done, size - done, &n, nullptr) || n == 0) {
      break;
    }
    done += n;
  }
}
