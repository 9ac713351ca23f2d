#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>

#include "presets/preset.h"

// A preset without a picture shows its initials; on a high-density screen they come with a pixel for
// every device pixel of the carousel's 26 x 26 button icon, not stretched from 32 x 32 pixels.
TEST(PresetIconRatio2, InitialsHoldAPixelForEveryDevicePixel) {
  Preset preset;
  preset.setNames({{"en", "Bright Morning"}});
  const QIcon icon = preset.icon();
  for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
    const QPixmap pixmap = icon.pixmap(QSize(26, 26), QIcon::Normal, state);
    EXPECT_EQ(pixmap.devicePixelRatioF(), 2.0) << state;
    EXPECT_EQ(pixmap.size(), QSize(52, 52)) << state;
  }
}
