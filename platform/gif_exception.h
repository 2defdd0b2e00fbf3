// GIFException: the one error class of the GIF and colour libraries, a picture
// that cannot be built, read or written; it carries a fixed English message
// (gif/gif_messages.h). It sits here, below both libraries, because the colour
// code raises it too and may not include the GIF library above it.
#pragma once

#include "platform/exceptions.h"

class GIFException : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};
