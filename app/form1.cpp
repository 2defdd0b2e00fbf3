/*
 * Builds and runs the main window. It lays out four pages of controls at fixed design coordinates
 * and anchors them so they follow the window's size. It routes each control's signal through
 * RunHandler and owns the folders that captured frames and stills are written to. A 15 ms timer
 * pulls new frames from the graph into the video window, while the sample grabber's callback, on
 * the streaming thread, only raises a flag. Closing first asks about unsaved work, then stops the
 * timers and background work and removes the folders this window made. RunHandler turns a
 * handler's exception into an error box and ends any progress window left running.
 */
#include "app/form1.h"
#include "app/size_estimate_worker.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMenu>
#include <QMimeData>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "app/about.h"
#include "app/anchors.h"
#include "app/animation_view.h"
#include "app/frame_strip.h"
#include "app/frame_thumbnails.h"
#include "app/glyphs.h"
#include "app/help_text.h"
#include "app/media_widgets.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/settings.h"
#include "app/shortcuts.h"
#include "app/spin_edit.h"
#include "app/style.h"
#include "app/window_size.h"
#include "assembly/frame_sources.h"
#include "capture/frame_list.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/media/media_graph.h"

namespace {

// Creates a control under `parent` with its name as object name, placed at
// x, y with the given size (0 keeps the control's own size).
template <class W, class... Args>
W* Place(QWidget* parent, const char* name, int x, int y, int w = 0, int h = 0, Args&&... args) {
  // The control is constructed with the forwarded arguments followed by the parent, e.g.
  // QLabel(caption, parent).
  W* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(name);
  // Both w and h must be positive for the given size to apply; otherwise the control sizes itself
  // to its content and is only moved.
  if (w > 0 && h > 0)
    widget->setGeometry(x, y, w, h);
  else {
    widget->adjustSize();
    widget->move(x, y);
  }
  return widget;
}

QLabel* Text(QWidget* parent, const char* name, int x, int y, const QString& caption) {
  auto* label = Place<QLabel>(parent, name, x, y, 0, 0, caption);
  label->adjustSize();
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& caption) {
  return Place<QPushButton>(parent, name, x, y, w, h, caption);
}

// Lays a row of buttons out from `x`, each at least as wide as its caption
// needs in the style's font: the small captions are clipped otherwise.
void FitRowToText(std::initializer_list<QPushButton*> row, int x, int gap) {
  for (QPushButton* button : row) {
    // Polishing first makes the font the styled one (the "small" property is already set), so the
    // measurement matches what is drawn.
    button->ensurePolished();
    // The caption's advance plus 8 pixels of margin. For example, a 60 px caption in a 41 px
    // button makes it 68 px wide. Each later button starts `gap` pixels after the widened one, and
    // y and height are kept.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
    const int width = std::max(button->width(), needed);
    button->setGeometry(x, button->y(), width, button->height());
    x += width + gap;
  }
}

QGroupBox* Group(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& caption) {
  return Place<QGroupBox>(parent, name, x, y, w, h, caption);
}

TSpinEdit* Spin(QWidget* parent, const char* name, int x, int y, int minValue, int maxValue, int increment,
                int value) {
  // Every spin edit gets the same fixed 49 x 19 size.
  auto* spin = Place<TSpinEdit>(parent, name, x, y, 49, 19);
  spin->SetRange(minValue, maxValue);
  spin->SetIncrement(increment);
  spin->SetValue(value);
  return spin;
}

// The local video file a drag carries: one file that exists.
std::optional<QString> DroppedVideo(const QMimeData* data) {
  // Exactly one URL is accepted; a drag of several files, or of none, is refused.
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  std::error_code error;
  // The error_code form reports a missing or unreadable path as false instead of throwing; folders
  // are refused as well.
  if (!std::filesystem::is_regular_file(path.toStdString(), error)) return std::nullopt;
  return path;
}

// The page control's pages sit below the tab row; their coordinates start
// at the page's top left corner.
QWidget* Page(QTabWidget* pages, const char* name, const QString& caption) {
  // The page is created without a parent; addTab takes it into the tab widget. With
  // autoFillBackground set, the page paints its own background.
  auto* page = new QWidget;
  page->setObjectName(name);
  page->setAutoFillBackground(true);
  pages->addTab(page, caption);
  return page;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<TAppGraph> graph, TMessageForm* messageForm, QWidget* parent)
    : QWidget(parent, Qt::Window),
      frameFolder(DefaultFrameFolder().Path() + "/"),
      graph_(std::move(graph)),
      messageForm_(messageForm),
      progress_(std::make_unique<TProgress>(this, messageForm)),
      frameTimer_(new QTimer(this)),
      referenceFrame_(std::make_unique<TBitmap>()),
      chosenStillFrame_(std::make_unique<TBitmap>()),
      model_(new TFrameModel(this)) {
  // Each still picture gets an empty bitmap before anything draws into it.
  for (auto& still : stillPictures_) still = std::make_unique<TBitmap>();
  setObjectName("Form1");
  setWindowIcon(ProgramIcon());
  // Small enough for a 1366 x 768 screen at 150 % scaling (911 x 512), title
  // bar and panel included; the video, the lists and the pictures give up
  // the room.
  setMinimumSize(kMinimumWindowSize);
  setAcceptDrops(true);

  pages_ = new QTabWidget(this);
  pages_->setObjectName("pages");
  pages_->setGeometry(QRect(QPoint(0, 0), PagesDesignSize()));
  pages_->setDocumentMode(false);
  playerPage_ = Page(pages_, "playerPage", "Step1: Movie Player");
  animationPage_ = Page(pages_, "animationPage", "Step2: Convert Animation GIF");
  stillsPage_ = Page(pages_, "stillsPage", "Step2: Capture JPEG");
  helpPage_ = Page(pages_, "helpPage", "How To Use");

  // The build steps run in order because later ones use controls made by earlier ones. The
  // thumbnail callback needs frameList_ and the animation view needs preview_ and previewBox_,
  // which BuildPage1 makes. AnchorControls records the design rectangles of controls from every
  // build step. resize follows BuildMenuBar so that DesignSize counts the bar's height.
  buttonGlyphs_ = MakeButtonGlyphs();
  BuildPage0();
  BuildPage1();
  BuildPage2();
  BuildHelpPage();
  BuildEdits();
  BuildFrameEdits();
  // Runs once for each finished thumbnail, with how many are made so far and how many were asked
  // for.
  thumbnails_ = std::make_unique<TFrameThumbnails>([this](const std::string& file, int made, int asked) {
    ShowThumbnail(file);
    frameList_->ShowThumbnailProgress(made, asked);
  });
  animation_ = std::make_unique<TAnimationView>(preview_, previewBox_->widget());
  BuildPreviewControls();
  BuildCropDrawing();
  AnchorControls();
  BuildMenuBar();
  resize(DesignSize());
  ShowTitle();
  ConnectHandlers();
  ConnectEdits();
  ShowModel();
  InstallShortcuts(*this);

  // Every sample that passes the grabber raises the flag the capture waits
  // for (on the media streaming thread).
  if (TMediaGraph* media = graph_->Media())
    media->SampleGrabber().SetBufferCallback([this](double time, const uint8_t* buffer, size_t length) {
      // The length is narrowed to int. The handler only raises samplearrived; it runs on the media
      // streaming thread.
      SampleGrabber1Buffer(time, buffer, static_cast<int>(length));
    });

  // The glyphs are drawn in the palette's colours: a desktop that turns dark
  // gets light ones.
  OnPaletteChange(this, [this] {
    buttonGlyphs_ = MakeButtonGlyphs();
    playButton_->setIcon(QIcon(buttonGlyphs_[3]));
    pauseButton_->setIcon(QIcon(buttonGlyphs_[2]));
    stopButton_->setIcon(QIcon(buttonGlyphs_[4]));
    openButton_->setIcon(LargeButtonGlyph(TLargeGlyph::OpenVideo));
    convertButton_->setIcon(LargeButtonGlyph(TLargeGlyph::ConvertToGif));
    captureJpegButton_->setIcon(LargeButtonGlyph(TLargeGlyph::CaptureToJpeg));
  });

  // Polls every 15 ms. Most ticks find no new frame and leave the video window as it is.
  frameTimer_->setInterval(15);
  connect(frameTimer_, &QTimer::timeout, this, &TForm1::RefreshVideoWindow);
  frameTimer_->start();

  // Runs last because it uses the glyphs and the pages built above.
  FormCreate();
}

TForm1::~TForm1() {
  thumbnails_.reset();  // its last steps would show thumbnails on controls going now
  // The sample callback is cleared after the animation stops, so the streaming thread no longer
  // calls into this window once it goes.
  animation_->Stop();
  if (TMediaGraph* media = graph_->Media()) media->SampleGrabber().SetBufferCallback({});
}

void TForm1::BuildPage0() {
  QWidget* page = playerPage_;
  openButton_ = Button(page, "openButton", 328, 10, 137, 55, "Open Video");
  openButton_->setIcon(LargeButtonGlyph(TLargeGlyph::OpenVideo));
  openButton_->setIconSize(QSize(32, 32));
  // The placeholder text "Open file" is what ShowTitle compares against to tell that no video is
  // open yet.
  fileNameEdit_ = Place<QLineEdit>(page, "fileNameEdit", 328, 68, 345, 21, "Open file");
  fileNameEdit_->setReadOnly(true);
  recentButton_ = Place<QToolButton>(page, "recentButton", 472, 10, 120, 24);
  recentButton_->setText("Recent Videos");
  recentButton_->setToolTip("Open one of the videos opened last");
  // The menu pops up at once; its entries are filled each time it is about to show.
  recentButton_->setPopupMode(QToolButton::InstantPopup);
  recentMenu_ = new QMenu(recentButton_);
  recentMenu_->setObjectName("recentMenu");
  recentButton_->setMenu(recentMenu_);
  recordScreenButton_ = Button(page, "recordScreenButton", 472, 38, 120, 24, "Record Screen");

  playerGroup_ = Group(page, "playerGroup", 8, 0, 305, 497, "Video Player");
  QWidget* player = playerGroup_;
  videoWindow_ = Place<TVideoWindow>(player, "videoWindow", 16, 16, 273, 201);
  playButton_ = Place<QToolButton>(player, "playButton", 16, 232, 23, 22);
  pauseButton_ = Place<QToolButton>(player, "pauseButton", 40, 232, 23, 22);
  stopButton_ = Place<QToolButton>(player, "stopButton", 64, 232, 23, 22);
  const char* hints[] = {"Play", "Pause", "Stop"};
  QToolButton* transport[] = {playButton_, pauseButton_, stopButton_};
  // The hints match the transport buttons by index.
  for (int i = 0; i < 3; ++i) {
    transport[i]->setAutoRaise(true);
    transport[i]->setToolTip(hints[i]);
    transport[i]->setProperty("transport", true);
  }
  back100msButton_ = Button(player, "back100msButton", 96, 232, 41, 17, "<< 0.1s");
  back5sButton_ = Button(player, "back5sButton", 136, 232, 41, 17, "<< 5s");
  forward5sButton_ = Button(player, "forward5sButton", 184, 232, 41, 17, "5s >>");
  forward100msButton_ = Button(player, "forward100msButton", 224, 232, 41, 17, "0.1s >>");
  // The "small" property is set before FitRowToText measures the captions.
  for (QPushButton* step : {back100msButton_, back5sButton_, forward5sButton_, forward100msButton_}) {
    step->setProperty("small", true);
    step->setEnabled(false);
  }
  // The row starts at x 92 with 1 px gaps, so wider captions push the later buttons right of their
  // design places.
  FitRowToText({back100msButton_, back5sButton_, forward5sButton_, forward100msButton_}, 92, 1);
  trackBar_ = Place<TMediaTrackBar>(player, "trackBar", 24, 272, 249, 33);
  trackBar_->SetGraph(graph_.get());
  startArrow_ = Place<TPictureBox>(player, "startArrow", 24, 305, 16, 16);
  endArrow_ = Place<TPictureBox>(player, "endArrow", 48, 305, 16, 16);
  startArrow_->setPixmap(MarkArrow(true));
  endArrow_->setPixmap(MarkArrow(false));
  startPicture_ = Place<TPictureBox>(player, "startPicture", 8, 320, 33, 25);
  endPicture_ = Place<TPictureBox>(player, "endPicture", 48, 320, 33, 25);
  // The start and end marks start hidden; resizeEvent repositions an arrow only while it is
  // visible.
  for (TPictureBox* mark : {startArrow_, endArrow_, startPicture_, endPicture_}) {
    mark->setAttribute(Qt::WA_TranslucentBackground);
    mark->hide();
  }
  startPicture_->setScaledContents(true);
  endPicture_->setScaledContents(true);
  positionLabel_ = Text(player, "positionLabel", 16, 368, "Waiting ...");
  positionLabel_->setMinimumWidth(273);
  positionLabel_->resize(273, positionLabel_->height());
  volumeLabel_ = Text(player, "volumeLabel", 16, 394, "Sound Volume");
  volumeSlider_ = Place<TTrackBar>(player, "volumeSlider", 32, 409, 137, 28);
  volumeSlider_->setRange(-10000, 0);
  volumeSlider_->setValue(0);
  volumeSlider_->setTickInterval(500);
  // The volume moves 500 per arrow step and 1000 per page step within -10000 to 0.
  volumeSlider_->setSingleStep(500);
  volumeSlider_->setPageStep(1000);

  animationGroup_ = Group(page, "animationGroup", 328, 104, 345, 113, "Animated Movie");
  convertButton_ = Button(animationGroup_, "convertButton", 8, 24, 137, 33, "Convert to GIF");
  convertButton_->setIcon(LargeButtonGlyph(TLargeGlyph::ConvertToGif));
  convertButton_->setIconSize(QSize(24, 24));
  convertButton_->setEnabled(false);
  latencyLabel_ = Text(animationGroup_, "latencyLabel", 216, 35, "Latency(ms)");
  // Latency runs from 25 to 5000 ms in steps of 25 and starts at 250.
  latencyEdit_ = Spin(animationGroup_, "latencyEdit", 160, 32, 25, 5000, 25, 250);
  latencyEdit_->SetPositiveOnly(true);
  setStartButton_ = Button(animationGroup_, "setStartButton", 8, 64, 65, 27, "|<-- Set Start");
  setEndButton_ = Button(animationGroup_, "setEndButton", 80, 64, 65, 27, "Set End -->|");
  setStartButton_->setProperty("small", true);
  setStartButton_->setEnabled(false);  // until a video is open
  setEndButton_->setEnabled(false);
  setEndButton_->setProperty("small", true);
  FitRowToText({setStartButton_, setEndButton_}, 8, 4);
  rangeLabel_ = Text(animationGroup_, "rangeLabel", 160, 66, "0 <--> 0");
  rangeLabel_->setMinimumSize(177, 32);
  rangeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  stillGroup_ = Group(page, "stillGroup", 328, 224, 345, 73, "Single Picture");
  captureJpegButton_ = Button(stillGroup_, "captureJpegButton", 8, 24, 137, 33, "Capture to JPEG");
  captureJpegButton_->setIcon(LargeButtonGlyph(TLargeGlyph::CaptureToJpeg));
  captureJpegButton_->setIconSize(QSize(24, 24));
  captureJpegButton_->setEnabled(false);

  infoGroup_ = Group(page, "infoGroup", 328, 304, 345, 201, "Movie Information");
  infoText_ = Place<QPlainTextEdit>(infoGroup_, "infoText", 8, 32, 329, 161);
  infoText_->setReadOnly(true);
  infoText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // No line wrapping, and both scroll bars are always shown, so long lines scroll instead.
  infoText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  infoText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  infoText_->setPlainText("Video Information");
}

void TForm1::BuildPage1() {
  QWidget* page = animationPage_;
  frameList_ = Place<TFrameStrip>(page, "frameList", 8, 8, 169, 443);
  frameList_->setToolTip("pic");
  removeFramesButton_ = Button(page, "removeFramesButton", 8, 480, 81, 18, "Remove Frame");
  restoreFramesButton_ = Button(page, "restoreFramesButton", 96, 480, 81, 18, "Restore Frame");

  // Shorter than the list beside it: the edits of the animation sit below.
  previewBox_ = Place<QScrollArea>(page, "previewBox", 184, 8, 489, 208);
  auto* canvas = new QWidget;
  canvas->setObjectName("ScrollBox3Canvas");
  // The preview and the reference picture share the canvas at its origin; the reference stays
  // hidden.
  preview_ = Place<TPictureBox>(canvas, "preview", 0, 0);
  preview_->setScaledContents(true);
  referencePicture_ = Place<TPictureBox>(canvas, "referencePicture", 0, 0);
  referencePicture_->hide();
  previewBox_->setWidget(canvas);
  // The canvas fills the box; the preview is scaled to fit and centred on it.
  previewBox_->setWidgetResizable(true);

  statusLabel_ = Text(page, "statusLabel", 184, 331, "Waiting...");
  statusLabel_->setMinimumWidth(380);
  QFont bold = statusLabel_->font();
  bold.setBold(true);
  statusLabel_->setFont(bold);

  optionsGroup_ = Group(page, "optionsGroup", 184, 352, 185, 145, "Options");
  QWidget* options = optionsGroup_;
  cropLabel_ = Text(options, "cropLabel", 8, 20, "Crop Frame:");
  cropTopEdit_ = Spin(options, "cropTopEdit", 8, 38, 0, 999, 10, 0);
  cropTopLabel_ = Text(options, "cropTopLabel", 60, 40, "Top");
  cropRightEdit_ = Spin(options, "cropRightEdit", 100, 38, 0, 999, 10, 0);
  cropRightLabel_ = Text(options, "cropRightLabel", 152, 40, "Right");
  cropBottomEdit_ = Spin(options, "cropBottomEdit", 8, 62, 0, 999, 10, 0);
  cropBottomLabel_ = Text(options, "cropBottomLabel", 60, 64, "Bottom");
  cropLeftEdit_ = Spin(options, "cropLeftEdit", 100, 62, 0, 999, 10, 0);
  cropLeftLabel_ = Text(options, "cropLeftLabel", 152, 64, "Left");
  for (QLabel* side : {cropTopLabel_, cropRightLabel_, cropBottomLabel_, cropLeftLabel_}) side->setProperty("grey", true);
  roundCornersCheck_ = Place<QCheckBox>(options, "roundCornersCheck", 8, 88, 80, 18, "RoundRect");
  transparentCornersCheck_ = Place<QCheckBox>(options, "transparentCornersCheck", 90, 88, 92, 18, "Transparent");
  transparentCornersCheck_->setToolTip("Leave the rounded corners transparent rather than white");
  zoomLabel_ = Text(options, "zoomLabel", 8, 118, "Zoom:");
  zoomEdit_ = Spin(options, "zoomEdit", 46, 116, 5, 500, 10, 100);
  previewSizeLabel_ = Text(options, "previewSizeLabel", 100, 118, "(%)");
  previewSizeLabel_->setMinimumWidth(80);

  struct Choice {
    QGroupBox** box;
    const char* boxName;
    const char* caption;
    QRadioButton** first;
    const char* firstName;
    const char* firstCaption;
    QRadioButton** second;
    const char* secondName;
    const char* secondCaption;
    bool secondChecked;
  };
  // Each row makes a group box holding two radio buttons, and secondChecked picks which one starts
  // checked. The buttons share the box as parent, which makes them exclusive in Qt.
  const Choice choices[] = {
      {&colourGroup_, "colourGroup", "Color Solution", &grayScaleRadio_, "grayScaleRadio", "GrayScale",
       &colours256Radio_, "colours256Radio", "256Colors", true},
      {&ditherGroup_, "ditherGroup", "Color Palette", &nearestRadio_, "nearestRadio", "Nearest",
       &floydSteinbergRadio_, "floydSteinbergRadio", "FloydSteinberg", true},
      {&qualityGroup_, "qualityGroup", "Compress Quality", &bestQualityRadio_, "bestQualityRadio", "Best Quality",
       &smallerSizeRadio_, "smallerSizeRadio", "Smaller Size", false},
  };
  // The three boxes are stacked 50 px apart from y 352.
  int y = 352;
  for (const Choice& choice : choices) {
    *choice.box = Group(page, choice.boxName, 376, y, 193, 45, choice.caption);
    *choice.first = Place<QRadioButton>(*choice.box, choice.firstName, 8, 21, 80, 18, choice.firstCaption);
    *choice.second = Place<QRadioButton>(*choice.box, choice.secondName, 90, 21, 100, 18, choice.secondCaption);
    // A longer first caption ("Best Quality") pushes the second choice right
    // rather than being cut off by it.
    const int firstWidth = std::max(80, (*choice.first)->sizeHint().width());
    (*choice.first)->resize(firstWidth, 18);
    // The second button starts at 90, or 2 px after a wider first one: a 95 px first caption puts
    // it at 105. Its width is at least its own size hint, and otherwise fills up to x 190.
    const int secondX = std::max(90, 8 + firstWidth + 2);
    (*choice.second)->setGeometry(secondX, 21, std::max((*choice.second)->sizeHint().width(), 190 - secondX), 18);
    (choice.secondChecked ? *choice.second : *choice.first)->setChecked(true);
    y += 50;
  }

  enlargeCheck_ = Place<QCheckBox>(page, "enlargeCheck", 576, 331, 97, 18, "Enlarge");
  enlargeCheck_->setToolTip("Let the preview grow past 100 % to fill the box");

  rebuildButton_ = Button(page, "rebuildButton", 576, 369, 97, 40, "Rebuild");
  saveGifButton_ = Button(page, "saveGifButton", 576, 413, 97, 25, "Save to GIF");
  gifBackButton_ = Button(page, "gifBackButton", 576, 441, 97, 25, "Go Step1");
  for (QPushButton* b : {removeFramesButton_, restoreFramesButton_, rebuildButton_, saveGifButton_, gifBackButton_}) b->setEnabled(false);
  removeFramesButton_->setProperty("small", true);
  restoreFramesButton_->setProperty("small", true);
}

void TForm1::BuildPage2() {
  QWidget* page = stillsPage_;
  const char* names[] = {"stillThumbnail1", "stillThumbnail2", "stillThumbnail3", "stillThumbnail4", "stillThumbnail5"};
  TPictureBox** pictures[] = {&stillThumbnail1_, &stillThumbnail2_, &stillThumbnail3_, &stillThumbnail4_, &stillThumbnail5_};
  // Five thumbnails sit 80 px apart from x 2; they start hidden.
  for (int i = 0; i < 5; ++i) {
    *pictures[i] = Place<TPictureBox>(page, names[i], 2 + 80 * i, 3, 77, 59);
    (*pictures[i])->setScaledContents(true);
    (*pictures[i])->setCursor(Qt::PointingHandCursor);
    (*pictures[i])->hide();
  }
  stillBox_ = Place<QScrollArea>(page, "stillBox", 0, 64, 673, 401);
  stillBox_->setAlignment(Qt::AlignCenter);
  chosenStill_ = new TPictureBox;
  chosenStill_->setObjectName("chosenStill");
  stillBox_->setWidget(chosenStill_);
  // The chosen still keeps its own size and the box scrolls around it, centred when it is smaller
  // than the box.
  stillBox_->setWidgetResizable(false);
  saveJpegButton_ = Button(page, "saveJpegButton", 464, 472, 105, 25, "Save to");
  jpegBackButton_ = Button(page, "jpegBackButton", 576, 472, 105, 25, "Go Step1");
  saveJpegButton_->setEnabled(false);
  jpegBackButton_->setEnabled(false);
  stillStatusLabel_ = Place<QLabel>(page, "stillStatusLabel", 8, 472, 448, 25);
}

void TForm1::BuildHelpPage() {
  helpText_ = Place<QPlainTextEdit>(helpPage_, "helpText", 8, 8, 673, 497);
  helpText_->setReadOnly(true);
  helpText_->setPlainText(HelpPageText());
}

void TForm1::BuildEdits() {
  editsGroup_ = Group(animationPage_, "editsGroup", 184, 220, 489, 90, "Edits");
  QWidget* box = editsGroup_;
  speedLabel_ = Text(box, "speedLabel", 8, 22, "Speed (%)");
  speedEdit_ = Spin(box, "speedEdit", 66, 20, kMinSpeedPercent, kMaxSpeedPercent, 25, 100);
  speedEdit_->setToolTip("Playback speed: 200 plays twice as fast, 50 half as fast");
  orderLabel_ = Text(box, "orderLabel", 130, 22, "Order");
  orderBox_ = Place<QComboBox>(box, "orderBox", 168, 19, 100, 21);
  orderBox_->addItems({"Forward", "Reverse", "Ping-pong"});
  captionLabel_ = Text(box, "captionLabel", 8, 44, "Caption");
  captionEdit_ = Place<QLineEdit>(box, "captionEdit", 66, 42, 202, 20);
  captionEdit_->setPlaceholderText("Text drawn on every frame");
  captionSizeLabel_ = Text(box, "captionSizeLabel", 276, 44, "Size");
  captionSizeEdit_ = Spin(box, "captionSizeEdit", 304, 42, kMinCaptionSize, kMaxCaptionSize, 2, 16);
  captionColourButton_ = Place<QToolButton>(box, "captionColourButton", 358, 41, 24, 21);
  captionColourButton_->setToolTip("Caption colour");
  captionPositionBox_ = Place<QComboBox>(box, "captionPositionBox", 388, 41, 90, 21);
  captionPositionBox_->addItems({"Bottom", "Top"});
  BuildCaptionControls();
}

// The third row of the edits: the caption's font, outline and frames.
void TForm1::BuildCaptionControls() {
  QWidget* box = editsGroup_;
  Text(box, "captionFontLabel", 8, 68, "Font");
  captionFontBox_ = Place<QFontComboBox>(box, "captionFontBox", 40, 64, 128, 21);
  captionFontBox_->setToolTip("The caption's font family");
  Text(box, "captionOutlineLabel", 174, 68, "Outline");
  captionOutlineBox_ = Place<QComboBox>(box, "captionOutlineBox", 216, 64, 66, 21);
  captionOutlineBox_->addItems({"Auto", "None"});
  // The outline entries are index 0 "Auto", index 1 "None", and index n + 1 for n px up to
  // kMaxCaptionOutline; index 3 is "2 px".
  for (int px = 1; px <= kMaxCaptionOutline; ++px) captionOutlineBox_->addItem(QString("%1 px").arg(px));
  captionOutlineColourButton_ = Place<QToolButton>(box, "captionOutlineColourButton", 286, 64, 24, 21);
  captionOutlineColourButton_->setToolTip("Outline colour");
  Text(box, "captionFramesLabel", 316, 68, "Frames");
  // The caption's first frame starts at 1, while the last frame's edit allows 0.
  captionFirstEdit_ = Spin(box, "captionFirstEdit", 356, 65, 1, 99999, 1, 1);
  captionFirstEdit_->setToolTip("The first frame that shows the caption");
  Text(box, "captionToLabel", 408, 68, "to");
  captionLastEdit_ = Spin(box, "captionLastEdit", 424, 65, 0, 99999, 1, 0);
  captionLastEdit_->setToolTip("The last frame that shows the caption (0: the last of the list)");
}

// Which controls follow the window's size: the video, the lists, the pictures
// and the text grow; what sits below them moves down; the right-hand column
// of the player page stays at the right edge.
void TForm1::AnchorControls() {
  anchors_ = std::make_unique<TAnchors>(PagesDesignSize());
  TAnchors& a = *anchors_;
  // All four sides: the control grows with the pages both ways.
  const int all = akLeft | akTop | akRight | akBottom;
  // Page 0: the player column grows, the right column keeps its width.
  a.Anchor(playerGroup_, all);
  a.Anchor(videoWindow_, all);
  for (QWidget* below : std::initializer_list<QWidget*>{playButton_, pauseButton_, stopButton_, back100msButton_,
                                                         back5sButton_, forward5sButton_, forward100msButton_, startArrow_,
                                                         endArrow_, startPicture_, endPicture_, volumeLabel_, volumeSlider_})
    a.Anchor(below, akBottom);
  a.Anchor(trackBar_, akLeft | akRight | akBottom);
  a.Anchor(positionLabel_, akLeft | akRight | akBottom);
  for (QWidget* right : std::initializer_list<QWidget*>{openButton_, fileNameEdit_, recentButton_, recordScreenButton_, animationGroup_, stillGroup_})
    a.Anchor(right, akRight | akTop);
  a.Anchor(infoGroup_, akRight | akTop | akBottom);
  a.Anchor(infoText_, akLeft | akTop | akBottom);
  // Page 1: the list grows down, the preview both ways, the rest moves down.
  a.Anchor(frameList_, akLeft | akTop | akBottom);
  a.Anchor(removeFramesButton_, akLeft | akBottom);
  a.Anchor(restoreFramesButton_, akLeft | akBottom);
  a.Anchor(frameEditsButton_, akLeft | akBottom);
  a.Anchor(previewBox_, all);
  a.Anchor(editsGroup_, akLeft | akRight | akBottom);
  for (QWidget* below : std::initializer_list<QWidget*>{statusLabel_, gifSizeLabel_, optionsGroup_, colourGroup_, ditherGroup_, qualityGroup_})
    a.Anchor(below, akLeft | akBottom);
  for (QWidget* corner : std::initializer_list<QWidget*>{enlargeCheck_, previewZoomBox_, rebuildButton_, saveGifButton_, gifBackButton_})
    a.Anchor(corner, akRight | akBottom);
  // Page 2: the chosen frame's box grows; the buttons keep to the corner.
  a.Anchor(stillBox_, all);
  a.Anchor(saveJpegButton_, akRight | akBottom);
  a.Anchor(jpegBackButton_, akRight | akBottom);
  a.Anchor(stillStatusLabel_, akLeft | akRight | akBottom);
  a.Anchor(helpText_, all);
}

QSize TForm1::DesignSize() const {
  // The bar's height is added only once the bar exists; the constructor calls this after
  // BuildMenuBar.
  const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
  return PagesDesignSize() + QSize(0, bar);
}

// "clip.mp4 - Vaglo 0.1.0", with a mark while the animation has unsaved changes.
void TForm1::ShowTitle() {
  const QString file = QFileInfo(fileNameEdit_->text()).fileName();
  const QString program = "Vaglo " + ProgramVersion();
  // "[*]" is where Qt shows the modified mark, set by setWindowModified. While fileNameEdit_ still
  // holds "Open file", or holds no file name, the title is the program and version alone.
  setWindowTitle(fileNameEdit_->text() == "Open file" || file.isEmpty() ? "[*]" + program : "[*]" + file + " - " + program);
  setWindowModified(model_->Unsaved());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes that arrive before the anchors and the menu bar exist are left to Qt.
  if (!anchors_ || !menuBar_) return;
  // The menu bar on top, the pages below it; the controls follow the pages.
  const int bar = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width(), bar);
  pages_->setGeometry(0, bar, width(), height() - bar);
  anchors_->Apply(pages_->size());
  // This runs after Apply and overrides the anchored geometry of the frame list and its
  // neighbours.
  ShareWidthWithFrameList();
  // The mark arrows stand under the thumb of a track bar that changed width.
  if (startArrow_->isVisibleTo(this)) PlaceMarkArrow(true);
  if (endArrow_->isVisibleTo(this)) PlaceMarkArrow(false);
}

// A window wider than the design gives a third of the extra width to the
// frame list, so it shows its thumbnails in several columns; the preview, the
// status line and the options beside it move over by as much.
void TForm1::ShareWidthWithFrameList() {
  // For example, pages 300 px wider than the design give extra = 100. The list grows from 169 to
  // 269 px, and the preview and edits start 100 px further right and lose 100 of the 300 px the
  // anchors gave them. A window narrower than the design gives 0.
  const int extra = std::max(0, pages_->width() - PagesDesignSize().width()) / 3;
  const QRect list = anchors_->DesignRect(frameList_);
  // The y and height stay as the anchors set them; only x and width come from the design
  // rectangle.
  frameList_->setGeometry(list.x(), frameList_->y(), list.width() + extra, frameList_->height());
  for (QWidget* beside : std::initializer_list<QWidget*>{previewBox_, editsGroup_}) {
    const QRect design = anchors_->DesignRect(beside);
    beside->setGeometry(design.x() + extra, beside->y(), beside->width() - extra, beside->height());
  }
  for (QWidget* beside : std::initializer_list<QWidget*>{statusLabel_, gifSizeLabel_, optionsGroup_, colourGroup_, ditherGroup_, qualityGroup_})
    beside->move(anchors_->DesignRect(beside).x() + extra, beside->y());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is accepted only when DroppedVideo finds one existing local file, so any other drop is
  // never offered.
  if (DroppedVideo(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedVideo(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  // A GIF or a picture dropped becomes the frame list; anything else plays.
  RunHandler(this, [&] {
    // A GIF is checked first, then other pictures. RunHandler shows an error box when the open
    // fails.
    const std::string file = path->toStdString();
    if (IsGifFile(file))
      OpenGif(*path);
    else if (IsPictureFile(file))
      OpenPictures({*path});
    else
      OpenVideo(*path);
  });
}

void TForm1::FillRecentMenu(QMenu* menu) {
  menu->clear();
  const QStringList videos = RecentVideos();
  for (const QString& video : videos)
    menu->addAction(video, this, [this, video] { RunHandler(this, [&] { OpenVideo(video); }); });
  // An empty list shows one disabled entry, so the menu is never blank.
  if (videos.isEmpty()) menu->addAction("(none yet)")->setEnabled(false);
}

void TForm1::ConnectHandlers() {
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(recentMenu_); });
  connect(enlargeCheck_, &QCheckBox::toggled, this, [this](bool on) { animation_->SetEnlarge(on); });
  // Wraps a member handler in a slot that runs it under RunHandler. Any arguments of the signal
  // are dropped, so handlers take none (e.g. the slider's new value).
  auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); });
  };
  on(openButton_, &QPushButton::clicked, &TForm1::OpenVideoClick);
  on(recordScreenButton_, &QPushButton::clicked, &TForm1::RecordScreenClick);
  on(playButton_, &QToolButton::clicked, &TForm1::PlayClick);
  on(pauseButton_, &QToolButton::clicked, &TForm1::PauseClick);
  on(stopButton_, &QToolButton::clicked, &TForm1::StopClick);
  on(back100msButton_, &QPushButton::clicked, &TForm1::Back100msClick);
  on(back5sButton_, &QPushButton::clicked, &TForm1::Back5sClick);
  on(forward5sButton_, &QPushButton::clicked, &TForm1::Forward5sClick);
  on(forward100msButton_, &QPushButton::clicked, &TForm1::Forward100msClick);
  // The track bar's timer passes a position and a duration, so it gets its own lambda instead of
  // `on`.
  connect(trackBar_, &TMediaTrackBar::Timer, this, [this](uint32_t position, uint32_t duration) {
    RunHandler(this, [&] { TrackBarTimer(position, duration); });
  });
  on(volumeSlider_, &QSlider::valueChanged, &TForm1::VolumeChange);
  on(setStartButton_, &QPushButton::clicked, &TForm1::SetStartClick);
  on(setEndButton_, &QPushButton::clicked, &TForm1::SetEndClick);
  on(latencyEdit_, &TSpinEdit::Change, &TForm1::LatencyChange);
  on(convertButton_, &QPushButton::clicked, &TForm1::ConvertClick);
  on(rebuildButton_, &QPushButton::clicked, &TForm1::RebuildClick);
  on(saveGifButton_, &QPushButton::clicked, &TForm1::SaveGifClick);
  // Every item whose selection changes raises the event, the ones that lost
  // the selection first, so the preview shows a newly selected frame.
  connect(frameList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            // Each changed item is handled separately, deselected ones first, each under its own
            // RunHandler, so a failure on one item does not stop the others.
            for (const auto* range : {&deselected, &selected})
              for (const QModelIndex& index : range->indexes()) {
                QListWidgetItem* item = frameList_->item(index.row());
                const bool isSelected = range == &selected;
                RunHandler(this, [&] { FrameListSelectItem(item, isSelected); });
              }
          });
  on(removeFramesButton_, &QPushButton::clicked, &TForm1::RemoveFramesClick);
  on(restoreFramesButton_, &QPushButton::clicked, &TForm1::RestoreFramesClick);
  on(gifBackButton_, &QPushButton::clicked, &TForm1::GifBackClick);
  on(captureJpegButton_, &QPushButton::clicked, &TForm1::CaptureJpegClick);
  on(stillThumbnail1_, &TPictureBox::Clicked, &TForm1::StillThumbnail1Click);
  on(stillThumbnail2_, &TPictureBox::Clicked, &TForm1::StillThumbnail2Click);
  on(stillThumbnail3_, &TPictureBox::Clicked, &TForm1::StillThumbnail3Click);
  on(stillThumbnail4_, &TPictureBox::Clicked, &TForm1::StillThumbnail4Click);
  on(stillThumbnail5_, &TPictureBox::Clicked, &TForm1::StillThumbnail5Click);
  on(saveJpegButton_, &QPushButton::clicked, &TForm1::SaveJpegClick);
  on(jpegBackButton_, &QPushButton::clicked, &TForm1::JpegBackClick);
}

// Both entries go through FilterText; "All Files" lets any file be picked.
QList<TFileFilter> TForm1::VideoFileFilter() {
  // The classic patterns first; FFmpeg reads many more containers, which the
  // same entry lists too.
  return {{"video clips",
           {"*.mpg", "*.mpeg", "*.avi", "*.wav", "*.mp3", "*.asf", "*.wmv", "*.mp4", "*.m4v", "*.mkv", "*.mov",
            "*.webm", "*.ogv", "*.flv", "*.ts", "*.vob"}},
          {"All Files", {"*"}}};
}

QList<TFileFilter> TForm1::JpegFileFilter() { return {{"*.jpg", {"*.jpg"}}, {"All Files", {"*"}}}; }

QList<TFileFilter> TForm1::GifFileFilter() { return {{"*.gif", {"*.gif"}}, {"All Files", {"*"}}}; }

void TForm1::FormCreate() {
  // Icons come from the glyphs made in the constructor; the palette-change handler sets them again
  // when the palette changes.
  playButton_->setIcon(QIcon(buttonGlyphs_[3]));
  pauseButton_->setIcon(QIcon(buttonGlyphs_[2]));
  stopButton_->setIcon(QIcon(buttonGlyphs_[4]));
  for (QToolButton* b : {playButton_, pauseButton_, stopButton_}) b->setIconSize(QSize(16, 15));

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // A screen with less room than the design size gets a smaller window,
    // centred in the room the panels leave.
    const QRect room = screen->availableGeometry();
    // StartWindowSize fits the design size to the available room, keeping the minimum size.
    resize(StartWindowSize(size(), minimumSize(), room.size()));
    // kTitleBarAllowance adds the title bar that size() leaves out. For example, a room of 1280 x
    // 720 and an outer size of 1000 x 600 place the window 140 and 60 px from the room's corner. A
    // window larger than the room starts at the room's corner.
    const QSize outer = size() + QSize(0, kTitleBarAllowance);
    move(room.x() + std::max(0, (room.width() - outer.width()) / 2),
         room.y() + std::max(0, (room.height() - outer.height()) / 2));
  }

  pages_->setCurrentIndex(0);
  // The two Step2 tabs start hidden, and the window opens on the player page.
  pages_->setTabVisible(pages_->indexOf(animationPage_), false);
  pages_->setTabVisible(pages_->indexOf(stillsPage_), false);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!ConfirmClose()) {
    // Ignoring the event keeps the window open.
    event->ignore();
    return;
  }
  FormClose();
  QWidget::closeEvent(event);
}

// Work not saved yet (an animation, stills) is saved, dropped or kept open,
// as the user answers. False keeps the window open.
bool TForm1::ConfirmClose() { return AskSaveFirst(model_->Unsaved(), stillsUnsaved_, "closing"); }

// Asks whether to save the work named before `when` ("closing") goes ahead:
// Save saves it (false if that is cancelled or fails), Discard goes ahead,
// Cancel stops. Nothing unsaved asks nothing.
bool TForm1::AskSaveFirst(bool animation, bool stills, const QString& when) {
  if (!animation && !stills) return true;
  const QString what = animation && stills ? "The animation and the captured pictures are"
                       : animation         ? "The animation is"
                                           : "The captured pictures are";
  // The answers are 0 Save, 1 Discard, 2 Cancel. Esc, or a box closed without a click, gives the
  // last one, Cancel, so it returns false.
  const int answer = Dialogs().Ask(this, what + " not saved. Save before " + when + "?", {"Save", "Discard", "Cancel"});
  if (answer == 1) return true;
  if (answer != 0) return false;
  bool saved = true;
  RunHandler(this, [&] {
    // The stills are saved only when the animation's save went through.
    if (animation) saved = SaveGifAs();
    if (saved && stills) saved = SaveJpegAs();
  });
  // A save that throws leaves `saved` unchanged, so the unsaved flags are checked again: anything
  // still unsaved after the attempt keeps the window open.
  return saved && !(animation && model_->Unsaved()) && !(stills && stillsUnsaved_);
}

void TForm1::FormClose() {
  // The timers and background work stop before any folder is removed.
  frameTimer_->stop();
  animation_->Stop();
  sizeEstimateTimer_->stop();
  sizeEstimate_->Cancel();
  thumbnails_->Cancel();
  // Clears the list's thumbnail progress display.
  frameList_->ShowThumbnailProgress(0, 0);
  // The frames and stills this window made go with it; of the shared folder
  // only the frame files go.
  while (!madeFolders_.empty()) DropCaptureFolder(TFrameFolder(madeFolders_.back()));
  if (!stillFolder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(stillFolder_, error);
    stillFolder_.clear();
  }
  // With listFolder_ cleared, Frames() is the shared folder, whose frame files go next.
  listFolder_.clear();
  if (!frameFolder.empty()) Frames().DeleteFrameFiles();  // a missing folder is skipped
}

void TForm1::ShowStatus(const QString& text) { statusLabel_->setText(text); }

int TForm1::Latency() const { return latencyEdit_->Value(); }

// The time and buffer are ignored; this runs on the streaming thread and only raises the flag.
void TForm1::SampleGrabber1Buffer(double, const uint8_t*, int) { samplearrived.Set(); }

// From the file, not from the pictures the playback showed: a machine that
// cannot keep up drops pictures, and their gaps are no frame interval.
std::optional<double> TForm1::VideoFrameIntervalMs() const { return graph_->FrameIntervalMs(); }

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A new folder of our own under `parent` ("<prefix>XXXXXX"), made with the
// rights of a private folder so no other user reads the frames.
std::string MakePrivateFolder(const std::string& parent, const char* prefix) {
  // The parent folder is created first, so mkdtemp has a place to create in.
  TFrameFolder(WithoutTrailingSlash(parent)).Create();
  std::string pattern = WithoutTrailingSlash(parent) + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X's with a unique name and creates the folder readable only by its
  // owner. On failure, the error text comes from errno.
  if (mkdtemp(pattern.data()) == nullptr)
    throw EFCreateError("Cannot create folder \"" + pattern + "\": " + std::strerror(errno));
  return pattern;
}

}  // namespace

TFrameFolder TForm1::Frames() const {
  // Frames come from the folder of a loaded list when there is one, and otherwise from the shared
  // frame folder.
  return TFrameFolder(listFolder_.empty() ? WithoutTrailingSlash(frameFolder) : listFolder_);
}

TFrameFolder TForm1::StillFrames() {
  // Made on first use, then reused until FormClose removes it.
  if (stillFolder_.empty()) stillFolder_ = MakePrivateFolder(frameFolder, "stills-");
  return TFrameFolder(stillFolder_);
}

TFrameFolder TForm1::NewCaptureFolder() {
  const std::string folder = MakePrivateFolder(frameFolder, "capture-");
  // Recorded so that DropCaptureFolder and FormClose remove it.
  madeFolders_.push_back(folder);
  return TFrameFolder(folder);
}

// Removes a folder this window made, with everything in it.
void TForm1::DropCaptureFolder(const TFrameFolder& folder) {
  const auto made = std::find(madeFolders_.begin(), madeFolders_.end(), folder.Path());
  // A folder this window did not make is left alone.
  if (made == madeFolders_.end()) return;
  std::error_code error;
  std::filesystem::remove_all(folder.Path(), error);
  madeFolders_.erase(made);
  // The thumbnail worker drops what it holds for the removed folder; thumbnails_ is checked
  // because the destructor may already have reset it.
  if (thumbnails_) thumbnails_->Forget(folder.Path());
}

void TForm1::RefreshVideoWindow() {
  // When there is no new frame, the video window keeps showing its last picture.
  if (std::optional<QImage> frame = graph_->TakeNewFrame()) videoWindow_->ShowFrame(*frame);
}

void RunHandler(QWidget* window, const std::function<void()>& handler) {
  try {
    // Only EAbort and std::exception are caught here; any other exception passes on to the caller.
    // Progress windows are ended only for a TForm1 window.
    handler();
  } catch (const EAbort&) {
    // An operation the user stopped: it has said so itself.
    if (auto* form = qobject_cast<TForm1*>(window); form && form->Progress().Running()) form->Progress().ProgressEnd();
  } catch (const std::exception& error) {
    // A long operation that fails leaves no progress window behind: it
    // would keep the main window locked.
    if (auto* form = qobject_cast<TForm1*>(window); form && form->Progress().Running())
      form->Progress().ProgressEnd();
    // The exception's text is read as UTF-8.
    Dialogs().ShowError(window, QString::fromUtf8(error.what()));
  }
}
