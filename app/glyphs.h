// The pictures of the window, drawn in code so they stay crisp and need no
// files: the transport glyphs, the glyphs of the large buttons, the mark
// arrows and the program's icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <vector>

// The eleven 16 x 15 glyphs of the button image list, in this order:
// 0 open, 1 record, 2 pause, 3 play, 4 stop, 5 rewind, 6 fast forward,
// 7 step back, 8 step forward, 9 sound, 10 camera.
std::vector<QPixmap> MakeButtonGlyphs();

enum class TLargeGlyph { OpenVideo, ConvertToGif, CaptureToJpeg };
QIcon LargeButtonGlyph(TLargeGlyph glyph);

// 16 x 16 arrows under the track bar: the start arrow points down-right to
// its right edge, the end arrow down-left to its left edge.
QPixmap MarkArrow(bool start);

QIcon SpinArrowGlyph(bool up);

// The program's icon at the given size (also written to the installed SVG).
QIcon ProgramIcon();
