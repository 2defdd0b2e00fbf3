#include "colour/dither_engines.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Adds the error times each weight of the kernel into the cells it reaches;
// `cells` holds the pixel's cell in each row. The taps unroll at compile time.
template <const auto& Kernel>
struct Diffuser {
  int32_t Direction;
  void operator()(int32_t* const* cells, int32_t error) const {
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((cells[Kernel.Taps[I].Row][Kernel.Taps[I].Offset * Direction] +=
        Kernel.Taps[I].Weight * error),
       ...);
    }(std::make_index_sequence<std::size(Kernel.Taps)>());
  }
};

// One pixel of a multi-row kernel engine: correct each channel by its
// accumulated error, match, spread the new errors and move every cell
// pointer along the walk. The caller steps the column.
template <class Lookup, int Rows, int Guard, class Spread>
uint8_t KernelStep(KernelErrorRows<Rows, Guard> (&rows)[3], int32_t direction, int32_t divisor,
                   Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue,
                   uint8_t& matchedRed, uint8_t& matchedGreen, uint8_t& matchedBlue,
                   Spread&& spread) {
  const int32_t half = divisor / 2;
  const int32_t r = ClampChannel(red + (*rows[0].Cell[0] + half) / divisor);
  const int32_t g = ClampChannel(green + (*rows[1].Cell[0] + half) / divisor);
  const int32_t b = ClampChannel(blue + (*rows[2].Cell[0] + half) / divisor);
  const uint8_t index = lookup.Match(uint8_t(r), uint8_t(g), uint8_t(b), matchedRed,
                                     matchedGreen, matchedBlue);
  const int32_t errors[3] = {r - matchedRed, g - matchedGreen, b - matchedBlue};
  for (int ch = 0; ch < 3; ++ch) {
    if (errors[ch] != 0) spread(rows[ch].Cell, errors[ch]);
    for (int k = 0; k < Rows; ++k) rows[ch].Cell[k] += direction;
  }
  return index;
}

// Maps the rest of the row with the kernel, without a virtual call a pixel.
// The walk keeps the column in a local, which stores into the error rows
// cannot touch.
template <const auto& Kernel, int Rows, int Guard>
void WalkKernelRow(TColorLookup& anyLookup, KernelErrorRows<Rows, Guard> (&rows)[3],
                   int32_t& column, int32_t direction, int32_t width, const uint8_t* bgr,
                   uint8_t* indices) {
  static_assert(Kernel.Rows() == Rows && Kernel.Reach() == Guard);
  WithConcreteLookup(anyLookup, [&](auto& lookup) {
    uint8_t mr, mg, mb;
    int32_t x = column;
    for (; x >= 0 && x < width; x += direction) {
      const uint8_t* px = bgr + 3 * x;
      indices[x] = KernelStep(rows, direction, Kernel.Divisor, lookup, px[2], px[1], px[0], mr,
                              mg, mb, Diffuser<Kernel>{direction});
    }
    column = x;
  });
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
  if (auto* fast = dynamic_cast<TFastColorLookup*>(FLookup)) {
    // Each pixel's index depends on its colour alone: the rest of the row
    // in either direction is one span.
    if (FColumn < 0 || FColumn >= FWidth) return;
    const int32_t first = FDirection > 0 ? FColumn : 0, last = FDirection > 0 ? FWidth - 1 : FColumn;
    fast->MatchRow(bgr + 3 * first, last - first + 1, indices + first);
    FColumn = FDirection > 0 ? FWidth : -1;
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
    : TFloydSteinbergDitherer(width, lookup, kDeadZone, kWholeErrors) {}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int32_t width, TColorLookup* lookup,
                                                 int32_t deadZone, int32_t errorLimit)
    : TDitherEngine(width, lookup), FDeadZone(deadZone), FErrorLimit(errorLimit) {
  const size_t stride = size_t(width) + 2;
  FErrors.assign(2 * stride, Cell{});
  FRows[0] = FErrors.data();
  FRows[1] = FErrors.data() + stride;
  FWalk = {FRows[0] + 1, FRows[1] + 1, Cell{}};
}

// One pixel: correct each channel by the errors reaching it, match, then
// spread the new error, limited on each channel, unless it lies in the dead
// zone: 7/16 carried to the next pixel of the row, 3/16, 5/16 and 1/16 to the
// pixels behind, under and ahead of it in the next row.
namespace {

// Errors lie within -255..255 and the fourth lane is 0. SSE2 has no 32-bit
// multiply, so the squares are summed from 16-bit lanes there.
template <class Cell>
int32_t SquaredLength(Cell errors) {
#if defined(__SSE2__)
  const __m128i narrow = _mm_packs_epi32(__m128i(errors), __m128i(errors));
  const __m128i pairs = _mm_madd_epi16(narrow, narrow);  // e0² + e1², e2² + e3², ...
  return _mm_cvtsi128_si32(pairs) + _mm_cvtsi128_si32(_mm_srli_si128(pairs, 4));
#else
  const Cell squares = errors * errors;
  return squares[0] + squares[1] + squares[2];
#endif
}

// Each channel of the errors (within -255..255) limited to -limit..limit
// (0 <= limit <= 255), in 16-bit lanes: SSE2 has their minimum and maximum.
template <class Cell>
Cell LimitChannels(Cell errors, int32_t limit) {
#if defined(__SSE2__)
  __m128i narrow = _mm_packs_epi32(__m128i(errors), __m128i(errors));
  narrow = _mm_max_epi16(narrow, _mm_set1_epi16(int16_t(-limit)));
  narrow = _mm_min_epi16(narrow, _mm_set1_epi16(int16_t(limit)));
  return Cell(_mm_srai_epi32(_mm_unpacklo_epi16(narrow, narrow), 16));
#else
  errors = errors < -limit ? -limit : errors;
  return errors > limit ? limit : errors;
#endif
}

// Matches a colour (channels within 0..255) and gives the entry's channels.
template <class Cell, class Lookup>
uint8_t MatchCell(Lookup& lookup, Cell colour, Cell& matched) {
  uint8_t red, green, blue;
  const uint8_t index = lookup.Match(uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), red, green, blue);
  matched = Cell{red, green, blue, 0};
  return index;
}

#if defined(__SSE2__)
// The nearest entry without leaving the vector: the channels, turned to
// blue, green, red and packed to bytes, read as one 0x00RRGGBB word, and
// the entry's channels come as a ready cell. The walk's time goes into this
// chain, pixel after pixel.
template <class Cell>
uint8_t MatchCell(TFastColorLookup& lookup, Cell colour, Cell& matched) {
  const __m128i bgr = _mm_shuffle_epi32(__m128i(colour), _MM_SHUFFLE(3, 0, 1, 2));
  const __m128i words = _mm_packs_epi32(bgr, bgr);
  const int32_t index = lookup.FindColour(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))));
  matched = Cell(_mm_load_si128(reinterpret_cast<const __m128i*>(lookup.Channels(index))));
  return uint8_t(index);
}
#endif

// Each channel limited to 0..255.
template <class Cell>
Cell ClampChannels(Cell value) {
#if defined(__SSE2__)
  const __m128i words = _mm_packs_epi32(__m128i(value), __m128i(value));
  const __m128i bytes = _mm_packus_epi16(words, words);
  const __m128i zero = _mm_setzero_si128();
  return Cell(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
#else
  value = value < 0 ? 0 : value;
  return value > 255 ? 255 : value;
#endif
}

}  // namespace

// A plain pixel that its nearest entry serves within the plain reach is shown
// by that entry and spreads nothing: the errors that reached it are dropped.
// Farther from every entry (a black and white table, say) it is dithered as
// any other pixel, since its nearest colour alone would lose it.
// Inlined into the row walk: a call a pixel costs more than the step.
template <class Lookup>
inline __attribute__((always_inline)) uint8_t TFloydSteinbergDitherer::Step(Walk& walk, int32_t direction, int32_t deadZone, int32_t errorLimit,
                                      bool plain, Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue,
                                      uint8_t& matchedRed, uint8_t& matchedGreen, uint8_t& matchedBlue) {
  const Cell input = {red, green, blue, 0};
  Cell errors, matched;
  uint8_t index = 0;
  bool shown_plain = false;
  if (plain) {
    index = MatchCell(lookup, input, matched);
    errors = input - matched;
    shown_plain = SquaredLength(errors) <= kPlainReach;
  }
  if (shown_plain) {
    errors = Cell{};
  } else {
    // Division truncates toward zero, as on each channel alone.
    const Cell corrected = ClampChannels(input + (*walk.Current + walk.Carried + 8) / 16);
    index = MatchCell(lookup, corrected, matched);
    errors = corrected - matched;
    if (SquaredLength(errors) <= deadZone) errors = Cell{};
    errors = LimitChannels(errors, errorLimit);
  }
  matchedRed = uint8_t(matched[0]);
  matchedGreen = uint8_t(matched[1]);
  matchedBlue = uint8_t(matched[2]);
  const Cell twice = errors + errors;
  walk.Carried = (twice + twice) + (twice + twice) - errors;  // 7 e
  walk.Next[-direction] += twice + errors;                    // 3 e
  walk.Next[0] += (twice + twice) + errors;                   // 5 e
  walk.Next[direction] += errors;
  walk.Current += direction;
  walk.Next += direction;
  return index;
}

uint8_t TFloydSteinbergDitherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue,
                                          uint8_t& matchedRed, uint8_t& matchedGreen,
                                          uint8_t& matchedBlue) {
  const bool plain = FPlain != nullptr && FPlain[FColumn] != 0;
  const uint8_t index = Step(FWalk, FDirection, FDeadZone, FErrorLimit, plain, *FLookup, red, green, blue,
                             matchedRed, matchedGreen, matchedBlue);
  StepColumn();
  return index;
}

template <bool WithPlain, class Lookup>
void TFloydSteinbergDitherer::WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices) {
  // The walk works on a local copy of the error state, which the compiler
  // can keep in registers: stores into the error rows cannot touch it.
  Walk walk = FWalk;
  const int32_t direction = FDirection, width = FWidth;
  const int32_t deadZone = FDeadZone, errorLimit = FErrorLimit;
  const uint8_t* plain = FPlain;
  uint8_t mr, mg, mb;
  int32_t x = FColumn;
  for (; x >= 0 && x < width; x += direction) {
    const uint8_t* px = bgr + 3 * x;
    indices[x] = Step(walk, direction, deadZone, errorLimit, WithPlain && plain[x] != 0, lookup, px[2], px[1],
                      px[0], mr, mg, mb);
  }
  FColumn = x;
  FWalk = walk;
}

void TFloydSteinbergDitherer::MapRow(const uint8_t* bgr, uint8_t* indices) {
  WithConcreteLookup(*FLookup, [&](auto& lookup) {
    if (FPlain)
      WalkRow<true>(lookup, bgr, indices);
    else
      WalkRow<false>(lookup, bgr, indices);
  });
}

// The next row's errors become the current ones; the finished row is
// cleared and takes the next row's place.
void TFloydSteinbergDitherer::EndRow() {
  TDitherEngine::EndRow();
  const size_t stride = size_t(FWidth) + 2;
  const int32_t first = FDirection > 0 ? 1 : FWidth;
  std::swap(FRows[0], FRows[1]);
  std::fill(FRows[1], FRows[1] + stride, Cell{});
  FWalk = {FRows[0] + first, FRows[1] + first, Cell{}};
}

// ---------------------------------------------------------------------------
// 5 x 3 kernels: Stucki, Sierra, Jarvis-Judice-Ninke

T5by3Ditherer::T5by3Ditherer(int32_t width, TColorLookup* lookup)
    : TDitherEngine(width, lookup) {
  AllocateRows(FErrors, FRows, width);
}

uint8_t T5by3Ditherer::MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                                uint8_t& matchedGreen, uint8_t& matchedBlue) {
  const uint8_t index =
      KernelStep(FRows, FDirection, FDivisor, *FLookup, red, green, blue, matchedRed,
                 matchedGreen, matchedBlue, [this](int32_t* const* cells, int32_t error) {
                   SpreadError(cells[0], cells[1], error, cells[2]);
                 });
  StepColumn();
  return index;
}

void T5by3Ditherer::EndRow() {
  TDitherEngine::EndRow();
  for (auto& rows : FRows) RotateRows(rows, FWidth, FDirection);
}

template <const auto& Kernel>
T5by3KernelDitherer<Kernel>::T5by3KernelDitherer(int32_t width, TColorLookup* lookup)
    : T5by3Ditherer(width, lookup) {
  FDivisor = Kernel.Divisor;
}

template <const auto& Kernel>
void T5by3KernelDitherer<Kernel>::SpreadError(int32_t* current, int32_t* next, int32_t error,
                                              int32_t* afterNext) {
  int32_t* const cells[3] = {current, next, afterNext};
  Diffuser<Kernel>{FDirection}(cells, error);
}

template <const auto& Kernel>
void T5by3KernelDitherer<Kernel>::MapRow(const uint8_t* bgr, uint8_t* indices) {
  WalkKernelRow<Kernel>(*FLookup, FRows, FColumn, FDirection, FWidth, bgr, indices);
}

template class T5by3KernelDitherer<colour_detail::kStuckiKernel>;
template class T5by3KernelDitherer<colour_detail::kSierraKernel>;
template class T5by3KernelDitherer<colour_detail::kJaJuNiKernel>;

// ---------------------------------------------------------------------------
// Other kernels: Stevenson-Arce, Burkes

template <const auto& Kernel>
TKernelDitherer<Kernel>::TKernelDitherer(int32_t width, TColorLookup* lookup)
    : TDitherEngine(width, lookup) {
  AllocateRows(FErrors, FRows, width);
}

template <const auto& Kernel>
uint8_t TKernelDitherer<Kernel>::MapPixel(uint8_t red, uint8_t green, uint8_t blue,
                                          uint8_t& matchedRed, uint8_t& matchedGreen,
                                          uint8_t& matchedBlue) {
  const uint8_t index = KernelStep(FRows, FDirection, Kernel.Divisor, *FLookup, red, green, blue,
                                   matchedRed, matchedGreen, matchedBlue,
                                   Diffuser<Kernel>{FDirection});
  StepColumn();
  return index;
}

template <const auto& Kernel>
void TKernelDitherer<Kernel>::MapRow(const uint8_t* bgr, uint8_t* indices) {
  WalkKernelRow<Kernel>(*FLookup, FRows, FColumn, FDirection, FWidth, bgr, indices);
}

template <const auto& Kernel>
void TKernelDitherer<Kernel>::EndRow() {
  TDitherEngine::EndRow();
  for (auto& rows : FRows) RotateRows(rows, FWidth, FDirection);
}

template class TKernelDitherer<colour_detail::kSteveArcheKernel>;
template class TKernelDitherer<colour_detail::kBurkesKernel>;
