// The frame strip's edits: drag to reorder, duplicate, set the delay of the
// selected frames, remove frames identical to the one before, trim still
// frames at the start and end, keep every Nth frame. Each is one step of the
// frame model.
#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/frame_strip.h"
#include "assembly/frame_list_edits.h"

void TForm1::BuildFrameEdits() {
  frameEditsMenu_ = new QMenu("&Frames", this);
  frameEditsMenu_->setObjectName("FrameEditsMenu");
  struct Entry {
    const char* name;
    const char* text;
    void (TForm1::*edit)();
    QKeySequence key;
  };
  const Entry entries[] = {
      {"DuplicateFramesAction", "D&uplicate Frames", &TForm1::DuplicateSelectedFrames, QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"SetDelayAction", "Set &Delay...", &TForm1::SetSelectedDelays, QKeySequence()},
      {"RemoveIdenticalAction", "Remove Frames &Identical to the One Before", &TForm1::RemoveIdenticalFrames, QKeySequence()},
      {"TrimStillAction", "&Trim Still Frames at the Start and End", &TForm1::TrimStillFrames, QKeySequence()},
      {"KeepEveryNthAction", "&Keep Every Nth Frame...", &TForm1::KeepEveryNthFrame, QKeySequence()},
  };
  for (const Entry& entry : entries) {
    QAction* action = frameEditsMenu_->addAction(entry.text);
    action->setObjectName(entry.name);
    action->setShortcut(entry.key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);  // the key works while the menu is closed
    const auto edit = entry.edit;
    connect(action, &QAction::triggered, this, [this, edit] {
      if (pages_->currentWidget() == animationPage_) RunHandler(this, [this, edit] { (this->*edit)(); });
    });
  }
  frameList_->SetContextMenu(frameEditsMenu_);
  frameEditsButton_ = new QToolButton(animationPage_);
  frameEditsButton_->setObjectName("frameEditsButton");
  frameEditsButton_->setText("Edit Frames");
  frameEditsButton_->setGeometry(8, 456, 169, 20);
  frameEditsButton_->setMenu(frameEditsMenu_);
  frameEditsButton_->setPopupMode(QToolButton::InstantPopup);
  frameEditsButton_->setStyleSheet("QToolButton { border: 1px solid palette(mid); border-radius: 3px; }");
  frameEditsButton_->setEnabled(false);
  connect(frameList_, &TFrameStrip::MoveRequested, this, [this](std::vector<int> rows, int before) {
    RunHandler(this, [&] { MoveSelectedFrames(rows, before); });
  });
}

// `order` (indices into the list as it is) as one step named `text`;
// `delays`, when given, are the new frames' delays.
void TForm1::ReorderFrames(const QString& text, const std::vector<int>& order, const std::vector<int32_t>* delays) {
  model_->Edit(text, [&](TAnimationEdits& s) {
    s.list = ApplyOrder(s.list, order);
    if (delays == nullptr) return;
    for (size_t i = 0; i < s.list.frames.size() && i < delays->size(); ++i) s.list.frames[i].delay_ms = (*delays)[i];
  });
}

// The moved frames stay selected at their new place.
void TForm1::MoveSelectedFrames(const std::vector<int>& rows, int before) {
  const std::vector<int> order = MoveFrames(FrameList(), rows, before);
  ReorderFrames("Move Frames", order);
  std::vector<int> moved;
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    if (std::find(rows.begin(), rows.end(), order[i]) != rows.end()) moved.push_back(i);
  frameList_->SelectRows(moved);
}

void TForm1::DuplicateSelectedFrames() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  ReorderFrames("Duplicate Frames", DuplicateFrames(FrameList(), rows));
}

// The delay the first selected frame shows is offered; 0 would stand for
// the latency, so the least is 10 ms (one GIF tick).
void TForm1::SetSelectedDelays() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const TFrameEntry& first = FrameList().frames[rows.front()];
  const int now = first.delay_ms > 0 ? first.delay_ms : Latency();
  const std::optional<int> delay =
      Dialogs().AskNumber(this, QString("Delay of the %1 selected frames (ms):").arg(rows.size()), now, 10, 655350);
  if (!delay) return;
  model_->Edit("Set Delay", [&](TAnimationEdits& s) { SetFrameDelays(s.list, rows, *delay); });
}

void TForm1::RemoveIdenticalFrames() {
  std::vector<int32_t> delays;
  const std::vector<int> order = ::RemoveIdenticalFrames(FrameList(), SameFrameFiles, Latency(), delays);
  const size_t before = FrameList().frames.size();
  ReorderFrames("Remove Identical Frames", order, &delays);
  ShowStatus(QString("%1 frames identical to the one before removed.").arg(before - order.size()));
}

void TForm1::TrimStillFrames() {
  const size_t before = FrameList().frames.size();
  const std::vector<int> order = TrimStillEnds(FrameList(), SameFrameFiles);
  ReorderFrames("Trim Still Frames", order);
  ShowStatus(QString("%1 still frames trimmed at the start and end.").arg(before - order.size()));
}

void TForm1::KeepEveryNthFrame() {
  if (FrameList().frames.empty()) return;
  const std::optional<int> n = Dialogs().AskNumber(this, "Keep the first frame and every Nth after it. N:", 2, 1,
                                                   static_cast<int>(FrameList().frames.size()));
  if (!n) return;
  ReorderFrames(QString("Keep Every Nth Frame (%1)").arg(*n), KeepEveryNth(FrameList(), *n));
}
