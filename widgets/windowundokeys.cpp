#include "widgets/windowundokeys.h"

#include <QKeyEvent>
#include <QKeySequence>

bool isWindowUndoKey(const QEvent *event) {
  if (event->type() != QEvent::ShortcutOverride)
    return false;
  const auto *key = static_cast<const QKeyEvent *>(event);
  return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}
