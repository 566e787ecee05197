/*
 * Runs ReadThreadRequest over a table of values and checks both its result and what it leaves in
 * the count.
 */
#include "converter/thread_request.h"

#include "gtest/gtest.h"

namespace {

TEST(ReadThreadRequestTest, ACountFromOneToTheMostOrNothing) {
  const struct {
    const char* value;
    bool usable;
    int threads;  // where usable; 7 is the count before
  } cases[] = {
      {nullptr, true, 7}, {"", true, 7},
      {"1", true, 1},     {"4", true, 4},
      {"0016", true, 16}, {"1024", true, 1024},
      {"0", false, 7},    {"00", false, 7},
      {"1025", false, 7}, {"-1", false, 7},
      {"+2", false, 7},   {" 2", false, 7},
      {"2 ", false, 7},   {"2x", false, 7},
      {"two", false, 7},  {"99999999999999999999", false, 7},
  };
  for (const auto& c : cases) {
    // Set anew for each case; no value in the table parses to 7, so a 7 afterwards shows that the
    // count was left alone.
    int threads = 7;
    EXPECT_EQ(ReadThreadRequest(c.value, &threads), c.usable)
        << (c.value ? c.value : "(unset)");
    EXPECT_EQ(threads, c.threads) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
