/*
 * Decides once, at start-up, whether the AVX2 kernel copies run; SetAvx2 can turn them off and
 * back on.
 */
#include "colour/vector_width.h"

namespace {

bool ProcessorHasAvx2() {
#if VAGLO_HAS_AVX2_COPIES
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

}  // namespace

std::atomic<bool> colour_detail::gUseAvx2{ProcessorHasAvx2()};

// Asking for AVX2 on a processor without it still stores false.
bool SetAvx2(bool on) { return colour_detail::gUseAvx2.exchange(on && ProcessorHasAvx2()); }
