/*
 * Checks that the settings window's controls survive a save and a load, and what is left when
 * either fails. Put() sets the controls from a Snapshot and Take() reads them back; Custom() and
 * Other() are two differing sets. The usual path is to save Custom, put Other in the controls and
 * load, so that each row shows whether it came from the store or was left alone. The order of rows
 * matters, because a bad value among the first rows stops those after it. Further tests interrupt
 * or refuse the write and expect the old settings to remain whole.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>

#include "cregister.h"
#include "defaults.h"
#include "settingsfixture.h"
#include "settingvalues.h"

namespace qm::settings::test {
namespace {

// Plants a text in the settings key without going through the controls, so a test can store what
// the window would not write. The ASSERT leaves only this helper; the calling test carries on
// after a failure.
void Store(const QString& name, const QString& text) {
  ASSERT_TRUE(CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, name, text));
}

class ModSettingsTest : public SettingsFixture {};

TEST_F(ModSettingsTest, ApplyThenReloadLeavesEveryControlAsItWas) {
  Put(Custom());
  // Filled beforehand to show that a successful save does not touch the error text.
  QString error = "untouched";
  ASSERT_TRUE(m_settings.SaveSettings(&error));
  EXPECT_EQ(error, "untouched");
  Put(Other());
  // Makes sure the controls really changed, so the match with Custom further down can only come
  // from the load.
  ASSERT_EQ(Take(), Other());
  ASSERT_TRUE(m_settings.LoadSettings(&error)) << error.toStdString();
  EXPECT_EQ(Take(), Custom());
  EXPECT_EQ(TopFormatPanel(), 3);
}

TEST_F(ModSettingsTest, FirstRunGivesEveryDefaultAndWritesNothing) {
  // Starting from other values makes a default that the load forgot to apply show up as a
  // difference.
  Put(Custom());
  QString error;
  ASSERT_TRUE(m_settings.LoadSettings(&error)) << error.toStdString();
  Snapshot expected;  // the defaults; the tag boxes keep what they held
  expected.path = DefaultExtractPath();
  expected.tags = Custom().tags;
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(m_c.cmbMP3CBitrate->currentText(), "128 Kbps");
  EXPECT_EQ(m_c.cmbMP3VBitrate->currentText(), "128 Kbps");
  EXPECT_EQ(m_c.cmbOGGCBitrate->currentText(), "128 Kbps");
  EXPECT_EQ(m_c.cmbOGGVBitrate->currentText(), "128 Kbps");
  EXPECT_EQ(TopFormatPanel(), 0);
  // Loading falls back to the defaults without storing them, so the settings file must not come
  // into being.
  EXPECT_FALSE(QFileInfo::exists(m_store.MachineFile()));
}

// A stored text and the option it selects: constant is true for CBR and false for VBR. With
// nothing stored the default is CBR, and "-1" counts as true just like "1".
struct FlagCase {
  const char* stored;  // nullptr: not stored
  bool constant;
};

class ModSettingsFlags : public SettingsFixture, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ModSettingsFlags, SelectTheirOptionOfThePair) {
  if (GetParam().stored) {
    Store(kOggCbrCheckValue, GetParam().stored);
    Store(kMp3CbrCheckValue, GetParam().stored);
  }
  // Start from the other option of each pair.
  (GetParam().constant ? m_c.optOGGVBR : m_c.optOGGCBR)->setChecked(true);
  (GetParam().constant ? m_c.optMP3VBR : m_c.optMP3CBR)->setChecked(true);
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  EXPECT_EQ(m_c.optOGGCBR->isChecked(), GetParam().constant);
  EXPECT_EQ(m_c.optOGGVBR->isChecked(), !GetParam().constant);
  EXPECT_EQ(m_c.optMP3CBR->isChecked(), GetParam().constant);
  EXPECT_EQ(m_c.optMP3VBR->isChecked(), !GetParam().constant);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModSettingsFlags,
                         ::testing::Values(FlagCase{"False", false}, FlagCase{"True", true},
                                           FlagCase{nullptr, true}, FlagCase{"0", false},
                                           FlagCase{"1", true}, FlagCase{"-1", true},
                                           FlagCase{"false", false}));

struct BadValue {
  QString name;
  QString text;
  int row;  // the row that cannot be applied
  // gtest finds this by argument lookup and uses it to name the case in failure messages instead
  // of dumping the object's bytes.
  friend void PrintTo(const BadValue& v, std::ostream* out) {
    *out << v.name.toStdString() << " = \"" << v.text.toStdString() << '"';
  }
};

class ModSettingsBadValue : public SettingsFixture,
                            public ::testing::WithParamInterface<BadValue> {};

// Among the window's first rows, those before the bad one are applied; it and the rows after it up
// to the drive index keep the controls' values. The rows added since are read after them, each on
// its own: a bad one keeps its control's value and stops nothing else.
TEST_P(ModSettingsBadValue, StopsAtItsRowAndExplains) {
  // Custom is saved whole and then one value is spoiled, while the controls hold Other. A row
  // equal to Custom was therefore applied, and a row equal to Other was skipped.
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  Store(GetParam().name, GetParam().text);
  Put(Other());
  QString error;
  EXPECT_FALSE(m_settings.LoadSettings(&error));
  EXPECT_TRUE(error.contains('"' + GetParam().name + '"')) << error.toStdString();
  const Snapshot now = Take();
  const int bad = GetParam().row;
  for (int row = 0; row < Snapshot::kRows; ++row) {
    // With a bad "File Format" (row 1), row 0 and the added rows come from the store and the rest
    // keep Other. With a bad "FLAC Level" (row 12), every row but 12 is applied.
    const bool applied = row < bad || (row >= Snapshot::kFirstAddedRow && row != bad);
    // A saved drive that does not fit leaves the first drive chosen, not the previous one.
    if (GetParam().name == kDriveIndexValue && row == bad)
      EXPECT_EQ(now.drive, 0);
    else
      EXPECT_EQ(now.Row(row), (applied ? Custom() : Other()).Row(row)) << "row " << row;
  }
}

// The cases mix texts that do not parse with numbers out of range: format "7" is one past the last
// index, 6. Rows 11 to 13 are added rows, so their cases check that a bad value there stops
// nothing else.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModSettingsBadValue,
    ::testing::Values(BadValue{kFileFormatValue, "abc", 1}, BadValue{kFileFormatValue, "7", 1},
                      BadValue{kFileFormatValue, "-1", 1}, BadValue{kFileFormatValue, "70000", 1},
                      BadValue{kOggCbrCheckValue, "maybe", 2},
                      BadValue{kOggVbrBitrateValue, "9", 4}, BadValue{kMp3CbrCheckValue, "", 5},
                      BadValue{kMp3VbrBitrateValue, "-2", 7}, BadValue{kWmaBitrateValue, "6", 8},
                      BadValue{kDriveIndexValue, "3", 10},
                      BadValue{kLookupOnlineValue, "perhaps", 11},
                      BadValue{"FLAC Level", "nine", 12}, BadValue{"Opus Bitrate", "7", 13}));

TEST_F(ModSettingsTest, NoWmaBitratesAndNoneStoredStopsAtThatRow) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  ASSERT_TRUE(
      CRegister().REGDeleteSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, kWmaBitrateValue));
  Put(Other());
  // Cleared after Put(), which sets this list's selection. With no stored value and no entries,
  // the default position has nothing to select, so the row fails.
  m_c.cmbWMAEncodingBitrate->clear();
  QString error;
  EXPECT_FALSE(m_settings.LoadSettings(&error));
  EXPECT_TRUE(error.contains("\"WMA Bitrate\"")) << error.toStdString();
  const Snapshot now = Take();
  EXPECT_EQ(now.Row(7), Custom().Row(7));  // the MP3 row before it
  EXPECT_EQ(now.tags, Other().tags);
  EXPECT_EQ(now.drive, Other().drive);
  // The rows added since still load: the lookup stays off as saved.
  for (int row = Snapshot::kFirstAddedRow; row < Snapshot::kRows; ++row)
    EXPECT_EQ(now.Row(row), Custom().Row(row)) << "row " << row;
}

// Nothing is stored, so each row takes its default. The default drive index cannot be selected in
// an empty list, but the path and the WMA list before it have been set by then.
TEST_F(ModSettingsTest, EmptyDriveListFailsOnTheDefaultIndexAfterEverythingElse) {
  Put(Custom());
  m_c.cmbCDDrives->clear();
  QString error;
  EXPECT_FALSE(m_settings.LoadSettings(&error));
  EXPECT_TRUE(error.contains("\"Drive Index\"")) << error.toStdString();
  EXPECT_EQ(Take().path, DefaultExtractPath());
  EXPECT_EQ(Take().wma, 4);
}

// The drive is the last of the window's first rows; the rows added since follow it.
TEST_F(ModSettingsTest, DriveIsSelectedAfterEveryFirstRow) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  Put(Other());
  std::vector<Snapshot> seen;
  // Takes a snapshot at the moment the drive changes, which shows what the load has applied so
  // far. The signal fires only on a change, so Custom and Other need different drives.
  QObject::connect(m_c.cmbCDDrives, &QComboBox::currentIndexChanged, &m_window,
                   [&] { seen.push_back(Take()); });
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  // One change only: the load must not pass through another drive on its way to the saved one.
  ASSERT_EQ(seen.size(), 1u);
  for (int row = 0; row < Snapshot::kRows; ++row)
    EXPECT_EQ(seen[0].Row(row), (row < Snapshot::kFirstAddedRow ? Custom() : Other()).Row(row))
        << "row " << row;
  EXPECT_EQ(Take(), Custom());
}

// A tag that was never stored leaves its box alone, while one stored as empty clears it. So box 0
// keeps "Mine", box 1 takes the stored artist, box 2 loses "Album" and box 7 keeps the text it
// started with.
TEST_F(ModSettingsTest, TagsClearedOrNeverWritten) {
  Store(WmaTagValue(1), "Stored Artist");
  Store(WmaTagValue(2), "");
  m_c.txtWMATags[0]->setText("Mine");
  m_c.txtWMATags[2]->setText("Album");
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  EXPECT_EQ(m_c.txtWMATags[0]->text(), "Mine");
  EXPECT_EQ(m_c.txtWMATags[1]->text(), "Stored Artist");
  EXPECT_EQ(m_c.txtWMATags[2]->text(), "");
  EXPECT_EQ(m_c.txtWMATags[7]->text(), "Year");
}

TEST_F(ModSettingsTest, LoadFileFormatReadsOnlyTheFormat) {
  Store(kFileFormatValue, "4");
  Store(kExtractPathValue, "/stored");
  // Differs from the control on purpose: the CBR option must still be checked afterwards, as
  // LoadFileFormat reads no other value.
  Store(kOggCbrCheckValue, "False");
  m_c.txtExtractPath->setText("/kept");
  ASSERT_TRUE(m_settings.LoadFileFormat(nullptr));
  EXPECT_TRUE(m_c.optExtractMode[4]->isChecked());
  EXPECT_EQ(TopFormatPanel(), 4);
  EXPECT_EQ(m_c.txtExtractPath->text(), "/kept");
  EXPECT_TRUE(m_c.optOGGCBR->isChecked());
  Store(kFileFormatValue, "x");
  QString error;
  EXPECT_FALSE(m_settings.LoadFileFormat(&error));
  EXPECT_TRUE(error.contains("\"File Format\"")) << error.toStdString();
  // A format that cannot be read leaves the earlier choice in place.
  EXPECT_TRUE(m_c.optExtractMode[4]->isChecked());
}

TEST_F(ModSettingsTest, EachFormatOptionBringsItsPanelForward) {
  for (int i : {2, 4, 1, 0, 3}) {
    m_c.optExtractMode[i]->click();
    EXPECT_EQ(TopFormatPanel(), i);
  }
  // Clicking the option already selected brings its panel back too.
  m_c.frFormatSettings[1]->raise();
  // A click on a radio button that is already checked emits clicked but not toggled, so the panel
  // has to be raised on the click itself.
  m_c.optExtractMode[3]->click();
  EXPECT_EQ(TopFormatPanel(), 3);
  // So does loading a format that is already selected.
  m_c.frFormatSettings[1]->raise();
  Store(kFileFormatValue, "3");
  // Option 3 is already checked, so checking it again emits no toggled signal; the load must raise
  // the panel all the same.
  ASSERT_TRUE(m_settings.LoadFileFormat(nullptr));
  EXPECT_EQ(TopFormatPanel(), 3);
}

// The panel's options and bitrate lists are the format table's, with its defaults selected.
TEST_F(ModSettingsTest, FormatPanelShowsTheTable) {
  for (const OutputFormatInfo& spec : OutputFormats()) {
    SCOPED_TRACE(spec.cliName);
    const int i = FormatIndex(spec.format);
    EXPECT_EQ(m_c.optExtractMode[i]->text(), QLatin1String(spec.caption));
    const FormatRateControls& r = m_c.formatRates[i];
    EXPECT_EQ(r.cbr != nullptr, spec.HasRateChoice());
    EXPECT_EQ(r.cbrList != nullptr, spec.HasRateList());
    // The WMA entries come from the encoder, so there is no list in the table to compare them
    // with.
    if (spec.ratesFromEncoder || !r.cbrList) continue;
    for (bool cbr : {true, false}) {
      // A format without a CBR/VBR choice keeps its single list in cbrList and has no second one.
      if (!cbr && !spec.HasRateChoice()) continue;
      const QComboBox* list = cbr ? r.cbrList : r.vbrList;
      QStringList expected;
      for (int value : spec.Rates(cbr))
        expected << QString::number(value) + QLatin1String(spec.listUnit);
      QStringList shown;
      for (int row = 0; row < list->count(); ++row) shown << list->itemText(row);
      EXPECT_EQ(shown, expected);
      EXPECT_EQ(list->currentIndex(), spec.DefaultPosition(cbr));
    }
  }
  EXPECT_EQ(m_c.cmbMP3VBitrate->objectName(), "cmbMP3VBitrate");
  EXPECT_EQ(m_c.optOGGCBR->objectName(), "optOGGCBR");
  EXPECT_EQ(m_c.formatRates[FormatIndex(OutputFormat::Flac)].cbrList->currentText(), "5");
  EXPECT_EQ(m_c.formatRates[FormatIndex(OutputFormat::Opus)].cbrList->currentText(), "160 Kbps");
}

TEST_F(ModSettingsTest, ApplyReportsAStoreThatRefusesWrites) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  m_c.txtExtractPath->setText("/changed");
  TempStore::DenyWrites();
  QString error;
  EXPECT_FALSE(m_settings.SaveSettings(&error));
  EXPECT_TRUE(error.contains("\"Extract Path\"")) << error.toStdString();
  // Writes must be allowed again before the load, which then shows that the refused save changed
  // no value.
  reg::SetStoreHooks({});
  Put(Other());
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  EXPECT_EQ(Take(), Custom());
}

TEST_F(ModSettingsTest, ApplyReplacesTheFileOnceAndOnlyWhenSomethingChanged) {
  int replaces = 0;
  reg::StoreHooks hooks;
  // Counts how often the settings file is replaced. One save writes many values, yet they must
  // reach the file in a single replace, and a save that changes nothing must cause none.
  hooks.beforeReplace = [&] { ++replaces; };
  reg::SetStoreHooks(hooks);
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  EXPECT_EQ(replaces, 1);
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  EXPECT_EQ(replaces, 1);
  m_c.txtWMATags[7]->setText("2001");
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  EXPECT_EQ(replaces, 2);
  Put(Other());
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  Snapshot expected = Custom();
  expected.tags[7] = "2001";
  EXPECT_EQ(Take(), expected);
}

// Apply is all or nothing: a writer that dies before the replace leaves every old value.
TEST_F(ModSettingsTest, ApplyKilledBeforeTheReplaceKeepsEveryOldValue) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  Put(Other());
  // The save runs in a child process so that the kill ends only the child. The parent's controls
  // and store object stay usable, and both processes see the same file.
  const pid_t pid = ::fork();
  if (pid == 0) {
    reg::StoreHooks hooks;
    // SIGKILL cannot be caught, so no cleanup runs, as in a real crash.
    hooks.beforeReplace = [] { ::raise(SIGKILL); };
    reg::SetStoreHooks(hooks);
    m_settings.SaveSettings(nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Guards the test itself: had the hook not fired, the child would have reached _exit(0) and the
  // checks below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  EXPECT_EQ(Take(), Custom());
}

// Lets the process write files no larger than `bytes` while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process, so it has to be ignored before the limit is lowered.
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    // Only the soft limit goes down. With the hard limit unchanged, the destructor may raise the
    // soft one again without privileges.
    limit.rlim_cur = bytes;
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Restores the limit before the signal handler, so no write can meet the low limit with the
  // default action back in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_oldHandler);
  }
  // A constructor cannot report failure to gtest, so the test asserts this before relying on the
  // limit.
  bool Set() const { return m_set; }

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
  bool m_set = false;
};

TEST_F(ModSettingsTest, FullDiskIsReportedAndTheOldSettingsStayReadable) {
  Put(Custom());
  ASSERT_TRUE(m_settings.SaveSettings(nullptr));
  const qint64 size = QFileInfo(m_store.MachineFile()).size();
  // The extra 4000 characters far exceed the 100 bytes of room granted below, so the new file
  // cannot be written in full.
  m_c.txtExtractPath->setText("/much/longer/" + QString(4000, 'x'));
  QString error;
  bool saved = true;
  {
    // The limit holds for the whole process, so the block ends it right after the save, before any
    // check reports or reads a file.
    FileSizeLimit limit(static_cast<rlim_t>(size + 100));
    ASSERT_TRUE(limit.Set());
    saved = m_settings.SaveSettings(&error);
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(error.contains("HKEY_LOCAL_MACHINE.conf")) << error.toStdString();
  EXPECT_EQ(m_store.FolderFiles(), QStringList{"HKEY_LOCAL_MACHINE.conf"});  // no temporary left
  Put(Other());
  ASSERT_TRUE(m_settings.LoadSettings(nullptr));
  EXPECT_EQ(Take(), Custom());
}

}  // namespace
}  // namespace qm::settings::test
