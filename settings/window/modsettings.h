// Moves the settings between the main window's option controls and the registry store, and
// gives the format options and the Browse button their behaviour.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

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

  // The settings whose controls differ from what is saved (by their stored names, in the order
  // they are saved); empty when everything shown is saved.
  QStringList UnsavedNames() const;
  bool HasUnsaved() const { return !UnsavedNames().isEmpty(); }
  // Whether opening the track panel should ask to save first: there are unsaved changes, and
  // they are not the very ones the user already chose to keep unsaved.
  bool ShouldAskBeforeReload() const;
  // The user chose not to save what is shown now.
  void KeepUnsaved();
  // Compares the controls with the saved values again; emits unsavedChanged when that changes.
  void CheckUnsaved();

 signals:
  void unsavedChanged(bool unsaved);

 private:
  // Every saved value as the controls give it, by name, in the order they are saved.
  QList<QPair<QString, QString>> Shown() const;
  // The controls now hold what is saved (after a load or a save); `driveStored` replaces the
  // drive's entry when the saved one could not be shown.
  void MarkSaved(const QString& driveStored = QString());
  void BrowseFolderClicked();
  // Puts back the last good file names when the typed ones cannot name files.
  void FileNamesEdited();

  FormatPanel& m_format;
  OptionsPanel& m_options;
  DriveChooser& m_drives;
  QWidget* m_window;
  QString m_goodFileNames = QStringLiteral("TRACK{n}");
  QMap<QString, QString> m_saved;     // what the store holds, as the controls would show it
  QMap<QString, QString> m_declined;  // what was shown when the user declined to save it
  bool m_loading = false;
  bool m_unsaved = false;
  bool m_driveMisfitReported = false;  // a saved drive that no longer fits is reported once
};

}  // namespace qm::settings
