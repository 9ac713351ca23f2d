/*
 * Draws a trash can on rows that may be deleted and turns a click on it into a delete request.
 * Both painting and mouse handling go through isDeletable() and take their geometry from the row
 * rectangle, so the picture and the click area stay together. Rows without a parent are treated as
 * groups and rows with one as presets. Nothing is deleted here; the signals leave that to their
 * receiver.
 */
#include "browsers/presets/presetdelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include "browsers/presets/presetmodel.h"
#include "browsers/presets/presetviewresources.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"

namespace {

constexpr int rightGap = 5;

// The row's preset or group from the model's object role.
Preset *presetOf(const QModelIndex &index) {
  // A top-level row gives null here, so its group is not read as a preset.
  return index.parent().isValid() ? qvariant_cast<Preset *>(index.data(PresetModel::ObjectRole)) : nullptr;
}

PresetGroup *groupOf(const QModelIndex &index) {
  return index.isValid() && !index.parent().isValid()
             ? qvariant_cast<PresetGroup *>(index.data(PresetModel::ObjectRole))
             : nullptr;
}

} // namespace

PresetDelegate::PresetDelegate(QObject *parent) : QStyledItemDelegate(parent) {
  initPresetViewResources();
}

// The side is two thirds of the row height. A row at 0,0 of 200 x 30 gives side 20 and right()
// 199, so the button starts at x 174 and measures 20 x 29.
QRect PresetDelegate::buttonRect(const QRect &row) {
  const int side = (2 * row.height()) / 3;
  return QRect(row.right() - side - rightGap, row.top(), side, row.height() - 1);
}

// Starts at the same x as the button but includes the gap and the full height: 25 x 30 at x 174
// for that row.
QRect PresetDelegate::clickableRect(const QRect &row) {
  const int side = (2 * row.height()) / 3;
  return QRect(row.right() - side - rightGap, row.top(), side + rightGap, row.height());
}

// An invalid index has neither group nor preset and is not deletable.
bool PresetDelegate::isDeletable(const QModelIndex &index) {
  if (const PresetGroup *group = groupOf(index))
    return !group->isReadOnly();
  if (const Preset *preset = presetOf(index))
    return !preset->isReadOnly();
  return false;
}

void PresetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!isDeletable(index) || !(option.state & (QStyle::State_MouseOver | QStyle::State_Selected)))
    return;
  // Static, so the picture is parsed once and shared by all rows.
  static QSvgRenderer renderer(QStringLiteral(":/icons/presetviews/trashcan.svg"));
  const QRect button = buttonRect(option.rect);
  // Square, centred in the button, so the can is not stretched by a tall row.
  const int side = qMin(button.width(), button.height());
  // In the 20 x 29 button the can is 20 x 20 and begins 4.5 pixels below the top.
  renderer.render(painter, QRectF(button.x() + (button.width() - side) / 2.0,
                                  button.y() + (button.height() - side) / 2.0, side, side));
}

bool PresetDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  // The event type is tested first because the cast to QMouseEvent is valid only for mouse events.
  if ((press || release) && isDeletable(index) &&
      clickableRect(option.rect).contains(static_cast<QMouseEvent *>(event)->pos())) {
    // The request goes out on release; the press is only consumed, so the default handling does
    // not see it.
    if (release) {
      if (PresetGroup *group = groupOf(index)) {
        emit requestDeleteGroup(group);
      } else if (auto *presetModel = qobject_cast<PresetModel *>(model)) {
        // The model hands out the row's shared pointer; the object role carries only the raw one.
        if (const QSharedPointer<Preset> preset = presetModel->presetAt(index))
          emit requestDeletePreset(preset);
      }
    }
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
