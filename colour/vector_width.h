// Hot loops of the colour kernels are compiled twice, for AVX2 and for the
// x86-64 baseline (SSE2), and each call picks the copy the processor can run.
// Both copies compute the same integers: only the vector width differs.
//
// The choice is made with a plain flag, not an ifunc resolver: resolvers run
// before the sanitizer runtimes start, and instrumented ones crash there.
//
// A kernel with both copies is written once, as a body that inlines into
//   VAGLO_AVX2 Result KernelAvx2(args) { return Body(args); }
//   Result KernelBaseline(args) { return Body(args); }
// and called as UseAvx2() ? KernelAvx2(args) : KernelBaseline(args).
#pragma once

#include <atomic>

#if defined(__x86_64__) && defined(__GNUC__)
#define VAGLO_AVX2 __attribute__((target("avx2")))
#define VAGLO_HAS_AVX2_COPIES 1
#else
#define VAGLO_AVX2
#define VAGLO_HAS_AVX2_COPIES 0
#endif
#define VAGLO_INLINE_BODY inline __attribute__((always_inline))

namespace colour_detail {
extern std::atomic<bool> gUseAvx2;
}

// Whether the AVX2 copies run: the processor has AVX2 and they are not
// turned off.
inline bool UseAvx2() { return colour_detail::gUseAvx2.load(std::memory_order_relaxed); }

// Turns the AVX2 copies off (or back on where the processor has AVX2), so
// that tests can hold both copies against each other. Returns the previous
// choice. Not to be called while a kernel runs on another thread.
bool SetAvx2(bool on);
