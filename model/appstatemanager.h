#pragma once

#include <QObject>

// The process-wide display switches of the face-selection tool, shared by the face panel, the page grid view
// and the main window. Used from the GUI thread only.
class AppStateManager : public QObject {
  Q_OBJECT

public:
  static AppStateManager *instance();

  // Each setter announces the change, also when the values stay the same.
  void setFaceState(bool selecting, bool controlPointsShown, bool faceRectsShown);
  void setShowFaceRects(bool shown);

  bool showControlPoints() const { return m_controlPointsShown; }
  bool showFaceRects() const { return m_faceRectsShown; }

signals:
  void faceStateChanged();
  void cropStateChanged();

private:
  AppStateManager() = default;

  bool m_selectingFaces = false;
  bool m_controlPointsShown = false;
  bool m_faceRectsShown = false;
};
