#pragma once

#include <string>

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/vtlparamsfill.h"

class Look;
class LookGroup;
class LooksFavoritesManager;
class LooksModel;
class QVTLPlatform;

namespace Ui {
class LooksViewWidget;
}

// The looks browser: every look group as a text list or as a grid of thumbnails of the current photo,
// the favourite looks, and a strength slider forwarded to the looks tool panel.
class LooksViewWidget : public QWidget, public VTLParamsFill {
  Q_OBJECT
  Q_INTERFACES(VTLParamsFill)

public:
  explicit LooksViewWidget(QWidget *parent = nullptr);
  ~LooksViewWidget() override;

  void setLookGroups(const QList<LookGroup *> &groups);
  LooksModel *looksModel() const { return m_model; }
  LooksFavoritesManager *favoritesManager() const { return m_favorites; }
  // At once while the thumbnails are shown, else for the last photo given once they are.
  void setThumbnailImage(const QString &filePath, QVTLPlatform *platform);
  void loadFavorites();
  void saveFavorites();
  // Expanding while the panel is open, fixed otherwise.
  void updateSizePolicy();

  void fillParams(QVTLParams *params) override;
  void loadParams(const QVTLParams *params) override;

signals:
  void appEventGenerated(std::string category, std::string name);
  void strengthChanged(int value, bool moving);

public slots:
  void changeCurrentLook();
  void helpButtonClicked();
  void groupRadioButtonToggled(bool toggle);
  void addLookToFavorites(Look *look, bool checked);

private slots:
  void on_thumbnailViewButton_clicked();
  void on_listViewButton_clicked();
  void on_showButton_toggled(bool checked);

private:
  void setupLooksMenu();

  Ui::LooksViewWidget *m_ui;
  LooksFavoritesManager *m_favorites;
  LooksModel *m_model;
  QMetaObject::Connection m_deferredPhoto;
  bool m_syncing = false;
  // The photo's parameters last loaded name an output look: the strength applies once a look is current.
  bool m_loadedOutputLook = false;
};
