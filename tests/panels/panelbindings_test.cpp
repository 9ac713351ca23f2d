/*
 * Checks that each panel carries exactly the fields of its tool group, using the parameter field
 * table instead of a handwritten list. For each panel it collects the group's fields, gives them
 * trial values, loads them, fills a second set and compares the two field by field. A field that
 * is lost, or one written without belonging to the group, is reported with panel and field name. A
 * field added to a group in the table is thus covered without a change here. A separate test
 * covers the colour panel's lower limit for look strengths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "panels/colour/colorwidget.h"
#include "panels/finishing/finishingtoolswidget.h"
#include "panels/preprocess/preprocesswidget.h"
#include "panels/strength/quickcorrectwidget.h"
#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"
#include "tests/support/tempdir.h"
#include "tests/support/usersandbox.h"
#include "widgets/sliderwrapper.h"
#include "widgets/spinboxwrapper.h"

namespace {

// A field belongs to a tool group when it is the group switch, sits under it, or is turned on by a
// switch that sits under it.
bool inGroup(const ParamField &field, bool VTLParams::*group) {
  if (field.member == ParamMember(group) || field.group == group)
    return true;
  // Goes one step only: it looks at the group of the field's switch, not at a further switch
  // behind that one.
  return field.onSwitch != nullptr && paramField(field.onSwitch).group == group;
}

// A value of the field's range that is not its default and that every control shows exactly: about a
// third of the way up, a whole number, or a switch turned the other way.
void setTrialValue(const ParamField &field, VTLParams &block, const LutKey &look) {
  // The visit picks the branch by the member's type. A type without a branch would keep its
  // default, and the comparison would then prove nothing for it.
  std::visit(
      [&](auto member) {
        using Type = std::decay_t<decltype(block.*member)>;
        if constexpr (std::is_same_v<Type, bool>) {
          block.*member = !(defaultParams().*member);
        } else if constexpr (std::is_same_v<Type, LutKey>) {
          block.*member = look;
        } else if constexpr (std::is_same_v<Type, int>) {
          // Such an int works as a switch, so setOn chooses the number that stands for the
          // opposite of the default state.
          if (field.role != ParamRole::Value) {
            field.setOn(block, !field.isOn(defaultParams()));
            return;
          }
          // A range of 0 to 200 gives 60, and -100 to 100 gives -40.
          int value = static_cast<int>(std::lround(field.minimum + (field.maximum - field.minimum) * 0.3));
          // A trial value equal to the default could not show whether the field was carried, so it
          // moves one up, or one down when already at the maximum.
          if (value == defaultParams().*member)
            value = value < field.maximum ? value + 1 : value - 1;
          block.*member = value;
        } else if constexpr (std::is_same_v<Type, float>) {
          block.*member = static_cast<float>(field.minimum + (field.maximum - field.minimum) * 0.3);
        }
      },
      field.member);
}

bool sameValue(const ParamField &field, const VTLParams &a, const VTLParams &b) {
  // A float may return slightly changed after passing through a control with whole steps, so a
  // hundredth of the range is allowed: 0.01 for a range of 0 to 1. get_if yields a pointer to the
  // member pointer, hence the second star.
  if (const auto *real = std::get_if<float VTLParams::*>(&field.member))
    return std::fabs(a.**real - b.**real) <= (field.maximum - field.minimum) / 100.0;
  return field.sameIn(a, b);
}

// One panel under test: how to build it, the switch of its group and the block it works on. The
// looks passed to make stay with the caller and must outlive the panel.
struct PanelCase {
  const char *name;
  std::function<std::unique_ptr<VTLParamsFill>(LookGroup *looks)> make;
  bool VTLParams::*group;
  // Bound fields the group's switches do not name.
  std::vector<ParamMember> besides;
  int layer = 0;
  // Whether the panel writes its layer's block afresh.
  bool resetsBlock = false;
};

// Builds the concrete panel and hands it out through the fill interface. prepare runs first, so
// the panel knows its look groups before any parameters are loaded.
template <typename Panel> std::unique_ptr<VTLParamsFill> made(const std::function<void(Panel &)> &prepare) {
  auto panel = std::make_unique<Panel>();
  prepare(*panel);
  return panel;
}

std::vector<PanelCase> panelCases() {
  return {
      {"colour",
       [](LookGroup *looks) {
         return made<ColorWidget>([looks](ColorWidget &panel) {
           panel.setSkyLookGroups({looks});
           panel.setFoliageLookGroups({looks}, {looks});
         });
       },
       &VTLParams::bGroupColor,
       {&VTLParams::tintMethod}},
      {"preprocess",
       [](LookGroup *looks) {
         return made<PreprocessWidget>([looks](PreprocessWidget &panel) { panel.setLutGroups({looks}); });
       },
       &VTLParams::bGroupPreprocess,
       {}},
      {"quick correct",
       [](LookGroup *) { return made<QuickCorrectWidget>([](QuickCorrectWidget &) {}); },
       &VTLParams::bGroupQuickCorrect,
       {}},
      {"finishing",
       [](LookGroup *) { return made<FinishingToolsWidget>([](FinishingToolsWidget &) {}); },
       &VTLParams::bGroupFinishing,
       {},
       FinishingToolsWidget::layer,
       true},
  };
}

class PanelBindingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    moveUserFoldersInto(m_root);
    m_looks = std::make_unique<LookGroup>(QStringLiteral("Mine"));
    m_looks->setOwnsLooks(true);
    m_looks->addLook(
        Look::fromFile(QString(), QStringLiteral("Mine"), QStringLiteral("Warm.cube"), QString()));
    // The trial key belongs to a look that is in the group, so panels given the group can find it.
    m_look = guidFromHex(m_looks->looks().at(0)->id().toStdString());
  }

  TempDir m_root;
  std::unique_ptr<LookGroup> m_looks;
  LutKey m_look;
};

TEST_F(PanelBindingsTest, LoadThenFillCarriesEveryFieldOfThePanelsGroupAndNoOther) {
  for (const PanelCase &c : panelCases()) {
    const std::unique_ptr<VTLParamsFill> panel = c.make(m_looks.get());
    std::vector<const ParamField *> bound;
    for (const ParamField &field : paramFields()) {
      bool extra = false;
      for (const ParamMember &member : c.besides)
        extra = extra || field.member == member;
      if (extra || inGroup(field, c.group))
        bound.push_back(&field);
    }
    // Guards against a collection that came out nearly empty, with which the loops below would
    // pass without testing much.
    ASSERT_GT(bound.size(), 3u) << c.name;

    // Enough blocks for every layer, as the finishing panel does not use the default layer 0.
    QVTLParams loaded(kParamLayerCount);
    for (const ParamField *field : bound)
      setTrialValue(*field, loaded.block(c.layer), m_look);
    panel->loadParams(&loaded);
    // The other fields hold the defaults, so that a stray write shows.
    QVTLParams filled(kParamLayerCount);
    filled.block(c.layer) = defaultParams();
    panel->fillParams(&filled);

    const VTLParams &in = loaded.block(c.layer);
    const VTLParams &out = filled.block(c.layer);
    for (const ParamField &field : paramFields()) {
      const bool isBound = std::find(bound.begin(), bound.end(), &field) != bound.end();
      if (isBound) {
        EXPECT_TRUE(sameValue(field, in, out)) << c.name << ": " << field.name << " is not carried";
      } else if (!c.resetsBlock) {
        EXPECT_TRUE(field.sameIn(out, defaultParams())) << c.name << ": " << field.name << " was written";
      }
    }
  }
}

TEST_F(PanelBindingsTest, TheColourPanelOffersTheLookStrengthsOnlyUpToFullStrength) {
  ColorWidget panel;
  for (const char *name : {"skyEnhancement", "foliageEnhancement"}) {
    auto *slider = panel.findChild<SliderWrapper *>(QStringLiteral("%1Slider").arg(QLatin1String(name)));
    auto *spin = panel.findChild<SpinBoxWrapper *>(QStringLiteral("%1SpinBox").arg(QLatin1String(name)));
    ASSERT_NE(slider, nullptr) << name;
    ASSERT_NE(spin, nullptr) << name;
    EXPECT_EQ(slider->maximum(), 100) << name;
    EXPECT_EQ(spin->maximum(), 100) << name;
  }
  // A stronger look from a preset is shown and written at the top of the control.
  QVTLParams in;
  in.block(0).iBuiltinInLutSky = 180;
  panel.loadParams(&in);
  QVTLParams out;
  panel.fillParams(&out);
  // 180 lies within the field's own range, which ends at 200, yet a load and fill through the
  // panel lowers it to 100. The next check shows that the limit is the panel's and not the
  // table's.
  EXPECT_EQ(out.block(0).iBuiltinInLutSky, 100);
  EXPECT_EQ(paramField(&VTLParams::iBuiltinInLutSky).maximum, 200.0);
}

} // namespace
