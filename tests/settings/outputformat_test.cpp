// The output format table and the settings names derived from it.
#include "outputformat.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "settingvalues.h"

namespace qm {
namespace {

// One row of the format table as seen from outside: the stored number, the command-line word and
// the file name of track 7 must all belong to the same format.
struct FormatCase {
  const char* name;
  OutputFormat format;
  int storedIndex;  // the "File Format" value that selects it
  const char* cliWord;
  const char* fileOfTrack7;
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, IndexWordAndFileNameAgree) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatIndex(c.format), c.storedIndex);
  EXPECT_EQ(FormatAt(c.storedIndex), c.format);
  EXPECT_EQ(FormatInfo(c.format).format, c.format);
  EXPECT_EQ(FormatNamed(QString::fromLatin1(c.cliWord)), c.format);
  // The word is matched without regard to case.
  EXPECT_EQ(FormatNamed(QString::fromLatin1(c.cliWord).toUpper()), c.format);
  // The extension's case differs by format: WAV and WMA are upper case, the others lower. The iPod
  // and MP3 formats share .mp3, so a file name alone does not tell the format.
  EXPECT_EQ(TrackFileName(c.format, 7).toStdString(), c.fileOfTrack7);
}

// The indexes are stored in users' settings, so giving a format another number would make a saved
// choice select a different format.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTable,
    ::testing::Values(FormatCase{"ipod", OutputFormat::IPodDefault, 0, "ipod", "TRACK7.mp3"},
                      FormatCase{"wav", OutputFormat::Wav, 1, "wav", "TRACK7.WAV"},
                      FormatCase{"wma", OutputFormat::Wma, 2, "wma", "TRACK7.WMA"},
                      FormatCase{"mp3", OutputFormat::Mp3, 3, "mp3", "TRACK7.mp3"},
                      FormatCase{"ogg", OutputFormat::Ogg, 4, "ogg", "TRACK7.ogg"},
                      FormatCase{"flac", OutputFormat::Flac, 5, "flac", "TRACK7.flac"},
                      FormatCase{"opus", OutputFormat::Opus, 6, "opus", "TRACK7.opus"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatLookup, UnknownIndexesAndWordsGiveNoFormat) {
  EXPECT_EQ(FormatAt(-1), std::nullopt);
  // The count is one past the last index: 6 is Opus, 7 is nothing.
  EXPECT_EQ(FormatAt(kOutputFormatCount), std::nullopt);
  // Begins with a valid word, so this fails if only a prefix is compared.
  EXPECT_EQ(FormatNamed(QStringLiteral("flacc")), std::nullopt);
  EXPECT_EQ(FormatNamed(QString()), std::nullopt);
}

TEST(FormatLookup, DefaultsPointIntoTheirLists) {
  for (const OutputFormatInfo& spec : OutputFormats()) {
    SCOPED_TRACE(spec.cliName);
    if (!spec.cbrRates.empty()) {
      // A default is a position in the list, not a rate, so it has to stay below the list's size.
      EXPECT_LT(spec.cbrDefault, int(spec.cbrRates.size()));
    }
    if (!spec.vbrRates.empty()) {
      EXPECT_LT(spec.vbrDefault, int(spec.vbrRates.size()));
    }
    // A format has a list, a fixed rate, or neither (lossless); never both.
    EXPECT_FALSE(spec.HasRateList() && spec.fixedKbps);
  }
  // The panel's defaults: 128 kbit/s in every list (the MP3 VBR list starts lower, at 288).
  const OutputFormatInfo& mp3 = FormatInfo(OutputFormat::Mp3);
  const OutputFormatInfo& ogg = FormatInfo(OutputFormat::Ogg);
  EXPECT_EQ(mp3.Rates(true)[mp3.DefaultPosition(true)], 128);
  EXPECT_EQ(mp3.Rates(false)[mp3.DefaultPosition(false)], 128);
  EXPECT_EQ(ogg.Rates(true)[ogg.DefaultPosition(true)], 128);
  EXPECT_EQ(ogg.Rates(false)[ogg.DefaultPosition(false)], 128);
  // The WMA rates come from the encoder, so only the position can be checked here.
  EXPECT_EQ(FormatInfo(OutputFormat::Wma).cbrDefault, 4);
  EXPECT_EQ(FormatInfo(OutputFormat::IPodDefault).fixedKbps, 128);
  const OutputFormatInfo& flac = FormatInfo(OutputFormat::Flac);
  const OutputFormatInfo& opus = FormatInfo(OutputFormat::Opus);
  // FLAC's list holds compression levels, not bitrates, but goes through the same functions.
  EXPECT_EQ(flac.Rates(true)[flac.DefaultPosition(true)], 5);
  EXPECT_EQ(opus.Rates(true)[opus.DefaultPosition(true)], 160);
}

TEST(FormatSettings, NamesAreTheStoredOnesInTheirOrder) {
  using namespace settings;
  auto names = [](SettingRows rows) {
    QStringList names;
    for (const OutputFormatInfo* spec : FormatsWithSavedRates(rows)) {
      // A format with a CBR/VBR choice gives three names: the choice, the CBR list and the VBR
      // list. One without it gives only its single list.
      if (spec->HasRateChoice()) names << RateChoiceValue(*spec);
      names << RateListValue(*spec, true);
      if (spec->HasRateChoice()) names << RateListValue(*spec, false);
    }
    return names;
  };
  // OGG comes before MP3 although its index is higher. This is the order in which a load applies
  // the rows, and since a bad value stops the first rows after it, a change of order would change
  // what is still applied.
  const QStringList first = {kOggCbrCheckValue, kOggCbrBitrateValue, kOggVbrBitrateValue,
                             kMp3CbrCheckValue, kMp3CbrBitrateValue, kMp3VbrBitrateValue,
                             kWmaBitrateValue};
  EXPECT_EQ(names(SettingRows::First), first);
  EXPECT_EQ(names(SettingRows::Added), (QStringList{"FLAC Level", "Opus Bitrate"}));
}

}  // namespace
}  // namespace qm
