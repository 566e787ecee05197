/*
 * Tests the functions that decide who may read a new LIS: the check of a list's bytes, the bound
 * on the permission bits and the bound on the access list. Cases are written as entries, which
 * Value packs into the bytes Linux keeps; Shown unpacks a result into short text, so that a
 * failure can be read. The list cases follow the order a caller needs: the bits are bounded first,
 * since the list is built from them, and a list that comes back is then put through the byte
 * check.
 */
#include "platform/posix/access_list.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The tags Linux gives the entries of system.posix_acl_access.
enum Tag : uint16_t {
  // The values rise in the order in which a list must hold its entries.
  kOwner = 0x01,
  kUser = 0x02,
  kOwningGroup = 0x04,
  kGroup = 0x08,
  kMask = 0x10,
  kOthers = 0x20,
};

// The id counts for kUser and kGroup; the other tags carry 0 here, and Shown leaves their id out.
struct Entry {
  Tag tag;
  uint16_t perm;
  uint32_t id;
};

// The value of an access list of these entries, version 2.
std::string Value(const std::vector<Entry>& entries) {
  // A brace list keeps the zero bytes, where a plain string literal would end at the first of
  // them.
  std::string value = {2, 0, 0, 0};
  for (const Entry& entry : entries) {
    // Low byte first, whatever the machine's own order: kOthers with perm 4 becomes 20 00 04 00 in
    // hex.
    for (uint32_t field : {uint32_t{entry.tag}, uint32_t{entry.perm}}) {
      value += static_cast<char>(field & 0xff);
      value += static_cast<char>(field >> 8);
    }
    // Id 1001, 0x3e9, becomes e9 03 00 00.
    for (int i = 0; i < 4; ++i) {
      value += static_cast<char>(entry.id >> (8 * i) & 0xff);
    }
  }
  return value;
}

// A list as getfacl's short form shows it: "u::rw-,u:7:r--,...".
std::string Shown(const char* value, size_t size) {
  std::string shown;
  // Starts past the version and leaves out an entry cut short, so a size of 0 gives an empty
  // string.
  for (size_t at = 4; at + 8 <= size; at += 8) {
    // Without the cast to unsigned char, a byte such as 0xe9 could turn negative where char is
    // signed, and its sign bits would spoil the id put together below.
    auto byte = [&](size_t i) {
      return static_cast<uint32_t>(static_cast<unsigned char>(value[at + i]));
    };
    uint32_t tag = byte(0) | byte(1) << 8, perm = byte(2);
    uint32_t id = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    const char* kind = tag == kOwner || tag == kUser          ? "u"
                       : tag == kOwningGroup || tag == kGroup ? "g"
                       : tag == kMask                         ? "m"
                                                              : "o";
    if (!shown.empty()) shown += ",";
    shown += std::string(kind) + ":";
    if (tag == kUser || tag == kGroup) shown += std::to_string(id);
    shown += ":";
    shown += (perm & 4) != 0 ? 'r' : '-';
    shown += (perm & 2) != 0 ? 'w' : '-';
    shown += (perm & 1) != 0 ? 'x' : '-';
  }
  return shown;
}

// Reads are taken from a class, never added: 0666 within 0640 loses the others' read and gives
// 0662, while 0640 within 0644 stays as it is. Without the source's group the whole group digit
// goes, so 0660 gives 0600 and not 0620.
TEST(AccessListTest, TheBitsAreTheModelsWithinTheReadsOfTheSource) {
  struct Case {
    mode_t model, source;
    bool group_given;
    mode_t bounded;
  } cases[] = {
      {0644, 0600, true, 0600},  {0666, 0640, true, 0662},
      {0640, 0644, true, 0640},  {04755, 0644, true, 0755},
      {02664, 0644, true, 0664}, {01777, 0777, true, 0777},
      {0660, 0640, false, 0600}, {0755, 0700, false, 0701},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoundedMode(c.model, c.source, c.group_given), c.bounded)
        << std::oct << c.model << " within " << c.source;
  }
}

TEST(AccessListTest, OnlyWellFormedListsAreRead) {
  // The least a list may hold: the three class entries, 28 bytes with the version. It needs no
  // mask, as it names no user or group.
  const std::string base =
      Value({{kOwner, 6, 0}, {kOwningGroup, 4, 0}, {kOthers, 0, 0}});
  EXPECT_TRUE(IsAccessList(base.data(), base.size()));
  std::string named = Value({{kOwner, 6, 0},
                             {kUser, 4, 7},
                             {kOwningGroup, 4, 0},
                             {kMask, 4, 0},
                             {kOthers, 0, 0}});
  EXPECT_TRUE(IsAccessList(named.data(), named.size()));
  // Once a user is named, a list without a mask is refused.
  std::string no_mask = Value(
      {{kOwner, 6, 0}, {kUser, 4, 7}, {kOwningGroup, 4, 0}, {kOthers, 0, 0}});
  std::string out_of_order =
      Value({{kOwningGroup, 4, 0}, {kOwner, 6, 0}, {kOthers, 0, 0}});
  std::string no_others = Value({{kOwner, 6, 0}, {kOwningGroup, 4, 0}});
  std::string version = base;
  version[0] = 1;
  // The last one is base cut to 10 bytes: the version and 6 of the first entry's 8.
  for (const std::string& bad :
       {no_mask, out_of_order, no_others, version, base.substr(0, 10)}) {
    EXPECT_FALSE(IsAccessList(bad.data(), bad.size()))
        << Shown(bad.data(), bad.size());
  }
}

TEST(AccessListTest, NoEntryReadsWhatTheSourceDoesNotLetItRead) {
  // kOwn is passed as the source's group, so a model's named entry for it is judged by the
  // source's owning group: it keeps its read where kStaff, which the source does not name, loses
  // it.
  constexpr uint32_t kEve = 1001, kBob = 1002, kStaff = 50, kOwn = 100;
  // The fields in the order a case reads best.
  struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* what;
    // Where a file has a list, the group digit of its mode is the mask and not the owning group's
    // entry: 0640 goes with a mask of 4 even where the owning group has 0.
    mode_t model_mode;
    std::vector<Entry> model;  // empty: the bits alone
    mode_t source_mode;
    std::vector<Entry> source;
    // In the kStaff case with writes, the added entry is -w- and not ---: a named group no longer
    // falls under the others' rw-, so it keeps their write and loses the read alone.
    std::string list;  // "": the bits say all
  } cases[] = {
      {"the source's own list, no earlier output: bob alone reads",
       0640,
       {{kOwner, 6, 0},
        {kUser, 4, kBob},
        {kOwningGroup, 0, 0},
        {kMask, 4, 0},
        {kOthers, 0, 0}},
       0640,
       {{kOwner, 6, 0},
        {kUser, 4, kBob},
        {kOwningGroup, 0, 0},
        {kMask, 4, 0},
        {kOthers, 0, 0}},
       "u::rw-,u:1002:r--,g::---,m::r--,o::---"},
      {"the source keeps eve out, the earlier output has no list",
       0644,
       {},
       0644,
       {{kOwner, 6, 0},
        {kUser, 0, kEve},
        {kOwningGroup, 4, 0},
        {kMask, 4, 0},
        {kOthers, 4, 0}},
       "u::rw-,u:1001:---,g::r--,m::r--,o::r--"},
      {"a group the source keeps out, with writes others have",
       0666,
       {},
       0644,
       {{kOwner, 6, 0},
        {kOwningGroup, 4, 0},
        {kGroup, 0, kStaff},
        {kMask, 4, 0},
        {kOthers, 4, 0}},
       "u::rw-,g::rw-,g:50:-w-,m::rw-,o::rw-"},
      {"an entry the source does not name reads nothing",
       0660,
       {{kOwner, 6, 0},
        {kUser, 6, kEve},
        {kOwningGroup, 6, 0},
        {kMask, 6, 0},
        {kOthers, 0, 0}},
       0640,
       {},
       "u::rw-,u:1001:-w-,g::rw-,m::rw-,o::---"},
      {"a source every user reads narrows nothing",
       0644,
       {{kOwner, 6, 0},
        {kUser, 4, kEve},
        {kOwningGroup, 4, 0},
        {kMask, 4, 0},
        {kOthers, 4, 0}},
       0644,
       {},
       "u::rw-,u:1001:r--,g::r--,m::r--,o::r--"},
      {"the source's group and a user it names still read",
       0640,
       {{kOwner, 6, 0},
        {kUser, 4, kBob},
        {kOwningGroup, 4, 0},
        {kGroup, 4, kOwn},
        {kGroup, 4, kStaff},
        {kMask, 4, 0},
        {kOthers, 0, 0}},
       0640,
       {{kOwner, 6, 0},
        {kUser, 4, kBob},
        {kOwningGroup, 4, 0},
        {kMask, 4, 0},
        {kOthers, 0, 0}},
       "u::rw-,u:1002:r--,g::r--,g:100:r--,g:50:---,m::r--,o::---"},
      {"a source its group may not read: the owning group's entry reads "
       "nothing",
       0640,
       {{kOwner, 6, 0},
        {kUser, 4, kBob},
        {kOwningGroup, 4, 0},
        {kMask, 4, 0},
        {kOthers, 0, 0}},
       0640,
       {{kOwner, 6, 0},
        {kUser, 4, kBob},
        {kOwningGroup, 0, 0},
        {kMask, 4, 0},
        {kOthers, 0, 0}},
       "u::rw-,u:1002:r--,g::---,m::r--,o::---"},
      {"a mask that lets no entry read leaves the entries as they were",
       0644,
       {{kOwner, 6, 0},
        {kUser, 4, kEve},
        {kOwningGroup, 4, 0},
        {kMask, 4, 0},
        {kOthers, 4, 0}},
       0600,
       {},
       "u::rw-,u:1001:r--,g::---,m::---,o::---"},
      {"bits alone give bits alone", 0644, {}, 0640, {}, ""},
  };
  for (const Case& c : cases) {
    // Value of no entries would still give the 4 bytes of the version; an empty string gives the
    // size 0 that stands for no list.
    std::string model = c.model.empty() ? "" : Value(c.model);
    std::string source = c.source.empty() ? "" : Value(c.source);
    // FileGrants holds a bare pointer, so both strings must outlive the call below.
    FileGrants model_grants{c.model_mode, model.data(), model.size()};
    FileGrants source_grants{c.source_mode, source.data(), source.size()};
    // With a mode of 0644 within 0600 this gives 0600, so the mask becomes ---; eve's entry may
    // then still show r--, as the mask takes that read away.
    mode_t bits = BoundedMode(c.model_mode, c.source_mode, true);
    std::vector<char> out(kBoundedListRoom);
    size_t size =
        BoundedAccessList(model_grants, source_grants, kOwn, bits, out.data());
    EXPECT_EQ(Shown(out.data(), size), c.list) << c.what;
    // Size 0 means that the bits say all, and is itself no well-formed list; any other result must
    // pass the check that is used on lists read in.
    if (size > 0) {
      EXPECT_TRUE(IsAccessList(out.data(), size)) << c.what;
    }
  }
}

}  // namespace
