#include "colour/dither_engines.h"

#include <algorithm>
#include <typeinfo>

#include "colour/colour_lookup.h"

using colour_detail::KernelErrorRows;

namespace {

uint8_t ClampChannel(int32_t value) {
  return value < 0 ? 0 : value > 255 ? 255 : uint8_t(value);
}

// Calls fn with the lookup as its concrete class, so that the row loops
// below inline Match instead of calling it through the virtual table.
template <class Fn>
void WithConcreteLookup(TColorLookup& lookup, Fn&& fn) {
  if (auto* fast = dynamic_cast<TFastColorLookup*>(&lookup))
    fn(*fast);
  else if (auto* grey = dynamic_cast<TGrayScaleLookup*>(&lookup))
    fn(*grey);
  else if (auto* web = dynamic_cast<TNetscapeColorLookup*>(&lookup))
    fn(*web);
  else if (auto* mono = dynamic_cast<TMonochromeLookup*>(&lookup))
    fn(*mono);
  else
    fn(lookup);
}

template <int Rows, int Guard>
void AllocateRows(std::vector<int32_t>& storage, KernelErrorRows<Rows, Guard> (&rows)[3],
                  int32_t width) {
  const size_t stride = size_t(width) + 2 * Guard;
  storage.assign(3 * Rows * stride, 0);
  for (int ch = 0; ch < 3; ++ch)
    for (int k = 0; k < Rows; ++k) {
      rows[ch].Row[k] = storage.data() + (ch * Rows + k) * stride;
      rows[ch].Cell[k] = rows[ch].Row[k] + Guard;
    }
}

// Clears the finished current row, makes it the last of the rotation and
// points every row's cell at the first pixel of the next walk.
template <int Rows, int Guard>
void RotateRows(KernelErrorRows<Rows, Guard>& rows, int32_t width, int32_t newDirection) {
  int32_t* cleared = rows.Row[0];
  std::fill(cleared, cleared + width + 2 * Guard, 0);
  for (int k = 0; k + 1 < Rows; ++k) rows.Row[k] = rows.Row[k + 1];
  rows.Row[Rows - 1] = cleared;
  const int32_t first = newDirection > 0 ? Guard : width + Guard - 1;
  for (int k = 0; k < Rows; ++k) rows.Cell[k] = rows.Row[k] + first;
}

// One pixel of a multi-row kernel engine: correct each channel by its
// accumulated error, match, step the column, spread the new errors and move
// every cell pointer along the walk.
template <class Lookup, int Rows, int Guard, class Spread>
uint8_t KernelStep(KernelErrorRows<Rows, Guard> (&rows)[3], int32_t& column, int32_t direction,
                   int32_t divisor, Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue,
                   uint8_t& matchedRed, uint8_t& matchedGreen, uint8_t& matchedBlue,
                   Spread&& spread) {
  const int32_t half = divisor / 2;
  const int32_t r = ClampChannel(red + (*rows[0].Cell[0] + half) / divisor);
  const int32_t g = ClampChannel(green + (*rows[1].Cell[0] + half) / divisor);
  const int32_t b = ClampChannel(blue + (*rows[2].Cell[0] + half) / divisor);
  const uint8_t index = lookup.Match(uint8_t(r), uint8_t(g), uint8_t(b), matchedRed,
                                     matchedGreen, matchedBlue);
  column += direction;
  const int32_t errors[3] = {r - matchedRed, g - matchedGreen, b - matchedBlue};
  for (int ch = 0; ch < 3; ++ch) {
    if (errors[ch] != 0) spread(rows[ch].Cell, errors[ch]);
    for (int k = 0; k < Rows; ++k) rows[ch].Cell[k] += direction;
  }
  return index;
}

}  // namespace

// ---------------------------------------------------------------------------
// Nearest colour

TDitherEngine::TDitherEngine(int32_t width, TColorLookup* lookup)
    : FLookup(lookup), FWidth(width) {}

uint8_t TDitherEngine::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                                uint8_t& matchedGreen, uint8_t& matchedBlue) {
  const uint8_t index = FLookup->Match(red, green, blue, matchedRed, matchedGreen, matchedBlue);
  StepColumn();
  return index;
}

void TDitherEngine::EndRow() {
  FDirection = -FDirection;
  FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

void TDitherEngine::MapRow(const uint8_t* bgr, uint8_t* indices) {
  uint8_t mr, mg, mb;
  if (typeid(*this) != typeid(TDitherEngine)) {
    // A subclass that brings no row loop of its own: go through MapPixel.
    while (FColumn >= 0 && FColumn < FWidth) {
      const int32_t x = FColumn;
      const uint8_t* px = bgr + 3 * x;
      indices[x] = MapPixel(px[2], px[1], px[0], mr, mg, mb);
    }
    return;
  }
  WithConcreteLookup(*FLookup, [&](auto& lookup) {
    int32_t x = FColumn;
    const int32_t step = FDirection;
    for (; x >= 0 && x < FWidth; x += step) {
      const uint8_t* px = bgr + 3 * x;
      indices[x] = lookup.Match(px[2], px[1], px[0], mr, mg, mb);
    }
    FColumn = x;
  });
}

// ---------------------------------------------------------------------------
// Floyd-Steinberg

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int32_t width, TColorLookup* lookup)
    : TDitherEngine(width, lookup) {
  const size_t stride = size_t(width) + 2;
  FErrors.assign(3 * stride, 0);
  for (int ch = 0; ch < 3; ++ch) FChannels[ch].Cell = FErrors.data() + ch * stride;
}

// One pixel: correct each channel by the errors reaching it, match, then
// split the new error: 7/16 carried to the next pixel of the row, and the
// cell behind receives its 1, 5 and 3 sixteenths for the row below.
template <class Lookup>
uint8_t TFloydSteinbergDitherer::Step(Channel (&c)[3], int32_t direction, Lookup& lookup,
                                      uint8_t red, uint8_t green, uint8_t blue,
                                      uint8_t& matchedRed, uint8_t& matchedGreen,
                                      uint8_t& matchedBlue) {
  const int32_t r = ClampChannel(red + (*c[0].Cell + c[0].Carried + 8) / 16);
  const int32_t g = ClampChannel(green + (*c[1].Cell + c[1].Carried + 8) / 16);
  const int32_t b = ClampChannel(blue + (*c[2].Cell + c[2].Carried + 8) / 16);
  const uint8_t index =
      lookup.Match(uint8_t(r), uint8_t(g), uint8_t(b), matchedRed, matchedGreen, matchedBlue);
  const int32_t errors[3] = {r - matchedRed, g - matchedGreen, b - matchedBlue};
  for (int ch = 0; ch < 3; ++ch) {
    Channel& channel = c[ch];
    const int32_t e = errors[ch];
    if (e != 0) {
      *channel.Cell = channel.BelowPrevious + 3 * e;
      channel.BelowPrevious = channel.Below + 5 * e;
      channel.Below = e;
      channel.Carried = 7 * e;
    } else {
      // A pixel without error leaves the partial sums and its cell alone.
      channel.Carried = 0;
    }
    channel.Cell += direction;
  }
  return index;
}

uint8_t TFloydSteinbergDitherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue,
                                          uint8_t& matchedRed, uint8_t& matchedGreen,
                                          uint8_t& matchedBlue) {
  const uint8_t index = Step(FChannels, FDirection, *FLookup, red, green, blue, matchedRed,
                             matchedGreen, matchedBlue);
  StepColumn();
  return index;
}

template <class Lookup>
void TFloydSteinbergDitherer::WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices) {
  // The walk works on a local copy of the error state, which the compiler
  // can keep in registers: stores into the error row cannot touch it.
  Channel channels[3] = {FChannels[0], FChannels[1], FChannels[2]};
  const int32_t direction = FDirection, width = FWidth;
  uint8_t mr, mg, mb;
  int32_t x = FColumn;
  for (; x >= 0 && x < width; x += direction) {
    const uint8_t* px = bgr + 3 * x;
    indices[x] = Step(channels, direction, lookup, px[2], px[1], px[0], mr, mg, mb);
  }
  FColumn = x;
  for (int ch = 0; ch < 3; ++ch) FChannels[ch] = channels[ch];
}

void TFloydSteinbergDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  WithConcreteLookup(*FLookup, [&](auto& lookup) { WalkRow(lookup, bgr, indices); });
}

void TFloydSteinbergDitherer::EndRow() {
  for (Channel& channel : FChannels) {
    *channel.Cell = channel.BelowPrevious;
    channel.Carried = channel.Below = channel.BelowPrevious = 0;
  }
  TDitherEngine::EndRow();
  const size_t stride = size_t(FWidth) + 2;
  for (int ch = 0; ch < 3; ++ch)
    FChannels[ch].Cell = FErrors.data() + ch * stride + (FDirection > 0 ? 0 : FWidth + 1);
}

// ---------------------------------------------------------------------------
// 5 x 3 kernels: Stucki, Sierra, Jarvis-Judice-Ninke

T5by3Ditherer::T5by3Ditherer(int32_t width, TColorLookup* lookup)
    : TDitherEngine(width, lookup) {
  AllocateRows(FErrors, FRows, width);
}

uint8_t T5by3Ditherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                                uint8_t& matchedGreen, uint8_t& matchedBlue) {
  return KernelStep(FRows, FColumn, FDirection, FDivisor, *FLookup, red, green, blue, matchedRed,
                    matchedGreen, matchedBlue, [this](int32_t* const* cells, int32_t error) {
                      SpreadError(cells[0], cells[1], error, cells[2]);
                    });
}

template <class Self, int Divisor>
void T5by3Ditherer::MapRowAs(Self& self, const uint8_t* bgr, uint8_t* indices) {
  WithConcreteLookup(*FLookup, [&](auto& lookup) {
    uint8_t mr, mg, mb;
    while (FColumn >= 0 && FColumn < FWidth) {
      const int32_t x = FColumn;
      const uint8_t* px = bgr + 3 * x;
      indices[x] = KernelStep(FRows, FColumn, FDirection, Divisor, lookup, px[2], px[1], px[0],
                              mr, mg, mb, [&self](int32_t* const* cells, int32_t error) {
                                self.Self::SpreadError(cells[0], cells[1], error, cells[2]);
                              });
    }
  });
}

void T5by3Ditherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  TDitherEngine::MapRow(bgr, indices);  // through the virtual SpreadError
}

void T5by3Ditherer::EndRow() {
  TDitherEngine::EndRow();
  FTwiceDirection = 2 * FDirection;
  for (auto& rows : FRows) RotateRows(rows, FWidth, FDirection);
}

TStuckiDitherer::TStuckiDitherer(int32_t width, TColorLookup* lookup)
    : T5by3Ditherer(width, lookup) {
  FDivisor = 42;
}

void TStuckiDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  MapRowAs<TStuckiDitherer, 42>(*this, bgr, indices);
}

TSierraDitherer::TSierraDitherer(int32_t width, TColorLookup* lookup)
    : T5by3Ditherer(width, lookup) {
  FDivisor = 32;
}

void TSierraDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  MapRowAs<TSierraDitherer, 32>(*this, bgr, indices);
}

TJaJuNiDitherer::TJaJuNiDitherer(int32_t width, TColorLookup* lookup)
    : T5by3Ditherer(width, lookup) {
  FDivisor = 48;
}

void TJaJuNiDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  MapRowAs<TJaJuNiDitherer, 48>(*this, bgr, indices);
}

// ---------------------------------------------------------------------------
// Stevenson-Arce

TSteveArcheDitherer::TSteveArcheDitherer(int32_t width, TColorLookup* lookup)
    : TDitherEngine(width, lookup) {
  AllocateRows(FErrors, FRows, width);
}

template <class Lookup>
uint8_t TSteveArcheDitherer::Step(Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue,
                                  uint8_t& matchedRed, uint8_t& matchedGreen,
                                  uint8_t& matchedBlue) {
  const int32_t d = FDirection, d2 = FTwiceDirection, d3 = FThriceDirection;
  return KernelStep(FRows, FColumn, FDirection, 200, lookup, red, green, blue, matchedRed,
                    matchedGreen, matchedBlue, [=](int32_t* const* cells, int32_t e) {
                      int32_t* r0 = cells[0];
                      int32_t* r1 = cells[1];
                      int32_t* r2 = cells[2];
                      int32_t* r3 = cells[3];
                      r0[d2] += 32 * e;
                      r1[-d3] += 12 * e;
                      r1[-d] += 26 * e;
                      r1[d] += 30 * e;
                      r1[d3] += 16 * e;
                      r2[-d2] += 12 * e;
                      r2[0] += 26 * e;
                      r2[d2] += 12 * e;
                      r3[-d3] += 5 * e;
                      r3[-d] += 12 * e;
                      r3[d] += 12 * e;
                      r3[d3] += 5 * e;
                    });
}

uint8_t TSteveArcheDitherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue,
                                      uint8_t& matchedRed, uint8_t& matchedGreen,
                                      uint8_t& matchedBlue) {
  return Step(*FLookup, red, green, blue, matchedRed, matchedGreen, matchedBlue);
}

template <class Lookup>
void TSteveArcheDitherer::WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices) {
  uint8_t mr, mg, mb;
  while (FColumn >= 0 && FColumn < FWidth) {
    const int32_t x = FColumn;
    const uint8_t* px = bgr + 3 * x;
    indices[x] = Step(lookup, px[2], px[1], px[0], mr, mg, mb);
  }
}

void TSteveArcheDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  WithConcreteLookup(*FLookup, [&](auto& lookup) { WalkRow(lookup, bgr, indices); });
}

void TSteveArcheDitherer::EndRow() {
  TDitherEngine::EndRow();
  FTwiceDirection = 2 * FDirection;
  FThriceDirection = 3 * FDirection;
  for (auto& rows : FRows) RotateRows(rows, FWidth, FDirection);
}

// ---------------------------------------------------------------------------
// Burkes

TBurkesDitherer::TBurkesDitherer(int32_t width, TColorLookup* lookup)
    : TDitherEngine(width, lookup) {
  AllocateRows(FErrors, FRows, width);
}

template <class Lookup>
uint8_t TBurkesDitherer::Step(Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue,
                              uint8_t& matchedRed, uint8_t& matchedGreen, uint8_t& matchedBlue) {
  const int32_t d = FDirection, d2 = FTwiceDirection;
  return KernelStep(FRows, FColumn, FDirection, 32, lookup, red, green, blue, matchedRed,
                    matchedGreen, matchedBlue, [=](int32_t* const* cells, int32_t e) {
                      int32_t* r0 = cells[0];
                      int32_t* r1 = cells[1];
                      r0[d] += 8 * e;
                      r0[d2] += 4 * e;
                      r1[-d2] += 2 * e;
                      r1[-d] += 4 * e;
                      r1[0] += 8 * e;
                      r1[d] += 4 * e;
                      r1[d2] += 2 * e;
                    });
}

uint8_t TBurkesDitherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                                  uint8_t& matchedGreen, uint8_t& matchedBlue) {
  return Step(*FLookup, red, green, blue, matchedRed, matchedGreen, matchedBlue);
}

template <class Lookup>
void TBurkesDitherer::WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices) {
  uint8_t mr, mg, mb;
  while (FColumn >= 0 && FColumn < FWidth) {
    const int32_t x = FColumn;
    const uint8_t* px = bgr + 3 * x;
    indices[x] = Step(lookup, px[2], px[1], px[0], mr, mg, mb);
  }
}

void TBurkesDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  WithConcreteLookup(*FLookup, [&](auto& lookup) { WalkRow(lookup, bgr, indices); });
}

void TBurkesDitherer::EndRow() {
  TDitherEngine::EndRow();
  FTwiceDirection = 2 * FDirection;
  for (auto& rows : FRows) RotateRows(rows, FWidth, FDirection);
}
