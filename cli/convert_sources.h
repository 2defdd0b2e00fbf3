// convert's inputs beyond a video: an animated GIF, pictures (PNG, JPEG, BMP)
// named one by one, or a folder of them.
#pragma once

#include <string>
#include <vector>

#include "assembly/frame_sources.h"

class TFrameFolder;

// Whether `inputs` are frames rather than one video: more than one input, a
// folder, a GIF or a picture (judged by content).
bool AreFrameSources(const std::vector<std::string>& inputs);

// The frames of `inputs` written into `folder`: the GIF's composited frames
// with their delays (a GIF must come alone), or the pictures in the order
// given, a folder standing for its pictures in name order. TUserError for a
// GIF among other inputs, an input that is neither, or no picture at all.
TOpenedFrames OpenFrameSources(const std::vector<std::string>& inputs, const TFrameFolder& folder);
