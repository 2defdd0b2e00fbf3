// GIFException: the one error class of the GIF and colour libraries; it carries a fixed English
// message (gif/gif_messages.h). The colour library defines it, since it sits below gif/.
#pragma once

#if __has_include("colour/gif_exception.h")
#include "colour/gif_exception.h"
#else
#include "platform/exceptions.h"

class GIFException : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};
#endif
