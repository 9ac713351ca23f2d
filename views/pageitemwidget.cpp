/*
 * Builds one cell of the page grid and copies a photo's correction values onto its buttons. A
 * click changes no number here: it leaves as quickCorrectChanged with the mouse button and
 * modifiers, and a new number appears only when one of the setters is called. Reads and writes by
 * type both go through button(), so they agree on which button a type means.
 */
#include "views/pageitemwidget.h"

#include <algorithm>

#include <QFile>

#include "presets/preset.h"
#include "views/imagearea.h"
#include "views/modifierbutton.h"
#include "views/viewresources.h"

#include "ui_pageitemwidget.h"

namespace {

constexpr int kMaxExposure = 150;

} // namespace

PageItemWidget::PageItemWidget(QWidget *parent) : QWidget(parent), m_ui(new Ui::PageItemWidget) {
  qRegisterMetaType<QuickCorrectAction>("QuickCorrectAction");
  m_ui->setupUi(this);
  ensureViewResources();
  QFile sheet(QStringLiteral(":/Style/quickcorrect-styles.css"));
  // If the sheet cannot be opened, the cell simply keeps the style it already has.
  if (sheet.open(QIODevice::ReadOnly))
    setStyleSheet(QString::fromUtf8(sheet.readAll()));
  m_ui->imageArea->setDisplayMode(AbstractImageArea::DISPLAY_SPLIT);

  // QT_TR_NOOP only marks the letters for translation; the tr() call in the loop looks them up at
  // run time.
  const struct {
    ModifierButton *button;
    const char *letter;
    QuickCorrectAction action;
  } buttons[] = {
      {m_ui->strengthButton, QT_TR_NOOP("S"), QuickCorrectAction::Strength},
      {m_ui->exposureButton, QT_TR_NOOP("E"), QuickCorrectAction::Exposure},
      {m_ui->redChannelButton, QT_TR_NOOP("R"), QuickCorrectAction::Red},
      {m_ui->greenChannelButton, QT_TR_NOOP("G"), QuickCorrectAction::Green},
      {m_ui->blueChannelButton, QT_TR_NOOP("B"), QuickCorrectAction::Blue},
  };
  for (const auto &entry : buttons) {
    // arg() replaces the lowest-numbered marker, so "S" gives "S: %2" and the second marker stays
    // in the format.
    entry.button->setFormat(tr("%1: %2").arg(tr(entry.letter)));
    // Copied by value into the lambda, because the table is gone once the constructor returns.
    const QuickCorrectAction action = entry.action;
    connect(entry.button, &ModifierButton::clicked, this,
            [this, action](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
              emit quickCorrectChanged(action, button, modifiers);
            });
  }
}

// Defined here because the header only forward-declares Ui::PageItemWidget, and unique_ptr needs
// the complete type to delete it.
PageItemWidget::~PageItemWidget() = default;

ImageArea *PageItemWidget::imageArea() const {
  return m_ui->imageArea;
}

QWidget *PageItemWidget::quickCorrectButtons() const {
  return m_ui->quickCorrectButtons;
}

ModifierButton *PageItemWidget::button(QuickCorrectAction type) const {
  switch (type) {
  case QuickCorrectAction::Strength:
    return m_ui->strengthButton;
  case QuickCorrectAction::Exposure:
    return m_ui->exposureButton;
  case QuickCorrectAction::Red:
    return m_ui->redChannelButton;
  case QuickCorrectAction::Green:
    return m_ui->greenChannelButton;
  case QuickCorrectAction::Blue:
    return m_ui->blueChannelButton;
  }
  // Reached only by a value outside the enumerators; callers must check for null.
  return nullptr;
}

int PageItemWidget::quickCorrectValue(QuickCorrectAction type) const {
  ModifierButton *target = button(type);
  return target == nullptr ? 0 : target->value().toInt();
}

// Only exposure is limited, and only upwards: 180 is stored as 150, while -20 passes unchanged.
void PageItemWidget::setQuickCorrectValue(QuickCorrectAction type, int value) {
  ModifierButton *target = button(type);
  if (target == nullptr)
    return;
  if (type == QuickCorrectAction::Exposure)
    value = std::min(value, kMaxExposure);
  target->setValue(value);
}

// Missing parts leave their buttons as they were: without uberParams the strength keeps its last
// number, and without a preset so do red, green and blue.
void PageItemWidget::setQuickCorrectValues(SharedVtlImage image) {
  if (image.isNull())
    return;
  if (!image->uberParams().isNull())
    setQuickCorrectValue(QuickCorrectAction::Strength, image->uberParams()->uberStrength);
  setQuickCorrectValue(QuickCorrectAction::Exposure, image->effectiveStrength());
  const QSharedPointer<Preset> preset = image->preset();
  if (preset.isNull())
    return;
  const VTLParams &block = preset->paramsBlock(0);
  setQuickCorrectValue(QuickCorrectAction::Red, block.iDeltaR);
  setQuickCorrectValue(QuickCorrectAction::Green, block.iDeltaG);
  setQuickCorrectValue(QuickCorrectAction::Blue, block.iDeltaB);
}

void PageItemWidget::setQuickCorrectButtonsVisible(bool visible, bool keepSpaceWhenHidden) {
  QSizePolicy policy = m_ui->quickCorrectButtons->sizePolicy();
  // The policy is a copy, so it has to be set back on the widget to take effect.
  policy.setRetainSizeWhenHidden(keepSpaceWhenHidden);
  m_ui->quickCorrectButtons->setSizePolicy(policy);
  m_ui->quickCorrectButtons->setVisible(visible);
}

void PageItemWidget::clearImage() {
  m_ui->imageArea->setVtlImage(SharedVtlImage());
}
