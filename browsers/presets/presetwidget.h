#pragma once

#include <memory>
#include <string>

#include <QList>
#include <QMetaObject>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class Preset;
class PresetDelegate;
class PresetFile;
class PresetGroup;
class PresetManager;
class PresetModel;
class PresetsFavoritesManager;
class QModelIndex;
class QVTLPlatform;
namespace Ui {
class PresetWidget;
}

// The presets panel: every preset group as a list or as thumbnails of the current photo, with favourites,
// the add-group row, import and export of preset files, and the store and help links. It owns no preset:
// it asks the manager for every change.
class PresetWidget : public QWidget {
  Q_OBJECT

public:
  explicit PresetWidget(QWidget *parent = nullptr);
  ~PresetWidget() override;

  void setThumbnailPhoto(const QString &path, QVTLPlatform *platform);
  void updateSizePolicy();
  void restoreFavorites();
  void saveFavorites();

  PresetModel *model() const { return m_model; }
  PresetsFavoritesManager *favoritesManager() const { return m_favoritesManager; }
  QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }

  // The store and help pages.
  static QString storePageUrl();
  static QString helpPageUrl();

signals:
  void requestActivatePreset(QSharedPointer<Preset> preset);
  void requestAppendPresetGroup(PresetGroup *group);
  void requestCreateNewPreset(PresetGroup *group, QString presetName);
  void requestCreateNewPresetGroup(QString groupName);
  void requestDeletePreset(QSharedPointer<Preset> preset);
  void requestDeleteGroup(PresetGroup *group);
  void appEventGenerated(std::string category, std::string name);
  void appNumEventGenerated(std::string category, std::string name, double value);
  void appTxtEventGenerated(std::string category, std::string name, std::string text);

public slots:
  void setPresetGroups(QList<PresetGroup *> groups);
  void appendPresetGroup(PresetGroup *group);
  void insertPresetGroup(PresetGroup *group, int position);
  void setCurrentPreset(QSharedPointer<Preset> preset);
  void presetGroupAboutToBeRemoved(PresetGroup *group);
  void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
  void setPresetManager(PresetManager *manager);
  void addPresetToFavorites(QSharedPointer<Preset> preset, bool checked);
  void helpButtonClicked();
  void on_thumbnailViewButton_clicked();
  void on_listViewButton_clicked();
  void on_showButton_toggled(bool checked);
  void addPresetGroup();
  void exportPreset();
  void importPreset();
  void addEditPreset();
  void buyPreset();

private:
  // Who a favourite is, kept across a reload of the groups: its group's name, its name and its uid.
  struct FavoriteIdentity {
    QString groupName;
    QString presetName;
    int uid = 0;
  };

  void createPresetMenu();
  void onListCurrentChanged(const QModelIndex &current);
  void onShowToggled(bool checked);
  void updateAddGroupButton(const QString &text);
  void acceptGroupName(const QString &name);
  void appendGroupToManager(PresetGroup *group);

  void importIntoImportedPresets(PresetFile &file);
  bool resolveImportCollisions(PresetFile &file);
  bool resolveNameCollision(const QSharedPointer<Preset> &imported, const QSharedPointer<Preset> &stored,
                            PresetFile &file);
  void renameImportedGroups(PresetFile &file);
  PresetGroup *selectedGroup() const;

  void addFavoriteCopy(const QSharedPointer<Preset> &preset);
  void createFavoritesGroup();
  void removeFromFavorites(const QSharedPointer<Preset> &preset);
  void removeFavoritesGroupWhenEmpty();
  QList<FavoriteIdentity> favoriteIdentities() const;
  QSharedPointer<Preset> findFavoriteSource(const FavoriteIdentity &identity) const;
  void restoreFavoriteIdentities(const QList<FavoriteIdentity> &identities, bool createEmptyGroup);

  std::unique_ptr<Ui::PresetWidget> m_ui;
  PresetModel *m_model = nullptr;
  PresetManager *m_manager = nullptr;
  QSharedPointer<Preset> m_currentPreset;
  PresetsFavoritesManager *m_favoritesManager = nullptr;
  PresetDelegate *m_delegate = nullptr;
  QMetaObject::Connection m_pendingPhoto;
  // Set while the panel itself moves the selection, so that no preset is activated by it.
  bool m_showingCurrent = false;
};
