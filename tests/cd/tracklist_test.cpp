/*
 * Checks how the track list fills its rows, the artist and album fields, the empty-list hint and
 * the movie's variables from the disc in the drive. A test builds a fixture disc, puts it in place
 * with UseDisc, calls RefreshTrackList or LoadTrackListFromCDText, and then reads the controls and
 * the recorded writes back. The movie's writes pile up over a test, so a second refresh is
 * compared either with both sets of writes or after clearing them.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <string>

#include "cdpanelfixture.h"
#include "trackrow.h"

namespace qm::cd::test {
namespace {

using qm::test::FixtureDisc;
using qm::test::FixtureTrack;

class TrackListTest : public CdPanelTest {
 protected:
  // The result is null for a position past the last row, so the tests assert RowCount() before
  // they read a row.
  QTreeWidgetItem* Row(int position) const { return m_controls.lsTracks->topLevelItem(position); }
  QStringList RowTexts(int position) const {
    const QTreeWidgetItem* row = Row(position);
    return {row->text(0), row->text(qm::cd::kTypeColumn), row->text(qm::cd::kDurationColumn)};
  }
  QString Artist() const { return m_controls.txtCDArtist->text(); }
  QString Album() const { return m_controls.txtCDAlbum->text(); }
  // isHidden() reads the label's own flag, so the answer does not depend on whether the window
  // around it is on screen.
  bool HintShown() const { return !m_controls.lblNoTracks->isHidden(); }
};

FixtureTrack AudioTrack(uint32_t sectors) {
  FixtureTrack track;
  track.sectors = sectors;
  return track;
}

FixtureTrack DataTrack(uint32_t sectors) {
  FixtureTrack track = AudioTrack(sectors);
  track.data = true;
  return track;
}

FixtureDisc DiscOfSectors(const std::vector<uint32_t>& sectors) {
  FixtureDisc disc;
  for (uint32_t count : sectors) disc.tracks.push_back(AudioTrack(count));
  return disc;
}

// Sector counts and the durations they show: 112 sectors are 1.49 s, 113 are 1.51 s.
const std::vector<uint32_t> kTwelveSectors = {112, 113, 225, 300, 375,  450,
                                              525, 600, 675, 750, 4500, 3900};
// A second is 75 sectors of 2352 bytes: 225 sectors show 00:03, 4500 show 01:00 and 3900 show
// 00:52.
const char* const kTwelveDurations[] = {"00:01", "00:02", "00:03", "00:04", "00:05", "00:06",
                                        "00:07", "00:08", "00:09", "00:10", "01:00", "00:52"};

TEST_F(TrackListTest, DiscWithoutCdTextListsEveryAudioTrack) {
  UseDisc(DiscOfSectors(kTwelveSectors));
  m_list.RefreshTrackList();

  EXPECT_EQ(Artist(), QStringLiteral("Unknown Artist"));
  EXPECT_EQ(Album(), QStringLiteral("Unknown Album"));
  ASSERT_EQ(RowCount(), 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // The number is padded with a zero to two digits, so row 0 reads "Track 01" and row 11 "Track
    // 12".
    EXPECT_EQ(RowTexts(i),
              (QStringList{QStringLiteral("Track %1").arg(i + 1, 2, 10, QChar('0')),
                           QStringLiteral("Audio"), QString::fromLatin1(kTwelveDurations[i])}));
    EXPECT_TRUE(Row(i)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(Row(i)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(TrackIndexOfRow(Row(i)), i);
  }
  EXPECT_EQ(RowTexts(0)[0], QStringLiteral("Track 01"));
  EXPECT_EQ(RowTexts(11)[0], QStringLiteral("Track 12"));
  EXPECT_EQ(m_controls.lsTracks->currentItem(), Row(0));
  EXPECT_TRUE(Row(0)->isSelected());
  EXPECT_FALSE(HintShown());
  // A refresh that lists tracks tells the movie "1"; the tests that end with an empty list expect
  // "0" here.
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("1"));
}

// The tick on row 1 and the selection of row 2 are set first, so that a refresh which kept either
// would fail.
TEST_F(TrackListTest, RebuildReplacesRowsAndClearsTicks) {
  UseDisc(DiscOfSectors({75, 150, 225}));
  m_list.RefreshTrackList();
  Row(1)->setCheckState(0, Qt::Checked);
  m_controls.lsTracks->setCurrentItem(Row(2));
  m_list.RefreshTrackList();
  ASSERT_EQ(RowCount(), 3);
  EXPECT_EQ(Row(1)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(m_controls.lsTracks->currentItem(), Row(0));
  Writes twice = TransportWrites("1");
  // The copy is needed because a vector must not insert a range of its own elements into itself.
  const Writes once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Transport(m_movie.writes), twice);
}

// The data track in front gets no row but still counts: row 0 holds engine index 1 and shows
// number 2. Taking the row position for the track index would be off by one here.
TEST_F(TrackListTest, LeadingDataTrackRowsKeepTheirEngineIndex) {
  FixtureDisc disc = DiscOfSectors({75, 150});
  disc.tracks.insert(disc.tracks.begin(), DataTrack(300));
  UseDisc(disc);
  m_list.RefreshTrackList();
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(RowTexts(0), (QStringList{"Track 02", "Audio", "00:01"}));
  EXPECT_EQ(RowTexts(1), (QStringList{"Track 03", "Audio", "00:02"}));
  EXPECT_EQ(TrackIndexOfRow(Row(0)), 1);
  EXPECT_EQ(TrackIndexOfRow(Row(1)), 2);
  EXPECT_EQ(m_controls.lsTracks->currentItem(), Row(0));
}

TEST_F(TrackListTest, TrailingDataTrackEndsTheListEarly) {
  FixtureDisc disc = DiscOfSectors({75, 150});
  disc.tracks.push_back(DataTrack(300));
  UseDisc(disc);
  m_list.RefreshTrackList();
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(RowTexts(1)[0], QStringLiteral("Track 02"));
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("1"));
}

// The title from the CD-Text goes to its own column and the first column keeps the track number. A
// track without a title leaves that column empty.
TEST_F(TrackListTest, DiscCdTextGivesArtistAndAlbumButNotTrackTitles) {
  FixtureDisc disc = DiscOfSectors({75, 150});
  disc.title = "The Album";
  disc.performer = "The Artist";
  disc.tracks[0].title = "First Song";
  UseDisc(disc);
  m_list.RefreshTrackList();
  EXPECT_EQ(Artist(), QStringLiteral("The Artist"));
  EXPECT_EQ(Album(), QStringLiteral("The Album"));
  ASSERT_EQ(RowCount(), 2);
  EXPECT_EQ(RowTexts(0), (QStringList{"Track 01", "Audio", "00:01"}));
  EXPECT_EQ(Row(0)->text(qm::cd::kTitleColumn), QStringLiteral("First Song"));
  EXPECT_TRUE(Row(1)->text(qm::cd::kTitleColumn).isEmpty());
  EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(TrackListTest, CdTextWithoutDiscPerformerLeavesArtistEmpty) {
  FixtureDisc disc = DiscOfSectors({75});
  disc.title = "Only An Album";
  UseDisc(disc);
  // The old text makes the test tell a cleared field from one left untouched. With CD-Text
  // present, a missing performer gives an empty artist, not "Unknown Artist".
  m_controls.txtCDArtist->setText(QStringLiteral("previous"));
  m_list.RefreshTrackList();
  EXPECT_EQ(Album(), QStringLiteral("Only An Album"));
  EXPECT_EQ(Artist(), QString());
}

TEST_F(TrackListTest, DiscNotReadyEmptiesListAndForgetsArtistAndAlbum) {
  const int32_t drive = UseDisc(DiscOfSectors({75, 150}));
  m_list.RefreshTrackList();
  ASSERT_EQ(RowCount(), 2);
  // Drops the first refresh's writes, so that only those made after the door opens are compared
  // below.
  m_movie.writes.clear();
  BASS_CD_Door(static_cast<DWORD>(drive), BASS_CD_DOOR_OPEN);
  m_list.RefreshTrackList();
  EXPECT_EQ(RowCount(), 0);
  // Nothing of the disc stays on show once it cannot be read.
  EXPECT_EQ(Artist(), QString());
  EXPECT_EQ(Album(), QString());
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("0"));
  EXPECT_TRUE(m_dialogs.boxes.empty());
}

// The movie learns whether a track is ticked when that changes: by a tick, an untick or a rebuild.
TEST_F(TrackListTest, TheMovieLearnsWhetherATrackIsTicked) {
  UseDisc(DiscOfSectors({75, 150}));
  m_list.RefreshTrackList();
  const QString name = QString::fromLatin1(kTracksTickedVariable);
  // Collects the values written to this one variable in their order, so repeated writes would show
  // up too.
  auto ticks = [&] {
    std::vector<QString> values;
    for (const auto& [variable, value] : m_movie.writes)
      if (variable == name) values.push_back(value);
    return values;
  };
  EXPECT_EQ(ticks(), std::vector<QString>{"0"});
  m_controls.lsTracks->topLevelItem(0)->setCheckState(0, Qt::Checked);
  m_controls.lsTracks->topLevelItem(1)->setCheckState(0, Qt::Checked);
  m_controls.lsTracks->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  // Three changes of ticks give a single "1": the second tick changes nothing for the movie, and
  // unticking track 1 leaves track 2 ticked.
  EXPECT_EQ(ticks(), (std::vector<QString>{"0", "1"}));
  m_list.RefreshTrackList();  // the rows come back unticked
  EXPECT_EQ(ticks(), (std::vector<QString>{"0", "1", "0"}));
}

TEST_F(TrackListTest, NoSuchDriveGivesAnEmptyList) {
  m_state.CurrentDrive = 40;
  m_list.RefreshTrackList();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(Transport(m_movie.writes), TransportWrites("0"));
}

// Builds the engine's CD-Text form: each entry ends with a NUL and one more NUL ends the block, so
// {"A", "B"} becomes A, NUL, B, NUL, NUL. An empty entry would end the block early.
std::string Block(const std::vector<std::string>& entries) {
  std::string block;
  for (const std::string& entry : entries) block += entry + '\0';
  return block + '\0';
}

TEST_F(TrackListTest, HandMadeBlockSetsDiscTextsAndFillsRowsFromTheEngine) {
  UseDisc(DiscOfSectors(kTwelveSectors));
  // The unknown key and the lower-case one are in the block to show that neither raises a message.
  // TITLE1 does not replace the "Track 01" text of its row.
  const std::string block =
      Block({"TITLE0=Album", "PERFORMER0=Artist", "TITLE1=First", "GENRE=Rock", "title12=x"});
  m_list.LoadTrackListFromCDText(block.c_str(), 12);
  EXPECT_EQ(Album(), QStringLiteral("Album"));
  EXPECT_EQ(Artist(), QStringLiteral("Artist"));
  ASSERT_EQ(RowCount(), 12);
  EXPECT_EQ(RowTexts(0), (QStringList{"Track 01", "Audio", "00:01"}));
  EXPECT_EQ(m_controls.lsTracks->currentItem(), Row(0));
  EXPECT_TRUE(m_dialogs.boxes.empty());
}

// A null block clears the old album, while the rows still come from the disc.
TEST_F(TrackListTest, NullBlockGivesEmptyTextsAndRows) {
  UseDisc(DiscOfSectors({75}));
  m_controls.txtCDAlbum->setText(QStringLiteral("previous"));
  m_list.LoadTrackListFromCDText(nullptr, 1);
  EXPECT_EQ(Album(), QString());
  EXPECT_EQ(RowCount(), 1);
}

struct BadBlockCase {
  const char* entry;
  int32_t number;
  const char* description;
};

void PrintTo(const BadBlockCase& c, std::ostream* os) {
  *os << c.entry;
}

class TrackListBadBlockTest : public TrackListTest,
                              public ::testing::WithParamInterface<BadBlockCase> {};

// The two good entries stand before the bad one, so the old texts and the empty list show that
// nothing read before the error is applied.
TEST_P(TrackListBadBlockTest, ReportsAndChangesNothing) {
  UseDisc(DiscOfSectors(kTwelveSectors));
  m_controls.txtCDArtist->setText(QStringLiteral("old artist"));
  m_controls.txtCDAlbum->setText(QStringLiteral("old album"));
  const std::string block = Block({"TITLE0=New", "PERFORMER0=New", GetParam().entry});
  m_list.LoadTrackListFromCDText(block.c_str(), 12);

  ASSERT_EQ(m_dialogs.boxes.size(), 1u);
  const auto& box = m_dialogs.boxes[0];
  EXPECT_EQ(box.text, QStringLiteral("Error in routine : LoadTrackListFromCDTextin module : "
                                     "frmDemo\r\nError #%1\r\n%2")
                          .arg(GetParam().number)
                          .arg(QString::fromLatin1(GetParam().description)));
  EXPECT_EQ(box.caption, QStringLiteral("Quillmere"));
  EXPECT_EQ(box.icon, DlgIcon::None);
  EXPECT_EQ(box.buttons, DlgButtons::Ok);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Artist(), QStringLiteral("old artist"));
  EXPECT_EQ(Album(), QStringLiteral("old album"));
}

// On a disc of 12 tracks, number 15 is out of range, "TITLE=x" has no number at all, and
// "PERFORMER1" has no equals sign.
INSTANTIATE_TEST_SUITE_P(WrongEntries, TrackListBadBlockTest,
                         ::testing::Values(BadBlockCase{"TITLE15=x", 9, "Subscript out of range"},
                                           BadBlockCase{"TITLE=x", 13, "Type mismatch"},
                                           BadBlockCase{"PERFORMER1", 5,
                                                        "Invalid procedure call or argument"}));

// An invalid QVariant converts to 0, which is a real index, so a row without data has to be told
// apart and give -1.
TEST(TrackIndexOfRowTest, ReadsTheIndexKeptOnTheRow) {
  QTreeWidgetItem row;
  EXPECT_EQ(TrackIndexOfRow(nullptr), -1);
  EXPECT_EQ(TrackIndexOfRow(&row), -1);
  row.setData(0, Qt::UserRole, 7);
  EXPECT_EQ(TrackIndexOfRow(&row), 7);
  row.setData(0, Qt::UserRole, 0);
  EXPECT_EQ(TrackIndexOfRow(&row), 0);
}

}  // namespace
}  // namespace qm::cd::test
