#ifndef MARKCONV_TESTING_END_TO_END_MARKCONV_RUNNER_H_
#define MARKCONV_TESTING_END_TO_END_MARKCONV_RUNNER_H_

// Runs the built markconv for end-to-end tests.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// markconv started in a directory, its standard output on a pipe.
class MarkconvProcess {
 public:
  MarkconvProcess(const std::string& directory,
                  const std::vector<std::string>& names,
                  rlim_t file_size_limit = RLIM_INFINITY) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return;
    std::vector<const char*> argv(std::begin(kMarkconvCommand),
                                  std::end(kMarkconvCommand));
    for (const std::string& name : names) argv.push_back(name.c_str());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      close(pipe_ends[0]);
      close(pipe_ends[1]);
      if (chdir(directory.c_str()) != 0) _exit(120);
      if (file_size_limit != RLIM_INFINITY) {
        // Over the limit a write falls short and then fails, as on a full
        // disk, instead of killing the process.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {file_size_limit, file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(121);
    }
    close(pipe_ends[1]);
    output_ = pipe_ends[0];
  }

  void Signal(int signal_number) { kill(pid_, signal_number); }

  RunResult Finish() {
    RunResult result;
    result.output = ReadToEnd(output_);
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
                             rlim_t file_size_limit = RLIM_INFINITY) {
  return MarkconvProcess(dir.path(), names, file_size_limit).Finish();
}

#endif  // MARKCONV_TESTING_END_TO_END_MARKCONV_RUNNER_H_
