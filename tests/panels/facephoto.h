#pragma once

#include <QImage>

#include "document/vtlimage.h"
#include "platform/base/imagebuffer.h"
#include "platform/engine/enginefacerecord.h"
#include "platform/engine/vtlface.h"
#include "tests/support/stubplatform.h"

// A platform that holds a generated 1600 x 1200 photo (800 x 600 preview) with two faces, found by
// the engine on the preview, and serves them as beautification faces in full-resolution pixels: faces
// are replaced by id, added with free ids, and found again on a reset.
class FacePhotoPlatform : public StubPlatform {
public:
  FacePhotoPlatform();

  int getImage(ImageDescriptor *out, bool original, bool fullRes) override;
  int getBeautifyFaces(VTL_FACE **faces, int *count) override;
  int getFaeFaceRects(const EngineFaceRecord **records, int *count) override;
  int setBeautifyFace(const VTL_FACE *face) override;
  int addBeautifyFaces(const VTL_FACE *faces, int count) override;
  int redetectBeautifyFaces() override;
  int getSourceInfo(bool *isRaw, std::string *, std::string *, int *fullWidth, int *fullHeight) override;
  int copyImage(bool original, bool fullRes, ImageBuffer &out) override;

  static constexpr int fullWidth = 1600;
  static constexpr int fullHeight = 1200;
  static constexpr int previewWidth = 800;
  static constexpr int previewHeight = 600;

  // The two faces as the engine measured them on the preview.
  std::vector<EngineFaceRecord> engineFaces;
  std::vector<VTL_FACE> faces;
  // Whether the platform still holds its image: without it no face list can be served.
  bool hasImage = true;

private:
  void ensureSeeded();

  bool m_seeded = false;
  ImageBuffer m_preview;
  ImageBuffer m_full;
};

// The photo over a new platform, shown-ready with its image model; the photo owns the platform.
SharedVtlImage makeFacePhoto(FacePhotoPlatform **platform = nullptr);
