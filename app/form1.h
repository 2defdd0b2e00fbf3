// The main window: a menu bar over pages for the two workflows (video to
// animated GIF, video frame to JPEG), its private controls named for their
// role, the state its handlers share, and the handlers themselves. Handlers
// stay thin: they read the frame model (the options through Options()) and
// call the workflow code; the controls show the model.
// Everything runs on the user-interface thread except SampleGrabber1Buffer.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <optional>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_graph.h"
#include "app/dialogs.h"
#include "app/frame_model.h"
#include "assembly/frame_caption.h"
#include "capture/frame_folder.h"
#include "capture/frame_list.h"
#include "capture/sample_flag.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QMenu;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QListWidget;
class QListWidgetItem;
class QPixmap;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class TAnchors;
class TAnimationView;
class TBitmap;
class TCropOverlay;
class TFrameStrip;
class TFrameThumbnails;
struct TOpenedFrames;
class TMediaTrackBar;
class TMessageForm;
class TPictureBox;
class TProgress;
class TSizeEstimateWorker;
class TSpinEdit;
class TVideoWindow;

class TForm1 : public QWidget {
  Q_OBJECT
  // The keys are bound to the window's controls.
  friend void InstallShortcuts(TForm1& form);

 public:
  // `graph` plays the videos; `messageForm` is the progress window (not owned).
  TForm1(std::unique_ptr<TAppGraph> graph, TMessageForm* messageForm, QWidget* parent = nullptr);
  ~TForm1() override;

  // Shared state of the handlers. Marks are milliseconds.
  int32_t startpos = 0;
  int32_t endpos = 0;
  // Set by the media streaming thread for each video sample; the capture
  // waits on it. The only value shared with that thread.
  TSampleFlag samplearrived;
  // Folder of the frame files, ending with '/'.
  std::string frameFolder;
  // The folder of the listed frames' files (the root folder until a capture).
  TFrameFolder Frames() const;
  // The folder of the five stills, made on first use.
  TFrameFolder StillFrames();

  // The captured frames and the build options with their undo history;
  // item i of frameList_ shows frame i.
  TFrameModel& Model() { return *model_; }
  // The frames' thumbnails, by frame file.
  TFrameThumbnails& Thumbnails() { return *thumbnails_; }
  const TFrameList& FrameList() const { return model_->State().list; }
  // The options the build and the preview read: the one place handlers read
  // them from.
  const TWindowOptions& Options() const { return model_->State().options; }
  // Lists `frame` with its 80 x 60 thumbnail after the others: no undo step.
  void AppendFrame(TFrameEntry frame, const QPixmap& thumbnail);

  // The pictures the picture controls hold at full size: the reference frame
  // (referencePicture_), the chosen still (chosenStill_) and the five stills (stillThumbnail1_..5).
  TBitmap& ReferenceFrame() { return *referenceFrame_; }
  TBitmap& ChosenStillFrame() { return *chosenStillFrame_; }
  TBitmap& StillPicture(int k) { return *stillPictures_[k]; }
  // What preview_ shows: the preview or the animation.
  TAnimationView& Animation() { return *animation_; }
  // referencePicture_ and chosenStill_ take a copy of `frame` and its size.
  void SetReferenceFrame(const TBitmap& frame);
  void SetChosenStill(const TBitmap& frame);

  // Opens a video in the player, as the open button does after its dialog
  // (also for a video named on the command line, dropped or picked from the
  // recent list).
  void OpenVideo(const QString& path);

  // Opens a GIF's frames, or pictures (PNG, JPEG, BMP) as frames, in place of
  // the frame list, as a capture's frames replace it (form1_sources.cpp).
  void OpenGif(const QString& path);
  void OpenPictures(const QStringList& paths);

  TAppGraph& FilterGraph1() { return *graph_; }
  TProgress& Progress() { return *progress_; }
  TMessageForm* MessageForm() const { return messageForm_; }

  // The latency of the capture and build: the spin edit's value, never 0 or
  // less, so it can divide.
  int Latency() const;

  // The size the controls are laid out for; the window starts at it when the
  // screen has room and may be resized down to its minimum size.
  QSize DesignSize() const;
  // The size the pages are laid out for, below the menu bar.
  static QSize PagesDesignSize() { return {693, 571}; }

  // The caption the edits describe.
  TCaptionOptions CaptionOptions() const;

  // The status line of the animation page: what happened last.
  void ShowStatus(const QString& text);

  // Play when paused or stopped, pause when playing.
  void TogglePlay();

  static QList<TFileFilter> VideoFileFilter();
  static QList<TFileFilter> JpegFileFilter();
  static QList<TFileFilter> GifFileFilter();

 public slots:
  void FormCreate();
  void FormClose();

  // The player.
  void OpenVideoClick();
  void PlayClick();
  void PauseClick();
  void StopClick();
  void Back100msClick();
  void Back5sClick();
  void Forward5sClick();
  void Forward100msClick();
  void TrackBarTimer(uint32_t positionMs, uint32_t durationMs);
  void VolumeChange();

  // Range marking and the sequence capture.
  void SetStartClick();
  void SetEndClick();
  void LatencyChange();
  void ConvertClick();
  // File > Open GIF, Open Pictures, Open Picture Folder.
  void OpenGifClick();
  void OpenPicturesClick();
  void OpenPictureFolderClick();
  // Records the screen through the Record dialog into a new frame list.
  void RecordScreenClick();

  // The frame list, the preview and the build.
  void RebuildClick();
  void SaveGifClick();
  void FrameListSelectItem(QListWidgetItem* item, bool selected);
  void CorpTopChange();
  void RemoveFramesClick();
  void RestoreFramesClick();
  void GifBackClick();

  // The still capture.
  void CaptureJpegClick();
  void StillThumbnail1Click();
  void StillThumbnail2Click();
  void StillThumbnail3Click();
  void StillThumbnail4Click();
  void StillThumbnail5Click();
  void SaveJpegClick();
  void JpegBackClick();

 public:
  // Called by the sample grabber on the media streaming thread for every
  // video sample that passes it.
  void SampleGrabber1Buffer(double sampleTime, const uint8_t* buffer, int length);
  // The time between two pictures at the rate the open video states
  // (milliseconds), or nothing when it states none.
  std::optional<double> VideoFrameIntervalMs() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildPage0();
  void BuildPage1();
  void BuildPage2();
  void BuildHelpPage();
  void BuildEdits();
  void BuildCaptionControls();
  void ConnectCaptionControls();
  void ShowCaptionControls();
  // The preview's scale and the GIF's size, expected or built (form1_preview.cpp).
  void BuildPreviewControls();
  void StepPreviewScale(int steps);
  // Drawing the crop on the preview (form1_crop.cpp).
  void BuildCropDrawing();
  void ShowCropDrawing();
  void ShowExpectedSize();
  void ShowEstimatedSize(std::optional<uint64_t> bytes);
  void ShowBuiltSize();
  void AnchorControls();
  void ShareWidthWithFrameList();
  void FillRecentMenu(QMenu* menu);
  void BuildMenuBar();
  void ShowTitle();
  void DeleteSelectedFrames();
  // The frame strip's edits (form1_strip.cpp), each one undoable step.
  void BuildFrameEdits();
  void ReorderFrames(const QString& text, const std::vector<int>& order, const std::vector<int32_t>* delays = nullptr);
  void MoveSelectedFrames(const std::vector<int>& rows, int before);
  void DuplicateSelectedFrames();
  void SetSelectedDelays();
  void RemoveIdenticalFrames();
  void TrimStillFrames();
  void KeepEveryNthFrame();
  void MarkChosenStill(int k);
  void ShowExclusion(QListWidgetItem* item, bool excluded);
  void ConnectHandlers();
  void ShowStepSeekText(TSeekStep step);
  void RefreshVideoWindow();
  void ChooseStill(int k);
  void PlaceMark(bool start);
  void ClearMarks();
  void PlaceMarkArrow(bool start);
  void SaveAnimation(const std::string& fileName);
  // Edits of the frame list and the options become steps of the model;
  // ShowModel makes the controls show the model after every change.
  void ConnectEdits();
  void EditOption(const QString& text, const std::function<void(TWindowOptions&)>& change,
                  TEditKey merge = TEditKey::None);
  void ShowModel();
  void ShowFrames();
  // The strip's items of `file` show its thumbnail once it is made.
  void ShowThumbnail(const std::string& file);
  void ShowOptions();
  void RefreshPreview();
  std::vector<int> SelectedRows() const;
  void ShowFramePage();
  bool ConfirmClose();
  bool AskSaveFirst(bool animation, bool stills, const QString& when);
  bool ConfirmLatency();
  // The saves of "Save to GIF" and "Save to": false when nothing was saved.
  bool SaveGifAs();
  bool SaveJpegAs();
  // Capture folders: each capture writes into a new one, so the list shown
  // keeps its files until the new frames replace it.
  TFrameFolder NewCaptureFolder();
  void DropCaptureFolder(const TFrameFolder& folder);
  void TakeOpenedFrames(const QString& step, const TFrameFolder& folder, TOpenedFrames opened, const QString& source);
  // New frames replace the list as the undoable step `step`; the folder of
  // the list before stays while the history can bring that list back. The
  // thumbnails the capture did not make are made in the background.
  void TakeCapturedFrames(const QString& step, const TFrameFolder& folder, TFrameList list, const TBitmap& reference);
  // An undo or redo brought back another capture's frames.
  void ShowOtherFrames();

  // The controls, each under its role's name (also its object name, without
  // the trailing '_', which tests and the style sheet find it by).
  // Pages.
  QTabWidget* pages_;
  QWidget* playerPage_;
  QWidget* animationPage_;
  QWidget* stillsPage_;
  QWidget* helpPage_;
  QPlainTextEdit* helpText_;

  // Page 0: the movie player.
  QPushButton* openButton_;
  QPushButton* recordScreenButton_;
  QLineEdit* fileNameEdit_;
  QGroupBox* playerGroup_;
  TVideoWindow* videoWindow_;
  QToolButton* playButton_;
  QToolButton* pauseButton_;
  QToolButton* stopButton_;
  QPushButton* back100msButton_;
  QPushButton* back5sButton_;
  QPushButton* forward5sButton_;
  QPushButton* forward100msButton_;
  TMediaTrackBar* trackBar_;
  TPictureBox* startArrow_;
  TPictureBox* endArrow_;
  TPictureBox* startPicture_;
  TPictureBox* endPicture_;
  QLabel* positionLabel_;
  QLabel* volumeLabel_;
  QSlider* volumeSlider_;
  QGroupBox* animationGroup_;
  QPushButton* convertButton_;
  QLabel* latencyLabel_;
  TSpinEdit* latencyEdit_;
  QPushButton* setStartButton_;
  QPushButton* setEndButton_;
  QLabel* rangeLabel_;
  QGroupBox* stillGroup_;
  QPushButton* captureJpegButton_;
  QGroupBox* infoGroup_;
  QPlainTextEdit* infoText_;
  QToolButton* recentButton_;  // the videos opened last
  QMenu* recentMenu_;

  // Page 1: the animated GIF.
  TFrameStrip* frameList_;
  QToolButton* frameEditsButton_;  // opens frameEditsMenu_
  QMenu* frameEditsMenu_;           // the frame edits, also the strip's context menu and in Edit
  QPushButton* removeFramesButton_;
  QPushButton* restoreFramesButton_;
  QScrollArea* previewBox_;
  TPictureBox* preview_;
  TPictureBox* referencePicture_;
  QLabel* statusLabel_;
  QGroupBox* optionsGroup_;
  QLabel* cropLabel_;
  TSpinEdit* cropTopEdit_;
  TSpinEdit* cropRightEdit_;
  TSpinEdit* cropBottomEdit_;
  TSpinEdit* cropLeftEdit_;
  QLabel* cropTopLabel_;
  QLabel* cropRightLabel_;
  QLabel* cropBottomLabel_;
  QLabel* cropLeftLabel_;
  QCheckBox* roundCornersCheck_;
  QCheckBox* transparentCornersCheck_;  // the rounded corners left transparent
  QToolButton* cropDrawButton_;  // while on, the crop is drawn on the preview
  QCheckBox* cropRatioCheck_;    // drawing keeps the crop's width-to-height ratio
  TCropOverlay* cropOverlay_;
  QLabel* zoomLabel_;
  TSpinEdit* zoomEdit_;
  QLabel* previewSizeLabel_;
  QGroupBox* colourGroup_;
  QRadioButton* grayScaleRadio_;
  QRadioButton* colours256Radio_;
  QGroupBox* ditherGroup_;
  QRadioButton* nearestRadio_;
  QRadioButton* floydSteinbergRadio_;
  QGroupBox* qualityGroup_;
  QRadioButton* bestQualityRadio_;
  QRadioButton* smallerSizeRadio_;
  QPushButton* rebuildButton_;
  QPushButton* saveGifButton_;
  QPushButton* gifBackButton_;
  QCheckBox* enlargeCheck_;  // let the preview grow past 100 % to fit
  QComboBox* previewZoomBox_;  // fit, or a scale the preview scrolls at
  QLabel* gifSizeLabel_;       // the expected size before a build, the real one after
  QTimer* sizeEstimateTimer_;  // waits for a pause in the changes before estimating
  TSizeEstimateWorker* sizeEstimate_;
  // The edits of the animation: playback speed, frame order, a caption.
  QGroupBox* editsGroup_;
  QLabel* speedLabel_;
  TSpinEdit* speedEdit_;
  QLabel* orderLabel_;
  QComboBox* orderBox_;
  QLabel* captionLabel_;
  QLineEdit* captionEdit_;
  QLabel* captionSizeLabel_;
  TSpinEdit* captionSizeEdit_;
  QToolButton* captionColourButton_;
  QComboBox* captionPositionBox_;
  // The caption's font, outline and the stretch of frames it shows on.
  QFontComboBox* captionFontBox_;
  QComboBox* captionOutlineBox_;
  QToolButton* captionOutlineColourButton_;
  TSpinEdit* captionFirstEdit_;
  TSpinEdit* captionLastEdit_;

  // Page 2: the still capture.
  TPictureBox* stillThumbnail1_;
  TPictureBox* stillThumbnail2_;
  TPictureBox* stillThumbnail3_;
  TPictureBox* stillThumbnail4_;
  TPictureBox* stillThumbnail5_;
  QScrollArea* stillBox_;
  TPictureBox* chosenStill_;
  QPushButton* saveJpegButton_;
  QPushButton* jpegBackButton_;
  QLabel* stillStatusLabel_;  // what the last "Save to" wrote

  std::vector<QPixmap> buttonGlyphs_;  // the eleven 16 x 15 button glyphs

  std::unique_ptr<TAppGraph> graph_;
  TMessageForm* messageForm_;
  std::unique_ptr<TProgress> progress_;
  QTimer* frameTimer_;
  std::unique_ptr<TBitmap> referenceFrame_;
  std::unique_ptr<TBitmap> chosenStillFrame_;
  std::array<std::unique_ptr<TBitmap>, 5> stillPictures_;
  std::unique_ptr<TAnimationView> animation_;
  std::unique_ptr<TAnchors> anchors_;
  // The track bar's thumb position and maximum when each mark was set.
  struct TMarkThumb {
    int position = 0;
    int maximum = 0;
  };
  std::array<TMarkThumb, 2> markThumbs_;
  TFrameModel* model_;
  // Made after the controls it updates and gone before them.
  std::unique_ptr<TFrameThumbnails> thumbnails_;
  bool stillsUnsaved_ = false;  // stills captured and none saved since
  std::string listFolder_;                // the listed frames' folder, empty before a capture (the model's)
  std::string stillFolder_;               // the stills' folder, empty before a still capture
  std::vector<std::string> madeFolders_;  // capture folders this window made and still keeps
  QMenuBar* menuBar_ = nullptr;
  bool showingModel_ = false;
  // The options the preview was drawn for; other changes leave it alone.
  TWindowOptions previewOptions_;
  bool previewDrawn_ = false;
};

// Runs a handler; an error it does not catch ends it and shows the standard
// error box with the error's message. The program goes on.
void RunHandler(QWidget* window, const std::function<void()>& handler);
