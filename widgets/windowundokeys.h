#pragma once

class QEvent;

// For the shortcut check of the standard undo or redo key: leaves the key to the window (whose undo is the
// photo's, where a value field's own text undo would take it) and returns true; false for any other event.
bool leaveUndoKeyToWindow(QEvent *event);
