#pragma once

#include <QMetaType>

// The value buttons of a quick-correct row, and what a click on one asks for. Red, green and blue act
// on iDeltaR, iDeltaG and iDeltaB of parameter block 0.
enum class QuickCorrectAction { Strength = 0, Exposure = 1, Red = 2, Green = 3, Blue = 4 };

Q_DECLARE_METATYPE(QuickCorrectAction)
