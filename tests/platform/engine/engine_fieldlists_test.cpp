// Every field reaches the engine record's readers as its row in the parameter table says: the reuse of a
// correction, the picture kept before the output looks and the switch of the core correction.
#include <gtest/gtest.h>

#include "platform/engine/engineparamrecord.h"
#include "platform/params/paramfield.h"
#include "platform/pipeline/layercheckpoint.h"
#include "tests/support/paramchanges.h"

namespace {

EngineParamRecord mapped(const VTLParams &p) {
  EngineParamRecord r;
  r.assignFrom(p);
  return r;
}

// A group switch counts through the switches it gates, which their own rows cover.
bool gatesOthers(const ParamField &field) {
  return field.role == ParamRole::Group;
}

TEST(EngineFieldLists, EveryPlainlyComparedFieldMakesARequestNew) {
  const VTLParams base = everythingOn();
  EngineParamRecord kept;
  // Assigned, as a kept record is: a fresh one matches nothing.
  kept = mapped(base);
  ASSERT_TRUE(kept == mapped(base));
  for (const ParamField &field : paramFields()) {
    if (gatesOthers(field) || field.engineComparison != Comparison::Plain)
      continue;
    VTLParams changed = base;
    field.setValue(changed, otherValue(field, base));
    EXPECT_FALSE(kept == mapped(changed)) << field.name;
  }
}

TEST(EngineFieldLists, OnlyTheFinalStepsFieldsKeepThePictureBeforeTheOutputLooks) {
  const VTLParams base = everythingOn();
  LayerCheckpoint kept;
  kept.record.assignFrom(base);
  for (const ParamField &field : paramFields()) {
    if (gatesOthers(field))
      continue;
    VTLParams changed = base;
    field.setValue(changed, otherValue(field, base));
    EXPECT_EQ(kept.sameBeforeOutputLooks(mapped(changed)), field.finalStep) << field.name;
  }
}

TEST(EngineFieldLists, EveryCoreSwitchAloneRunsTheCoreCorrection) {
  const VTLParams off = switchedOff(everythingOn(), [](const ParamField &f) { return f.coreSwitch; });
  ASSERT_FALSE(needsCoreCorrection(mapped(off)));
  for (const ParamField &field : paramFields()) {
    if (!field.coreSwitch)
      continue;
    VTLParams p = switchedOn(off, field);
    EXPECT_TRUE(needsCoreCorrection(mapped(p))) << field.name;
    if (field.group) {
      p.*field.group = false;
      EXPECT_FALSE(needsCoreCorrection(mapped(p))) << field.name;
    }
  }
}

} // namespace
