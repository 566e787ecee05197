// Micro benchmarks of the runs of plain lines, the shaping of the other lines
// and the whole conversion in memory, over typical and dense text, chains
// and lines of markers.

#include <cstring>
#include <string>
#include <vector>

#include "bench/corpus_lines.h"
#include "benchmark/benchmark.h"
#include "converter/convert_file.h"
#include "converter/translation/translation.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/recording_console.h"

namespace {

// 8 MiB of lines: typical (0), dense (1), typical with lone CR line ends
// (2), chains of "@UN" (3), or mostly markers (4).
std::string Text(int kind) {
  CorpusRandom random(static_cast<uint64_t>(kind == 2 ? 0 : kind) + 1);
  std::string text;
  while (text.size() < (8 << 20)) {
    switch (kind) {
      case 1:
        text += DenseLine(random);
        break;
      case 3:
        text += ChainLine(random, "@UN");
        break;
      case 4:
        text += MarkerLine(random);
        break;
      default:
        text += TypicalLine(random);
        break;
    }
    text += kind == 2 ? "\r" : "\r\n";
  }
  return text;
}

const char* Label(int kind) {
  const char* labels[] = {"typical", "dense", "lone CR", "chains", "markers"};
  return labels[kind];
}

// Each round translates a fresh copy of the text.
void BM_TranslatePlainLines(benchmark::State& state) {
  const std::string text = Text(static_cast<int>(state.range(0)));
  std::vector<char> buffer(text.size() + 64);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    std::memcpy(buffer.data(), text.data(), text.size());
    benchmark::DoNotOptimize(TranslatePlainLines(buffer.data(), text.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(Label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TranslatePlainLines)->Arg(0)->Arg(1)->Arg(3)->Arg(4);

// The shaping alone, into a block the size of the writer's, over and over.
void BM_ShapeLines(benchmark::State& state) {
  std::string text = Text(static_cast<int>(state.range(0)));
  text.append(64, '\0');
  const size_t size = text.size() - 64;
  std::vector<char> out(64 << 10);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    LineState line;
    size_t taken = 0;
    while (taken < size) {
      size_t written = 0;
      taken += ShapeLines(text.data() + taken, size - taken, size, out.data(),
                          out.size(), &line, &written);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(size));
  state.SetLabel(Label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ShapeLines)->Arg(0)->Arg(2);

// A whole conversion in memory: reading, translating and writing.
void BM_ConvertFile(benchmark::State& state) {
  const std::string text = Text(static_cast<int>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    state.PauseTiming();
    MemoryFileSystem file_system;
    file_system.AddFile("IN.TXT", text);
    RecordingConsole console;
    state.ResumeTiming();
    ConvertFile(PathName("IN.TXT"), file_system, console);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetLabel(Label(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ConvertFile)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
