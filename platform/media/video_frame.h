// One decoded video picture as the program sees it: 24 bits a pixel, stored
// blue, green, red, rows top to bottom, each row padded to a multiple of 4
// bytes (the layout of a 24-bit TBitmap). Frames are immutable once made and
// shared by pointer between the streaming thread, the sample grabber and the
// video surface, so handing one over never copies pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Leaves new bytes uninitialised: every pixel of a frame is written by the
// converter right after allocation, so clearing them first is wasted work.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

struct TVideoFrame {
  int Width = 0;
  int Height = 0;
  int Stride = 0;         // bytes from one row to the next
  int64_t Position = 0;   // display time, 100 ns units from the start of the media
  std::vector<uint8_t, UninitialisedAllocator<uint8_t>> Pixels;

  const uint8_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * Stride; }
  static int StrideFor(int width) { return (width * 3 + 3) & ~3; }
};

using TVideoFramePtr = std::shared_ptr<const TVideoFrame>;
