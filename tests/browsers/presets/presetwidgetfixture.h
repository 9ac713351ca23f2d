/*
 * Adds a presets panel to the preset environment, with helpers that find its child widgets, menu
 * actions and model rows. Set-up writes the group files and loads the manager, but the panel
 * appears when a test calls makeWidget, so settings can be stored before that. The helpers
 * dereference the panel and need it to exist.
 */
#pragma once

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

#include "browsers/presets/presetmodel.h"
#include "browsers/presets/presetthumbnailcategoryview.h"
#include "browsers/presets/presetwidget.h"
#include "document/thumbnailprocessor.h"
#include "tests/browsers/presets/presetviewsfixture.h"
#include "widgets/thumbnailwidget.h"

// A presets panel over a manager of one built-in group and two user groups.
class PresetWidgetFixture : public PresetViewsFixture {
protected:
  void SetUp() override {
    PresetViewsFixture::SetUp();
    addBuiltinGroup(QStringLiteral("Built In"), {QStringLiteral("Auto"), QStringLiteral("Vivid")});
    // Travel gets uids 1 and 2, Family 10 and 11, so the user presets all differ in exposure.
    addUserGroup(QStringLiteral("Travel"), {QStringLiteral("Beach"), QStringLiteral("City")}, 1);
    addUserGroup(QStringLiteral("Family"), {QStringLiteral("Portrait"), QStringLiteral("Kids")}, 10);
    loadManager();
  }

  void TearDown() override {
    // The panel uses the manager, so it goes before the base class releases that.
    m_widget.reset();
    PresetViewsFixture::TearDown();
  }

  PresetWidget *makeWidget() {
    // Destroys the old panel before the new one is constructed, so two never exist together.
    m_widget.reset();
    m_widget = std::make_unique<PresetWidget>();
    m_widget->resize(430, 536);
    m_widget->setPresetManager(m_manager.get());
    return m_widget.get();
  }

  template <typename T> T *child(const char *name) const {
    return m_widget->findChild<T *>(QLatin1String(name));
  }
  QTreeView *list() const { return child<QTreeView>("presetTextView"); }
  PresetThumbnailCategoryView *thumbnails() const {
    return child<PresetThumbnailCategoryView>("thumbnailCategoryView");
  }
  // Compares the trimmed text exactly and returns null when nothing matches.
  QAction *menuAction(const QString &text) const {
    for (QAction *action : child<QMenu>("presetMenu")->actions()) {
      if (action->text().trimmed() == text)
        return action;
    }
    return nullptr;
  }
  // A null preset name asks for the group's own row.
  QModelIndex row(const QString &groupName, const QString &presetName = QString()) const {
    return presetName.isNull() ? m_widget->model()->groupIndexByName(groupName)
                               : m_widget->model()->indexOfPreset(preset(groupName, presetName));
  }
  void selectInList(const QModelIndex &index) const {
    list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  }

  std::unique_ptr<PresetWidget> m_widget;
};
