#pragma once

#include <QObject>
#include <QString>

// The base of preset and look groups: a named section that the browsers show expanded or collapsed.
class ExpandableGroup : public QObject {
  Q_OBJECT

public:
  explicit ExpandableGroup(QObject *parent = nullptr);
  ~ExpandableGroup() override;

  bool isExpanded() const { return m_expanded; }

  // The display name of the group in a language.
  virtual QString localizedName(const QString &lang) const = 0;

public slots:
  void setExpanded(bool expanded);
  void expand() { setExpanded(true); }
  void collapse() { setExpanded(false); }

signals:
  // Emitted only when the state really changes.
  void statusChanged(bool expanded);

private:
  bool m_expanded = false;
};
