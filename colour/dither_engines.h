// Dithering engines: turn the pixels of one picture, fed row by row in
// serpentine order (even rows left to right, odd rows right to left), into
// palette indices through a colour lookup. The base engine maps each pixel
// to its nearest colour; the error-diffusion engines first add a share of
// the errors earlier pixels made, then map, then spread the new error onto
// pixels not yet visited.
//
// Errors are kept per channel in rows of 32-bit cells scaled by the engine's
// divisor, with guard cells at both ends of each row so that the kernels
// need no bounds checks. Divisions truncate toward zero.
//
// Calling order: for each row from the top, visit pixels from Column() while
// 0 <= Column() < width (each MapPixel moves the column by Direction()), then
// call EndRow(). MapRow does the visiting for a whole row at once.
//
// Thread rule: one engine serves one picture on one thread; its lookup is
// not shared while it runs.
#pragma once

#include <cstdint>
#include <vector>

class TColorLookup;

class TDitherEngine {
 public:
  // The lookup is not owned and must outlive the engine.
  TDitherEngine(int32_t width, TColorLookup* lookup);
  virtual ~TDitherEngine() = default;
  TDitherEngine(const TDitherEngine&) = delete;
  TDitherEngine& operator=(const TDitherEngine&) = delete;

  // Index of the pixel's palette entry; the entry's colour is handed back
  // through the out-parameters. Moves the column by the direction.
  virtual uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                           uint8_t& matchedGreen, uint8_t& matchedBlue);
  // Ends a row: reverses the direction and puts the column on the first
  // pixel of the next row.
  virtual void EndRow();
  // Visits the rest of the current row: reads the pixel at each column from
  // `bgr` (3 bytes a pixel: blue, green, red) and stores its index at the
  // same column of `indices`. Does not end the row. Same results as calling
  // MapPixel for each pixel, without a virtual call per pixel.
  virtual void MapRow(const uint8_t* bgr, uint8_t* indices);

  // Passes over one pixel without mapping it and without moving any error
  // cell (the renderer skips transparent pixels this way).
  void StepColumn() { FColumn += FDirection; }

  int32_t Column() const { return FColumn; }
  int32_t Direction() const { return FDirection; }
  int32_t Width() const { return FWidth; }

 protected:
  int32_t FDirection = 1;
  int32_t FColumn = 0;
  TColorLookup* FLookup;
  int32_t FWidth;
};

namespace colour_detail {

// Error rows of one channel of a multi-row kernel engine: Rows buffers of
// width + 2 * Guard cells (current row first) and a cell pointer into each.
// Pixel x uses cell x + Guard.
template <int Rows, int Guard>
struct KernelErrorRows {
  int32_t* Row[Rows];
  int32_t* Cell[Rows];
};

// One weight of an error-diffusion kernel: Weight times the error goes to
// the pixel Offset steps along the walk (+1 the next pixel, -1 the previous
// one) in row Row (0 the current row, 1 the next, and so on).
struct KernelTap {
  int32_t Row;
  int32_t Offset;
  int32_t Weight;
};

// A kernel as data; the divisor is the sum of the weights.
template <int TapCount>
struct DiffusionKernel {
  int32_t Divisor;
  KernelTap Taps[TapCount];

  // Rows the kernel reaches, the current one included.
  constexpr int Rows() const {
    int rows = 0;
    for (const KernelTap& tap : Taps) rows = tap.Row + 1 > rows ? tap.Row + 1 : rows;
    return rows;
  }
  // Cells past each end of a row that the kernel can reach: the guard.
  constexpr int Reach() const {
    int reach = 0;
    for (const KernelTap& tap : Taps) {
      const int distance = tap.Offset < 0 ? -tap.Offset : tap.Offset;
      reach = distance > reach ? distance : reach;
    }
    return reach;
  }
};

inline constexpr DiffusionKernel<12> kStuckiKernel = {
    42,
    {{0, 1, 8}, {0, 2, 4},                                      //
     {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},  //
     {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}};

inline constexpr DiffusionKernel<10> kSierraKernel = {
    32,
    {{0, 1, 5}, {0, 2, 3},                                      //
     {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},  //
     {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}};

// Jarvis, Judice and Ninke.
inline constexpr DiffusionKernel<12> kJaJuNiKernel = {
    48,
    {{0, 1, 7}, {0, 2, 5},                                      //
     {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},  //
     {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}};

inline constexpr DiffusionKernel<7> kBurkesKernel = {
    32,
    {{0, 1, 8}, {0, 2, 4},  //
     {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}};

// Stevenson and Arce, in two-hundredths.
inline constexpr DiffusionKernel<12> kSteveArcheKernel = {
    200,
    {{0, 2, 32},                                      //
     {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},  //
     {2, -2, 12}, {2, 0, 26}, {2, 2, 12},               //
     {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}};

}  // namespace colour_detail

// Floyd-Steinberg in sixteenths: 7 to the next pixel of the row, and 3, 5
// and 1 to the pixels below-behind, below and below-ahead in the next row.
// Two error rows of width + 2 cells (a guard cell at each end), a cell
// holding the three channels: pixel x uses cell x + 1.
//
// The spread is limited where it would only add noise: an error small
// enough that the palette already serves the pixel well (squared length at
// most the dead zone) is not spread. In a flat area of such a colour,
// spreading it would only scatter pixels of the neighbouring entries; on a
// smooth ramp where the palette is dense it also costs bytes for nothing.
class TFloydSteinbergDitherer final : public TDitherEngine {
 public:
  // Errors of up to 8 levels on every channel stay put. Measured on grainy
  // and clean natural clips against per-frame palettes of peers: where the
  // refined palette is that dense, spreading costs fidelity and bytes for
  // little the eye gains; sparser parts of the palette are still dithered.
  static constexpr int32_t kDeadZone = 3 * 8 * 8;
  // With a table fitted to the picture (its entries lie around every colour
  // the picture has), a spread error is best kept to 8 levels a channel.
  // Where the nearest entries lie far apart (sparse parts of the table,
  // colours beyond its hull) a whole error makes speckles of distant colours
  // that the eye sees as noise the picture does not have, and errors that
  // cannot be paid off pile up into smears. Measured on grainy, clean and
  // camera clips: higher PSNR and butteraugli at once. A fixed table (black
  // and white, web colours) needs its errors whole: nothing else renders the
  // colours between its entries.
  static constexpr int32_t kFittedErrorLimit = 8;
  static constexpr int32_t kWholeErrors = 255;
  // A plain pixel (see SetPlainPixels) is shown undithered when its nearest
  // entry lies within 16 levels on every channel (squared length at most
  // this): a flat area then keeps one colour, a little off at most, instead
  // of a noise of two. Farther, the table is too coarse for the colour and
  // only dithering keeps it.
  static constexpr int32_t kPlainReach = 3 * 16 * 16;

  // The dead zone and errors spread whole.
  TFloydSteinbergDitherer(int32_t width, TColorLookup* lookup);
  // deadZone: errors whose squared length is at most this are not spread;
  // -1 spreads every error. errorLimit: the most of an error spread on each
  // channel (kFittedErrorLimit, or kWholeErrors).
  TFloydSteinbergDitherer(int32_t width, TColorLookup* lookup, int32_t deadZone,
                          int32_t errorLimit = kWholeErrors);

  // Marks the pixels of the rows to come that are shown by their nearest
  // colour, undithered, where that colour is near (kPlainReach): they take
  // no error from their neighbours and pass none on, so a flat area or text
  // (see colour/screen_areas.h) stays free of dither noise while the natural
  // areas around it are dithered. `plain`
  // holds one flag a pixel of the row (non-zero: undithered), is read by the
  // next MapPixel and MapRow calls and must stay valid until replaced;
  // null (the start) dithers every pixel.
  void SetPlainPixels(const uint8_t* plain) { FPlain = plain; }

  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;

 private:
  // The errors of one pixel, red, green, blue and a lane kept at 0, as one
  // vector: each step updates its three channels at once.
  using Cell = int32_t __attribute__((vector_size(16)));
  struct Walk {
    Cell* Current;  // the pixel's cell in this row's errors
    Cell* Next;     // the pixel's cell in the next row's errors
    Cell Carried;   // the error the previous pixel passed along the row
  };
  template <class Lookup>
  static uint8_t Step(Walk& walk, int32_t direction, int32_t deadZone, int32_t errorLimit, bool plain,
                      Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                      uint8_t& matchedGreen, uint8_t& matchedBlue);
  template <bool WithPlain, class Lookup>
  void WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices);

  std::vector<Cell> FErrors;  // two rows of width + 2 cells
  Cell* FRows[2];             // this row's errors, the next row's
  Walk FWalk;
  int32_t FDeadZone;
  int32_t FErrorLimit;
  const uint8_t* FPlain = nullptr;  // the caller's flags for the current row
};

// Error diffusion over the current row and the two below, 5 cells wide.
// Pixel x uses cell x + 2 of rows of width + 4 cells. MapPixel spreads
// through the virtual SpreadError and divides by FDivisor, which each
// subclass sets; MapRow of the subclasses uses their kernel directly.
class T5by3Ditherer : public TDitherEngine {
 public:
  T5by3Ditherer(int32_t width, TColorLookup* lookup);
  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  // Adds the error times each kernel weight into the cells around the given
  // cells of the current, next and after-next rows.
  virtual void SpreadError(int32_t* current, int32_t* next, int32_t error,
                           int32_t* afterNext) = 0;

 protected:
  std::vector<int32_t> FErrors;
  colour_detail::KernelErrorRows<3, 2> FRows[3];
  int32_t FDivisor = 1;
};

// A 5 x 3 engine with the given kernel.
template <const auto& Kernel>
class T5by3KernelDitherer : public T5by3Ditherer {
  static_assert(Kernel.Rows() == 3 && Kernel.Reach() == 2, "not a 5 x 3 kernel");

 public:
  T5by3KernelDitherer(int32_t width, TColorLookup* lookup);
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;
  void SpreadError(int32_t* current, int32_t* next, int32_t error, int32_t* afterNext) override;
};

class TStuckiDitherer final : public T5by3KernelDitherer<colour_detail::kStuckiKernel> {
 public:
  using T5by3KernelDitherer::T5by3KernelDitherer;
};

class TSierraDitherer final : public T5by3KernelDitherer<colour_detail::kSierraKernel> {
 public:
  using T5by3KernelDitherer::T5by3KernelDitherer;
};

class TJaJuNiDitherer final : public T5by3KernelDitherer<colour_detail::kJaJuNiKernel> {
 public:
  using T5by3KernelDitherer::T5by3KernelDitherer;
};

// An error-diffusion engine with the given kernel and as many error rows a
// channel as the kernel reaches. Pixel x uses cell x + reach of rows of
// width + 2 * reach cells.
template <const auto& Kernel>
class TKernelDitherer : public TDitherEngine {
 public:
  TKernelDitherer(int32_t width, TColorLookup* lookup);
  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;

 private:
  std::vector<int32_t> FErrors;
  colour_detail::KernelErrorRows<Kernel.Rows(), Kernel.Reach()> FRows[3];
};

// Stevenson-Arce: four rows, 7 cells wide.
class TSteveArcheDitherer final : public TKernelDitherer<colour_detail::kSteveArcheKernel> {
 public:
  using TKernelDitherer::TKernelDitherer;
};

// Burkes: two rows, 5 cells wide.
class TBurkesDitherer final : public TKernelDitherer<colour_detail::kBurkesKernel> {
 public:
  using TKernelDitherer::TKernelDitherer;
};

// Instantiated once, in dither_engines.cpp.
extern template class T5by3KernelDitherer<colour_detail::kStuckiKernel>;
extern template class T5by3KernelDitherer<colour_detail::kSierraKernel>;
extern template class T5by3KernelDitherer<colour_detail::kJaJuNiKernel>;
extern template class TKernelDitherer<colour_detail::kSteveArcheKernel>;
extern template class TKernelDitherer<colour_detail::kBurkesKernel>;
