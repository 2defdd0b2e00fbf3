/*
 * Plays 16-bit interleaved samples through Qt's audio sink. The streaming thread appends samples
 * to a shared TSampleQueue, capped at a quarter of a second. The audio thread's QAudioSink pulls
 * them through TQueueDevice. The played count is the number of frames the device has read, less
 * those still waiting in the sink's own buffer. TSoundSystem owns the audio thread and a root
 * object there. Each sink's TSoundOutput is created under that root and reached by queued calls.
 */
#include "app/qt_audio_sink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Samples on their way from the streaming thread to the device.
struct TSampleQueue {
  std::mutex mutex;
  // Samples are stored interleaved: one frame is `channels` consecutive samples.
  std::deque<int16_t> samples;  // interleaved
  int channels = 2;
  // Set by Open() to a quarter of a second of frames. Write() accepts nothing beyond it.
  size_t capacityFrames = 0;
  int64_t consumedFrames = 0;  // read by the device since open or flush
  // Frames the sink has read but not yet played. It is updated after each read.
  std::atomic<int64_t> deviceQueuedFrames{0};
};

// What the device reads from: the queue, on the audio thread.
class TQueueDevice final : public QIODevice {
 public:
  TQueueDevice(std::shared_ptr<TSampleQueue> queue, QObject* parent) : QIODevice(parent), queue_(std::move(queue)) {
    // The device is opened here because the sink reads from it as soon as start() is called.
    open(QIODevice::ReadOnly);
  }
  void SetSink(QAudioSink* sink) { sink_ = sink; }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    std::lock_guard lock(queue_->mutex);
    // The bytes held in the queue, plus any bytes QIODevice itself has buffered.
    return static_cast<qint64>(queue_->samples.size() * sizeof(int16_t)) + QIODevice::bytesAvailable();
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    std::lock_guard lock(queue_->mutex);
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(queue_->channels);
    // Only whole frames are handed over. For stereo, maxSize 4098 gives 1024 frames if the queue
    // holds at least 2048 samples. An empty queue returns 0.
    const size_t frames = std::min(static_cast<size_t>(maxSize) / frameBytes,
                                   queue_->samples.size() / static_cast<size_t>(queue_->channels));
    const size_t count = frames * static_cast<size_t>(queue_->channels);
    auto* out = reinterpret_cast<int16_t*>(data);
    std::copy_n(queue_->samples.begin(), count, out);
    queue_->samples.erase(queue_->samples.begin(), queue_->samples.begin() + static_cast<std::ptrdiff_t>(count));
    queue_->consumedFrames += static_cast<int64_t>(frames);
    if (sink_) {
      // bufferSize() minus bytesFree() is what the sink holds unplayed. For example, 8192 bytes
      // held at 4 bytes a frame make 2048 frames.
      const qint64 queued = sink_->bufferSize() - sink_->bytesFree();
      queue_->deviceQueuedFrames = std::max<qint64>(0, queued) / static_cast<qint64>(frameBytes);
    }
    return static_cast<qint64>(count * sizeof(int16_t));
  }
  // The device is read-only; writes are refused.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<TSampleQueue> queue_;
  QAudioSink* sink_ = nullptr;
};

// The Qt audio sink and its device; lives on the audio thread.
class TSoundOutput final : public QObject {
 public:
  TSoundOutput(std::shared_ptr<TSampleQueue> queue, QObject* parent) : QObject(parent), queue_(std::move(queue)) {}

  bool Start(int sampleRate, int channels) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // No default device, or a format the device refuses, makes Open() fail.
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;
    // Sink and device are children of this object, so deleting the output deletes them too.
    sink_ = new QAudioSink(device, format, this);
    device_ = new TQueueDevice(queue_, this);
    device_->SetSink(sink_);
    sink_->start(device_);
    return sink_->error() == QAudio::NoError;
  }
  void Suspend() {
    if (sink_) sink_->suspend();
  }
  void Resume() {
    if (sink_) sink_->resume();
  }
  void SetVolume(double linear) {
    if (sink_) sink_->setVolume(linear);
  }

 private:
  std::shared_ptr<TSampleQueue> queue_;
  QAudioSink* sink_ = nullptr;
  TQueueDevice* device_ = nullptr;
};

// The graph's side: streaming thread only.
class TQtAudioSink final : public TAudioSink {
 public:
  explicit TQtAudioSink(QObject* root) : root_(root), queue_(std::make_shared<TSampleQueue>()) {}

  ~TQtAudioSink() override {
    // The output lives on the audio thread, so its deletion is posted there.
    if (output_) QMetaObject::invokeMethod(output_, [output = output_] { output->deleteLater(); });
  }

  bool Open(int sampleRate, int channels) override {
    if (sampleRate <= 0 || channels <= 0) return false;
    {
      std::lock_guard lock(queue_->mutex);
      queue_->channels = channels;
      // Example: 44100 Hz gives room for 11025 frames.
      queue_->capacityFrames = static_cast<size_t>(sampleRate) / 4;  // a quarter of a second
    }
    TSoundOutput* output = nullptr;
    // The blocking queued call runs the lambda on the audio thread and waits for it. Capturing
    // locals by reference is therefore fine, and output is set on return. Calling this on the
    // audio thread itself would deadlock.
    QMetaObject::invokeMethod(
        root_,
        [&] {
          output = new TSoundOutput(queue_, root_);
          if (!output->Start(sampleRate, channels)) {
            delete output;
            output = nullptr;
          }
        },
        Qt::BlockingQueuedConnection);
    output_ = output;
    return output_ != nullptr;
  }

  size_t Write(const int16_t* samples, size_t frames) override {
    std::lock_guard lock(queue_->mutex);
    const size_t channels = static_cast<size_t>(queue_->channels);
    const size_t queued = queue_->samples.size() / channels;
    // Example: capacity 11025, 11000 frames queued and 100 offered: 25 are taken. The caller must
    // offer the rest again.
    const size_t room = queue_->capacityFrames > queued ? queue_->capacityFrames - queued : 0;
    const size_t taken = std::min(room, frames);
    queue_->samples.insert(queue_->samples.end(), samples, samples + taken * channels);
    return taken;
  }

  int64_t PlayedFrames() override {
    std::lock_guard lock(queue_->mutex);
    // Example: 44100 frames consumed while the sink still holds 4410 gives 39690 played. The
    // result is clamped at 0.
    return std::max<int64_t>(0, queue_->consumedFrames - queue_->deviceQueuedFrames.load());
  }

  void Pause() override { Post(&TSoundOutput::Suspend); }
  void Resume() override { Post(&TSoundOutput::Resume); }

  void Flush() override {
    std::lock_guard lock(queue_->mutex);
    // Flush empties the queue and restarts the counts from zero. It does not touch what the sink
    // has already buffered.
    queue_->samples.clear();
    queue_->consumedFrames = 0;
    queue_->deviceQueuedFrames = 0;
  }

  void SetVolume(double linear) override {
    // The volume change is posted to the audio thread. Before a successful Open() nothing happens.
    if (output_) QMetaObject::invokeMethod(output_, [output = output_, linear] { output->SetVolume(linear); });
  }

 private:
  void Post(void (TSoundOutput::*call)()) {
    if (output_) QMetaObject::invokeMethod(output_, [output = output_, call] { (output->*call)(); });
  }

  QObject* root_;
  std::shared_ptr<TSampleQueue> queue_;
  TSoundOutput* output_ = nullptr;
};

}  // namespace

// The device is checked only once, when the system is constructed.
TSoundSystem::TSoundSystem() : root_(nullptr), hasDevice_(!QMediaDevices::defaultAudioOutput().isNull()) {
  // Without an output device no sink is ever made: no audio thread either.
  if (!hasDevice_) return;
  root_ = new QObject;
  thread_.setObjectName("Vaglo sound");
  // Moved before the thread starts. Every object created with root_ as parent then lives on the
  // audio thread.
  root_->moveToThread(&thread_);
  thread_.start();
}

TSoundSystem::~TSoundSystem() {
  if (!root_) return;
  // The root, and with it every remaining TSoundOutput, is deleted on its own thread before the
  // event loop is stopped and joined.
  QMetaObject::invokeMethod(root_, [root = root_] { delete root; }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

TAudioSinkFactory TSoundSystem::Factory() {
  // An empty factory means no sink is ever made.
  if (!hasDevice_) return {};
  QObject* root = root_;
  // The lambda holds only the root pointer, so no sink may outlive this object.
  return [root]() -> std::unique_ptr<TAudioSink> { return std::make_unique<TQtAudioSink>(root); };
}
