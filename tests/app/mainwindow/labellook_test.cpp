#include <functional>
#include <memory>
#include <ostream>

#include <QFontInfo>
#include <QLabel>

#include "browsers/presets/dropnamecollisiondialog.h"
#include "document/vtlimage.h"
#include "panels/raw/rawwidget.h"
#include "presets/preset.h"
#include "presets/presetgroup.h"
#include "save/savefilecollisiondialog.h"
#include "save/savefiledialog.h"
#include "tests/app/mainwindow/windowfixture.h"
#include "views/overlays/cropcustomaspectratiodialog.h"

namespace {

// What the style sheet gives a label: its text size and its text colours, enabled and disabled.
struct Look {
  int pixelSize;
  QRgb colour;
  QRgb disabledColour;
  bool operator==(const Look &other) const {
    return pixelSize == other.pixelSize && colour == other.colour && disabledColour == other.disabledColour;
  }
};

void PrintTo(const Look &look, std::ostream *out) {
  *out << look.pixelSize << "px " << QColor(look.colour).name().toStdString() << " disabled "
       << QColor(look.disabledColour).name().toStdString();
}

Look lookOf(QLabel *label) {
  label->ensurePolished();
  const QPalette palette = label->palette();
  return {QFontInfo(label->font()).pixelSize(),
          palette.color(QPalette::Active, label->foregroundRole()).rgba(),
          palette.color(QPalette::Disabled, label->foregroundRole()).rgba()};
}

// A label of another name in the same place, with the same own style: the look the label's panel or dialog
// gives it, whatever its object name.
Look lookBeside(QLabel *label) {
  QLabel probe(label->text(), label->parentWidget());
  probe.setObjectName(QStringLiteral("probe"));
  probe.setStyleSheet(label->styleSheet());
  probe.setEnabled(label->isEnabled());
  return lookOf(&probe);
}

// The class of the tool panel that holds the widget.
std::string panelOf(QWidget *widget) {
  for (QWidget *panel = widget; panel != nullptr; panel = panel->parentWidget())
    if (panel->inherits("GenericToolWidget"))
      return panel->metaObject()->className();
  return widget->objectName().toStdString();
}

// Designer names a form's first label "label", in the navigator as in the panels and dialogs: the
// navigator's rule for its own must reach no other.
class LabelLookTest : public LookedWindowTest {};

TEST_F(LabelLookTest, OnlyTheNavigatorsCaptionTakesTheNavigatorsLook) {
  TestWindow *window = showWindow();
  auto *caption = window->ui()->navGroupView->findChild<QLabel *>(QStringLiteral("label"));
  ASSERT_NE(caption, nullptr);
  // "Zoom percent" reads as the small grey caption of the zoom read-out beside it.
  EXPECT_EQ(lookOf(caption), lookOf(window->ui()->zoomLabel));
  EXPECT_LT(lookOf(caption).pixelSize, lookBeside(caption).pixelSize);
  const QList<QLabel *> panelLabels =
      window->ui()->rightToolbarScrollAreaContents->findChildren<QLabel *>(QStringLiteral("label"));
  ASSERT_FALSE(panelLabels.isEmpty());
  for (QLabel *label : panelLabels)
    EXPECT_EQ(lookOf(label), lookBeside(label)) << panelOf(label);
}

class DialogLabelLookTest;

struct DialogCase {
  const char *name;
  std::function<std::unique_ptr<QWidget>(DialogLabelLookTest &)> make;
  // The dialog's sheet gives this label a text size of its own.
  bool ownSize;
};

void PrintTo(const DialogCase &row, std::ostream *out) {
  *out << row.name;
}

class DialogLabelLookTest : public LabelLookTest, public ::testing::WithParamInterface<DialogCase> {
public:
  using WindowTest::photo;
  PresetGroup group;
};

TEST_P(DialogLabelLookTest, TheLabelNamedLabelLooksLikeItsDialogsLabels) {
  std::unique_ptr<QWidget> dialog = GetParam().make(*this);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  auto *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
  ASSERT_NE(label, nullptr);
  Look expected = lookBeside(label);
  if (GetParam().ownSize)
    expected.pixelSize = lookOf(label).pixelSize;
  EXPECT_EQ(lookOf(label), expected);
}

std::unique_ptr<QWidget> presetNameCollision(DialogLabelLookTest &test) {
  test.group.setName(QStringLiteral("Portraits"), QStringLiteral("en"));
  QSharedPointer<Preset> preset(new Preset());
  preset->setNames({{QStringLiteral("en"), QStringLiteral("Studio Soft Light")}});
  test.group.setPresets({preset});
  return std::make_unique<DropNameCollisionDialog>(preset, &test.group);
}

std::unique_ptr<QWidget> saveFileCollision(DialogLabelLookTest &test) {
  return std::make_unique<SaveFileCollisionDialog>(test.photo(QStringLiteral("a_Vantelo.jpg")));
}

std::unique_ptr<QWidget> saveFile(DialogLabelLookTest &) {
  const QList<SharedVtlImage> photos{makeSharedVtlImage(new VtlImage(QStringLiteral("/photos/a.jpg")))};
  return std::make_unique<SaveFileDialog>(photos, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLabelLookTest,
    ::testing::Values(
        DialogCase{"customCropRatio",
                   [](DialogLabelLookTest &) { return std::make_unique<CropCustomAspectRatioDialog>(); },
                   false},
        DialogCase{"presetNameCollision", presetNameCollision, false},
        DialogCase{"saveFileCollision", saveFileCollision, true}, DialogCase{"saveFile", saveFile, false},
        DialogCase{"rawEditorPanel", [](DialogLabelLookTest &) { return std::make_unique<RAWWidget>(); },
                   false}),
    [](const ::testing::TestParamInfo<DialogCase> &row) { return std::string(row.param.name); });

} // namespace
