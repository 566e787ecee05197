#ifndef MARKCONV_PLATFORM_POSIX_SPACE_RESERVATION_H_
#define MARKCONV_PLATFORM_POSIX_SPACE_RESERVATION_H_

#include <cstdint>

// Room on the disk reserved ahead for a file being written. A file system
// that allocates blocks as the writes come (ext4, XFS, btrfs) does its
// bookkeeping once for the whole file instead of once a write; one in memory
// (tmpfs) only loses by it.

// Reserves room for size bytes from the start of the file open for writing
// as fd, where its file system gains by it. The file's length does not
// change: what is read of it is what was written. Returns whether room was
// reserved; a reservation refused changes nothing.
bool ReserveSpace(int fd, uint64_t size);

// Gives back the room reserved beyond what was written: cuts the file to
// its length. Returns whether it did; where not, the file is whole all the
// same, with room to spare.
bool EndReservation(int fd);

#endif  // MARKCONV_PLATFORM_POSIX_SPACE_RESERVATION_H_
