#pragma once

#include <functional>
#include <vector>

#include "platform/params/rawparamfield.h"

class QAbstractButton;
class QDoubleSpinBox;
class QObject;
class SliderWrapper;
class SpinBoxWrapper;

// A RAW panel's controls bound to the fields of the RAW settings, one row each, filled and loaded in
// the order they were added. Levels are written whatever their switches.
class RawFieldBindings {
public:
  void addSwitch(QAbstractButton *button, bool VTLRAWParams::*field);
  // A slider and its spin box for a whole number, both set without notice; the range comes from the RAW field
  // table and the slider's double-click default from the RAW defaults.
  void addLevel(SliderWrapper *slider, SpinBoxWrapper *spin, int VTLRAWParams::*field);
  // The same for a real, the slider at `scale` positions per unit of the spin box.
  void addLevel(SliderWrapper *slider, QDoubleSpinBox *spin, const RawParamMember &field, double scale);

  void fill(VTLRAWParams &record) const;
  // The slider follows the value as the spin box shows it, rounded to its decimals.
  void load(const VTLRAWParams &record) const;
  // Every switch tells of a change at once; levels tell through the panel's own pairings.
  void noticeSwitches(QObject *context, const std::function<void()> &notice) const;

  // A spin box value as a slider position, rounded to the nearest one.
  static int sliderPosition(double value, double scale);

private:
  struct Row {
    RawParamMember field;
    QAbstractButton *button = nullptr;
    SliderWrapper *slider = nullptr;
    SpinBoxWrapper *whole = nullptr;
    QDoubleSpinBox *real = nullptr;
    double scale = 1.0;
  };

  void addRow(const Row &row);
  static double number(const RawParamMember &field, const VTLRAWParams &record);
  static void setNumber(const RawParamMember &field, VTLRAWParams &record, double value);

  std::vector<Row> m_rows;
};
