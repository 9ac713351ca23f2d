#pragma once

#include <QObject>

#include "document/vtlimagetypes.h"

class QUndoCommand;

// A document whose every change comes as an undo command. Receivers of stateChanged may take the
// command (the stack manager pushes it) unless the option is NO_UNDO; the document deletes it then.
class Undoable : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

signals:
  void stateChanged(QUndoCommand *cmd, PushOption opt);
};
