#ifndef MARKCONV_CONVERTER_BLOCK_PIPELINE_H_
#define MARKCONV_CONVERTER_BLOCK_PIPELINE_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "converter/block_job.h"
#include "converter/block_reader.h"
#include "platform/file_system.h"

// The steps of a block's way through the pipeline.
enum class PipelineStep { kRead, kConvert, kWrite };

// What a test sees of the pipeline: called on the thread that is about to
// take a step, with nothing held, so that it can stall that thread there.
class PipelineHook {
 public:
  virtual ~PipelineHook() = default;
  // block counts from 0, the first block of the file.
  virtual void Before(PipelineStep step, uint64_t block) = 0;
};

// Converts a file's text block by block: each block is read (BlockReader),
// converted (ConvertBlock) and written with one write, the blocks written
// in their order; a block of plain lines, its own conversion, is written up
// to the last bound (kWriteBound) its output reaches, and what is past it
// goes with the next block's write. The steps go through one hand-off, a
// ring of a few jobs under one lock: every thread takes whichever step is
// ready (the next write first, then a conversion, then the next read) and
// sleeps where none is. Reads are made one at a time, and so are writes;
// conversions of different blocks run at once, each with bytes of its own.
//
// The caller's thread starts alone, and stays alone over the first
// kBlocksOnOneThread blocks. Past them, a file gets a second thread once a
// block converts to at least half its size, so that reading and writing
// overlap converting, and another each time a block is taken to convert
// while the next write waits for a conversion and no thread sleeps (the
// conversion holds the file up, not the disk), as many as `processors` at
// most. Every thread it starts blocks the signals that end the program.
//
// The first failed read or write, in the order of the blocks, ends it:
// nothing after it is written. So does the end of the data (the file's end,
// or a Ctrl-Z).
class BlockPipeline {
 public:
  // Jobs in the ring, and threads at most: each thread but one can convert
  // a block while one is read and one written.
  // Five jobs keep the memory of text that is all shaped (each block's room
  // filled) under 4 MiB.
  static constexpr int kJobs = 5;
  static constexpr int kMostThreads = kJobs - 2;
  // Blocks (2 MiB) that no file is given a second thread for. A thread pays
  // for its start, for the pages of the jobs it makes the ring use, and for
  // its end, where the caller waits for it to run once more: idle, files of
  // 1 to 2 MiB of plain lines took 8 % longer with it; under a busy loop on
  // every processor, waiting for it to end took 1 to 2 ms, more than such a
  // file took to convert.
  static constexpr uint64_t kBlocksOnOneThread = 8;
  // The bounds in the output that the writes of plain lines end on: ext4
  // took a third longer over writes that started and ended within pages
  // (it seems to cache a file in large pieces only where a write covers
  // them from their start). No larger than a block, so that most blocks
  // reach one.
  static constexpr size_t kWriteBound = BlockJob::kTextSize;

  BlockPipeline(FileSystem& file_system, FileHandle source, FileHandle output,
                int processors, PipelineHook* hook);
  // Waits for the threads started.
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Converts the whole text on the caller's thread and those it adds; once
  // it returns, no thread works on the files. Returns the code of the first
  // failed read or write, or kSuccess. Call once.
  int Run();

  // The threads that converted, the caller's included, once Run() returned.
  int threads() const { return threads_; }

 private:
  // A thread's work: steps until the pipeline stops.
  void Work();
  bool CanWrite() const;
  bool CanConvert() const { return taken_ < read_; }
  bool CanRead() const;
  // The steps, each on the block it is ready for; return that block.
  uint64_t Write(std::unique_lock<std::mutex>& lock);
  uint64_t Convert(std::unique_lock<std::mutex>& lock);
  uint64_t Read(std::unique_lock<std::mutex>& lock);
  // Wakes a sleeping thread where a step is ready that the calling thread
  // does not take: takes_one where it is about to look for a step, so that
  // a thread is woken only for a second one. A read counts only where two
  // jobs are free, so that a thread woken to read reads two blocks.
  void WakeForReadySteps(bool takes_one);
  // Adds a thread where the conversion holds the file up; called as a block
  // is taken to convert.
  void AddThreadWhereNeeded();
  void AddThread();
  void Stop(int code);

  BlockJob& JobOf(uint64_t block) { return jobs_[job_of_[block % kJobs]]; }

  FileSystem& file_system_;
  FileHandle source_;
  FileHandle output_;
  const int most_threads_;
  PipelineHook* const hook_;
  BlockJob* const jobs_;
  // Taken only by the thread whose step is kRead.
  BlockReader reader_;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Blocks whose step is done, or under way, by count from the first.
  uint64_t read_ = 0;
  uint64_t taken_ = 0;  // for conversion
  uint64_t written_ = 0;
  bool converted_[kJobs] = {};
  // The job of each block under way, by block % kJobs, and the jobs free, the
  // last freed on top: a block goes into the job whose bytes were touched
  // last, still in the caches, and a lone thread uses one job only.
  int job_of_[kJobs] = {};
  int free_[kJobs];
  int free_count_ = kJobs;
  bool reading_ = false;
  bool writing_ = false;
  bool read_all_ = false;  // the last block is read
  bool stopped_ = false;
  // Bytes of the output written, and the bytes of the last block written
  // past the last bound in it, written in front of the next block's: they
  // stay in their job, held_job_ where there are any, which goes back to
  // the ring once they are written.
  uint64_t output_size_ = 0;
  const char* held_ = nullptr;
  size_t held_size_ = 0;
  int held_job_ = 0;
  int code_ = kSuccess;
  int idle_ = 0;  // threads asleep
  int threads_ = 1;
  std::thread started_[kMostThreads];
};

#endif  // MARKCONV_CONVERTER_BLOCK_PIPELINE_H_
