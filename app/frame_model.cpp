/*
 * Keeps the animation's state as whole snapshots on a QUndoStack: Edit() and NewFrames() each push
 * a TSnapshot, and QUndoStack runs its redo() at once, which assigns the state through Restore()
 * and emits Changed. Merged steps keep their first snapshot's before state and take the latest
 * after state. They are dropped when the two end up alike under SameEdits. Each index change of
 * the stack checks which new-frame folders no state on the stack still names and emits
 * FolderReleased for them. Unsaved() combines the stack's clean mark with a saved flag.
 */
#include "app/frame_model.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>

bool SameCaption(const TCaptionOptions& a, const TCaptionOptions& b) {
  return a.text == b.text && a.family == b.family && a.size == b.size && a.colour == b.colour &&
         a.outline == b.outline && a.outline_colour == b.outline_colour && a.top == b.top &&
         a.first_frame == b.first_frame && a.last_frame == b.last_frame;
}

namespace {

bool SameOptions(const TWindowOptions& a, const TWindowOptions& b) {
  return a.cropLeft == b.cropLeft && a.cropRight == b.cropRight && a.cropTop == b.cropTop &&
         a.cropBottom == b.cropBottom && a.zoomPercent == b.zoomPercent && a.roundCorners == b.roundCorners &&
         a.transparentCorners == b.transparentCorners &&
         a.grayscale == b.grayscale && a.floydSteinberg == b.floydSteinberg && a.smallerSize == b.smallerSize &&
         SameCaption(a.caption, b.caption);
}

bool SameFrame(const TFrameEntry& a, const TFrameEntry& b) {
  return a.file_name == b.file_name && a.source_time == b.source_time && a.delay_ms == b.delay_ms &&
         a.excluded == b.excluded && a.caption == b.caption;
}

}  // namespace

bool SameEdits(const TAnimationEdits& a, const TAnimationEdits& b) {
  // Compared from the cheapest fields to the per-frame loop, so most differing states return
  // early.
  if (a.folder != b.folder) return false;
  if (a.list.speed_percent != b.list.speed_percent || a.list.order != b.list.order) return false;
  if (a.list.frames.size() != b.list.frames.size()) return false;
  for (size_t i = 0; i < a.list.frames.size(); ++i)
    if (!SameFrame(a.list.frames[i], b.list.frames[i])) return false;
  return SameOptions(a.options, b.options);
}

// One step: the whole state before and after, which costs the frame entries.
class TFrameModel::TSnapshot : public QUndoCommand {
 public:
  // Both states are held by value, so undo and redo never depend on the live state_.
  TSnapshot(TFrameModel& model, const QString& text, TAnimationEdits before, TAnimationEdits after, TEditKey merge)
      : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)), merge_(merge) {}

  void undo() override { model_.Restore(before_); }
  void redo() override { model_.Restore(after_); }
  const TAnimationEdits& Before() const { return before_; }
  const TAnimationEdits& After() const { return after_; }
  // QUndoStack merges only commands whose ids are equal and not -1, so TEditKey::None never merges
  // and each other key merges only with itself.
  int id() const override { return merge_ == TEditKey::None ? -1 : static_cast<int>(merge_); }
  bool mergeWith(const QUndoCommand* other) override {
    // The stack calls this only for a matching id, which only TSnapshot gives, so the cast holds;
    // before_ stays that of the first step.
    after_ = static_cast<const TSnapshot*>(other)->after_;
    // Typing a value back to where it started leaves no step behind.
    setObsolete(SameEdits(before_, after_));
    return true;
  }

 private:
  TFrameModel& model_;
  TAnimationEdits before_;
  TAnimationEdits after_;
  TEditKey merge_;
};

TFrameModel::TFrameModel(QObject* parent) : QObject(parent), undo_(new QUndoStack(this)) {
  // MarkSaved and undoing back to the saved step flip the clean mark, which changes Unsaved()
  // without changing the state.
  connect(undo_, &QUndoStack::cleanChanged, this, [this] { emit Changed(); });
  // A push drops the steps that were undone, after running the new one.
  connect(undo_, &QUndoStack::indexChanged, this, [this] { ReleaseUnreachableFolders(); });
}

TFrameModel::~TFrameModel() = default;

void TFrameModel::Edit(const QString& text, const std::function<void(TAnimationEdits&)>& change, TEditKey merge) {
  TAnimationEdits after = state_;
  change(after);
  // A change that leaves the state alike pushes nothing, which also keeps the redo steps.
  if (SameEdits(after, state_)) return;
  // push() runs redo(), which installs `after` and tells the window.
  undo_->push(new TSnapshot(*this, text, state_, std::move(after), merge));
}

void TFrameModel::NewFrames(const QString& text, TFrameList list, const std::string& folder) {
  // The folder is recorded before the push, so the index change the push makes already sees it and
  // keeps it, as the new state names it.
  folders_.push_back(folder);
  TAnimationEdits after = state_;
  after.list.frames = std::move(list.frames);
  after.folder = folder;
  // Unlike Edit(), no sameness check: the push always makes a step. Speed, order and options come
  // from the current state.
  undo_->push(new TSnapshot(*this, text, state_, std::move(after), TEditKey::None));
}

void TFrameModel::ReplaceFrames(TFrameList list) {
  undo_->clear();
  // Runs before Restore, while state_ still names its folder, and that folder carries over into
  // next.
  ReleaseUnreachableFolders();
  saved_ = false;
  TAnimationEdits next = state_;
  next.list.frames = std::move(list.frames);
  Restore(next);
}

// An empty list is never unsaved; otherwise it needs both a save and a clean stack, so a save then
// an undo counts as unsaved.
bool TFrameModel::Unsaved() const { return !state_.list.frames.empty() && !(saved_ && undo_->isClean()); }

void TFrameModel::MarkSaved() {
  // Emitted here too, since setting saved_ changes Unsaved() even when the stack was already
  // clean.
  saved_ = true;
  undo_->setClean();
  emit Changed();
}

void TFrameModel::ReleaseUnreachableFolders() {
  std::vector<std::string> reachable{state_.folder};
  for (int i = 0; i < undo_->count(); ++i) {
    const auto* step = static_cast<const TSnapshot*>(undo_->command(i));
    reachable.push_back(step->Before().folder);
    reachable.push_back(step->After().folder);
  }
  std::vector<std::string> released;
  std::erase_if(folders_, [&](const std::string& folder) {
    const bool gone = std::find(reachable.begin(), reachable.end(), folder) == reachable.end();
    if (gone) released.push_back(folder);
    return gone;
  });
  // Emitted after the erase, so a handler already sees folders_ without the released folders.
  for (const std::string& folder : released) emit FolderReleased(folder);
}

void TFrameModel::Restore(const TAnimationEdits& state) {
  state_ = state;
  emit Changed();
}
