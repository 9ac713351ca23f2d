/*
 * Checks that the two halves of the side-by-side view show the same photo point at the same
 * offset. A bright marker is painted at one photo point into the original and corrected buffers,
 * the pair is zoomed and moved through one half or as a whole, and the marker is then located in
 * each half of a grab. Comparing rendered pixels also catches halves that agree on their numbers
 * but draw a pixel apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPointF>

#include "tests/views/viewevents.h"
#include "tests/views/viewfixture.h"
#include "views/doubleimagearea.h"
#include "views/singleimagearea.h"

namespace {

const QSize kFull(2000, 1500);
const QSize kPreview(1200, 900);
// A 4 x 4 white square on a one-pixel grid, in full-resolution pixels.
const QPoint kMarker(1013, 707);
constexpr int kMarkerSize = 4;

// Both photos with the marker and the grid at the same photo points, in every buffer's own scale.
SharedVtlImage makeMarkedImage() {
  ViewImageSpec spec;
  spec.fullSize = kFull;
  spec.previewSize = kPreview;
  spec.fullBufferSize = kFull;
  FakeViewPlatform *fake = nullptr;
  SharedVtlImage image = makeViewImage(spec, &fake);
  // Even slots hold the preview size and odd ones the full size; the first two are the original,
  // the last two the corrected photo. In a preview the scale is 1200 / 2000 = 0.6, so the marker
  // starts at (607, 424) and is 2 pixels wide.
  for (int slot = 0; slot < 4; ++slot) {
    const QSize size = slot % 2 == 0 ? kPreview : kFull;
    const double sx = static_cast<double>(size.width()) / kFull.width();
    const double sy = static_cast<double>(size.height()) / kFull.height();
    const QRect dot(QPoint(static_cast<int>(kMarker.x() * sx), static_cast<int>(kMarker.y() * sy)),
                    QSize(std::max(1, static_cast<int>(kMarkerSize * sx)),
                          std::max(1, static_cast<int>(kMarkerSize * sy))));
    const QRgb background = slot < 2 ? qRgb(40, 40, 40) : qRgb(70, 60, 50);
    fake->fill(slot, size.width(), size.height(), [&](int x, int y) {
      if (dot.contains(x, y))
        return qRgb(255, 255, 255);
      const bool line = static_cast<int>(x / sx) % 10 == 0 || static_cast<int>(y / sy) % 10 == 0;
      return line ? qRgb(110, 110, 110) : background;
    });
  }
  image->setImages(VtlImage::LOWRES_ORIGINAL | VtlImage::FULLRES_ORIGINAL | VtlImage::LOWRES_CORRECTED |
                   VtlImage::FULLRES_CORRECTED);
  return image;
}

// Brightness-weighted centre of the marker in one half of a grab, from that half's own corner.
QPointF markerIn(const QImage &grab, const QRect &half) {
  double sum = 0.0;
  QPointF weighted;
  for (int y = half.top(); y <= half.bottom(); ++y) {
    for (int x = half.left(); x <= half.right(); ++x) {
      // Grid lines have a grey of 110 and the backgrounds are darker, so subtracting 160 leaves
      // them no weight. Weighting by brightness gives the centre in fractions of a pixel when
      // scaling blurs the marker's edges.
      const double weight = std::max(0, qGray(grab.pixel(x, y)) - 160);
      sum += weight;
      weighted += weight * QPointF(x - half.left(), y - half.top());
    }
  }
  return sum > 0.0 ? weighted / sum : QPointF(-1.0, -1.0);
}

class SideBySideAlignment : public ::testing::Test {
protected:
  // Every call builds a new pair, so no zoom or scroll position carries over from one case to the
  // next.
  void show(int width) {
    pair = std::make_unique<DoubleImageArea>();
    pair->resize(width, 500);
    pair->show();
    QApplication::processEvents();
    image = makeMarkedImage();
    pair->setVtlImage(image);
    QApplication::processEvents();
  }

  // The marker's place in the left and in the right half.
  std::pair<QPointF, QPointF> markers() {
    QApplication::processEvents();
    const QImage grab = pair->grab().toImage();
    return {markerIn(grab, pair->leftView()->geometry()), markerIn(grab, pair->rightView()->geometry())};
  }

  std::unique_ptr<DoubleImageArea> pair;
  SharedVtlImage image;
};

struct AlignmentCase {
  const char *name;
  int width;
  float zoom;
  QPointF centre;
  bool rightLeads;
  double tolerance;
};

} // namespace

// Only the leading half is zoomed and centred; the other has to follow. At zoom 1 nothing is
// resampled, so the offsets have to agree to 0.01, while other zooms are allowed one pixel. Odd
// widths can't be split evenly between the halves.
TEST_F(SideBySideAlignment, APhotoPointLandsAtTheSameOffsetInBothHalves) {
  const AlignmentCase cases[] = {
      {"zoom 1", 1200, 1.0f, QPointF(1000, 700), false, 0.01},
      {"zoom 1, odd width", 1201, 1.0f, QPointF(1000, 700), false, 0.01},
      {"zoom 1, off the pixel grid", 1200, 1.0f, QPointF(987.3, 731.6), false, 0.01},
      {"zoom 1, right side leads", 1203, 1.0f, QPointF(1101, 651), true, 0.01},
      {"zoom 2", 1200, 2.0f, QPointF(1010, 700), false, 1.0},
      {"zoom 1.25, odd width", 1201, 1.25f, QPointF(1000.5, 699.5), true, 1.0},
      {"zoom 0.7", 1202, 0.7f, QPointF(950, 720), false, 1.0},
      {"zoom 0.5", 1200, 0.5f, QPointF(1000, 700), true, 1.0},
  };
  for (const AlignmentCase &c : cases) {
    SCOPED_TRACE(c.name);
    show(c.width);
    SingleImageArea *leader = c.rightLeads ? pair->rightView() : pair->leftView();
    leader->setZoom(c.zoom);
    leader->centerOn(c.centre);
    const auto [left, right] = markers();
    // Without this, a marker missing from both halves would give (-1, -1) twice and pass as
    // aligned.
    ASSERT_GE(left.x(), 0.0);
    ASSERT_GE(right.x(), 0.0);
    EXPECT_NEAR(right.x(), left.x(), c.tolerance);
    EXPECT_NEAR(right.y(), left.y(), c.tolerance);
  }
}

// The drag goes by 37 and 23 pixels in uneven steps, sent to the right half alone. Had the left
// half missed a step or rounded it differently, the markers would end up at least a pixel apart.
TEST_F(SideBySideAlignment, DraggingTheCorrectedHalfKeepsBothHalvesInStep) {
  show(1200);
  pair->setZoom(1.0f);
  pair->centerOn(QPointF(1000, 700));
  QWidget *viewport = pair->rightView()->viewport();
  pressAt(viewport, QPoint(300, 250));
  moveTo(viewport, QPoint(280, 241));
  moveTo(viewport, QPoint(263, 227));
  releaseAt(viewport, QPoint(263, 227));
  const auto [left, right] = markers();
  ASSERT_GE(left.x(), 0.0);
  EXPECT_NEAR(right.x(), left.x(), 0.01);
  EXPECT_NEAR(right.y(), left.y(), 0.01);
}
