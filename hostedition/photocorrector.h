#pragma once

#include <memory>

#include <QString>

class QVTLParams;
class QVTLPlatform;

// Corrects photo files in place through one full-resolution platform facade, the export server's whole
// life long. The platform writes through a temporary file beside the target and renames it into place
// only when complete, so a failed correction leaves the photo as it was.
class PhotoCorrector {
public:
  static constexpr int failure = -1;

  PhotoCorrector();
  ~PhotoCorrector();
  PhotoCorrector(const PhotoCorrector &) = delete;
  PhotoCorrector &operator=(const PhotoCorrector &) = delete;

  // A photo whose type cannot be written back is written as "<name>.jpg" beside it, but never over an
  // existing file: that is a failure. 0 when the corrected file was written.
  int correct(const QString &path, QVTLParams *params, float quality);

private:
  std::unique_ptr<QVTLPlatform> m_platform;
};
