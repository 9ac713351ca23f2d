#pragma once

#include <QFuture>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMetaObject>
#include <QSharedPointer>

#include "document/vtlimage.h"

class ImageLoader;
class OpenFileManager;
class QCloseEvent;
struct VTLRAWParams;

namespace Ui {
class RawEditorWindow;
}

// The RAW editor: develops working copies of camera RAW photos, one at a time, with the RAW panel, and
// on "Open" hands the map from each original to its copy to the opener; Cancel, Esc and the close
// button hand an empty map. Application-modal; it keeps no settings of its own.
class RawEditorWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit RawEditorWindow(QWidget *parent = nullptr);
  ~RawEditorWindow() override;

  // Replaces the content by working copies of the originals and makes the start image's copy current.
  void setImagesToEdit(const QList<SharedVtlImage> &images, const SharedVtlImage &startImage);

  // Once the pending display steps have settled, unloads every copy and deletes the window.
  void releaseWhenSettled();

  OpenFileManager *openFileManager() const { return m_openFileManager; }
  ImageLoader *imageLoader() const { return m_imageLoader; }
  SharedVtlImage currentImage() const { return m_currentImage; }
  SharedVtlImage shownImage() const { return m_shownImage; }
  Ui::RawEditorWindow *form() const { return m_ui; }

signals:
  void closed(QMap<SharedVtlImage, SharedVtlImage> changes);

public slots:
  void setCurrentImage();
  void updateControls(QSharedPointer<VTLRAWParams> params);
  void updateCurrentImageRawSettings();
  void toggleRightToolBar(bool visible);
  void on_actionCopySettings_triggered();
  void on_actionPasteSettings_triggered();

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void connectCurrentImage();
  void disconnectCurrentImage();
  void updateRawImageInfo();
  void setupShortcuts();
  void setupUi();
  void retranslateUi();
  void extendDisplayChain(const QList<SharedVtlImage> &images);
  QFuture<void> showAndLoad(const SharedVtlImage &image);
  void showLoaded(const SharedVtlImage &image);
  void toggleSidePanels();

  Ui::RawEditorWindow *m_ui;
  OpenFileManager *m_openFileManager = nullptr;
  ImageLoader *m_imageLoader = nullptr;
  QFuture<void> m_loadChain;
  SharedVtlImage m_currentImage;
  QList<QMetaObject::Connection> m_currentImageConnections;
  QMap<SharedVtlImage, SharedVtlImage> m_changes;
  SharedVtlImage m_shownImage;
  bool m_accepted = false;
  QSharedPointer<VTLRAWParams> m_copiedRawParams;
};
