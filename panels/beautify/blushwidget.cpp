/*
 * Lays the palette out as a grid: swatches of 38 pixels take 4 * 38 = 152 of the width and 3 * 38
 * = 114 of the height, which holds all twelve without names.
 */
#include "panels/beautify/blushwidget.h"

#include <QListView>

BlushWidget::BlushWidget(QWidget *parent) : ColorSamplerWidget(parent) {
  QListView *list = colorList();
  list->setFlow(QListView::LeftToRight);
  list->setResizeMode(QListView::Adjust);
  list->setWrapping(true);
  list->setSpacing(0);
  list->setFixedHeight(115);
  list->setFixedWidth(153);
  setColors({QColor(227, 129, 92), QColor(223, 143, 118), QColor(232, 135, 116), QColor(203, 136, 120),
             QColor(189, 105, 102), QColor(209, 126, 118), QColor(207, 127, 131), QColor(229, 126, 189),
             QColor(153, 105, 85), QColor(172, 56, 105), QColor(249, 119, 131), QColor(228, 120, 154)},
            {});
}
