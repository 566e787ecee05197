#ifndef MARKCONV_CONVERTER_TRANSLATION_TEAM_H_
#define MARKCONV_CONVERTER_TRANSLATION_TEAM_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "converter/translation/translation.h"

// Translates the runs of plain lines of a large block, and shapes the other
// lines, on several threads: the caller's and up to kMostHelpers more, each
// taking a part of the block. Text rich in markers, or with lines to shape,
// costs the caller's thread more than the disk costs to read and write it;
// shared out, the work keeps up with the disk.
//
// A part starts behind a CR (and its LF, if one follows), where a line
// starts whatever came before. Between two parts of plain lines the caller
// translates a seam of whole lines alone, once the helpers are done, so that
// no two threads touch the same bytes, not even the bytes after a part that
// a kernel reads and rewrites with their own values. The run is the same as
// one thread finds; where it stops short of the block, the lines of the
// later parts may be translated already: translated again, a line gives the
// same bytes, for every marker left in it has lost an "@". Lines to shape
// are shaped by each thread into room of its own.
class TranslationTeam {
 public:
  static constexpr int kMostHelpers = 5;
  // The lines translated first on the caller's thread alone: text that is not
  // plain throughout mostly shows it here, and is then taken on without the
  // helpers, which would stop at once too.
  static constexpr size_t kHead = size_t{16} << 10;
  // Shorter text is taken on the caller's thread alone: waking the helpers
  // would cost more than they save.
  static constexpr size_t kLeastShared = size_t{128} << 10;

  TranslationTeam() = default;
  // Ends the helpers.
  ~TranslationTeam();
  TranslationTeam(const TranslationTeam&) = delete;
  TranslationTeam& operator=(const TranslationTeam&) = delete;

  // Starts the helpers for a process that runs on `processors`: one for
  // each processor beyond the three that the caller and the threads reading
  // and writing the file keep busy, kMostHelpers at most, as many as the
  // system gives. Until then, and where there are none, the caller's thread
  // translates alone. Call once at most.
  void Start(int processors);

  // The helpers started.
  int helpers() const { return helpers_; }

  // TranslatePlainLines of translation.h, with the same result: translates
  // the run of plain lines at the start of the size bytes at text, in place,
  // and returns its length. Lines after the run that start behind a CR LF
  // may be translated too. Reads and may rewrite with their own values the
  // kReadAhead bytes after text + size, as TranslatePlainLines does.
  size_t TranslatePlainLines(char* text, size_t size);

  // ShapeLines of translation.h for the lines at the start of the size bytes
  // at text, which starts a line: shapes whole lines, up to a CR LF, into
  // out, which has room bytes, and returns the count of bytes taken, with
  // *written the count put at out and *state where the line under way
  // stands (a line's start, but where a Ctrl-Z ends the data in a line).
  // Each part is shaped into room of twice its size, where each CR may gain
  // an LF, and moved down to the lines before it once all are done. Returns
  // 0, having changed nothing, where fewer than kLeastShared bytes of whole
  // lines fit in half the room, or there are no helpers.
  size_t ShapeLines(const char* text, size_t size, char* out, size_t room,
                    LineState* state, size_t* written);

 private:
  enum class Work { kTranslate, kShape };

  // A part of a round: its bytes, in place or into room of its own.
  struct Part {
    const char* text = nullptr;
    char* out = nullptr;  // the text itself, where it is translated
    size_t size = 0;
    size_t room = 0;
    size_t taken = 0;    // the run of plain lines, or the bytes shaped
    size_t written = 0;  // shaped
    LineState state;
  };

  // Hands parts 1 to count - 1 to the helpers, does part 0 and waits for
  // the others.
  void RunRound(Work work, int count);
  // Does the work of a part.
  static void Do(Work work, Part& part);
  // The helper's work: part 1 + index of each round that has one.
  void Help(int index);

  // Waits until ready() holds: where *spin, for a while on the processor,
  // which each thread of the team has to itself, then asleep on changed. A
  // wait that lasts longer than the spin would have leaves *spin false, one
  // that does not true: where the rounds come far apart, as when the disk
  // holds the conversion up, the waits go to sleep at once.
  template <typename Ready>
  void Await(std::condition_variable& changed, Ready ready, bool* spin);

  int helpers_ = 0;
  bool caller_spins_ = true;  // the caller's *spin for its waits
  std::thread threads_[kMostHelpers];

  // Shared with the helpers; changed with mutex_ held, so that a wait that
  // goes to sleep is woken.
  std::mutex mutex_;
  std::condition_variable asked_;  // a round is handed out, or stopping_
  std::condition_variable done_;   // busy_ is down to 0
  Part parts_[kMostHelpers + 1];
  Work work_ = Work::kTranslate;  // of this round; read under the lock
  int given_ = 0;  // helpers with a part in this round; read under the lock
  std::atomic<uint64_t> round_ = 0;  // rounds handed out
  std::atomic<int> busy_ = 0;        // helpers of the round not done
  std::atomic<bool> stopping_ = false;
};

#endif  // MARKCONV_CONVERTER_TRANSLATION_TEAM_H_
