#ifndef MARKCONV_TESTING_END_TO_END_MARKCONV_RUNNER_H_
#define MARKCONV_TESTING_END_TO_END_MARKCONV_RUNNER_H_

// Runs the built markconv for end-to-end tests.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "testing/support/scratch_directory.h"

// The command that starts markconv (MARKCONV_COMMAND, from the build): its
// binary, behind the emulator that runs the target's programs in a cross
// build.
inline constexpr const char* kMarkconvCommand[] = {MARKCONV_COMMAND};
// Whether markconv runs under an emulator, where a run takes several times as
// long as natively.
inline constexpr bool kMarkconvEmulated = std::size(kMarkconvCommand) > 1;

// Everything that can be read from fd until its end; closes it.
inline std::string ReadToEnd(int fd) {
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    all.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return all;
}

struct RunResult {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;      // the signal that ended it, or 0
  std::string output;
};

// How markconv is run.
struct RunOptions {
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t stack_limit = RLIM_INFINITY;
  // A run that takes longer is killed with SIGALRM, so that a hang fails its
  // test instead of holding the suite.
  unsigned time_limit_seconds = 60;
  // The bytes the pipe of the standard output holds; 0 keeps the system's
  // size.
  int pipe_size = 0;
  // Where the standard output goes instead of a pipe of its own, such as a
  // pipe shared by several runs; Finish() then reads nothing.
  int output_fd = -1;
  // The standard output left non-blocking, as a caller sharing it may leave
  // it.
  bool nonblocking_output = false;
  // The user the run takes, when the test runs as root; 0 stays root.
  uid_t user = 0;
  // The binary run in place of the build's, such as a copy that another user
  // can reach (ProgramFor); empty runs the build's.
  std::string program = {};
};

// Whether user may reach path and, with execute, run or enter it: asked by a
// child that takes that user, as the kernel answers it.
inline bool UserMayRun(uid_t user, const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(user) != 0 || setuid(user) != 0) _exit(1);
    _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy of the build's markconv in folder, for a run as another user, who
// may not reach the build folder (a checkout in /root or in any folder of
// mode 0700). Empty when the copy cannot be made.
inline std::string ProgramFor(const std::string& folder) {
  std::string copy = folder + "/markconv";
  std::error_code error;
  std::filesystem::copy_file(std::end(kMarkconvCommand)[-1], copy,
                             std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error || chmod(copy.c_str(), 0755) != 0) return "";
  return copy;
}

// markconv started in a directory, its standard output on a pipe.
class MarkconvProcess {
 public:
  MarkconvProcess(const std::string& directory,
                  const std::vector<std::string>& names,
                  const RunOptions& options = {}) {
    int pipe_ends[2] = {-1, options.output_fd};
    if (options.output_fd < 0) {
      if (pipe(pipe_ends) != 0) return;
      if (options.pipe_size > 0) {
        fcntl(pipe_ends[1], F_SETPIPE_SZ, options.pipe_size);
      }
    }
    std::vector<const char*> argv(std::begin(kMarkconvCommand),
                                  std::end(kMarkconvCommand));
    if (!options.program.empty()) argv.back() = options.program.c_str();
    for (const std::string& name : names) argv.push_back(name.c_str());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      if (pipe_ends[0] >= 0) close(pipe_ends[0]);
      close(pipe_ends[1]);
      if (chdir(directory.c_str()) != 0) _exit(120);
      // The program is run as a shell would run it: what it does with these
      // signals is its own.
      signal(SIGXFSZ, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      // A run that SIGQUIT ends leaves no core file among the test's.
      struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (options.file_size_limit != RLIM_INFINITY) {
        struct rlimit limit = {options.file_size_limit,
                               options.file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (options.stack_limit != RLIM_INFINITY) {
        struct rlimit limit = {options.stack_limit, options.stack_limit};
        setrlimit(RLIMIT_STACK, &limit);
      }
      if (options.nonblocking_output) {
        fcntl(STDOUT_FILENO, F_SETFL,
              fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
      }
      if (options.user != 0 && geteuid() == 0 &&
          (setgid(options.user) != 0 || setuid(options.user) != 0)) {
        _exit(122);
      }
      alarm(options.time_limit_seconds);
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(121);
    }
    if (options.output_fd < 0) {
      close(pipe_ends[1]);
      output_ = pipe_ends[0];
    }
  }

  // The read end of the standard output's pipe, or -1.
  int output_fd() const { return output_; }

  void Signal(int signal_number) { kill(pid_, signal_number); }

  RunResult Finish() {
    RunResult result;
    if (output_ >= 0) result.output = ReadToEnd(output_);
    int status = 0;
    waitpid(pid_, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

inline RunResult RunMarkconv(const ScratchDirectory& dir,
                             const std::vector<std::string>& names,
                             const RunOptions& options = {}) {
  return MarkconvProcess(dir.path(), names, options).Finish();
}

#endif  // MARKCONV_TESTING_END_TO_END_MARKCONV_RUNNER_H_
