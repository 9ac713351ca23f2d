#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QFrame>

class QVTLPlatform;
struct CropFrame;

namespace Ui {
class Histogram;
}

// The drawing of the four histogram planes (red, green, blue, luminance) of one preview.
class Histogram : public QFrame {
  Q_OBJECT

public:
  explicit Histogram(QWidget *parent = nullptr);
  ~Histogram() override;

  // Fetches new bins; a failed fetch (no image loaded yet) clears the drawing.
  void setPlatform(QVTLPlatform *platform, bool original, const CropFrame *region);
  void clear();
  int bin(int plane, int index) const { return m_bins[plane][index]; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::unique_ptr<Ui::Histogram> m_ui;
  std::uint8_t m_bins[4][256] = {};
};
