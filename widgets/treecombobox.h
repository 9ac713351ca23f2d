#pragma once

#include <QComboBox>
#include <QModelIndex>

// A combo box whose popup is a tree, for looks listed by group.
class TreeComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit TreeComboBox(QWidget *parent = nullptr);

  bool eventFilter(QObject *watched, QEvent *event) override;
  void showPopup() override;
  void hidePopup() override;

  QModelIndex findIndex(const QVariant &value, int role = Qt::UserRole,
                        Qt::MatchFlags flags = Qt::MatchRecursive) const;
  // Shows a child item: the root moves to its parent.
  void selectIndex(const QModelIndex &index);

private:
  bool m_skipNextHide = false;
};
