// The program's few settings, kept in the user's Vaglo settings file
// (QSettings, organisation and program "Vaglo"): the decoder help page (read
// only, with a built-in default), the videos opened last, and the folder each
// file dialog showed last.
#pragma once

#include <QString>
#include <QStringList>

// The page the render-failure message points to: where to learn which video
// formats and decoders the program can play.
QString DecoderHelpUrl();

// The videos opened last, newest first, at most kRecentVideoCount.
inline constexpr int kRecentVideoCount = 8;
QStringList RecentVideos();
// Puts `path` first in the list (once).
void AddRecentVideo(const QString& path);

// The folder a file dialog of kind `dialog` ("video", "gif", "jpg") showed
// last; empty when it never showed one.
QString DialogFolder(const QString& dialog);
void SetDialogFolder(const QString& dialog, const QString& folder);
