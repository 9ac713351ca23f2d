/*
 * Makes Look objects from a single cube file or from a catalogue's XML, and picks their display
 * names by language. An id is a hash of prefix, folder and file name, so the same file gets the
 * same id only if all three are spelled alike. For that reason the XML path first checks that the
 * name stays below its folder, then takes the spelling found on disk.
 */
#include "looks/look.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtDebug>

#include "environment/environment.h"

namespace {

// A catalogue names files below its own folder; an absolute path or a ".." step would point elsewhere.
bool staysInsideFolder(const QString &fileName) {
  if (fileName.isEmpty() || QDir::isAbsolutePath(fileName) || fileName.startsWith(QLatin1Char('\\')))
    return false;
  // Splits at both separators, so "a\..\b" is refused as well; "a..b" passes, since whole
  // components are compared.
  const QStringList parts = fileName.split(QRegularExpression(QStringLiteral("[/\\\\]")));
  return !parts.contains(QStringLiteral(".."));
}

// The relative name as the folder spells it: each component exactly, else the one entry that differs
// only in letter case, as a catalogue written on a case-blind file system may name it. Null when missing.
QString spellingOnDisk(const QString &folder, const QString &relativeName) {
  QString resolved;
  QDir dir(folder);
  const QStringList parts = relativeName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    const bool last = i == parts.size() - 1;
    QString part = parts.at(i);
    const QFileInfo exact(dir.filePath(part));
    // Every component but the last must be a folder, the last a file. An exact match wins over
    // entries that differ in case.
    if (!(last ? exact.isFile() : exact.isDir())) {
      part.clear();
      const QStringList entries = dir.entryList((last ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot);
      for (const QString &entry : entries) {
        if (entry.compare(parts.at(i), Qt::CaseInsensitive) == 0) {
          part = entry;
          break;
        }
      }
      if (part.isEmpty())
        return QString();
    }
    resolved += (resolved.isEmpty() ? QString() : QStringLiteral("/")) + part;
    // Goes down by the spelling found, because the next component is looked up inside that folder:
    // "Film/A.CUBE" can thus resolve to "film/a.cube".
    if (!last)
      dir.setPath(dir.filePath(part));
  }
  return resolved;
}

} // namespace

QString Look::makeId(const QString &relativePath) {
  return QString::fromLatin1(
      QCryptographicHash::hash(relativePath.toUtf8(), QCryptographicHash::Md5).toHex());
}

Look *Look::fromFile(const QString &, const QString &folder, const QString &fileName, const QString &prefix) {
  auto *look = new Look;
  look->m_fileName = fileName;
  // The name is hashed as given, without a look at the disk: prefix "p/", folder "f" and
  // "Warm.cube" hash "p/f/Warm.cube", and the name below becomes "Warm".
  look->m_id = makeId(prefix + folder + QLatin1Char('/') + fileName);
  look->m_names.insert(QStringLiteral("user"),
                       QString(fileName).remove(QStringLiteral(".cube"), Qt::CaseSensitive));
  return look;
}

Look *Look::fromXml(QXmlStreamReader &reader, const QString &baseFolder, const QString &folder,
                    const QString &prefix) {
  // The reader must stand on the look's start element. The loop ends at the matching end element,
  // or at an XML error, when the look read so far is still returned and only the reader's
  // hasError() tells.
  auto *look = new Look;
  while (reader.readNextStartElement()) {
    const auto name = reader.name();
    if (name == QLatin1String("names")) {
      readNames(reader, look->m_names);
    } else if (name == QLatin1String("order")) {
      bool ok = false;
      const int order = reader.readElementText().toInt(&ok, 10);
      // Text that is no number leaves m_order at its initial value.
      if (ok && !reader.hasError())
        look->m_order = order;
    } else if (name == QLatin1String("filename")) {
      look->m_fileName = reader.readElementText();
      // Without a base folder the file name is kept, but no id is made.
      if (reader.hasError() || baseFolder.isEmpty())
        continue;
      const QString lookFolder = baseFolder + QLatin1Char('/') + folder;
      // The id names the file as the imaging platform finds it when it lists the folder.
      const QString onDisk =
          staysInsideFolder(look->m_fileName) ? spellingOnDisk(lookFolder, look->m_fileName) : QString();
      if (!onDisk.isEmpty())
        look->m_id = makeId(prefix + folder + QLatin1Char('/') + onDisk);
      else
        qDebug().noquote() << "Cube file not found" << lookFolder + QLatin1Char('/') + look->m_fileName;
    } else {
      // Without the skip, children of an unknown element would be read as the look's own.
      reader.skipCurrentElement();
    }
  }
  return look;
}

QString Look::nameFromChain(const QMap<QString, QString> &names, const QString &lang) {
  for (const QString &key : {lang, QStringLiteral("user"), QStringLiteral("en")}) {
    const auto it = names.constFind(key);
    if (it != names.constEnd())
      return it.value();
  }
  // Last resort is the smallest key, as QMap sorts them: with only "de" and "fr", asking for "it"
  // gives the "de" name.
  return names.isEmpty() ? QString() : names.first();
}

QString Look::name(const QString &lang) const {
  // Only a null lang stands for the interface language; an empty one is looked up as a key.
  return nameFromChain(m_names, lang.isNull() ? Environment::uiLanguage() : lang);
}

void Look::readNames(QXmlStreamReader &reader, QMap<QString, QString> &names) {
  while (reader.readNextStartElement()) {
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == QLatin1String("name") && attributes.hasAttribute(QLatin1String("lang"))) {
      const QString lang = attributes.value(QLatin1String("lang")).toString();
      const QString text = reader.readElementText();
      // A later name for the same language replaces the earlier one.
      if (!reader.hasError())
        names[lang] = text;
    } else {
      reader.skipCurrentElement();
    }
  }
}
