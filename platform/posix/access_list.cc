#include "platform/posix/access_list.h"

#include <initializer_list>

namespace {

constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04,
                   kGroup = 0x08, kMask = 0x10, kOther = 0x20;
constexpr uint16_t kRead = 4;
constexpr uint32_t kVersion = 2;
constexpr size_t kHeader = 4, kEntry = 8;

struct Entry {
  uint16_t tag = 0;
  uint16_t perm = 0;
  uint32_t id = 0;
};

uint32_t Little(const char* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(at[i]);
  }
  return value;
}

void PutLittle(char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    at[i] = static_cast<char>(value >> (8 * i) & 0xff);
  }
}

Entry EntryAt(const char* at) {
  return {static_cast<uint16_t>(Little(at, 2)),
          static_cast<uint16_t>(Little(at + 2, 2)), Little(at + 4, 4)};
}

char* Put(char* out, uint16_t tag, uint16_t perm, uint32_t id) {
  PutLittle(out, tag, 2);
  PutLittle(out + 2, perm, 2);
  PutLittle(out + 4, id, 4);
  return out + kEntry;
}

// The entries of a list by class, or those its bits stand for.
struct List {
  uint16_t owner = 0, group = 0, other = 0;
  bool has_mask = false;
  uint16_t mask = 7;
  const char* users = nullptr;  // the named users' entries, in a row
  size_t user_count = 0;
  const char* groups = nullptr;
  size_t group_count = 0;
};

List Read(const FileGrants& grants) {
  List list;
  if (grants.acl_size == 0) {
    list.owner = static_cast<uint16_t>(grants.mode >> 6 & 7);
    list.group = static_cast<uint16_t>(grants.mode >> 3 & 7);
    list.other = static_cast<uint16_t>(grants.mode & 7);
    return list;
  }
  for (size_t at = kHeader; at + kEntry <= grants.acl_size; at += kEntry) {
    const char* place = grants.acl + at;
    Entry entry = EntryAt(place);
    switch (entry.tag) {
      case kUserObj:
        list.owner = entry.perm;
        break;
      case kUser:
        if (list.users == nullptr) list.users = place;
        ++list.user_count;
        break;
      case kGroupObj:
        list.group = entry.perm;
        break;
      case kGroup:
        if (list.groups == nullptr) list.groups = place;
        ++list.group_count;
        break;
      case kMask:
        list.has_mask = true;
        list.mask = entry.perm;
        break;
      default:
        list.other = entry.perm;
        break;
    }
  }
  return list;
}

// What the source grants, as far as it can be told without knowing who
// belongs to which group.
struct SourceReads {
  List list;
  bool mask_reads = true;
  bool group_reads = false;  // the owning group
  bool everyone = false;     // every user and group reads, owner or not
  uint32_t group = 0;
};

bool Reads(const SourceReads& source, uint16_t perm) {
  return (perm & kRead) != 0 && source.mask_reads;
}

SourceReads ReadSource(const FileGrants& grants, uint32_t group) {
  SourceReads source;
  source.list = Read(grants);
  source.group = group;
  source.mask_reads = (source.list.mask & kRead) != 0;
  source.group_reads = Reads(source, source.list.group);
  bool named_read = true;
  for (size_t i = 0; i < source.list.user_count; ++i) {
    named_read = named_read &&
                 Reads(source, EntryAt(source.list.users + i * kEntry).perm);
  }
  for (size_t i = 0; i < source.list.group_count; ++i) {
    named_read = named_read &&
                 Reads(source, EntryAt(source.list.groups + i * kEntry).perm);
  }
  source.everyone =
      (source.list.other & kRead) != 0 && source.group_reads && named_read;
  return source;
}

// Writes the named entries of one tag, model's and source's merged by id
// (each list keeps them in that order). A model entry keeps its read only
// where the source grants that id one, unless nothing is to be narrowed; an
// id that the source names and denies gets an entry of its own without read.
char* MergeNamed(uint16_t tag, const char* model, size_t model_count,
                 const char* source, size_t source_count,
                 const SourceReads& reads, bool narrow, uint16_t denied,
                 char* out) {
  size_t m = 0, s = 0;
  // The source's owning group is the new LIS's too.
  auto owning_group = [&](uint32_t id) {
    return tag == kGroup && id == reads.group && reads.group_reads;
  };
  auto source_grants = [&](const Entry& entry) {
    return Reads(reads, entry.perm) || owning_group(entry.id);
  };
  while (m < model_count || s < source_count) {
    Entry from_model, from_source;
    bool has_model = m < model_count, has_source = s < source_count;
    if (has_model) from_model = EntryAt(model + m * kEntry);
    if (has_source) from_source = EntryAt(source + s * kEntry);
    if (has_model && (!has_source || from_model.id <= from_source.id)) {
      bool both = has_source && from_model.id == from_source.id;
      uint16_t perm = from_model.perm;
      bool granted =
          both ? source_grants(from_source) : owning_group(from_model.id);
      if (narrow && !granted) perm = static_cast<uint16_t>(perm & ~kRead);
      out = Put(out, tag, perm, from_model.id);
      ++m;
      if (both) ++s;
      continue;
    }
    if (!source_grants(from_source)) {
      out = Put(out, tag, denied, from_source.id);
    }
    ++s;
  }
  return out;
}

}  // namespace

bool IsAccessList(const char* value, size_t size) {
  if (size < kHeader || (size - kHeader) % kEntry != 0 ||
      Little(value, 4) != kVersion) {
    return false;
  }
  uint16_t last = 0;
  unsigned seen = 0;
  bool named = false;
  for (size_t at = kHeader; at < size; at += kEntry) {
    uint16_t tag = EntryAt(value + at).tag;
    bool known = tag == kUserObj || tag == kUser || tag == kGroupObj ||
                 tag == kGroup || tag == kMask || tag == kOther;
    bool single = tag != kUser && tag != kGroup;
    if (!known || tag < last || (single && (seen & tag) != 0)) return false;
    named = named || !single;
    seen |= tag;
    last = tag;
  }
  constexpr unsigned kClasses = kUserObj | kGroupObj | kOther;
  return (seen & kClasses) == kClasses && (!named || (seen & kMask) != 0);
}

mode_t BoundedMode(mode_t model, mode_t source, bool group_given) {
  mode_t mode = model & 0777;
  for (mode_t read : {mode_t{0400}, mode_t{0040}, mode_t{0004}}) {
    if ((source & read) == 0) mode &= ~read;
  }
  if (!group_given) mode &= ~mode_t{0070};
  return mode;
}

size_t BoundedAccessList(const FileGrants& model, const FileGrants& source,
                         uint32_t source_group, mode_t final_mode, char* out) {
  List from = Read(model);
  SourceReads reads = ReadSource(source, source_group);
  const auto mask = static_cast<uint16_t>(final_mode >> 3 & 7);
  // Where the mask keeps every named entry from reading, their reads decide
  // nothing and stay as they were.
  bool narrow = !reads.everyone && (mask & kRead) != 0;
  const auto denied = static_cast<uint16_t>(from.other & ~kRead);
  char* at = out;
  PutLittle(at, kVersion, 4);
  at += kHeader;
  at = Put(at, kUserObj, static_cast<uint16_t>(final_mode >> 6 & 7), 0);
  char* named = at;
  at = MergeNamed(kUser, from.users, from.user_count, reads.list.users,
                  reads.list.user_count, reads, narrow, denied, at);
  char* group = at;
  at += kEntry;
  at = MergeNamed(kGroup, from.groups, from.group_count, reads.list.groups,
                  reads.list.group_count, reads, narrow, denied, at);
  bool has_named = at != group + kEntry || group != named;
  if (!has_named) return 0;
  // The new LIS's group is the source's: its entry reads only where the
  // source's owning group does.
  auto group_perm = static_cast<uint16_t>(
      reads.group_reads ? from.group : from.group & ~kRead);
  Put(group, kGroupObj, group_perm, 0);
  at = Put(at, kMask, mask, 0);
  at = Put(at, kOther, static_cast<uint16_t>(final_mode & 7), 0);
  return static_cast<size_t>(at - out);
}
