// The output formats of the ripper, in one table: what the format panel shows, what the settings
// store, which bitrates each offers and what the files are called. The stored "File Format" value
// is a format's index in this table, so rows are only ever appended.
#pragma once

#include <QString>
#include <optional>
#include <span>

namespace qm {

enum class OutputFormat { IPodDefault = 0, Wav = 1, Wma = 2, Mp3 = 3, Ogg = 4, Flac = 5, Opus = 6 };

inline constexpr int kOutputFormatCount = 7;

struct OutputFormatInfo {
  OutputFormat format;
  const char* cliName;    // the command line's -f word
  const char* name;       // in messages, and the stem of its settings' names
  const char* caption;    // the format option's caption
  int optionLeft;         // the format option's place, in twips
  const char* extension;  // of the ripped files, in the case they are written with
  // Information lines of a panel without controls; empty for a panel with controls.
  std::span<const char* const> panelLines;
  // Bitrates in kbit/s as the panel lists them, and the position selected by default. A format
  // with both lists offers the choice between constant and variable bitrate.
  std::span<const int> cbrRates;
  int cbrDefault;
  std::span<const int> vbrRates;
  int vbrDefault;
  // The bitrate list is the encoder's own, filled at start-up; cbrDefault is its default position.
  bool ratesFromEncoder;
  // The one bitrate of a format without a list (kbit/s); 0 when it has none.
  int fixedKbps;
  // The option's row, in twips from the panel's top.
  int optionTop = 720;
  // A format with one list of its own: the list's caption, the unit its entries show and the
  // settings value that keeps its position (empty: "<name> Bitrate").
  const char* listCaption = nullptr;
  const char* listUnit = " Kbps";
  const char* listValueName = nullptr;
  // The list holds compression levels, not bitrates: -b does not apply to it.
  bool listIsLevel = false;

  bool HasRateChoice() const { return !vbrRates.empty(); }
  bool HasRateList() const { return ratesFromEncoder || !cbrRates.empty(); }
  // The list the settings and the panel use for the choice: the CBR one unless `cbr` is false.
  std::span<const int> Rates(bool cbr) const {
    return cbr || !HasRateChoice() ? cbrRates : vbrRates;
  }
  int DefaultPosition(bool cbr) const { return cbr || !HasRateChoice() ? cbrDefault : vbrDefault; }
};

// Every format, by index.
std::span<const OutputFormatInfo> OutputFormats();
const OutputFormatInfo& FormatInfo(OutputFormat format);
constexpr int FormatIndex(OutputFormat format) {
  return static_cast<int>(format);
}
// The format of a stored index or option position; empty outside the table.
std::optional<OutputFormat> FormatAt(int index);
// The format of a -f word, in any case; empty when no format has that word.
std::optional<OutputFormat> FormatNamed(const QString& cliName);

// Where a track is ripped to: <folder>/TRACK<number>.<extension>.
QString TrackFileName(OutputFormat format, int number);

}  // namespace qm
