#include "platform/posix/space_reservation.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <type_traits>

namespace {

// The f_type of the file systems that gain (linux/magic.h).
constexpr uint64_t kExt4 = 0xEF53;  // ext2, ext3 and ext4 alike
constexpr uint64_t kXfs = 0x58465342;
constexpr uint64_t kBtrfs = 0x9123683E;

bool Gains(int fd) {
  struct statfs facts;
  if (fstatfs(fd, &facts) != 0) return false;
  // f_type is a signed word, of 32 bits on 32-bit targets, where the magic
  // numbers from 0x80000000 on are negative.
  auto type = static_cast<uint64_t>(
      static_cast<std::make_unsigned_t<decltype(facts.f_type)>>(facts.f_type));
  return type == kExt4 || type == kXfs || type == kBtrfs;
}

}  // namespace

bool ReserveSpace(int fd, uint64_t size) {
  // FALLOC_FL_KEEP_SIZE leaves the length as it is, so a file that ends
  // shorter, or one left behind half written, never shows the room.
  return size > 0 && Gains(fd) &&
         fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0;
}

bool EndReservation(int fd) {
  off_t length = lseek(fd, 0, SEEK_CUR);
  return length >= 0 && ftruncate(fd, length) == 0;
}
