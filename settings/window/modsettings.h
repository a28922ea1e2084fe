// Moves the settings between the main window's option controls and the registry store, and
// gives the format options and the Browse button their behaviour.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qm {
class DriveChooser;
class FormatPanel;
class OptionsPanel;
}  // namespace qm

namespace qm::settings {

class ModSettings : public QObject {
  Q_OBJECT

 public:
  // Connects the format options (each brings its settings panel to the front) and the Browse
  // button. The panels must outlive this object; `window` is the parent of its messages.
  ModSettings(FormatPanel& format, OptionsPanel& options, DriveChooser& drives, QWidget* window,
              QObject* parent = nullptr);

  // Writes every setting, all in one replace of the settings file; a value that cannot be
  // written does not stop the others. False, with the first failure's reason, when any write
  // failed.
  bool SaveSettings(QString* error);
  // Reads every setting into its control: first the window's original rows in a fixed order
  // ending with the drive, whose selection refreshes the drive's panels, stopping at a value that
  // cannot be applied (the rows before it are applied, the rest keep their controls' values);
  // then the rows added since, each on its own. False with the first reason.
  bool LoadSettings(QString* error);
  // Reads and applies only the output format.
  bool LoadFileFormat(QString* error);

 private:
  void BrowseFolderClicked();
  // Puts back the last good file names when the typed ones cannot name files.
  void FileNamesEdited();

  FormatPanel& m_format;
  OptionsPanel& m_options;
  DriveChooser& m_drives;
  QWidget* m_window;
  QString m_goodFileNames = QStringLiteral("TRACK{n}");
};

}  // namespace qm::settings
