/*
 * Passes values and signals between its owner and two strength sliders, keeping no state of its
 * own beyond the form.
 */
#include "panels/strength/floatingwidget.h"

#include "ui_floatingwidget.h"

FloatingWidget::FloatingWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::FloatingWidget) {
  m_ui->setupUi(this);
  connect(m_ui->uberStrength, &StrengthWidget::valueChanged, this, &FloatingWidget::uberChanged);
  connect(m_ui->looksStrength, &StrengthWidget::valueChanged, this, &FloatingWidget::looksChanged);
  m_ui->looksStrength->setLabelText(QStringLiteral("LOOKs"));
  // The look row starts hidden and appears only through setLooksStrengthVisible, which also
  // adjusts the height.
  m_ui->looksStrength->hide();
  // Shown by the window only while the tool bar is hidden.
  hide();
}

FloatingWidget::~FloatingWidget() {
  // The form object is no QObject, so Qt's parent ownership does not delete it.
  delete m_ui;
}

void FloatingWidget::setUberStrength(int value) {
  m_ui->uberStrength->setValue(value);
}

void FloatingWidget::setLooksStrength(int value) {
  m_ui->looksStrength->setValue(value);
}

void FloatingWidget::setLooksDefaultStrength(int value) {
  m_ui->looksStrength->setDefaultValue(value);
}

void FloatingWidget::setLooksStrengthVisible(bool visible) {
  m_ui->looksStrength->setVisible(visible);
  // Only the height follows the look row; the width is kept.
  resize(width(), visible ? 88 : 44);
}

int FloatingWidget::uberStrength() const {
  return m_ui->uberStrength->value();
}
