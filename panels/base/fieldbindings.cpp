#include "panels/base/fieldbindings.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QComboBox>

#include "panels/base/fieldcontrols.h"
#include "panels/base/lookcombokeys.h"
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
  slider->setDefaultValue(shownLevel(row, defaultParams()));
  m_rows.push_back(row);
}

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

int FieldBindings::shownLevel(const Row &row, const VTLParams &block) {
  if (const auto *whole = std::get_if<int VTLParams::*>(&row.field))
    return block.**whole;
  const float real = block.*std::get<float VTLParams::*>(row.field);
  return static_cast<int>(std::lround(static_cast<double>(real) * row.scale));
}

void FieldBindings::fill(VTLParams &block) const {
  for (const Row &row : m_rows) {
    const bool written = row.onSwitch == nullptr || block.*row.onSwitch;
    switch (row.kind) {
    case Kind::Switch:
      paramField(row.field).setOn(block, row.button->isChecked());
      break;
    case Kind::Level:
      if (!written)
        break;
      if (const auto *whole = std::get_if<int VTLParams::*>(&row.field))
        block.**whole = row.spin->value();
      else
        block.*std::get<float VTLParams::*>(row.field) = static_cast<float>(row.spin->value() / row.scale);
      break;
    case Kind::Choice: {
      int &selector = block.*std::get<int VTLParams::*>(row.field);
      if (written)
        selector = row.combo->currentIndex() + row.offset;
      if (row.hold == Hold::Always)
        selector = std::clamp(selector, row.lowest, row.highest);
      break;
    }
    case Kind::Look:
      if (written)
        fillLook(row, block);
      break;
    }
  }
}

void FieldBindings::load(const VTLParams &block) const {
  for (const Row &row : m_rows) {
    switch (row.kind) {
    case Kind::Switch:
      // Any value but 0 shows a numbered switch (red-eye removal) as on.
      row.button->setChecked(paramField(row.field).number(block) != 0.0);
      break;
    case Kind::Level:
      showSliderValue(row.slider, row.spin, shownLevel(row, block));
      break;
    case Kind::Choice:
      row.combo->setCurrentIndex(
          std::clamp(block.*std::get<int VTLParams::*>(row.field), row.lowest, row.highest) - row.offset);
      break;
    case Kind::Look:
      loadLook(row, block);
      break;
    }
  }
}

void FieldBindings::noticeChanges(QObject *context, SliderCommits &commits, const Notice &notice) const {
  const SliderCommits::Commit commit = [notice](int, bool moving) { notice(moving); };
  for (const Row &row : m_rows) {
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

void FieldBindings::copyFields(const VTLParams &from, VTLParams &to) const {
  for (const Row &row : m_rows) {
    const ParamField &field = paramField(row.field);
    field.setValue(to, field.value(from));
  }
}
