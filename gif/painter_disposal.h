// Disposal decisions of the animation painter: which buffers a painter needs
// for an image, and which surface each buffered frame is painted on. Pure
// logic on disposal values (0 unspecified, 1 keep, 2 to background,
// 3 to previous; 4 to 7 carry no meaning and are treated as keep).
#pragma once

#include <cstdint>
#include <span>

namespace painter_disposal {

inline constexpr uint8_t kUnspecified = 0;
inline constexpr uint8_t kKeep = 1;
inline constexpr uint8_t kToBackground = 2;
inline constexpr uint8_t kToPrevious = 3;

// Values 4 to 7 have no meaning of their own: a frame that carries one is
// left in place like disposal 1, and a frame after it starts from it.
uint8_t Effective(uint8_t disposal);

struct BufferNeeds {
  bool Backdrop = false;   // what lay under the painted area, to erase to
  bool Composite = false;  // the picture between frames, plus its scratch copy
};

// `disposals` holds the disposal of every frame's control extension.
// Erase-on-loop counts as a disposal to background.
BufferNeeds NeedsFor(std::span<const uint8_t> disposals, bool eraseOnLoop, bool transparent);

enum class Surface : uint8_t { Composite, Canvas, Scratch };

struct SurfacePlan {
  Surface PaintSurface = Surface::Composite;
  bool CopyCompositeToScratchFirst = false;
  bool CopyToCanvas = true;
  bool EraseAfter = false;  // erase the frame area of the composite afterwards
};

// The surface a frame with disposal `current` is painted on, given the
// disposal `previous` of the frame painted before it.
SurfacePlan PlanFor(uint8_t current, uint8_t previous);

}  // namespace painter_disposal
