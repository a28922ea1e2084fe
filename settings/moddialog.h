// The extraction folder chooser.
#pragma once

#include <QString>

class QWidget;

namespace qm::settings {

inline const QString kExtractFolderPrompt =
    QStringLiteral("Please, Select a folder to be the extraction path.");

// The chosen folder exactly as the chooser gives it, or an empty text when the user cancelled
// or anything failed.
// The chooser opens at startFolder when that folder exists.
QString BrowseForFolder(QWidget* owner, const QString& prompt, const QString& startFolder = {});

}  // namespace qm::settings
