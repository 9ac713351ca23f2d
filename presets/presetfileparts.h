#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class PresetGroup;

// A preset document as the elements under its root, each kept as the XML it was read as: groups, loose
// presets and elements this version does not read. A file rewritten through it loses or changes one group
// and keeps everything else it holds, also the parts that the preset reader skips (unknown elements, or
// unknown fields inside groups and presets), which a newer version may have written.
class PresetFileParts {
public:
  // A missing file gives no parts and counts as read whole.
  explicit PresetFileParts(const QString &path);

  // False when the document could not be read to its end (unreadable, not XML, cut off): what follows the
  // fault would be lost, so such a file is not to be rewritten.
  bool isWhole() const { return m_whole; }
  bool isEmpty() const { return m_parts.isEmpty(); }
  // The first group whose document (presetGroupFileContent) is that one, or -1.
  int indexOfGroup(const QByteArray &groupContent) const;
  void removeAt(int index);
  // The group as it is now in place of that part, or first in the document.
  void replaceAt(int index, const PresetGroup *group);
  void prepend(const PresetGroup *group);

  // The document in the form the preset writer gives it, with the kept parts as they were read.
  QByteArray toXml() const;

private:
  struct Part {
    QByteArray xml;
    // For a group, its document, to find it again; empty otherwise.
    QByteArray groupContent;
  };
  static Part groupPart(const PresetGroup *group);

  QList<Part> m_parts;
  bool m_whole = true;
};
