// The size a treated frame takes: an exact size (the command line's --width
// and --height) wins over the zoom; either leaves a frame that keeps its size
// alone; a zoom that leaves no pixel is refused by name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "assembly/frame_treatment.h"
#include "platform/exceptions.h"

namespace {

TEST(ResampledSize, AnExactSizeWinsOverTheZoomAndNothingChangesWhatKeepsItsSize) {
  using Size = std::optional<std::pair<int, int>>;
  const struct {
    const char* what;
    int scaled_width, scaled_height;
    int zoom;
    Size expected;  // for a 720 x 480 frame
  } cases[] = {
      {"exact size", 480, 320, 100, std::make_pair(480, 320)},
      {"exact size over a zoom", 480, 320, 50, std::make_pair(480, 320)},
      {"exact size of the frame", 720, 480, 100, std::nullopt},
      {"zoom", 0, 0, 50, std::make_pair(360, 240)},
      {"no zoom", 0, 0, 100, std::nullopt},
      {"half an exact size is no size", 480, 0, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    TFrameOptions options;
    options.scaled_width = c.scaled_width;
    options.scaled_height = c.scaled_height;
    options.zoom_percent = c.zoom;
    EXPECT_EQ(ResampledSize(720, 480, options), c.expected) << c.what;
  }
}

TEST(ResampledSize, AZoomThatLeavesNoPixelIsRefusedByName) {
  TFrameOptions options;
  options.zoom_percent = 5;
  try {
    ResampledSize(8, 8, options);
    ADD_FAILURE() << "a zoom of 5 % of 8 pixels was taken";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(std::string(e.what()), "A zoom of 5 % leaves no picture");
  }
  options.scaled_width = options.scaled_height = 1;  // an exact size of one pixel is a picture
  EXPECT_EQ(ResampledSize(8, 8, options), std::make_pair(1, 1));
}

}  // namespace
