#pragma once

#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QString>

class LookGroup;
class QXmlStreamReader;

// One ".cube" look-up table that the user picks by name. Its id is the MD5 of the file's path relative
// to its look root, the same key under which the imaging platform registers that file.
class Look {
public:
  // Lower-case hexadecimal MD5 of the UTF-8 bytes of the relative path.
  static QString makeId(const QString &relativePath);

  // A user look for the file `fileName` in base + "/" + folder.
  static Look *fromFile(const QString &baseFolder, const QString &folder, const QString &fileName,
                        const QString &prefix);
  // Reads one catalogue "look" element; the reader stands on its start and is left behind its end (or in
  // its error state, with what was read so far kept).
  static Look *fromXml(QXmlStreamReader &reader, const QString &baseFolder, const QString &folder,
                       const QString &prefix);

  // The entry of the language (null: the interface language), else "user", else "en", else the
  // smallest key, else an empty text.
  QString name(const QString &lang = QString()) const;
  QMap<QString, QString> names() const { return m_names; }
  int order() const { return m_order; }
  QString fileName() const { return m_fileName; }
  QString id() const { return m_id; }

  LookGroup *group() const { return m_group; }
  void setGroup(LookGroup *group) { m_group = group; }
  QImage thumbnail() const { return m_thumbnail; }
  void setThumbnail(const QImage &thumbnail) { m_thumbnail = thumbnail; }
  bool loadingIndicator() const { return m_loadingIndicator; }
  void setLoadingIndicator(bool loading) { m_loadingIndicator = loading; }
  bool isFavorite() const { return m_favorite; }
  void setFavorite(bool favorite) { m_favorite = favorite; }

  // The display-name chain shared by looks and look groups; `lang` is used as given.
  static QString nameFromChain(const QMap<QString, QString> &names, const QString &lang);
  // Adds the "name" children of a "names" element to `names`; the reader stands on its start.
  static void readNames(QXmlStreamReader &reader, QMap<QString, QString> &names);

private:
  int m_order = -1;
  QString m_fileName;
  QMap<QString, QString> m_names;
  QString m_id;
  LookGroup *m_group = nullptr;
  QImage m_thumbnail;
  bool m_loadingIndicator = false;
  bool m_favorite = false;
};

Q_DECLARE_METATYPE(Look *)
