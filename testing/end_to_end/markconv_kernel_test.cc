// The kernel that MARKCONV_KERNEL asks for, and the count of threads that
// MARKCONV_THREADS asks for: the built markconv runs with them, or refuses
// to start when it cannot.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/translation/translation.h"
#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/conversion_model.h"
#include "testing/support/scratch_directory.h"

namespace {

struct RequestRun {
  RunResult result;
  std::string errors;  // what it wrote on the standard error
};

// Runs markconv on REPORT.TXT in dir with the environment variable `name`
// set to value.
RequestRun RunWith(const ScratchDirectory& dir, const char* name,
                   const std::string& value) {
  // The captured errors go to a directory of their own, so that dir holds only what the test and
  // markconv put there; the callers compare its entries after a refusal.
  ScratchDirectory elsewhere;
  const std::string errors = elsewhere / "errors";
  // Set in the test's own process for the child to inherit, and unset again below, so that one
  // run's request does not reach the next.
  setenv(name, value.c_str(), 1);
  // The child takes the standard error it finds.
  int saved = dup(STDERR_FILENO);
  int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDERR_FILENO);
  close(file);
  RequestRun run;
  run.result = RunMarkconv(dir, {"REPORT.TXT"});
  // The test gets its own standard error back, and both extra descriptors are closed, since the
  // tests call this in loops.
  dup2(saved, STDERR_FILENO);
  close(saved);
  unsetenv(name);
  run.errors = elsewhere.Read("errors");
  return run;
}

// The iterator gives names in no fixed order and leaves out "." and "..", so a comparison with a
// list is only dependable for a single name.
std::vector<std::string> Entries(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(MarkconvKernelTest, RunsTheKernelNamedOrRefusesBeforeTouchingAFile) {
  std::vector<std::string> runs;
  std::string listed;  // as the refusal lists them
  // The expectations follow the processor the test runs on. Each name gets a space before it, so
  // scalar and sse2 would make " scalar sse2", which fits straight after "it runs:" in the
  // refusal, in this same order.
  for (const Kernel* kernel : SupportedKernels()) {
    runs.emplace_back(KernelName(*kernel));
    listed += " " + runs.back();
  }
  // Every kernel of any build, and names of none.
  for (const std::string kernel : {"scalar", "sse2", "avx2", "avx512", "neon",
                                   "avx1024", "AVX2", "scalar ", "sse"}) {
    ScratchDirectory dir;
    dir.Write("REPORT.TXT", "@UN@\r\n");
    RequestRun run = RunWith(dir, "MARKCONV_KERNEL", kernel);
    // The match is exact: "AVX2", "scalar " and "sse" differ from real names by case, a trailing
    // space or a missing digit, and must be refused.
    if (std::find(runs.begin(), runs.end(), kernel) != runs.end()) {
      EXPECT_EQ(run.result.exit_code, 0) << kernel;
      EXPECT_EQ(run.errors, "") << kernel;
      EXPECT_EQ(dir.Read("REPORT.LIS"), "#UN#\r\n") << kernel;
      continue;
    }
    EXPECT_EQ(run.result.exit_code, 2) << kernel;
    EXPECT_EQ(run.result.output, "") << kernel;
    std::string refusal = "markconv: MARKCONV_KERNEL=";
    refusal += kernel;
    refusal += " names no kernel this processor runs; it runs:";
    refusal += listed;
    EXPECT_EQ(run.errors, refusal + "\n");
    // A backup, an output or a temporary file left behind would show up here as a second entry.
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"REPORT.TXT"}) << kernel;
    EXPECT_EQ(dir.Read("REPORT.TXT"), "@UN@\r\n") << kernel;
  }
}

TEST(MarkconvKernelTest, AnEmptyNameAsksForNoKernel) {
  ScratchDirectory dir;
  dir.Write("REPORT.TXT", "@UN@\r\n");
  RequestRun run = RunWith(dir, "MARKCONV_KERNEL", "");
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(dir.Read("REPORT.LIS"), "#UN#\r\n");
}

TEST(MarkconvThreadsTest, ACountOfThreadsOrARefusalBeforeTouchingAFile) {
  // Large enough for several blocks, and for threads.
  std::string text;
  // The running number makes the lines differ, so blocks lost or put in the wrong order would
  // change the result. Every seventh line, from the first, ends in a lone CR.
  for (int i = 0; text.size() < (size_t{3} << 20); ++i) {
    text += "line @UN@ " + std::to_string(i) + (i % 7 == 0 ? "\r" : "\r\n");
  }
  const std::string expected = ConvertTextByModel(text);
  for (const std::string threads : {"", "1", "2", "3", "64", "1024"}) {
    ScratchDirectory dir;
    dir.Write("REPORT.TXT", text);
    RequestRun run = RunWith(dir, "MARKCONV_THREADS", threads);
    EXPECT_EQ(run.result.exit_code, 0) << threads;
    EXPECT_EQ(run.errors, "") << threads;
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of text.
    EXPECT_TRUE(dir.Read("REPORT.LIS") == expected) << threads;
  }
  // 0 and 1025 lie just outside the limits, whose ends 1 and 1024 are accepted above; 99999999999
  // does not fit in 32 bits.
  for (const std::string threads :
       {"0", "-1", "+2", " 2", "2x", "1025", "99999999999", "many"}) {
    ScratchDirectory dir;
    dir.Write("REPORT.TXT", "@UN@\r\n");
    RequestRun run = RunWith(dir, "MARKCONV_THREADS", threads);
    EXPECT_EQ(run.result.exit_code, 2) << threads;
    EXPECT_EQ(run.result.output, "") << threads;
    EXPECT_EQ(run.errors, "markconv: MARKCONV_THREADS=" + threads +
                              " is no count of threads from 1 to 1024\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"REPORT.TXT"}) << threads;
    EXPECT_EQ(dir.Read("REPORT.TXT"), "@UN@\r\n") << threads;
  }
}

}  // namespace
