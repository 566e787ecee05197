// Micro benchmarks of the translation and the line reading, over typical and
// dense lines.

#include <memory>
#include <string>
#include <vector>

#include "bench/corpus_lines.h"
#include "benchmark/benchmark.h"
#include "converter/conversion_failure.h"
#include "converter/convert_file.h"
#include "converter/line_reader.h"
#include "converter/translation/translate_line.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/recording_console.h"
#include "testing/support/translate_line_by_passes.h"

namespace {

std::vector<ShortString> Lines(bool dense) {
  Random random(dense ? 2 : 1);
  std::vector<ShortString> lines;
  lines.reserve(4096);
  for (int i = 0; i < 4096; ++i) {
    lines.emplace_back(dense ? DenseLine(random) : TypicalLine(random));
  }
  return lines;
}

std::string Text(bool dense, size_t size) {
  Random random(dense ? 2 : 1);
  std::string text;
  while (text.size() < size) {
    text += (dense ? DenseLine(random) : TypicalLine(random)) + "\r\n";
  }
  return text;
}

template <ShortString (*Translate)(const ShortString&)>
void BM_Translate(benchmark::State& state) {
  std::vector<ShortString> lines = Lines(state.range(0) == 1);
  size_t bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (const ShortString& line : lines) {
      benchmark::DoNotOptimize(Translate(line));
      bytes += static_cast<size_t>(line.length());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetLabel(state.range(0) == 1 ? "dense" : "typical");
}
BENCHMARK(BM_Translate<TranslateLine>)->Arg(0)->Arg(1);
BENCHMARK(BM_Translate<TranslateLineByPasses>)->Arg(0)->Arg(1);

// The line reader alone, a line at a time.
void BM_ReadLine(benchmark::State& state) {
  const std::string text = Text(state.range(0) == 1, 8 << 20);
  MemoryFileSystem file_system;
  file_system.AddFile("IN", text);
  ShortString line;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    FileHandle file = kNoFile;
    file_system.OpenForReading("IN", &file);
    ConversionFailure failure;
    auto reader = std::make_unique<LineReader>(file_system, file, failure);
    while (!reader->AtEnd()) {
      reader->ReadLine(&line);
      benchmark::DoNotOptimize(line);
    }
    file_system.Close(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(state.range(0) == 1 ? "dense" : "typical");
}
BENCHMARK(BM_ReadLine)->Arg(0)->Arg(1);

// A whole conversion in memory: reading, translating and writing.
void BM_ConvertFile(benchmark::State& state) {
  const std::string text = Text(state.range(0) == 1, 8 << 20);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    state.PauseTiming();
    MemoryFileSystem file_system;
    file_system.AddFile("IN.TXT", text);
    RecordingConsole console;
    state.ResumeTiming();
    ConvertFile("IN.TXT", file_system, console);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(state.range(0) == 1 ? "dense" : "typical");
}
BENCHMARK(BM_ConvertFile)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
