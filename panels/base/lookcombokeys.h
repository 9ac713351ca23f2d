#pragma once

#include "platform/params/lutkey.h"

class QComboBox;

// The look combos of the regional layers list built-in looks under the digest of their file, while
// presets and defaults name them by their fixed ids; both sides are compared in the registry's form.

// The row whose look is the key's; -1 when no row holds it.
int findLookRow(const QComboBox *combo, const LutKey &key);

// The key to store for the combo's choice: the stored key while the current row holds the same look
// or while no row is current (a stored look that is not installed), else the current row's key; a row
// without a key gives no look.
LutKey chosenLookKey(const QComboBox *combo, const LutKey &stored);

// Selects the key's row. A key that no row holds leaves no row current, so that the combo shows the
// look as missing; no key selects the first row when none is current and leaves the choice otherwise.
void showLookKey(QComboBox *combo, const LutKey &key);
