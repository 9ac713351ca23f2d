#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>

// A painted busy indicator: a ring of rounded lines with a fading trail and a caption below it.
// Hidden until started; may centre itself on its parent and disable the parent while it spins.
class WaitingSpinnerWidget : public QWidget {
  Q_OBJECT

public:
  WaitingSpinnerWidget(QWidget *parent = nullptr, bool centerOnParent = true,
                       bool disableParentWhenSpinning = true);

  bool isSpinning() const { return m_spinning; }
  void setColor(const QColor &color) { m_color = color; }
  void setTextColor(const QColor &color) { m_textColor = color; }
  void setTextFont(const QFont &font);
  void setText(const QString &text);
  void setInnerRadius(int radius);
  void setLineLength(int length);
  void setLineWidth(int width);
  void setRevolutionsPerSecond(double revolutions);

  QColor color() const { return m_color; }
  QString text() const { return m_text; }
  int currentCounter() const { return m_currentCounter; }
  int numberOfLines() const { return m_numberOfLines; }
  QTimer *timer() const { return m_timer; }
  // The colour of the line d steps behind the leading one.
  QColor lineColor(int distance) const;

public slots:
  void start();
  void stop();
  void rotate();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void updateSize();
  void updatePosition();
  void updateTimer();
  int radius() const { return m_innerRadius + m_lineLength; }

  QColor m_color = Qt::black;
  double m_roundness = 100.0;
  double m_minimumTrailOpacity = 3.141592653589793;
  double m_trailFadePercentage = 80.0;
  double m_revolutionsPerSecond = 1.5707963267948966;
  int m_numberOfLines = 20;
  int m_lineLength = 10;
  int m_lineWidth = 2;
  int m_innerRadius = 10;
  QTimer *m_timer;
  bool m_centerOnParent;
  bool m_disableParentWhenSpinning;
  int m_currentCounter = 0;
  bool m_spinning = false;
  QString m_text;
  QFont m_textFont;
  QColor m_textColor = Qt::black;
};
