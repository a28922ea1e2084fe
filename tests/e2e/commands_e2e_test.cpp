// The skin's commands reaching the real player, door, ripping job and settings.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "bass.h"
#include "checkvalue.h"
#include "extraction.h"
#include "modfunctions.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Commands = WindowTest;

// Sends the skin's commands to a window with a three-track disc and checks what they cause outside
// the skin: the stream in the audio engine, the files on disk, the stored settings and the track
// list. Each test opens its own window, sets the panels directly, issues commands by name and then
// compares the results with the fixture disc. Message boxes are recorded, so the tests also check
// that no unexpected one appeared. The constant is the index in chkRWFlags of the box that reads 1
// while the tray is open.
constexpr int kBoxDoorOpen = 14;

// The engine's view of a stream: is it playing, and how many bytes long is it.
struct StreamView {
  DWORD active;
  QWORD length;
};

StreamView View(DWORD channel) {
  return {BASS_ChannelIsActive(channel), BASS_StreamGetLength(channel)};
}

TEST_F(Commands, PlayNextAndStopDriveTheStream) {
  OpenWindow();
  ASSERT_EQ(RowTexts().size(), 3u);
  // Bound once and read after each command, so the test relies on s following the window's current
  // channel.
  const MainState& s = window->State();

  Command("IDC_FS_Play");
  StreamView first = View(s.CurrentChannel);
  EXPECT_NE(s.CurrentChannel, 0u);
  EXPECT_EQ(first.active, DWORD(BASS_ACTIVE_PLAYING));
  // The tracks differ in length, so the length names the track that plays.
  EXPECT_EQ(first.length, ExpectedTrackPcm(disc, 0).size());
  // Kept before Next replaces CurrentChannel, to show below that a new stream was made and the old
  // one no longer plays.
  const DWORD firstChannel = s.CurrentChannel;

  Command("IDC_FS_Next");
  EXPECT_EQ(SelectedRow(), 1);
  const StreamView second = View(s.CurrentChannel);
  EXPECT_NE(s.CurrentChannel, firstChannel);
  EXPECT_EQ(second.active, DWORD(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(second.length, ExpectedTrackPcm(disc, 1).size());
  EXPECT_NE(BASS_ChannelIsActive(firstChannel), DWORD(BASS_ACTIVE_PLAYING));

  Command("IDC_FS_Stop");
  // BASS also reports a handle it no longer knows as stopped, so this holds whether Stop halts the
  // stream or frees it.
  EXPECT_EQ(BASS_ChannelIsActive(s.CurrentChannel), DWORD(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
}

TEST_F(Commands, ExtractRipsTheTickedRowsToWaveFiles) {
  OpenWindow();
  ASSERT_EQ(RowTexts().size(), 3u);
  const QString out = QString::fromStdString(dir.File("Ripped Audio"));
  C().txtExtractPath->setText(out);
  // Nothing ticked yet: a warning, and nothing written.
  Command("IDC_FS_ExtractBtn");
  ASSERT_EQ(BoxTexts(), (std::vector<QString>{"No Tracks Selected. Please, Select tracks first"}));
  EXPECT_FALSE(QDir(out).exists());
  // Drops the warning, so that the count of one box at the end covers the second attempt alone.
  dialogs.boxes.clear();

  C().lsTracks->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // Rows 0 and 2 leave a gap: the files must be named after the track, TRACK1 and TRACK3, and not
  // numbered in the order they are ripped.
  C().lsTracks->topLevelItem(2)->setCheckState(0, Qt::Checked);
  C().optExtractMode[1]->setChecked(true);
  C().txtExtractPath->setText(out);

  Command("IDC_FS_ExtractBtn");

  for (const auto& [name, track] : {std::pair{"TRACK1.WAV", 0}, std::pair{"TRACK3.WAV", 2}}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> file = ReadFileBytes(dir.File(std::string("Ripped Audio/") + name));
    ASSERT_GT(file.size(), 44u);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 4, "RIFF"));
    EXPECT_TRUE(std::equal(file.begin() + 8, file.begin() + 12, "WAVE"));
    // The samples start after a 44-byte header, which has RIFF at offset 0 and WAVE at offset 8.
    const std::vector<uint8_t> pcm(file.begin() + 44, file.end());
    const std::vector<uint8_t> expected = ExpectedTrackPcm(disc, size_t(track));
    EXPECT_EQ(pcm.size(), expected.size());
    // Compared as one bool, so a mismatch does not print the sample bytes; the size check above
    // tells a short file from wrong content.
    EXPECT_TRUE(pcm == expected);
  }
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/TRACK2.WAV")));
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("2 Tracks have been Ripped to ") + out);
  EXPECT_EQ(dialogs.boxes.size(), 1u) << dialogs.boxes.front().text.toStdString();
  // The files, the box and this flag are read straight after the command, so the job must be over
  // when Command returns.
  EXPECT_FALSE(window->Parts().RippingActive());
}

TEST_F(Commands, AppliedSettingsComeBackInTheNextWindowAndOnReload) {
  OpenWindow();
  const QString out = QString::fromStdString(dir.File("Elsewhere"));
  C().optExtractMode[3]->setChecked(true);
  C().txtExtractPath->setText(out);

  Command("IDC_FS_Apply");
  ASSERT_EQ(BoxTexts(), (std::vector<QString>{"Settings have been saved."}));
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Done"));

  // Changed after saving: a reload puts the saved values back.
  C().optExtractMode[0]->setChecked(true);
  C().txtExtractPath->setText(QStringLiteral("/nowhere"));
  // Reloads from the store, which must drop the unsaved mode 0 and "/nowhere" in favour of mode 3
  // and the saved folder.
  Command("IDC_FS_Settings");
  EXPECT_TRUE(C().optExtractMode[3]->isChecked());
  EXPECT_EQ(C().txtExtractPath->text(), out);

  // A fresh window starts with them too, and still lists the disc.
  OpenWindow();
  EXPECT_TRUE(C().optExtractMode[3]->isChecked());
  EXPECT_FALSE(C().optExtractMode[0]->isChecked());
  EXPECT_EQ(C().txtExtractPath->text(), out);
  EXPECT_EQ(RowTexts().size(), 3u);
  // Still the one box from Apply: neither the reload nor the second window's start may report
  // anything.
  EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Settings have been saved."}));
}

TEST_F(Commands, OpeningTheTrayEmptiesTheListAndClosingItListsTheDiscAgain) {
  OpenWindow();
  ASSERT_EQ(RowTexts().size(), 3u);
  Command("IDC_FS_Play");
  ASSERT_EQ(BASS_ChannelIsActive(window->State().CurrentChannel), DWORD(BASS_ACTIVE_PLAYING));

  // The same command opens the tray here and closes it below, so the order of the two halves
  // matters.
  Command("IDC_FS_OpenFiles");
  // The list and the door box are checked only after these ticks, not straight after the command.
  Tick(3);
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(CheckValue(C().chkRWFlags[kBoxDoorOpen]), 1);
  // Opening the tray stops what was playing.
  EXPECT_NE(BASS_ChannelIsActive(window->State().CurrentChannel), DWORD(BASS_ACTIVE_PLAYING));

  Command("IDC_FS_OpenFiles");
  Tick(3);
  EXPECT_EQ(CheckValue(C().chkRWFlags[kBoxDoorOpen]), 0);
  EXPECT_EQ(RowTexts(), (std::vector<QString>{"Track 01", "Track 02", "Track 03"}));
  // The album text has to return with the rows, which shows that the disc's texts were read again
  // and not just its track count.
  EXPECT_EQ(C().txtCDAlbum->text(), QStringLiteral("Tidewater Songs"));
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
}

}  // namespace
}  // namespace qm::test
