#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "platform/engine/vtlface.h"

class QVTLParams;
class QVTLPlatform;

// Corrects photo files in place through one full-resolution platform facade, which lives as long as the
// corrector. The platform writes through a temporary file beside the target and renames it into place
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
  // The software tag goes into the written file's metadata; the faces are the photo's own. A camera RAW
  // file is refused: this edition has no RAW developer. On failure *reason, when given, says why (without
  // the path).
  int correct(const QString &path, QVTLParams *params, float quality,
              const QString &software = QStringLiteral("VanteloTessaraLR"),
              const QList<VTL_FACE> &faces = QList<VTL_FACE>(), QString *reason = nullptr);

private:
  std::unique_ptr<QVTLPlatform> m_platform;
};
