#pragma once

#include <QPushButton>
#include <QString>
#include <QVariant>

// A push button that reports which mouse button and which keyboard modifiers were used. Its text is a
// format whose lowest place marker receives the value.
class ModifierButton : public QPushButton {
  Q_OBJECT

public:
  explicit ModifierButton(QWidget *parent = nullptr);

  void setFormat(const QString &format) { m_format = format; }
  QString format() const { return m_format; }
  void setValue(const QVariant &value);
  QVariant value() const { return m_value; }

  // Reports the press instead of the ordinary click; the button never shows a pressed state.
  Q_INVOKABLE void mousePressEvent(QMouseEvent *event) override;

signals:
  void clicked(Qt::MouseButton buttonClicked, Qt::KeyboardModifiers modifiersHeld);

private:
  QString m_format;
  QVariant m_value;
};
