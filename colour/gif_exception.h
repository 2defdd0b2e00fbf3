// The error class of the GIF and colour code: a picture that cannot be
// built, read or written. Its messages are fixed English texts.
#pragma once

#include "platform/exceptions.h"

class GIFException : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};
