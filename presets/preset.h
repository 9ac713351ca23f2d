#pragma once

#include <memory>

#include <QIcon>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "presets/preseticon.h"

class PresetGroup;
class QVTLParams;
class QXmlStreamReader;
class QXmlStreamWriter;
struct VTLParams;

// One named correction recipe: a four-layer parameter set with its names and descriptions per language,
// uid, XML layout version, flags, icon records and the group that holds it. Always held through
// QSharedPointer<Preset>.
class Preset : public QObject {
  Q_OBJECT

public:
  Preset();
  ~Preset() override;

  // Text per language; a null language means the interface language. Falls back to "user", "en", then
  // the smallest key. The name comes trimmed, the description as stored.
  QString name(const QString &lang = QString()) const;
  QString description(const QString &lang = QString()) const;
  // Changes the entry of that language and the "user" entry, each only where the map already has it.
  void setName(const QString &name, const QString &lang = QString());

  QMap<QString, QString> names() const { return m_names; }
  void setNames(const QMap<QString, QString> &names) { m_names = names; }
  QMap<QString, QString> descriptions() const { return m_descriptions; }
  void setDescriptions(const QMap<QString, QString> &descriptions) { m_descriptions = descriptions; }

  int uid() const { return m_uid; }
  void setUid(int uid) { m_uid = uid; }
  // The XML layout: 3 (current) or 2 (older); 3 for a new preset.
  int version() const { return m_version; }
  void setVersion(int version) { m_version = version; }
  bool isCurrent() const { return m_current; }
  void setCurrent(bool current) { m_current = current; }
  bool isReadOnly() const { return m_readOnly; }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool isBuiltIn() const { return m_builtIn; }
  void setBuiltIn(bool builtIn) { m_builtIn = builtIn; }
  // Set by the group that inserts the preset; not owning.
  PresetGroup *group() const { return m_group; }
  void setGroup(PresetGroup *group) { m_group = group; }
  // A stored preset rather than a parameter set made on the fly.
  bool hasGroup() const { return m_group != nullptr; }

  QList<PresetIcon> icons() const { return m_icons; }
  void setIcons(const QList<PresetIcon> &icons) { m_icons = icons; }
  // The first record of exactly that format, or an empty record.
  PresetIcon iconOfFormat(const QString &format) const;
  // Built from the records on the first request: a built-in icon resource, else SVG data, else the
  // initials of the name.
  QIcon icon();
  // Call after changing the icon records or the name.
  void clearIconCache() { m_cachedIcon = QIcon(); }

  QVTLParams *params() { return m_params.get(); }
  const QVTLParams *params() const { return m_params.get(); }
  VTLParams &paramsBlock(int layer);
  const VTLParams &paramsBlock(int layer) const;

  // Every layer, mask, the crop frame and the graduated-filter switch; nothing else.
  void copyParamsFrom(const Preset &other);
  // Everything: texts, uid, version, flags, group, icon records, cached icon and parameter values.
  void copyFrom(const Preset &other);

  // Equal parameters, texts, icon records, flags, version and uid; group and built-in flag aside.
  bool operator==(const Preset &other) const;
  bool operator!=(const Preset &other) const { return !(*this == other); }

  // Reads one "profile" element; the reader stands on its start and is left on its end, or in its
  // error state, in which case the caller keeps nothing of the partly filled preset.
  static QSharedPointer<Preset> fromXml(QXmlStreamReader &reader, bool builtIn, bool readIcons);
  // Writes one "profile" element in the layout of the version; versions without a layout of their own
  // are written in the current one, so nothing is lost at the next save.
  void writeXml(QXmlStreamWriter &writer) const;

  // Only the application's own icon resources are ever opened for a "builtIn" record.
  static bool isBuiltInIconPath(const QString &path);

signals:
  // Emitted by whoever finished editing a stored preset; the setters do not emit it.
  void changed();

private:
  void readNames(QXmlStreamReader &reader, QMap<QString, QString> &map, const QString &childName);
  void readIcons(QXmlStreamReader &reader, bool readIcons);
  void readCorrection(QXmlStreamReader &reader);
  void readCorrectionLayer(QXmlStreamReader &reader, int layer);
  void writeXmlV3(QXmlStreamWriter &writer) const;
  void writeXmlV2(QXmlStreamWriter &writer) const;
  void writeNames(QXmlStreamWriter &writer, const QMap<QString, QString> &map, const QString &listName,
                  const QString &childName) const;
  void writeIcons(QXmlStreamWriter &writer) const;
  void writeCorrection(QXmlStreamWriter &writer) const;
  void writeCorrectionV2(QXmlStreamWriter &writer) const;
  void writeCorrectionLayer(QXmlStreamWriter &writer, int layer) const;

  QMap<QString, QString> m_names;
  QMap<QString, QString> m_descriptions;
  int m_uid = 0;
  int m_version = 3;
  bool m_current = false;
  bool m_readOnly = false;
  PresetGroup *m_group = nullptr;
  bool m_builtIn = false;
  QList<PresetIcon> m_icons;
  QIcon m_cachedIcon;
  std::unique_ptr<QVTLParams> m_params;
};

Q_DECLARE_METATYPE(QSharedPointer<Preset>)
