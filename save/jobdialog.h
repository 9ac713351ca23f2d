#pragma once

#include <memory>

#include <QDialog>
#include <QDir>
#include <QList>
#include <QString>

#include "save/jobconfiguration.h"

class PresetGroup;
class QComboBox;

namespace Ui {
class JobDialog;
}

// "Session Configuration": the source folder, preset, output and originals handling and upload settings
// of a batch job session. Accepting it and asking for jobConfiguration stores every choice for the next
// job; the upload password goes to the credential store only.
class JobDialog : public QDialog {
  Q_OBJECT

public:
  // The groups belong to the preset manager; the main window passes at least one.
  JobDialog(const QString &folderPath, const QList<PresetGroup *> &presetGroups, bool sourceEditable,
            QWidget *parent = nullptr);
  ~JobDialog() override;

  // The filled record; also stores the settings and the password.
  JobConfiguration jobConfiguration();

  // An existing folder in which a file can be created (the probe file is removed at once).
  static bool isFolderWritable(const QString &folderPath);
  // The host name of a server typed by the user; empty when it is no valid address.
  static QString serverHost(const QString &text);

public slots:
  void on_chooseSourceFolderButton_clicked();
  void on_chooseOutputFolderButton_clicked();
  void on_chooseOriginalFolderButton_clicked();
  void on_presetGroupComboBox_currentIndexChanged(int index);
  void on_outOverwriteRadioButton_toggled(bool checked);
  void on_help36pixButton_clicked();
  void on_upload36pixServerButton_clicked();
  void checkInputValidity();

protected:
  // The folder chosen in a folder chooser, empty when the user cancelled.
  virtual QString chooseFolder(const QString &caption, const QString &startFolder);
  virtual void showFolderNotWritable();
  // The text typed for a custom server; false when the user cancelled.
  virtual bool askServerText(QString *text);
  virtual void openWebPage(const QUrl &url);

private:
  void loadSettings();
  void storeSettings();
  void connectValidation();
  void setAccessibleNames();
  void fitToContents();
  void chooseWritableFolder(QComboBox *folders, QDir *remembered);
  // Selects the folder chosen last time; one gone from its list comes back while it exists on disk.
  static void selectChosenFolder(QComboBox *folders, const QString &chosen);
  void askCustomServer(const QString &text);
  // Asks for the custom server; true when entry 2 got a host.
  bool editCustomServer();
  int outputMode() const;
  int backupMode() const;
  QString outputFolder() const;
  QString backupFolder() const;

  std::unique_ptr<Ui::JobDialog> m_ui;
  QList<PresetGroup *> m_presetGroups;
  // The last folder chosen through each chooser; its absolute path is what the dialog shows.
  QDir m_sourceFolder;
  QDir m_outputFolder;
  QDir m_originalFolder;
  bool m_outputFolderGiven = true;
  bool m_outputNameGiven = true;
  bool m_originalFolderGiven = true;
  bool m_originalNameGiven = true;
  bool m_uploadFormFilled = true;
  // Why the password cannot be remembered; empty while the credential store answers.
  QString m_storeProblem;
};
