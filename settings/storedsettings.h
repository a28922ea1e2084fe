// The saved settings as plain values, for code that runs without the main window's controls
// (the command-line ripper). Reads the same key and values as the window's settings loader.
#pragma once

#include <QString>
#include <array>

namespace qm::settings {

struct StoredSettings {
  QString extractPath;  // DefaultExtractPath() until a folder is saved
  int fileFormat = 0;   // 0 iPod Default, 1 WAV, 2 WMA, 3 MP3, 4 OGG
  bool oggCbr = true;
  int oggCbrIndex = 6;  // positions in the bitrate lists; -1 is "no selection"
  int oggVbrIndex = 6;
  bool mp3Cbr = true;
  int mp3CbrIndex = 6;
  int mp3VbrIndex = 5;
  int wmaIndex = 4;
  std::array<QString, 8> wmaTags{QStringLiteral("Title"),       QStringLiteral("Artist"),
                                 QStringLiteral("Album Title"), QStringLiteral("Description"),
                                 QStringLiteral("Rating"),      QStringLiteral("Copyright"),
                                 QStringLiteral("Genre"),       QStringLiteral("Year")};
  int driveIndex = 0;  // position in the sorted drive list, not an engine drive number
};

// The saved settings; a value that is missing or cannot be converted keeps its default. The
// list positions are not checked against any list (the reader knows none); fileFormat is always
// 0 to 4. Never fails.
StoredSettings ReadStoredSettings();

}  // namespace qm::settings
