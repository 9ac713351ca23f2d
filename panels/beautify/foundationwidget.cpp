/*
 * Arranges the swatch list as a single fixed-width column.
 */
#include "panels/beautify/foundationwidget.h"

#include <QListView>

FoundationWidget::FoundationWidget(QWidget *parent) : ColorSamplerWidget(parent) {
  QListView *list = colorList();
  list->setResizeMode(QListView::Adjust);
  list->setWrapping(false);
  list->setSpacing(0);
  list->setFixedWidth(153);
  // Colours and names pair by position, and MakeupWidget stores the row as the toning type, so
  // their order matters.
  setColors({QColor(246, 213, 211), QColor(214, 155, 146), QColor(252, 136, 110), QColor(176, 84, 73),
             QColor(228, 144, 112)},
            {tr("White"), tr("Pale"), tr("Warm"), tr("Tan"), tr("Foundation")});
}
