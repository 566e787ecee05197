// ConvertFile with each kernel the processor runs, against the simple model
// of the rules.

#include <random>
#include <string>
#include <vector>

#include "converter/convert_file.h"
#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/each_kernel.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/random_text.h"
#include "testing/support/recording_console.h"

namespace {

class ConvertFileKernelsTest : public EachKernelTest {};

TEST_P(ConvertFileKernelsTest, GivesTheBytesOfTheSimpleModel) {
  std::mt19937 random(2412);
  for (int n = 0; n < 24; ++n) {
    // Sizes that put line ends at every place of the read blocks; texts of
    // plain lines, of a few defects, and of defects on every line, which go
    // through the line-by-line rules.
    int defects = n % 6 == 5 ? 100 : static_cast<int>(random() % 4);
    std::string text =
        RandomText(random, random() % 700000, defects, n % 4 == 0);
    MemoryFileSystem file_system;
    RecordingConsole console;
    file_system.AddFile("R.TXT", text);
    ConvertFile("R.TXT", file_system, console);
    ASSERT_EQ(file_system.Contents("R.LIS"), ConvertTextByModel(text))
        << "text " << n << " of " << text.size() << " bytes";
    EXPECT_EQ(file_system.Contents("R.401"), text);
    EXPECT_EQ(console.lines, std::vector<std::string>{"File R.TXT Converted."});
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConvertFileKernelsTest, EachKernel(),
                         KernelName);

}  // namespace
