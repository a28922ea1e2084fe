/*
 * Keeps the facts about each output format in one constant table and answers lookups by enum
 * value, stored index or command-line word. The enum value doubles as the row position, which a
 * compile-time check enforces, so FormatInfo can index directly. Rows refer to the arrays above
 * them through spans, which stay valid because those arrays have static storage.
 */
#include "outputformat.h"

#include <array>

namespace qm {
namespace {

constexpr const char* kIPodLines[] = {"iPod Default is mp3 format with special settings",
                                      "Output File Information:",
                                      "Audio Format :          MPEG layer III",
                                      "Audio Sample Rate: 44KHz",
                                      "Output Bit Rate:      128 kbps",
                                      "Channels:                Stereo"};
constexpr const char* kWavLines[] = {"No options are available for WAV format",
                                     "Output File Information (Same as CD-Quality):",
                                     "Audio Format :          PCM",
                                     "Audio Sample Rate: 44KHz",
                                     "Sample Size:           16 bit",
                                     "Output Bit Rate:     1411 kbps",
                                     "Channels:                Stereo"};

// Settings keep a position in such a list, not the rate itself, so reordering or inserting entries
// changes what a saved choice means. The default position 6 is 128.
constexpr int kMp3CbrRates[] = {320, 288, 256, 224, 192, 160, 128, 96, 64, 32};
// Without 320 each shared rate sits one place earlier than in the CBR list, so 128 is at 5 here.
constexpr int kMp3VbrRates[] = {288, 256, 224, 192, 160, 128, 96, 64, 32};
// Serves as both the CBR and the VBR list of its format, hence the same default position, 6 (128),
// for both.
constexpr int kOggRates[] = {320, 288, 256, 224, 192, 160, 128, 96, 64};
// Goes into the row's cbrRates slot although these are levels; listIsLevel marks the difference.
constexpr int kFlacLevels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kOpusRates[] = {64, 96, 128, 160, 192, 224, 256};

// clang-format off
constexpr std::array<OutputFormatInfo, kOutputFormatCount> kFormats = {{
    {OutputFormat::IPodDefault, "ipod", "iPod Default", "iPod Default", 225, "mp3",
     kIPodLines, {}, 0, {}, 0, false, 128},
    {OutputFormat::Wav, "wav", "WAV", "&WAV (CD-Quality)", 1755, "WAV",
     kWavLines, {}, 0, {}, 0, false, 0},
    {OutputFormat::Wma, "wma", "WMA", "W&MA", 3900, "WMA",
     {}, {}, 4, {}, 0, true, 0},
    {OutputFormat::Mp3, "mp3", "MP3", "MP3", 5130, "mp3",
     {}, kMp3CbrRates, 6, kMp3VbrRates, 5, false, 0},
    {OutputFormat::Ogg, "ogg", "OGG", "OGG", 6300, "ogg",
     {}, kOggRates, 6, kOggRates, 6, false, 0},
    // Beyond the first five: a second row of options, each with one list.
    {OutputFormat::Flac, "flac", "FLAC", "FLAC", 225, "flac",
     {}, kFlacLevels, 5, {}, 0, false, 0, 1080, "FLAC compression level (0 fastest, 8 smallest)",
     "", "FLAC Level", true},
    {OutputFormat::Opus, "opus", "Opus", "Opus", 1755, "opus",
     {}, kOpusRates, 3, {}, 0, false, 0, 1080, "Opus bitrate (VBR)"},
}};
// clang-format on

constexpr bool RowsInIndexOrder() {
  // Catches a row put in the wrong place or an enum value out of step with the table.
  for (int i = 0; i < kOutputFormatCount; ++i)
    if (FormatIndex(kFormats[i].format) != i) return false;
  return true;
}
static_assert(RowsInIndexOrder(), "a format's row sits at its stored index");

}  // namespace

std::span<const OutputFormatInfo> OutputFormats() {
  return kFormats;
}

const OutputFormatInfo& FormatInfo(OutputFormat format) {
  // No range check: the format must be a declared enum value. Use FormatAt for a number read from
  // settings.
  return kFormats[FormatIndex(format)];
}

std::optional<OutputFormat> FormatAt(int index) {
  // With seven rows, 0 to 6 pass; -1 and 7 give nullopt.
  if (index < 0 || index >= kOutputFormatCount) return std::nullopt;
  return kFormats[index].format;
}

std::optional<OutputFormat> FormatNamed(const QString& cliName) {
  for (const OutputFormatInfo& spec : kFormats) {
    if (cliName.compare(QLatin1String(spec.cliName), Qt::CaseInsensitive) == 0) return spec.format;
  }
  return std::nullopt;
}

QString TrackFileName(OutputFormat format, int number) {
  // The number is not padded and the extension keeps the table's case: track 3 as WAV gives
  // TRACK3.WAV.
  return QStringLiteral("TRACK%1.%2").arg(number).arg(QLatin1String(FormatInfo(format).extension));
}

}  // namespace qm
