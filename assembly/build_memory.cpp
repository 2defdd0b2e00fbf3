#include "assembly/build_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "assembly/option_text.h"

namespace {

// Measured on the build: the decoder's pooled pictures and the grabbed copies
// at the video's size take about 16 bytes per video pixel; a frame being
// treated and reduced about 8 per treated pixel; a frame being encoded, or
// held back until the next one is known, about 2 (its indices and their coded
// copy); the stage between frames keeps two 24-bit pictures of the screen and
// its work on the changed part, about 10; a GIF in memory about 1 per pixel of each frame.
constexpr uint64_t kVideoWorkBytesPerPixel = 16;
constexpr uint64_t kFrameWorkBytesPerPixel = 8;
constexpr uint64_t kEncodeBytesPerPixel = 2;
constexpr uint64_t kStageBytesPerPixel = 10;
constexpr uint64_t kCodedBytesPerPixel = 1;

uint64_t Pixels(int width, int height) {
  return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
}

// "Name:   1234 kB" lines of /proc/meminfo and /proc/self/status, in bytes.
std::optional<uint64_t> KilobyteField(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(name.size() + 1));
    uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

std::optional<uint64_t> NumberIn(const std::string& file) {
  std::ifstream in(file);
  uint64_t value = 0;
  if (in >> value) return value;  // "max" reads as no number: no limit
  return std::nullopt;
}

// The room left under the memory limit of this process's control group.
std::optional<uint64_t> ControlGroupRoom() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    const auto limit = NumberIn(folder + "/memory.max");
    const auto used = NumberIn(folder + "/memory.current");
    if (limit && used) return *limit > *used ? *limit - *used : 0;
  }
  return std::nullopt;
}

// The room left under a resource limit, given what the process uses of it now.
std::optional<uint64_t> LimitRoom(int resource, const char* status_field) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const uint64_t used = KilobyteField("/proc/self/status", status_field).value_or(0);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

uint64_t EstimateBuildBytes(int video_width, int video_height, const TFrameOptions& options, int frames,
                            const TBuildHolding& holding) {
  int width = video_width;
  int height = video_height;
  if (options.crop_left > 0 || options.crop_right > 0 || options.crop_top > 0 || options.crop_bottom > 0) {
    width -= options.crop_left + options.crop_right;
    height -= options.crop_top + options.crop_bottom;
  }
  try {
    if (const auto size = ResampledSize(width, height, options)) std::tie(width, height) = *size;
  } catch (const std::exception&) {
    // A zoom that leaves no picture fails the build itself, with its own message.
  }
  const uint64_t treated = Pixels(width, height);
  // Each worker and the build's own thread have one frame in treatment and
  // one in encoding; one more frame waits for the next.
  const uint64_t at_once = uint64_t(std::max(holding.workers, 0)) + 1;
  uint64_t bytes = kVideoWorkBytesPerPixel * Pixels(video_width, video_height) +
                   at_once * kFrameWorkBytesPerPixel * treated + (at_once + 1) * kEncodeBytesPerPixel * treated;
  bytes += kStageBytesPerPixel * treated;
  if (holding.bytes_in_memory) bytes += 2 * uint64_t(std::max(frames, 0)) * kCodedBytesPerPixel * treated;
  return bytes;
}

std::optional<uint64_t> AvailableMemoryBytes() {
  std::optional<uint64_t> room;
  const auto least = [&room](std::optional<uint64_t> value) {
    if (value) room = room ? std::min(*room, *value) : *value;
  };
  const auto available = KilobyteField("/proc/meminfo", "MemAvailable");
  if (available) least(*available + KilobyteField("/proc/meminfo", "SwapFree").value_or(0));
  least(ControlGroupRoom());
  least(LimitRoom(RLIMIT_AS, "VmSize"));
  least(LimitRoom(RLIMIT_DATA, "VmData"));
  return room;
}

std::optional<std::string> CheckBuildFits(uint64_t needed, std::optional<uint64_t> available) {
  if (!available || needed <= *available) return std::nullopt;
  return "the animation would need about " + ByteSizeText(needed) + " of memory, but only about " +
         ByteSizeText(*available) + " is free";
}

std::string ByteSizeText(uint64_t bytes) {
  static const char* const kUnits[] = {"bytes", "kB", "MB", "GB", "TB"};
  double value = double(bytes);
  int unit = 0;
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 || value >= 100 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}
