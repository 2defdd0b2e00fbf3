/*
 * Reads and writes the program's settings, with each call opening a fresh QSettings store for
 * organisation and program "Vaglo".
 */
#include "app/settings.h"

#include <QSettings>

namespace {

QSettings Settings() { return QSettings("Vaglo", "Vaglo"); }

}  // namespace

QString DecoderHelpUrl() {
  return Settings().value("player/decoderHelpUrl", "https://ffmpeg.org/general.html#Video-Codecs").toString();
}

QStringList RecentVideos() {
  QStringList videos = Settings().value("player/recentVideos").toStringList();
  // Empty entries and any beyond kRecentVideoCount are dropped, even when the stored list was
  // written elsewhere.
  videos.removeAll(QString());
  return videos.mid(0, kRecentVideoCount);
}

void AddRecentVideo(const QString& path) {
  QStringList videos = RecentVideos();
  // Removing first moves a listed path to the front instead of repeating it: [a,b,c] plus b gives
  // [b,a,c].
  videos.removeAll(path);
  videos.prepend(path);
  Settings().setValue("player/recentVideos", videos.mid(0, kRecentVideoCount));
}

QString DialogFolder(const QString& dialog) { return Settings().value("dialogs/" + dialog).toString(); }

void SetDialogFolder(const QString& dialog, const QString& folder) {
  Settings().setValue("dialogs/" + dialog, folder);
}
