/*
 * Keeps the one process-wide set of display switches; the setters store before they emit, so a
 * slot that reads them back gets the new values.
 */
#include "model/appstatemanager.h"

AppStateManager *AppStateManager::instance() {
  static AppStateManager manager;
  return &manager;
}

void AppStateManager::setFaceState(bool selecting, bool controlPointsShown, bool faceRectsShown) {
  m_selectingFaces = selecting;
  m_controlPointsShown = controlPointsShown;
  m_faceRectsShown = faceRectsShown;
  emit faceStateChanged();
}

void AppStateManager::setShowFaceRects(bool shown) {
  m_faceRectsShown = shown;
  emit faceStateChanged();
}
