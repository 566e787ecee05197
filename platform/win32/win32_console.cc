#include "platform/win32/win32_console.h"

#include <windows.h>

#include <cstring>

namespace {

// Writes all size bytes at data to output, unless a write fails.
bool WriteAll(HANDLE output, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : 1 << 30;
    DWORD done = 0;
    if (!WriteFile(output, data, chunk, &done, nullptr) || done == 0) {
      return false;
    }
    data += done;
    size -= done;
  }
  return true;
}

}  // namespace

void Win32Console::WriteLine(std::string_view text) {
  // Looked up each time, so that a standard output set later is used.
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  if (text.size() > kMaxWhole) {
    if (WriteAll(output, text.data(), text.size())) WriteAll(output, "\r\n", 2);
    return;
  }
  char line[kMaxWhole + 2];
  std::memcpy(line, text.data(), text.size());
  line[text.size()] = '\r';
  line[text.size() + 1] = '\n';
  WriteAll(output, line, text.size() + 2);
}
