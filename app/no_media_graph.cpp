/*
 * Rejects every path by throwing, naming the path in its message.
 */
#include "app/no_media_graph.h"

#include <stdexcept>

void TNoMediaGraph::RenderFile(const std::string& path) {
  throw std::runtime_error("No video decoder is available to render " + path);
}
