/*
 * Joins a Histogram to a button that folds it away and to two clipping check boxes. Fetch requests
 * pass straight to the drawing, the fold state is stored in QSettings, and a change of either box
 * is announced with the state of both.
 */
#include "views/histogramwidget.h"

#include <QSettings>

#include "ui_histogramwidget.h"
#include "views/histogram.h"

namespace {
const char *const kShowHistogramKey = "ShowHistogram";
}

HistogramWidget::HistogramWidget(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::HistogramWidget>()) {
  m_ui->setupUi(this);
  connect(m_ui->showButton, &QToolButton::toggled, m_ui->content, &QWidget::setVisible);
  // Clicking the real toggle runs its two toggled handlers, so visibility, arrow and setting
  // change together.
  connect(m_ui->pushButton, &QPushButton::clicked, m_ui->showButton, &QToolButton::click);
  connect(m_ui->showButton, &QToolButton::toggled, this, [this](bool checked) {
    m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::LeftArrow);
    QSettings().setValue(QLatin1String(kShowHistogramKey), checked);
  });
  connect(m_ui->checkBoxBlacks, &QCheckBox::toggled, this, &HistogramWidget::clippingChanged);
  connect(m_ui->checkBoxWhites, &QCheckBox::toggled, this, &HistogramWidget::clippingChanged);
  const bool shown = QSettings().value(QLatin1String(kShowHistogramKey), true).toBool();
  m_ui->showButton->setChecked(shown);
  if (!shown)
    QSettings().setValue(QLatin1String(kShowHistogramKey), false);
  m_ui->content->clear();
}

HistogramWidget::~HistogramWidget() = default;

void HistogramWidget::updateHistogram(QVTLPlatform *platform, bool original, CropFrame *region) {
  m_ui->content->setPlatform(platform, original, region);
}

void HistogramWidget::clearHistogram() {
  m_ui->content->clear();
}

void HistogramWidget::setClipping(bool whites, bool blacks) {
  // The boxes are set one after the other, so listeners can see a state in between: from both off
  // to both on, changed arrives as (true, false) and then (true, true).
  m_ui->checkBoxWhites->setChecked(whites);
  m_ui->checkBoxBlacks->setChecked(blacks);
}

Histogram *HistogramWidget::histogram() const {
  return m_ui->content;
}

void HistogramWidget::clippingChanged() {
  emit changed(m_ui->checkBoxWhites->isChecked(), m_ui->checkBoxBlacks->isChecked());
}
