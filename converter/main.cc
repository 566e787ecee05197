#include "converter/run.h"
#include "platform/system.h"

// Windows hands a console program every name it can hold only in UTF-16,
// through wmain; elsewhere the arguments are bytes.
#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  SetUpProcess();
  RunConversion(SystemCommandLine(argc, argv), SystemFileSystem(),
                SystemConsole());
  return 0;
}
