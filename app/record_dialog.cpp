#include "app/record_dialog.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "app/region_picker.h"
#include "capture/screen_recording.h"
#include "platform/screen/stop_shortcut.h"
#include "platform/screen/window_pick.h"

namespace {

template <class W, class... Args>
W* Named(const char* name, Args&&... args) {
  W* widget = new W(std::forward<Args>(args)...);
  widget->setObjectName(name);
  return widget;
}

QSpinBox* Spin(const char* name, int low, int high, int value, const QString& special = {}) {
  auto* spin = Named<QSpinBox>(name);
  spin->setRange(low, high);
  spin->setValue(value);
  if (!special.isEmpty()) spin->setSpecialValueText(special);
  return spin;
}

}  // namespace

TRecordDialog::TRecordDialog(const TFrameFolder& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
  setObjectName("RecordDialog");
  setWindowTitle("Record the Screen");
  ScreenRadio = Named<QRadioButton>("ScreenRadio", "The whole screen");
  WindowRadio = Named<QRadioButton>("WindowRadio", "A window");
  RegionRadio = Named<QRadioButton>("RegionRadio", "A region");
  ScreenRadio->setChecked(true);
  PickWindowButton = Named<QPushButton>("PickWindowButton", "Click on a Window...");
  DrawRegionButton = Named<QPushButton>("DrawRegionButton", "Draw on the Screen...");
  AreaLabel = Named<QLabel>("AreaLabel");
  PointerCheck = Named<QCheckBox>("PointerCheck", "Show the mouse pointer");
  CountdownSpin = Spin("CountdownSpin", 0, 10, 3, "none");
  CountdownSpin->setSuffix(" s");
  DurationSpin = Spin("DurationSpin", 0, 3600, 0, "until Stop");
  DurationSpin->setSuffix(" s");
  RateSpin = Spin("RateSpin", 1, 60, 25);
  RateSpin->setSuffix(" frames a second");
  StatusLabel = Named<QLabel>("StatusLabel");
  RecordButton = Named<QPushButton>("RecordButton", "Record");
  RecordButton->setDefault(true);  // Enter records (not the window picker, the first button)
  StopButton = Named<QPushButton>("StopButton", "Stop");
  StopButton->setEnabled(false);
  auto* cancel = Named<QPushButton>("CancelButton", "Cancel");

  auto* area = new QFormLayout;
  area->addRow(ScreenRadio);
  auto* windowRow = new QHBoxLayout;
  windowRow->addWidget(WindowRadio);
  windowRow->addWidget(PickWindowButton);
  area->addRow(windowRow);
  auto* regionRow = new QHBoxLayout;
  regionRow->addWidget(RegionRadio);
  regionRow->addWidget(DrawRegionButton);
  area->addRow(regionRow);
  area->addRow(AreaLabel);
  area->addRow(PointerCheck);
  area->addRow("Countdown:", CountdownSpin);
  area->addRow("Length:", DurationSpin);
  area->addRow("Rate:", RateSpin);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(RecordButton);
  buttons->addWidget(StopButton);
  buttons->addWidget(cancel);
  auto* page = new QVBoxLayout(this);
  page->addLayout(area);
  page->addWidget(StatusLabel);
  page->addLayout(buttons);

  tick_ = new QTimer(this);
  connect(PickWindowButton, &QPushButton::clicked, this, &TRecordDialog::PickWindowClick);
  connect(DrawRegionButton, &QPushButton::clicked, this, &TRecordDialog::DrawRegionClick);
  connect(RecordButton, &QPushButton::clicked, this, &TRecordDialog::RecordClick);
  connect(StopButton, &QPushButton::clicked, this, &TRecordDialog::StopClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  PickWindowButton->setEnabled(!IsWaylandSession());
  for (QRadioButton* radio : {ScreenRadio, WindowRadio, RegionRadio})
    connect(radio, &QRadioButton::toggled, this, &TRecordDialog::ShowArea);
  ShowArea();
}

TRecordDialog::~TRecordDialog() {
  EndRecording();
}

void TRecordDialog::EndRecording() {
  tick_->stop();
  stop_keys_.reset();
  if (recording_) recording_->Stop();
  if (running_.valid()) running_.wait();
}

void TRecordDialog::ShowArea() {
  if (WindowRadio->isChecked()) {
    AreaLabel->setText(IsWaylandSession() ? "The desktop asks which window when recording starts"
                       : window_.window   ? QString("Window 0x%1").arg(window_.window, 0, 16)
                                          : "No window chosen yet");
  } else if (RegionRadio->isChecked()) {
    AreaLabel->setText(region_.width > 0 ? QString("%1 x %2 pixels at %3, %4")
                                               .arg(region_.width)
                                               .arg(region_.height)
                                               .arg(region_.x)
                                               .arg(region_.y)
                                         : "No region drawn yet");
  } else {
    AreaLabel->setText("Everything on the screen");
  }
}

void TRecordDialog::PickWindowClick() {
  StatusLabel->setText("Click on the window to record.");
  StatusLabel->repaint();
  if (const std::optional<uint64_t> window = PickWindow()) {
    window_.window = *window;
    WindowRadio->setChecked(true);
  }
  StatusLabel->clear();
  ShowArea();
}

void TRecordDialog::DrawRegionClick() {
  // Out of the way of the picture of the desktop the region is drawn on.
  // (Hiding would end the dialog's own event loop.)
  // The windows under it get a moment to draw themselves again.
  const QPoint place = pos();
  move(-10 * width(), -10 * height());
  QEventLoop redraw;
  QTimer::singleShot(300, &redraw, &QEventLoop::quit);
  redraw.exec();
  const std::optional<QRect> region = PickRegion(this);
  move(place);
  if (region) {
    region_.x = region->x();
    region_.y = region->y();
    region_.width = region->width();
    region_.height = region->height();
    RegionRadio->setChecked(true);
  }
  ShowArea();
}

void TRecordDialog::RecordClick() {
  TScreenOptions options;
  options.area = WindowRadio->isChecked()   ? window_
                 : RegionRadio->isChecked() ? region_
                                            : TScreenArea{};
  // On Wayland the desktop's own dialog picks the window (a click cannot).
  if (WindowRadio->isChecked() && window_.window == 0 && !IsWaylandSession()) {
    Dialogs().ShowMessage(this, "Click on a window to record first.");
    return;
  }
  if (RegionRadio->isChecked() && region_.width == 0) {
    Dialogs().ShowMessage(this, "Draw the region to record on the screen first.");
    return;
  }
  options.frames_per_second = RateSpin->value();
  options.pointer = PointerCheck->isChecked();
  try {
    source_ = OpenScreenSource(options);
  } catch (const EScreenError& e) {
    Dialogs().ShowError(this, QString::fromStdString(e.Message()));
    return;
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           ScreenRadio, WindowRadio, RegionRadio, PickWindowButton, DrawRegionButton, PointerCheck,
           CountdownSpin, DurationSpin, RateSpin, RecordButton})
    control->setEnabled(false);
  StopButton->setEnabled(true);
  countdown_ = CountdownSpin->value();
  disconnect(tick_, nullptr, this, nullptr);
  connect(tick_, &QTimer::timeout, this, &TRecordDialog::CountDown);
  CountDown();
  if (countdown_ >= 0) tick_->start(1000);
}

void TRecordDialog::CountDown() {
  if (countdown_ > 0) {
    StatusLabel->setText(QString("Recording starts in %1...").arg(countdown_--));
    return;
  }
  countdown_ = -1;
  tick_->stop();
  StartRecording();
}

void TRecordDialog::StartRecording() {
  folder_.Create();
  folder_.DeleteFrameFiles();
  recording_ = std::make_unique<TScreenRecording>(*source_, folder_, RateSpin->value());
  const int64_t limit_ms = int64_t{DurationSpin->value()} * 1000;
  TScreenRecording* recording = recording_.get();
  running_ =
      std::async(std::launch::async, [recording, limit_ms] { return recording->Run(limit_ms); });
  // Pressing the keys does what Stop does, without bringing this window up.
  stop_keys_ = GrabStopShortcut([recording] { recording->Stop(); });
  disconnect(tick_, nullptr, this, nullptr);
  connect(tick_, &QTimer::timeout, this, &TRecordDialog::ShowProgress);
  tick_->start(200);
  ShowProgress();
}

void TRecordDialog::ShowProgress() {
  const TRecordingStatus status = recording_->Status();
  QString text = QString("Recording: %1 frames, %2 dropped, %3 s")
                     .arg(status.frames)
                     .arg(status.dropped)
                     .arg(status.recorded_ms / 1000.0, 0, 'f', 1);
  if (stop_keys_) text += QString(" (%1 stops)").arg(QString::fromStdString(stop_keys_->Keys()));
  StatusLabel->setText(text);
  if (running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  tick_->stop();
  stop_keys_.reset();
  try {
    recorded_ = running_.get();
  } catch (const std::exception& e) {
    Dialogs().ShowError(this, QString::fromStdString(e.what()));
    reject();
    return;
  }
  accept();
}

void TRecordDialog::StopClick() {
  if (countdown_ >= 0) {  // still counting down: nothing was recorded
    tick_->stop();
    reject();
    return;
  }
  if (recording_) recording_->Stop();
  StopButton->setEnabled(false);
}
