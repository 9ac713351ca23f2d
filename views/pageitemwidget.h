#pragma once

#include <memory>

#include <QWidget>

#include "document/vtlimage.h"
#include "views/quickcorrectaction.h"

class ImageArea;
class ModifierButton;

namespace Ui {
class PageItemWidget;
}

// One cell of the page grid: an image area above a row of quick-correct buttons that show and nudge
// the photo's strength, exposure and red, green and blue balance.
class PageItemWidget : public QWidget {
  Q_OBJECT

public:
  explicit PageItemWidget(QWidget *parent = nullptr);
  ~PageItemWidget() override;

  ImageArea *imageArea() const;
  // The button's value; 0 for any other type.
  int quickCorrectValue(QuickCorrectAction type) const;
  void setQuickCorrectValue(QuickCorrectAction type, int value);
  void setQuickCorrectButtonsVisible(bool visible, bool keepSpaceWhenHidden);
  void clearImage();
  ModifierButton *button(QuickCorrectAction type) const;
  QWidget *quickCorrectButtons() const;

signals:
  void quickCorrectChanged(QuickCorrectAction action, Qt::MouseButton buttonClicked,
                           Qt::KeyboardModifiers modifiersHeld);

public slots:
  void setQuickCorrectValues(SharedVtlImage image);

private:
  std::unique_ptr<Ui::PageItemWidget> m_ui;
};
