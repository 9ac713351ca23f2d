#pragma once

#include <memory>

#include <QSharedPointer>
#include <QWidget>

class FilmStripThumbsCache;
class OpenFileManager;
class QListView;
class QStandardItemModel;
class QTimer;

namespace Ui {
class FilmStripWidget;
}

// The row of thumbnails of every open photo: shows the current one, selects on a click, scrolls with its
// arrows, folds away with its toggle or Shift+Space, and reports the cells in view so they are preloaded.
class FilmStripWidget : public QWidget {
  Q_OBJECT

public:
  explicit FilmStripWidget(QWidget *parent = nullptr);
  ~FilmStripWidget() override;

  void setOpenFileManager(OpenFileManager *manager);
  void setStripVisible(bool visible);
  bool isStripVisible() const;

  QListView *listView() const;
  QSharedPointer<FilmStripThumbsCache> thumbsCache() const { return m_cache; }

public slots:
  void centerScrollList(int index);
  bool isIndexVisible(int index);
  bool shouldProcess(QString filePath, int index);
  void onThumbUpdated(QString filePath = QString());
  void setNavigationsButtonsVisibility();
  void onFilmStripToggleChecked(bool checked);

private:
  void installToggleShortcut();
  void rebuildModel(OpenFileManager *manager);
  void visibleRange(int *first, int *last) const;
  void reportVisibleRange();

  std::unique_ptr<Ui::FilmStripWidget> m_ui;
  QSharedPointer<FilmStripThumbsCache> m_cache;
  QTimer *m_visibleRangeTimer = nullptr;
  QStandardItemModel *m_model = nullptr;
  OpenFileManager *m_manager = nullptr;
};
