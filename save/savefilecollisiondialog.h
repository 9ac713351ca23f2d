#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

namespace Ui {
class SaveFileCollisionDialog;
}

// Asks what to do with one save target that is taken: skip the photo, overwrite, keep both, or save
// under a name typed here.
class SaveFileCollisionDialog : public QDialog {
  Q_OBJECT

public:
  enum Result { CancelResult = 0, KeepBothResult = 1, ChangeNameResult = 2, OverwriteResult = 3 };
  // Whether a path is taken; by default, whether anything exists there.
  using TakenCheck = std::function<bool(const QString &)>;

  explicit SaveFileCollisionDialog(const QString &path, QWidget *parent = nullptr, TakenCheck isTaken = {});
  ~SaveFileCollisionDialog() override;

signals:
  // The full new path, just before the dialog closes with ChangeNameResult.
  void requestChangeName(QString newPath);

private:
  void changeName();
  void fitTexts();

  QString m_path;
  TakenCheck m_isTaken;
  std::unique_ptr<Ui::SaveFileCollisionDialog> m_ui;
};
