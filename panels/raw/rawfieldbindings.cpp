/*
 * Copies values between a panel's controls and the fields of a RAW settings record. The add
 * methods store one row per field, for levels after setting the ranges and the slider's default;
 * fill and load then walk these rows. Rows keep plain pointers, so the controls must still exist
 * at every fill and load.
 */
#include "panels/raw/rawfieldbindings.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include <QAbstractButton>
#include <QDoubleSpinBox>

#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

void RawFieldBindings::addSwitch(QAbstractButton *button, bool VTLRAWParams::*field) {
  Row row{field};
  row.button = button;
  m_rows.push_back(row);
}

void RawFieldBindings::addLevel(SliderWrapper *slider, SpinBoxWrapper *spin, int VTLRAWParams::*field) {
  Row row{field};
  row.slider = slider;
  row.whole = spin;
  const RawParamField &range = rawParamField(field);
  spin->setRange(sliderPosition(range.minimum, 1.0), sliderPosition(range.maximum, 1.0));
  addRow(row);
}

void RawFieldBindings::addLevel(SliderWrapper *slider, QDoubleSpinBox *spin, const RawParamMember &field,
                                double scale) {
  Row row{field};
  row.slider = slider;
  row.real = spin;
  row.scale = scale;
  const RawParamField &range = rawParamField(field);
  spin->setRange(range.minimum, range.maximum);
  addRow(row);
}

// The slider's range and default are scaled to positions here; the spin box has already got its
// own range in addLevel.
void RawFieldBindings::addRow(const Row &row) {
  const RawParamField &range = rawParamField(row.field);
  row.slider->setRange(sliderPosition(range.minimum, row.scale), sliderPosition(range.maximum, row.scale));
  VTLRAWParams defaults;
  resetRawParams(defaults);
  row.slider->setDefaultValue(sliderPosition(number(row.field, defaults), row.scale));
  m_rows.push_back(row);
}

// Rounds because a plain cast cuts off: 1.15 * 100 is 114.99999999999999 in binary, which must
// become 115, not 114.
int RawFieldBindings::sliderPosition(double value, double scale) {
  return static_cast<int>(std::lround(value * scale));
}

double RawFieldBindings::number(const RawParamMember &field, const VTLRAWParams &record) {
  return std::visit([&record](auto member) { return static_cast<double>(record.*member); }, field);
}

void RawFieldBindings::setNumber(const RawParamMember &field, VTLRAWParams &record, double value) {
  std::visit(
      [&record, value](auto member) {
        using Value = std::remove_reference_t<decltype(record.*member)>;
        // Tested before the integers because bool counts as integral too; there 0.4 would round to
        // 0 and end up false.
        if constexpr (std::is_same_v<Value, bool>)
          record.*member = value != 0.0;
        else if constexpr (std::is_integral_v<Value>)
          record.*member = static_cast<Value>(std::lround(value));
        else
          record.*member = static_cast<Value>(value);
      },
      field);
}

// Values come from the spin boxes, never from the sliders. The std::get calls cannot throw, since
// the add methods pair each kind of control with its field type.
void RawFieldBindings::fill(VTLRAWParams &record) const {
  for (const Row &row : m_rows) {
    if (row.button != nullptr)
      record.*std::get<bool VTLRAWParams::*>(row.field) = row.button->isChecked();
    else if (row.whole != nullptr)
      record.*std::get<int VTLRAWParams::*>(row.field) = row.whole->value();
    else
      setNumber(row.field, record, row.real->value());
  }
}

void RawFieldBindings::load(const VTLRAWParams &record) const {
  for (const Row &row : m_rows) {
    if (row.button != nullptr) {
      row.button->setChecked(record.*std::get<bool VTLRAWParams::*>(row.field));
      continue;
    }
    // The box may clamp or round the value, so it is set first and read back: 1.234 shows as 1.23
    // with two decimals, which puts a slider of scale 100 at 123.
    const double value = number(row.field, record);
    double shown = 0.0;
    if (row.whole != nullptr) {
      row.whole->setValue(sliderPosition(value, 1.0));
      shown = row.whole->value();
    } else {
      row.real->setValue(value);
      shown = row.real->value();
    }
    row.slider->setValue(sliderPosition(shown, row.scale));
  }
}

void RawFieldBindings::noticeSwitches(QObject *context, const std::function<void()> &notice) const {
  for (const Row &row : m_rows) {
    if (row.button != nullptr)
      QObject::connect(row.button, &QAbstractButton::toggled, context, [notice] { notice(); });
  }
}
