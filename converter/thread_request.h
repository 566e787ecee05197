#ifndef MARKCONV_CONVERTER_THREAD_REQUEST_H_
#define MARKCONV_CONVERTER_THREAD_REQUEST_H_

// The most threads that MARKCONV_THREADS may ask for.
inline constexpr int kMostThreadsRequested = 1024;

// The threads a large file is converted on unless MARKCONV_THREADS asks for
// others, where the process may run as many processors: the second overlaps
// reading and writing with converting, at little more processor time than
// one thread takes; a third saves less time than it adds processor time,
// which the other work of the machine then lacks.
inline constexpr int kThreadsByDefault = 2;

// What the environment variable MARKCONV_THREADS asks for, value (null where
// it is unset): the most threads a large file is converted on, in place of
// the default (kThreadsByDefault, or fewer where the system gives the
// process fewer processors). Sets *threads and returns
// true for a count from 1 to kMostThreadsRequested in decimal digits alone;
// unset or empty, leaves *threads as it is and returns true; anything else
// (0, a sign, a blank, a letter, more) returns false.
bool ReadThreadRequest(const char* value, int* threads);

#endif  // MARKCONV_CONVERTER_THREAD_REQUEST_H_
