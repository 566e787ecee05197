#include "platform/posix/cpu_quota.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// What a file of the groups holds, at most size - 1 bytes, as a string;
// false where it cannot be read.
bool ReadSmallFile(const char* name, char* text, size_t size) {
  int file = open(name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  size_t got = 0;
  while (got + 1 < size) {
    ssize_t count = read(file, text + got, size - 1 - got);
    if (count <= 0) break;
    got += static_cast<size_t>(count);
  }
  close(file);
  text[got] = '\0';
  return got > 0;
}

// A count of the groups' files: digits only, up to the first byte that is
// not one; false where there is none or it overflows.
bool ParseCount(const char* text, int64_t* value) {
  if (*text < '0' || *text > '9') return false;
  int64_t number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (number > (INT64_MAX - 9) / 10) return false;
    number = number * 10 + (*text - '0');
  }
  *value = number;
  return true;
}

// The processors of quota in period, rounded up; 0 for none.
int Processors(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  int64_t count = (quota + period - 1) / period;
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// The quota of the group in folder: cpu.max ("max PERIOD" for none, or
// "QUOTA PERIOD") where v2, else the v1 pair.
int GroupProcessors(const char* folder, bool v2) {
  char name[PATH_MAX];
  char text[64];
  int64_t quota = 0, period = 0;
  if (v2) {
    if (std::snprintf(name, sizeof name, "%s/cpu.max", folder) >=
            static_cast<int>(sizeof name) ||
        !ReadSmallFile(name, text, sizeof text) || !ParseCount(text, &quota)) {
      return 0;
    }
    const char* space = std::strchr(text, ' ');
    if (space == nullptr || !ParseCount(space + 1, &period)) return 0;
    return Processors(quota, period);
  }
  // -1 where there is no quota.
  if (std::snprintf(name, sizeof name, "%s/cpu.cfs_quota_us", folder) >=
          static_cast<int>(sizeof name) ||
      !ReadSmallFile(name, text, sizeof text) || !ParseCount(text, &quota)) {
    return 0;
  }
  if (std::snprintf(name, sizeof name, "%s/cpu.cfs_period_us", folder) >=
          static_cast<int>(sizeof name) ||
      !ReadSmallFile(name, text, sizeof text) || !ParseCount(text, &period)) {
    return 0;
  }
  return Processors(quota, period);
}

// The least of a and b, where 0 is none.
int Least(int a, int b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return a < b ? a : b;
}

// The least quota of the group at path (from its "/") under mount and of
// the groups above it, up to and with mount itself.
int LeastOnPath(const char* mount, const char* path, size_t length, bool v2) {
  char folder[PATH_MAX];
  int least = 0;
  for (;;) {
    if (std::snprintf(folder, sizeof folder, "%s%.*s", mount,
                      static_cast<int>(length),
                      path) < static_cast<int>(sizeof folder)) {
      least = Least(least, GroupProcessors(folder, v2));
    }
    if (length == 0) return least;
    // The group above: the path up to its last "/".
    while (length > 0 && path[length - 1] != '/') --length;
    if (length > 0) --length;
  }
}

// Whether the comma-separated controllers of a v1 line hold "cpu".
bool HoldsCpu(const char* controllers, size_t length) {
  const char* end = controllers + length;
  for (const char* at = controllers; at < end;) {
    const char* comma =
        static_cast<const char*>(std::memchr(at, ',', end - at));
    const char* stop = comma == nullptr ? end : comma;
    if (stop - at == 3 && std::memcmp(at, "cpu", 3) == 0) return true;
    at = stop + 1;
  }
  return false;
}

}  // namespace

int QuotaProcessors(const char* root, const char* self_cgroup) {
  char mount[PATH_MAX];
  int least = 0;
  // Each line: "ID:CONTROLLERS:PATH"; v2's has no controllers.
  for (const char* line = self_cgroup; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) end = line + std::strlen(line);
    const char* first =
        static_cast<const char*>(std::memchr(line, ':', end - line));
    const char* second = first == nullptr
                             ? nullptr
                             : static_cast<const char*>(std::memchr(
                                   first + 1, ':', end - first - 1));
    if (second != nullptr && second + 1 < end && second[1] == '/') {
      const char* path = second + 1;
      size_t length = static_cast<size_t>(end - path);
      // The root group is "/", whose path below the mount is empty.
      if (length == 1) length = 0;
      if (second == first + 1) {
        for (const char* place : {"", "/unified"}) {
          std::snprintf(mount, sizeof mount, "%s%s", root, place);
          least = Least(least, LeastOnPath(mount, path, length, true));
        }
      } else if (HoldsCpu(first + 1, static_cast<size_t>(second - first - 1))) {
        for (const char* place : {"/cpu", "/cpu,cpuacct", "/cpuacct,cpu"}) {
          std::snprintf(mount, sizeof mount, "%s%s", root, place);
          least = Least(least, LeastOnPath(mount, path, length, false));
        }
      }
    }
    line = *end == '\0' ? end : end + 1;
  }
  return least;
}

int ProcessQuotaProcessors() {
  char self_cgroup[4096];
  if (!ReadSmallFile("/proc/self/cgroup", self_cgroup, sizeof self_cgroup)) {
    return 0;
  }
  return QuotaProcessors("/sys/fs/cgroup", self_cgroup);
}
