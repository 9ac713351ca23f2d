#pragma once

#include <QFlags>

// Which parts of an image's state changed; carried as int through signals. ORIGINAL is never set by
// the image.
enum StateProperty { RAW = 1, UBER = 2, CORRECTIONS = 4, CROP = 8, ORIGINAL = 16 };
Q_DECLARE_FLAGS(StateProperties, StateProperty)
Q_DECLARE_OPERATORS_FOR_FLAGS(StateProperties)

// How a change enters the undo history.
enum PushOption {
  // An undo step of its own.
  NEW_STEP = 0,
  // May merge with the previous step of the same kind.
  MERGEABLE = 1,
  // Enters no history.
  NO_UNDO = 2,
};

enum LoadStatus { NOT_LOADED = 0, LOADED = 1, CORRECTED = 2, UNLOADED = 3, LOAD_FAILED = 4 };

enum VisibilityStatus { NOT_VISIBLE = 1, ABOUT_TO_SHOW = 2, VISIBLE = 3 };
