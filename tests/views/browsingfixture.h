#pragma once

#include <atomic>
#include <memory>

#include <QMutex>
#include <QSet>
#include <QString>

#include "document/qvtlplatform.h"
#include "tests/views/viewfixture.h"

// What the thumbnail platforms of one test share: how many files they were asked to read, and which.
struct ThumbnailLog {
  std::atomic<int> reads{0};
  bool fail = false;
  int grey = 60;
  QMutex mutex;
  QSet<QString> paths;
};

// Renders every file's thumbnail as a flat grey 4:3 picture and logs the read.
class FakeThumbnailPlatform : public FakeViewPlatform {
public:
  explicit FakeThumbnailPlatform(std::shared_ptr<ThumbnailLog> log) : m_log(std::move(log)) {}
  int loadThumbnail(const char *path, int side, ImageDescriptor *out, int *orientation, void *) override;

private:
  std::shared_ptr<ThumbnailLog> m_log;
};

// A facade factory for the film strip's jobs over the fake above.
inline auto thumbnailPlatforms(const std::shared_ptr<ThumbnailLog> &log) {
  return [log]() -> QVTLPlatform * {
    return new QVTLPlatform(static_cast<IVTLPlatform *>(new FakeThumbnailPlatform(log)));
  };
}

// Fixed bins, or a failure, for the histogram.
class FakeHistogramPlatform : public FakeViewPlatform {
public:
  std::uint8_t bins[4][256] = {};
  int result = 0;
  int getHistograms(std::uint8_t out[4][256], const CropFrame *, bool, int) override;
};
