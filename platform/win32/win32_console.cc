#include "platform/win32/win32_console.h"

#include <windows.h>

#include "platform/wtf8/wtf8.h"

namespace {

// A line's units with its CR LF, and their bytes in any code page: at most
// four bytes a unit (GB18030).
constexpr size_t kMaxUnits = Win32Console::kMaxWhole + 2;
constexpr size_t kMaxBytes = 4 * kMaxUnits;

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

bool WriteToConsole(HANDLE output, const wchar_t* units, size_t count) {
  while (count > 0) {
    DWORD done = 0;
    if (!WriteConsoleW(output, units, static_cast<DWORD>(count), &done,
                       nullptr) ||
        done == 0) {
      return false;
    }
    units += done;
    count -= done;
  }
  return true;
}

bool WriteInCodePage(HANDLE output, UINT code_page, const wchar_t* units,
                     size_t count) {
  char bytes[kMaxBytes];
  // ? rather than a look-alike of another letter, which could be taken for
  // another name. UTF-8 and a few other code pages take neither the flag nor
  // a character of one's own, and use their own.
  int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units,
                                   static_cast<int>(count), bytes, sizeof bytes,
                                   "?", nullptr);
  if (length == 0) {
    length = WideCharToMultiByte(code_page, 0, units, static_cast<int>(count),
                                 bytes, sizeof bytes, nullptr, nullptr);
  }
  return length > 0 && WriteAll(output, bytes, static_cast<size_t>(length));
}

}  // namespace

void Win32Console::WriteLine(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  if (output != output_) {
    output_ = output;
    DWORD mode = 0;
    console_ = GetConsoleMode(output, &mode) != 0;
    code_page_ = GetConsoleOutputCP();
    if (code_page_ == 0) code_page_ = GetOEMCP();
  }
  // What a console cannot show it shows as the replacement character; a
  // code page has ?.
  const WideChar shown_instead = console_ ? 0xFFFD : '?';
  wchar_t units[kMaxUnits];
  for (;;) {
    size_t taken = 0;
    size_t count = WideForDisplay(text, shown_instead, units,
                                  Win32Console::kMaxWhole, &taken);
    text.remove_prefix(taken);
    const bool last = text.empty();
    if (last) {
      units[count++] = L'\r';
      units[count++] = L'\n';
    }
    if (!(console_ ? WriteToConsole(output, units, count)
                   : WriteInCodePage(output, code_page_, units, count))) {
      return;
    }
    if (last) return;
  }
}
