// The error every media operation raises: its message names the cause (the
// file, the step and FFmpeg's own error text).
#pragma once

#include <string>

#include "platform/exceptions.h"

class EMediaError : public Exception {
 public:
  using Exception::Exception;
};
