// Decoded pictures keep their colours: clips made from one known RGB
// picture, each with another matrix, range, siting or bit depth, decode back
// close to the picture. Each floor lies a little under what the decoder
// reaches now and at or above FFmpeg's default decode of the same clip (on
// 4:4:4 both are equal to 0.01 dB: nothing is interpolated there). The
// pixel-sharp pictures hold colour edges that interpolated chroma smears;
// FFmpeg's default repeats each chroma sample and gets them nearly right.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <string>

#include "platform/media/media_source.h"
#include "tests/platform/media/clip_maker.h"
#include "tests/platform/media/colour_clip.h"

namespace {

using test_clips::ColourClipOptions;

struct ColourCase {
  const char* name;
  ColourClipOptions clip;
  double floor_db;
  double ffmpeg_db;  // FFmpeg's default decode (its command line) of the same clip
  bool lens = true;  // false: the picture pixel-sharp, as on a screen
};

constexpr int k420 = AV_PIX_FMT_YUV420P, k420p10 = AV_PIX_FMT_YUV420P10LE;
constexpr int k422 = AV_PIX_FMT_YUV422P, k444 = AV_PIX_FMT_YUV444P;
constexpr int k601 = AVCOL_SPC_SMPTE170M, k709 = AVCOL_SPC_BT709, k2020 = AVCOL_SPC_BT2020_NCL;
constexpr int kLeft = AVCHROMA_LOC_LEFT;

TEST(ColourDecodeTest, DecodedPicturesMatchTheirSource) {
  // clang-format off
  //  name                  width height format matrix full  siting tagged   floor  FFmpeg  lens
  const ColourCase cases[] = {
      {"sd_bt601_untagged", {640,  480, k420,    k601,  false, 0,     false}, 45.7, 35.60},
      {"sd_bt601_tagged",   {640,  480, k420,    k601,  false, 0,     true},  45.7, 35.60},
      {"hd_bt709_limited",  {1280, 720, k420,    k709,  false, 0,     true},  47.0, 37.20},
      {"hd_bt709_untagged", {1280, 720, k420,    k709,  false, 0,     false}, 47.0, 28.57},
      {"sd_full_range",     {640,  480, k420,    k601,  true,  0,     true},  45.6, 35.87},
      {"hd_10bit_420",      {1280, 720, k420p10, k709,  false, 0,     true},  48.4, 38.26},
      {"hd_444",            {1280, 720, k444,    k709,  false, 0,     true},  52.0, 52.01},
      {"hd_bt2020_10bit",   {1280, 720, k420p10, k2020, false, 0,     true},  48.6, 38.76},
      {"sd_left_sited",     {640,  480, k420,    k601,  false, kLeft, true},  46.0, 33.98},
      {"odd_size_422",      {321,  241, k422,    k601,  false, 0,     true},  45.0, 44.20},
      {"odd_size_420",      {321,  241, k420,    k601,  false, 0,     true},  43.3, 42.22},
      {"sd_sharp_edges",    {640,  480, k420,    k601,  false, 0,     true},  33.15, 33.14, false},
      {"hd_sharp_edges",    {1280, 720, k420,    k709,  false, 0,     true},  35.75, 35.68, false},
      {"odd_sharp_edges",   {321,  241, k420,    k601,  false, 0,     true},  28.8,  28.75, false},
  };
  // clang-format on
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test_clips::RgbPicture truth = test_clips::TestPicture(c.clip.width, c.clip.height, c.lens);
    test_clips::TempFile file({}, ".mkv");
    test_clips::MakeColourClip(file.path(), truth, c.clip);
    auto source = media_detail::MediaSource::OpenFile(file.path());
    const TVideoFramePtr frame = source->NextVideoFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, c.clip.width);
    ASSERT_EQ(frame->height, c.clip.height);
    const double psnr = test_clips::PsnrAgainst(truth, frame->Pixels(), frame->stride);
    EXPECT_GE(psnr, c.floor_db);
  }
}

}  // namespace
