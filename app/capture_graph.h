// The captures' view of the window's graph: the FFmpeg graph's sample grabber
// and frame stepping when there is one; otherwise (a graph that only stands in
// for a player) the player's operations, with no picture to grab.
#pragma once

#include <memory>

#include "capture/capture_host.h"

class TAppGraph;

std::unique_ptr<TCaptureGraph> MakeCaptureGraph(TAppGraph& graph);
