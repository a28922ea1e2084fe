// The rip log and cue sheet of a CD-TEXT disc: the texts they carry, and the cue sheet opened as
// a disc image by the engine gives back each track byte for byte.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bass.h"
#include "discfixture.h"
#include "logchecksum.h"
#include "ripreport.h"

namespace {

using qm::test::FixtureDisc;
using qm::verify::ArStatus;

// The log's summary: the line before its last, which must be the log's checksum.
QString SummaryLine(const QString& log) {
  // Text that ends in a line end splits into one extra, empty string. The checksum line is
  // therefore second from the end and the summary third, which needs at least three parts.
  const QStringList lines = log.split('\n');
  // On a malformed log the helper returns a text that matches no expected summary, so the
  // comparison fails and shows the reason.
  if (lines.size() < 3 || !lines.back().isEmpty() ||
      !lines[lines.size() - 2].startsWith(QStringLiteral("Log checksum: ")))
    return QStringLiteral("(no checksum line at the end)");
  return lines[lines.size() - 3];
}
using qm::verify::RippedTrack;
using qm::verify::RipReport;

// Appends the low `bytes` bytes of v, lowest first: 44100 (0xAC44) in four bytes becomes 44 AC 00
// 00.
void PutLe(QByteArray& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A 44-byte RIFF header for 16-bit stereo 44100 Hz, then the PCM.
void WriteWave(const QString& path, const std::vector<uint8_t>& pcm) {
  QByteArray out("RIFF");
  // The RIFF size leaves out its own eight bytes of tag and size, so the 44-byte header counts as
  // 36.
  PutLe(out, 36 + pcm.size(), 4);
  out += "WAVEfmt ";
  // The format chunk, 16 bytes long: PCM (1), two channels, the sample rate, 176400 bytes a
  // second, four bytes per stereo sample and 16 bits per channel.
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);
  PutLe(out, 44100, 4);
  PutLe(out, 44100 * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, pcm.size(), 4);
  out.append(reinterpret_cast<const char*>(pcm.data()), pcm.size());
  QFile file(path);
  // ASSERT_TRUE needs a function that returns void, and it leaves only this one: a caller goes on
  // after the failure is recorded.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(out);
}

// Reads a whole track as raw PCM through a decoding stream, which plays nothing. The index counts
// from 0, so track 1 is index 0.
std::vector<uint8_t> DecodeTrack(DWORD drive, DWORD index) {
  std::vector<uint8_t> pcm;
  const HSTREAM stream = BASS_CD_StreamCreate(drive, index, BASS_STREAM_DECODE);
  EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
  // Not a whole number of 2352-byte sectors (20000 / 2352 is about 8.5), so reads also end inside
  // a sector, but it is a multiple of the four bytes of a stereo sample.
  std::vector<uint8_t> block(20000);
  for (;;) {
    const DWORD got = BASS_ChannelGetData(stream, block.data(), DWORD(block.size()));
    // BASS gives DWORD(-1) on an error and at the end of the stream. It has to be caught before
    // the insert, where it would be taken as a length of almost 4 GB.
    if (got == 0 || got == DWORD(-1)) break;
    pcm.insert(pcm.end(), block.begin(), block.begin() + got);
  }
  BASS_StreamFree(stream);
  return pcm;
}

qm::metadata::Text Cd(const char* text) {
  return {QString::fromUtf8(text), qm::metadata::Source::CdText};
}

// Builds a finished three-track rip without ripping: a filled-in report, and beside it the WAV
// files that its cue sheet will name. Each test gets a fresh copy, so it may change m_report
// freely before it renders the log or the sheet.
class RipLogFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The output is chosen before BASS_Init, and BASS_Free first drops any device left
    // initialised, since BASS refuses to initialise the same device twice.
    setenv("QUILLMERE_AUDIO_OUTPUT", "null", 1);
    BASS_Free();
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    m_disc = qm::test::AudioDisc({2, 3, 1.5});
    m_disc.tracks[1].pregapSectors = 40;  // delivered at the end of track 1
    m_report.program = QStringLiteral("Quillmere 1.0.0.0");
    m_report.date = QDateTime::fromString(QStringLiteral("2026-12-16T06:30:00Z"), Qt::ISODate);
    m_report.drive = QStringLiteral("Virtual drive (disc.cue)");
    m_report.readOffset = 6;
    m_report.readMode = QStringLiteral("disc image");
    m_report.disc.album = Cd("Ünïcode \"Album\"");
    m_report.disc.albumArtist = Cd("The Artist");
    m_report.disc.catalog = Cd("0123456789012");
    m_report.haveIds = true;
    m_report.ids.audioTracks = 3;
    m_report.ids.id1 = 0x1234;
    m_report.ids.id2 = 0x5678;
    m_report.ids.cddb = 0x0a000b03;
    m_report.database = QStringLiteral("2 entries in database");
    const char* titles[] = {"First ☆", "Second", "Third"};
    // The tracks differ so that a mix-up between them shows: only track 1 has an ISRC, only track
    // 3 has its own artist, and the checksums move with i. Track 2's CRC is DEADBEEE and its first
    // AccurateRip sum is 00000101; track 3's second sum is 00000202.
    for (int i = 0; i < 3; ++i) {
      qm::metadata::TrackMetadata meta;
      meta.number = i + 1;
      meta.title = Cd(titles[i]);
      if (i == 2) meta.artist = Cd("Guest");
      if (i == 0) meta.isrc = Cd("GBAYE0000001");
      m_report.disc.tracks.append(meta);
      const std::vector<uint8_t> pcm = TrackPcm(i);
      RippedTrack t;
      t.number = i + 1;
      t.file = QStringLiteral("TRACK%1.WAV").arg(i + 1);
      // A CD audio sector is 2352 bytes, or 588 stereo samples of 16 bits.
      t.sectors = uint32_t(pcm.size() / 2352);
      t.pregapSectors = m_disc.tracks[i].pregapSectors;
      t.sums.crc32 = 0xDEADBEEF - i;
      t.sums.arV1 = 0x100 + i;
      t.sums.arV2 = 0x200 + i;
      // Half of the 16-bit full scale of 32768, which the log shows as 50.0 %.
      t.sums.peak = 16384;
      // Track 2 alone is not accurate, so the summary has exactly one track to name.
      t.accurateRip.status = i == 1 ? ArStatus::NotAccurate : ArStatus::Accurate;
      t.accurateRip.confidence = 12;
      t.accurateRip.version = 2;
      m_report.tracks.push_back(t);
      // The files lie in the folder where the tests write the sheet, because the sheet names them
      // without a path.
      WriteWave(Folder() + "/" + t.file, pcm);
    }
  }
  // The disc images are dropped before the engine is freed and before m_dir is destroyed with the
  // files they read.
  void TearDown() override {
    BASS_CD_ResetDrives();
    BASS_Free();
  }

  QString Folder() const { return QString::fromStdString(m_dir.path()); }
  // What the engine gives for the track on the original disc: INDEX 01 to the next INDEX 01.
  std::vector<uint8_t> TrackPcm(int i) const {
    // The track's own audio, followed by the next track's pregap if there is a next track. For
    // track 1 that adds 40 * 2352 = 94080 bytes. The filler needs only to be repeatable, as this
    // function supplies both the WAV files and the bytes the decoded tracks are compared with.
    std::vector<uint8_t> pcm = qm::test::ExpectedTrackPcm(m_disc, i);
    if (size_t(i + 1) < m_disc.tracks.size()) {
      const size_t gap = m_disc.tracks[i + 1].pregapSectors * 2352;
      for (size_t b = 0; b < gap; ++b) pcm.push_back(uint8_t(b * 7 + i));
    }
    return pcm;
  }

  qm::test::TempDir m_dir;
  FixtureDisc m_disc;
  RipReport m_report;
};

TEST_F(RipLogFiles, LogNamesEverythingAndSumsUp) {
  const QString log = qm::verify::RipLogText(m_report);
  for (const char* expected :
       {"Quillmere 1.0.0.0", "2026-12-16T06:30:00Z", "Virtual drive (disc.cue)", "+6 samples",
        "disc image", "The Artist", "Ünïcode \"Album\"", "003-00001234-00005678-0a000b03",
        "0a000b03", "2 entries in database", "TRACK2.WAV", "DEADBEEF", "00000101", "00000202",
        "50.0 %", "accurately ripped (confidence 12, v2)", "not accurate", "0:03.00"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(expected))) << expected << "\n" << log.toStdString();
  EXPECT_EQ(SummaryLine(log), QStringLiteral("Not accurately ripped: track 2 (✗)"))
      << log.toStdString();

  // With its one inaccurate track put right, the same report must give the all-accurate summary.
  m_report.tracks[1].accurateRip.status = ArStatus::Accurate;
  EXPECT_EQ(SummaryLine(qm::verify::RipLogText(m_report)),
            QString::fromUtf8(qm::verify::kAllAccurate));
  // Track 3 keeps its Accurate status here, so the summary has to let a failed write outweigh the
  // AccurateRip result.
  m_report.tracks[2].written = false;
  m_report.tracks[2].problem = QStringLiteral("read error");
  m_report.tracks[2].suspicious = 4;
  const QString failed = qm::verify::RipLogText(m_report);
  // The track's entry joins the problem and the count of suspicious positions, while the summary
  // line gives the problem alone.
  EXPECT_TRUE(failed.contains(QStringLiteral("read error; 4 suspicious positions")));
  EXPECT_TRUE(SummaryLine(failed).endsWith(QStringLiteral("track 3 (read error)")));
}

// What careful readers check: the table of contents (a hidden track before track 1 and a data
// track after the audio included), pregaps, pre-emphasis, the MusicBrainz id, the encoder, two
// reads' CRCs, and both versions' confidences; fields the read does not know say so.
TEST_F(RipLogFiles, LogCarriesTheTocPregapsIdsEncoderAndReads) {
  // Each entry is the number, the start sector, the data flag and the pre-emphasis flag. Sector 33
  // is 0:00.33 at 75 sectors a second, and track 1's 190 sectors are 0:02.40. The data track
  // starts at 12033, but track 3 must end at 632: the 11400 sectors between the two sessions do
  // not count towards its length.
  m_report.toc.tracks = {{1, 33, false, false},
                         {2, 33 + 190, false, false},
                         {3, 33 + 450, false, true},
                         {4, 33 + 600 + 11400, true, false}};
  m_report.toc.leadOut = 33 + 600 + 11400 + 3000;
  m_report.musicBrainzId = QStringLiteral("9AQWqQ0eCCwktwPPrIUIYkUw2Uo-");
  m_report.encoder = QStringLiteral("flac 1.4.2 (level 8)");
  // One track gets a test CRC equal to its copy CRC and one a different value, to bring out both
  // verdicts. Track 3 gets none.
  m_report.tracks[0].testCrc32 = m_report.tracks[0].sums.crc32;
  m_report.tracks[1].testCrc32 = 0x12345678;
  // The two confidences are kept apart from the overall one, which stays at 12 from SetUp.
  m_report.tracks[0].accurateRip.confidenceV1 = 3;
  m_report.tracks[0].accurateRip.confidenceV2 = 12;
  const QString log = qm::verify::RipLogText(m_report);
  const char* lines[] = {
      "TOC\n  Track  Start      Length     Start sector  End sector\n",
      "\n      1  0:00.33    0:02.40              33         222\n",
      "\n      2  0:02.73    0:03.35             223         482\n",
      "\n      3  0:06.33    0:02.00             483         632\n",
      "\n      4  2:40.33    0:40.00           12033       15032  data\n",
      "\n  Lead-out                               15033\n",
      "\n  Hidden audio before track 1: 0:00.33 (not ripped)\n",
      "\nMusicBrainz disc id: 9AQWqQ0eCCwktwPPrIUIYkUw2Uo-\n",
      "\nEncoder:             flac 1.4.2 (level 8)\n",
      "\nRead speed:          not known\n",
      "\nRetries:             not known\n",
      "\n  Pregap:          0:00.40\n",
      "\n  Pre-emphasis:    yes\n",
      "\n  Test CRC32:      DEADBEEF\n  Copy CRC32:      DEADBEEF (the reads agree)\n",
      "\n  Test CRC32:      12345678\n  Copy CRC32:      DEADBEEE (the reads differ)\n",
      "\n  Confidence:      v1 3, v2 12\n",
  };
  // The expected texts start and end with line ends where they can, so a whole line has to match,
  // its column spacing included.
  for (const char* expected : lines)
    EXPECT_TRUE(log.contains(QString::fromUtf8(expected))) << expected << "\n" << log.toStdString();
  // Every track says whether it has pre-emphasis.
  EXPECT_EQ(log.count("Pre-emphasis:    yes\n"), 1);
  // The counts cover the three ripped tracks; the data track stands in the table of contents but
  // has no entry of its own.
  EXPECT_EQ(log.count("Pre-emphasis:    no\n"), int(m_report.tracks.size()) - 1);
  // A track without a pregap gets no such line, so only track 2's 40 sectors show.
  EXPECT_EQ(log.count("Pregap:"), 1);
  // The checksum is taken over bytes, so the text is checked in UTF-8.
  EXPECT_EQ(qm::verify::CheckLogChecksum(log.toUtf8()), qm::verify::LogChecksum::Holds);
}

TEST_F(RipLogFiles, CueSheetCarriesTheDiscTexts) {
  const QString cue = qm::verify::CueSheetText(m_report);
  for (const char* expected :
       {"CATALOG 0123456789012", "PERFORMER \"The Artist\"", "TITLE \"Ünïcode \\\"Album\\\"\"",
        "FILE \"TRACK1.WAV\" WAVE", "  TRACK 01 AUDIO", "TITLE \"First ☆\"", "ISRC GBAYE0000001",
        "PERFORMER \"Guest\"", "REM DISCID 0A000B03"})
    EXPECT_TRUE(cue.contains(QString::fromUtf8(expected))) << expected << "\n" << cue.toStdString();
  // Track 2's pregap is the last 40 sectors of TRACK1.WAV.
  const uint32_t gapAt = m_report.tracks[0].sectors - 40;
  // INDEX 00 belongs to track 2 but is a position in TRACK1.WAV, so it must stand before the FILE
  // line that opens TRACK2.WAV. Were TRACK1.WAV 190 sectors long, gapAt would be 150 and the line
  // would read 00:02:00.
  const QString index00 = QStringLiteral("    INDEX 00 00:%1:%2\nFILE \"TRACK2.WAV\" WAVE")
                              .arg(gapAt / 75, 2, 10, QLatin1Char('0'))
                              .arg(gapAt % 75, 2, 10, QLatin1Char('0'));
  EXPECT_TRUE(cue.contains(index00)) << cue.toStdString();
}

// The sheet as a file, for the engine to open.
bool WriteText(const QString& path, const QString& text) {
  // Compares the bytes written with the UTF-8 length, not with the count of characters, which is
  // smaller for texts such as "First ☆". The file is closed on return, so the sheet is complete
  // when the engine opens it.
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(text.toUtf8()) == text.toUtf8().size();
}

// The full round trip: the sheet goes beside the WAV files, the engine opens it as a drive, and
// each decoded track must equal the bytes from TrackPcm. That holds for track 1 only if the 40
// pregap sectors at its end stay with it.
TEST_F(RipLogFiles, CueSheetOpensAsADiscWithTheSameTracks) {
  const QString path = Folder() + "/" + QString::fromUtf8(qm::verify::kCueSheetName);
  ASSERT_TRUE(WriteText(path, qm::verify::CueSheetText(m_report)));
  const DWORD drive = BASS_CD_AddImage(path.toUtf8().constData());
  ASSERT_NE(drive, DWORD(-1)) << BASS_ErrorGetCode();
  ASSERT_EQ(BASS_CD_GetTracks(drive), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(DecodeTrack(drive, i) == TrackPcm(i)) << "track " << i + 1;
}

// Audio hidden before track 1, ripped as track 0, comes back as track 1's pregap from the disc's
// first sector: the sheet describes the same disc, with the same ids.
TEST_F(RipLogFiles, CueSheetPutsHiddenAudioBeforeTrackOne) {
  // Two seconds of audio, 150 * 2352 = 352800 bytes.
  constexpr uint32_t kHidden = 150;
  std::vector<uint8_t> hidden(kHidden * 2352);
  // A different pattern from the pregap filler, so that the two cannot be taken for each other.
  for (size_t b = 0; b < hidden.size(); ++b) hidden[b] = uint8_t(b * 13 + 5);
  RippedTrack zero;
  zero.number = 0;
  zero.file = QStringLiteral("TRACK0.WAV");
  zero.sectors = kHidden;
  WriteWave(Folder() + "/" + zero.file, hidden);
  // From here on the report's index equals the track number, because track 0 stands at the front.
  m_report.tracks.insert(m_report.tracks.begin(), zero);
  const QString cue = qm::verify::CueSheetText(m_report);
  EXPECT_TRUE(cue.contains(QStringLiteral("FILE \"TRACK0.WAV\" WAVE\n  TRACK 01 AUDIO\n")))
      << cue.toStdString();
  // Track 1 spans two files: its INDEX 00 is the start of the hidden audio's file, and its INDEX
  // 01 the start of its own.
  EXPECT_TRUE(
      cue.contains(QStringLiteral("    INDEX 00 00:00:00\nFILE \"TRACK1.WAV\" WAVE\n"
                                  "    INDEX 01 00:00:00\n")))
      << cue.toStdString();
  EXPECT_FALSE(cue.contains(QStringLiteral("TRACK 00")));

  const QString path = Folder() + "/" + QString::fromUtf8(qm::verify::kCueSheetName);
  ASSERT_TRUE(WriteText(path, cue));
  const DWORD drive = BASS_CD_AddImage(path.toUtf8().constData());
  // Still three tracks, not four: the hidden audio does not count as one.
  ASSERT_EQ(BASS_CD_GetTracks(drive), 3u) << BASS_CD_GetDriveError(drive);
  qm::verify::DiscToc toc;
  ASSERT_TRUE(qm::verify::ReadDiscToc(drive, &toc));
  EXPECT_EQ(toc.tracks[0].lba, kHidden);
  // The original disc: the same tracks after the hidden sectors.
  qm::verify::DiscToc original;
  uint32_t lba = kHidden;
  for (size_t i = 0; i < 3; ++i) {
    // tracks[i + 1] skips the hidden entry. Each start is the sum of the lengths before it,
    // beginning at sector 150, and the last sum is the lead-out.
    original.tracks.push_back({int(i + 1), lba, false, 0});
    lba += m_report.tracks[i + 1].sectors;
  }
  original.leadOut = lba;
  // Both ids are worked out from the track starts and the lead-out, so a pregap lost or counted
  // twice would shift the starts and change them.
  EXPECT_EQ(qm::verify::ComputeDiscIds(toc).ArDiscId(),
            qm::verify::ComputeDiscIds(original).ArDiscId());
  EXPECT_EQ(qm::verify::ComputeDiscIds(toc).CddbText(),
            qm::verify::ComputeDiscIds(original).CddbText());
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, BASS_CD_TRACK_HIDDEN), kHidden * 2352);
  EXPECT_TRUE(DecodeTrack(drive, BASS_CD_TRACK_HIDDEN) == hidden);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(DecodeTrack(drive, i) == TrackPcm(i)) << "track " << i + 1;
}

// Each track's control bits become its FLAGS line, and the sheet opens as a disc with them.
TEST_F(RipLogFiles, CueSheetFlagsCarryEachTracksControlBits) {
  struct Case {
    uint8_t control;
    const char* line;  // nullptr: no FLAGS line
  } const cases[] = {
      {0, nullptr},
      {BASS_CD_TOC_CON_PRE, "FLAGS PRE"},
      {BASS_CD_TOC_CON_COPY, "FLAGS DCP"},
      {BASS_CD_TOC_CON_PRE | BASS_CD_TOC_CON_COPY | BASS_CD_TOC_CON_4CH, "FLAGS PRE DCP 4CH"}};
  const QString path = Folder() + "/" + QString::fromUtf8(qm::verify::kCueSheetName);
  for (const Case& c : cases) {
    // Cast to int because a uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.control));
    m_report.tracks[2].control = c.control;
    const QString cue = qm::verify::CueSheetText(m_report);
    // The other tracks have no control bits set, so a second FLAGS line would be on the wrong
    // track.
    EXPECT_EQ(cue.count(QStringLiteral("FLAGS")), c.line ? 1 : 0) << cue.toStdString();
    if (c.line) {
      // In track 3's block, before its INDEX 01.
      const qsizetype track = cue.indexOf(QStringLiteral("TRACK 03"));
      // The line end is part of the search, so "FLAGS PRE" does not match the start of "FLAGS PRE
      // DCP 4CH".
      const qsizetype flags =
          cue.indexOf(QStringLiteral("    ") + QString::fromUtf8(c.line) + "\n");
      EXPECT_GT(flags, track) << cue.toStdString();
      EXPECT_LT(flags, cue.indexOf(QStringLiteral("INDEX 01"), track));
    }
    ASSERT_TRUE(WriteText(path, cue));
    // Drops the image of the previous case before the rewritten sheet is opened under the same
    // path.
    BASS_CD_ResetDrives();
    const DWORD drive = BASS_CD_AddImage(path.toUtf8().constData());
    BASS_CD_TOC toc{};
    ASSERT_TRUE(BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &toc)) << BASS_CD_GetDriveError(drive);
    // The low four bits of adrcon are the control bits; the high four hold the ADR value.
    EXPECT_EQ(toc.tracks[2].adrcon & 0x0F, c.control);
    EXPECT_EQ(toc.tracks[0].adrcon & 0x0F, 0);
  }
}

// Quotes and backslashes in the disc texts, one at a text's end included, are escaped so that the
// sheet opens again and gives every text back as it was.
TEST_F(RipLogFiles, CueSheetTextsComeBackAsTheyWere) {
  const QString path = Folder() + "/" + QString::fromUtf8(qm::verify::kCueSheetName);
  // A backslash at the end is the hardest case: written as it is, it would escape the closing
  // quote and run the text on into the rest of the sheet. The other texts mix quotes, backslashes
  // in a row, and sequences such as \n that must stay two characters.
  for (const char* text : {R"(Album\)", R"(The "Quoted" Band)", R"(a\"b\\)", R"(C:\Music\new)",
                           R"(")", "Ünï \\ \"x\""}) {
    SCOPED_TRACE(text);
    m_report.disc.album = Cd(text);
    m_report.disc.albumArtist = Cd(text);
    m_report.disc.tracks[0].title = Cd(text);
    ASSERT_TRUE(WriteText(path, qm::verify::CueSheetText(m_report)));
    BASS_CD_ResetDrives();
    const DWORD drive = BASS_CD_AddImage(path.toUtf8().constData());
    ASSERT_NE(drive, DWORD(-1)) << BASS_ErrorGetCode();
    const char* block = BASS_CD_GetID(drive, BASS_CDID_TEXT);
    ASSERT_NE(block, nullptr) << BASS_CD_GetDriveError(drive);
    std::vector<std::string> entries;
    // The block is a series of NUL-terminated strings closed by an empty one, so each step skips a
    // string and its NUL.
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1)
      entries.emplace_back(entry);
    ASSERT_GE(entries.size(), 3u);
    // Number 0 stands for the disc itself and 1 for the first track.
    EXPECT_EQ(entries[0], std::string("TITLE0=") + text);
    EXPECT_EQ(entries[1], std::string("PERFORMER0=") + text);
    EXPECT_EQ(entries[2], std::string("TITLE1=") + text);
  }
}

// Where the checksum line must be and what it covers.
TEST(LogChecksum, OnlyTheLastLineCoveringEveryByteBeforeItHolds) {
  using qm::verify::LogChecksum;
  const QByteArray body = "Quillmere rip log\n\nAll tracks accurately ripped\n";
  // SHA-256 in lower-case hex over all the bytes before this line, the line end just before it
  // included.
  const QByteArray line =
      "Log checksum: " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
  EXPECT_EQ(qm::verify::WithLogChecksum(QString::fromUtf8(body)).toUtf8(), body + line + '\n');
  // Missing means that the last line is not a checksum line, and Broken that it is one but does
  // not match. A line added afterwards is therefore Missing, although the old checksum is still in
  // the text. For the upper-case row the prefix is put back, so only the digits differ. A checksum
  // line alone covers zero bytes and holds.
  const struct {
    const char* name;
    QByteArray bytes;
    LogChecksum want;
  } cases[] = {
      {"intact", body + line + '\n', LogChecksum::Holds},
      {"without the last line end", body + line, LogChecksum::Holds},
      {"a byte changed", "Quillmere rip log\n\nAll tracks accurately ripPed\n" + line + '\n',
       LogChecksum::Broken},
      {"a line added after it", body + line + "\nmore\n", LogChecksum::Missing},
      {"upper-case digits", body + line.toUpper().replace("LOG CHECKSUM", "Log checksum") + '\n',
       LogChecksum::Broken},
      {"no checksum", body, LogChecksum::Missing},
      {"empty", {}, LogChecksum::Missing},
      {"a line end only", "\n", LogChecksum::Missing},
      {"the checksum line alone",
       "Log checksum: " + QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex(),
       LogChecksum::Holds},
  };
  for (const auto& c : cases) EXPECT_EQ(qm::verify::CheckLogChecksum(c.bytes), c.want) << c.name;
}

}  // namespace
