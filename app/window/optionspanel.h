// The "General Options" panel: the extraction folder, the online lookup switch and the file
// names' template. Other parts of the window read and change it only through these functions.
#pragma once

#include <QObject>
#include <QString>

#include "maincontrols.h"

namespace qm {

class OptionsPanel : public QObject {
  Q_OBJECT

 public:
  // The panel's controls must outlive it.
  explicit OptionsPanel(const MainControls& controls, QObject* parent = nullptr);

  // The folder the tracks are ripped into, as the folder box shows it.
  QString ExtractFolder() const;
  void SetExtractFolder(const QString& folder);
  // "Look up disc information online".
  bool LookupOnline() const;
  void SetLookupOnline(bool on);
  // The file names' template as typed, checked or not.
  QString FileNames() const;
  void SetFileNames(const QString& names);

 signals:
  void browseClicked();
  // The file names' box lost the focus or took Return.
  void fileNamesEdited();

 private:
  QLineEdit* m_folder;
  QCheckBox* m_lookupOnline;
  QLineEdit* m_fileNames;
};

}  // namespace qm
