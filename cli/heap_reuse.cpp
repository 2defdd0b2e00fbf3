#include "cli/heap_reuse.h"

#include <malloc.h>

void KeepFreedMemoryForReuse() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  // Blocks below 32 MiB (the most the C library allows here) come from the
  // heap, not from mappings of their own: a 1080p frame at 24 bits is 6 MiB.
  // Up to 256 MiB free at the heap's top stays there. Setting these also
  // stops the library from moving the thresholds itself.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
