// The services of the platform that the process itself has.

#include <sched.h>

#include "gtest/gtest.h"
#include "platform/posix/cpu_quota.h"
#include "platform/system.h"

namespace {

TEST(AvailableProcessorsTest, AreThoseTheProcessMayRunOnWithinItsQuota) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int quota = ProcessQuotaProcessors();
  EXPECT_EQ(AvailableProcessors(), quota > 0 && quota < CPU_COUNT(&allowed)
                                       ? quota
                                       : CPU_COUNT(&allowed));
  // Pinned to one of them, as taskset -c does.
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(AvailableProcessors(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

}  // namespace
