/*
 * Fills a ProcessorFacts in the one of three ways the target platform selects, and leaves whatever
 * cannot be read at its default of false or zero.
 */
#include "converter/translation/processor_facts.h"

#if defined(__x86_64__)
#include <cpuid.h>

#include <cstring>

namespace {

// XCR0, which only XGETBV reads; that instruction needs no target of its own
// when written out.
uint64_t SavedState() {
  uint32_t low = 0, high = 0;
  // ECX = 0 selects XCR0, whose halves come back in EDX:EAX.
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

bool Bit(unsigned word, int bit) { return ((word >> bit) & 1) != 0; }

}  // namespace

ProcessorFacts ReadProcessorFacts() {
  ProcessorFacts facts;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return facts;
  const unsigned max_leaf = eax;
  char vendor[12];
  // CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX.
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  facts.amd = std::memcmp(vendor, "AuthenticAMD", 12) == 0 ||
              std::memcmp(vendor, "HygonGenuine", 12) == 0;

  __get_cpuid(1, &eax, &ebx, &ecx, &edx);
  int base_family = static_cast<int>((eax >> 8) & 0xF);
  // A base of 0xF with an extended family of 8 gives 23, which is 17h.
  facts.family = base_family == 0xF
                     ? base_family + static_cast<int>((eax >> 20) & 0xFF)
                     : base_family;
  facts.popcnt = Bit(ecx, 23);
  // XGETBV faults where OSXSAVE is clear, so the bit is tested first.
  if (Bit(ecx, 27)) facts.saved_state = SavedState();  // OSXSAVE

  // Without leaf 7 the registers would still hold leaf 1, whose bits mean other features.
  if (max_leaf >= 7) {
    __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx);
    facts.bmi1 = Bit(ebx, 3);
    facts.avx2 = Bit(ebx, 5);
    facts.bmi2 = Bit(ebx, 8);
    facts.avx512f = Bit(ebx, 16);
    facts.avx512bw = Bit(ebx, 30);
    facts.avx512vbmi = Bit(ecx, 1);
    facts.avx512vbmi2 = Bit(ecx, 6);
  }
  return facts;
}

#elif defined(__arm__)
#include <asm/hwcap.h>
#include <sys/auxv.h>

ProcessorFacts ReadProcessorFacts() {
  ProcessorFacts facts;
  // getauxval gives 0 for a missing entry, which reads as no NEON.
  facts.neon = (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
  return facts;
}

#else

ProcessorFacts ReadProcessorFacts() { return {}; }

#endif
