#pragma once

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

#include "model/expandablegroup.h"
#include "presets/preset.h"

class QXmlStreamReader;
class QXmlStreamWriter;

// A named, ordered list of presets: one built-in collection, one user collection kept in its own file,
// or the imported presets. Whoever creates the group owns it.
class PresetGroup : public ExpandableGroup {
  Q_OBJECT

public:
  // A non-empty name is stored under "user".
  explicit PresetGroup(const QString &name = QString(), QObject *parent = nullptr);
  ~PresetGroup() override;

  // The entry of the language, else "user", else "en", else the smallest key. A null language is not
  // the interface language here: it matches no entry.
  QString localizedName(const QString &lang) const override;
  QString name(const QString &lang) const { return localizedName(lang); }
  QMap<QString, QString> names() const { return m_names; }
  void setName(const QString &name, const QString &lang);

  bool isBuiltIn() const { return m_builtIn; }
  void setBuiltIn(bool builtIn) { m_builtIn = builtIn; }
  bool isReadOnly() const { return m_readOnly; }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

  QList<QSharedPointer<Preset>> presets() const { return m_presets; }
  int count() const { return m_presets.size(); }

  void appendPreset(const QSharedPointer<Preset> &preset);
  // -1 means the end; other positions are held to 0 .. count. A preset without a group joins this one.
  void insertPreset(const QSharedPointer<Preset> &preset, int position);
  // Replaces the list without signals; every preset of the new list joins this group.
  void setPresets(const QList<QSharedPointer<Preset>> &presets);
  // Finds the very object and removes it with the removal signals; its group pointer stays.
  void removePreset(const QSharedPointer<Preset> &preset);
  // The position must hold an entry.
  void removeAt(int position);
  // Without signals; the position must hold an entry.
  QSharedPointer<Preset> takeAt(int position);
  // Takes the very object out without signals, clears its group and stops forwarding its changes.
  void takePreset(const QSharedPointer<Preset> &preset);

  // Identity search from `from`; a negative `from` counts from the end.
  int indexOf(const QSharedPointer<Preset> &preset, int from = 0) const;
  // The first preset equal by preset equality, or -1.
  int indexOfEqual(const QSharedPointer<Preset> &preset) const;
  // The first preset whose name in that language (with its fallbacks) is exactly the text.
  QSharedPointer<Preset> findPreset(const QString &name, const QString &lang) const;

  // Names, read-only flag and the presets in order, each equal by preset equality.
  bool operator==(const PresetGroup &other) const;
  bool operator!=(const PresetGroup &other) const { return !(*this == other); }

  // Reads one "group" element; the caller owns the result and drops it when the reader reports an error.
  static PresetGroup *fromXml(QXmlStreamReader &reader, bool builtIn, bool readIcons);
  void writeXml(QXmlStreamWriter &writer) const;

signals:
  void presetAdded(QSharedPointer<Preset> preset);
  void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
  void presetRemoved(QSharedPointer<Preset> preset);
  void presetChanged(QSharedPointer<Preset> preset);

private:
  void forwardChanges(const QSharedPointer<Preset> &preset);
  void stopForwarding(const QSharedPointer<Preset> &preset);
  static QMap<QString, QString> readNames(QXmlStreamReader &reader);
  void writeNames(QXmlStreamWriter &writer) const;

  bool m_builtIn = false;
  QMap<QString, QString> m_names;
  QList<QSharedPointer<Preset>> m_presets;
  bool m_readOnly = false;
};
