// Runs the built markconv with its standard output on a pipe, as in
// `markconv *.TXT | tee log`: every line reaches the pipe as soon as it ends,
// in one write, so an interrupted run's log lists every file it converted, and
// the lines of runs sharing one pipe are never torn, nor dropped when the pipe
// was left non-blocking.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/end_to_end/markconv_runner.h"
#include "testing/support/conversion_model.h"
#include "testing/support/scratch_directory.h"

namespace {

std::string Text(int rows) {
  std::string text;
  for (int i = 0; i < rows; ++i) {
    text += "row " + std::to_string(i) + " @UN@ @CT@\r\n";
  }
  return text;
}

// The lines of the output; the last one is "" unless the output ends with a
// whole line.
std::vector<std::string> SplitLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(output.substr(start, end - start));
  }
  if (start < output.size()) lines.push_back(output.substr(start));
  return lines;
}

TEST(MarkconvConsoleTest, AnInterruptedRunsLogListsEveryFileItConverted) {
  const std::string text = Text(400);  // about 9 KiB
  const std::string converted = ConvertTextByModel(text);
  ScratchDirectory dir;
  std::vector<std::string> names;
  names.reserve(300);
  for (int i = 0; i < 300; ++i) {
    names.push_back("F" + std::to_string(100 + i) + ".TXT");
  }
  auto reset = [&] {
    for (const std::string& name : names) {
      std::string stem = name.substr(0, 4);
      unlink((dir / (stem + ".401")).c_str());
      unlink((dir / (stem + ".LIS")).c_str());
      dir.Write(name, text);
    }
  };
  // How long a whole run takes here, to spread the interrupts over it.
  reset();
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunMarkconv(dir, names).exit_code, 0);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
  std::mt19937 random(401);
  int interrupted = 0;
  for (int round = 0; round < 25; ++round) {
    reset();
    MarkconvProcess process(dir.path(), names);
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % static_cast<uint64_t>(whole + 1)));
    process.Signal(SIGINT);
    RunResult result = process.Finish();
    if (result.exit_code == 255) ++interrupted;
    std::vector<std::string> lines = SplitLines(result.output);
    ASSERT_LE(lines.size(), names.size()) << "round " << round;
    // The log names the first files, in order, each on a whole line.
    size_t logged = lines.size();
    for (size_t i = 0; i < logged; ++i) {
      ASSERT_EQ(lines[i], "File " + names[i] + " Converted.")
          << "round " << round << ", line " << i;
      std::string stem = names[i].substr(0, 4);
      EXPECT_EQ(dir.Read(stem + ".LIS"), converted) << names[i];
    }
    // The file after the last one logged may have been converted without its
    // line; none after it was begun.
    for (size_t i = logged + 1; i < names.size(); ++i) {
      ASSERT_EQ(dir.Read(names[i]), text)
          << names[i] << " was converted but is not in the log (round " << round
          << ", " << logged << " lines)";
    }
  }
  EXPECT_GT(interrupted, 0) << "no run was caught by the interrupt";
}

TEST(MarkconvConsoleTest, LinesOfRunsSharingAPipeAreNeverTorn) {
  constexpr int kRuns = 4;
  constexpr int kFiles = 400;
  std::vector<std::unique_ptr<ScratchDirectory>> dirs;
  std::vector<std::vector<std::string>> names(kRuns);
  std::map<std::string, int> expected;
  for (int run = 0; run < kRuns; ++run) {
    dirs.push_back(std::make_unique<ScratchDirectory>());
    for (int i = 0; i < kFiles; ++i) {
      // Long names, so that the lines cross any block boundary.
      names[run].push_back(std::string(60, static_cast<char>('A' + run)) +
                           std::to_string(1000 + i) + ".TXT");
      dirs[run]->Write(names[run].back(), "@UN@\r\n");
      ++expected["File " + names[run].back() + " Converted."];
    }
  }
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  std::vector<std::unique_ptr<MarkconvProcess>> processes;
  processes.reserve(kRuns);
  for (int run = 0; run < kRuns; ++run) {
    processes.push_back(std::make_unique<MarkconvProcess>(
        dirs[run]->path(), names[run], RunOptions{.output_fd = pipe_ends[1]}));
  }
  close(pipe_ends[1]);
  std::string output = ReadToEnd(pipe_ends[0]);
  for (auto& process : processes) EXPECT_EQ(process->Finish().exit_code, 0);
  ASSERT_TRUE(output.ends_with("\r\n"));
  std::map<std::string, int> shown;
  for (const std::string& line : SplitLines(output)) ++shown[line];
  EXPECT_EQ(shown, expected);
}

TEST(MarkconvConsoleTest, ANonBlockingPipeThatFillsDropsNoLine) {
  // A pipe of one page, left non-blocking by whoever made it, read slowly:
  // it is full again and again while markconv writes.
  constexpr int kFiles = 3000;
  ScratchDirectory dir;
  std::vector<std::string> names;
  std::string expected;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("F" + std::to_string(10000 + i) + ".TXT");
    dir.Write(names.back(), "@UN@\r\n");
    expected += "File " + names.back() + " Converted.\r\n";
  }
  MarkconvProcess process(dir.path(), names,
                          {.pipe_size = 4096, .nonblocking_output = true});
  std::string output;
  char buffer[256];
  ssize_t n;
  while ((n = read(process.output_fd(), buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  RunResult result = process.Finish();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(SplitLines(output).size(), static_cast<size_t>(kFiles));
  EXPECT_TRUE(output == expected) << "every line, whole and in order";
}

}  // namespace
