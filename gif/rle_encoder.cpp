/*
 * Splits the pixel stream into runs of one value and sends each run the cheapest way: plain
 * repeats, a clear followed by growing run codes, or repeats of the longest run code the decoder
 * already holds. EmitPlain is the one path for data codes. It counts codes since the clear, widens
 * the code at GrowAt and clears at ClearAt, while run sequences lift ClearAt to RunCodeLimit so no
 * clear cuts them short.
 */
#include "gif/rle_encoder.h"

int64_t TRLEEncoder::IntSqrt(int64_t x) {
  if (x < 2) return x;
  int64_t r = 1;
  for (int64_t v = x; v > 0; v /= 4) r *= 2;  // 2^j, j = divisions by 4 until 0: r >= sqrt(x)
  for (;;) {
    // Stopping at n == r + 1 ends the swing between floor and floor plus one; x = 3 goes 2, 1,
    // then 2 and answers 1.
    const int64_t n = (r + x / r) / 2;
    if (n == r || n == r + 1) return r;
    r = n;
  }
}

int TRLEEncoder::CodesForRun(int64_t count, int64_t maxRun) {
  const int64_t full = maxRun * (maxRun + 1) / 2;
  int64_t cost = 0;
  if (full > 0 && count >= full) {
    cost += (count / full) * maxRun;
    count %= full;
  }
  if (count > 0) {
    // Smallest k with 1 + 2 + ... + k >= count; for count 7 that is k = 4, since 1 + 2 + 3 = 6
    // falls short.
    int64_t k = IntSqrt(count);
    while (k > 0 && k * (k + 1) >= 2 * count) --k;
    while (k * (k + 1) < 2 * count) ++k;
    cost += k;
  }
  return static_cast<int>(cost);
}

void TRLEEncoder::CompressPixels() {
  GrowStart = ClearCodeValue - 1;
  ClearStart = MinCodeSize <= 3 ? 9 : ClearCodeValue - 2;
  RunCodeLimit = CodeMask(12) - FirstFreeCode;

  EmitClear();
  Cursor = PixelData;
  RunPixel = -1;
  int64_t run = 0;
  do {
    const int c = TakePixel();
    if (run > 0 && c != RunPixel) {
      FlushRun(run);
      run = 0;
    }
    if (c == RunPixel) {
      ++run;
    } else {
      RunPixel = c;
      run = 1;
    }
  } while (NextPixel());
  FlushRun(run);
}

void TRLEEncoder::EmitClear() {
  GrowAt = GrowStart;
  ClearAt = ClearStart;
  CodesSinceClear = 0;
  TableRunMax = 0;
  TGIFEncoder::EmitClear();
  CodeSize = StartCodeSize;
}

void TRLEEncoder::EmitPlain(int code) {
  ClearPending = false;
  EmitCode(code);
  ++CodesSinceClear;
  if (CodesSinceClear >= GrowAt) {
    ++CodeSize;
    GrowAt += 1 << (CodeSize - 1);
  }
  if (CodesSinceClear >= ClearAt) EmitClear();
}

void TRLEEncoder::AllowFullTable() { ClearAt = RunCodeLimit; }

void TRLEEncoder::RestoreClearLimit() {
  ClearAt = ClearStart;
  if (CodesSinceClear >= ClearStart) EmitClear();
}

void TRLEEncoder::RunAfterClear(int64_t count) {
  AllowFullTable();
  TablePixel = RunPixel;
  int64_t k = 1;
  while (count > 0) {
    if (k == 1) {
      TableRunMax = 1;
      EmitPlain(RunPixel);
      count -= 1;
    } else if (k <= count) {
      TableRunMax = static_cast<int>(k);
      EmitPlain(static_cast<int>(FirstFreeCode + k - 2));
      count -= k;
    } else {
      // The partial code still makes the decoder add the next longer run, so the longest run held
      // grows by one.
      ++TableRunMax;
      EmitPlain(count == 1 ? RunPixel : static_cast<int>(FirstFreeCode + count - 2));
      break;
    }
    // A zero count means EmitPlain just cleared, so the sequence restarts from a plain pixel.
    k = CodesSinceClear == 0 ? 1 : k + 1;
  }
  RestoreClearLimit();
}

void TRLEEncoder::RunByRepeatOrClear(int64_t count) {
  // Example: a run of 10 costs 10 plain codes but 1 + 4 after a clear (runs 1, 2, 3, 4), so it
  // clears; a run of 3 costs 3 either way and is repeated plainly.
  if (count > CodesForRun(count, RunCodeLimit) + 1) {
    EmitClear();
    RunAfterClear(count);
  } else {
    for (int64_t i = 0; i < count; ++i) EmitPlain(RunPixel);
  }
}

void TRLEEncoder::RunFromTable(int64_t count) {
  int64_t repeats = count / TableRunMax;
  int64_t rest = count % TableRunMax;
  int64_t extra = rest > 0 ? 1 : 0;
  if (CodesSinceClear + repeats + extra > RunCodeLimit) {
    repeats = RunCodeLimit - CodesSinceClear;
    rest = count - repeats * TableRunMax;
    extra = CodesForRun(rest, RunCodeLimit) + 1;
  }
  // Example: with runs up to 4 held, a run of 10 takes two run-4 codes and one run-2 code, 3 in
  // all, against 1 + 4 after a clear, so the table is reused.
  if (CodesForRun(count, RunCodeLimit) + 1 < repeats + extra) {
    EmitClear();
    RunAfterClear(count);
    return;
  }
  AllowFullTable();
  const int runCode = FirstFreeCode + TableRunMax - 2;
  for (int64_t i = 0; i < repeats; ++i) EmitPlain(runCode);
  if (rest > 0) {
    if (ClearPending)
      RunAfterClear(rest);
    else
      EmitPlain(rest == 1 ? RunPixel : static_cast<int>(FirstFreeCode + rest - 2));
  }
  RestoreClearLimit();
}

void TRLEEncoder::FlushRun(int64_t count) {
  if (count == 1)
    EmitPlain(RunPixel);
  else if (ClearPending)
    RunAfterClear(count);
  else if (TableRunMax > 1 && TablePixel == RunPixel)
    RunFromTable(count);
  else
    RunByRepeatOrClear(count);
}
