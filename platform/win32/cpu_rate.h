#ifndef MARKCONV_PLATFORM_WIN32_CPU_RATE_H_
#define MARKCONV_PLATFORM_WIN32_CPU_RATE_H_

#include <cstdint>

// The processors that a job object's hard cap on the CPU rate of its
// processes lets them keep busy, of `processors` in all, from the job's
// JOBOBJECT_CPU_RATE_CONTROL_INFORMATION (docker --cpus on Windows sets
// one): `rate` is the CpuRate, or with JOB_OBJECT_CPU_RATE_CONTROL_MIN_MAX_RATE
// the MinRate in its low 16 bits and the MaxRate in its high ones, each in
// hundredths of a percent of all the processors; rounded up, at least 1.
// 0 where the flags set no cap: rate control off, or weights only.
[[nodiscard]] int ProcessorsOfCpuRate(uint32_t control_flags, uint32_t rate,
                                      int processors);

#endif  // MARKCONV_PLATFORM_WIN32_CPU_RATE_H_
