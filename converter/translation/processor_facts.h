#ifndef MARKCONV_CONVERTER_TRANSLATION_PROCESSOR_FACTS_H_
#define MARKCONV_CONVERTER_TRANSLATION_PROCESSOR_FACTS_H_

#include <cstdint>

// What the processor reports about itself (CPUID, XGETBV on x86-64; on 32-bit
// ARM what the system tells of it, AT_HWCAP), as far as the choice of a kernel
// needs it. Elsewhere nothing is read: the kernels of other processors need
// nothing beyond the baseline.
struct ProcessorFacts {
  // AMD, or Hygon, whose first processors are AMD's family 17h.
  bool amd = false;
  // The family: the base family, plus the extended family when that is 0Fh.
  int family = 0;
  bool popcnt = false;
  bool bmi1 = false;
  bool bmi2 = false;
  bool avx2 = false;
  bool avx512f = false;
  bool avx512bw = false;
  bool avx512vbmi = false;
  bool avx512vbmi2 = false;
  // XCR0: the register state the operating system saves and restores (0
  // when it does not say): bits 1 and 2 for the YMM registers, 5 to 7 for the
  // opmask and ZMM registers.
  uint64_t saved_state = 0;
  // Advanced SIMD on 32-bit ARM (HWCAP_NEON), which armhf's baseline lacks.
  bool neon = false;
};

// The facts of the processor this runs on.
ProcessorFacts ReadProcessorFacts();

#endif  // MARKCONV_CONVERTER_TRANSLATION_PROCESSOR_FACTS_H_
