#include "platform/win32/cpu_rate.h"

#include <windows.h>

#include "gtest/gtest.h"

namespace {

constexpr uint32_t kHardCap =
    JOB_OBJECT_CPU_RATE_CONTROL_ENABLE | JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP;
constexpr uint32_t kMinMax = JOB_OBJECT_CPU_RATE_CONTROL_ENABLE | 0x10;

TEST(ProcessorsOfCpuRateTest, GrantsTheShareOfTheProcessorsRoundedUp) {
  struct Case {
    uint32_t flags;
    uint32_t rate;
    int processors;
    int expected;
  } cases[] = {
      {kHardCap, 2500, 4, 1},  // docker --cpus=1 on 4
      {kHardCap, 5000, 4, 2},
      {kHardCap, 5100, 4, 3},  // 2.04 processors keep 3 busy
      {kHardCap, 10000, 4, 4},
      {kHardCap, 1, 64, 1},
      {kHardCap, 0, 8, 1},                 // never none
      {kHardCap, 20000, 4, 4},             // no more than all of them
      {kMinMax, 2500u << 16 | 100, 8, 2},  // the maximum rate caps
      {kHardCap | JOB_OBJECT_CPU_RATE_CONTROL_NOTIFY, 5000, 2, 1},
      {JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP, 2500, 4, 0},  // control off
      {JOB_OBJECT_CPU_RATE_CONTROL_ENABLE |
           JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED,
       5, 4, 0},  // weights share, they cap nothing
      {0, 0, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessorsOfCpuRate(c.flags, c.rate, c.processors), c.expected)
        << "flags " << c.flags << ", rate " << c.rate << " of " << c.processors;
  }
}

}  // namespace
