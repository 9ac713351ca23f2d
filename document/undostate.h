#pragma once

#include <QSharedPointer>
#include <QString>

#include "document/vtlimagetypes.h"

// Where undo commands put a state back: the one way the current state of a document changes.
template <typename State> class UndoState {
public:
  virtual ~UndoState() = default;
  virtual void pushState(const QSharedPointer<State> &state, const QString &text, PushOption option) = 0;
};
