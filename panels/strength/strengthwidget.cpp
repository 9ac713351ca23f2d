/*
 * Keeps a slider and a spin box on the same strength value and reports changes of either through
 * one valueChanged signal. The two controls update each other directly, while the reports to the
 * owner go through the event loop. A double click on the slider is passed on as strengthReset.
 */
#include "panels/strength/strengthwidget.h"

#include "ui_strengthwidget.h"

StrengthWidget::StrengthWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::StrengthWidget) {
  m_ui->setupUi(this);
  setStyleSheet(QStringLiteral("background-color: rgba(42,42,42,255);"));
  SliderWrapper *slider = m_ui->strengthSlider;
  SpinBoxWrapper *spin = m_ui->strengthSpinBox;
  // Queued, so the direct connections below have already brought slider and spin box into step
  // when the owner hears of the change and calls value().
  connect(slider, QOverload<int, bool>::of(&SliderWrapper::valueChanged), this, &StrengthWidget::valueChanged,
          Qt::QueuedConnection);
  connect(spin, QOverload<int, bool>::of(&SpinBoxWrapper::valueChanged), this, &StrengthWidget::valueChanged,
          Qt::QueuedConnection);
  connect(slider, QOverload<int>::of(&QAbstractSlider::valueChanged), spin,
          QOverload<int>::of(&QSpinBox::setValue));
  // A typed value moves the slider too (silently), so that value() answers what is shown.
  connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &SliderWrapper::setValue);
  connect(slider, &SliderWrapper::sliderDoubleClicked, this, &StrengthWidget::strengthReset);
}

StrengthWidget::~StrengthWidget() {
  // Frees only the struct of pointers; the controls themselves are children of this widget and go
  // with it.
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
  const bool wasBlocked = blockSignals(true);
  m_ui->strengthSlider->setValue(value);
  m_ui->strengthSpinBox->setValue(value);
  blockSignals(wasBlocked);
}
