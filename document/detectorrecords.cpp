/*
 * Makes and resets analysis records, and hands out one shared set of default RAW settings, built
 * on first use in a thread-safe static initialiser.
 */
#include "document/detectorrecords.h"

VTLDetector *newDetector() {
  return new VTLDetector();
}

void resetDetector(VTLDetector &detector, bool forceAnalysis) {
  detector = VTLDetector();
  detector.forceAnalysis = forceAnalysis;
}

QSharedPointer<VTLRAWParams> defaultVtlRawParams() {
  static const QSharedPointer<VTLRAWParams> params = [] {
    QSharedPointer<VTLRAWParams> made(new VTLRAWParams());
    resetRawParams(*made);
    return made;
  }();
  return params;
}
