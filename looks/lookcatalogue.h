#pragma once

#include <memory>

#include <QList>
#include <QString>

class LookGroup;

// The groups of one "localize.xml" looks catalogue. The record does not own the groups: whoever takes
// them through groups() does.
class LookCatalogue {
public:
  // Never fails: a file that cannot be opened gives a catalogue without groups, and malformed XML keeps
  // what was read before the error.
  static std::unique_ptr<LookCatalogue> read(const QString &filePath, const QString &baseFolder,
                                             const QString &prefix);

  QList<LookGroup *> groups() const { return m_groups; }
  QString filePath() const { return m_filePath; }

private:
  QList<LookGroup *> m_groups;
  QString m_filePath;
};
