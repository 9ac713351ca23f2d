/*
 * Pushes the document's commands onto its undo stack within the emitting call itself, through a
 * direct connection.
 */
#include "document/stackmanager.h"

#include <QUndoStack>

#include "document/undoable.h"

StackManager::StackManager(Undoable *document) : QObject(document), m_undoStack(new QUndoStack(document)) {
  // Qt accepts a limit only while the stack is empty.
  m_undoStack->setUndoLimit(undoLimit);
  connect(document, &Undoable::stateChanged, this, &StackManager::onStateChanged, Qt::DirectConnection);
}

void StackManager::onStateChanged(QUndoCommand *cmd, PushOption opt) {
  if (cmd == nullptr || opt == NO_UNDO)
    return;
  m_undoStack->push(cmd);
}
