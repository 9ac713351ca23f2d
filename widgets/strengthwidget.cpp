#include "widgets/strengthwidget.h"

#include "ui_strengthwidget.h"

StrengthWidget::StrengthWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::StrengthWidget) {
  m_ui->setupUi(this);
  SliderWrapper *slider = m_ui->strengthSlider;
  SpinBoxWrapper *spin = m_ui->strengthSpinBox;
  // From the event loop, so that the owner reads both controls in step.
  auto moved = [this](int value, bool moving) { emit valueChanged(value, moving); };
  m_commits.watch(slider, moved);
  m_commits.watch(spin, moved);
  connect(slider, QOverload<int>::of(&QAbstractSlider::valueChanged), spin,
          QOverload<int>::of(&QSpinBox::setValue));
  // A typed value moves the slider too (silently), so that value() answers what is shown.
  connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &SliderWrapper::setValue);
  connect(slider, &SliderWrapper::sliderDoubleClicked, this, &StrengthWidget::strengthReset);
}

StrengthWidget::~StrengthWidget() {
  delete m_ui;
}

int StrengthWidget::value() const {
  return m_ui->strengthSlider->value();
}

void StrengthWidget::setDefaultValue(int value) {
  m_ui->strengthSlider->setDefaultValue(value);
}

void StrengthWidget::setLabelText(const QString &text) {
  m_ui->strengthLabel->setText(text);
}

void StrengthWidget::setValue(int value) {
  const ControlsUpdate update(m_commits);
  if (update.superseded())
    return;
  const bool wasBlocked = blockSignals(true);
  m_ui->strengthSlider->setValue(value);
  m_ui->strengthSpinBox->setValue(value);
  blockSignals(wasBlocked);
}
