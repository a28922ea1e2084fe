/*
 * Passes the settings' values straight to and from controls that the window built, keeping no
 * copy, so a read returns what the panel shows at that moment. User actions leave as the object's
 * own signals, connected once in the constructor.
 */
#include "optionspanel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

OptionsPanel::OptionsPanel(const MainControls& controls, QObject* parent)
    : QObject(parent),
      m_folder(controls.txtExtractPath),
      m_lookupOnline(controls.chkLookupOnline),
      m_fileNames(controls.txtFileNames) {
  connect(controls.cmdBrowseFolder, &QPushButton::clicked, this, &OptionsPanel::browseClicked);
  connect(m_fileNames, &QLineEdit::editingFinished, this, &OptionsPanel::fileNamesEdited);
}

QString OptionsPanel::ExtractFolder() const {
  return m_folder->text();
}

void OptionsPanel::SetExtractFolder(const QString& folder) {
  m_folder->setText(folder);
}

bool OptionsPanel::LookupOnline() const {
  return m_lookupOnline->isChecked();
}

void OptionsPanel::SetLookupOnline(bool on) {
  m_lookupOnline->setChecked(on);
}

QString OptionsPanel::FileNames() const {
  return m_fileNames->text();
}

// QLineEdit::setText does not emit editingFinished, so filling the box from code does not raise
// fileNamesEdited.
void OptionsPanel::SetFileNames(const QString& names) {
  m_fileNames->setText(names);
}

}  // namespace qm
