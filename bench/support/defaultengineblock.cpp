/*
 * Fills a new parameter set with the defaults and converts it through an EngineParamRecord into
 * the core block.
 */
#include "bench/support/defaultengineblock.h"

#include "platform/engine/engineparamrecord.h"
#include "platform/params/vtlparams.h"

VTLCOREPARAM defaultEngineBlock() {
  VTLParams params;
  setDefaultParams(params);
  EngineParamRecord record;
  record.assignFrom(params);
  return makeCoreParams(record);
}
