/*
 * Saves one preset as an XML document through a QSaveFile, which touches the real file only on
 * commit.
 */
#include "hostedition/lastusedpreset.h"

#include <QDebug>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include "presets/preset.h"

bool writeLastUsedPreset(const QString &path, const QSharedPointer<Preset> &preset) {
  if (!preset)
    return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    qWarning() << "The remembered preset cannot be written:" << path << file.errorString();
    return false;
  }
  QXmlStreamWriter writer(&file);
  writer.writeStartDocument();
  preset->writeXml(writer);
  writer.writeEndDocument();
  // hasError() is tested first, so a document with a failed write is not committed; an uncommitted
  // QSaveFile discards its temporary file.
  if (writer.hasError() || !file.commit()) {
    qWarning() << "The remembered preset was not written:" << path << file.errorString();
    return false;
  }
  return true;
}
