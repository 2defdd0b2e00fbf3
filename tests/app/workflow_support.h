// Helpers of the workflow tests: frame numbers of pictures made from the
// test clips, and a frame folder of drawn frames for the frame page.
#pragma once

#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "tests/app/controls.h"
#include "app/bitmap_image.h"
#include "app/form1.h"
#include "capture/frame_files.h"
#include "platform/bitmap.h"
#include "tests/gif/giflib_oracle.h"
#include "tests/platform/media/clip_maker.h"

// The clip frame number shown in a bitmap (-1 when it cannot be read).
inline int FrameNumberOf(const TBitmap& bitmap) {
  const QImage image = BitmapToImage(bitmap);
  return test_clips::ReadFrameNumber(image.constBits(), static_cast<int>(image.bytesPerLine()), image.width(),
                                     image.height());
}

inline int FrameNumberOfFile(const std::string& jpeg) {
  TBitmap frame;
  ReadFrameFile(jpeg, frame);
  return FrameNumberOf(frame);
}

// The clip frame number the picture shows after each frame decoded by giflib,
// each frame drawn over the ones before: frames after the first may hold only
// their changed rectangle, with transparent pixels letting the picture through.
inline std::vector<int> FrameNumbersShown(const GiflibImage& image) {
  std::vector<int> numbers;
  for (const GiflibPicture& picture : ShownAfterEachFrame(image)) {
    const std::vector<uint8_t> bgr = BgrOf(picture);
    numbers.push_back(test_clips::ReadFrameNumber(bgr.data(), image.width * 3, image.width, image.height));
  }
  return numbers;
}

// A 160 x 120 frame: a grey ramp with a coloured block whose place depends on `n`.
inline void DrawFrame(int n, TBitmap& frame) {
  frame.SetPixelFormat(pf24bit);
  frame.SetSize(160, 120);
  for (int y = 0; y < 120; ++y) {
    auto* row = static_cast<uint8_t*>(frame.ScanLine(y));
    for (int x = 0; x < 160; ++x) {
      const bool block = x >= 10 * n && x < 10 * n + 30 && y >= 40 && y < 80;
      row[3 * x] = block ? 40 : static_cast<uint8_t>(x + y);
      row[3 * x + 1] = block ? 200 : static_cast<uint8_t>(x + y);
      row[3 * x + 2] = block ? 90 : static_cast<uint8_t>(x + y);
    }
  }
}

// Lists `count` drawn frames on the frame page as a capture would, without a
// video, and enables the page's buttons.
inline void ListDrawnFrames(TForm1& form, int count) {
  TBitmap frame;
  for (int n = 1; n <= count; ++n) {
    DrawFrame(n, frame);
    WriteFrameFile(frame, form.Frames().FrameFile(n));
    TFrameEntry entry;
    entry.file_name = form.Frames().FrameFile(n);
    entry.caption = std::to_string(n) + " (frame)";
    form.AppendFrame(entry, QPixmap(80, 60));
  }
  form.SetReferenceFrame(frame);
  for (QPushButton* button : {Control<QPushButton>(form, "rebuildButton"), Control<QPushButton>(form, "saveGifButton"), Control<QPushButton>(form, "removeFramesButton"), Control<QPushButton>(form, "restoreFramesButton"), Control<QPushButton>(form, "gifBackButton")})
    button->setEnabled(true);
}
