#pragma once

#include <QWidget>

#include "widgets/slidercommits.h"

namespace Ui {
class StrengthWidget;
}

// The compact strength control: a label, a slider and a spin box for 0 to 200 on one dark strip.
class StrengthWidget : public QWidget {
  Q_OBJECT

public:
  explicit StrengthWidget(QWidget *parent = nullptr);
  ~StrengthWidget() override;

  // What the controls show: the spin box and the slider never disagree.
  int value() const;
  // The value a double-click on the slider restores.
  void setDefaultValue(int value);
  void setLabelText(const QString &text);

public slots:
  // Sets both controls; emits nothing.
  void setValue(int value);

signals:
  void valueChanged(int value, bool moving);
  void strengthReset();

private:
  Ui::StrengthWidget *m_ui;
  SliderCommits m_commits{this};
};
