// Every control shows the state it governs and every text is true: what an
// open resets, what is disabled, what the status line and the progress window
// say, the title, the menus and the command line, the look under a dark
// palette and on a small screen, and the window's use of a large one.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "app/about.h"
#include "app/animation_view.h"
#include "app/app_start.h"
#include "app/form1.h"
#include "app/media_widgets.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/spin_edit.h"
#include "app/style.h"
#include "app/window_size.h"
#include "tests/app/controls.h"
#include "tests/app/frame_page_fixture.h"
#include "tests/app/picture_graph.h"
#include "tests/app/scripted_dialogs.h"

namespace {

// Milliseconds to the graph's 100 ns units: 2000 ms becomes 20,000,000.
constexpr int64_t kMs = 10000;  // 100 ns units in a millisecond

class TruthTest : public WindowTest<TPictureGraph> {
 protected:
  // The frames go into the test's temporary folder. The graph sets the form's `samplearrived`
  // through `flag` and reports a 60 s duration.
  void SetUp() override {
    WindowTest::SetUp();
    form.frameFolder = dir.path().toStdString() + "/frames/";
    graph->flag = &form.samplearrived;
    graph->durationMs = 60000;
  }

  // Shorthand so that lookups by object name fit on one line.
  template <class W>
  W* C(const char* name) {
    return Control<W>(form, name);
  }
  // The range runs from `start` to start + latency × count. Capture(0, 100, 3) gives endpos 300 at
  // a 100 ms interval, which the progress test expects to show as three frames.
  void Capture(int start, int latency, int count) {
    form.startpos = start;
    form.endpos = start + latency * count;
    C<TSpinEdit>("latencyEdit")->SetValue(latency);
    C<QPushButton>("convertButton")->click();
  }
};

// Start and end marks are set at 2 s and 4 s, so the arrows are visible and each case can prove
// that the next open hides them.
TEST_F(TruthTest, OpeningAFileResetsWhatBelongedToTheOldOneAndEnablesOnlyWhatCanAct) {
  form.OpenVideo("/videos/first.mpg");
  graph->position = 2000 * kMs;
  C<QPushButton>("setStartButton")->click();
  graph->position = 4000 * kMs;
  C<QPushButton>("setEndButton")->click();
  ASSERT_TRUE(C<TPictureBox>("startArrow")->isVisible());
  struct Case {
    const char* what;
    bool renderFails;
    bool hasVideo;
    bool player;   // track bar, steps, marks
    bool capture;  // Convert to GIF, Capture to JPEG
    const char* message;
  };
  // A normal video, one without pictures (player on, capture off) and one that cannot be rendered
  // (everything off). Each case opens on top of the state the one before left.
  const Case cases[] = {
      {"a video", false, true, true, true, nullptr},
      {"a sound-only file", false, false, true, false, "has no picture"},
      {"a file that cannot be played", true, true, false, false, "Please install correct encoder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph->renderFails = c.renderFails;
    graph->hasVideo = c.hasVideo;
    dialogs.messages.clear();
    form.OpenVideo("/videos/next.mp4");
    for (const char* mark : {"startArrow", "endArrow", "startPicture", "endPicture"})
      EXPECT_FALSE(C<TPictureBox>(mark)->isVisible()) << mark;
    EXPECT_EQ(form.startpos, 0);
    EXPECT_EQ(form.endpos, 0);
    EXPECT_TRUE(C<QLabel>("rangeLabel")->text().startsWith("0:00:00.0 <-->0:00:00.0"));
    for (const char* name : {"back100msButton", "back5sButton", "forward5sButton", "forward100msButton",
                             "setStartButton", "setEndButton"})
      EXPECT_EQ(C<QPushButton>(name)->isEnabled(), c.player) << name;
    EXPECT_EQ(C<QWidget>("trackBar")->isEnabled(), c.player);
    for (const char* name : {"convertButton", "captureJpegButton"})
      EXPECT_EQ(C<QPushButton>(name)->isEnabled(), c.capture) << name;
    // A null message means no dialog is expected at all.
    if (c.message == nullptr) {
      EXPECT_TRUE(dialogs.messages.isEmpty());
    } else {
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_TRUE(dialogs.messages[0].contains(c.message)) << dialogs.messages[0].toStdString();
    }
  }
}

TEST_F(TruthTest, TheStatusLineSaysWhatLastHappened) {
  form.OpenVideo("/videos/clip.mpg");
  Capture(0, 100, 3);
  EXPECT_EQ(C<QLabel>("statusLabel")->text(), "Build Animation GIF Finished");

  // A cancelled build says so, not "3/3 100%".
  QTimer cancel;
  cancel.setInterval(0);
  // A zero-interval timer fires whenever events are processed during the build and cancels once
  // the progress window is visible.
  QObject::connect(&cancel, &QTimer::timeout, [this] {
    if (vaglo.MessageForm->isVisible()) form.Progress().Cancel();
  });
  cancel.start();
  C<QPushButton>("rebuildButton")->click();
  // Stopped so it cannot cancel the builds that follow.
  cancel.stop();
  EXPECT_EQ(C<QLabel>("statusLabel")->text(), "The build was cancelled: the animation was not changed.");
  ASSERT_NE(form.Animation().Animation(), nullptr);  // the animation stays

  // Every frame left out: nothing is built and nothing is said to be; the
  // preview still shows the frame last selected.
  auto* list = C<QListWidget>("frameList");
  // Selects every frame so that the removal leaves none to build.
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(true);
  C<QPushButton>("removeFramesButton")->click();
  // Cleared so that only the message from this build is compared.
  dialogs.messages.clear();
  C<QPushButton>("rebuildButton")->click();
  EXPECT_EQ(C<QLabel>("statusLabel")->text(), "Nothing to build: every frame is removed.");
  EXPECT_EQ(dialogs.messages, QStringList{"Every frame is removed: restore a frame to build the animation."});
  // The preview keeps the picture from before the removal.
  EXPECT_FALSE(form.Animation().PictureSize().isEmpty());
}

TEST_F(TruthTest, TheProgressWindowIsTitledWithTheActionAndSaysWhatItDoes) {
  form.OpenVideo("/videos/clip.mpg");
  std::vector<std::pair<QString, QString>> seen;
  QTimer watch;
  watch.setInterval(0);
  // Records each change of title or detail. Comparing only with the last entry drops repeats in a
  // row, not later reappearances.
  QObject::connect(&watch, &QTimer::timeout, [this, &seen] {
    if (!vaglo.MessageForm->isVisible()) return;
    const std::pair<QString, QString> now{vaglo.MessageForm->windowTitle(), vaglo.MessageForm->Detail()};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  });
  watch.start();
  Capture(0, 100, 3);
  dialogs.answers.push_back(dir.path() + "/saved.gif");
  C<QPushButton>("saveGifButton")->click();
  watch.stop();
  // A set, so the check asks only that each pair appeared, in any order and any number of times.
  const std::set<std::pair<QString, QString>> shown(seen.begin(), seen.end());
  for (const auto& expected : std::vector<std::pair<QString, QString>>{
           {"Converting to GIF", "Capturing frame 2 of 3"},
           {"Building the animation", "Building frame 2 of 3"},
           {"Saving", "Saving saved.gif ..."}})
    EXPECT_TRUE(shown.count(expected)) << expected.first.toStdString() << ": " << expected.second.toStdString();
  // The progress window must never keep another use's title while working here.
  for (const auto& [title, detail] : seen) EXPECT_NE(title, "System Information");
}

TEST_F(TruthTest, PlayAtTheEndStartsOverAndStopShowsTheFirstFrame) {
  form.OpenVideo("/videos/clip.mpg");
  // 60000 ms × 10000 = 600,000,000 units, exactly the reported end.
  graph->position = int64_t{graph->durationMs} * kMs;
  graph->calls.clear();
  C<QToolButton>("playButton")->click();
  // The exact calls in their order: the seek to 0 must come before Run, or play would start at the
  // end.
  EXPECT_EQ(graph->calls, (std::vector<std::string>{"SetPosition 0", "Run"}));
  graph->calls.clear();
  C<QToolButton>("stopButton")->click();
  // Stopped at 0, cued so that the picture is the one at 0.
  EXPECT_EQ(graph->calls, (std::vector<std::string>{"Stop", "SetPosition 0", "Pause"}));
}

TEST_F(TruthTest, SpinEditsTakeOnlyDigitsWhileTyping) {
  auto* latency = C<TSpinEdit>("latencyEdit");
  latency->Editor()->setFocus();
  latency->Editor()->selectAll();
  // Only the digits of "2a5 0x" survive, giving 250: the letters and the space are refused as they
  // are typed.
  QTest::keyClicks(latency->Editor(), "2a5 0x");
  EXPECT_EQ(latency->Text(), "250");
  EXPECT_EQ(latency->Value(), 250);
}

TEST_F(TruthTest, AnIntervalShorterThanTheVideosOwnIsSaid) {
  graph->frameIntervalMs = 40.0;  // the file states 25 pictures a second
  form.OpenVideo("/videos/clip.mpg");
  // A machine too slow to keep up played one picture in 20: the video's own
  // rate is what counts.
  for (double t : {1.0, 1.8, 2.6}) form.SampleGrabber1Buffer(t, nullptr, 0);
  struct Case {
    int latency;
    int answer;  // -1: not asked
    int capturedAt;
  };
  // 40 and 100 are not below 40 ms, so nothing is asked. For 25, answer 0 captures at 40, 1 keeps
  // 25, and 2 captures nothing.
  const Case cases[] = {{40, -1, 40}, {100, -1, 100}, {25, 0, 40}, {25, 1, 25}, {25, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latency);
    dialogs.questions.clear();
    if (c.answer >= 0) dialogs.choices = {c.answer};
    const std::vector<TFrameEntry> before = form.FrameList().frames;
    // Without this, the earlier capture's unsaved list would raise its own question and use up the
    // scripted choice.
    form.Model().MarkSaved();  // only the interval is asked, not whether to save the list before
    Capture(1000, c.latency, 6);
    EXPECT_EQ(dialogs.questions.size(), c.answer >= 0 ? 1 : 0);
    if (c.answer >= 0) {
      EXPECT_TRUE(dialogs.questions[0].startsWith("The video shows a new picture every 40 ms: at 25 ms"));
    }
    if (c.capturedAt == 0) {
      EXPECT_EQ(form.FrameList().frames.size(), before.size());  // not captured
      continue;
    }
    EXPECT_EQ(C<TSpinEdit>("latencyEdit")->Value(), c.capturedAt);
    // The second frame lies one interval after the start: (1000 + 40) / 1000 = 1.04 s.
    EXPECT_EQ(form.FrameList().frames[1].source_time, (1000 + c.capturedAt) / 1000.0);
  }
}

TEST_F(TruthTest, TheTitleNamesTheFileTheRealVersionAndUnsavedWork) {
  EXPECT_EQ(ProgramVersion(), VAGLO_TEST_VERSION);
  // "[*]" is Qt's placeholder for the modified mark, which shows only while isWindowModified is
  // true.
  EXPECT_EQ(form.windowTitle(), "[*]Vaglo " VAGLO_TEST_VERSION);
  EXPECT_FALSE(form.isWindowModified());
  form.OpenVideo("/videos/holiday.mp4");
  EXPECT_EQ(form.windowTitle(), "[*]holiday.mp4 - Vaglo " VAGLO_TEST_VERSION);
  Capture(0, 100, 2);
  EXPECT_TRUE(form.isWindowModified());
  dialogs.answers.push_back(dir.path() + "/saved.gif");
  C<QPushButton>("saveGifButton")->click();
  EXPECT_FALSE(form.isWindowModified());
  C<QCheckBox>("roundCornersCheck")->click();
  EXPECT_TRUE(form.isWindowModified());
  // Undoing the only edit since the save returns to the saved state, so the mark clears again.
  form.Model().UndoStack().undo();
  EXPECT_FALSE(form.isWindowModified());
}

TEST_F(TruthTest, TheMenuBarOffersTheFileEditViewAndHelpEntries) {
  auto* bar = C<QMenuBar>("MenuBar");
  std::map<QString, QStringList> menus;
  for (QAction* top : bar->actions()) {
    QStringList entries;
    // Separators are skipped and the '&' mnemonics removed, so the lists compare as plain text.
    for (QAction* entry : top->menu()->actions())
      if (!entry->isSeparator()) entries << entry->text().remove('&');
    menus[top->text().remove('&')] = entries;
  }
  EXPECT_EQ(menus["File"], (QStringList{"Open Video...", "Open GIF...", "Open Pictures...", "Open Picture Folder...",
                             "Open Recent", "Save GIF...", "Save JPEG...", "Quit"}));
  ASSERT_GE(menus["Edit"].size(), 2);
  EXPECT_TRUE(menus["Edit"][0].startsWith("Undo"));
  EXPECT_TRUE(menus["Edit"][1].startsWith("Redo"));
  EXPECT_EQ(menus["View"], (QStringList{"Player", "Animation GIF", "JPEG Pictures"}));
  EXPECT_EQ(menus["Help"], (QStringList{"How To Use", "Shortcuts", "About Vaglo"}));
  const QStringList order = {"File", "Edit", "View", "Help"};
  // The order of the bar is checked separately, because the map sorts the menus by name.
  for (int i = 0; i < order.size(); ++i) EXPECT_EQ(bar->actions()[i]->text().remove('&'), order[i]);

  // Help reaches the how-to page and says where the user guide is.
  QTest::keyClick(&form, Qt::Key_F1);
  EXPECT_EQ(C<QTabWidget>("pages")->currentWidget(), C<QWidget>("helpPage"));
  EXPECT_TRUE(C<QPlainTextEdit>("helpText")->toPlainText().contains("user-guide.md"));
  // Ctrl+Q closes the window.
  QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
  // Ctrl+Q closes the window, so nothing after this line may rely on it being shown.
  EXPECT_FALSE(form.isVisible());
}

// Each case starts the program as its own process.
TEST(CommandLine, HelpAndVersionAnswerWithoutAWindow) {
  struct Case {
    QStringList arguments;
    int exitCode;
    QString output;  // the start of stdout
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vaglo [OPTION] [VIDEO]"},
      {{"-h"}, 0, "Usage: vaglo [OPTION] [VIDEO]"},
      {{"--version"}, 0, "vaglo " VAGLO_TEST_VERSION "\n"},
      {{"clip.mp4", "--version"}, 0, "vaglo " VAGLO_TEST_VERSION "\n"},
  };
  for (const Case& c : cases) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, the program can only pass if these options answer
    // before any window or platform is needed.
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(display);
    program.setProcessEnvironment(environment);
    // The last case shows that --version wins even after a video argument.
    program.start(VAGLO_TEST_PROGRAM, c.arguments);
    ASSERT_TRUE(program.waitForFinished(60000)) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(program.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardOutput()).startsWith(c.output))
        << c.arguments.join(' ').toStdString();
  }
}

TEST_F(TruthTest, ASaveIntoAFolderThatCannotBeWrittenSaysWhy) {
  form.OpenVideo("/videos/clip.mpg");
  Capture(0, 100, 2);
  // sysfs takes no new files, whoever asks.
  dialogs.answers.push_back("/sys/vaglo-saved.gif");
  C<QPushButton>("saveGifButton")->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("The folder \"/sys\" cannot be written ("));
  EXPECT_TRUE(dialogs.messages[0].endsWith("). Nothing was saved."));
  // The reason must be filled in: an empty pair of parentheses would mean no cause was given.
  EXPECT_FALSE(dialogs.messages[0].contains("()"));
  EXPECT_FALSE(std::filesystem::exists("/sys/vaglo-saved.gif"));
}

// WCAG relative luminance and contrast.
double Luminance(QColor c) {
  // The sRGB linearisation step of WCAG relative luminance, applied to each channel in 0..1.
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The ratio runs from 1 for equal colours to 21 for black on white. 4.5 is the WCAG threshold
  // for text and 3.0 the one for non-text shapes.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of `image` inside `area`, and the colour of the
// pixel that differs most from it.
std::pair<QColor, QColor> BackgroundAndInk(const QImage& image, QRect area) {
  std::map<QRgb, int> counts;
  // Clipped to the grabbed image, so a control reaching past the window's edge reads no pixels
  // outside it.
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  QRgb background = 0;
  int most = -1;
  // The map iterates in RGB order and ties need a strictly greater count, so among equally common
  // colours the lowest RGB value wins.
  for (const auto& [rgb, n] : counts)
    if (n > most) most = n, background = rgb;
  // Ink starts as the background, at contrast 1. An area of a single colour therefore returns the
  // background twice and fails any threshold.
  QColor ink = QColor::fromRgb(background);
  for (const auto& [rgb, n] : counts)
    if (Contrast(QColor::fromRgb(rgb), QColor::fromRgb(background)) > Contrast(ink, QColor::fromRgb(background)))
      ink = QColor::fromRgb(rgb);
  return {QColor::fromRgb(background), ink};
}

TEST(DarkPalette, EveryTextAndIconReadsOnItsBackground) {
  // A dark palette as desktops ship it, with a dark blue highlight.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xdc, 0xdc, 0xdc));
  dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
  dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
  dark.setColor(QPalette::Text, QColor(0xdc, 0xdc, 0xdc));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, QColor(0xdc, 0xdc, 0xdc));
  dark.setColor(QPalette::Highlight, QColor(0x1d, 0x3f, 0x7a));
  dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  dark.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::ToolTipText, QColor(0xdc, 0xdc, 0xdc));
  // The palette and style sheet apply to the whole application, so they are saved here and
  // restored at the end for the tests that follow.
  const QPalette before = QApplication::palette();
  const QString sheetBefore = qApp->styleSheet();
  QApplication::setPalette(dark);
  {
    TScriptedDialogs dialogs;
    TVaglo vaglo{std::make_unique<TPictureGraph>()};
    TForm1& form = *vaglo.Form1;
    form.frameFolder = QDir::tempPath().toStdString() + "/vaglo-dark-test/";
    form.OpenVideo("/videos/clip.mpg");
    form.show();
    auto* pages = Control<QTabWidget>(form, "pages");
    // Every tab is made visible so that hidden pages are checked too.
    for (int page = 0; page < pages->count(); ++page) pages->setTabVisible(page, true);
    // Given text, because empty labels are skipped below.
    Control<QLabel>(form, "statusLabel")->setText("Build Animation GIF Finished");
    Control<QLabel>(form, "stillStatusLabel")->setText("Saved still.jpg (12.3 KB)");
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QApplication::processEvents();
      const QImage shot = form.grab().toImage();
      SCOPED_TRACE(pages->tabText(page).toStdString());
      for (QLabel* label : pages->currentWidget()->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->isEnabled()) continue;
        const QRect area(label->mapTo(&form, QPoint(0, 0)), label->size());
        const auto [background, ink] = BackgroundAndInk(shot, area);
        const QColor text = label->palette().color(label->foregroundRole());
        // The label's own text colour is compared with the most common pixel in its area, so the
        // check does not depend on glyph pixels being found.
        EXPECT_GE(Contrast(text, background), 4.5) << label->objectName().toStdString();
      }
      for (QGroupBox* group : pages->currentWidget()->findChildren<QGroupBox*>()) {
        if (!group->isVisible()) continue;
        // The title sits on its rounded badge in the top 16 pixels.
        const QRect badge(group->mapTo(&form, QPoint(13, 2)), QSize(28, 12));
        const auto [background, ink] = BackgroundAndInk(shot, badge);
        EXPECT_GE(Contrast(ink, background), 4.5) << group->objectName().toStdString();
      }
      for (QAbstractButton* button : pages->currentWidget()->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->icon().isNull() || !button->isEnabled()) continue;
        // Inset by 2 px on each side so the button's border does not count as its icon.
        const QRect area(button->mapTo(&form, QPoint(2, 2)), button->size() - QSize(4, 4));
        const auto [background, ink] = BackgroundAndInk(shot, area);
        EXPECT_GE(Contrast(ink, background), 3.0) << button->objectName().toStdString();
      }
    }
    // Queued before the window goes out of scope, so a question asked then is answered with choice
    // 1, Discard.
    dialogs.choices = {1};
  }
  QApplication::setPalette(before);
  qApp->setStyleSheet(sheetBefore);
}

// Every visible control lies inside its parent (nothing falls off).
void ExpectEverythingInside(QWidget& form) {
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    // Windows, parentless widgets and hidden ones are skipped, since no parent rectangle applies
    // to them.
    if (!widget->isVisible() || widget->isWindow() || widget->parentWidget() == nullptr) continue;
    // Qt's own parts of a control, and what scrolls inside a scroll area, are the control's business.
    if (widget->objectName().startsWith("qt_")) continue;
    bool scrolled = false;
    // Anything under a scroll area, up to the form, may lie outside its parent by design.
    for (QWidget* up = widget->parentWidget(); up != &form && up != nullptr; up = up->parentWidget())
      scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(up) != nullptr;
    if (scrolled) continue;
    const QRect inside = widget->parentWidget()->rect();
    EXPECT_TRUE(inside.contains(widget->geometry())) << widget->objectName().toStdString() << " at "
                                                     << widget->geometry().x() << "," << widget->geometry().y();
    // A choice shows its whole text, not cut off by the one beside it.
    if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget)) {
      // A radio button or check box narrower than its size hint cuts off its text.
      EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->objectName().toStdString();
    }
  }
}

TEST_F(TruthTest, TheWindowFitsALaptopAtOneAndAHalfTimesAndUsesAMaximisedScreen) {
  // 1366 x 768 at 150 % is 911 x 512; its panel takes about 32 pixels.
  const QSize room(1366 * 2 / 3, 768 * 2 / 3 - 32);
  const QSize start = StartWindowSize(form.DesignSize(), form.minimumSize(), room);
  EXPECT_LE(start.width(), room.width());
  // The title bar is not part of the window's size, so its allowance is added before comparing.
  EXPECT_LE(start.height() + kTitleBarAllowance, room.height());
  EXPECT_EQ(form.minimumSize(), kMinimumWindowSize);
  form.resize(start);
  QApplication::processEvents();
  auto* pages = C<QTabWidget>("pages");
  for (int page = 0; page < pages->count(); ++page) pages->setTabVisible(page, true);
  for (int page = 0; page < pages->count(); ++page) {
    pages->setCurrentIndex(page);
    QApplication::processEvents();
    SCOPED_TRACE(pages->tabText(page).toStdString());
    ExpectEverythingInside(form);
  }

  // Maximised: the frame list shows several columns, the preview grows.
  form.resize(1600, 1000);
  pages->setCurrentWidget(C<QWidget>("animationPage"));
  QApplication::processEvents();
  auto* list = C<QListWidget>("frameList");
  // At least two grid cells across, plus 20 px for the scroll bar and margins.
  EXPECT_GE(list->width(), 2 * list->gridSize().width() + 20);
  EXPECT_GT(list->height(), 800);
  auto* preview = C<QWidget>("previewBox");
  // At least 400 px wider than 489.
  EXPECT_GE(preview->width(), 489 + 400);
  // The preview sits 8 px to the right of the list.
  EXPECT_EQ(preview->x(), list->geometry().right() + 8);
  ExpectEverythingInside(form);
}

}  // namespace
