#include "app/form1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include "app/glyphs.h"
#include "platform/media/media_graph.h"
#include "app/help_text.h"
#include "app/media_widgets.h"
#include "app/message_form.h"
#include "app/progress.h"
#include "app/settings.h"
#include "app/shortcuts.h"
#include "app/spin_edit.h"
#include "assembly/frame_list.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace {

// Creates a control under `parent` with its name as object name, placed at
// x, y with the given size (0 keeps the control's own size).
template <class W, class... Args>
W* Place(QWidget* parent, const char* name, int x, int y, int w = 0, int h = 0, Args&&... args) {
  W* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(name);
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
    button->ensurePolished();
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
  auto* spin = Place<TSpinEdit>(parent, name, x, y, 49, 19);
  spin->SetRange(minValue, maxValue);
  spin->SetIncrement(increment);
  spin->SetValue(value);
  return spin;
}

// The local video file a drag carries: one file that exists.
std::optional<QString> DroppedVideo(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path.toStdString(), error)) return std::nullopt;
  return path;
}

// The page control's pages sit below the tab row; their coordinates start
// at the page's top left corner.
QWidget* Page(QTabWidget* pages, const char* name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(name);
  page->setAutoFillBackground(true);
  pages->addTab(page, caption);
  return page;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<TAppGraph> graph, TMessageForm* messageForm, QWidget* parent)
    : QWidget(parent, Qt::Window),
      FrameFolder(DefaultFrameFolder().Path() + "/"),
      graph_(std::move(graph)),
      messageForm_(messageForm),
      progress_(std::make_unique<TProgress>(this, messageForm)),
      frameTimer_(new QTimer(this)),
      image3Picture_(std::make_unique<TBitmap>()),
      image1Picture_(std::make_unique<TBitmap>()),
      model_(new TFrameModel(this)) {
  for (auto& still : stillPictures_) still = std::make_unique<TBitmap>();
  setObjectName("Form1");
  setWindowIcon(ProgramIcon());
  // Small enough for a 1366 x 768 screen at 125 % scaling, title bar and
  // panel included; the video, the lists and the pictures give up the room.
  setMinimumSize(DesignSize().width(), 500);
  setAcceptDrops(true);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(QRect(QPoint(0, 0), PagesDesignSize()));
  PageControl1->setDocumentMode(false);
  suiTabSheet2 = Page(PageControl1, "suiTabSheet2", "Step1: Movie Player");
  TabSheet2 = Page(PageControl1, "TabSheet2", "Step2: Convert Animation GIF");
  TabSheet1 = Page(PageControl1, "TabSheet1", "Step2: Capture JPEG");
  HelpSheet = Page(PageControl1, "HelpSheet", "How To Use");

  ImageList2 = MakeButtonGlyphs();
  BuildPage0();
  BuildPage1();
  BuildPage2();
  BuildHelpPage();
  BuildEdits();
  animation_ = std::make_unique<TAnimationView>(imageanimate, ScrollBox3->widget());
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
      SampleGrabber1Buffer(time, buffer, static_cast<int>(length));
    });

  frameTimer_->setInterval(15);
  connect(frameTimer_, &QTimer::timeout, this, &TForm1::RefreshVideoWindow);
  frameTimer_->start();

  FormCreate();
}

TForm1::~TForm1() {
  animation_->Stop();
  if (TMediaGraph* media = graph_->Media()) media->SampleGrabber().SetBufferCallback({});
}

void TForm1::BuildPage0() {
  QWidget* page = suiTabSheet2;
  Button1 = Button(page, "Button1", 328, 10, 137, 55, "Open Video");
  Button1->setIcon(LargeButtonGlyph(TLargeGlyph::OpenVideo));
  Button1->setIconSize(QSize(32, 32));
  Edit1 = Place<QLineEdit>(page, "Edit1", 328, 68, 345, 21, "Open file");
  Edit1->setReadOnly(true);
  RecentButton = Place<QToolButton>(page, "RecentButton", 472, 10, 120, 24);
  RecentButton->setText("Recent Videos");
  RecentButton->setToolTip("Open one of the videos opened last");
  RecentButton->setPopupMode(QToolButton::InstantPopup);
  RecentMenu = new QMenu(RecentButton);
  RecentMenu->setObjectName("RecentMenu");
  RecentButton->setMenu(RecentMenu);

  suiGroupBox4 = Group(page, "suiGroupBox4", 8, 0, 305, 497, "Video Player");
  QWidget* player = suiGroupBox4;
  VideoWindow1 = Place<TVideoWindow>(player, "VideoWindow1", 16, 16, 273, 201);
  SpeedButton1 = Place<QToolButton>(player, "SpeedButton1", 16, 232, 23, 22);
  SpeedButton2 = Place<QToolButton>(player, "SpeedButton2", 40, 232, 23, 22);
  SpeedButton3 = Place<QToolButton>(player, "SpeedButton3", 64, 232, 23, 22);
  const char* hints[] = {"Play", "Pause", "Stop"};
  QToolButton* transport[] = {SpeedButton1, SpeedButton2, SpeedButton3};
  for (int i = 0; i < 3; ++i) {
    transport[i]->setAutoRaise(true);
    transport[i]->setToolTip(hints[i]);
    transport[i]->setProperty("transport", true);
  }
  videoposition1 = Button(player, "videoposition1", 96, 232, 41, 17, "<< 0.1s");
  videoposition2 = Button(player, "videoposition2", 136, 232, 41, 17, "<< 5s");
  videoposition3 = Button(player, "videoposition3", 184, 232, 41, 17, "5s >>");
  videoposition4 = Button(player, "videoposition4", 224, 232, 41, 17, "0.1s >>");
  for (QPushButton* step : {videoposition1, videoposition2, videoposition3, videoposition4}) {
    step->setProperty("small", true);
    step->setEnabled(false);
  }
  FitRowToText({videoposition1, videoposition2, videoposition3, videoposition4}, 92, 1);
  DSTrackBar1 = Place<TMediaTrackBar>(player, "DSTrackBar1", 24, 272, 249, 33);
  DSTrackBar1->SetGraph(graph_.get());
  astart = Place<TPictureBox>(player, "astart", 24, 305, 16, 16);
  aend = Place<TPictureBox>(player, "aend", 48, 305, 16, 16);
  astart->setPixmap(MarkArrow(true));
  aend->setPixmap(MarkArrow(false));
  astartpic = Place<TPictureBox>(player, "astartpic", 8, 320, 33, 25);
  aendpic = Place<TPictureBox>(player, "aendpic", 48, 320, 33, 25);
  for (TPictureBox* mark : {astart, aend, astartpic, aendpic}) {
    mark->setAttribute(Qt::WA_TranslucentBackground);
    mark->hide();
  }
  astartpic->setScaledContents(true);
  aendpic->setScaledContents(true);
  Label1 = Text(player, "Label1", 16, 368, "Waiting ...");
  Label1->setMinimumWidth(273);
  Label1->resize(273, Label1->height());
  Label9 = Text(player, "Label9", 16, 394, "Sound Volume");
  SoundLevel = Place<TTrackBar>(player, "SoundLevel", 32, 409, 137, 28);
  SoundLevel->setRange(-10000, 0);
  SoundLevel->setValue(0);
  SoundLevel->setTickInterval(500);
  SoundLevel->setSingleStep(500);
  SoundLevel->setPageStep(1000);

  suiGroupBox2 = Group(page, "suiGroupBox2", 328, 104, 345, 113, "Animated Movie");
  Button6 = Button(suiGroupBox2, "Button6", 8, 24, 137, 33, "Convert to GIF");
  Button6->setIcon(LargeButtonGlyph(TLargeGlyph::ConvertToGif));
  Button6->setIconSize(QSize(24, 24));
  Button6->setEnabled(false);
  Label6 = Text(suiGroupBox2, "Label6", 216, 35, "Latency(ms)");
  suiSpinEdit2 = Spin(suiGroupBox2, "suiSpinEdit2", 160, 32, 25, 5000, 25, 250);
  suiSpinEdit2->SetPositiveOnly(true);
  setstartposition = Button(suiGroupBox2, "setstartposition", 8, 64, 65, 27, "|<-- Set Start");
  setendposition = Button(suiGroupBox2, "setendposition", 80, 64, 65, 27, "Set End -->|");
  setstartposition->setProperty("small", true);
  setstartposition->setEnabled(false);  // until a video is open
  setendposition->setEnabled(false);
  setendposition->setProperty("small", true);
  FitRowToText({setstartposition, setendposition}, 8, 4);
  setstartend = Text(suiGroupBox2, "setstartend", 160, 66, "0 <--> 0");
  setstartend->setMinimumSize(177, 32);
  setstartend->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  suiGroupBox3 = Group(page, "suiGroupBox3", 328, 224, 345, 73, "Single Picture");
  Button3 = Button(suiGroupBox3, "Button3", 8, 24, 137, 33, "Capture to JPEG");
  Button3->setIcon(LargeButtonGlyph(TLargeGlyph::CaptureToJpeg));
  Button3->setIconSize(QSize(24, 24));
  Button3->setEnabled(false);

  suiGroupBox5 = Group(page, "suiGroupBox5", 328, 304, 345, 201, "Movie Information");
  videoinfomemo = Place<QPlainTextEdit>(suiGroupBox5, "videoinfomemo", 8, 32, 329, 161);
  videoinfomemo->setReadOnly(true);
  videoinfomemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  videoinfomemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  videoinfomemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  videoinfomemo->setPlainText("Video Information");
}

void TForm1::BuildPage1() {
  QWidget* page = TabSheet2;
  ListView1 = Place<QListWidget>(page, "ListView1", 8, 8, 169, 465);
  // One thumbnail a row with its caption beneath: the 80 x 60 pictures leave
  // no room for the caption beside them in a 169-pixel list.
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setMovement(QListView::Static);
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setIconSize(QSize(80, 60));
  ListView1->setGridSize(QSize(140, 84));
  ListView1->setWordWrap(true);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setToolTip("pic");
  Button10 = Button(page, "Button10", 8, 480, 81, 18, "Remove Frame");
  suiButton2 = Button(page, "suiButton2", 96, 480, 81, 18, "Restore Frame");

  // Shorter than the list beside it: the edits of the animation sit below.
  ScrollBox3 = Place<QScrollArea>(page, "ScrollBox3", 184, 8, 489, 250);
  auto* canvas = new QWidget;
  canvas->setObjectName("ScrollBox3Canvas");
  imageanimate = Place<TPictureBox>(canvas, "imageanimate", 0, 0);
  imageanimate->setScaledContents(true);
  Image3 = Place<TPictureBox>(canvas, "Image3", 0, 0);
  Image3->hide();
  ScrollBox3->setWidget(canvas);
  // The canvas fills the box; the preview is scaled to fit and centred on it.
  ScrollBox3->setWidgetResizable(true);

  Label2 = Text(page, "Label2", 184, 331, "Waiting...");
  Label2->setMinimumWidth(380);
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);

  suiGroupBox1 = Group(page, "suiGroupBox1", 184, 352, 185, 145, "Options");
  QWidget* options = suiGroupBox1;
  Label14 = Text(options, "Label14", 8, 20, "Crop Frame:");
  CorpTop = Spin(options, "CorpTop", 8, 38, 0, 999, 10, 0);
  Label10 = Text(options, "Label10", 60, 40, "Top");
  CorpRight = Spin(options, "CorpRight", 100, 38, 0, 999, 10, 0);
  Label11 = Text(options, "Label11", 152, 40, "Right");
  CorpButtom = Spin(options, "CorpButtom", 8, 62, 0, 999, 10, 0);
  Label12 = Text(options, "Label12", 60, 64, "Bottom");
  Corpleft = Spin(options, "Corpleft", 100, 62, 0, 999, 10, 0);
  Label13 = Text(options, "Label13", 152, 64, "Left");
  for (QLabel* side : {Label10, Label11, Label12, Label13}) side->setProperty("grey", true);
  grect = Place<QCheckBox>(options, "grect", 8, 88, 120, 18, "RoundRect");
  Label15 = Text(options, "Label15", 8, 118, "Zoom:");
  suiSpinEdit4 = Spin(options, "suiSpinEdit4", 46, 116, 5, 500, 10, 100);
  Label8 = Text(options, "Label8", 100, 118, "(%)");
  Label8->setMinimumWidth(80);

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
  const Choice choices[] = {
      {&suiGroupBox7, "suiGroupBox7", "Color Solution", &suiRadioButton5, "suiRadioButton5", "GrayScale",
       &suiRadioButton2, "suiRadioButton2", "256Colors", true},
      {&suiGroupBox9, "suiGroupBox9", "Color Palette", &suiRadioButton4, "suiRadioButton4", "Nearest",
       &suiRadioButton3, "suiRadioButton3", "FloydSteinberg", true},
      {&suiGroupBox6, "suiGroupBox6", "Compress Quality", &suiRadioButton8, "suiRadioButton8", "Best Quality",
       &suiRadioButton7, "suiRadioButton7", "Smaller Size", false},
  };
  int y = 352;
  for (const Choice& choice : choices) {
    *choice.box = Group(page, choice.boxName, 376, y, 193, 45, choice.caption);
    *choice.first = Place<QRadioButton>(*choice.box, choice.firstName, 8, 21, 80, 18, choice.firstCaption);
    *choice.second = Place<QRadioButton>(*choice.box, choice.secondName, 90, 21, 100, 18, choice.secondCaption);
    (choice.secondChecked ? *choice.second : *choice.first)->setChecked(true);
    y += 50;
  }

  PreviewEnlarge = Place<QCheckBox>(page, "PreviewEnlarge", 576, 331, 97, 18, "Enlarge");
  PreviewEnlarge->setToolTip("Let the preview grow past 100 % to fill the box");

  Button9 = Button(page, "Button9", 576, 369, 97, 40, "Rebuild");
  Button7 = Button(page, "Button7", 576, 413, 97, 25, "Save to GIF");
  suiButton3 = Button(page, "suiButton3", 576, 441, 97, 25, "Go Step1");
  for (QPushButton* b : {Button10, suiButton2, Button9, Button7, suiButton3}) b->setEnabled(false);
  Button10->setProperty("small", true);
  suiButton2->setProperty("small", true);
}

void TForm1::BuildPage2() {
  QWidget* page = TabSheet1;
  const char* names[] = {"captureimage1", "captureimage2", "captureimage3", "captureimage4", "captureimage5"};
  TPictureBox** pictures[] = {&captureimage1, &captureimage2, &captureimage3, &captureimage4, &captureimage5};
  for (int i = 0; i < 5; ++i) {
    *pictures[i] = Place<TPictureBox>(page, names[i], 2 + 80 * i, 3, 77, 59);
    (*pictures[i])->setScaledContents(true);
    (*pictures[i])->setCursor(Qt::PointingHandCursor);
    (*pictures[i])->hide();
  }
  ScrollBox1 = Place<QScrollArea>(page, "ScrollBox1", 0, 64, 673, 401);
  ScrollBox1->setAlignment(Qt::AlignCenter);
  Image1 = new TPictureBox;
  Image1->setObjectName("Image1");
  ScrollBox1->setWidget(Image1);
  ScrollBox1->setWidgetResizable(false);
  Button4 = Button(page, "Button4", 464, 472, 105, 25, "Save to");
  suiButton4 = Button(page, "suiButton4", 576, 472, 105, 25, "Go Step1");
  Button4->setEnabled(false);
  suiButton4->setEnabled(false);
  StillStatus = Place<QLabel>(page, "StillStatus", 8, 472, 448, 25);
}

void TForm1::BuildHelpPage() {
  HelpText = Place<QPlainTextEdit>(HelpSheet, "HelpText", 8, 8, 673, 497);
  HelpText->setReadOnly(true);
  HelpText->setPlainText(HelpPageText());
}

void TForm1::BuildEdits() {
  EditsGroup = Group(TabSheet2, "EditsGroup", 184, 262, 489, 66, "Edits");
  QWidget* box = EditsGroup;
  SpeedLabel = Text(box, "SpeedLabel", 8, 22, "Speed (%)");
  SpeedEdit = Spin(box, "SpeedEdit", 66, 20, kMinSpeedPercent, kMaxSpeedPercent, 25, 100);
  SpeedEdit->setToolTip("Playback speed: 200 plays twice as fast, 50 half as fast");
  OrderLabel = Text(box, "OrderLabel", 130, 22, "Order");
  OrderBox = Place<QComboBox>(box, "OrderBox", 168, 19, 100, 21);
  OrderBox->addItems({"Forward", "Reverse", "Ping-pong"});
  CaptionLabel = Text(box, "CaptionLabel", 8, 44, "Caption");
  CaptionEdit = Place<QLineEdit>(box, "CaptionEdit", 66, 42, 202, 20);
  CaptionEdit->setPlaceholderText("Text drawn on every frame");
  CaptionSizeLabel = Text(box, "CaptionSizeLabel", 276, 44, "Size");
  CaptionSize = Spin(box, "CaptionSize", 304, 42, kMinCaptionSize, kMaxCaptionSize, 2, 16);
  CaptionColour = Place<QToolButton>(box, "CaptionColour", 358, 41, 24, 21);
  CaptionColour->setToolTip("Caption colour");
  CaptionPosition = Place<QComboBox>(box, "CaptionPosition", 388, 41, 90, 21);
  CaptionPosition->addItems({"Bottom", "Top"});
}

// Which controls follow the window's size: the video, the lists, the pictures
// and the text grow; what sits below them moves down; the right-hand column
// of the player page stays at the right edge.
void TForm1::AnchorControls() {
  anchors_ = std::make_unique<TAnchors>(PagesDesignSize());
  TAnchors& a = *anchors_;
  const int all = akLeft | akTop | akRight | akBottom;
  // Page 0: the player column grows, the right column keeps its width.
  a.Anchor(suiGroupBox4, all);
  a.Anchor(VideoWindow1, all);
  for (QWidget* below : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3, videoposition1,
                                                         videoposition2, videoposition3, videoposition4, astart,
                                                         aend, astartpic, aendpic, Label9, SoundLevel})
    a.Anchor(below, akBottom);
  a.Anchor(DSTrackBar1, akLeft | akRight | akBottom);
  a.Anchor(Label1, akLeft | akRight | akBottom);
  for (QWidget* right : std::initializer_list<QWidget*>{Button1, Edit1, RecentButton, suiGroupBox2, suiGroupBox3})
    a.Anchor(right, akRight | akTop);
  a.Anchor(suiGroupBox5, akRight | akTop | akBottom);
  a.Anchor(videoinfomemo, akLeft | akTop | akBottom);
  // Page 1: the list grows down, the preview both ways, the rest moves down.
  a.Anchor(ListView1, akLeft | akTop | akBottom);
  a.Anchor(Button10, akLeft | akBottom);
  a.Anchor(suiButton2, akLeft | akBottom);
  a.Anchor(ScrollBox3, all);
  a.Anchor(EditsGroup, akLeft | akRight | akBottom);
  for (QWidget* below : std::initializer_list<QWidget*>{Label2, suiGroupBox1, suiGroupBox7, suiGroupBox9, suiGroupBox6})
    a.Anchor(below, akLeft | akBottom);
  for (QWidget* corner : std::initializer_list<QWidget*>{PreviewEnlarge, Button9, Button7, suiButton3})
    a.Anchor(corner, akRight | akBottom);
  // Page 2: the chosen frame's box grows; the buttons keep to the corner.
  a.Anchor(ScrollBox1, all);
  a.Anchor(Button4, akRight | akBottom);
  a.Anchor(suiButton4, akRight | akBottom);
  a.Anchor(StillStatus, akLeft | akRight | akBottom);
  a.Anchor(HelpText, all);
}

QSize TForm1::DesignSize() const {
  const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
  return PagesDesignSize() + QSize(0, bar);
}

// "clip.mp4 - Vaglo 0.1.0", with a mark while the animation has unsaved changes.
void TForm1::ShowTitle() {
  const QString file = QFileInfo(Edit1->text()).fileName();
  const QString program = "Vaglo " + ProgramVersion();
  setWindowTitle(Edit1->text() == "Open file" || file.isEmpty() ? "[*]" + program : "[*]" + file + " - " + program);
  setWindowModified(model_->Unsaved());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!anchors_ || !menuBar_) return;
  // The menu bar on top, the pages below it; the controls follow the pages.
  const int bar = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width(), bar);
  PageControl1->setGeometry(0, bar, width(), height() - bar);
  anchors_->Apply(PageControl1->size());
  // The mark arrows stand under the thumb of a track bar that changed width.
  if (astart->isVisibleTo(this)) PlaceMarkArrow(true);
  if (aend->isVisibleTo(this)) PlaceMarkArrow(false);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedVideo(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedVideo(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  RunHandler(this, [&] { OpenVideo(*path); });
}

void TForm1::FillRecentMenu(QMenu* menu) {
  menu->clear();
  const QStringList videos = RecentVideos();
  for (const QString& video : videos)
    menu->addAction(video, this, [this, video] { RunHandler(this, [&] { OpenVideo(video); }); });
  if (videos.isEmpty()) menu->addAction("(none yet)")->setEnabled(false);
}

void TForm1::ConnectHandlers() {
  connect(RecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(RecentMenu); });
  connect(PreviewEnlarge, &QCheckBox::toggled, this, [this](bool on) { animation_->SetEnlarge(on); });
  auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); });
  };
  on(Button1, &QPushButton::clicked, &TForm1::suitempButton1Click);
  on(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
  on(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
  on(SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
  on(videoposition1, &QPushButton::clicked, &TForm1::videoposition1Click);
  on(videoposition2, &QPushButton::clicked, &TForm1::videoposition2Click);
  on(videoposition3, &QPushButton::clicked, &TForm1::suitempButton12Click);
  on(videoposition4, &QPushButton::clicked, &TForm1::videoposition4Click);
  connect(DSTrackBar1, &TMediaTrackBar::Timer, this, [this](uint32_t position, uint32_t duration) {
    RunHandler(this, [&] { DSTrackBar1Timer(position, duration); });
  });
  on(SoundLevel, &QSlider::valueChanged, &TForm1::SoundLevelChange);
  on(setstartposition, &QPushButton::clicked, &TForm1::setstartposition2Click);
  on(setendposition, &QPushButton::clicked, &TForm1::setendposition2Click);
  on(suiSpinEdit2, &TSpinEdit::Change, &TForm1::suiSpinEdit1Change);
  on(Button6, &QPushButton::clicked, &TForm1::suitempButton6Click);
  on(Button9, &QPushButton::clicked, &TForm1::suitempButton9Click);
  on(Button7, &QPushButton::clicked, &TForm1::suitempButton7Click);
  // Every item whose selection changes raises the event, the ones that lost
  // the selection first, so the preview shows a newly selected frame.
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            for (const auto* range : {&deselected, &selected})
              for (const QModelIndex& index : range->indexes()) {
                QListWidgetItem* item = ListView1->item(index.row());
                const bool isSelected = range == &selected;
                RunHandler(this, [&] { ListView1SelectItem(item, isSelected); });
              }
          });
  on(Button10, &QPushButton::clicked, &TForm1::suitempButton10Click);
  on(suiButton2, &QPushButton::clicked, &TForm1::suiButton2Click);
  on(suiButton3, &QPushButton::clicked, &TForm1::suiButton3Click);
  on(Button3, &QPushButton::clicked, &TForm1::suitempButton3Click);
  on(captureimage1, &TPictureBox::Clicked, &TForm1::captureimage1Click);
  on(captureimage2, &TPictureBox::Clicked, &TForm1::captureimage2Click);
  on(captureimage3, &TPictureBox::Clicked, &TForm1::captureimage3Click);
  on(captureimage4, &TPictureBox::Clicked, &TForm1::captureimage4Click);
  on(captureimage5, &TPictureBox::Clicked, &TForm1::captureimage5Click);
  on(Button4, &QPushButton::clicked, &TForm1::suitempButton4Click);
  on(suiButton4, &QPushButton::clicked, &TForm1::suiButton4Click);
}

QList<TFileFilter> TForm1::OpenDialog1Filter() {
  // The classic patterns first; FFmpeg reads many more containers, which the
  // same entry lists too.
  return {{"video clips",
           {"*.mpg", "*.mpeg", "*.avi", "*.wav", "*.mp3", "*.asf", "*.wmv", "*.mp4", "*.m4v", "*.mkv", "*.mov",
            "*.webm", "*.ogv", "*.flv", "*.ts", "*.vob"}},
          {"All Files", {"*"}}};
}

QList<TFileFilter> TForm1::SaveDialog1Filter() { return {{"*.jpg", {"*.jpg"}}, {"All Files", {"*"}}}; }

QList<TFileFilter> TForm1::SaveDialog2Filter() { return {{"*.gif", {"*.gif"}}, {"All Files", {"*"}}}; }

void TForm1::FormCreate() {
  SpeedButton1->setIcon(QIcon(ImageList2[3]));
  SpeedButton2->setIcon(QIcon(ImageList2[2]));
  SpeedButton3->setIcon(QIcon(ImageList2[4]));
  for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) b->setIconSize(QSize(16, 15));

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // A screen with less room than the design size gets a smaller window.
    const QRect room = screen->availableGeometry();
    constexpr int kTitleBar = 40;
    resize(std::max(minimumWidth(), std::min(width(), room.width())),
           std::max(minimumHeight(), std::min(height(), room.height() - kTitleBar)));
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  }

  PageControl1->setCurrentIndex(0);
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!ConfirmClose()) {
    event->ignore();
    return;
  }
  FormClose();
  QWidget::closeEvent(event);
}

// Work not saved yet (an animation, stills) is saved, dropped or kept open,
// as the user answers. False keeps the window open.
bool TForm1::ConfirmClose() {
  const bool animation = model_->Unsaved();
  const bool stills = stillsUnsaved_;
  if (!animation && !stills) return true;
  const QString what = animation && stills ? "The animation and the captured pictures are"
                       : animation         ? "The animation is"
                                           : "The captured pictures are";
  const int answer = Dialogs().Ask(this, what + " not saved. Save before closing?", {"Save", "Discard", "Cancel"});
  if (answer == 1) return true;
  if (answer != 0) return false;
  bool saved = true;
  RunHandler(this, [&] {
    if (animation) saved = SaveGifAs();
    if (saved && stills) saved = SaveJpegAs();
  });
  return saved && !model_->Unsaved() && !stillsUnsaved_;
}

void TForm1::FormClose() {
  frameTimer_->stop();
  animation_->Stop();
  // The frames and stills this window made go with it; of the shared folder
  // only the frame files go.
  while (!madeFolders_.empty()) DropCaptureFolder(TFrameFolder(madeFolders_.back()));
  if (!stillFolder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(stillFolder_, error);
    stillFolder_.clear();
  }
  listFolder_.clear();
  if (!FrameFolder.empty()) Frames().DeleteFrameFiles();  // a missing folder is skipped
}

void TForm1::ShowStatus(const QString& text) { Label2->setText(text); }

int TForm1::Latency() const { return suiSpinEdit2->Value(); }

void TForm1::SampleGrabber1Buffer(double sampleTime, const uint8_t*, int) {
  // Successive samples of the playback show the video's own frame interval;
  // seeks (back, or far ahead) are no intervals.
  const double last = lastSampleTime_.exchange(sampleTime);
  const double step = sampleTime - last;
  if (last >= 0 && step > 0.001 && step < 1.0) {
    double known = frameInterval_.load();
    while ((known == 0 || step < known) && !frameInterval_.compare_exchange_weak(known, step)) {
    }
  }
  SampleFlag.Set();
}

std::optional<double> TForm1::VideoFrameIntervalMs() const {
  const double interval = frameInterval_.load();
  if (interval <= 0) return std::nullopt;
  return interval * 1000;
}

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A new folder of our own under `parent` ("<prefix>XXXXXX"), made with the
// rights of a private folder so no other user reads the frames.
std::string MakePrivateFolder(const std::string& parent, const char* prefix) {
  TFrameFolder(WithoutTrailingSlash(parent)).Create();
  std::string pattern = WithoutTrailingSlash(parent) + "/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw EFCreateError("Cannot create folder \"" + pattern + "\": " + std::strerror(errno));
  return pattern;
}

}  // namespace

TFrameFolder TForm1::Frames() const {
  return TFrameFolder(listFolder_.empty() ? WithoutTrailingSlash(FrameFolder) : listFolder_);
}

TFrameFolder TForm1::StillFrames() {
  if (stillFolder_.empty()) stillFolder_ = MakePrivateFolder(FrameFolder, "stills-");
  return TFrameFolder(stillFolder_);
}

TFrameFolder TForm1::NewCaptureFolder() {
  const std::string folder = MakePrivateFolder(FrameFolder, "capture-");
  madeFolders_.push_back(folder);
  return TFrameFolder(folder);
}

// Removes a folder this window made, with everything in it.
void TForm1::DropCaptureFolder(const TFrameFolder& folder) {
  const auto made = std::find(madeFolders_.begin(), madeFolders_.end(), folder.Path());
  if (made == madeFolders_.end()) return;
  std::error_code error;
  std::filesystem::remove_all(folder.Path(), error);
  madeFolders_.erase(made);
}

void TForm1::RefreshVideoWindow() {
  if (std::optional<QImage> frame = graph_->TakeNewFrame()) VideoWindow1->ShowFrame(*frame);
}

void RunHandler(QWidget* window, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EAbort&) {
    // An operation the user stopped: it has said so itself.
    if (auto* form = qobject_cast<TForm1*>(window); form && form->Progress().Running()) form->Progress().ProgressEnd();
  } catch (const std::exception& error) {
    // A long operation that fails leaves no progress window behind: it
    // would keep the main window locked.
    if (auto* form = qobject_cast<TForm1*>(window); form && form->Progress().Running())
      form->Progress().ProgressEnd();
    Dialogs().ShowError(window, QString::fromUtf8(error.what()));
  }
}
