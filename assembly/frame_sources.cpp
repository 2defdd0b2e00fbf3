/*
 * Turns an animated GIF or a set of still pictures into frame files of a frame folder plus a frame
 * list, and lists a folder's pictures in natural name order. File kinds are recognised from the
 * first bytes that Head reads, not from extensions. GIF frames are drawn in file order through one
 * compositor, and their start times add up from the delays. Pictures take the size of the first
 * one, and every later picture is fitted into it.
 */
#include "assembly/frame_sources.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "assembly/gif_compositor.h"
#include "capture/frame_files.h"
#include "capture/frame_folder.h"
#include "capture/range_text.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/png/png_codec.h"
#include "platform/resample.h"

namespace {

// The first bytes of a file; fewer when it is shorter or unreadable.
std::string Head(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), std::streamsize(count));
  // gcount is what was actually read, so a short or unopened file yields a shorter, possibly
  // empty, string.
  bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Matches the eight-byte PNG signature only at the start.
bool IsPng(const std::string& head) { return head.rfind("\x89PNG\r\n\x1A\n", 0) == 0; }

void CopyView(const TPixelView& view, TBitmap& bitmap) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(view.width, view.height);
  const TMutablePixelView out = bitmap.MutableView();
  for (int y = 0; y < view.height; ++y) std::memcpy(out.Row(y), view.Row(y), size_t(view.width) * 3);
}

void ReadPicture(const std::string& path, TBitmap& picture) {
  try {
    // PNGs go to the PNG codec, and anything else goes to the frame-file reader.
    if (IsPng(Head(path, 8))) {
      ReadPngFile(path, picture);
    } else {
      ReadFrameFile(path, picture);
    }
  } catch (const std::exception& e) {
    // Any reader error is rethrown as EInvalidGraphic naming the path, so the caller sees which
    // file failed.
    throw EInvalidGraphic("Cannot read the picture " + path + ": " + e.what());
  }
}

// `picture` scaled to fit inside width x height, keeping its shape, centred on black.
void FitInto(TBitmap& picture, int width, int height) {
  if (picture.Width() == width && picture.Height() == height) return;
  // The smaller ratio makes both sides fit: a 200x100 picture in a 100x100 frame scales by 0.5 to
  // 100x50 and is placed 25 rows down.
  const double scale = std::min(double(width) / picture.Width(), double(height) / picture.Height());
  // Rounding could push a side past the frame or down to 0, so the clamp keeps each side between 1
  // and the frame's side.
  const int fitted_width = std::clamp(int(picture.Width() * scale + 0.5), 1, width);
  const int fitted_height = std::clamp(int(picture.Height() * scale + 0.5), 1, height);
  TBitmap frame(width, height, pf24bit);
  const TMutablePixelView out = frame.MutableView();
  // The whole frame is cleared to black before the fitted picture is drawn into its centred block.
  for (int y = 0; y < height; ++y) std::memset(out.Row(y), 0, size_t(width) * 3);
  ResampleAreaAverage(picture.View(), out.SubView((width - fitted_width) / 2, (height - fitted_height) / 2,
                                                  fitted_width, fitted_height));
  picture.Assign(&frame);
}

// Compares names so that runs of digits count as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t i_end = i, j_end = j;
      while (i_end < a.size() && std::isdigit(static_cast<unsigned char>(a[i_end]))) ++i_end;
      while (j_end < b.size() && std::isdigit(static_cast<unsigned char>(b[j_end]))) ++j_end;
      std::string x = a.substr(i, i_end - i), y = b.substr(j, j_end - j);
      // Leading zeros are dropped, so "007" and "7" compare equal and an all-zero run becomes
      // empty.
      x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
      // Once the zeros are gone, the longer run is the larger number, so 10 sorts after 9 without
      // converting and without overflow on long runs.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = i_end, j = j_end;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // When one name is a prefix of the other, the one with less left over sorts first; equal names
  // give false, as a strict ordering needs.
  return a.size() - i < b.size() - j;
}

}  // namespace

bool IsGifFile(const std::string& path) { return Head(path, 4) == "GIF8"; }

bool IsPictureFile(const std::string& path) {
  const std::string head = Head(path, 8);
  // Accepts the PNG signature, the JPEG start bytes or "BM" at the very start.
  return IsPng(head) || head.rfind("\xFF\xD8\xFF", 0) == 0 || head.rfind("BM", 0) == 0;
}

TOpenedFrames OpenGifFrames(const std::string& path, const TFrameFolder& folder) {
  TGIFImage image;
  image.LoadFromFile(path);
  const int count = image.Frames->ItemCount();
  // A GIF with no frames or an empty logical screen is refused before any frame file is written.
  if (count == 0 || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
    throw EInvalidGraphic("The GIF " + path + " holds no picture");
  }
  TOpenedFrames opened;
  opened.width = image.GetWidth();
  opened.height = image.GetHeight();
  TGifCompositor screen(image);
  TBitmap picture;
  int64_t start_ms = 0;
  for (int i = 0; i < count; ++i) {
    TGIFSubImage& frame = *image.Frames->Frame(i);
    // Each drawn view is copied into a 24-bit bitmap and written as frame file i + 1.
    CopyView(screen.Draw(frame), picture);
    TFrameEntry entry;
    entry.file_name = folder.FrameFile(i + 1);
    WriteFrameFile(picture, entry.file_name);
    entry.delay_ms = ViewerDelayMs(frame);
    // Each frame starts where the earlier delays end: delays of 100 and 50 ms give starts of 0,
    // 0.1 and 0.15 s.
    entry.source_time = double(start_ms) / 1000.0;
    // Captioned as captured frames are: the number and the time it is shown at.
    entry.caption = FrameCaption(i + 1, int32_t(std::min<int64_t>(start_ms, INT32_MAX)), 0);
    start_ms += entry.delay_ms;
    opened.list.frames.push_back(std::move(entry));
  }
  return opened;
}

TOpenedFrames OpenPictureFrames(const std::vector<std::string>& paths, const TFrameFolder& folder) {
  if (paths.empty()) throw EInvalidGraphic("No pictures to open");
  TOpenedFrames opened;
  TBitmap picture;
  for (size_t i = 0; i < paths.size(); ++i) {
    ReadPicture(paths[i], picture);
    if (i == 0) {
      opened.width = picture.Width();
      // The first picture fixes the size that every later one is fitted into; FitInto returns at
      // once for a picture already that size.
      opened.height = picture.Height();
    }
    FitInto(picture, opened.width, opened.height);
    TFrameEntry entry;
    entry.file_name = folder.FrameFile(int(i) + 1);
    WriteFrameFile(picture, entry.file_name);
    // The caption is the 1-based number and the file name without its folder, for example "2
    // (b.png)".
    entry.caption = std::to_string(i + 1) + " (" + std::filesystem::path(paths[i]).filename().string() + ")";
    opened.list.frames.push_back(std::move(entry));
  }
  return opened;
}

std::vector<std::string> PicturesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) throw EFOpenError("Cannot list the folder " + folder + ": " + error.message());
  for (const auto& item : it) {
    // An item whose type cannot be read sets error and is skipped; only regular files whose
    // content looks like a picture are kept.
    if (item.is_regular_file(error) && IsPictureFile(item.path().string())) names.push_back(item.path().string());
  }
  // The full paths are sorted, and since they share the folder prefix, the file names decide the
  // order.
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}
