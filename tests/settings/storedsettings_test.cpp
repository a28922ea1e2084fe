/*
 * Checks that ReadStoredSettings gives the same values that the window's settings module saves and
 * loads. The usual path is Put to set the controls, SaveSettings to write the store, then
 * ReadStoredSettings, whose result FromStored turns into a Snapshot so that it can be compared row
 * by row. Other tests write single texts through Store, or delete values, to see which defaults
 * take their place.
 */
#include "storedsettings.h"

#include <gtest/gtest.h>

#include "cregister.h"
#include "defaults.h"
#include "regstore.h"
#include "settingsfixture.h"
#include "settingvalues.h"

namespace qm::settings::test {
namespace {

// A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
// as failed.
void Store(const QString& name, const QString& text) {
  ASSERT_TRUE(CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, name, text));
}

// Each Snapshot field has to be copied here. One left out would keep its initial value and could
// hide a wrong setting in the tests that expect defaults.
Snapshot FromStored(const StoredSettings& s) {
  Snapshot out;
  out.path = s.extractPath;
  out.format = s.fileFormat;
  out.opus = s.Rates(OutputFormat::Opus).cbrIndex;
  out.flac = s.Rates(OutputFormat::Flac).cbrIndex;
  const StoredRates& ogg = s.Rates(OutputFormat::Ogg);
  out.oggCbr = ogg.cbr;
  out.oggC = ogg.cbrIndex;
  out.oggV = ogg.vbrIndex;
  const StoredRates& mp3 = s.Rates(OutputFormat::Mp3);
  out.mp3Cbr = mp3.cbr;
  out.mp3C = mp3.cbrIndex;
  out.mp3V = mp3.vbrIndex;
  out.wma = s.Rates(OutputFormat::Wma).cbrIndex;
  out.tags = s.wmaTags;
  out.names = s.fileNames;
  out.drive = s.driveIndex;
  out.lookup = s.lookupOnline;
  return out;
}

class StoredSettingsTest : public SettingsFixture {};

TEST_F(StoredSettingsTest, NothingStoredGivesTheDefaults) {
  Snapshot expected;
  expected.path = DefaultExtractPath();
  expected.tags = {"Title",  "Artist",    "Album Title", "Description",
                   "Rating", "Copyright", "Genre",       "Year"};
  EXPECT_EQ(FromStored(ReadStoredSettings()), expected);
}

TEST_F(StoredSettingsTest, ReadsWhatTheWindowApplied) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  EXPECT_EQ(FromStored(ReadStoredSettings()), Custom());
}

// A settings file from before FLAC, Opus and file names: both loaders take it as it is and give
// the new values their defaults.
TEST_F(StoredSettingsTest, AFileWithoutTheNewerValuesLoadsWithTheirDefaults) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  for (const char* newer : {"FLAC Level", "Opus Bitrate", "File Names"})
    ASSERT_TRUE(CRegister().REGDeleteSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, newer));
  Snapshot expected = Custom();
  expected.opus = 3;
  expected.flac = 5;
  expected.names = QStringLiteral("TRACK{n}");
  EXPECT_EQ(FromStored(ReadStoredSettings()), expected);
  // The controls now hold 6 for Opus, 1 for FLAC and another name pattern, so the load must set
  // the three missing values to their defaults and not just leave the controls as they are.
  Put(Other());
  QString error;
  ASSERT_TRUE(m_settings.LoadSettings(&error)) << error.toStdString();
  EXPECT_EQ(Take(), expected);
}

TEST_F(StoredSettingsTest, UnconvertibleValuesKeepTheirDefaults) {
  // "9" is a number but no known format, and "70000" does not fit a 16-bit index. Sound values
  // stand between the bad ones to show that one refusal does not affect the next value.
  Store(kFileFormatValue, "9");
  Store(kOggCbrCheckValue, "maybe");
  Store(kMp3CbrCheckValue, "False");
  Store(kOggVbrBitrateValue, "3");
  Store(kMp3CbrBitrateValue, "lots");
  Store(kWmaBitrateValue, "-5");
  Store(kDriveIndexValue, "70000");
  Store(WmaTagValue(3), "");
  const StoredSettings s = ReadStoredSettings();
  EXPECT_EQ(s.fileFormat, 0);
  EXPECT_TRUE(s.Rates(OutputFormat::Ogg).cbr);
  EXPECT_FALSE(s.Rates(OutputFormat::Mp3).cbr);
  EXPECT_EQ(s.Rates(OutputFormat::Ogg).vbrIndex, 3);
  EXPECT_EQ(s.Rates(OutputFormat::Mp3).cbrIndex, 6);
  EXPECT_EQ(s.Rates(OutputFormat::Wma).cbrIndex, 4);
  EXPECT_EQ(s.driveIndex, 0);
  // Empty text is a valid tag and is kept, unlike empty text for a number or a flag.
  EXPECT_EQ(s.wmaTags[3], "");
  EXPECT_EQ(s.wmaTags[4], "Rating");
}

TEST_F(StoredSettingsTest, EachLoadReadsTheFileOnce) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  // Many other values make a large file.
  {
    // The batch ends with this block, before the hook below is set, so its own reading of the
    // store is not counted.
    reg::StoreBatch batch(reg::HKEY_LOCAL_MACHINE);
    for (int i = 0; i < 2000; ++i)
      ASSERT_TRUE(CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, "Software\\Other",
                                             QStringLiteral("Value%1").arg(i), "text"));
  }
  int parses = 0;
  reg::StoreHooks hooks;
  hooks.parsed = [&parses](const QString&) { ++parses; };
  reg::SetStoreHooks(hooks);
  EXPECT_EQ(FromStored(ReadStoredSettings()), Custom());
  // One parse has to serve the whole set of values; parsing again for each value would be slow
  // with a file of this size.
  EXPECT_EQ(parses, 1);
  // Starts the count again, so the window's load is measured apart from the read above.
  parses = 0;
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  EXPECT_EQ(parses, 1);
}

}  // namespace
}  // namespace qm::settings::test
