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

}  // namespace colour_detail

// Floyd-Steinberg in sixteenths: 7 to the next pixel of the row, 3, 5 and 1
// into the next row. One error row a channel of width + 2 cells: pixel x
// uses cell x in a left-to-right row and cell x + 2 in a right-to-left row.
// A pixel whose error is zero clears the carried error and leaves its cell
// and the partial sums for the next row as they were.
class TFloydSteinbergDitherer final : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int32_t width, TColorLookup* lookup);
  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;

 private:
  struct Channel {
    int32_t* Cell;
    int32_t Carried = 0;
    int32_t Below = 0;
    int32_t BelowPrevious = 0;
  };
  template <class Lookup>
  static uint8_t Step(Channel (&channels)[3], int32_t direction, Lookup& lookup, uint8_t red,
                      uint8_t green, uint8_t blue, uint8_t& matchedRed, uint8_t& matchedGreen,
                      uint8_t& matchedBlue);
  template <class Lookup>
  void WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices);

  std::vector<int32_t> FErrors;  // three rows of width + 2 cells: red, green, blue
  Channel FChannels[3];
};

// Error diffusion over the current row and the two below, 5 cells wide.
// Pixel x uses cell x + 2 of rows of width + 4 cells.
class T5by3Ditherer : public TDitherEngine {
 public:
  T5by3Ditherer(int32_t width, TColorLookup* lookup);
  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;
  // Adds the error times each kernel weight into the cells around the given
  // cells of the current, next and after-next rows.
  virtual void SpreadError(int32_t* current, int32_t* next, int32_t error,
                           int32_t* afterNext) = 0;

 protected:
  template <class Self, int Divisor>
  void MapRowAs(Self& self, const uint8_t* bgr, uint8_t* indices);

  std::vector<int32_t> FErrors;
  colour_detail::KernelErrorRows<3, 2> FRows[3];
  int32_t FTwiceDirection = 2;
  int32_t FDivisor = 1;
};

class TStuckiDitherer final : public T5by3Ditherer {
 public:
  TStuckiDitherer(int32_t width, TColorLookup* lookup);
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;
  void SpreadError(int32_t* current, int32_t* next, int32_t error, int32_t* afterNext) override {
    const int32_t d = FDirection, d2 = FTwiceDirection;
    current[d] += 8 * error;
    current[d2] += 4 * error;
    next[-d2] += 2 * error;
    next[-d] += 4 * error;
    next[0] += 8 * error;
    next[d] += 4 * error;
    next[d2] += 2 * error;
    afterNext[-d2] += error;
    afterNext[-d] += 2 * error;
    afterNext[0] += 4 * error;
    afterNext[d] += 2 * error;
    afterNext[d2] += error;
  }
};

class TSierraDitherer final : public T5by3Ditherer {
 public:
  TSierraDitherer(int32_t width, TColorLookup* lookup);
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;
  void SpreadError(int32_t* current, int32_t* next, int32_t error, int32_t* afterNext) override {
    const int32_t d = FDirection, d2 = FTwiceDirection;
    current[d] += 5 * error;
    current[d2] += 3 * error;
    next[-d2] += 2 * error;
    next[-d] += 4 * error;
    next[0] += 5 * error;
    next[d] += 4 * error;
    next[d2] += 2 * error;
    afterNext[-d] += 2 * error;
    afterNext[0] += 3 * error;
    afterNext[d] += 2 * error;
  }
};

// Jarvis, Judice and Ninke.
class TJaJuNiDitherer final : public T5by3Ditherer {
 public:
  TJaJuNiDitherer(int32_t width, TColorLookup* lookup);
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;
  void SpreadError(int32_t* current, int32_t* next, int32_t error, int32_t* afterNext) override {
    const int32_t d = FDirection, d2 = FTwiceDirection;
    current[d] += 7 * error;
    current[d2] += 5 * error;
    next[-d2] += 3 * error;
    next[-d] += 5 * error;
    next[0] += 7 * error;
    next[d] += 5 * error;
    next[d2] += 3 * error;
    afterNext[-d2] += error;
    afterNext[-d] += 3 * error;
    afterNext[0] += 5 * error;
    afterNext[d] += 3 * error;
    afterNext[d2] += error;
  }
};

// Stevenson-Arce: four rows, 7 cells wide, in two-hundredths. Pixel x uses
// cell x + 3 of rows of width + 6 cells.
class TSteveArcheDitherer final : public TDitherEngine {
 public:
  TSteveArcheDitherer(int32_t width, TColorLookup* lookup);
  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;

 private:
  template <class Lookup>
  void WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices);
  template <class Lookup>
  uint8_t Step(Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
               uint8_t& matchedGreen, uint8_t& matchedBlue);

  std::vector<int32_t> FErrors;
  colour_detail::KernelErrorRows<4, 3> FRows[3];
  int32_t FTwiceDirection = 2;
  int32_t FThriceDirection = 3;
};

// Burkes: two rows, 5 cells wide, in thirty-seconds. Pixel x uses cell x + 2
// of rows of width + 4 cells.
class TBurkesDitherer final : public TDitherEngine {
 public:
  TBurkesDitherer(int32_t width, TColorLookup* lookup);
  uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
                   uint8_t& matchedGreen, uint8_t& matchedBlue) override;
  void EndRow() override;
  void MapRow(const uint8_t* bgr, uint8_t* indices) override;

 private:
  template <class Lookup>
  void WalkRow(Lookup& lookup, const uint8_t* bgr, uint8_t* indices);
  template <class Lookup>
  uint8_t Step(Lookup& lookup, uint8_t red, uint8_t green, uint8_t blue, uint8_t& matchedRed,
               uint8_t& matchedGreen, uint8_t& matchedBlue);

  std::vector<int32_t> FErrors;
  colour_detail::KernelErrorRows<2, 2> FRows[3];
  int32_t FTwiceDirection = 2;
};
