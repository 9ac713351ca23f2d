#pragma once

class QEvent;

// True for the shortcut check of the standard undo or redo key. A value field's own text undo would take
// that key; the field leaves it to the window, whose undo is the photo's.
bool isWindowUndoKey(const QEvent *event);
