/*
 * Drives cropping, quarter turns and mirroring of one photo. Orientation lives in m_transform and
 * the crop in m_cropRect, as fractions of the photo as shown. Entering crop mode moves the crop to
 * m_savedRect, sets m_cropRect to the whole photo and lets a CropOverlay edit the frame; applying
 * takes the overlay's rectangle, and leaving in another way restores the saved one. Turns and
 * flips change m_transform first, then remap the rectangles and report. A change of photo needs
 * imageWillChange before it and imageChanged after it.
 */
#include "panels/crop/cropwidget.h"

#include <cmath>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QSignalBlocker>

#include "panels/base/panelresources.h"
#include "ui_cropwidget.h"
#include "panels/base/panelwidth.h"
#include "views/imagearea.h"
#include "views/overlays/cropcustomaspectratiodialog.h"
#include "views/overlays/cropoverlay.h"

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerCropResources() {
  Q_INIT_RESOURCE(crop);
}

namespace {

const QString questionOn = QStringLiteral(":/icons/presetviews/question-on.svg");
const QString questionOff = QStringLiteral(":/icons/panels/question-off.svg");
const QString overlayStyleKey = QStringLiteral("CropOverlayStyle");
const QRectF wholePhoto(0.0, 0.0, 1.0, 1.0);

// Equal when the difference times 10^12 does not exceed the smaller magnitude (so 0 equals only 0).
bool nearlyEqual(double a, double b) {
  // The tolerance is relative: 1.6 and 1.6000000000001 differ by 1e-13, which gives 0.1 against
  // 1.6 and counts as equal, while 1.778 does not match 16/9. A NaN equals nothing.
  return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

bool rectsEqual(const QRectF &a, const QRectF &b) {
  return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y()) && nearlyEqual(a.width(), b.width()) &&
         nearlyEqual(a.height(), b.height());
}

// The comparison is exact, so it relies on rotations kept as whole quarter turns; the sign does
// not matter.
bool isQuarterTurn(float rotation) {
  const float r = std::abs(rotation);
  return r == 90.0f || r == 270.0f;
}

ImageTransform makeTransform(bool flipH, bool flipV, double rotation) {
  CropSettings settings;
  settings.flipH = flipH;
  settings.flipV = flipV;
  settings.rotation = rotation;
  return ImageTransform::fromCropSettings(settings);
}

// Position i belongs to combo entry i + 4, so entry 5 is 16:9. Both lookups below rely on this
// order and on the count of 13.
const double fixedRatios[] = {1.6,       16.0 / 9.0, 1.4, 1.25,      4.0 / 3.0, 1.5,  1.0,
                              2.0 / 3.0, 0.75,       0.8, 5.0 / 7.0, 0.5625,    0.625};

} // namespace

CropWidget::CropWidget(QWidget *parent) : GenericToolWidget(parent), m_ui(new Ui::CropWidget) {
  ensurePanelResources();
  registerCropResources();
  m_ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  installWheelFilters();
  // With nothing stored the style is 1, the place of thirdsFrameButton in the guides array below.
  m_overlayStyle = QSettings().value(overlayStyleKey, 1).toInt();

  QFile sheet(QStringLiteral(":/Style/crop-tool-styles.css"));
  if (sheet.open(QIODevice::ReadOnly))
    setStyleSheet(QString::fromUtf8(sheet.readAll()));

  // The hidden reset button keeps its room, so the layout around it does not jump when crop mode
  // starts or ends.
  QSizePolicy keep = m_ui->resetCropButton->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  m_ui->resetCropButton->setSizePolicy(keep);
  m_ui->resetCropButton->hide();
  m_ui->applyCropButton->hide();
  m_ui->startCroppingButton->show();

  setGroupSwitch(m_ui->groupRadioButton);
  addControlGroup({m_ui->cropModeCheckBox, m_ui->startCroppingButton});
  addControlGroup({m_ui->rotateCWButton});
  addControlGroup({m_ui->verticalFlipButton});
  addControlGroup({m_ui->horizontalFlipButton});
  addControlGroup({m_ui->gridFrameButton});
  addControlGroup({m_ui->thirdsFrameButton});
  addControlGroup({m_ui->goldenRatioFrameButton});
  addControlGroup({m_ui->goldenSpiralFrameButton});
  addControlGroup({m_ui->aspectRatioComboBox});

  m_rotateAction = new QAction(this);
  m_rotateAction->setShortcut(QKeySequence(Qt::ALT + Qt::Key_R));
  addAction(m_rotateAction);
  m_hFlipAction = new QAction(this);
  addAction(m_hFlipAction);
  m_vFlipAction = new QAction(this);
  addAction(m_vFlipAction);
  m_startAction = new QAction(this);
  m_startAction->setShortcut(QKeySequence(Qt::Key_C));
  addAction(m_startAction);
  // No key of its own: R belongs to the RAW adjustments panel, and a key bound twice fires neither.
  m_expandAction = new QAction(this);
  bindExpandAction(QStringLiteral("ShowCropTool"), m_expandAction, m_ui->showButton);

  connect(m_ui->groupRadioButton, &QAbstractButton::toggled, this, &CropWidget::groupToggled);
  // The buttons only trigger the actions, so a click and a shortcut run the same code.
  connect(m_ui->rotateCWButton, &QAbstractButton::clicked, m_rotateAction, &QAction::trigger);
  connect(m_ui->verticalFlipButton, &QAbstractButton::clicked, m_vFlipAction, &QAction::trigger);
  connect(m_ui->horizontalFlipButton, &QAbstractButton::clicked, m_hFlipAction, &QAction::trigger);
  connect(m_rotateAction, &QAction::triggered, this, &CropWidget::rotateQuarter);
  connect(m_hFlipAction, &QAction::triggered, this, [this] {
    // The user mirrors the photo as it is seen, but the flips are stored apart from the rotation.
    // At 90 or 270 degrees the axes are swapped: at 0 this toggles flipH and keeps flipV, at 90 it
    // keeps flipH and toggles flipV.
    const bool quarter = isQuarterTurn(m_transform.rotation());
    const QTransform old = m_transform.toQTransform();
    m_transform = makeTransform(m_transform.isFlippedH() != !quarter, m_transform.isFlippedV() != quarter,
                                m_transform.rotation());
    reportTurned(old);
  });
  connect(m_vFlipAction, &QAction::triggered, this, [this] {
    // The reverse of the horizontal case: upright it toggles flipV, after a quarter turn flipH.
    const bool quarter = isQuarterTurn(m_transform.rotation());
    const QTransform old = m_transform.toQTransform();
    m_transform = makeTransform(m_transform.isFlippedH() != quarter, m_transform.isFlippedV() != !quarter,
                                m_transform.rotation());
    reportTurned(old);
  });
  connect(m_startAction, &QAction::triggered, this, [this] {
    // If the group was off, this runs groupToggled first, which sets crop mode to its remembered
    // state; the next call then turns it on and remembers that.
    m_ui->groupRadioButton->setChecked(true);
    setCropMode(true, true);
  });

  QToolButton *guides[] = {m_ui->gridFrameButton, m_ui->thirdsFrameButton, m_ui->goldenRatioFrameButton,
                           m_ui->goldenSpiralFrameButton};
  for (int style = 0; style < 4; ++style) {
    // setChecked does not emit clicked, so marking the stored style here does not write the
    // setting back.
    if (style == m_overlayStyle)
      guides[style]->setChecked(true);
    connect(guides[style], &QAbstractButton::clicked, this, [this, style] { setOverlayStyle(style); });
  }

  m_handler.apply = [this] { m_ui->applyCropButton->click(); };
  // Unticking the box runs its toggled slot, so cancelling counts as the user's choice and clears
  // the remembered mode. The deactivate and activate handlers below pass false and leave that
  // memory alone.
  m_handler.cancel = [this] { m_ui->cropModeCheckBox->setChecked(false); };
  m_handler.deactivate = [this] { setCropMode(false, false); };
  m_handler.activate = [this] { setCropMode(true, false); };
}

CropWidget::~CropWidget() {
  delete m_ui;
  // The manager was handed the address of a member, which must not stay on its stack once the
  // panel is gone.
  if (m_operations != nullptr)
    m_operations->removeHandler(&m_handler);
}

// Entry 0 is the photo's own ratio and entry 2 the same turned: 6000 by 4000 gives 1.5 and 0.667.
// An empty size gives 1 for both, which avoids a division by zero.
double CropWidget::aspectRatioForIndex(int index, QSizeF size) {
  if (index == 0)
    return size.isEmpty() ? 1.0 : size.width() / size.height();
  if (index == 2)
    return size.isEmpty() ? 1.0 : size.height() / size.width();
  if (index >= 4 && index <= 16)
    return fixedRatios[index - 4];
  return -1.0;
}

// The photo's own ratios are tried before the fixed ones, so 1.5 on a 6000 by 4000 photo selects
// entry 0 and not the fixed entry 9.
int CropWidget::indexForAspectRatio(double ratio, QSizeF size) {
  if (nearlyEqual(ratio, size.width() / size.height()))
    return 0;
  if (nearlyEqual(ratio, size.height() / size.width()))
    return 2;
  for (int i = 0; i < 13; ++i)
    if (nearlyEqual(ratio, fixedRatios[i]))
      return i + 4;
  return 1;
}

// Size of the bounding box after turning: 6000 by 4000 becomes 4000 by 6000 after a quarter turn.
QSizeF CropWidget::displayedSize() const {
  return m_transform.toQTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_imageSize))).size();
}

CropSettings CropWidget::currentSettings() const {
  CropSettings settings;
  settings.enabled = m_ui->groupRadioButton->isChecked();
  settings.flipH = m_transform.isFlippedH();
  settings.flipV = m_transform.isFlippedV();
  settings.rotation = static_cast<double>(m_transform.rotation());
  settings.cropRect = m_cropRect;
  return settings;
}

void CropWidget::groupToggled(bool checked) {
  emit requestSettingsChange(currentSettings(), true);
  // Passing false keeps m_rememberedCropMode, so switching the group off ends crop mode and
  // switching it on again resumes it.
  setCropMode(m_rememberedCropMode && checked, false);
  m_ui->helpButton->setIcon(QIcon(checked ? questionOn : questionOff));
}

void CropWidget::setCropMode(bool enabled, bool userTriggered) {
  if (userTriggered)
    m_rememberedCropMode = enabled;
  emit requestCropModeChange(enabled, userTriggered);
  // Without the blocker, setChecked would call the toggled slot, which calls this method again and
  // records the change as the user's.
  const QSignalBlocker blockBox(m_ui->cropModeCheckBox);
  m_ui->cropModeCheckBox->setChecked(enabled);
  m_ui->resetCropButton->setVisible(enabled);
  m_ui->applyCropButton->setVisible(enabled);
  m_ui->startCroppingButton->setVisible(!enabled);

  if (!enabled) {
    // The handler leaves the stack however crop mode ends, so Esc and Ctrl+Return return to the window.
    if (m_operations != nullptr)
      m_operations->removeHandler(&m_handler);
    if (m_overlay == nullptr)
      return;
    m_overlay->hide();
    delete m_overlay;
    m_overlay = nullptr;
    // Leaving without applying brings the earlier crop back and reports it. Applying sets both
    // rectangles equal beforehand, so nothing is restored then.
    if (!rectsEqual(m_cropRect, m_savedRect)) {
      m_cropRect = m_savedRect;
      emit requestSettingsChange(currentSettings(), userTriggered);
    }
    return;
  }

  // With an overlay already up, going on would overwrite m_savedRect with the whole photo and lose
  // the crop.
  if (m_overlay != nullptr || m_imageArea == nullptr)
    return;
  m_savedRect = m_cropRect;
  m_cropRect = wholePhoto;
  emit requestSettingsChange(currentSettings(), false);
  m_overlay = new CropOverlay(m_imageArea);
  m_overlay->setOverlayStyle(m_overlayStyle);
  m_overlay->show();
  const QSizeF shown = displayedSize();
  m_overlay->setMaxCropSize(shown);
  m_overlay->setCropRect(m_savedRect);
  if (m_savedRect.isNull() || rectsEqual(m_savedRect, wholePhoto)) {
    applyAspectRatio(shown);
  } else {
    // Selecting the entry must not run the combo's slot, which would apply the ratio through
    // applyAspectRatio.
    const QSignalBlocker blockCombo(m_ui->aspectRatioComboBox);
    // The ratio has to come from pixels, not fractions: half the width and half the height of 6000
    // by 4000 is 3000 by 2000, a ratio of 1.5 and so entry 0, where the fractions alone would give
    // 1.
    const QRectF pixels(m_savedRect.x() * shown.width(), m_savedRect.y() * shown.height(),
                        m_savedRect.width() * shown.width(), m_savedRect.height() * shown.height());
    const double ratio = pixels.width() / pixels.height();
    const int index = indexForAspectRatio(ratio, shown);
    m_ui->aspectRatioComboBox->setCurrentIndex(index);
    if (index == 1)
      m_overlay->setFreeAspectRatio();
    else
      m_overlay->setAspectRatio(ratio);
  }
  if (m_operations != nullptr)
    m_operations->pushHandler(&m_handler);
}

void CropWidget::applyAspectRatio(QSizeF shown) {
  if (m_overlay == nullptr)
    return;
  const int index = m_ui->aspectRatioComboBox->currentIndex();
  if (index == 1) {
    m_overlay->setFreeAspectRatio();
  } else if (index == 3) {
    CropCustomAspectRatioDialog dialog;
    // A cancelled dialog leaves the overlay's ratio as it was.
    if (dialog.exec() == QDialog::Accepted)
      m_overlay->setAspectRatio(dialog.ratio());
  } else {
    const double ratio = aspectRatioForIndex(index, shown);
    const QRectF pixels = m_overlay->cropRectInPixels();
    // Measured before the ratio is set, so a frame that already has the ratio is not refitted.
    const bool hasRatio = pixels.height() > 0.0 && nearlyEqual(pixels.width() / pixels.height(), ratio);
    m_overlay->setAspectRatio(ratio);
    if (!hasRatio)
      m_overlay->fitCropRectToRatio();
  }
}

void CropWidget::setOverlayStyle(int style) {
  QSettings().setValue(overlayStyleKey, style);
  m_overlayStyle = style;
  if (m_overlay != nullptr)
    m_overlay->setOverlayStyle(style);
}

// Expects m_transform to be the new orientation already. A rectangle goes back through the old
// transform and forward through the new one; the whole photo takes the same way, and its top left
// corner gives the shift back into 0..1. If the turn maps (x, y) to (-y, x), a frame at (0.1, 0.2)
// sized 0.3 by 0.4 lands at (-0.6, 0.1) and, shifted by 1, at (0.4, 0.1) sized 0.4 by 0.3.
void CropWidget::remapCropRects(const QTransform &oldTransform) {
  const QTransform newTransform = m_transform.toQTransform();
  const QTransform back = oldTransform.inverted();
  auto remap = [&](const QRectF &rect) {
    if (rect.isNull())
      return rect;
    const QRectF moved = newTransform.mapRect(back.mapRect(rect));
    const QRectF unit = newTransform.mapRect(back.mapRect(wholePhoto));
    // The intersection trims rounding overshoot, which the bounds check on applying would reject.
    return moved.translated(-unit.topLeft()).intersected(wholePhoto);
  };
  m_cropRect = remap(m_cropRect);
  m_savedRect = remap(m_savedRect);
  if (m_overlay != nullptr) {
    const QRectF frame = remap(m_overlay->cropRect());
    m_overlay->setMaxCropSize(displayedSize());
    m_overlay->setCropRect(frame);
  }
}

void CropWidget::rotateQuarter() {
  const QTransform old = m_transform.toQTransform();
  m_transform.rotate(90.0f);
  reportTurned(old);
}

void CropWidget::reportTurned(const QTransform &oldTransform) {
  remapCropRects(oldTransform);
  // While cropping, the crop in force is the saved one; the whole photo under the overlay is only shown.
  CropSettings settings = currentSettings();
  if (m_overlay != nullptr)
    settings.cropRect = m_savedRect;
  emit requestSettingsChange(settings, true);
}

// Has to run while the old photo's settings are still in place, since ending crop mode may report
// its restored crop. The remembered mode survives for imageChanged.
void CropWidget::imageWillChange() {
  setCropMode(false, false);
}

void CropWidget::imageChanged(const QSize &fullResSize, const CropSettings &settings) {
  m_imageSize = fullResSize;
  setCropSettings(settings);
  // Comes last, because the overlay is sized from m_imageSize and m_transform, both set above.
  setCropMode(m_rememberedCropMode && settings.enabled, false);
}

void CropWidget::setCropSettings(const CropSettings &settings) {
  if (m_ui->cropModeCheckBox->isChecked() && m_overlay != nullptr) {
    // Sent before the panel is blocked: the owner learns that crop mode ends, but the restored old
    // crop that setCropMode would report is held back.
    emit requestCropModeChange(false, false);
    const QSignalBlocker blockAll(this);
    setCropMode(false, false);
  }
  const CropSettings current = currentSettings();
  if (current.enabled == settings.enabled && current.flipH == settings.flipH &&
      current.flipV == settings.flipV && nearlyEqual(current.rotation, settings.rotation) &&
      rectsEqual(current.cropRect, settings.cropRect))
    return;
  // Blocked so that groupToggled does not send the incoming settings back as a change; the group
  // box and the help icon are therefore set by hand.
  const QSignalBlocker blockGroup(m_ui->groupRadioButton);
  m_ui->groupRadioButton->setChecked(settings.enabled);
  m_ui->groupBox->setEnabled(settings.enabled);
  m_ui->helpButton->setIcon(QIcon(settings.enabled ? questionOn : questionOff));
  m_cropRect = settings.cropRect;
  m_transform = makeTransform(settings.flipH, settings.flipV, settings.rotation);
}

// The slots named on_..._... are connected by setupUi through their names, so renaming a control
// or a slot breaks the link.
void CropWidget::on_cropModeCheckBox_toggled(bool checked) {
  setCropMode(checked, true);
}

void CropWidget::on_aspectRatioComboBox_currentIndexChanged(int) {
  // Choosing a ratio outside crop mode starts it. setCropMode then uses the chosen entry if the
  // photo is uncropped, and otherwise selects the entry that fits the existing crop.
  if (!m_ui->cropModeCheckBox->isChecked() || m_overlay == nullptr) {
    setCropMode(true, true);
    return;
  }
  applyAspectRatio(displayedSize());
}

void CropWidget::on_applyCropButton_clicked() {
  if (m_overlay == nullptr) {
    setCropMode(false, true);
    return;
  }
  m_cropRect = m_overlay->cropRect();
  // 0.01f widened to double lies just below 0.01, so a side of exactly one percent passes.
  const double minimum = static_cast<double>(0.01f);
  const bool valid = !m_cropRect.isNull() && wholePhoto.contains(m_cropRect) &&
                     m_cropRect.width() >= minimum && m_cropRect.height() >= minimum;
  if (!valid) {
    m_overlay->resetCrop();
    m_cropRect = m_overlay->cropRect();
    return;
  }
  // Saved before crop mode ends, so setCropMode finds nothing to restore and the new crop is
  // reported once, below.
  m_savedRect = m_cropRect;
  const CropSettings settings = currentSettings();
  setCropMode(false, true);
  emit requestSettingsChange(settings, true);
}

void CropWidget::on_resetCropButton_clicked() {
  if (m_overlay == nullptr)
    return;
  m_overlay->resetCrop();
  m_cropRect = m_overlay->cropRect();
}

void CropWidget::on_startCroppingButton_clicked() {
  setCropMode(true, true);
}

void CropWidget::on_helpButton_clicked() {
  openHelpPage(helpPageUrl(QStringLiteral("cropgroup")));
}

void CropWidget::setImageArea(ImageArea *area) {
  if (area == nullptr && m_overlay != nullptr) {
    delete m_overlay;
    m_overlay = nullptr;
  }
  m_imageArea = area;
  if (area != nullptr && m_overlay != nullptr && m_ui->cropModeCheckBox->isChecked() &&
      m_ui->groupRadioButton->isChecked()) {
    m_overlay->setCropRect(m_savedRect);
    m_overlay->setParent(area);
    // setParent hides a widget, so the overlay has to be shown again in its new area.
    m_overlay->show();
  }
}
