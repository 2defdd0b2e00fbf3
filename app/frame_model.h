// The animation in the making as the window edits it: the frame list and the
// build options. The widgets show this state and
// never hold it; every change goes through Edit(), which puts it on the undo
// stack, so Ctrl+Z and Ctrl+Shift+Z step through all of them.
//
// Adding an edit: call Edit() with the text the Edit menu shows after "Undo"
// ("Delete Frames") and a function that changes the state. Undo and redo put
// back the whole state from before and after the change, so the function needs
// no inverse. Give repeated small
// changes of one control (the keystrokes of a spin edit) one merge key of
// TEditKey so they undo as a single step; other edits pass none.
// Everything runs on the user-interface thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "assembly/frame_caption.h"
#include "capture/frame_list.h"

class QUndoStack;

// The options the build and the preview read, as numbers and choices.
struct TWindowOptions {
  int cropLeft = 0;
  int cropRight = 0;
  int cropTop = 0;
  int cropBottom = 0;
  int zoomPercent = 100;
  bool roundCorners = false;
  bool transparentCorners = false;  // with roundCorners: the corners left transparent
  bool grayscale = false;        // "GrayScale" rather than "256Colors"
  bool floydSteinberg = true;   // "FloydSteinberg" rather than "Nearest"
  bool smallerSize = false;     // "Smaller Size" rather than "Best Quality"
  TCaptionOptions caption;       // drawn on every frame when its text is not empty
};

struct TAnimationEdits {
  TFrameList list;                  // frames, speed and order
  TWindowOptions options;
  std::string folder;               // the folder of the frames' files, when they came as new frames
};

// Merge keys: consecutive edits with the same key become one undo step.
enum class TEditKey { None, CropLeft, CropRight, CropTop, CropBottom, Zoom, Speed, CaptionText, CaptionSize, CaptionFirst, CaptionLast };

class TFrameModel : public QObject {
  Q_OBJECT

 public:
  explicit TFrameModel(QObject* parent = nullptr);
  ~TFrameModel() override;

  const TAnimationEdits& State() const { return state_; }

  // Changes the state through `change` as one undoable step named `text`.
  // A change that leaves the state as it was adds no step.
  void Edit(const QString& text, const std::function<void(TAnimationEdits&)>& change,
            TEditKey merge = TEditKey::None);

  // New frames (a capture, a recording, an opened file) in `folder` replace
  // the list as one undoable step named `text`; options stay. The folder is
  // the model's to release from then on (see FolderReleased).
  void NewFrames(const QString& text, TFrameList list, const std::string& folder);

  // Sets the frames without a step and forgets the undo
  // history (a list made up in place, as the tests do). Options stay.
  void ReplaceFrames(TFrameList list);

  QUndoStack& UndoStack() { return *undo_; }

  // True while there are frames whose animation has not been saved as it is
  // now (never saved, or edited since).
  bool Unsaved() const;
  // The animation as it is now was saved.
  void MarkSaved();

 signals:
  // The state changed: by an edit, an undo, a redo or a new capture.
  void Changed();
  // No state the undo history can reach lists frames of `folder` any more
  // (the step that did was dropped by a new edit after an undo): its files
  // may go.
  void FolderReleased(const std::string& folder);

 private:
  class TSnapshot;
  void Restore(const TAnimationEdits& state);
  void ReleaseUnreachableFolders();

  TAnimationEdits state_;
  std::vector<std::string> folders_;  // folders of new frames not released yet
  QUndoStack* undo_;
  bool saved_ = false;
};

// Whether two captions are drawn alike on the same frames.
bool SameCaption(const TCaptionOptions& a, const TCaptionOptions& b);

// Whether two states differ in anything the window shows or builds.
bool SameEdits(const TAnimationEdits& a, const TAnimationEdits& b);
