#include "converter/run.h"
#include "platform/posix_file_system.h"
#include "platform/process.h"
#include "platform/stdout_console.h"

int main(int argc, char** argv) {
  SetUpProcessSignals();
  PosixFileSystem file_system;
  StdoutConsole console;
  RunConversion(argc, argv, file_system, console);
  console.Flush();
  return 0;
}
