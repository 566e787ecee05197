#include "converter/run.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  SetUpProcess();
  RunConversion(argc, argv, SystemFileSystem(), SystemConsole());
  return 0;
}
