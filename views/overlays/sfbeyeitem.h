#pragma once

#include <QGraphicsEllipseItem>

// The round yellow marker of one eye, 20 units across about its origin; its face item scales it so that
// it stays 20 screen pixels across. The face item takes the presses on it.
class SFBEyeItem : public QGraphicsEllipseItem {
public:
  explicit SFBEyeItem(QGraphicsItem *parent = nullptr);
};
