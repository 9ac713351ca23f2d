#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QPaintEvent;
class QTimer;
class QToolButton;

// One tile of a thumbnail browser: the picture, the name, a loading animation and a favourite star.
class ThumbnailWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

public:
  ThumbnailWidget(const QString &name, QWidget *parent = nullptr);

  // An image with the cache key already shown is ignored; the tile's height follows its aspect ratio.
  void setImage(const QImage &image);
  qint64 imageCacheKey() const { return m_image.cacheKey(); }
  void setLoading(bool loading);
  bool isLoading() const { return m_loading; }
  void setStarred(bool starred);
  bool isStarred() const;
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  QString name() const { return m_name; }

  QSize sizeHint() const override;
  int heightForWidth(int width) const override;

signals:
  void selected();
  void favorite(bool starred);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  // A picture is shown or on its way; without either the tile is its name alone.
  bool hasPicture() const;
  QRect pictureRect() const;
  void placeStar();

  QString m_name;
  QImage m_image;
  bool m_loading = false;
  bool m_selected = false;
  int m_spinnerAngle = 0;
  QTimer *m_spinner = nullptr;
  QToolButton *m_star = nullptr;
};
