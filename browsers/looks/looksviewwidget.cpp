/*
 * Joins the looks model, its two views, the favourites and the strength slider in one panel.
 * Whichever view the user picks a look in, the choice goes to the model's current look, and
 * currentLookChanged brings the selections of both views in line through changeCurrentLook. A new
 * photo is passed to the model at once or when the thumbnails are next shown. The slider is
 * enabled when a look is current and the last loaded parameters name an output look, so both
 * loadParams and changeCurrentLook set its state. The choice of view and the open state are kept
 * in QSettings.
 */
#include "browsers/looks/looksviewwidget.h"

#include <QFile>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSettings>

#include "browsers/looks/looksfavoritesmanager.h"
#include "browsers/looks/looksmodel.h"
#include "looks/look.h"
#include "looks/lookgroup.h"
#include "model/qvtlparams.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"
#include "ui_looksviewwidget.h"
#include "widgets/helppage.h"

// Q_INIT_RESOURCE declares its function at the scope of the call, which must not be a namespace.
static void registerBrowserResources() {
  // The help icons the browser shares with the panels, and the view buttons of the preset browser.
  Q_INIT_RESOURCE(panels);
  Q_INIT_RESOURCE(presetviews);
}

namespace {

void ensureBrowserResources() {
  // A function-local static is initialised once, so further panels skip the registration; the
  // comma expression turns the void call into a value.
  static const bool registered = (registerBrowserResources(), true);
  Q_UNUSED(registered)
}

const char *const panelViewKey = "LooksPanelView";
const char *const showPanelKey = "ShowLooksPanel";

} // namespace

LooksViewWidget::LooksViewWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::LooksViewWidget), m_favorites(new LooksFavoritesManager(this)),
      m_model(new LooksModel(this)) {
  // Comes before setupUi, so that icons the form takes from these resources can be found.
  ensureBrowserResources();
  m_ui->setupUi(this);

  QTreeView *list = m_ui->looksTextView;
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setIconSize(QSize(0, 0));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectItems);

  QSettings settings;
  // The click runs on_thumbnailViewButton_clicked or on_listViewButton_clicked, which setupUi has
  // connected by name and which show one view and hide the other. A missing setting reads as 0,
  // the thumbnails.
  if (settings.value(QString::fromLatin1(panelViewKey), 0).toInt() == 0)
    m_ui->thumbnailViewButton->click();
  else
    m_ui->listViewButton->click();

  QFile sheet(QStringLiteral(":/Style/thumbnail-view-styles.css"));
  if (sheet.open(QIODevice::ReadOnly))
    setStyleSheet(QString::fromUtf8(sheet.readAll()));

  m_ui->thumbnailCategoryView->setModel(m_model);

  connect(m_model, &LooksModel::currentLookChanged, this, &LooksViewWidget::changeCurrentLook);
  connect(m_ui->thumbnailCategoryView, &LooksThumbnailCategoryView::lookFavorited, this,
          &LooksViewWidget::addLookToFavorites);
  connect(m_ui->lookStrength, &StrengthWidget::valueChanged, this, &LooksViewWidget::strengthChanged);

  VTLParams defaults;
  setDefaultParams(defaults);
  m_ui->lookStrength->setDefaultValue(defaults.iOutLUTstrength);

  setupLooksMenu();

  connect(m_ui->showButton, &QToolButton::toggled, this, [this](bool open) {
    m_ui->showButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QString::fromLatin1(showPanelKey), open);
  });
  // Set after the connection above, so a change of state also turns the arrow; with no stored
  // value the panel opens.
  m_ui->showButton->setChecked(settings.value(QString::fromLatin1(showPanelKey), true).toBool());
  connect(m_ui->helpButton, &QAbstractButton::clicked, this, &LooksViewWidget::helpButtonClicked);
  m_ui->lookStrength->setLabelText(QStringLiteral("LOOKs"));
}

LooksViewWidget::~LooksViewWidget() {
  delete m_ui;
}

void LooksViewWidget::setupLooksMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("looksMenu"));
  // There is no looks store: the action is kept for the menu's shape but never shown.
  QAction *buy = menu->addAction(tr("Buy More…"));
  buy->setVisible(false);
  m_ui->looksMenuButton->setMenu(menu);
  m_ui->looksMenuButton->setVisible(false);
}

void LooksViewWidget::setLookGroups(const QList<LookGroup *> &groups) {
  m_model->setGroups(groups);
  QTreeView *list = m_ui->looksTextView;
  list->setModel(m_model);
  QItemSelectionModel *selection = list->selectionModel();
  connect(
      selection, &QItemSelectionModel::currentChanged, this,
      [this](const QModelIndex &current) {
        if (LooksModel::lookAt(current))
          m_model->setCurrentLook(current);
      },
      Qt::UniqueConnection);
  // A row can be selected or deselected while it stays the current one, and currentChanged is
  // silent then. Selecting it again makes it the current look, deselecting it takes the look off.
  connect(selection, &QItemSelectionModel::selectionChanged, this,
          [this, selection](const QItemSelection &selected, const QItemSelection &deselected) {
            const QModelIndex current = selection->currentIndex();
            if (selected.contains(current))
              m_model->setCurrentLook(current);
            else if (deselected.contains(current))
              m_model->setCurrentLook(QModelIndex());
          });
}

void LooksViewWidget::changeCurrentLook() {
  // The views' own selection handlers report back here while their selections are brought in line.
  if (m_syncing)
    return;
  m_syncing = true;
  const QModelIndex current = m_model->currentLook();
  // The looks panel may choose the photo's look only after this panel loaded the photo's parameters.
  m_ui->lookStrength->setEnabled(current.isValid() && m_loadedOutputLook);
  const QList<QItemSelectionModel *> selections{m_ui->looksTextView->selectionModel(),
                                                m_ui->thumbnailCategoryView->selectionModel()};
  for (QItemSelectionModel *selection : selections) {
    // The text list has no selection model until setLookGroups gives it the model.
    if (!selection)
      continue;
    if (current.isValid()) {
      selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    } else {
      // Group rows stay selected, and the view's current row stays where it is, since just the
      // selection is changed. That is why the click handler of a tile asks the model which look is
      // chosen.
      for (const QModelIndex &index : selection->selectedIndexes())
        if (index.parent().isValid())
          selection->select(index, QItemSelectionModel::Deselect);
    }
  }
  m_syncing = false;
}

void LooksViewWidget::on_thumbnailViewButton_clicked() {
  m_ui->looksTextView->hide();
  m_ui->thumbnailCategoryView->show();
  QSettings().setValue(QString::fromLatin1(panelViewKey), 0);
}

void LooksViewWidget::on_listViewButton_clicked() {
  m_ui->thumbnailCategoryView->hide();
  m_ui->looksTextView->show();
  QSettings().setValue(QString::fromLatin1(panelViewKey), 1);
}

void LooksViewWidget::on_showButton_toggled(bool) {
  updateSizePolicy();
}

// Only the vertical policy changes: the stretch the window gives the panel stays, so the panel keeps its
// share of the bar beside the presets panel.
void LooksViewWidget::updateSizePolicy() {
  QSizePolicy policy = sizePolicy();
  policy.setVerticalPolicy(m_ui->showButton->isChecked() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
  setSizePolicy(policy);
}

void LooksViewWidget::helpButtonClicked() {
  openHelpPage(helpPageUrl(QStringLiteral("looksgroup")));
}

void LooksViewWidget::groupRadioButtonToggled(bool toggle) {
  m_ui->helpButton->setIcon(QIcon(toggle ? QStringLiteral(":/icons/presetviews/question-on.svg")
                                         : QStringLiteral(":/icons/panels/question-off.svg")));
}

void LooksViewWidget::addLookToFavorites(Look *look, bool checked) {
  m_favorites->setLookFavorite(m_model, look, checked);
}

// Belongs after setLookGroups: LooksModel::setGroups clears the rows, and a favourites group
// missing from its list would go with them.
void LooksViewWidget::loadFavorites() {
  QSettings settings;
  m_favorites->loadFavorites(settings, m_model);
}

void LooksViewWidget::saveFavorites() {
  QSettings settings;
  m_favorites->saveFavorites(settings);
}

void LooksViewWidget::setThumbnailImage(const QString &filePath, QVTLPlatform *platform) {
  LooksThumbnailCategoryView *view = m_ui->thumbnailCategoryView;
  // Drops a photo still waiting from an earlier call: with photo A and then photo B set while the
  // view is hidden, B alone is rendered on showing.
  disconnect(m_deferredPhoto);
  if (view->isVisible()) {
    m_model->setThumbnailImage(filePath, platform);
    return;
  }
  // Runs once, as the handler cuts its own connection. The platform is held as a plain pointer, so
  // it must live until then.
  m_deferredPhoto = connect(view, &ThumbnailCategoryView::shown, this, [this, filePath, platform]() {
    disconnect(m_deferredPhoto);
    m_model->setThumbnailImage(filePath, platform);
  });
}

void LooksViewWidget::fillParams(QVTLParams *params) {
  if (params && params->count() > 0)
    params->block(0).iOutLUTstrength = m_ui->lookStrength->value();
}

// Without parameters the slider is disabled and keeps its value. Otherwise the flag is stored
// first, because changeCurrentLook reads it too: for a photo with an output look but no current
// look, the slider stays disabled until a look becomes current.
void LooksViewWidget::loadParams(const QVTLParams *params) {
  if (!params || params->count() == 0) {
    m_loadedOutputLook = false;
    m_ui->lookStrength->setEnabled(false);
    return;
  }
  const VTLParams &layer = params->block(0);
  m_loadedOutputLook = !layer.outLUT.isNone();
  m_ui->lookStrength->setEnabled(m_model->currentLook().isValid() && m_loadedOutputLook);
  m_ui->lookStrength->setValue(layer.iOutLUTstrength);
}
