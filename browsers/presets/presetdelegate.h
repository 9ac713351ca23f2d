#pragma once

#include <QSharedPointer>
#include <QStyledItemDelegate>

class Preset;
class PresetGroup;

// Paints the rows of the preset list and, on a deletable row while it is hovered or selected, a trash can
// at its right end; a click on it asks for the deletion.
class PresetDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit PresetDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

  // The painted button, and the area that takes clicks (the button and the 5 pixels right of it).
  static QRect buttonRect(const QRect &row);
  static QRect clickableRect(const QRect &row);
  static bool isDeletable(const QModelIndex &index);

signals:
  void requestDeletePreset(QSharedPointer<Preset> preset);
  void requestDeleteGroup(PresetGroup *preset);
};
