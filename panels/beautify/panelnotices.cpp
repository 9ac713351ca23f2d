/*
 * Connects groups of controls to a single change callback, whose argument tells whether the user
 * is still dragging. Two small helpers for help icons and choice limits stand beside this.
 */
#include "panels/beautify/panelnotices.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QIcon>

#include "widgets/slidercommits.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

// The lambda holds its own copy of the callback, as it outlives this call. The connection ends
// when the context object is destroyed.
void noticeToggles(QObject *context, std::initializer_list<QAbstractButton *> buttons,
                   const ChangeNotice &notice) {
  for (QAbstractButton *button : buttons)
    QObject::connect(button, &QAbstractButton::toggled, context, [notice] { notice(false); });
}

// Qt emits this signal for index changes made by code too, so the notice is not limited to user
// choices.
void noticeChoices(QObject *context, std::initializer_list<QComboBox *> combos, const ChangeNotice &notice) {
  for (QComboBox *combo : combos)
    QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), context,
                     [notice] { notice(false); });
}

void noticeMoves(SliderCommits &commits, std::initializer_list<SliderWrapper *> sliders,
                 std::initializer_list<SpinBoxWrapper *> spins, const ChangeNotice &notice) {
  const SliderCommits::Commit commit = [notice](int, bool moving) { notice(moving); };
  for (SliderWrapper *slider : sliders)
    commits.watch(slider, commit);
  for (SpinBoxWrapper *spin : spins)
    commits.watch(spin, commit);
}

void showHelpIcon(QAbstractButton *helpButton, bool groupOn) {
  helpButton->setIcon(QIcon(groupOn ? QStringLiteral(":/icons/presetviews/question-on.svg")
                                    : QStringLiteral(":/icons/panels/question-off.svg")));
}

// Needs lowest <= highest; with limits 1 and 5, a 7 becomes 5 and a 0 becomes 1.
int clampedChoice(int value, int lowest, int highest) {
  return std::clamp(value, lowest, highest);
}
