// How the process's heap treats freed memory.
#pragma once

// Keeps freed memory in the heap for the next allocation instead of handing
// it back to the system. A convert allocates and frees the same frame-sized
// buffers for every frame on several threads; with the C library's default
// thresholds those buffers go back to the system when freed and every page
// is faulted in and zeroed again for the next frame. Call once, before any
// other thread starts.
void KeepFreedMemoryForReuse();
