// Choosing among a few indices per pixel so that LZW codes a frame in fewer codes.
//
// A frame drawn over what a viewer already shows often has pixels that may take
// any of a few indices and look (nearly) the same: their own, the transparent one,
// a neighbouring colour. Which one each pixel takes decides how long the coder's
// strings grow. ChooseLzwIndices walks the pixels exactly as TLZWEncoder does (the
// same string table, the same code numbering, the same table resets) and, where a
// pixel has a choice, takes an index that continues the current string; where
// several do, the one whose string continues furthest over the next pixels; on a
// tie one the next pixel may take as well, then the index of the pixel before,
// then the earliest offered (the pixel's own index first). The encoder then
// codes the chosen indices with exactly the strings this walk built.
#pragma once

#include <cstdint>
#include <memory>

class TStream;

// The indices a frame's pixels may take besides their own: for pixel i,
// Counts[i] (at most `Stride`) alternatives at Alternatives[i * Stride].
struct TLzwAlternatives {
  const uint8_t* Counts = nullptr;
  const uint8_t* Alternatives = nullptr;
  int Stride = 0;
};

// `pixels` (count indices in coding order) holds each pixel's own index and is
// overwritten with the chosen one. `depth` is the colour table's depth in bits
// (as the frame will be written). With no alternatives the pixels come back
// unchanged.
void ChooseLzwIndices(uint8_t* pixels, int64_t count, const TLzwAlternatives& offered, int depth);

// The same walk, made while the caller is still writing the pixels and their
// offers, in coding order: the choices are those ChooseLzwIndices makes, and
// each pixel is chosen for while it is still near in memory. Since the walk
// builds the encoder's strings, it can code the chosen pixels as it goes.
class TLzwIndexChooser {
 public:
  // As ChooseLzwIndices; nothing of `pixels` or `offered` need be in place yet.
  // With `coded`, the chosen pixels are coded into it as they are chosen: once
  // every pixel is ready it holds the frame's image data (minimum code size,
  // sub-blocks, terminator), the bytes TGIFEncoder::Encode writes with an exact
  // TLZWEncoder for the chosen pixels at `depth`, as progressive rows.
  TLzwIndexChooser(uint8_t* pixels, int64_t count, const TLzwAlternatives& offered, int depth,
                   TStream* coded = nullptr);
  ~TLzwIndexChooser();
  TLzwIndexChooser(const TLzwIndexChooser&) = delete;
  TLzwIndexChooser& operator=(const TLzwIndexChooser&) = delete;

  // The pixels and offers before `ready` are in place: chooses for as many of
  // them as can be settled; all of them once `ready` reaches the count.
  void Ready(int64_t ready);

 private:
  struct TState;
  int64_t Total;
  std::unique_ptr<TState> State;
};
