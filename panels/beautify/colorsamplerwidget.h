#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class QListView;
class QPushButton;
class QToolButton;

namespace Ui {
class ColorSamplerWidget;
}

// A swatch button showing the current colour over a folding list of palette swatches; a click on a
// swatch makes its colour current and announces it. The subclasses give the palette and the list's
// layout.
class ColorSamplerWidget : public QWidget {
  Q_OBJECT

public:
  explicit ColorSamplerWidget(QWidget *parent = nullptr);
  ~ColorSamplerWidget() override;

  QColor currentColor() const { return m_currentColor; }
  // The swatch that is current, -1 for none.
  int currentRow() const;

  QPushButton *currentColorLabel() const;
  QToolButton *showButton() const;
  QListView *colorList() const;

signals:
  // Only for a swatch the user clicked.
  void currentColorChanged(const QColor &color);

public slots:
  // Shows a colour that need not be in the palette; no swatch stays current unless it already was.
  void setCurrentColor(const QColor &color);
  // Makes a swatch current; a row outside the palette shows black.
  void setCurrentRow(int index);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void setColors(const QList<QColor> &colors, const QStringList &names);

private:
  void swatchClicked(const QModelIndex &index);
  void setListShown(bool shown);
  void showColor(const QColor &color);

  QColor m_currentColor;
  QList<QColor> m_colors;
  QStringList m_names;
  Ui::ColorSamplerWidget *m_ui;
};
