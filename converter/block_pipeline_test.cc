#include "converter/block_pipeline.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/support/conversion_model.h"
#include "testing/support/memory_file_system.h"
#include "testing/support/random_text.h"

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace {

struct Event {
  PipelineStep step;
  uint64_t block;
  std::thread::id thread;
};

// Records every step, on which thread it was taken and, on POSIX, whether
// that thread blocked the ending signals; holds one step back until another
// has begun.
class StallingHook : public PipelineHook {
 public:
  // Holds `step` of `block` until `until` of `until_block` has begun.
  void Hold(PipelineStep step, uint64_t block, PipelineStep until,
            uint64_t until_block) {
    held_ = {step, block, {}};
    until_ = {until, until_block, {}};
    holding_ = true;
  }

  void Before(PipelineStep step, uint64_t block) override {
    std::unique_lock lock(mutex_);
    events_.push_back({step, block, std::this_thread::get_id()});
#if !defined(_WIN32)
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      if (sigismember(&mask, signal) != 1) {
        unblocked_.insert(std::this_thread::get_id());
      }
    }
#endif
    changed_.notify_all();
    if (!holding_ || step != held_.step || block != held_.block) return;
    // Only against a fault that would hang the test: the step it waits for
    // comes at once where the pipeline works.
    bool came = changed_.wait_for(lock, std::chrono::seconds(60), [this] {
      return Index(until_.step, until_.block) >= 0;
    });
    EXPECT_TRUE(came) << "the step waited for never began";
    released_at_ = events_.size();
  }

  // Where `step` of `block` stands among the events; -1 where it has not
  // begun.
  int Index(PipelineStep step, uint64_t block) const {
    for (size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].step == step && events_[i].block == block) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  std::vector<Event> events_;
  std::set<std::thread::id> unblocked_;
  size_t released_at_ = 0;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  Event held_{}, until_{};
};

constexpr size_t kBlock = BlockJob::kTextSize;
// The first block that can have more than one thread.
constexpr uint64_t kShared = BlockPipeline::kBlocksOnOneThread;

// Lines to shape and plain ones, over about `blocks` blocks.
std::string Text(size_t blocks) {
  std::mt19937 random(808);
  std::string text;
  while (text.size() < blocks * kBlock) {
    text += RandomMarkerLine(random, random() % 300);
    text += random() % 3 == 0 ? "\r" : "\r\n";
  }
  return text;
}

// Converts IN into OUT with hook on `processors` threads; what OUT holds.
std::string Convert(MemoryFileSystem& file_system, PipelineHook* hook,
                    int processors, int* code, int* threads) {
  FileHandle source = kNoFile, output = kNoFile;
  EXPECT_EQ(file_system.OpenForReading(PathName("IN"), &source), kSuccess);
  EXPECT_EQ(file_system.CreateNew(PathName("OUT"), {}, &output), kSuccess);
  {
    BlockPipeline pipeline(file_system, source, output, processors, hook);
    *code = pipeline.Run();
    *threads = pipeline.threads();
  }
  EXPECT_EQ(file_system.Close(source), kSuccess);
  EXPECT_EQ(file_system.Close(output), kSuccess);
  return file_system.Contents("OUT");
}

class BlockPipelineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    text_ = new std::string(Text(kShared + 10));
    expected_ = new std::string(ConvertTextByModel(*text_));
  }
  static void TearDownTestSuite() {
    delete text_;
    delete expected_;
  }

  // Converts the text with hook; checks the output and that every step of
  // every block was taken once, with the signals blocked on every thread
  // but the caller's.
  void ConvertAndCheck(StallingHook& hook, int processors, int* threads) {
    MemoryFileSystem file_system;
    file_system.AddFile("IN", *text_);
    int code = -1;
    EXPECT_TRUE(Convert(file_system, &hook, processors, &code, threads) ==
                *expected_);
    EXPECT_EQ(code, kSuccess);
    const uint64_t blocks = hook.events_.size() / 3;
    EXPECT_EQ(hook.events_.size(), 3 * blocks);
    EXPECT_GT(blocks, 10u);
    for (uint64_t block = 0; block < blocks; ++block) {
      for (PipelineStep step : {PipelineStep::kRead, PipelineStep::kConvert,
                                PipelineStep::kWrite}) {
        EXPECT_GE(hook.Index(step, block), 0) << block;
      }
      EXPECT_LT(hook.Index(PipelineStep::kRead, block),
                hook.Index(PipelineStep::kConvert, block));
      EXPECT_LT(hook.Index(PipelineStep::kConvert, block),
                hook.Index(PipelineStep::kWrite, block));
      if (block > 0) {
        EXPECT_LT(hook.Index(PipelineStep::kWrite, block - 1),
                  hook.Index(PipelineStep::kWrite, block));
      }
    }
    std::set<std::thread::id> unblocked = hook.unblocked_;
    unblocked.erase(std::this_thread::get_id());
    EXPECT_TRUE(unblocked.empty()) << "threads that take ending signals";
  }

  static std::string* text_;
  static std::string* expected_;
};

std::string* BlockPipelineTest::text_ = nullptr;
std::string* BlockPipelineTest::expected_ = nullptr;

TEST_F(BlockPipelineTest, AStalledConversionAddsThreadsThatConvertTheNext) {
  // The write of a block waits for its conversion, held until the third
  // block after it is taken to convert: the blocks between are converted
  // meanwhile, by threads besides the held one, and since the conversion
  // holds the file up, one more thread comes. (On a loaded machine that
  // thread may start too late to convert any of them.)
  StallingHook hook;
  hook.Hold(PipelineStep::kConvert, kShared + 1, PipelineStep::kConvert,
            kShared + 4);
  int threads = 0;
  ConvertAndCheck(hook, 4, &threads);
  EXPECT_GE(threads, 3);
  std::thread::id held;
  for (const Event& event : hook.events_) {
    if (event.step == PipelineStep::kConvert && event.block == kShared + 1) {
      held = event.thread;
    }
  }
  for (uint64_t block = kShared + 2; block <= kShared + 4; ++block) {
    const int at = hook.Index(PipelineStep::kConvert, block);
    ASSERT_GE(at, 0);
    EXPECT_LT(static_cast<size_t>(at), hook.released_at_) << block;
    EXPECT_NE(hook.events_[at].thread, held) << block;
  }
}

TEST_F(BlockPipelineTest, AStalledWriteHoldsTheReadsToTheRing) {
  // Held until all the ring's jobs but one are read (a thread asleep is
  // woken to read only where two jobs are free, so one may stay free while
  // the write is held): the read that needs the held write's job waits for
  // it, and nothing is converted twice or lost meanwhile.
  StallingHook hook;
  hook.Hold(PipelineStep::kWrite, kShared, PipelineStep::kRead,
            kShared + BlockPipeline::kJobs - 2);
  int threads = 0;
  ConvertAndCheck(hook, 4, &threads);
  EXPECT_GT(threads, 1);
  EXPECT_GT(static_cast<size_t>(hook.Index(PipelineStep::kRead,
                                           kShared + BlockPipeline::kJobs)),
            hook.released_at_ - 1);
}

TEST_F(BlockPipelineTest, AStalledReadAndOneThreadStillGiveTheBytes) {
  for (int processors : {1, 2}) {
    StallingHook hook;
    hook.Hold(PipelineStep::kRead, kShared + 3, PipelineStep::kWrite,
              kShared + 2);
    int threads = 0;
    ConvertAndCheck(hook, processors, &threads);
    EXPECT_LE(threads, processors);
    if (processors == 1) {
      // On one thread the steps go in turn: read, convert, write.
      for (size_t i = 0; i < hook.events_.size(); ++i) {
        EXPECT_EQ(hook.events_[i].block, i / 3);
        EXPECT_EQ(static_cast<size_t>(hook.events_[i].step), i % 3);
      }
    }
  }
}

TEST(BlockPipelineFailureTest, TheFirstFailedWriteEndsItAndNothingFollows) {
  // The write fails where the file has more than one thread.
  const std::string text = Text(kShared + 8);
  const std::string complete = ConvertTextByModel(text);
  for (int processors : {1, 4}) {
    MemoryFileSystem file_system;
    file_system.AddFile("IN", text);
    file_system.Inject({.operation = MemoryFileSystem::Operation::kWrite,
                        .name = "OUT",
                        .code = 29,
                        .at_byte = (kShared + 3) * kBlock,
                        .transient = true});
    int code = kSuccess, threads = 0;
    std::string written =
        Convert(file_system, nullptr, processors, &code, &threads);
    EXPECT_EQ(code, 29);
    EXPECT_EQ(threads > 1, processors > 1);
    EXPECT_LE(written.size(), (kShared + 3) * kBlock);
    EXPECT_GT(written.size(), (kShared + 1) * kBlock);
    EXPECT_TRUE(written == complete.substr(0, written.size()));
  }
}

// Where each write of the output starts and how many bytes it hands over.
class WriteRecorder : public MemoryFileSystem {
 public:
  struct Placed {
    uint64_t at;
    size_t size;
  };

  int Write(FileHandle file, const char* data, size_t size,
            size_t* written) override {
    writes_.push_back({at_, size});
    return Take(file, data, size, written);
  }
  int WriteJoined(FileHandle file, const char* first, size_t first_size,
                  const char* second, size_t second_size,
                  size_t* written) override {
    writes_.push_back({at_, first_size + second_size});
    size_t more = 0;
    int code = Take(file, first, first_size, written);
    if (code == kSuccess) code = Take(file, second, second_size, &more);
    *written += more;
    return code;
  }

  std::vector<Placed> writes_;

 private:
  int Take(FileHandle file, const char* data, size_t size, size_t* written) {
    int code = MemoryFileSystem::Write(file, data, size, written);
    at_ += *written;
    return code;
  }

  uint64_t at_ = 0;
};

TEST(BlockPipelineWritesTest, PlainLinesStartAndEndOnTheBoundsTheyReach) {
  constexpr size_t kBound = BlockPipeline::kWriteBound;
  std::mt19937 random(31);
  std::string plain;
  while (plain.size() < (kShared + 5) * kBlock) {
    plain += RandomMarkerLine(random, random() % 200) + "\r\n";
  }
  // Lines that end in a lone CR, shaped into the room and written whole
  // behind the bytes that plain lines before them left held, and plain lines
  // again after them.
  std::string mixed = plain.substr(
      0, plain.find("\r\n", kShared * kBlock + 5 * kBlock / 2) + 2);
  while (mixed.size() < (kShared + 4) * kBlock) {
    mixed += RandomMarkerLine(random, 20 + random() % 100) + "\r";
  }
  mixed += plain.substr(0, plain.find("\r\n", 2 * kBlock) + 2);
  struct Case {
    const char* what;
    const std::string& text;
    // Where the writes stand on the bounds: from the third on, for plain
    // lines, whose first block converts to less than a bound.
    bool on_bounds;
  };
  for (const Case& c : {Case{"plain lines", plain, true},
                        Case{"lone CR line ends amid them", mixed, false}}) {
    const std::string expected = ConvertTextByModel(c.text);
    for (int processors : {1, 3}) {
      WriteRecorder file_system;
      file_system.AddFile("IN", c.text);
      int code = -1, threads = 0;
      EXPECT_TRUE(Convert(file_system, nullptr, processors, &code, &threads) ==
                  expected)
          << c.what;
      EXPECT_EQ(code, kSuccess);
      EXPECT_EQ(threads > 1, processors > 1) << c.what;
      const std::vector<WriteRecorder::Placed>& writes = file_system.writes_;
      ASSERT_GT(writes.size(), 4u) << c.what;
      EXPECT_EQ(writes.back().at + writes.back().size, expected.size());
      for (size_t i = 2; c.on_bounds && i + 1 < writes.size(); ++i) {
        EXPECT_EQ(writes[i].at % kBound, 0u) << c.what << ", write " << i;
        EXPECT_EQ((writes[i].at + writes[i].size) % kBound, 0u)
            << c.what << ", write " << i;
      }
    }
  }
}

TEST(BlockPipelineFailureTest, ASmallFileStartsNoThread) {
  MemoryFileSystem file_system;
  file_system.AddFile("IN", "@UN@\r" + std::string(kBlock - 10, 'x'));
  StallingHook hook;
  int code = -1, threads = 0;
  EXPECT_EQ(Convert(file_system, &hook, 8, &code, &threads),
            ConvertTextByModel("@UN@\r" + std::string(kBlock - 10, 'x')));
  EXPECT_EQ(code, kSuccess);
  EXPECT_EQ(threads, 1);
  for (const Event& event : hook.events_) {
    EXPECT_EQ(event.thread, std::this_thread::get_id());
  }
}

TEST(BlockPipelineFailureTest, TheFirstBlocksAndTheEndOfTheDataKeepOneThread) {
  // Blocks past the first of all that convert to as much as they read: a
  // second thread would start with the first block that can have it, unless
  // the file or its data ends there.
  const std::string text = Text(2 * kShared);
  const size_t cut = text.find('\r', (kShared - 1) * kBlock + kBlock * 3 / 4);
  struct Case {
    const char* what;
    std::string text;
    int threads;
  };
  for (const Case& c :
       {Case{"the first blocks", text.substr(0, cut + 1), 1},
        Case{"a Ctrl-Z in the last of them",
             text.substr(0, cut + 1) + "\x1a" + text.substr(cut + 1), 1},
        Case{"more blocks", text, 2}}) {
    MemoryFileSystem file_system;
    file_system.AddFile("IN", c.text);
    int code = -1, threads = 0;
    EXPECT_TRUE(Convert(file_system, nullptr, 2, &code, &threads) ==
                ConvertTextByModel(c.text))
        << c.what;
    EXPECT_EQ(code, kSuccess) << c.what;
    EXPECT_EQ(threads, c.threads) << c.what;
  }
}

TEST(BlockPipelineFailureTest, BlocksThatConvertToLittleKeepOneThread) {
  // Lines with no CR are dropped, and a line past 255 bytes keeps only
  // those: there is next to nothing to write behind the reads.
  for (const std::string& text :
       {std::string(6 * kBlock, '\n'), std::string(6 * kBlock, '@')}) {
    MemoryFileSystem file_system;
    file_system.AddFile("IN", text);
    int code = -1, threads = 0;
    EXPECT_TRUE(Convert(file_system, nullptr, 4, &code, &threads) ==
                ConvertTextByModel(text));
    EXPECT_EQ(code, kSuccess);
    EXPECT_EQ(threads, 1);
  }
}

}  // namespace
