#pragma once

#include <string>

#include <QList>
#include <QString>
#include <QWidget>

class LookGroup;
class LooksModel;
class QPushButton;
class QVTLPlatform;

// The looks browser of the left bar: the look groups as thumbnails of the current photo.
class LooksViewWidget : public QWidget {
  Q_OBJECT

public:
  explicit LooksViewWidget(QWidget *parent = nullptr);

  void setLookGroups(const QList<LookGroup *> &groups);
  LooksModel *looksModel() const { return m_model; }
  void setThumbnailImage(const QString &filePath, QVTLPlatform *platform);
  QString thumbnailImage() const { return m_thumbnailPath; }
  void loadFavorites() {}
  void saveFavorites() {}
  // Expanding while the panel is open, fixed otherwise.
  void updateSizePolicy();

signals:
  void strengthChanged(int value, bool moving);
  void appEventGenerated(std::string category, std::string name);

private:
  QPushButton *m_header = nullptr;
  LooksModel *m_model = nullptr;
  QString m_thumbnailPath;
};
