// Renders an SVG picture to an image file at a given size, after replacing @KEY@ placeholders:
//   vtl_rendersvg <in.svg> <out.png|out.jpg> <width> <height> [KEY=text ...]
#include <cstdio>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char **argv) {
  // Text in an SVG needs Qt's fonts, which need a QGuiApplication.
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // The program name and four arguments are required; wrong usage ends with 2, later failures with
  // 1.
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: vtl_rendersvg in.svg out width height [KEY=text ...]\n");
    return 2;
  }
  QFile file(args.at(1));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "vtl_rendersvg: cannot read %s\n", qPrintable(args.at(1)));
    return 1;
  }
  QString svg = QString::fromUtf8(file.readAll());
  for (int i = 5; i < args.size(); ++i) {
    // Split at the first "=" only: TITLE=a=b replaces @TITLE@ with "a=b".
    const QString key = args.at(i).section(QLatin1Char('='), 0, 0);
    // Escaped so that a "<" or "&" in the text cannot break the markup around it.
    const QString text = args.at(i).section(QLatin1Char('='), 1).toHtmlEscaped();
    svg.replace(QLatin1Char('@') + key + QLatin1Char('@'), text);
  }
  QSvgRenderer renderer(svg.toUtf8());
  if (!renderer.isValid()) {
    std::fprintf(stderr, "vtl_rendersvg: %s is not a valid picture\n", qPrintable(args.at(1)));
    return 1;
  }
  // JPEG has no transparency, so a name ending in ".jpg" gets an opaque white ground.
  const bool opaque = args.at(2).endsWith(QLatin1String(".jpg"));
  // A size that is no number becomes 0, giving a null image that save() refuses below.
  QImage image(args.at(3).toInt(), args.at(4).toInt(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  image.fill(opaque ? Qt::white : Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  // Painting must end before the image is saved.
  painter.end();
  if (!image.save(args.at(2))) {
    std::fprintf(stderr, "vtl_rendersvg: cannot write %s\n", qPrintable(args.at(2)));
    return 1;
  }
  return 0;
}
