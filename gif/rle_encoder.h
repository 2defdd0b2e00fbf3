// TRLEEncoder: codes a frame as runs of one pixel value, in data any GIF decoder reads.
//
// After a clear code and a pixel P, a decoder defines each further new code as the previous
// string plus P, so the codes FirstFreeCode, FirstFreeCode + 1, ... sent in a row stand for
// runs of 2, 3, ... pixels of P. The encoder sends runs as growing run codes, reuses run codes
// the decoder already holds, or repeats P plainly, whichever costs fewer codes, and clears
// early so the code width mostly stays at its start value.
#pragma once

#include <cstdint>

#include "gif/gif_encoder.h"

class TRLEEncoder : public TGIFEncoder {
 public:
  // Codes needed for a run of count pixels sent from a clear with run codes of at most
  // maxRun pixels.
  static int CodesForRun(int64_t count, int64_t maxRun);
  // Integer square root (floor) by Newton's iteration.
  static int64_t IntSqrt(int64_t x);

 protected:
  void EmitClear() override;
  void CompressPixels() override;

 private:
  void EmitPlain(int code);
  void AllowFullTable();
  void RestoreClearLimit();
  void RunAfterClear(int64_t count);
  void RunByRepeatOrClear(int64_t count);
  void RunFromTable(int64_t count);
  void FlushRun(int64_t count);

  int RunCodeLimit = 0;
  int GrowStart = 0;
  int ClearStart = 0;
  int RunPixel = -1;
  int TableRunMax = 0;
  int TablePixel = -1;
  int CodesSinceClear = 0;
  int ClearAt = 0;
  int GrowAt = 0;
};
