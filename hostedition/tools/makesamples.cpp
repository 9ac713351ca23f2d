// Writes a few dull, slightly colour-cast sample photos, for trying the export server on a new machine.
#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

// Paints the same scene over three base colours. The first image that cannot be saved ends the run
// with 1 and leaves the earlier ones in place.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 1;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  // mkpath() also succeeds for an existing folder, so a second run overwrites the samples.
  if (!QDir().mkpath(folder))
    return 1;
  struct Scene {
    const char *name;
    int r, g, b;
  } const scenes[] = {
      {"sample-dim.jpg", 60, 62, 70}, {"sample-cast.jpg", 110, 95, 70}, {"sample-flat.jpg", 120, 125, 128}};
  for (const Scene &scene : scenes) {
    QImage image(1600, 1067, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const double hill = 18.0 * std::sin(x * 0.006) + 14.0 * std::cos(y * 0.009);
        // A disc of radius 120 around (1200, 250), compared in squares to avoid a root.
        const bool sun = (x - 1200) * (x - 1200) + (y - 250) * (y - 250) < 120 * 120;
        // Blue gets half the lift, which warms the disc: in sample-dim.jpg 60, 62, 70 becomes 100,
        // 102, 90.
        const int lift = sun ? 40 : static_cast<int>(hill) - (y > 700 ? 15 : 0);
        image.setPixel(x, y,
                       qRgb(qBound(0, scene.r + lift, 255), qBound(0, scene.g + lift, 255),
                            qBound(0, scene.b + lift / 2, 255)));
      }
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(scene.name);
    if (!image.save(path, "JPEG", 92)) {
      std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
