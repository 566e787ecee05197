#ifndef MARKCONV_TESTING_SUPPORT_RECORDING_CONSOLE_H_
#define MARKCONV_TESTING_SUPPORT_RECORDING_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// A console for tests that keeps every line shown.
class RecordingConsole : public Console {
 public:
  void WriteLine(std::string_view text) override { lines.emplace_back(text); }

  std::vector<std::string> lines;
};

#endif  // MARKCONV_TESTING_SUPPORT_RECORDING_CONSOLE_H_
