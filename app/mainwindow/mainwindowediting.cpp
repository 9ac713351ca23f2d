/*
 * Carries edits between the window's controls and the current photo in both directions. A change
 * in a panel is merged into a copy of the photo's parameters and handed to the photo, while
 * loading runs the other way and fills the panels from the photo's preset. Slider steps still
 * pending are committed before panels are loaded or detection results are shown, since the values
 * read afterwards depend on them. Copy and paste use one stored parameter set that outlives a
 * change of photo.
 */
#include "app/mainwindow/mainwindow.h"

#include <algorithm>
#include <memory>

#include <QScrollBar>

#include "app/mainwindow/ui_mainwindow.h"
#include "document/cropsettings.h"
#include "document/qvtlplatform.h"
#include "model/qvtlparams.h"
#include "panels/strength/floatingwidget.h"
#include "platform/base/cropframe.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlrawparams.h"
#include "presets/preset.h"
#include "presets/presetmanager.h"
#include "views/quickcorrectaction.h"
#include "widgets/slidercommits.h"

namespace {

// The strength controls and the strength the photo is given both stay within the slider's range.
int clampedStrength(int value) {
  return std::max(0, std::min(value, 200));
}

} // namespace

void MainWindow::panelSettingsChanged(bool moving) {
  auto *panel = dynamic_cast<VTLParamsFill *>(sender());
  if (panel == nullptr || !m_currentImage || !m_currentImage->preset())
    return;
  // The panel writes over a full copy of the current values, so settings belonging to other panels
  // survive. Only a panel with AllLayers scope hands back the whole set; otherwise just the first
  // block goes to the photo.
  QVTLParams params(kParamLayerCount);
  params.copyValues(*m_currentImage->preset()->params());
  panel->fillParams(&params);
  const PushOption option = moving ? MERGEABLE : NEW_STEP;
  if (panel->paramsScope() == VTLParamsFill::Scope::AllLayers)
    m_currentImage->setCorrectionParamsGF(params, QStringLiteral("settings"), option);
  else
    m_currentImage->setCorrectionParams(params.blocks()[0], QStringLiteral("settings"), option);
}

void MainWindow::rawSettingsChanged() {
  if (!m_currentImage)
    return;
  const QSharedPointer<VTLRAWParams> current = m_currentImage->rawParams();
  // A new object is filled, so the photo's present RAW parameters are not altered in place.
  // Starting from their values, or from the defaults when there are none, covers fields the widget
  // does not write.
  QSharedPointer<VTLRAWParams> changed(new VTLRAWParams());
  if (current)
    *changed = *current;
  else
    resetRawParams(*changed);
  m_ui->RawAdjustmentsWidget->writeRawParams(changed);
  m_currentImage->setCorrectionParamsRaw(changed);
}

void MainWindow::on_uberChanged(int value, bool moving) {
  if (!m_currentImage)
    return;
  m_currentImage->setUberValue(clampedStrength(value), moving ? MERGEABLE : NEW_STEP, false);
}

void MainWindow::setStrengthControls(int value) {
  // Limited once here so that the controls below all show the same number: 260 becomes 200 and -5
  // becomes 0.
  value = clampedStrength(value);
  m_ui->strengthWidget->setValue(value);
  m_floatingWidget->setUberStrength(value);
  m_ui->quickCorrectWidget->setQuickCorrectValue(0, value);
  m_ui->pageGridView->setCurrentQuickCorrectValue(QuickCorrectAction::Strength, value);
}

void MainWindow::loadPanels() {
  // A user's step still on its way reaches the photo before the panels show the photo's values.
  SliderCommits::commitPending();
  if (!m_currentImage || !m_currentImage->preset())
    return;
  const QVTLParams *params = m_currentImage->preset()->params();
  QScrollBar *scroll = m_ui->rightToolbarScrollArea->verticalScrollBar();
  // Put back after the panels are filled, so that loading does not leave the toolbar scrolled
  // elsewhere.
  const int position = scroll->value();
  for (VTLParamsFill *panel : m_paramsPanels)
    panel->loadParams(params);
  scroll->setValue(position);
  m_floatingWidget->setLooksStrengthVisible(!params->block(0).outLUT.isNone());
  m_ui->RawAdjustmentsWidget->readRawParams(m_currentImage->rawParams());
}

void MainWindow::doLowResPostApply(SharedVtlImage image) {
  SliderCommits::commitPending();
  if (!image)
    return;
  // Runs before the preset is read, so the panels get the parameters as they stand after the
  // detected strength is applied.
  image->applyDetectedStrength();
  if (!image->preset())
    return;
  const QVTLParams *params = image->preset()->params();
  const VTLDetector *detector = image->detector();
  if (detector == nullptr || !detector->valid)
    return;
  for (VTLParamsFill *panel : m_paramsPanels)
    panel->applyDetection(params, detector);
}

void MainWindow::refreshHistogram() {
  if (!m_currentImage)
    return;
  const CropSettings crop = m_currentImage->cropSettings();
  // An enabled crop with an empty rectangle counts as no crop and passes a null frame.
  if (crop.enabled && !crop.cropRect.isEmpty()) {
    CropFrame frame = crop.toCropFrame();
    m_ui->histogram->updateHistogram(m_currentImage->platform(), false, &frame);
  } else {
    m_ui->histogram->updateHistogram(m_currentImage->platform(), false, nullptr);
  }
}

void MainWindow::on_actionCopySettings_triggered() {
  if (!m_currentImage || !m_currentImage->preset())
    return;
  // Allocated on the first copy and overwritten by later ones, so pasting needs enabling only
  // once. Until then the pointer is null and setCurrentParams returns without a change.
  if (m_copiedParams == nullptr) {
    m_copiedParams = new QVTLParams(kParamLayerCount);
    m_ui->actionPasteSettings->setEnabled(true);
  }
  *m_copiedParams = *m_currentImage->preset()->params();
}

void MainWindow::on_actionPasteSettings_triggered() {
  setCurrentParams(m_copiedParams);
}

void MainWindow::setCurrentParams(const QVTLParams *params) {
  if (!m_currentImage || params == nullptr)
    return;
  // Values that match a known preset select that preset; others are set as plain parameters.
  // Either way the paste is a new step.
  const QSharedPointer<Preset> known = m_presetManager->findPresetByParams(*params);
  if (known)
    m_currentImage->setPreset(known, QStringLiteral("setCurrentParams"), NEW_STEP);
  else
    m_currentImage->setCorrectionParamsGF(*params, QStringLiteral("setCurrentParams"), NEW_STEP);
}
