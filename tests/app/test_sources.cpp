// A GIF and pictures opened in the window: File > Open GIF, Open Pictures and
// Open Picture Folder make the frame list, which is edited and saved like a
// capture's; a file that cannot be read leaves the list as it was.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/animation_view.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/frame_thumbnails.h"
#include "app/frame_strip.h"
#include "tests/app/controls.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/fake_graph.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/gif/giflib_oracle.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
const std::array<std::array<uint8_t, 3>, 4> kColours = {{{0, 0, 0}, {250, 30, 30}, {30, 200, 40}, {20, 40, 230}}};
using Picture = GiflibPicture;

// Frame k: black with a block of colour k % 3 + 1 at x = 6k.
std::vector<uint8_t> SourcePixels(int k) {
  std::vector<uint8_t> pixels(kWidth * kHeight, 0);
  for (int y = 8; y < 16; ++y)
    for (int x = 6 * k; x < 6 * k + 8; ++x) pixels[y * kWidth + x] = static_cast<uint8_t>(k % 3 + 1);
  return pixels;
}

// Four full frames with a global table, delays 10, 20, 30 and 40 hundredths.
void WriteSourceGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  GifColorType table[4];
  for (int i = 0; i < 4; ++i) table[i] = {kColours[i][0], kColours[i][1], kColours[i][2]};
  ColorMapObject* map = GifMakeMapObject(4, table);
  ASSERT_EQ(EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map), GIF_OK);
  GifFreeMapObject(map);
  for (int k = 0; k < 4; ++k) {
    const int delay = 10 * (k + 1);
    const GifByteType control[4] = {GifByteType(1 << 2), GifByteType(delay), 0, 0};
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr), GIF_OK);
    std::vector<uint8_t> pixels = SourcePixels(k);
    for (int y = 0; y < kHeight; ++y) ASSERT_EQ(EGifPutLine(gif, pixels.data() + y * kWidth, kWidth), GIF_OK);
  }
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

Picture SourcePicture(int k) {
  Picture picture;
  for (uint8_t index : SourcePixels(k)) picture.push_back(kColours[index]);
  return picture;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SourcesTest : public FramePageTest {
 protected:
  void SetUp() override {
    FramePageTest::SetUp();
    std::filesystem::create_directory(Path("frames"));
    form.frameFolder = Path("frames") + "/";
  }

  std::string Path(const char* name) { return dir.path().toStdString() + "/" + name; }
  void Trigger(const char* action) { Control<QAction>(form, action)->trigger(); }
  std::vector<int> Delays() {
    std::vector<int> delays;
    for (const TFrameEntry& f : form.FrameList().frames) delays.push_back(f.delay_ms);
    return delays;
  }
};

TEST_F(SourcesTest, AGifOpensAsItsFramesAndDelaysAndSavesTheKeptFramesExactly) {
  WriteSourceGif(Path("source.gif"));
  dialogs.answers = {QString::fromStdString(Path("source.gif"))};
  Trigger("OpenGifAction");
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  EXPECT_EQ(Delays(), (std::vector<int>{100, 200, 300, 400}));
  // Captioned as captured frames are, with the time each is shown at.
  EXPECT_EQ(form.FrameList().frames[2].caption, "3 (0:00:00.300)");
  EXPECT_EQ(Control<QTabWidget>(form, "pages")->currentWidget(), Control<QWidget>(form, "animationPage"));
  // Each frame's thumbnail, made in the background.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Thumbnails().Waiting() == 0; }, 60000));
  for (const TFrameEntry& frame : form.FrameList().frames)
    EXPECT_EQ(form.Thumbnails().Find(frame.file_name).size(), QSize(80, 60)) << frame.caption;
  EXPECT_NE(form.Animation().Animation(), nullptr);  // built and playing

  // Every second frame kept, saved with Smaller Size.
  dialogs.numbers = {2};
  Trigger("KeepEveryNthAction");
  Control<QRadioButton>(form, "smallerSizeRadio")->click();
  dialogs.answers = {QString::fromStdString(Path("half.gif"))};
  Control<QPushButton>(form, "saveGifButton")->click();
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  const GiflibImage saved = DecodeWithGiflib(ReadBytes(Path("half.gif")));
  ASSERT_EQ(saved.frames.size(), 2u);
  EXPECT_EQ(saved.frames[0].delay, 10);
  EXPECT_EQ(saved.frames[1].delay, 30);
  const std::vector<Picture> shown = ShownAfterEachFrame(saved);
  EXPECT_TRUE(shown[0] == SourcePicture(0));
  EXPECT_TRUE(shown[1] == SourcePicture(2));
}

TEST_F(SourcesTest, PicturesOpenInNaturalOrderAndABadFileLeavesTheListAsItWas) {
  std::filesystem::create_directory(Path("pictures"));
  const struct {
    const char* name;
    QColor colour;
  } pictures[] = {{"pictures/10.bmp", Qt::blue}, {"pictures/2.png", Qt::green}, {"pictures/1.jpg", Qt::red}};
  for (const auto& p : pictures) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(p.colour);
    ASSERT_TRUE(image.save(QString::fromStdString(Path(p.name))));
  }
  dialogs.answers = {QString::fromStdString(Path("pictures"))};
  Trigger("OpenPictureFolderAction");
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  std::vector<std::string> captions;
  for (const TFrameEntry& f : form.FrameList().frames) captions.push_back(f.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"1 (1.jpg)", "2 (2.png)", "3 (10.bmp)"}));
  EXPECT_EQ(Control<TFrameStrip>(form, "frameList")->count(), 3);

  // A text file named .png and a damaged GIF: an error each, the list stays.
  std::ofstream(Path("note.png")) << "not a picture";
  std::ofstream(Path("cut.gif")) << "GIF89a\x20";
  dialogs.fileLists = {{QString::fromStdString(Path("pictures/2.png")), QString::fromStdString(Path("note.png"))}};
  dialogs.choices = {1, 1};  // Discard the unsaved list each time
  Trigger("OpenPicturesAction");
  dialogs.answers = {QString::fromStdString(Path("cut.gif"))};
  Trigger("OpenGifAction");
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.errors.size(), 2);
  EXPECT_EQ(form.FrameList().frames.size(), 3u);
  EXPECT_EQ(form.FrameList().frames[0].caption, "1 (1.jpg)");
  // Only the open list's folder is left in the frame folder.
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Path("frames"))) folders += entry.is_directory();
  EXPECT_EQ(folders, 1);
}

// Opened frames replace the list, so an animation not saved yet is offered
// for saving first, as at close; a saved one, or another video opened (which
// keeps the list), asks nothing.
TEST_F(SourcesTest, OpeningOverAnUnsavedAnimationAsksToSaveItFirst) {
  WriteSourceGif(Path("source.gif"));
  const QString source = QString::fromStdString(Path("source.gif"));
  const struct {
    const char* what;
    int answer;  // 0 Save, 1 Discard, 2 Cancel
    bool replaced;
  } cases[] = {{"cancel", 2, false}, {"discard", 1, true}, {"save", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An unsaved list of four frames with the first one removed.
    dialogs.answers = {source};
    dialogs.choices = {1};
    Trigger("OpenGifAction");
    ASSERT_EQ(form.FrameList().frames.size(), 4u);
    form.Model().Edit("Remove Frames", [](TAnimationEdits& s) { s.list.frames[0].excluded = true; });
    ASSERT_TRUE(form.Model().Unsaved());
    dialogs.questions.clear();

    std::filesystem::remove(Path("kept.gif"));
    dialogs.answers = {source, QString::fromStdString(Path("kept.gif"))};
    dialogs.choices = {c.answer};
    Trigger("OpenGifAction");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0], "The animation is not saved. Save before opening \"source.gif\"?");
    EXPECT_EQ(form.FrameList().frames[0].excluded, !c.replaced);
    EXPECT_EQ(std::filesystem::exists(Path("kept.gif")), c.answer == 0);
    if (c.answer == 0) {
      EXPECT_EQ(DecodeWithGiflib(ReadBytes(Path("kept.gif"))).frames.size(), 3u);
    }
    dialogs.answers.clear();
  }

  // Saved: nothing to ask. Another video: the list and its animation stay.
  dialogs.questions.clear();
  dialogs.answers = {QString::fromStdString(Path("saved.gif"))};
  Control<QPushButton>(form, "saveGifButton")->click();
  ASSERT_FALSE(form.Model().Unsaved());
  dialogs.answers = {source};
  Trigger("OpenGifAction");
  form.Model().Edit("Remove Frames", [](TAnimationEdits& s) { s.list.frames[1].excluded = true; });
  form.OpenVideo("/videos/clip.mpg");
  EXPECT_EQ(form.FrameList().frames.size(), 4u);
  EXPECT_TRUE(form.FrameList().frames[1].excluded);
  EXPECT_NE(form.Animation().Animation(), nullptr);
  EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join("; ").toStdString();
}

}  // namespace
