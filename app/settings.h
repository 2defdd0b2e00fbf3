// The program's few settings. They are read from the user's Vaglo settings
// file (QSettings, organisation and program "Vaglo") and never written; each
// has a built-in default.
#pragma once

#include <QString>

// The page the render-failure message points to: where to learn which video
// formats and decoders the program can play.
QString DecoderHelpUrl();
