#ifndef MARKCONV_CONVERTER_THREAD_REQUEST_H_
#define MARKCONV_CONVERTER_THREAD_REQUEST_H_

// The most threads that MARKCONV_THREADS may ask for.
inline constexpr int kMostThreadsRequested = 1024;

// What the environment variable MARKCONV_THREADS asks for, value (null where
// it is unset): the most threads a large file is converted on, in place of
// the processors the system gives the process. Sets *threads and returns
// true for a count from 1 to kMostThreadsRequested in decimal digits alone;
// unset or empty, leaves *threads as it is and returns true; anything else
// (0, a sign, a blank, a letter, more) returns false.
bool ReadThreadRequest(const char* value, int* threads);

#endif  // MARKCONV_CONVERTER_THREAD_REQUEST_H_
