#include "platform/system.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include "platform/argv_command_line.h"
#include "platform/posix/cpu_quota.h"
#include "platform/posix/interrupt.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/stdout_console.h"

void SetUpProcess() {
  // Ctrl-C, SIGTERM, SIGHUP and SIGQUIT end the program at once, before any
  // file is touched: nothing is printed, flushed or closed, and only the new
  // file of the conversion under way is removed.
  EndOnInterrupt();

  // A closed standard output must not end the program in the middle of a
  // file, and a file-size limit is a full disk: the write fails with EFBIG,
  // that file's conversion fails and the next one goes on.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

const CommandLine& SystemCommandLine(int count,
                                     const ArgumentChar* const* arguments) {
  static ArgvCommandLine command_line(count, arguments);
  return command_line;
}

FileSystem& SystemFileSystem() {
  // The program never converts its own file, whatever name leads to it:
  // Linux shows that file as /proc/self/exe.
  static PosixFileSystem& file_system = []() -> PosixFileSystem& {
    static PosixFileSystem made;
    made.PassOver("/proc/self/exe");
    return made;
  }();
  return file_system;
}

Console& SystemConsole() {
  static StdoutConsole console;
  return console;
}

namespace {

// The processors the affinity of the process lets it run on.
int AffinityProcessors() {
#if defined(__linux__)
  // A process pinned to some processors (taskset, a container's cpuset)
  // runs on those alone, however many the machine has.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
#endif
  const auto online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace

int AvailableProcessors() {
  // A CPU quota (docker --cpus) lets the process keep busy no more
  // processors than it grants, on however many it may run: the threads
  // beyond them would only wait for their turn.
  int processors = AffinityProcessors();
  int quota = ProcessQuotaProcessors();
  return quota > 0 && quota < processors ? quota : processors;
}
