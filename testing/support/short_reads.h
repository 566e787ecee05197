#ifndef MARKCONV_TESTING_SUPPORT_SHORT_READS_H_
#define MARKCONV_TESTING_SUPPORT_SHORT_READS_H_

#include <algorithm>
#include <cstddef>

#include "testing/support/memory_file_system.h"

// A file system in memory whose reads give at most `most` bytes each, as a
// pipe may: the lines of a text then meet the ends of the read blocks
// anywhere.
class ShortReadFileSystem : public MemoryFileSystem {
 public:
  explicit ShortReadFileSystem(size_t most) : most_(most) {}

  [[nodiscard]] int Read(FileHandle file, char* buffer, size_t size,
                         size_t* got) override {
    return MemoryFileSystem::Read(file, buffer, std::min(size, most_), got);
  }

 private:
  size_t most_;
};

#endif  // MARKCONV_TESTING_SUPPORT_SHORT_READS_H_
