/*
 * Tests the item model over the preset groups without a panel: roles and flags, renaming, drag and
 * drop, and requests for thumbnails. SetUp() writes three groups to disk, loads a manager from
 * them and hands its groups to the model, so a drop can be checked in the group objects, the
 * model's rows and the files. Drags pass through mimeData() and dropMimeData() as a view would
 * send them, and a hook answers the collision dialog. Tests that add group files must call
 * loadManager() and then setGroups() before they use the new rows.
 */
#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

#include "browsers/presets/dropnamecollisiondialog.h"
#include "browsers/presets/presetcatalogitem.h"
#include "browsers/presets/presetmodel.h"
#include "document/thumbnailprocessor.h"
#include "tests/browsers/presets/presetviewsfixture.h"

namespace {

class PresetModelTest : public PresetViewsFixture {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    addBuiltinGroup(QStringLiteral("Built In"), {QStringLiteral("Auto"), QStringLiteral("Vivid")});
    // The last argument is the uid of the group's first preset. The starting values lie apart, so
    // that presets of different groups do not share a uid.
    addUserGroup(QStringLiteral("Travel"), {QStringLiteral("Beach"), QStringLiteral("City")}, 1);
    addUserGroup(QStringLiteral("Family"), {QStringLiteral("Portrait"), QStringLiteral("Kids")}, 10);
    // The manager reads the files, so they have to be written first.
    loadManager();
    m_model.setGroups(m_manager->groups());
  }

  QModelIndex groupRow(const QString &name) const { return m_model.groupIndexByName(name); }
  QModelIndex presetRow(const QString &groupName, const QString &name) const {
    return m_model.indexOfPreset(preset(groupName, name));
  }

  // The caller owns what mimeData() returns, hence the smart pointer.
  std::unique_ptr<QMimeData> dragOf(const QModelIndex &index) const {
    return std::unique_ptr<QMimeData>(m_model.mimeData({index}));
  }

  // Row -1 is what Qt passes for a drop on the item itself rather than between two rows, and the
  // preset then goes to the end. The data must live until dropMimeData() has returned.
  bool drop(const QModelIndex &dragged, const QString &targetGroup, int row = -1) {
    const std::unique_ptr<QMimeData> data = dragOf(dragged);
    return m_model.dropMimeData(data.get(), Qt::MoveAction, row, 0, groupRow(targetGroup));
  }

  // Answers the collision dialog with a result and, for Change name, a typed name.
  void answerCollision(int result, const QString &typed = QString()) {
    // Result and text are captured by value, since the function runs later, during the drop. A
    // null text leaves the dialog's proposed name in place.
    PresetDialogs::exec = [this, result, typed](QDialog &dialog) {
      ++m_dialogs;
      if (!typed.isNull())
        dialog.findChild<QLineEdit *>(QStringLiteral("newNameLineEdit"))->setText(typed);
      return result;
    };
  }

  PresetModel m_model;
  // Lets a test prove that a drop did ask, and how often.
  int m_dialogs = 0;
};

TEST_F(PresetModelTest, PassesTheItemModelTesterThroughEveryChange) {
  // The tester watches the model's signals and, in Fatal mode, aborts at the first inconsistency.
  // It must exist before the first change, and the steps below then need few checks of their own.
  QAbstractItemModelTester tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Appended through the group and not the model, which has to pass the new row on to its views.
  group(QStringLiteral("Travel"))->appendPreset(QSharedPointer<Preset>::create());
  // Row 0 puts the preset in front of existing rows.
  ASSERT_TRUE(
      drop(presetRow(QStringLiteral("Travel"), QStringLiteral("Beach")), QStringLiteral("Family"), 0));
  m_model.removePreset(preset(QStringLiteral("Family"), QStringLiteral("Kids")));
  m_model.removeGroup(group(QStringLiteral("Travel")));
  // removeGroup() took Travel out of the model but not out of the manager, so setting the groups
  // again brings back all three rows.
  m_model.setGroups(m_manager->groups());
  EXPECT_EQ(m_model.rowCount(), 3);
}

TEST_F(PresetModelTest, RolesGiveTheTabledValues) {
  const QSharedPointer<Preset> beach = preset(QStringLiteral("Travel"), QStringLiteral("Beach"));
  QMap<QString, QString> descriptions;
  descriptions.insert(QStringLiteral("user"), QStringLiteral("Warm sand"));
  beach->setDescriptions(descriptions);
  const QModelIndex travel = groupRow(QStringLiteral("Travel"));
  const QModelIndex beachRow = presetRow(QStringLiteral("Travel"), QStringLiteral("Beach"));
  const QModelIndex city = presetRow(QStringLiteral("Travel"), QStringLiteral("City"));

  EXPECT_EQ(travel.data(Qt::DisplayRole).toString(), QStringLiteral("Travel"));
  // A group row has a name, but neither icon nor tooltip.
  EXPECT_FALSE(travel.data(Qt::DecorationRole).isValid());
  EXPECT_FALSE(travel.data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(beachRow.data(Qt::DisplayRole).toString(), QStringLiteral("Beach"));
  // The icon is there although no photo has been set.
  EXPECT_TRUE(beachRow.data(Qt::DecorationRole).canConvert<QIcon>());
  // The paragraph tag makes Qt treat the text as rich text, so a long description is wrapped
  // instead of shown on one long line.
  EXPECT_EQ(beachRow.data(Qt::ToolTipRole).toString(), QStringLiteral("<p>Warm sand</p>"));
  // Without a description the value is invalid, so that no empty tooltip appears.
  EXPECT_FALSE(city.data(Qt::ToolTipRole).isValid());

  EXPECT_EQ(beachRow.data(PresetModel::ItemRole).userType(), int(QMetaType::VoidStar));
  EXPECT_EQ(beachRow.data(PresetModel::ItemRole).value<void *>(), beachRow.internalPointer());
  EXPECT_EQ(qvariant_cast<Preset *>(beachRow.data(PresetModel::ObjectRole)), beach.data());
  // The group is delivered as a pointer to its base class, and qvariant_cast must name that type
  // to get it back.
  EXPECT_EQ(qvariant_cast<ExpandableGroup *>(travel.data(PresetModel::ObjectRole)),
            static_cast<ExpandableGroup *>(group(QStringLiteral("Travel"))));
  // A role the model does not know gives an invalid value.
  EXPECT_FALSE(beachRow.data(Qt::UserRole + 2).isValid());
  EXPECT_FALSE(QModelIndex().data(Qt::DisplayRole).isValid());

  EXPECT_TRUE(m_model.flags(travel) & Qt::ItemIsDropEnabled);
  EXPECT_TRUE(m_model.flags(beachRow) & Qt::ItemIsDragEnabled);
  // Read-only groups accept no drops, and their presets cannot be dragged away.
  EXPECT_FALSE(m_model.flags(groupRow(QStringLiteral("Built In"))) & Qt::ItemIsDropEnabled);
  EXPECT_FALSE(m_model.flags(presetRow(QStringLiteral("Built In"), QStringLiteral("Auto"))) &
               Qt::ItemIsDragEnabled);
}

TEST_F(PresetModelTest, RenamesOnlyGroupsWithAUserName) {
  QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
  // setData() uses Qt::EditRole by default. The display role is refused, and the same call without
  // a role succeeds.
  EXPECT_FALSE(m_model.setData(groupRow(QStringLiteral("Travel")), QStringLiteral("Trips"), Qt::DisplayRole));
  EXPECT_TRUE(m_model.setData(groupRow(QStringLiteral("Travel")), QStringLiteral("Trips")));
  EXPECT_EQ(changed.count(), 1);
  // This group has an English name but no user name, so renaming it is refused.
  auto *english = new PresetGroup;
  english->setName(QStringLiteral("English"), QStringLiteral("en"));
  m_model.appendGroup(english);
  EXPECT_FALSE(m_model.setData(m_model.index(m_model.rowCount() - 1, 0), QStringLiteral("Other")));
  // The refused rename sent no signal.
  EXPECT_EQ(changed.count(), 1);
  // The group belongs to the test, so the model must let go of it before it is deleted.
  m_model.removeGroup(english);
  delete english;
}

TEST_F(PresetModelTest, ADropIntoAnotherUserGroupMovesThePresetAndWritesBothFiles) {
  // The bytes from before the move, to show afterwards that both files were written anew.
  const QByteArray travelBefore = readText(presetFile(QStringLiteral("Travel.preset")));
  const QByteArray familyBefore = readText(presetFile(QStringLiteral("Family.preset")));
  ASSERT_TRUE(drop(presetRow(QStringLiteral("Travel"), QStringLiteral("Beach")), QStringLiteral("Family")));
  EXPECT_EQ(presetNames(group(QStringLiteral("Travel"))), QStringList{QStringLiteral("City")});
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))),
            (QStringList{QStringLiteral("Portrait"), QStringLiteral("Kids"), QStringLiteral("Beach")}));
  // The model's rows must agree with the group object checked just above.
  EXPECT_EQ(m_model.rowCount(groupRow(QStringLiteral("Family"))), 3);
  EXPECT_EQ(m_model.index(2, 0, groupRow(QStringLiteral("Family"))).data().toString(),
            QStringLiteral("Beach"));
  EXPECT_NE(readText(presetFile(QStringLiteral("Travel.preset"))), travelBefore);
  EXPECT_NE(readText(presetFile(QStringLiteral("Family.preset"))), familyBefore);
  // The files are up to date as soon as the drop returns, without a turn of the event loop.
  EXPECT_FALSE(readText(presetFile(QStringLiteral("Travel.preset"))).contains("Beach"));
  EXPECT_TRUE(readText(presetFile(QStringLiteral("Family.preset"))).contains("Beach"));

  // Between two rows: the preset lands at that row.
  ASSERT_TRUE(drop(presetRow(QStringLiteral("Travel"), QStringLiteral("City")), QStringLiteral("Family"), 1));
  // Row 1 lies between Portrait and Kids, so Family now reads Portrait, City, Kids, Beach.
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))).at(1), QStringLiteral("City"));
  EXPECT_EQ(m_model.index(1, 0, groupRow(QStringLiteral("Family"))).data().toString(),
            QStringLiteral("City"));
}

TEST_F(PresetModelTest, RefusesDropsItCannotPlace) {
  // One index serves for several attempts, because a refused drop moves no rows.
  const QModelIndex beach = presetRow(QStringLiteral("Travel"), QStringLiteral("Beach"));
  // Its own group, a read-only group, the root, another action.
  EXPECT_FALSE(drop(beach, QStringLiteral("Travel")));
  EXPECT_FALSE(drop(beach, QStringLiteral("Built In")));
  const std::unique_ptr<QMimeData> data = dragOf(beach);
  EXPECT_FALSE(m_model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
  EXPECT_FALSE(m_model.dropMimeData(data.get(), Qt::CopyAction, -1, 0, groupRow(QStringLiteral("Family"))));
  // Payloads that name no preset of this model as it stands.
  for (const QByteArray &payload : {QByteArray("9 0 1"), QByteArray("1 7 1"), QByteArray("1 0 999"),
                                    QByteArray("140729812345678"), QByteArray("")}) {
    // Target and action are those of a drop that could succeed, so the data must be what causes
    // the refusal.
    QMimeData forged;
    forged.setData(QStringLiteral("VTLPresetModel"), payload);
    EXPECT_FALSE(m_model.dropMimeData(&forged, Qt::MoveAction, -1, 0, groupRow(QStringLiteral("Family"))))
        << payload.constData();
  }
  // After all the refusals both groups are as they were.
  EXPECT_EQ(presetNames(group(QStringLiteral("Travel"))),
            (QStringList{QStringLiteral("Beach"), QStringLiteral("City")}));
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))).size(), 2);
}

TEST_F(PresetModelTest, EqualGroupsAreStillDifferentTargets) {
  // Two groups equal in value: the same name and an equal preset each. A drop from one onto the other is
  // a drop into another group, which meets the clash of names.
  auto *first = new PresetGroup(QStringLiteral("Twin"));
  auto *second = new PresetGroup(QStringLiteral("Twin"));
  for (PresetGroup *twin : {first, second}) {
    auto solo = QSharedPointer<Preset>::create();
    solo->setNames({{QStringLiteral("user"), QStringLiteral("Solo")}});
    twin->appendPreset(solo);
    m_model.appendGroup(twin);
  }
  // Makes sure the case is the intended one. If the model compared groups by value, it would take
  // this for a drop onto the preset's own group and refuse it.
  ASSERT_TRUE(*first == *second);
  // The twins share a name, so a lookup by name cannot tell them apart and the last two row
  // numbers are used.
  const QModelIndex firstRow = m_model.index(m_model.rowCount() - 2, 0);
  const QModelIndex secondRow = m_model.index(m_model.rowCount() - 1, 0);
  answerCollision(DropNameCollisionDialog::ChangeName, QStringLiteral("Solo Two"));
  const std::unique_ptr<QMimeData> data(m_model.mimeData({m_model.index(0, 0, firstRow)}));
  EXPECT_TRUE(m_model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, secondRow));
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_EQ(presetNames(second), (QStringList{QStringLiteral("Solo"), QStringLiteral("Solo Two")}));
  EXPECT_EQ(first->count(), 0);
  // Both leave the model before they are deleted, so it is not left with dangling pointers.
  m_model.removeGroup(first);
  m_model.removeGroup(second);
  delete first;
  delete second;
}

TEST_F(PresetModelTest, ANameClashAsksAndActsOnTheAnswer) {
  addUserGroup(QStringLiteral("Studio"), {QStringLiteral("Portrait"), QStringLiteral("Portrait 1")}, 30);
  loadManager();
  // The reload made new group objects, so the model has to be given them.
  m_model.setGroups(m_manager->groups());
  const QSharedPointer<Preset> dragged = preset(QStringLiteral("Family"), QStringLiteral("Portrait"));
  QMap<QString, QString> descriptions{{QStringLiteral("user"), QStringLiteral("from family")}};
  dragged->setDescriptions(descriptions);

  // The dialog proposes the first free name.
  PresetDialogs::exec = [this](QDialog &dialog) {
    ++m_dialogs;
    // "Portrait" and "Portrait 1" are taken in Studio, which makes 2 the first free number.
    EXPECT_EQ(static_cast<DropNameCollisionDialog &>(dialog).newName(), QStringLiteral("Portrait 2"));
    return int(DropNameCollisionDialog::Cancel);
  };
  EXPECT_FALSE(drop(m_model.indexOfPreset(dragged), QStringLiteral("Studio")));
  EXPECT_EQ(m_dialogs, 1);
  // After Cancel each group still has its two presets.
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))).size(), 2);
  EXPECT_EQ(presetNames(group(QStringLiteral("Studio"))).size(), 2);

  // This name is free in the store, so it is used as typed, without a number.
  answerCollision(DropNameCollisionDialog::ChangeName, QStringLiteral("Portrait Soft"));
  ASSERT_TRUE(drop(m_model.indexOfPreset(dragged), QStringLiteral("Studio")));
  EXPECT_EQ(presetNames(group(QStringLiteral("Studio"))),
            (QStringList{QStringLiteral("Portrait"), QStringLiteral("Portrait 1"),
                         QStringLiteral("Portrait Soft")}));
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))), QStringList{QStringLiteral("Kids")});
}

TEST_F(PresetModelTest, OverwriteKeepsTheTargetRowAndIdentityAndSurvivesAReload) {
  addUserGroup(QStringLiteral("Studio"), {QStringLiteral("Portrait")}, 30);
  loadManager();
  m_model.setGroups(m_manager->groups());
  const QSharedPointer<Preset> dragged = preset(QStringLiteral("Family"), QStringLiteral("Portrait"));
  dragged->setDescriptions({{QStringLiteral("user"), QStringLiteral("from family")}});
  // Held across the drop, to show that this very object receives the new contents.
  const QSharedPointer<Preset> target = preset(QStringLiteral("Studio"), QStringLiteral("Portrait"));
  QSignalSpy changed(target.data(), &Preset::changed);

  answerCollision(DropNameCollisionDialog::Overwrite);
  ASSERT_TRUE(drop(m_model.indexOfPreset(dragged), QStringLiteral("Studio")));
  // Overwriting adds no row to the target, while the source group loses the dragged one.
  EXPECT_EQ(m_model.rowCount(groupRow(QStringLiteral("Studio"))), 1);
  EXPECT_EQ(m_model.rowCount(groupRow(QStringLiteral("Family"))), 1);
  EXPECT_EQ(target->group(), group(QStringLiteral("Studio")));
  // The target keeps its own uid and group, and takes the description from the dragged preset.
  EXPECT_EQ(target->uid(), 30);
  EXPECT_EQ(target->description(), QStringLiteral("from family"));
  EXPECT_EQ(changed.count(), 1);

  // Reads the files again, which proves that the overwrite and the removal reached the disk and
  // not just the objects in memory.
  loadManager();
  EXPECT_EQ(preset(QStringLiteral("Studio"), QStringLiteral("Portrait"))->description(),
            QStringLiteral("from family"));
  EXPECT_EQ(preset(QStringLiteral("Studio"), QStringLiteral("Portrait"))->uid(), 30);
  EXPECT_EQ(presetNames(group(QStringLiteral("Family"))), QStringList{QStringLiteral("Kids")});
}

TEST_F(PresetModelTest, ThumbnailsComeLazilyOncePerNameForTheCurrentPhoto) {
  // A photo that cannot be loaded leaves the requests queued, where the test can count them.
  m_model.setThumbnailImage(tempPath(QStringLiteral("missing.jpg")), nullptr);
  ThumbnailProcessor *renderer = m_model.thumbnailProcessor();
  // Setting a photo requests nothing by itself. Opening a group does.
  EXPECT_EQ(renderer->pendingRequestCount(), 0);

  group(QStringLiteral("Travel"))->expand();
  // One request each for Beach and City.
  EXPECT_EQ(renderer->pendingRequestCount(), 2);
  group(QStringLiteral("Travel"))->collapse();
  group(QStringLiteral("Travel"))->expand();
  // Closing and opening again adds nothing while the two are still waiting.
  EXPECT_EQ(renderer->pendingRequestCount(), 2);

  // A second preset of a name already asked for does not ask again.
  auto copy = QSharedPointer<Preset>::create();
  copy->copyFrom(*preset(QStringLiteral("Travel"), QStringLiteral("Beach")));
  // Cleared so that the copy belongs to no group when Family takes it in.
  copy->setGroup(nullptr);
  group(QStringLiteral("Family"))->appendPreset(copy);
  EXPECT_EQ(renderer->pendingRequestCount(), 2);

  // A result of another photo is dropped; one of this photo serves every preset of the name.
  QImage rendered(8, 6, QImage::Format_RGB32);
  // A new QImage of a given size starts with undefined pixels, so it is filled before use.
  rendered.fill(Qt::red);
  // The path tells which photo a result belongs to, and "earlier.jpg" is not the current one.
  m_model.setThumbnailAsync(QStringLiteral("Beach"), rendered, tempPath(QStringLiteral("earlier.jpg")),
                            false);
  auto item = [this](const QSharedPointer<Preset> &p) {
    return static_cast<PresetItem *>(m_model.indexOfPreset(p).internalPointer());
  };
  EXPECT_TRUE(item(copy)->thumbnail().isNull());
  m_model.setThumbnailAsync(QStringLiteral("Beach"), rendered, tempPath(QStringLiteral("missing.jpg")),
                            false);
  // Equal cache keys mean that the image data is shared, not just that the pixels look the same.
  // Both presets named Beach thus use the one rendered image.
  EXPECT_EQ(item(copy)->thumbnail().cacheKey(), rendered.cacheKey());
  EXPECT_EQ(item(preset(QStringLiteral("Travel"), QStringLiteral("Beach")))->thumbnail().cacheKey(),
            rendered.cacheKey());
  EXPECT_FALSE(item(copy)->loadingIndicator());

  // A new photo starts over: the group is asked for again.
  m_model.setThumbnailImage(tempPath(QStringLiteral("other.jpg")), nullptr);
  // Thumbnails of the former photo are dropped at once, before new ones arrive.
  EXPECT_TRUE(item(copy)->thumbnail().isNull());
  group(QStringLiteral("Travel"))->collapse();
  group(QStringLiteral("Travel"))->expand();
  // The processor is fetched again instead of using the pointer from above, so the count is right
  // even if the new photo brought another one.
  EXPECT_EQ(m_model.thumbnailProcessor()->pendingRequestCount(), 2);
  // The copy waits as well, although its own group was not opened here: the request made for the
  // Beach in Travel covers it by name.
  EXPECT_TRUE(item(copy)->loadingIndicator());

  // No photo: nothing is asked for and nothing waits.
  m_model.setThumbnailImage(QString(), nullptr);
  EXPECT_FALSE(item(copy)->loadingIndicator());
  group(QStringLiteral("Travel"))->collapse();
  group(QStringLiteral("Travel"))->expand();
  EXPECT_EQ(m_model.thumbnailProcessor()->pendingRequestCount(), 0);
}

} // namespace
