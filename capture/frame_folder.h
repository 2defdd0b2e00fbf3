// The frame folder: where the sequence capture writes "frame1.bmp", "frame2.bmp", ...
// and the still capture "0.bmp" ... "4.bmp", and where the build reads them back.
//
// The desktop program uses "temp/" beside its executable; where that folder cannot
// be created or written (a program installed read-only), a per-user cache folder
// takes its place. The command line passes a folder of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TFrameFolder {
 public:
  explicit TFrameFolder(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // "<folder>/frame<n>.bmp": the file of frame n (from 1) of the sequence capture.
  std::string FrameFile(int n) const;
  // "<folder>/<k>.bmp": still k (0..4) of the still capture.
  std::string StillFile(int k) const;

  // Creates the folder (and its parents) when it does not exist. Raises
  // EFCreateError naming the folder when it cannot be made.
  void Create() const;

  // Bytes free for this user on the folder's file system; nothing when the
  // system cannot tell.
  std::optional<uint64_t> FreeBytes() const;
  // Why a capture of `frames` frame files of width x height would not fit
  // the free space ("the 500 frame files of 8192x8192 need 100.7 GB in
  // <folder>, which has 78.1 GB free"), or nothing when they fit or the free
  // space is unknown. Asked before the capture, so that it does not fill the
  // disk and fail part-way.
  std::optional<std::string> CheckSpaceFor(int frames, int width, int height) const;

  // Deletes the frame files of frames 0 to 10000, and "0.jpg" to "10000.jpg" that
  // earlier versions captured, one attempt each; names that do not exist or cannot
  // be deleted are skipped silently. Other files and the folder stay.
  void DeleteFrameFiles() const;

 private:
  std::string path_;
};

// Bytes of a frame file of width x height (a 24-bit BMP, rows padded to 4 bytes).
uint64_t FrameFileBytes(int width, int height);

// The folder that holds the running executable, without a trailing '/'.
std::string ExecutableFolder();

// "temp" beside the executable when it can be created and written, otherwise
// "vaglo/temp" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache).
TFrameFolder DefaultFrameFolder();
