#pragma once

#include <QHash>
#include <QRect>

#include "document/sfbfacesmodel.h"
#include "panels/base/generictoolwidget.h"

class QAction;
class QImage;
class QListWidgetItem;

namespace Ui {
class FaceSelectionWidget;
}

// The faces of the current photo inside its crop, as thumbnails: choosing one zooms to it; two
// switches choose which face overlays the views draw; a face that detection missed is added with two
// eye clicks and Apply; Reset Faces detects them anew. Writes no correction parameters.
class FaceSelectionWidget : public GenericToolWidget {
  Q_OBJECT

public:
  explicit FaceSelectionWidget(QWidget *parent = nullptr);
  ~FaceSelectionWidget() override;

  // Borrowed; null unbinds the panel.
  void setModel(SFBFacesModel *model);
  SFBFacesModel *model() const { return m_model; }
  // While the window crops, no face can be added and the cross cursor is not used.
  void setCropMode(bool on);
  void setFaceListEnabled(bool enabled);

  QAction *expandAction() const { return m_expandAction; }

signals:
  // The chosen face's working box in full-resolution pixels of the original.
  void faceSelected(QRect faceRect);
  void faceControlPointsToggled(bool bControlPointsEnabled);
  void fdToggled(bool bEnabled);

private slots:
  void on_manuallyAddFaceButton_clicked();
  void on_faceListWidget_itemSelectionChanged();
  void on_faceListWidget_itemClicked();
  void on_okManuallyFaceAddButton_clicked();
  void on_cancelManuallyFaceAddButton_clicked();
  void on_resetManuallyFaceAddButton_clicked();
  void on_controlPointsCheckBox_toggled(bool bOn);
  void on_fdCheckBox_toggled(bool bOn);
  void helpButtonClicked();
  void groupRadioButtonToggled(bool b);
  void modelFaceAdd(const SFBFace &face);
  void modelFaceUpdate(const SFBFace &face);
  void updateUiControls();

private:
  void rebuildFaceList();
  void updateCreationState();
  // The click instruction while a face is created, the detection note while the detection boxes show.
  void updateInstruction();
  bool sourceImage(QImage &image) const;
  void addFaceItem(const SFBFace &face, const QImage &image);
  void fillFaceItem(QListWidgetItem *item, const SFBFace &face, const QImage &image);
  void setTitleCount(int count);

  Ui::FaceSelectionWidget *ui;
  bool m_facesChanged = false;
  bool m_newFaceHasBothEyes = false;
  SFBFacesModel *m_model = nullptr;
  QHash<int, QListWidgetItem *> m_items;
  bool m_cropMode = false;
  QAction *m_expandAction = nullptr;
  QList<QMetaObject::Connection> m_modelConnections;
};
