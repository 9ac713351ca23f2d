#include "looks/lookcatalogue.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "looks/lookgroup.h"

std::unique_ptr<LookCatalogue> LookCatalogue::read(const QString &filePath, const QString &baseFolder,
                                                   const QString &prefix) {
  auto catalogue = std::make_unique<LookCatalogue>();
  catalogue->m_filePath = filePath;
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return catalogue;

  const QString folder = QDir(baseFolder).relativeFilePath(QFileInfo(filePath).absolutePath());
  QXmlStreamReader reader(&file);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement)
      continue;
    // "looks" is entered, so its groups read as if they stood at the top level.
    if (reader.name() == QLatin1String("looks"))
      continue;
    if (reader.name() == QLatin1String("group"))
      catalogue->m_groups.append(LookGroup::fromXml(reader, baseFolder, folder, prefix));
    else
      reader.skipCurrentElement();
  }
  // What was read before the fault stays; the rest of the file is left out.
  if (reader.hasError())
    qWarning().noquote() << "Looks catalogue" << filePath << "is malformed at line" << reader.lineNumber()
                         << "(" << reader.errorString() << "); the looks after it are left out";
  return catalogue;
}
