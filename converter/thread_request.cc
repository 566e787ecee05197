/*
 * Parses a count digit by digit and stores it only once the whole value has passed.
 */
#include "converter/thread_request.h"

bool ReadThreadRequest(const char* value, int* threads) {
  if (value == nullptr || *value == '\0') return true;
  int count = 0;
  for (const char* at = value; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    count = count * 10 + (*at - '0');
    // Checked at each digit: count peaks at 1024 * 10 + 9 = 10249, so int cannot overflow.
    if (count > kMostThreadsRequested) return false;
  }
  if (count < 1) return false;
  *threads = count;
  return true;
}
