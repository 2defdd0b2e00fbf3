// The main window: a wizard of pages for the two workflows (video to animated
// GIF, video frame to JPEG), the controls under their own names (member name
// and object name), the state its handlers share, and the handlers themselves.
// Handlers stay thin: they read the controls and call the workflow code.
// Everything runs on the user-interface thread except SampleGrabber1Buffer.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <atomic>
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
#include "assembly/frame_list.h"
#include "capture/frame_folder.h"
#include "capture/sample_flag.h"

class QCheckBox;
class QComboBox;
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
class TMediaTrackBar;
class TMessageForm;
class TPictureBox;
class TProgress;
class TSpinEdit;
class TVideoWindow;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `graph` plays the videos; `messageForm` is the progress window (not owned).
  TForm1(std::unique_ptr<TAppGraph> graph, TMessageForm* messageForm, QWidget* parent = nullptr);
  ~TForm1() override;

  // Shared state of the handlers. Marks are milliseconds.
  int32_t startpos = 0;
  int32_t endpos = 0;
  // Set by the media streaming thread for each video sample; the capture
  // waits on it. The only value shared with that thread.
  TSampleFlag SampleFlag;
  // Folder of the frame files, ending with '/'.
  std::string FrameFolder;
  // The folder of the listed frames' files (the root folder until a capture).
  TFrameFolder Frames() const;
  // The folder of the five stills, made on first use.
  TFrameFolder StillFrames();

  // The captured frames, their thumbnails and the build options with their
  // undo history; item i of ListView1 shows frame i.
  TFrameModel& Model() { return *model_; }
  const TFrameList& FrameList() const { return model_->State().list; }
  // The options the build and the preview read: the one place handlers read
  // them from.
  const TWindowOptions& Options() const { return model_->State().options; }
  // Lists `frame` with its 80 x 60 thumbnail after the others, as a capture
  // does: no undo step.
  void AppendFrame(TFrameEntry frame, const QPixmap& thumbnail);

  // The pictures the picture controls hold at full size: the reference frame
  // (Image3), the chosen still (Image1) and the five stills (captureimage1..5).
  TBitmap& Image3Picture() { return *image3Picture_; }
  TBitmap& Image1Picture() { return *image1Picture_; }
  TBitmap& StillPicture(int k) { return *stillPictures_[k]; }
  // What imageanimate shows: the preview or the animation.
  TAnimationView& Animation() { return *animation_; }
  // Image3 and Image1 take a copy of `frame` and its size.
  void SetImage3(const TBitmap& frame);
  void SetImage1(const TBitmap& frame);

  // Opens a video in the player, as the open button does after its dialog
  // (also for a video named on the command line, dropped or picked from the
  // recent list).
  void OpenVideo(const QString& path);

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

  // Pages.
  QTabWidget* PageControl1;
  QWidget* suiTabSheet2;
  QWidget* TabSheet2;
  QWidget* TabSheet1;
  QWidget* HelpSheet;
  QPlainTextEdit* HelpText;

  // Page 0: the movie player.
  QPushButton* Button1;
  QLineEdit* Edit1;
  QGroupBox* suiGroupBox4;
  TVideoWindow* VideoWindow1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  QPushButton* videoposition1;
  QPushButton* videoposition2;
  QPushButton* videoposition3;
  QPushButton* videoposition4;
  TMediaTrackBar* DSTrackBar1;
  TPictureBox* astart;
  TPictureBox* aend;
  TPictureBox* astartpic;
  TPictureBox* aendpic;
  QLabel* Label1;
  QLabel* Label9;
  QSlider* SoundLevel;
  QGroupBox* suiGroupBox2;
  QPushButton* Button6;
  QLabel* Label6;
  TSpinEdit* suiSpinEdit2;
  QPushButton* setstartposition;
  QPushButton* setendposition;
  QLabel* setstartend;
  QGroupBox* suiGroupBox3;
  QPushButton* Button3;
  QGroupBox* suiGroupBox5;
  QPlainTextEdit* videoinfomemo;
  QToolButton* RecentButton;  // the videos opened last
  QMenu* RecentMenu;

  // Page 1: the animated GIF.
  QListWidget* ListView1;
  QPushButton* Button10;
  QPushButton* suiButton2;
  QScrollArea* ScrollBox3;
  TPictureBox* imageanimate;
  TPictureBox* Image3;
  QLabel* Label2;
  QGroupBox* suiGroupBox1;
  QLabel* Label14;
  TSpinEdit* CorpTop;
  TSpinEdit* CorpRight;
  TSpinEdit* CorpButtom;
  TSpinEdit* Corpleft;
  QLabel* Label10;
  QLabel* Label11;
  QLabel* Label12;
  QLabel* Label13;
  QCheckBox* grect;
  QLabel* Label15;
  TSpinEdit* suiSpinEdit4;
  QLabel* Label8;
  QGroupBox* suiGroupBox7;
  QRadioButton* suiRadioButton5;
  QRadioButton* suiRadioButton2;
  QGroupBox* suiGroupBox9;
  QRadioButton* suiRadioButton4;
  QRadioButton* suiRadioButton3;
  QGroupBox* suiGroupBox6;
  QRadioButton* suiRadioButton8;
  QRadioButton* suiRadioButton7;
  QPushButton* Button9;
  QPushButton* Button7;
  QPushButton* suiButton3;
  QCheckBox* PreviewEnlarge;  // let the preview grow past 100 % to fit
  // The edits of the animation: playback speed, frame order, a caption.
  QGroupBox* EditsGroup;
  QLabel* SpeedLabel;
  TSpinEdit* SpeedEdit;
  QLabel* OrderLabel;
  QComboBox* OrderBox;
  QLabel* CaptionLabel;
  QLineEdit* CaptionEdit;
  QLabel* CaptionSizeLabel;
  TSpinEdit* CaptionSize;
  QToolButton* CaptionColour;
  QComboBox* CaptionPosition;

  // Page 2: the still capture.
  TPictureBox* captureimage1;
  TPictureBox* captureimage2;
  TPictureBox* captureimage3;
  TPictureBox* captureimage4;
  TPictureBox* captureimage5;
  QScrollArea* ScrollBox1;
  TPictureBox* Image1;
  QPushButton* Button4;
  QPushButton* suiButton4;
  QLabel* StillStatus;  // what the last "Save to" wrote

  // Components without a window.
  std::vector<QPixmap> ImageList2;  // the eleven 16 x 15 button glyphs
  static QList<TFileFilter> OpenDialog1Filter();
  static QList<TFileFilter> SaveDialog1Filter();
  static QList<TFileFilter> SaveDialog2Filter();

 public slots:
  void FormCreate();
  void FormClose();

  // The player.
  void suitempButton1Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void videoposition1Click();
  void videoposition2Click();
  void suitempButton12Click();
  void videoposition4Click();
  void DSTrackBar1Timer(uint32_t positionMs, uint32_t durationMs);
  void SoundLevelChange();

  // Range marking and the sequence capture.
  void setstartposition2Click();
  void setendposition2Click();
  void suiSpinEdit1Change();
  void suitempButton6Click();

  // The frame list, the preview and the build.
  void suitempButton9Click();
  void suitempButton7Click();
  void ListView1SelectItem(QListWidgetItem* item, bool selected);
  void CorpTopChange();
  void suitempButton10Click();
  void suiButton2Click();
  void suiButton3Click();

  // The still capture.
  void suitempButton3Click();
  void captureimage1Click();
  void captureimage2Click();
  void captureimage3Click();
  void captureimage4Click();
  void captureimage5Click();
  void suitempButton4Click();
  void suiButton4Click();

 public:
  // Called by the sample grabber on the media streaming thread for every
  // video sample that passes it.
  void SampleGrabber1Buffer(double sampleTime, const uint8_t* buffer, int length);
  // The shortest time between two pictures of the open video seen so far
  // (milliseconds), or nothing before two have passed.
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
  void AnchorControls();
  void FillRecentMenu(QMenu* menu);
  void BuildMenuBar();
  void ShowTitle();
  void DeleteSelectedFrames();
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
  void ShowOptions();
  void RefreshPreview();
  std::vector<int> SelectedRows() const;
  void ShowFramePage();
  bool ConfirmClose();
  bool ConfirmLatency();
  // The saves of "Save to GIF" and "Save to": false when nothing was saved.
  bool SaveGifAs();
  bool SaveJpegAs();
  // Capture folders: each capture writes into a new one, so the list shown
  // keeps its files until the new frames replace it.
  TFrameFolder NewCaptureFolder();
  void DropCaptureFolder(const TFrameFolder& folder);
  void TakeCapturedFrames(const TFrameFolder& folder, TFrameList list, std::vector<QPixmap> thumbnails,
                          const TBitmap& reference);

  std::unique_ptr<TAppGraph> graph_;
  TMessageForm* messageForm_;
  std::unique_ptr<TProgress> progress_;
  QTimer* frameTimer_;
  std::unique_ptr<TBitmap> image3Picture_;
  std::unique_ptr<TBitmap> image1Picture_;
  std::array<std::unique_ptr<TBitmap>, 5> stillPictures_;
  std::unique_ptr<TAnimationView> animation_;
  std::unique_ptr<TAnchors> anchors_;
  // The track bar's thumb position and maximum when each mark was set.
  struct TMarkThumb {
    int position = 0;
    int maximum = 0;
  };
  std::array<TMarkThumb, 2> markThumbs_;
  // Sample times seen by the grabber, in seconds (written on the media
  // streaming thread, read on the user-interface thread).
  std::atomic<double> lastSampleTime_{-1.0};
  std::atomic<double> frameInterval_{0.0};
  TFrameModel* model_;
  bool stillsUnsaved_ = false;  // stills captured and none saved since
  std::string listFolder_;                // the listed frames' folder, empty before a capture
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
