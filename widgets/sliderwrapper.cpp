#include "widgets/sliderwrapper.h"

#include <QEvent>
#include <QMouseEvent>

SliderWrapper::SliderWrapper(QWidget *parent) : QSlider(parent) {
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    // Only a drag of the handle (or a wheel step) counts as moving; steps by key or groove do not.
    if (action == QAbstractSlider::SliderMove)
      m_moving = true;
  });
  connect(this, QOverload<int>::of(&QAbstractSlider::valueChanged), this,
          [this](int v) { emit valueChanged(v, m_moving); });
  installEventFilter(this);
}

void SliderWrapper::setValue(int value) {
  const bool wasBlocked = blockSignals(true);
  QSlider::setValue(value);
  blockSignals(wasBlocked);
}

void SliderWrapper::mouseDoubleClickEvent(QMouseEvent *event) {
  event->accept();
  if (m_defaultValue.isValid()) {
    const int target = m_defaultValue.toInt();
    if (target != value()) {
      setValue(target);
      m_moving = false;
      // The base signal reaches our own report and, through the form, the paired spin box.
      emit QAbstractSlider::valueChanged(value());
    }
  }
  emit sliderDoubleClicked();
}

bool SliderWrapper::eventFilter(QObject *watched, QEvent *event) {
  if (watched == this) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      m_moving = false;
      break;
    case QEvent::MouseButtonRelease:
      if (m_moving) {
        m_moving = false;
        emit slidingStopped();
      }
      break;
    case QEvent::Wheel:
      emit slidingStopped();
      break;
    default:
      break;
    }
  }
  return QSlider::eventFilter(watched, event);
}
