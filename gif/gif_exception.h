// GIFException: the one error class of the GIF and colour libraries; it carries a fixed English
// message (gif/gif_messages.h). The colour library defines it, since it sits below gif/.
#pragma once

#include "colour/gif_exception.h"
