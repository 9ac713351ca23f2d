#pragma once

#include <QGraphicsItemGroup>

class QVTLPlatform;

// The face and eye rectangles that the engine's analysis found, read once from the platform and shown
// read-only over a photo item: a face in green when the analysis trusts it, else red; the eyes in red
// when the analysis flagged them, else green. Built whole at construction; rebuilt by making a new one.
class FDFacesLayer : public QGraphicsItemGroup {
public:
  explicit FDFacesLayer(QVTLPlatform *platform, QGraphicsItem *parent = nullptr);
};
