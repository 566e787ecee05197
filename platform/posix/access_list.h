#ifndef MARKCONV_PLATFORM_POSIX_ACCESS_LIST_H_
#define MARKCONV_PLATFORM_POSIX_ACCESS_LIST_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Who may read a new LIS, worked out from the file whose text it holds (the
// source) and the file its permissions are modelled on (an earlier LIS of
// the same owner, or else the source itself less the umask), so that the new
// LIS grants no read that the source does not.
//
// An access list is the value of system.posix_acl_access as Linux keeps it:
// a version of 4 bytes, then entries of a tag of 2 bytes, permissions of 2
// and an id of 4, all little-endian, in the order owner, named users, owning
// group, named groups, mask, others.

// What a file grants: its permission bits and, where it has one, its access
// list (acl_size 0: none, the bits say all).
struct FileGrants {
  mode_t mode = 0;
  const char* acl = nullptr;
  size_t acl_size = 0;
};

// The room a list made by BoundedAccessList may need: every entry of both
// lists and the four of the classes.
inline constexpr size_t kBoundedListRoom = 2 * 65536 + 4 * 8;

// Whether value is a list this code reads: a known version and whole
// entries, the owner's, the owning group's and the others' among them.
[[nodiscard]] bool IsAccessList(const char* value, size_t size);

// The permission bits of the new LIS: model's, with no set-user-ID,
// set-group-ID or sticky bit, less each class's read where the source's
// class lacks it, and with no group permission where the new LIS could not
// be given the source's group (group_given false).
[[nodiscard]] mode_t BoundedMode(mode_t model, mode_t source, bool group_given);

// Writes into out (kBoundedListRoom bytes) the access list of a new LIS
// whose bits are final_mode (BoundedMode) and whose group is source_group,
// the source's: model's entries, a named user's or group's read kept only
// where the source grants that user or group a read of its own (or grants
// every reader one), the owning group's only where the source's owning group
// reads, and an entry without read for each user and group that the source
// names and denies, so that no class of the new LIS lets one in. The
// classes take final_mode's bits. Returns the list's size; 0 where it names
// no user or group, and final_mode says all.
[[nodiscard]] size_t BoundedAccessList(const FileGrants& model,
                                       const FileGrants& source,
                                       uint32_t source_group, mode_t final_mode,
                                       char* out);

#endif  // MARKCONV_PLATFORM_POSIX_ACCESS_LIST_H_
