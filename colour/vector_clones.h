// Marks a hot loop to be compiled twice, for AVX2 and for the x86-64
// baseline, with the copy picked once at load time by what the processor
// has. Both copies compute the same integers: only the vector width differs.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VAGLO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VAGLO_VECTOR_CLONES
#endif
