#pragma once

#include <functional>
#include <initializer_list>

#include <QString>

class QAbstractButton;
class QComboBox;
class QObject;
class SliderCommits;
class SliderWrapper;
class SpinBoxWrapper;

// How the face panels tell their owner of a change: switches and choices at once, sliders and spin
// boxes through the panel's commits, from the event loop, so that the owner reads both controls of a pair
// in step, and before any refill of the panel, so that no refill throws a step away.
using ChangeNotice = std::function<void(bool moving)>;

void noticeToggles(QObject *context, std::initializer_list<QAbstractButton *> buttons,
                   const ChangeNotice &notice);
void noticeChoices(QObject *context, std::initializer_list<QComboBox *> combos, const ChangeNotice &notice);
void noticeMoves(SliderCommits &commits, std::initializer_list<SliderWrapper *> sliders,
                 std::initializer_list<SpinBoxWrapper *> spins, const ChangeNotice &notice);

// The help icon of a panel header: lit while its group is on.
void showHelpIcon(QAbstractButton *helpButton, bool groupOn);

// A stored selector held to the entries a combo offers.
int clampedChoice(int value, int lowest, int highest);
