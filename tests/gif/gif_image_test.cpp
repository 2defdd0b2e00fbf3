/*
 * Tests the image object: its defaults when new, adding frames, how the logical screen grows and
 * refuses to shrink below its frames, and which format version the frames need. It also checks
 * transparent indices against the colour table, cleanup when a control extension is deleted
 * directly, and copying one whole image into another. WarningLog collects the warning messages,
 * and counters on OnChange show when change events fire.
 */
#include "gif/gif_image.h"

#include <gtest/gtest.h>

#include "gif/gif_app_extensions.h"
#include "gif/gif_extensions.h"
#include "gif_test_support.h"
#include "platform/gif_exception.h"

namespace {

TEST(GifImage, StartsEmptyWithTheUnitDefaults) {
  TGIFImage image;
  EXPECT_TRUE(image.GetEmpty());
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.RequiredVersion(), fvUnknown);
  EXPECT_EQ(image.PaintOptions, 0x060F);
  EXPECT_EQ(image.ReductionMethod, crWebSafe216);
  EXPECT_EQ(image.QuantizeBits, 8);
  EXPECT_EQ(image.DitherMethod, dtNearest);
  EXPECT_EQ(image.CompressionMethod, cmLZW);
  EXPECT_EQ(image.PainterPriority, gppNormal);
  EXPECT_EQ(image.SpeedPercent, 100);
  EXPECT_EQ(image.BackdropColor, clNone);
  EXPECT_EQ(image.ScreenHeader->ScreenDescriptor.ScreenFlags, 0x77) << "no tables at all";
}

TEST(GifImage, AddsFramesAndRefusesOtherObjects) {
  TGIFImage image;
  int changes = 0;
  image.OnChange = [&](TObject*) { ++changes; };
  // AddFrame returns the new frame's index and fires OnChange once per frame.
  EXPECT_EQ(image.AddFrame(new TGIFSubImage(&image)), 0);
  EXPECT_EQ(image.AddFrame(new TGIFSubImage(&image)), 1);
  EXPECT_EQ(changes, 2);

  TGIFImage other;  // a frame of another image moves over whole
  auto* moved = new TGIFSubImage(&other);
  other.AddFrame(moved);
  // Adding a frame that another image holds takes it out of that image's list and appends it here
  // at index 2.
  EXPECT_EQ(image.AddFrame(moved), 2);
  EXPECT_EQ(other.Frames->ItemCount(), 0);
  delete moved;  // removes itself from its new list
  EXPECT_EQ(image.Frames->ItemCount(), 2);

  TPersistent notAGraphic;
  try {
    // A plain TPersistent is refused with an error, and the frame list stays as it was.
    image.AddFrame(&notAGraphic);
    FAIL() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Object type not supported for operation");
  }
  EXPECT_EQ(image.Frames->ItemCount(), 2);
}

TEST(GifImage, GrowsTheScreenAndGuardsItsSize) {
  TGIFImage image;
  WarningLog log;
  log.Attach(image);
  TGIFSubImage* frame = AddIndexedFrame(image, 10, 8, 2, {});
  // Moving the 10-wide frame to left 5 needs 5 + 10 = 15 columns, so the screen grows to 15 and
  // two warnings are logged.
  frame->SetImageLeft(5);
  EXPECT_EQ(image.GetWidth(), 15);
  EXPECT_EQ(log.messages, (std::vector<std::string>{"Image width too small for contained frames",
                                                    "Image exceeds Logical Screen size"}));

  int changes = 0;
  image.OnChange = [&](TObject*) { ++changes; };
  // Setting the width it already has fires no OnChange.
  image.SetWidth(15);
  EXPECT_EQ(changes, 0) << "same width: no change";
  // Width 14 is below 15 and height 7 is below the frame's 8, so both setters throw and the size
  // stays unchanged.
  const std::pair<bool, int> tooSmall[] = {{true, 14}, {false, 7}};
  for (auto [width, value] : tooSmall) {
    try {
      if (width)
        image.SetWidth(value);
      else
        image.SetHeight(value);
      ADD_FAILURE() << "no error";
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), width ? "Image width too small for contained frames"
                                   : "Image height too small for contained frames");
    }
  }
  EXPECT_EQ(image.GetWidth(), 15);
  EXPECT_EQ(image.GetHeight(), 8);
  // Growing the height is allowed and fires a single change.
  image.SetHeight(20);
  EXPECT_EQ(changes, 1);
}

TEST(GifImage, NeedsGif89aOnlyForExtensionsOrSortedTables) {
  TGIFImage image;
  TGIFSubImage* plain = AddIndexedFrame(image, 1, 1, 2, {0});
  // A frame with no extensions and an unsorted table needs only 87a.
  EXPECT_EQ(plain->RequiredVersion(), fv87a);
  EXPECT_EQ(image.RequiredVersion(), fv87a);

  TGIFSubImage* commented = AddIndexedFrame(image, 1, 1, 2, {0});
  commented->ExtensionBlocks->Append(new TGIFCommentExtension(commented));
  EXPECT_EQ(commented->RequiredVersion(), fv89a);
  // The image reports 89a once any one of its frames needs it.
  EXPECT_EQ(image.RequiredVersion(), fv89a);

  commented->ExtensionBlocks->FreeAll();
  // With the extensions gone, a sorted table alone still requires 89a.
  commented->LocalColorMap->SortedByUse = true;
  EXPECT_EQ(image.RequiredVersion(), fv89a);
}

TEST(GifImage, ChecksTransparentIndicesAgainstTheActiveTable) {
  TGIFImage image;
  WarningLog log;
  log.Attach(image);
  TGIFSubImage* withTable = AddIndexedFrame(image, 1, 1, 16, {0});
  auto* gce = new TGIFGraphicControlExtension(withTable);
  withTable->ExtensionBlocks->Append(gce);
  // With a 16-entry table, 200 is out of range: it is not stored, so TransparentIndex stays 0, and
  // a warning is logged.
  gce->SetTransparentIndex(200);
  EXPECT_EQ(gce->TransparentIndex(), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid color index"});

  TGIFSubImage* bare = AddIndexedFrame(image, 1, 1, 0, {0});
  auto* bareGce = new TGIFGraphicControlExtension(bare);
  bare->ExtensionBlocks->Append(bareGce);
  // A frame made with no colours has no table to check against, so 200 is kept and no warning is
  // added.
  bareGce->SetTransparentIndex(200);
  EXPECT_EQ(bareGce->TransparentIndex(), 200);
  EXPECT_EQ(log.messages.size(), 1u);
}

TEST(GifImage, AControlExtensionFreedDirectlyLeavesItsFrameClean) {
  TGIFImage image;
  TGIFSubImage* frame = AddIndexedFrame(image, 1, 1, 2, {0});
  auto* comment = new TGIFCommentExtension(frame);
  frame->ExtensionBlocks->Append(comment);
  auto* gce = new TGIFGraphicControlExtension(frame);
  frame->ExtensionBlocks->Append(gce);
  EXPECT_EQ(frame->ControlExtension, gce);
  gce->SetTransparentFlag(true);
  // Disposal 7 is kept as given. The flags 0x1D hold it shifted left by two (7 << 2 = 0x1C) plus
  // 0x01 for the transparency flag.
  gce->SetFrameDisposal(7);
  EXPECT_EQ(gce->FrameDisposal(), 7);
  EXPECT_EQ(gce->ControlBlock.ControlFlags, 0x1D);
  EXPECT_TRUE(frame->HasTransparency);

  // Deleting the extension itself removes it from the frame's list and clears the frame's
  // ControlExtension and transparency.
  delete gce;
  EXPECT_EQ(frame->ExtensionBlocks->ItemCount(), 1);
  EXPECT_EQ(frame->ControlExtension, nullptr);
  EXPECT_FALSE(frame->HasTransparency);
  // A comment extension deleted directly also leaves its frame's list.
  delete comment;
  EXPECT_EQ(frame->ExtensionBlocks->ItemCount(), 0);
}

TEST(GifImage, AssignedFromAnotherImageCopiesItWhole) {
  TGIFImage source;
  source.CompressionMethod = cmRLE;
  source.QuantizeBits = 4;
  source.SpeedPercent = 250;
  source.PaintOptions = 0x0003;
  source.DitherMethod = dtBurkes;
  source.BackdropColor = clRed;
  int begun = 0, warned = 0;
  source.OnBeginAnimation = [&](TObject*) { ++begun; };
  source.WarningHandler = [&](TObject*, int, const std::string&) { ++warned; };
  std::vector<std::pair<int, int>> progress;
  source.OnProgress = [&](TObject*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                          const std::string& message) {
    EXPECT_EQ(message, "Copying...");
    progress.push_back({stage, percent});
  };
  AddIndexedFrame(source, 3, 2, 4, {0, 1, 2, 3, 2, 1});
  TGIFSubImage* second = AddIndexedFrame(source, 3, 2, 2, {1, 1, 1, 0, 0, 0});
  second->ExtensionBlocks->Append(new TGIFAppExtNSLoop(second));
  source.ScreenHeader->ScreenDescriptor.BackgroundIndex = 3;

  TGIFImage copy;
  // Progress is reported per frame copied: 50 after the first of the two frames, then 100 after
  // the second.
  copy.Assign(&source);
  ASSERT_EQ(copy.Frames->ItemCount(), 2);
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{
                          {psStarting, 0}, {psRunning, 50}, {psRunning, 100}, {psEnding, 100}}));
  source.OnProgress = nullptr;
  // CompressionMethod, QuantizeBits and SpeedPercent are not copied, so the copy keeps cmLZW, 8
  // and 100.
  EXPECT_EQ(copy.CompressionMethod, cmLZW);
  // Switching the source to LZW as well makes the two saves comparable byte for byte.
  source.CompressionMethod = cmLZW;
  EXPECT_EQ(Save(copy), Save(source)) << "same header, frames, tables and extensions";
  EXPECT_EQ(copy.ScreenHeader->ScreenDescriptor.BackgroundIndex, 3);
  EXPECT_EQ(copy.PaintOptions, 0x0003);
  EXPECT_EQ(copy.DitherMethod, dtBurkes);
  EXPECT_EQ(copy.BackdropColor, clRed);
  EXPECT_EQ(copy.CompressionMethod, cmLZW);
  EXPECT_EQ(copy.QuantizeBits, 8);
  EXPECT_EQ(copy.SpeedPercent, 100);
  // OnBeginAnimation is copied, while OnProgress and WarningHandler are not.
  ASSERT_TRUE(copy.OnBeginAnimation);
  copy.OnBeginAnimation(&copy);
  EXPECT_EQ(begun, 1);
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_FALSE(copy.WarningHandler);
}

}  // namespace
