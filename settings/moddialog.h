// The extraction folder chooser.
#pragma once

#include <QString>

class QWidget;

namespace qm::settings {

inline const QString kExtractFolderPrompt =
    QStringLiteral("Please, Select a folder to be the extraction path.");

// The chosen folder exactly as the chooser gives it, or an empty text when the user cancelled
// or anything failed.
// The chooser opens at startFolder, or at its nearest folder that exists (a folder that a rip
// has yet to create opens at its parent).
QString BrowseForFolder(QWidget* owner, const QString& prompt, const QString& startFolder = {});

// startFolder itself when it is a folder, else its nearest existing parent; empty for an empty
// text.
QString NearestExistingFolder(const QString& startFolder);

}  // namespace qm::settings
