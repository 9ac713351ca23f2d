#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/params/paramfield.h"

class DoubleSpinBoxWrapper;
class ModifierButton;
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

  // How a level's controls differ from the plain ones of addLevel.
  struct LevelForm {
    // A whole number shown this much above its stored value; the controls keep the field's range.
    int shift = 0;
    // A real shown as its percent, reckoned in float as preset files keep it, in steps of this many percent.
    double percentStep = 0.0;
    // Written from the slider's position rather than from the spin box.
    bool fromSlider = false;
    // The controls offer the whole photo's narrower range where the field has one.
    bool wholePhotoRange = false;
  };

  // How a whole number shows as a real in a decimal spin box, whose slider moves in steps of 1 / steps.
  struct RealForm {
    double (*shown)(int stored);
    int (*stored)(double shown);
    double steps;
  };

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

  // A level shown in another form; the range and the double-click default come from the field table.
  void addFormedLevel(SliderWrapper *slider, SpinBoxWrapper *spin, const ParamMember &field,
                      bool VTLParams::*onSwitch, const LevelForm &form);
  // A slider and a decimal spin box that follow each other, for a whole number shown as a real.
  void addRealLevel(SliderWrapper *slider, DoubleSpinBoxWrapper *spin, int VTLParams::*field,
                    bool VTLParams::*onSwitch, const RealForm &form);
  // Exclusive buttons for a selector, each standing for one value. With none checked the stored value
  // stays; a stored value that no button stands for leaves the buttons as they are.
  void addButtonChoice(std::vector<std::pair<QAbstractButton *, int>> buttons, int VTLParams::*field,
                       bool VTLParams::*onSwitch);
  // A combo whose entries stand for the given values in order. A stored value that no entry stands for
  // shows as the field's default, and a combo without a current entry writes that default.
  void addValueChoice(QComboBox *combo, int VTLParams::*field, bool VTLParams::*onSwitch,
                      std::vector<int> values);
  // A combo of looks, flat or grouped in a tree, each entry carrying its look's id. With the switch on
  // the current entry's key is written, the null key for an entry without one; a null key or one that no
  // entry carries leaves the combo as it was.
  void addLookChoice(QComboBox *combo, LutKey VTLParams::*field, bool VTLParams::*onSwitch);
  // A value button for a whole number, always written. It tells of no change itself: its clicks go to
  // the panel's owner, which sets the value.
  void addValueButton(ModifierButton *button, int VTLParams::*field);

  void fill(VTLParams &block) const;
  void load(const VTLParams &block) const;
  // Copies the bound fields, switches included, from one block to another, leaving the others.
  void copyFields(const VTLParams &from, VTLParams &to) const;
  // Whether the controls show the block: a fill would leave every bound field of it as it is.
  bool shows(const VTLParams &block) const;
  // Switches and choices tell of a change at once, levels through the panel's commits.
  void noticeChanges(QObject *context, SliderCommits &commits, const Notice &notice) const;

private:
  enum class Kind {
    Switch,
    Level,
    Choice,
    FormedLevel,
    RealLevel,
    ButtonChoice,
    ValueChoice,
    LookChoice,
    ValueButton,
    Look,
  };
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
    LevelForm form{};
    RealForm real{};
    DoubleSpinBoxWrapper *realSpin = nullptr;
    ModifierButton *valueButton = nullptr;
    std::vector<std::pair<QAbstractButton *, int>> buttons{};
    std::vector<int> values{};
  };

  // The level as the slider shows it.
  static int shownLevel(const Row &row, const VTLParams &block);
  static void fillLook(const Row &row, VTLParams &block);
  static void loadLook(const Row &row, const VTLParams &block);

  // The level as a formed level's slider shows it.
  static int formedLevel(const Row &row, const VTLParams &block);
  static void fillFormed(const Row &row, VTLParams &block);
  static void fillReal(const Row &row, VTLParams &block);
  static void loadReal(const Row &row, const VTLParams &block);
  static void fillButtonChoice(const Row &row, VTLParams &block);
  static void loadButtonChoice(const Row &row, const VTLParams &block);
  static void fillValueChoice(const Row &row, VTLParams &block);
  static void loadValueChoice(const Row &row, const VTLParams &block);
  static void fillLookChoice(const Row &row, VTLParams &block);
  static void loadLookChoice(const Row &row, const VTLParams &block);
  // Fill, load and notice of the rows from FormedLevel on; false for a row of the first three kinds.
  static bool fillOwnForm(const Row &row, VTLParams &block, bool written);
  static bool loadOwnForm(const Row &row, const VTLParams &block);
  static bool noticeOwnForm(const Row &row, QObject *context, SliderCommits &commits, const Notice &notice);

  std::vector<Row> m_rows;
};
