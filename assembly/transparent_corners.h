// Rounded corners left transparent rather than painted white: the pixels the
// white corners would cover become the frame's transparent colour, so the
// page or desktop behind the GIF shows through them.
#pragma once

class TGIFSubImage;

// For a frame of the animation placed on a screen (the treated picture) of
// screen_width x screen_height: makes its pixels in the rounded-off corners
// (the pixels RoundFrameCorners paints on a picture of the screen's size)
// transparent and answers the transparent index. That is `transparent_index`
// when the frame has one (>= 0); else an index no other pixel uses, a new
// entry when the table has room, or, in a frame using all 256 entries, the
// least used one, whose pixels take the nearest other colour. A frame
// without pixels in the corners is left alone and keeps `transparent_index`.
int ClearFrameCorners(TGIFSubImage& frame, int transparent_index, int screen_width, int screen_height);
