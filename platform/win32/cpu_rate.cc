#include "platform/win32/cpu_rate.h"

#include <windows.h>

#include <algorithm>

namespace {

// Not in every SDK's headers: the cap as a minimum and a maximum rate.
constexpr uint32_t kMinMaxRate = 0x10;

}  // namespace

int ProcessorsOfCpuRate(uint32_t control_flags, uint32_t rate, int processors) {
  if ((control_flags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) == 0) return 0;
  uint32_t cap = 0;
  if ((control_flags & kMinMaxRate) != 0) {
    cap = rate >> 16;
  } else if ((control_flags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) != 0) {
    cap = rate;
  } else {
    // A weight shares the processors out among jobs; it caps nothing.
    return 0;
  }
  const uint64_t granted = (uint64_t{std::min<uint32_t>(cap, 10000)} *
                                static_cast<uint64_t>(std::max(processors, 1)) +
                            9999) /
                           10000;
  return std::max(static_cast<int>(granted), 1);
}
