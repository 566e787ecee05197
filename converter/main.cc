#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "converter/help.h"
#include "converter/run.h"
#include "converter/thread_request.h"
#include "converter/translation/translation.h"
#include "platform/system.h"

namespace {

// The exit code when MARKCONV_KERNEL names no kernel this processor runs, or
// MARKCONV_THREADS no count of threads.
constexpr int kUnmetRequestExitCode = 2;

// Refuses the kernel that MARKCONV_KERNEL asks for, requested, which this
// processor does not run: one line on the standard error names the kernels
// it runs. Returns the exit code.
int RefuseKernel(const char* requested) {
  // Five names of at most six letters, each after a space.
  char names[40] = "";
  size_t length = 0;
  for (const Kernel* kernel : SupportedKernels()) {
    int count = std::snprintf(names + length, sizeof names - length, " %s",
                              KernelName(*kernel));
    if (count > 0) length += static_cast<size_t>(count);
    if (length >= sizeof names) break;
  }
  std::fprintf(stderr,
               "markconv: MARKCONV_KERNEL=%s names no kernel this processor "
               "runs; it runs:%s\n",
               requested, names);
  return kUnmetRequestExitCode;
}

// Refuses the count of threads that MARKCONV_THREADS asks for, requested:
// one line on the standard error. Returns the exit code.
int RefuseThreads(const char* requested) {
  std::fprintf(stderr,
               "markconv: MARKCONV_THREADS=%s is no count of threads from 1 "
               "to %d\n",
               requested, kMostThreadsRequested);
  return kUnmetRequestExitCode;
}

}  // namespace

// Windows hands a console program every name it can hold only in UTF-16,
// through wmain; elsewhere the arguments are bytes.
#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  SetUpProcess();
  const CommandLine& command_line = SystemCommandLine(argc, argv);
  if (ShowHelpAskedFor(command_line, SystemConsole())) return 0;
  // Before any file is touched: whoever asks for a kernel or a count of
  // threads, as a benchmark does, gets that or nothing.
  if (const char* requested = UnmetKernelRequest()) {
    return RefuseKernel(requested);
  }
  int threads = 0;
  const char* threads_requested = std::getenv("MARKCONV_THREADS");
  if (!ReadThreadRequest(threads_requested, &threads)) {
    return RefuseThreads(threads_requested);
  }
  if (threads == 0)
    threads = std::min(AvailableProcessors(), kThreadsByDefault);
  RunConversion(command_line, SystemFileSystem(), SystemConsole(), threads);
  return 0;
}
