#pragma once

#include <functional>
#include <vector>

#include "platform/params/paramfield.h"

class QAbstractButton;
class QComboBox;
class QObject;
class SliderCommits;
class SliderWrapper;
class SpinBoxWrapper;

// A panel's controls bound to the fields of a parameter block, one row each: the control, the field and
// the switch under which the field is written (a row without a switch is always written). Rows are
// filled and loaded in the order they were added, so a switch's row comes before the rows it gates.
class FieldBindings {
public:
  // How a choice holds a stored selector to the entries its combo offers.
  enum class Hold {
    OnLoad, // only when it is shown
    Always, // also when it is written, with or without its switch
  };
  using Notice = std::function<void(bool moving)>;

  // A check box or radio button for a switch or a group switch (red-eye removal's 1 or 0 too).
  void addSwitch(QAbstractButton *button, const ParamMember &field);
  // A slider and its spin box for a level shown times `scale`; the range and the slider's double-click
  // default come from the field table.
  void addLevel(SliderWrapper *slider, SpinBoxWrapper *spin, const ParamMember &field,
                bool VTLParams::*onSwitch = nullptr, double scale = 1.0);
  // A combo for a selector stored as the entry plus `offset`, held to lowest..highest.
  void addChoice(QComboBox *combo, int VTLParams::*field, bool VTLParams::*onSwitch, int lowest, int highest,
                 Hold hold, int offset = 0);
  // A combo of looks for a look key. A switched-off look keeps its key, so that switching it on again
  // brings the same look back.
  void addLook(QComboBox *combo, LutKey VTLParams::*field, bool VTLParams::*onSwitch);

  void fill(VTLParams &block) const;
  void load(const VTLParams &block) const;
  // Copies the bound fields, switches included, from one block to another, leaving the others.
  void copyFields(const VTLParams &from, VTLParams &to) const;
  // Switches and choices tell of a change at once, levels through the panel's commits.
  void noticeChanges(QObject *context, SliderCommits &commits, const Notice &notice) const;

private:
  enum class Kind { Switch, Level, Choice, Look };
  struct Row {
    Kind kind;
    ParamMember field;
    bool VTLParams::*onSwitch = nullptr;
    QAbstractButton *button = nullptr;
    SliderWrapper *slider = nullptr;
    SpinBoxWrapper *spin = nullptr;
    QComboBox *combo = nullptr;
    double scale = 1.0;
    int lowest = 0;
    int highest = 0;
    int offset = 0;
    Hold hold = Hold::OnLoad;
  };

  // The level as the slider shows it.
  static int shownLevel(const Row &row, const VTLParams &block);
  static void fillLook(const Row &row, VTLParams &block);
  static void loadLook(const Row &row, const VTLParams &block);

  std::vector<Row> m_rows;
};
