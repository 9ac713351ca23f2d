#include "widgets/windowundokeys.h"

#include <QKeyEvent>
#include <QKeySequence>

bool leaveUndoKeyToWindow(QEvent *event) {
  if (event->type() != QEvent::ShortcutOverride)
    return false;
  const auto *key = static_cast<const QKeyEvent *>(event);
  if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo))
    return false;
  // Not taken: the key goes on to the window's undo or redo action.
  event->ignore();
  return true;
}
