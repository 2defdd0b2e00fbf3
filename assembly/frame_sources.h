// Frame sources beyond video: an animated GIF, and pictures (PNG, JPEG, BMP).
// Each becomes what a video capture leaves behind: frame files in the frame
// folder ("frame1.bmp", ...) and a frame list naming them with their delays,
// so the editor and the build never ask where the frames came from.
#pragma once

#include <string>
#include <vector>

#include "capture/frame_list.h"

class TFrameFolder;

// What a source yields: the list and the size of its frames.
struct TOpenedFrames {
  TFrameList list;
  int width = 0;
  int height = 0;
};

// Whether the file starts as a GIF, or as a PNG, JPEG or BMP picture
// (judged by its first bytes; false when it cannot be read).
bool IsGifFile(const std::string& path);
bool IsPictureFile(const std::string& path);

// The GIF's frames as a viewer shows them (gif_compositor.h), each written as
// a frame file of the folder, listed with its delay (ViewerDelayMs) and a
// caption "n (H:MM:SS.Tms)" of the time it starts. Raises the reader's error
// for a file that is no GIF or is damaged, EInvalidGraphic for a GIF without
// frames, and stream errors when a frame file cannot be written.
TOpenedFrames OpenGifFrames(const std::string& path, const TFrameFolder& folder);

// The pictures in the order given, each a frame file of the size of the
// first (a picture of another size is scaled to fit inside it, centred on
// black), listed with delay 0 (the build's latency) and its file name as
// caption. Raises EInvalidGraphic naming the file for one that cannot be
// decoded, and when the list is empty.
TOpenedFrames OpenPictureFrames(const std::vector<std::string>& paths, const TFrameFolder& folder);

// The pictures of a folder (judged by content), in natural name order
// ("2.png" before "10.png"). Raises EFOpenError when it cannot be listed.
std::vector<std::string> PicturesInFolder(const std::string& folder);
