#include "converter/translation_team.h"

#include <chrono>
#include <cstring>
#include <system_error>

namespace {

// Where the head holds only plain lines, its run ends within a line of its
// end: a line of 255 bytes and its CR LF.
constexpr size_t kLongestLine = 255 + 2;

// How far a part's end, and the next part's start, is looked for behind the
// place aimed at: a line ends within every run of plain lines this long.
constexpr size_t kSearch = 4 * kLongestLine;

constexpr size_t kNone = ~size_t{0};

// The threads of a large file's conversion besides the helpers: the caller,
// the one that reads ahead and the one that writes behind.
constexpr int kBusyThreads = 3;

// How long a wait stays on the processor before it sleeps: longer than the
// caller takes between two rounds of a block when the translation is what
// holds it up, and short against the time it waits for the disk otherwise.
constexpr auto kSpin = std::chrono::microseconds(300);

// A hint to the processor that this is a wait on the processor.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}

// A line starts behind every CR, and behind the LF of a CR LF: there,
// whatever came before (a line cut to 255 bytes, a lone CR), the next byte
// starts a line, unless a Ctrl-Z has ended the data.

// Where the line after the first CR at or after from starts, within kSearch
// bytes and before size; kNone where none is.
size_t LineStartAfter(const char* text, size_t from, size_t size) {
  if (from + 1 >= size) return kNone;
  size_t last = size - 1 < from + kSearch ? size - 1 : from + kSearch;
  const void* found = std::memchr(text + from, '\r', last - from);
  if (found == nullptr) return kNone;
  size_t at = static_cast<size_t>(static_cast<const char*>(found) - text);
  return text[at + 1] == '\n' ? at + 2 : at + 1;
}

// Where the last line that starts among the size bytes of text starts,
// within kSearch bytes of size: the lines before it end there; kNone where
// none is.
size_t LineEndBefore(const char* text, size_t size) {
  size_t first = size > kSearch ? size - kSearch : 0;
  for (size_t at = size; at > first + 1; --at) {
    if (text[at - 1] == '\n' && text[at - 2] == '\r') return at;
    if (at < size && text[at - 1] == '\r' && text[at] != '\n') return at;
  }
  return kNone;
}

// Cuts the size bytes of text into at most `shares` parts of whole lines,
// part j from starts[j] to ends[j]: each part but the last ends where a line
// starts near an even share of the text, and the next one starts there or,
// with a seam, where a line starts `seam` bytes or more behind it. Returns
// the count of parts.
int Cut(const char* text, size_t size, int shares, size_t seam, size_t* starts,
        size_t* ends) {
  starts[0] = 0;
  int parts = 1;
  for (int j = 1; j < shares; ++j) {
    size_t aim = size / static_cast<size_t>(shares) * static_cast<size_t>(j);
    if (aim <= starts[parts - 1]) continue;
    size_t end = LineStartAfter(text, aim, size);
    if (end == kNone) continue;
    size_t start = seam == 0 ? end : LineStartAfter(text, end + seam, size);
    if (start == kNone || start == size) continue;
    ends[parts - 1] = end;
    starts[parts++] = start;
  }
  ends[parts - 1] = size;
  return parts;
}

}  // namespace

TranslationTeam::~TranslationTeam() {
  {
    std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  asked_.notify_all();
  for (int i = 0; i < helpers_; ++i) threads_[i].join();
}

void TranslationTeam::Start(int processors) {
  int wanted = processors - kBusyThreads;
  if (wanted > kMostHelpers) wanted = kMostHelpers;
  for (int i = 0; i < wanted; ++i) {
    try {
      threads_[i] = std::thread([this, i] { Help(i); });
    } catch (const std::system_error&) {
      break;
    }
    ++helpers_;
  }
}

template <typename Ready>
void TranslationTeam::Await(std::condition_variable& changed, Ready ready,
                            bool* spin) {
  const auto start = std::chrono::steady_clock::now();
  if (*spin) {
    for (int turn = 1;; ++turn) {
      if (ready()) return;
      Pause();
      if (turn % 64 == 0 && std::chrono::steady_clock::now() > start + kSpin) {
        break;
      }
    }
  }
  std::unique_lock lock(mutex_);
  changed.wait(lock, ready);
  *spin = std::chrono::steady_clock::now() < start + kSpin;
}

void TranslationTeam::Help(int index) {
  uint64_t seen = 0;
  bool spin = true;
  for (;;) {
    Await(
        asked_,
        [&] {
          return stopping_.load(std::memory_order_acquire) ||
                 round_.load(std::memory_order_acquire) != seen;
        },
        &spin);
    // The round and whether it has a part for this helper are read
    // together, under the lock they are handed out with: read apart, a
    // helper delayed between the two would see the next round's parts as
    // this round's, and do its part twice.
    Work work;
    {
      std::lock_guard lock(mutex_);
      if (stopping_.load(std::memory_order_relaxed)) return;
      seen = round_.load(std::memory_order_relaxed);
      if (index >= given_) continue;
      work = work_;
    }
    Do(work, parts_[index + 1]);
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      { std::lock_guard lock(mutex_); }
      done_.notify_one();
    }
  }
}

void TranslationTeam::Do(Work work, Part& part) {
  if (work == Work::kTranslate) {
    part.taken = ::TranslatePlainLines(part.out, part.size);
  } else {
    part.state = LineState{};
    part.taken = ::ShapeLines(part.text, part.size, part.size, part.out,
                              part.room, &part.state, &part.written);
  }
}

void TranslationTeam::RunRound(Work work, int count) {
  if (count > 1) {
    {
      std::lock_guard lock(mutex_);
      work_ = work;
      given_ = count - 1;
      busy_.store(count - 1, std::memory_order_relaxed);
      round_.fetch_add(1, std::memory_order_release);
    }
    asked_.notify_all();
  }
  Do(work, parts_[0]);
  if (count > 1) {
    Await(
        done_, [this] { return busy_.load(std::memory_order_acquire) == 0; },
        &caller_spins_);
  }
}

size_t TranslationTeam::TranslatePlainLines(char* text, size_t size) {
  if (helpers_ == 0 || size < kLeastShared) {
    return ::TranslatePlainLines(text, size);
  }
  const size_t head = ::TranslatePlainLines(text, kHead);
  if (head + kLongestLine < kHead) return head;

  // The parts of the rest, and the seams between them: part j runs from
  // starts[j] to ends[j], seam j from ends[j] to starts[j + 1]. A seam is
  // longer than the bytes a kernel reads behind the text it is given.
  char* const rest = text + head;
  size_t starts[kMostHelpers + 1], ends[kMostHelpers + 1];
  const int parts =
      Cut(rest, size - head, helpers_ + 1, kReadAhead, starts, ends);
  for (int j = 0; j < parts; ++j) {
    parts_[j] = {.text = rest + starts[j],
                 .out = rest + starts[j],
                 .size = ends[j] - starts[j],
                 .state = {}};
  }
  RunRound(Work::kTranslate, parts);

  // The run goes on from part to seam to part as long as each is plain
  // throughout.
  size_t run = head;
  for (int j = 0;; ++j) {
    run += parts_[j].taken;
    if (j == parts - 1 || parts_[j].taken < parts_[j].size) return run;
    size_t seam = starts[j + 1] - ends[j];
    size_t plain = ::TranslatePlainLines(rest + ends[j], seam);
    run += plain;
    if (plain < seam) return run;
  }
}

size_t TranslationTeam::ShapeLines(const char* text, size_t size, char* out,
                                   size_t room, LineState* state,
                                   size_t* written) {
  const int shares = helpers_ + 1;
  const size_t margins = static_cast<size_t>(shares) * kShapeRoom;
  if (helpers_ == 0 || room < margins + 2 * kLeastShared) return 0;
  size_t span = (room - margins) / 2;
  if (span > size) span = size;
  // The lines taken end where the last line that starts in the span starts.
  size_t end = LineEndBefore(text, span);
  if (end == kNone || end < kLeastShared) return 0;

  // One part ends where the next starts.
  size_t starts[kMostHelpers + 1], ends[kMostHelpers + 1];
  const int parts = Cut(text, end, shares, 0, starts, ends);
  size_t at = 0;
  for (int j = 0; j < parts; ++j) {
    size_t part = ends[j] - starts[j];
    parts_[j] = {.text = text + starts[j],
                 .out = out + at,
                 .size = part,
                 .room = 2 * part + kShapeRoom,
                 .state = {}};
    at += parts_[j].room;
  }
  RunRound(Work::kShape, parts);

  // The lines of each part after those before it, up to a Ctrl-Z.
  size_t taken = 0, put = 0;
  *state = LineState{};
  for (int j = 0; j < parts; ++j) {
    const Part& part = parts_[j];
    if (part.out != out + put) std::memmove(out + put, part.out, part.written);
    taken += part.taken;
    put += part.written;
    if (part.taken < part.size) {
      *state = part.state;
      break;
    }
  }
  *written = put;
  return taken;
}
