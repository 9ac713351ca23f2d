#pragma once

#include <QObject>

#include "document/vtlimagetypes.h"

class QUndoCommand;
class QUndoStack;
class Undoable;

// Keeps the undo history of one document: pushes every command that is meant for the history onto an
// undo stack (also a child of the document) that keeps the last 99 steps.
class StackManager : public QObject {
  Q_OBJECT

public:
  static constexpr int undoLimit = 99;

  explicit StackManager(Undoable *document);

  QUndoStack *undoStack() const { return m_undoStack; }

private slots:
  void onStateChanged(QUndoCommand *cmd, PushOption opt);

private:
  QUndoStack *m_undoStack;
};
