// The saved settings as plain values, for code that runs without the main window's controls
// (the command-line ripper). Reads the same key and values as the window's settings loader.
#pragma once

#include <QString>
#include <array>

#include "outputformat.h"

namespace qm::settings {

// One format's saved bitrate choice; positions in its lists, -1 being "no selection". A format
// with one list uses cbrIndex.
struct StoredRates {
  bool cbr = true;
  int cbrIndex = 0;
  int vbrIndex = 0;
};

struct StoredSettings {
  StoredSettings();

  QString extractPath;  // DefaultExtractPath() until a folder is saved
  int fileFormat = 0;   // an OutputFormat's index
  std::array<StoredRates, kOutputFormatCount> rates;  // by format index; the table's defaults
  const StoredRates& Rates(OutputFormat format) const { return rates[FormatIndex(format)]; }
  std::array<QString, 8> wmaTags{QStringLiteral("Title"),       QStringLiteral("Artist"),
                                 QStringLiteral("Album Title"), QStringLiteral("Description"),
                                 QStringLiteral("Rating"),      QStringLiteral("Copyright"),
                                 QStringLiteral("Genre"),       QStringLiteral("Year")};
  int driveIndex = 0;        // position in the sorted drive list, not an engine drive number
  bool lookupOnline = true;  // "Look up disc information online"
  QString fileNames = QStringLiteral("TRACK{n}");  // the file names' template
  bool replayGain = true;                          // the Format panel's "ReplayGain"
};

// The saved settings; a value that is missing or cannot be converted keeps its default. The
// list positions are not checked against any list (the reader knows none); fileFormat is always
// a format's index. Never fails.
StoredSettings ReadStoredSettings();

}  // namespace qm::settings
