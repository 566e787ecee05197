#include "converter/block_pipeline.h"

#include <algorithm>
#include <system_error>

#include "converter/convert_block.h"
#include "platform/threads.h"

namespace {

// The jobs of the conversion, too large for a small stack (ulimit -s): in
// static storage, of which a small file touches only the first block's
// text. Conversions run one at a time.
BlockJob job_storage[BlockPipeline::kJobs];

// Writes all first_size bytes at first, then all second_size at second, as
// long as the disk takes them; the code of the write that failed, or
// kSuccess. A disk that takes nothing without saying why is full.
int WriteWhole(FileSystem& file_system, FileHandle file, const char* first,
               size_t first_size, const char* second, size_t second_size) {
  const size_t size = first_size + second_size;
  size_t done = 0;
  while (done < size) {
    size_t written = 0;
    int code =
        done < first_size
            ? file_system.WriteJoined(file, first + done, first_size - done,
                                      second, second_size, &written)
            : file_system.Write(file, second + (done - first_size), size - done,
                                &written);
    if (code == kSuccess && written == 0) code = kDiskWriteError;
    if (code != kSuccess) return code;
    done += written;
  }
  return kSuccess;
}

}  // namespace

BlockPipeline::BlockPipeline(FileSystem& file_system, FileHandle source,
                             FileHandle output, int processors,
                             PipelineHook* hook)
    : file_system_(file_system),
      source_(source),
      output_(output),
      most_threads_(std::clamp(processors, 1, kMostThreads)),
      hook_(hook),
      jobs_(job_storage),
      reader_(file_system, source) {
  for (int job = 0; job < kJobs; ++job) free_[job] = kJobs - 1 - job;
}

BlockPipeline::~BlockPipeline() {
  for (std::thread& thread : started_) {
    if (thread.joinable()) thread.join();
  }
}

int BlockPipeline::Run() {
  Work();
  for (std::thread& thread : started_) {
    if (thread.joinable()) thread.join();
  }
  return code_;
}

void BlockPipeline::Work() {
  std::unique_lock lock(mutex_);
  // The block of this thread's last step, and that step: the block's next
  // step is taken on the same thread where it is ready, while its bytes are
  // in this processor's caches.
  uint64_t block = 0;
  PipelineStep last = PipelineStep::kWrite;
  while (!stopped_) {
    if (last == PipelineStep::kRead && CanConvert() && taken_ == block) {
      Convert(lock);
      last = PipelineStep::kConvert;
    } else if (last == PipelineStep::kConvert && CanWrite() &&
               written_ == block) {
      Write(lock);
      last = PipelineStep::kWrite;
    } else if (CanWrite()) {
      // The next write first: it frees a job for the next read.
      block = Write(lock);
      last = PipelineStep::kWrite;
    } else if (CanConvert()) {
      block = Convert(lock);
      last = PipelineStep::kConvert;
    } else if (CanRead()) {
      block = Read(lock);
      last = PipelineStep::kRead;
    } else {
      last = PipelineStep::kWrite;
      ++idle_;
      changed_.wait(lock);
      --idle_;
    }
  }
}

bool BlockPipeline::CanWrite() const {
  return !writing_ && written_ < read_ && converted_[written_ % kJobs];
}

bool BlockPipeline::CanRead() const {
  // A job holding bytes of the last block written is not free.
  return !reading_ && !read_all_ && free_count_ > 0;
}

uint64_t BlockPipeline::Write(std::unique_lock<std::mutex>& lock) {
  const uint64_t block = written_;
  writing_ = true;
  WakeForReadySteps(/*takes_one=*/false);
  lock.unlock();
  if (hook_ != nullptr) hook_->Before(PipelineStep::kWrite, block);
  BlockJob& job = JobOf(block);
  const bool end = job.ended || job.last;
  // What of this block goes now, behind the bytes held from the block
  // before: where the block is its own conversion, up to the last bound in
  // it, the rest waiting in its job; all of it at the end, where it reaches
  // no bound, and where it was converted into its room. Plain lines convert
  // quickly, and their writes hold the file up, so a job fewer in the ring
  // costs nothing; a file of lines shaped into the room is held up by its
  // conversions, and one of its blocks kept out of the ring made them find
  // fewer bytes in the caches (such text took 3 to 10 % longer on ext4, and
  // about as much more where the rest was copied out instead).
  size_t now = job.converted_size;
  const uint64_t start = output_size_ + held_size_;
  const uint64_t bound =
      (start + job.converted_size) / kWriteBound * kWriteBound;
  if (!end && bound > start && job.converted == job.text) {
    now = static_cast<size_t>(bound - start);
  }
  int code = job.read_code;
  if (code == kSuccess) {
    code = WriteWhole(file_system_, output_, held_, held_size_, job.converted,
                      now);
  }
  lock.lock();
  writing_ = false;
  converted_[block % kJobs] = false;
  if (held_size_ > 0) free_[free_count_++] = held_job_;
  output_size_ += held_size_ + now;
  held_size_ = job.converted_size - now;
  held_ = job.converted + now;
  held_job_ = job_of_[block % kJobs];
  if (held_size_ == 0) free_[free_count_++] = held_job_;
  ++written_;
  if (code != kSuccess || end) {
    Stop(code);
    return block;
  }
  WakeForReadySteps(/*takes_one=*/true);
  return block;
}

uint64_t BlockPipeline::Convert(std::unique_lock<std::mutex>& lock) {
  const uint64_t block = taken_++;
  AddThreadWhereNeeded();
  WakeForReadySteps(/*takes_one=*/false);
  lock.unlock();
  if (hook_ != nullptr) hook_->Before(PipelineStep::kConvert, block);
  BlockJob& job = JobOf(block);
  // A block whose read failed ends the conversion, unwritten.
  if (job.read_code == kSuccess) ConvertBlock(job);
  lock.lock();
  converted_[block % kJobs] = true;
  // A large file whose blocks write about as much as they read gains from
  // reading and writing while other blocks are converted; one whose blocks
  // convert to little (lines with no CR, a line cut at 255 bytes) is held
  // up by its reads alone, which a second thread only makes dearer. Once
  // the last block is read, or the data ended, there is nothing left to
  // overlap.
  if (threads_ == 1 && block + 1 >= kBlocksOnOneThread && !read_all_ &&
      !job.ended && job.converted_size >= job.size / 2) {
    AddThread();
  }
  WakeForReadySteps(/*takes_one=*/true);
  return block;
}

uint64_t BlockPipeline::Read(std::unique_lock<std::mutex>& lock) {
  const uint64_t block = read_;
  reading_ = true;
  job_of_[block % kJobs] = free_[--free_count_];
  WakeForReadySteps(/*takes_one=*/false);
  lock.unlock();
  if (hook_ != nullptr) hook_->Before(PipelineStep::kRead, block);
  BlockJob& job = JobOf(block);
  reader_.ReadNext(job);
  // A file that fills the first block is a large one, whose writes gain
  // from room reserved on the disk ahead of them.
  const bool large = block == 0 && !job.last;
  if (large) file_system_.ReserveRoom(output_, source_);
  lock.lock();
  reading_ = false;
  ++read_;
  if (job.last) read_all_ = true;
  WakeForReadySteps(/*takes_one=*/true);
  return block;
}

void BlockPipeline::WakeForReadySteps(bool takes_one) {
  // Where the writes hold the file up, the reads wait for the jobs they
  // free; woken for each, the reading thread slept and woke once a block,
  // and each wake costs the processor more than the read it is for. A
  // thread that finds a step ready never sleeps, so no step waits for a
  // wake that does not come.
  const bool reads_two = CanRead() && free_count_ >= 2;
  const int ready =
      (CanWrite() ? 1 : 0) + (CanConvert() ? 1 : 0) + (reads_two ? 1 : 0);
  if (idle_ > 0 && ready > (takes_one ? 1 : 0)) changed_.notify_one();
}

void BlockPipeline::AddThreadWhereNeeded() {
  // A block is taken to convert while the next write waits for a
  // conversion, and no thread is asleep: every thread converts, and the
  // disk waits for them. A new thread needs a block to read or convert. A
  // lone thread waits for nothing: the second comes where there is
  // something to write behind.
  if (threads_ > 1 && idle_ == 0 && !writing_ && written_ < taken_ &&
      !converted_[written_ % kJobs] && (!read_all_ || taken_ < read_)) {
    AddThread();
  }
}

void BlockPipeline::AddThread() {
  if (stopped_ || threads_ >= most_threads_) return;
  // Where the system gives no more threads, those there are go on.
  try {
    started_[threads_ - 1] = StartThread([this] { Work(); });
    ++threads_;
  } catch (const std::system_error&) {
  }
}

void BlockPipeline::Stop(int code) {
  code_ = code;
  stopped_ = true;
  changed_.notify_all();
}
