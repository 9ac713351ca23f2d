/*
 * Moves values between a parameter block and the controls that show them, driven by a list of
 * rows. The add functions build the rows and, for levels, also set the range and default of the
 * controls. fill, load and noticeChanges walk the rows in order and offer each one first to its
 * own-form helper, which answers true once it has dealt with the row; the remaining kinds are
 * handled in their own switch. shows is a fill into a copy followed by a comparison. Rows hold
 * plain pointers, so the controls must live as long as the bindings are used.
 */
#include "panels/base/fieldbindings.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>

#include "panels/base/fieldcontrols.h"
#include "panels/base/lookcombokeys.h"
#include "platform/params/lutkey.h"
#include "views/modifierbutton.h"
#include "widgets/doublespinboxwrapper.h"
#include "widgets/slidercommits.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

void FieldBindings::addSwitch(QAbstractButton *button, const ParamMember &field) {
  Row row{Kind::Switch, field};
  row.button = button;
  m_rows.push_back(row);
}

void FieldBindings::addLevel(SliderWrapper *slider, SpinBoxWrapper *spin, const ParamMember &field,
                             bool VTLParams::*onSwitch, double scale) {
  Row row{Kind::Level, field};
  row.onSwitch = onSwitch;
  row.slider = slider;
  row.spin = spin;
  row.scale = scale;
  setFieldRange(slider, spin, field, scale);
  // shownLevel reads the field and scale out of the row, so both are set before this. A real
  // default of 0.5 at scale 100 gives the slider a default of 50.
  slider->setDefaultValue(shownLevel(row, defaultParams()));
  m_rows.push_back(row);
}

// The bounds apply to the stored selector, not to the combo's index: three entries with an offset
// of 1 need 1 to 3. lowest must not be above highest, as std::clamp requires.
void FieldBindings::addChoice(QComboBox *combo, int VTLParams::*field, bool VTLParams::*onSwitch, int lowest,
                              int highest, Hold hold, int offset) {
  Row row{Kind::Choice, field};
  row.onSwitch = onSwitch;
  row.combo = combo;
  row.lowest = lowest;
  row.highest = highest;
  row.hold = hold;
  row.offset = offset;
  m_rows.push_back(row);
}

void FieldBindings::addLook(QComboBox *combo, LutKey VTLParams::*field, bool VTLParams::*onSwitch) {
  Row row{Kind::Look, field};
  row.onSwitch = onSwitch;
  row.combo = combo;
  m_rows.push_back(row);
}

// A whole number is shown as stored, whatever the scale; only a real is multiplied. The product is
// rounded because a float often lies just under its decimal: 0.29 at scale 100 comes to slightly
// less than 29 and would be cut to 28.
int FieldBindings::shownLevel(const Row &row, const VTLParams &block) {
  if (const auto *whole = std::get_if<int VTLParams::*>(&row.field))
    return block.**whole;
  const float real = block.*std::get<float VTLParams::*>(row.field);
  return static_cast<int>(std::lround(static_cast<double>(real) * row.scale));
}

void FieldBindings::fill(VTLParams &block) const {
  for (const Row &row : m_rows) {
    // The switch is read from the block being filled, not from its button, so a switch changed by
    // the user counts here only if its own row has already run.
    const bool written = row.onSwitch == nullptr || block.*row.onSwitch;
    if (fillOwnForm(row, block, written))
      continue;
    switch (row.kind) {
    case Kind::Switch:
      paramField(row.field).setOn(block, row.button->isChecked());
      break;
    case Kind::Level:
      if (!written)
        break;
      // The reverse of shownLevel: a spin box at 50 with scale 100 is stored as 0.5.
      if (const auto *whole = std::get_if<int VTLParams::*>(&row.field))
        block.**whole = row.spin->value();
      else
        block.*std::get<float VTLParams::*>(row.field) = static_cast<float>(row.spin->value() / row.scale);
      break;
    case Kind::Choice: {
      int &selector = block.*std::get<int VTLParams::*>(row.field);
      if (written)
        selector = row.combo->currentIndex() + row.offset;
      // Runs after the write and also without one. With bounds 0 to 3, a stored 7 becomes 3 even
      // while the switch is off, and a combo without a current entry, whose index is -1, gives 0
      // when the offset is 0.
      if (row.hold == Hold::Always)
        selector = std::clamp(selector, row.lowest, row.highest);
      break;
    }
    case Kind::Look:
      if (written)
        fillLook(row, block);
      break;
    default:
      // Rows of the further kinds were taken above.
      break;
    }
  }
}

// Does not ask the rows' switches, so a switched-off level still shows its stored value. Setting a
// control can fire the signals that noticeChanges connected, so an owner that must not react to
// its own load has to hold the notices back.
void FieldBindings::load(const VTLParams &block) const {
  for (const Row &row : m_rows) {
    if (loadOwnForm(row, block))
      continue;
    switch (row.kind) {
    case Kind::Switch:
      // Any value but 0 shows a numbered switch (red-eye removal) as on.
      row.button->setChecked(paramField(row.field).number(block) != 0.0);
      break;
    case Kind::Level:
      showSliderValue(row.slider, row.spin, shownLevel(row, block));
      break;
    case Kind::Choice:
      // Clamped first, then shifted to an index: with bounds 1 to 4 and offset 1, a stored 9 shows
      // entry 3. The block itself is not changed.
      row.combo->setCurrentIndex(
          std::clamp(block.*std::get<int VTLParams::*>(row.field), row.lowest, row.highest) - row.offset);
      break;
    case Kind::Look:
      loadLook(row, block);
      break;
    default:
      // Rows of the further kinds were taken above.
      break;
    }
  }
}

// Connects only the rows present at the time of the call, so it comes after the add functions. A
// second call would connect the switches and combos again and tell each of their changes twice.
// Destroying the context ends the connections made to it.
void FieldBindings::noticeChanges(QObject *context, SliderCommits &commits, const Notice &notice) const {
  // The number is dropped: a notice says only that something changed and whether it is still
  // moving. The values themselves come from fill.
  const SliderCommits::Commit commit = [notice](int, bool moving) { notice(moving); };
  for (const Row &row : m_rows) {
    if (noticeOwnForm(row, context, commits, notice))
      continue;
    switch (row.kind) {
    case Kind::Switch:
      QObject::connect(row.button, &QAbstractButton::toggled, context, [notice] { notice(false); });
      break;
    case Kind::Level:
      commits.watch(row.slider, commit);
      commits.watch(row.spin, commit);
      break;
    case Kind::Choice:
    case Kind::Look:
      QObject::connect(row.combo, QOverload<int>::of(&QComboBox::currentIndexChanged), context,
                       [notice] { notice(false); });
      break;
    default:
      // Rows of the further kinds were taken above.
      break;
    }
  }
}

void FieldBindings::fillLook(const Row &row, VTLParams &block) {
  LutKey &key = block.*std::get<LutKey VTLParams::*>(row.field);
  key = chosenLookKey(row.combo, key);
}

void FieldBindings::loadLook(const Row &row, const VTLParams &block) {
  showLookKey(row.combo, block.*std::get<LutKey VTLParams::*>(row.field));
}

// Works through the field table, so no control is read and no switch is asked: a level whose
// switch is off is copied too.
void FieldBindings::copyFields(const VTLParams &from, VTLParams &to) const {
  for (const Row &row : m_rows) {
    const ParamField &field = paramField(row.field);
    field.setValue(to, field.value(from));
  }
}

void FieldBindings::addFormedLevel(SliderWrapper *slider, SpinBoxWrapper *spin, const ParamMember &field,
                                   bool VTLParams::*onSwitch, const LevelForm &form) {
  Row row{Kind::FormedLevel, field};
  row.onSwitch = onSwitch;
  row.slider = slider;
  row.spin = spin;
  row.form = form;
  const ParamField &entry = paramField(field);
  // One slider step stands for percentStep percent: steps of 5 give a scale of 20, so a real of
  // 1.0 sits at position 20. Without a step the real is shown unscaled.
  const double scale = form.percentStep > 0.0 ? 100.0 / form.percentStep : 1.0;
  setFieldRange(slider, spin, field, scale);
  // A whole-photo maximum that is not above the minimum counts as none, and the range set above
  // stays. The spin box takes its maximum from the slider, so both end at the same number.
  if (form.wholePhotoRange && entry.wholePhotoMaximum > entry.minimum) {
    slider->setMaximum(static_cast<int>(std::lround(entry.wholePhotoMaximum * scale)));
    spin->setMaximum(slider->maximum());
  }
  slider->setDefaultValue(formedLevel(row, defaultParams()));
  m_rows.push_back(row);
}

void FieldBindings::addRealLevel(SliderWrapper *slider, DoubleSpinBoxWrapper *spin, int VTLParams::*field,
                                 bool VTLParams::*onSwitch, const RealForm &form) {
  Row row{Kind::RealLevel, field};
  row.onSwitch = onSwitch;
  row.slider = slider;
  row.realSpin = spin;
  row.real = form;
  const ParamField &entry = paramField(field);
  // The slider runs over the field's own whole numbers and the spin box over the same range
  // divided by steps: -100 to 100 with 100 steps gives -1 to 1. steps has no default and must not
  // be 0, since it divides here and again when the slider moves.
  slider->setRange(static_cast<int>(entry.minimum), static_cast<int>(entry.maximum));
  spin->setRange(entry.minimum / form.steps, entry.maximum / form.steps);
  slider->setDefaultValue(static_cast<int>(std::lround(form.shown(defaultParams().*field) * form.steps)));
  // A hair toward the step, so that two-decimal values such as 0.15 are not truncated one step short.
  QObject::connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), slider,
                   [slider, steps = form.steps](double shown) {
                     // In double, 0.29 times 100 is 28.999999999999996, which the cast alone would
                     // cut to 28; with the hair added it gives 29. The hair follows the sign
                     // because the cast cuts toward zero.
                     const double position = shown * steps;
                     slider->setValue(static_cast<int>(position + (position >= 0.0 ? 1e-9 : -1e-9)));
                   });
  m_rows.push_back(row);
}

void FieldBindings::addButtonChoice(std::vector<std::pair<QAbstractButton *, int>> buttons,
                                    int VTLParams::*field, bool VTLParams::*onSwitch) {
  Row row{Kind::ButtonChoice, field};
  row.onSwitch = onSwitch;
  row.buttons = std::move(buttons);
  m_rows.push_back(row);
}

void FieldBindings::addValueChoice(QComboBox *combo, int VTLParams::*field, bool VTLParams::*onSwitch,
                                   std::vector<int> values) {
  Row row{Kind::ValueChoice, field};
  row.onSwitch = onSwitch;
  row.combo = combo;
  row.values = std::move(values);
  m_rows.push_back(row);
}

// A Look row leaves its key to chosenLookKey and showLookKey; this kind reads and searches the ids
// on the entries itself.
void FieldBindings::addLookChoice(QComboBox *combo, LutKey VTLParams::*field, bool VTLParams::*onSwitch) {
  Row row{Kind::LookChoice, field};
  row.onSwitch = onSwitch;
  row.combo = combo;
  m_rows.push_back(row);
}

void FieldBindings::addValueButton(ModifierButton *button, int VTLParams::*field) {
  Row row{Kind::ValueButton, field};
  row.valueButton = button;
  m_rows.push_back(row);
}

// Fills a copy, so the caller's block stays as it is. A level whose switch is off in the copy is
// not written there, so its control may stand elsewhere without making the answer false.
bool FieldBindings::shows(const VTLParams &block) const {
  VTLParams filled = block;
  fill(filled);
  return std::all_of(m_rows.begin(), m_rows.end(),
                     [&](const Row &row) { return paramField(row.field).sameIn(filled, block); });
}

int FieldBindings::formedLevel(const Row &row, const VTLParams &block) {
  if (const auto *whole = std::get_if<int VTLParams::*>(&row.field))
    return block.**whole + row.form.shift;
  const float real = block.*std::get<float VTLParams::*>(row.field);
  // In steps of 5 percent, 0.25 becomes 25 percent and then position 5; fillFormed turns 5 back
  // into 0.25.
  if (row.form.percentStep > 0.0)
    return static_cast<int>(std::lround(static_cast<double>(real * 100.0f) / row.form.percentStep));
  return static_cast<int>(std::lround(static_cast<double>(real)));
}

void FieldBindings::fillFormed(const Row &row, VTLParams &block) {
  const int shown = row.form.fromSlider ? row.slider->value() : row.spin->value();
  if (const auto *whole = std::get_if<int VTLParams::*>(&row.field)) {
    // Takes off the shift that formedLevel adds: with a shift of 1, a shown 3 is stored as 2.
    block.**whole = shown - row.form.shift;
    return;
  }
  const double percent = row.form.percentStep > 0.0 ? row.form.percentStep / 100.0 : 1.0;
  block.*std::get<float VTLParams::*>(row.field) = static_cast<float>(shown * percent);
}

void FieldBindings::fillReal(const Row &row, VTLParams &block) {
  // Read from the spin box because it can hold a typed number between two slider steps.
  block.*std::get<int VTLParams::*>(row.field) = row.real.stored(row.realSpin->value());
}

void FieldBindings::loadReal(const Row &row, const VTLParams &block) {
  // The spin box moves the slider too; the slider then shows the spin box's rounding of the value.
  // A value the box already holds is not set again: that would rewrite a number being typed ("1" as
  // "1.00"), so that the next digits are refused.
  DoubleSpinBoxWrapper *spin = row.realSpin;
  const double shown = row.real.shown(block.*std::get<int VTLParams::*>(row.field));
  // The new number is passed through the box's own text so that both sides are rounded alike: with
  // two decimals, 0.333 becomes 0.33 and matches a box already at 0.33.
  if (spin->valueFromText(spin->textFromValue(shown)) != spin->value())
    spin->setValue(shown);
  // Rounds to the nearest step, where the connection made in addRealLevel cuts: with 10 steps, a
  // box at 0.17 moves the slider to 1 there and to 2 here.
  row.slider->setValue(static_cast<int>(std::lround(row.realSpin->value() * row.real.steps)));
}

void FieldBindings::fillButtonChoice(const Row &row, VTLParams &block) {
  for (const auto &[button, value] : row.buttons) {
    if (button->isChecked()) {
      block.*std::get<int VTLParams::*>(row.field) = value;
      return;
    }
  }
}

void FieldBindings::loadButtonChoice(const Row &row, const VTLParams &block) {
  const int stored = block.*std::get<int VTLParams::*>(row.field);
  // Nothing is unchecked here; clearing the earlier button is left to the buttons being exclusive.
  for (const auto &[button, value] : row.buttons)
    if (value == stored)
      button->setChecked(true);
}

void FieldBindings::fillValueChoice(const Row &row, VTLParams &block) {
  const int index = row.combo->currentIndex();
  // The index is -1 without a current entry, and a combo longer than the list could point past its
  // end. Both take the default instead of reading outside the values.
  const bool entry = index >= 0 && index < static_cast<int>(row.values.size());
  const auto field = std::get<int VTLParams::*>(row.field);
  block.*field = entry ? row.values[static_cast<std::size_t>(index)] : defaultParams().*field;
}

void FieldBindings::loadValueChoice(const Row &row, const VTLParams &block) {
  const auto field = std::get<int VTLParams::*>(row.field);
  auto entry = std::find(row.values.begin(), row.values.end(), block.*field);
  // With values 0, 2 and 5 and a default of 0, a stored 5 shows entry 2 and a stored 3 shows entry
  // 0. A later fill with the switch on then replaces that 3 with 0.
  if (entry == row.values.end())
    entry = std::find(row.values.begin(), row.values.end(), defaultParams().*field);
  row.combo->setCurrentIndex(entry == row.values.end() ? -1 : static_cast<int>(entry - row.values.begin()));
}

void FieldBindings::fillLookChoice(const Row &row, VTLParams &block) {
  LutKey key;
  const QVariant id = row.combo->currentData(Qt::UserRole);
  if (!id.isNull())
    key = guidFromHex(id.toString().toUtf8().toStdString());
  block.*std::get<LutKey VTLParams::*>(row.field) = key;
}

void FieldBindings::loadLookChoice(const Row &row, const VTLParams &block) {
  const LutKey &key = block.*std::get<LutKey VTLParams::*>(row.field);
  QAbstractItemModel *model = row.combo->model();
  const QModelIndex first = model->index(0, row.combo->modelColumn());
  // An empty model has no first entry for the search to start from.
  if (key.isNone() || !first.isValid())
    return;
  // Starts at the first top-level entry, goes down into the groups and stops at the first hit. The
  // comparison is exact, so the ids in the model must be spelled as guidToHex writes them, letter
  // case included.
  const QModelIndexList found = model->match(first, Qt::UserRole, QString::fromStdString(guidToHex(key)), 1,
                                             Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive);
  if (found.isEmpty())
    return;
  // A look of a tree is shown from its group.
  row.combo->setRootModelIndex(found.first().parent());
  // The row counts within the root set just before, so the order matters. In a flat list the
  // parent is the invalid index, which makes the top level the root.
  row.combo->setCurrentIndex(found.first().row());
}

// True means that the row's kind belongs here, even when its switch kept it from being written;
// fill then skips its own switch.
bool FieldBindings::fillOwnForm(const Row &row, VTLParams &block, bool written) {
  switch (row.kind) {
  case Kind::FormedLevel:
    if (written)
      fillFormed(row, block);
    return true;
  case Kind::RealLevel:
    if (written)
      fillReal(row, block);
    return true;
  case Kind::ButtonChoice:
    if (written)
      fillButtonChoice(row, block);
    return true;
  case Kind::ValueChoice:
    if (written)
      fillValueChoice(row, block);
    return true;
  case Kind::LookChoice:
    if (written)
      fillLookChoice(row, block);
    return true;
  case Kind::ValueButton:
    // toInt gives 0 for a value it cannot convert.
    block.*std::get<int VTLParams::*>(row.field) = row.valueButton->value().toInt();
    return true;
  default:
    return false;
  }
}

bool FieldBindings::loadOwnForm(const Row &row, const VTLParams &block) {
  switch (row.kind) {
  case Kind::FormedLevel:
    showSliderValue(row.slider, row.spin, formedLevel(row, block));
    return true;
  case Kind::RealLevel:
    loadReal(row, block);
    return true;
  case Kind::ButtonChoice:
    loadButtonChoice(row, block);
    return true;
  case Kind::ValueChoice:
    loadValueChoice(row, block);
    return true;
  case Kind::LookChoice:
    loadLookChoice(row, block);
    return true;
  case Kind::ValueButton:
    row.valueButton->setValue(block.*std::get<int VTLParams::*>(row.field));
    return true;
  default:
    return false;
  }
}

bool FieldBindings::noticeOwnForm(const Row &row, QObject *context, SliderCommits &commits,
                                  const Notice &notice) {
  switch (row.kind) {
  case Kind::FormedLevel:
    commits.watch(row.slider, [notice](int, bool moving) { notice(moving); });
    commits.watch(row.spin, [notice](int, bool moving) { notice(moving); });
    return true;
  case Kind::RealLevel: {
    // The lambdas copy this pointer and the steps instead of referring to the row, which may move
    // in memory when m_rows grows.
    DoubleSpinBoxWrapper *spin = row.realSpin;
    QObject::connect(spin, QOverload<double, bool>::of(&DoubleSpinBoxWrapper::valueChanged), context,
                     [notice](double, bool moving) { notice(moving); });
    // The spin box follows first, so that its change is told ahead of the slider's.
    commits.watch(row.slider, [spin, notice, steps = row.real.steps](int position, bool moving) {
      // Position 29 with 100 steps shows as 0.29. The box is set before the notice because
      // fillReal reads the box, so a fill made in answer to the notice gets the new number.
      spin->setValue(position / steps);
      notice(moving);
    });
    return true;
  }
  case Kind::ButtonChoice:
    // clicked is not sent by setChecked, so loading a block sends no notice from these buttons,
    // and neither does the button that loses its check when another is chosen.
    for (const auto &choice : row.buttons)
      QObject::connect(choice.first, &QAbstractButton::clicked, context, [notice] { notice(false); });
    return true;
  case Kind::ValueChoice:
  case Kind::LookChoice:
    QObject::connect(row.combo, QOverload<int>::of(&QComboBox::currentIndexChanged), context,
                     [notice] { notice(false); });
    return true;
  case Kind::ValueButton:
    return true;
  default:
    return false;
  }
}
