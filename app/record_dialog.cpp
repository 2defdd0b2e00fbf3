/*
 * Records the screen into a frame folder. The user chooses the whole screen, a picked window or a
 * drawn region. They also set pointer, countdown, length and rate. Record checks the choice, opens
 * a screen source and locks the controls. It then counts down on a one-second timer.
 * StartRecording() empties the folder and runs TScreenRecording::Run on a separate thread. The
 * same timer then polls the status every 200 ms and accepts the dialog once the run has ended.
 * Stop, Cancel and the destructor all stop the recording and wait for that thread before anything
 * it uses goes away.
 */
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

// Builds the widget from the given constructor arguments and gives it an object name, so it can be
// found by name.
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
  // The special text replaces the minimum value on screen. Countdown 0 shows "none" and length 0
  // shows "until Stop".
  if (!special.isEmpty()) spin->setSpecialValueText(special);
  return spin;
}

}  // namespace

TRecordDialog::TRecordDialog(const TFrameFolder& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
  setObjectName("RecordDialog");
  setWindowTitle("Record the Screen");
  screenRadio_ = Named<QRadioButton>("ScreenRadio", "The whole screen");
  windowRadio_ = Named<QRadioButton>("WindowRadio", "A window");
  regionRadio_ = Named<QRadioButton>("RegionRadio", "A region");
  screenRadio_->setChecked(true);
  pickWindowButton_ = Named<QPushButton>("PickWindowButton", "Click on a Window...");
  drawRegionButton_ = Named<QPushButton>("DrawRegionButton", "Draw on the Screen...");
  areaLabel_ = Named<QLabel>("AreaLabel");
  pointerCheck_ = Named<QCheckBox>("PointerCheck", "Show the mouse pointer");
  countdownSpin_ = Spin("CountdownSpin", 0, 10, 3, "none");
  countdownSpin_->setSuffix(" s");
  durationSpin_ = Spin("DurationSpin", 0, 3600, 0, "until Stop");
  durationSpin_->setSuffix(" s");
  rateSpin_ = Spin("RateSpin", 1, 60, 25);
  rateSpin_->setSuffix(" frames a second");
  statusLabel_ = Named<QLabel>("StatusLabel");
  recordButton_ = Named<QPushButton>("RecordButton", "Record");
  recordButton_->setDefault(true);  // Enter records (not the window picker, the first button)
  stopButton_ = Named<QPushButton>("StopButton", "Stop");
  stopButton_->setEnabled(false);
  auto* cancel = Named<QPushButton>("CancelButton", "Cancel");

  auto* area = new QFormLayout;
  area->addRow(screenRadio_);
  auto* windowRow = new QHBoxLayout;
  windowRow->addWidget(windowRadio_);
  windowRow->addWidget(pickWindowButton_);
  area->addRow(windowRow);
  auto* regionRow = new QHBoxLayout;
  regionRow->addWidget(regionRadio_);
  regionRow->addWidget(drawRegionButton_);
  area->addRow(regionRow);
  area->addRow(areaLabel_);
  area->addRow(pointerCheck_);
  area->addRow("Countdown:", countdownSpin_);
  area->addRow("Length:", durationSpin_);
  area->addRow("Rate:", rateSpin_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(recordButton_);
  buttons->addWidget(stopButton_);
  buttons->addWidget(cancel);
  auto* page = new QVBoxLayout(this);
  page->addLayout(area);
  page->addWidget(statusLabel_);
  page->addLayout(buttons);

  tick_ = new QTimer(this);
  connect(pickWindowButton_, &QPushButton::clicked, this, &TRecordDialog::PickWindowClick);
  connect(drawRegionButton_, &QPushButton::clicked, this, &TRecordDialog::DrawRegionClick);
  connect(recordButton_, &QPushButton::clicked, this, &TRecordDialog::RecordClick);
  connect(stopButton_, &QPushButton::clicked, this, &TRecordDialog::StopClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Picking a window by clicking is not offered in a Wayland session.
  pickWindowButton_->setEnabled(!IsWaylandSession());
  for (QRadioButton* radio : {screenRadio_, windowRadio_, regionRadio_})
    connect(radio, &QRadioButton::toggled, this, &TRecordDialog::ShowArea);
  ShowArea();
}

TRecordDialog::~TRecordDialog() {
  EndRecording();
}

void TRecordDialog::reject() {
  EndRecording();
  QDialog::reject();
}

// The order matters. The timer stops first, so ShowProgress no longer runs. The shortcut is
// dropped and the recording asked to stop. Then the worker is awaited, so it never outlives
// recording_ or source_. After get() the future is no longer valid and nothing is awaited again.
void TRecordDialog::EndRecording() {
  tick_->stop();
  stopKeys_.reset();
  if (recording_) recording_->Stop();
  if (running_.valid()) running_.wait();
}

void TRecordDialog::ShowArea() {
  if (windowRadio_->isChecked()) {
    // Example: window id 255 shows as "Window 0xff".
    areaLabel_->setText(IsWaylandSession() ? "The desktop asks which window when recording starts"
                       : window_.window   ? QString("Window 0x%1").arg(window_.window, 0, 16)
                                          : "No window chosen yet");
  } else if (regionRadio_->isChecked()) {
    // A width of 0 means no region has been drawn yet.
    areaLabel_->setText(region_.width > 0 ? QString("%1 x %2 pixels at %3, %4")
                                               .arg(region_.width)
                                               .arg(region_.height)
                                               .arg(region_.x)
                                               .arg(region_.y)
                                         : "No region drawn yet");
  } else {
    areaLabel_->setText("Everything on the screen");
  }
}

void TRecordDialog::PickWindowClick() {
  statusLabel_->setText("Click on the window to record.");
  // repaint() draws the prompt at once, before PickWindow() runs.
  statusLabel_->repaint();
  // With no window picked, the previous choice stays.
  if (const std::optional<uint64_t> window = PickWindow()) {
    window_.window = *window;
    windowRadio_->setChecked(true);
  }
  statusLabel_->clear();
  ShowArea();
}

void TRecordDialog::DrawRegionClick() {
  // Out of the way of the picture of the desktop the region is drawn on.
  // (Hiding would end the dialog's own event loop.)
  // The windows under it get a moment to draw themselves again.
  const QPoint place = pos();
  // Example: a dialog 400 x 300 moves to -4000, -3000, well off the screen.
  move(-10 * width(), -10 * height());
  // The local loop keeps events flowing for the 300 ms pause.
  QEventLoop redraw;
  QTimer::singleShot(300, &redraw, &QEventLoop::quit);
  redraw.exec();
  const std::optional<QRect> region = PickRegion(this);
  // The dialog returns to its place whether or not a region was drawn.
  move(place);
  if (region) {
    region_.x = region->x();
    region_.y = region->y();
    region_.width = region->width();
    region_.height = region->height();
    regionRadio_->setChecked(true);
  }
  ShowArea();
}

void TRecordDialog::RecordClick() {
  TScreenOptions options;
  // The whole-screen choice passes a default TScreenArea.
  options.area = windowRadio_->isChecked()   ? window_
                 : regionRadio_->isChecked() ? region_
                                            : TScreenArea{};
  // On Wayland the desktop's own dialog picks the window (a click cannot).
  if (windowRadio_->isChecked() && window_.window == 0 && !IsWaylandSession()) {
    Dialogs().ShowMessage(this, "Click on a window to record first.");
    return;
  }
  if (regionRadio_->isChecked() && region_.width == 0) {
    Dialogs().ShowMessage(this, "Draw the region to record on the screen first.");
    return;
  }
  options.frames_per_second = rateSpin_->value();
  options.pointer = pointerCheck_->isChecked();
  try {
    // If the source cannot be opened, the error is shown and the dialog stays as it was, controls
    // still enabled.
    source_ = OpenScreenSource(options);
  } catch (const EScreenError& e) {
    Dialogs().ShowError(this, QString::fromStdString(e.Message()));
    return;
  }
  // Every setting is locked for the rest of the recording, leaving Stop and Cancel.
  for (QWidget* control : std::initializer_list<QWidget*>{
           screenRadio_, windowRadio_, regionRadio_, pickWindowButton_, drawRegionButton_, pointerCheck_,
           countdownSpin_, durationSpin_, rateSpin_, recordButton_})
    control->setEnabled(false);
  stopButton_->setEnabled(true);
  countdown_ = countdownSpin_->value();
  // The timer is shared between countdown and progress. Earlier connections are removed, so each
  // timeout calls one slot.
  disconnect(tick_, nullptr, this, nullptr);
  connect(tick_, &QTimer::timeout, this, &TRecordDialog::CountDown);
  // Example with countdown 3: "3" shows at once, "2" after 1 s, "1" after 2 s, and recording
  // starts at 3 s. With 0, recording starts here.
  CountDown();
  // When recording has already started, countdown_ is -1. The 200 ms timer that StartRecording set
  // up is then left running.
  if (countdown_ >= 0) tick_->start(1000);
}

void TRecordDialog::CountDown() {
  if (countdown_ > 0) {
    statusLabel_->setText(QString("Recording starts in %1...").arg(countdown_--));
    return;
  }
  // -1 marks that recording has begun; StopClick tells the two phases apart by it.
  countdown_ = -1;
  tick_->stop();
  StartRecording();
}

void TRecordDialog::StartRecording() {
  folder_.Create();
  // Old frame files are removed before new ones are written.
  folder_.DeleteFrameFiles();
  recording_ = std::make_unique<TScreenRecording>(*source_, folder_, rateSpin_->value());
  // The length in seconds becomes milliseconds. The "until Stop" setting passes 0.
  const int64_t limit_ms = int64_t{durationSpin_->value()} * 1000;
  TScreenRecording* recording = recording_.get();
  // Run works on its own thread through a raw pointer. EndRecording waits for it before recording_
  // can be destroyed.
  running_ =
      std::async(std::launch::async, [recording, limit_ms] { return recording->Run(limit_ms); });
  // Pressing the keys does what Stop does, without bringing this window up.
  stopKeys_ = GrabStopShortcut([recording] { recording->Stop(); });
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
  if (stopKeys_) text += QString(" (%1 stops)").arg(QString::fromStdString(stopKeys_->Keys()));
  statusLabel_->setText(text);
  // A zero wait checks whether Run has finished without blocking the window.
  if (running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  tick_->stop();
  stopKeys_.reset();
  try {
    // get() rethrows whatever Run threw. The error is then shown and the dialog rejected.
    recorded_ = running_.get();
  } catch (const std::exception& e) {
    Dialogs().ShowError(this, QString::fromStdString(e.what()));
    reject();
    return;
  }
  // recorded_ holds Run's result when the dialog is accepted.
  accept();
}

void TRecordDialog::StopClick() {
  if (countdown_ >= 0) {  // still counting down: nothing was recorded
    tick_->stop();
    reject();
    return;
  }
  // This only asks the recording to stop. The dialog closes when ShowProgress sees the run end.
  // Disabling Stop prevents a second request.
  if (recording_) recording_->Stop();
  stopButton_->setEnabled(false);
}
