#pragma once

#include <QString>

class IVTLPlatform;
class QVTLParams;

// Corrects photo files in place through one full-resolution platform object, the export server's whole
// life long. The platform writes through a temporary file beside the target and renames it into place
// only when complete, so a failed correction leaves the photo as it was.
class PhotoCorrector {
public:
  static constexpr int failure = -1;

  PhotoCorrector();
  ~PhotoCorrector();
  PhotoCorrector(const PhotoCorrector &) = delete;
  PhotoCorrector &operator=(const PhotoCorrector &) = delete;

  bool isReady() const { return m_platform != nullptr; }

  // A photo whose type cannot be written back is written as "<name>.jpg" beside it, but never over an
  // existing file: that is a failure. 0 when the corrected file was written.
  int correct(const QString &path, QVTLParams *params, float quality);

  // The file a correction of this photo writes.
  static QString targetPathFor(const QString &path);

private:
  IVTLPlatform *m_platform = nullptr;
};
