// The window's expected GIF size against the size the build then makes, for
// the frame files of a folder ("frame1.bmp", ...), as the window builds them:
//   bench_size_estimate FOLDER LATENCY_MS [--smaller-size] [--zoom PERCENT] [--estimate-only]
// Prints "expected BYTES built BYTES ratio R seconds S" (S: the estimate's own
// time, which the window's user waits for); --estimate-only skips the build
// (built and ratio 0), for timing the estimate alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/size_estimate.h"
#include "capture/frame_files.h"
#include "capture/frame_folder.h"
#include "platform/bitmap.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER LATENCY_MS [--smaller-size] [--zoom PERCENT] [--estimate-only]\n", argv[0]);
    return 2;
  }
  const TFrameFolder folder(argv[1]);
  const int latency = std::atoi(argv[2]);
  TFrameOptions options;
  bool estimateOnly = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--smaller-size") options.smaller_size = true, options.floyd_steinberg = false;
    if (arg == "--zoom" && i + 1 < argc) options.zoom_percent = std::atoi(argv[++i]);
    if (arg == "--estimate-only") estimateOnly = true;
  }
  TFrameList list;
  for (int n = 1; std::filesystem::exists(folder.FrameFile(n)); ++n) {
    TFrameEntry frame;
    frame.file_name = folder.FrameFile(n);
    list.frames.push_back(frame);
  }
  if (list.frames.empty()) return std::fprintf(stderr, "no frame files in %s\n", argv[1]), 1;
  TBitmap first;
  ReadFrameFile(list.frames[0].file_name, first);
  options.reference_width = first.Width();
  options.reference_height = first.Height();

  const auto start = std::chrono::steady_clock::now();
  const uint64_t expected = EstimateGifSize(list, options, latency);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const uint64_t built = estimateOnly ? 0 : BuiltGifSize(list, options, latency);
  std::printf("expected %llu built %llu ratio %.3f seconds %.2f\n", static_cast<unsigned long long>(expected),
              static_cast<unsigned long long>(built), built ? double(expected) / double(built) : 0.0, took.count());
  return 0;
}
