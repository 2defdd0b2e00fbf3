#include "app/settings.h"

#include <QSettings>

QString DecoderHelpUrl() {
  const QSettings settings("Vaglo", "Vaglo");
  return settings.value("player/decoderHelpUrl", "https://ffmpeg.org/general.html#Video-Codecs").toString();
}
