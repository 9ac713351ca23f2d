#pragma once

#include <QSharedPointer>

#include "platform/engine/vtldetector.h"
#include "platform/params/vtlrawparams.h"

// A zeroed analysis record; the caller owns it.
VTLDetector *newDetector();
// Zeroes every field, then sets the force-analysis byte.
void resetDetector(VTLDetector &detector, bool forceAnalysis);

// The process-wide default RAW settings the RAW panel reads its slider defaults from; never written
// after it is made.
QSharedPointer<VTLRAWParams> defaultVtlRawParams();
