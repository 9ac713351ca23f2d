/*
 * Keeps a thumbnail list, a set of creation buttons and two overlay switches in step with a
 * borrowed SFBFacesModel and the shared AppStateManager. Model signals drive the list: a full
 * rebuild, or the adding or refilling of one item, looked up by face id in m_items. Button clicks
 * go to the model, and its signals lead back to updateCreationState, which derives button
 * visibility and the cross cursor from the current state. The overlay switches write to
 * AppStateManager and are read back in updateUiControls, with this panel's signals blocked to
 * break the loop.
 */
#include "panels/beautify/faceselectionwidget.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>

#include "document/qvtlplatform.h"
#include "model/appstatemanager.h"
#include "panels/base/panelwidth.h"
#include "panels/beautify/beautifyresources.h"
#include "panels/beautify/panelnotices.h"
#include "ui_faceselectionwidget.h"

namespace {

// Key of the text entry that carries the original's full width along with the image, from
// sourceImage to fillFaceItem.
const char *const fullWidthKey = "fullWidth";

QRect boxOf(const VTL_FACE &face) {
  return QRect(face.x, face.y, face.width, face.height);
}

// Looks only at the top of the application's override cursor stack. The panel keeps no flag of its
// own, so any cross-shaped override counts as its cursor.
bool crossCursorShown() {
  const QCursor *cursor = QApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::CrossCursor;
}

} // namespace

FaceSelectionWidget::FaceSelectionWidget(QWidget *parent)
    : GenericToolWidget(parent), ui(new Ui::FaceSelectionWidget) {
  ensureBeautifyResources();
  // This also connects the on_..._... slots by object and signal name, so renaming a widget in the
  // form or a slot here breaks the link without a compile error.
  ui->setupUi(this);
  setFixedWidth(kPanelWidth);
  installWheelFilters();
  setGroupSwitch(ui->faceRadioButton);
  addControlGroup({ui->faceListWidget});
  addControlGroup({ui->controlPointsCheckBox});
  addControlGroup({ui->manuallyAddFaceButton});
  addControlGroup({ui->fdCheckBox});
  ui->manuallyAddFaceButton->setIcon(QIcon(QStringLiteral(":/icons/beautify/face-add.svg")));
  ui->resetManuallyFaceAddButton->setIcon(QIcon(QStringLiteral(":/icons/beautify/face-reset.svg")));
  for (QToolButton *button : {ui->manuallyAddFaceButton, ui->resetManuallyFaceAddButton}) {
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(12, 12));
  }
  ui->faceListWidget->setContentsMargins(0, 0, 0, 0);
  ui->faceListWidget->setSpacing(2);

  m_expandAction = new QAction(this);
  m_expandAction->setShortcut(QKeySequence(Qt::Key_A));
  m_expandAction->setShortcutContext(Qt::WindowShortcut);
  bindExpandAction(QStringLiteral("ShowFaceSelectionTool"), m_expandAction, ui->showButton);

  // Switching the group off while the model has faces runs this handler twice: setChecked(true)
  // re-enters it with b true, which announces the control points again and sets the help icon. The
  // outer call then returns, so it cannot put the "off" icon over that.
  connect(ui->faceRadioButton, &QAbstractButton::toggled, this, [this](bool b) {
    emit faceControlPointsToggled(b && ui->controlPointsCheckBox->isChecked());
    // The group stays on while the photo shows faces.
    if (!b && m_model != nullptr && !m_model->faces().isEmpty()) {
      ui->faceRadioButton->setChecked(true);
      return;
    }
    groupRadioButtonToggled(b);
  });
  // No model is bound yet, so this hides Apply and Cancel and disables adding until setModel
  // supplies one.
  updateCreationState();
  connect(ui->helpButton, &QAbstractButton::clicked, this, &FaceSelectionWidget::helpButtonClicked);
  connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this,
          &FaceSelectionWidget::updateUiControls);
  setTitleCount(0);
}

FaceSelectionWidget::~FaceSelectionWidget() {
  // The cross cursor belongs to a creation on this panel; it must not outlive it.
  if (crossCursorShown())
    QApplication::restoreOverrideCursor();
  delete ui;
}

// Moves the panel from one model to another, or to none. The stored handles cut exactly the links
// made here, including the lambda on destroyed, which could not be named in a disconnect call. The
// list is rebuilt before the null check so that unbinding also empties it.
void FaceSelectionWidget::setModel(SFBFacesModel *model) {
  for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
    disconnect(connection);
  m_modelConnections.clear();
  m_model = model;
  updateCreationState();
  ui->faceListWidget->clearSelection();
  rebuildFaceList();
  if (model == nullptr)
    return;
  m_modelConnections << connect(model, &SFBFacesModel::requestFacelistChange, this,
                                &FaceSelectionWidget::rebuildFaceList);
  m_modelConnections << connect(model, &SFBFacesModel::requestFaceAdd, this,
                                &FaceSelectionWidget::modelFaceAdd);
  m_modelConnections << connect(model, &SFBFacesModel::requestFaceChange, this,
                                &FaceSelectionWidget::modelFaceUpdate);
  m_modelConnections << connect(model, &SFBFacesModel::requestFaceCreationChange, this,
                                &FaceSelectionWidget::updateCreationState);
  // A model that goes with its photo leaves nothing behind to call.
  m_modelConnections << connect(model, &QObject::destroyed, this, [this] {
    // The pointer must be cleared first: destroyed is emitted from the QObject destructor, when
    // the SFBFacesModel part is already gone, and both updates below would otherwise query it.
    m_model = nullptr;
    m_modelConnections.clear();
    updateCreationState();
    rebuildFaceList();
  });
}

void FaceSelectionWidget::setTitleCount(int count) {
  ui->faceRadioButton->setText(tr("FACE SELECTION (%1 found)").arg(count));
}

// Fetches the picture the thumbnails are cut from and tags it with the original's width. The
// platform calls report success as 0. On failure the caller's image is left untouched; an unknown
// full width alone is no failure, as the picture's own width then stands in and gives a scale of
// 1.
bool FaceSelectionWidget::sourceImage(QImage &image) const {
  QVTLPlatform *platform = m_model != nullptr ? m_model->platform() : nullptr;
  if (platform == nullptr)
    return false;
  QImage source;
  if (platform->image(&source, true, true) != 0 || source.isNull())
    return false;
  int fullWidth = 0;
  if (platform->sourceInfo(nullptr, nullptr, nullptr, &fullWidth, nullptr) != 0 || fullWidth <= 0)
    fullWidth = source.width();
  source.setText(QLatin1String(fullWidthKey), QString::number(fullWidth));
  image = source;
  return true;
}

// Clearing the list widget deletes its items, so m_items has to be emptied with it or it would
// hold dangling pointers. The image is fetched once and shared by all thumbnails of the rebuild.
void FaceSelectionWidget::rebuildFaceList() {
  ui->faceListWidget->clear();
  m_items.clear();
  // The placeholder is a little wider than the list: a scroll bar for it would only cover its text.
  ui->faceListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (m_model == nullptr) {
    setTitleCount(0);
    return;
  }
  QImage image;
  if (!sourceImage(image))
    return;
  // A face under creation is not listed or counted until it is accepted.
  QList<SFBFace> listed;
  for (const SFBFace &face : m_model->faces())
    if (face.isConfirmed)
      listed.append(face);
  setTitleCount(listed.size());
  if (listed.isEmpty()) {
    // Given the list as parent, the item is inserted at once. It is not entered in m_items, so an
    // empty m_items can mean that the placeholder is showing; modelFaceAdd relies on this.
    auto *placeholder = new QListWidgetItem(QIcon(QStringLiteral(":/icons/beautify/face-none.svg")),
                                            tr("No faces detected"), ui->faceListWidget);
    placeholder->setTextAlignment(Qt::AlignCenter);
    placeholder->setSizeHint(QSize(280, 92));
    // Without ItemIsSelectable the placeholder cannot be selected like a face.
    placeholder->setFlags(Qt::ItemIsEnabled);
    ui->faceListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return;
  }
  ui->faceRadioButton->setChecked(true);
  for (const SFBFace &face : qAsConst(listed))
    addFaceItem(face, image);
}

void FaceSelectionWidget::addFaceItem(const SFBFace &face, const QImage &image) {
  // The list widget owns the item; m_items only borrows the pointer so that a later change to this
  // face finds it.
  auto *item = new QListWidgetItem(ui->faceListWidget);
  m_items.insert(face.id, item);
  fillFaceItem(item, face, image);
}

// Face records are in pixels of the original while the image may be smaller, so the box is scaled
// before cutting. With an image 1500 wide and a full width of 6000 the scale is 0.25, and a box at
// x 2000 with width 800 is cut at x 500 with width 200.
void FaceSelectionWidget::fillFaceItem(QListWidgetItem *item, const SFBFace &face, const QImage &image) {
  const float fullWidth = image.text(QLatin1String(fullWidthKey)).toFloat();
  const float scale = fullWidth > 0.0f ? static_cast<float>(image.width()) / fullWidth : 1.0f;
  // During an edit the thumbnail keeps to the last committed box instead of following the
  // unfinished one.
  const VTL_FACE &record = face.isEditing ? face.committedFace : face.face;
  const QRect cut(static_cast<int>(std::lround(record.x * scale)),
                  static_cast<int>(std::lround(record.y * scale)),
                  static_cast<int>(std::lround(record.width * scale)),
                  static_cast<int>(std::lround(record.height * scale)));
  // Cut at the screen's pixel ratio, so that a high-density screen shows the face pixel for pixel.
  const qreal ratio = devicePixelRatioF();
  QImage thumbnail =
      image.copy(cut).scaled(QSize(80, 80) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // At a ratio of 2 the cut is scaled to fit 160 x 160 pixels; this makes it count as 80 x 80 in
  // layout units instead of twice the intended size.
  thumbnail.setDevicePixelRatio(ratio);
  const QPixmap pixmap = QPixmap::fromImage(thumbnail);
  QIcon icon;
  icon.addPixmap(pixmap, QIcon::Normal);
  // Supplying the same pixmap for the selected state keeps Qt from tinting the face in a selected
  // row.
  icon.addPixmap(pixmap, QIcon::Selected);
  item->setIcon(icon);
  item->setSizeHint(QSize(92, 88));
  // The selection handler reads this id back; an item without it is taken for the placeholder.
  item->setData(Qt::UserRole, face.id);
}

// An unconfirmed face is the one being created: only its eye state is noted, which decides whether
// Apply is enabled. A confirmed face joins the list, and the first one clears the placeholder out
// of its way.
void FaceSelectionWidget::modelFaceAdd(const SFBFace &face) {
  if (!face.isConfirmed) {
    m_newFaceHasBothEyes = face.hasBothEyes();
  } else {
    if (m_items.isEmpty())
      ui->faceListWidget->clear();
    QImage image;
    if (sourceImage(image)) {
      addFaceItem(face, image);
      setTitleCount(m_items.size());
      m_facesChanged = true;
    }
  }
  updateCreationState();
}

// A listed face is redrawn once its edit is over; changes during the edit leave its thumbnail
// alone. Otherwise only the face under creation matters, since its second eye enables Apply.
void FaceSelectionWidget::modelFaceUpdate(const SFBFace &face) {
  QListWidgetItem *item = m_items.value(face.id, nullptr);
  if (!face.isEditing && item != nullptr) {
    QImage image;
    if (sourceImage(image)) {
      fillFaceItem(item, face, image);
      m_facesChanged = true;
    }
    updateCreationState();
  } else if (m_model != nullptr && face.id == m_model->creatingFaceId()) {
    m_newFaceHasBothEyes = face.hasBothEyes();
    updateCreationState();
  }
}

// Can be called at any time and any number of times, as it works everything out afresh. Creation
// swaps Add and Reset for Cancel and Apply; crop mode leaves the buttons visible but disables Add,
// Cancel and Apply.
void FaceSelectionWidget::updateCreationState() {
  const bool creating = m_model != nullptr && m_model->isCreatingFace();
  const bool usable = m_model != nullptr && !m_cropMode;
  ui->cancelManuallyFaceAddButton->setVisible(creating);
  ui->okManuallyFaceAddButton->setVisible(creating);
  updateInstruction();
  ui->manuallyAddFaceButton->setVisible(!creating);
  ui->resetManuallyFaceAddButton->setVisible(!creating && m_facesChanged);
  ui->manuallyAddFaceButton->setEnabled(usable);
  ui->cancelManuallyFaceAddButton->setEnabled(usable);
  ui->okManuallyFaceAddButton->setEnabled(usable && m_newFaceHasBothEyes);
  ui->resetManuallyFaceAddButton->setEnabled(m_model != nullptr);
  if (creating && !m_cropMode) {
    // Override cursors form a stack, so a second set without this check would need a second
    // restore and leave the cross behind.
    if (!crossCursorShown())
      QApplication::setOverrideCursor(Qt::CrossCursor);
  } else if (crossCursorShown()) {
    QApplication::restoreOverrideCursor();
  }
}

void FaceSelectionWidget::on_manuallyAddFaceButton_clicked() {
  if (m_model == nullptr)
    return;
  ui->controlPointsCheckBox->setChecked(true);
  // Cleared before the creation starts, so that updates arriving during the call find Apply
  // disabled and not the result of an earlier face.
  m_newFaceHasBothEyes = false;
  m_model->startFaceCreation();
}

void FaceSelectionWidget::on_faceListWidget_itemSelectionChanged() {
  if (m_model == nullptr)
    return;
  const QListWidgetItem *item = ui->faceListWidget->currentItem();
  if (item == nullptr)
    return;
  const QVariant id = item->data(Qt::UserRole);
  // The placeholder carries no face.
  if (!id.isValid())
    return;
  // Looked up anew by id, so the box sent out is the model's present one and an id it no longer
  // knows is ignored.
  const SFBFace face = m_model->face(id.toInt());
  if (face.isNull())
    return;
  emit faceSelected(boxOf(face.face));
}

// Clicking the face that is already selected changes no selection, so the click itself has to send
// the box again.
void FaceSelectionWidget::on_faceListWidget_itemClicked() {
  on_faceListWidget_itemSelectionChanged();
}

void FaceSelectionWidget::on_okManuallyFaceAddButton_clicked() {
  if (m_model == nullptr)
    return;
  m_model->endFaceCreation(m_model->creatingFaceId(), true);
  ui->controlPointsCheckBox->setChecked(true);
}

void FaceSelectionWidget::on_cancelManuallyFaceAddButton_clicked() {
  if (m_model != nullptr)
    m_model->endFaceCreation(m_model->creatingFaceId(), false);
}

void FaceSelectionWidget::on_resetManuallyFaceAddButton_clicked() {
  if (m_model == nullptr)
    return;
  m_model->resetFaces();
  // Cleared after the reset, because faces reported during that call could set it again through
  // modelFaceAdd.
  m_facesChanged = false;
  updateCreationState();
}

// Blocking the panel's signals does not block those of its checkboxes, so this slot still runs
// when updateUiControls sets them; the check keeps it from writing the state back. Each of the two
// switches passes false for the other, so switching one on switches the other off.
void FaceSelectionWidget::on_controlPointsCheckBox_toggled(bool bOn) {
  if (signalsBlocked())
    return;
  AppStateManager::instance()->setFaceState(true, bOn, false);
}

void FaceSelectionWidget::on_fdCheckBox_toggled(bool bOn) {
  if (signalsBlocked())
    return;
  AppStateManager::instance()->setFaceState(true, false, bOn);
}

void FaceSelectionWidget::updateUiControls() {
  // The former state is kept and restored, so a caller that had already blocked the signals finds
  // them still blocked.
  const bool wasBlocked = blockSignals(true);
  const AppStateManager *state = AppStateManager::instance();
  const bool faceRects = state->showFaceRects();
  ui->instructionLabel->setText(
      faceRects ? tr("<html><head/><body><p><br>Shows the faces and eyes found by the "
                     "automatic face detection.</p></body></html>")
                : tr("<html><head/><body><p><br>Click the left eye, then the right eye in "
                     "a face that was not automatically detected.</p></body></html>"));
  ui->controlPointsCheckBox->setChecked(state->showControlPoints());
  ui->fdCheckBox->setChecked(faceRects);
  updateInstruction();
  blockSignals(wasBlocked);
}

void FaceSelectionWidget::updateInstruction() {
  const bool creating = m_model != nullptr && m_model->isCreatingFace();
  ui->instructionLabel->setVisible(creating || AppStateManager::instance()->showFaceRects());
}

// Entering crop mode during a creation takes the cross cursor away without ending the creation;
// leaving it brings the cursor back.
void FaceSelectionWidget::setCropMode(bool on) {
  m_cropMode = on;
  updateCreationState();
}

void FaceSelectionWidget::setFaceListEnabled(bool enabled) {
  ui->faceListWidget->setEnabled(enabled);
}

void FaceSelectionWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("faceselectiongroup")));
}

void FaceSelectionWidget::groupRadioButtonToggled(bool b) {
  showHelpIcon(ui->helpButton, b);
}
