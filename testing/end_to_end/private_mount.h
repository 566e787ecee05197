#ifndef MARKCONV_TESTING_END_TO_END_PRIVATE_MOUNT_H_
#define MARKCONV_TESTING_END_TO_END_PRIVATE_MOUNT_H_

// Scenarios that mount file systems of their own, in a mount namespace that
// goes away with them. They need root; where the machine does not allow
// them, the tests that use them are skipped.

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/scratch_directory.h"

inline constexpr int kSkipped = 77;

// Runs scenario in a child process with a mount namespace of its own, so that
// what it mounts is gone with it. Returns what the scenario reported ("" when
// all held); *skipped tells that the machine did not allow the namespace.
inline std::string InPrivateMountNamespace(
    const std::function<std::string()>& scenario, bool* skipped) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(kSkipped);
    }
    std::string report = scenario();
    if (write(pipe_ends[1], report.data(), report.size()) < 0) _exit(1);
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string report = ReadToEnd(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  *skipped = WIFEXITED(status) && WEXITSTATUS(status) == kSkipped;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !*skipped)) {
    report += " (the scenario did not finish)";
  }
  return report;
}

// Mounts a tmpfs with the given options over dir/disk, in the scenario's own
// mount namespace; false when it cannot.
inline bool MountDisk(const ScratchDirectory& dir, const char* options) {
  const std::string disk = dir / "disk";
  mkdir(disk.c_str(), 0755);
  return mount("tmpfs", disk.c_str(), "tmpfs", 0, options) == 0;
}

#endif  // MARKCONV_TESTING_END_TO_END_PRIVATE_MOUNT_H_
