#pragma once

#include <memory>

#include <QString>
#include <QWidget>

class PresetIconChooserDelegate;
class QListView;
class QStandardItemModel;
namespace Ui {
class PresetIconChooserWidget;
}

// A one-row strip of preset icons: the initials entry (no picture), then every icon of the preset icon
// folder. The choice is the icon's resource path.
class PresetIconChooserWidget : public QWidget {
  Q_OBJECT

public:
  static const char *const iconFolder;

  explicit PresetIconChooserWidget(QWidget *parent = nullptr);
  ~PresetIconChooserWidget() override;

  // The resource path of the current entry; empty for the initials entry or without a current entry.
  QString selectedIcon() const;
  // The entry of that path; an empty path selects the initials entry; an unknown path changes nothing.
  void setSelectedIcon(const QString &path);

  QListView *iconList() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void fitWholeEntries();

  std::unique_ptr<Ui::PresetIconChooserWidget> m_ui;
  QStandardItemModel *m_model = nullptr;
  PresetIconChooserDelegate *m_delegate = nullptr;
};
