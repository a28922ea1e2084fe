// A rip of some tracks into a folder that holds an older rip: the older log read back, the same
// disc's entries merged, another disc's files left alone under their names.
#include "ripmerge.h"

#include <gtest/gtest.h>

#include <QHash>

#include "logchecksum.h"
#include "riplogreader.h"

namespace {

using qm::verify::ArStatus;
using qm::verify::RippedTrack;
using qm::verify::RipReport;

// Makes a plausible track whose length and checksums depend on the seed, so a test can tell two
// rips of the same track apart: seed 42 gives the CRC C000002A. The file name depends on the
// number alone, so both rips share it.
RippedTrack Track(int number, uint32_t seed) {
  RippedTrack t;
  t.number = number;
  t.file = QStringLiteral("%1 - Song.flac").arg(number, 2, 10, QLatin1Char('0'));
  t.sectors = 1000 + seed;
  t.sums.crc32 = 0xC0000000 + seed;
  t.sums.arV1 = 0x11000000 + seed;
  t.sums.arV2 = 0x22000000 + seed;
  t.sums.peak = 16384;
  return t;
}

// Only id1 varies between reports; the other ids are fixed, so a different id1 is all that makes
// it another disc. The audio track count stays 3 however many tracks are passed.
RipReport Report(uint32_t id1, std::vector<RippedTrack> tracks) {
  RipReport r;
  r.program = QStringLiteral("Quillmere 1.0.0.0");
  r.date = QDateTime::fromString(QStringLiteral("2027-01-02T10:00:00Z"), Qt::ISODate);
  r.haveIds = true;
  r.ids.audioTracks = 3;
  r.ids.id1 = id1;
  r.ids.id2 = 0x5678;
  r.ids.cddb = 0x0a000b03;
  r.tracks = std::move(tracks);
  return r;
}

// Every kind of entry a log holds.
std::vector<RippedTrack> Kinds() {
  std::vector<RippedTrack> tracks;
  RippedTrack a = Track(1, 1);
  // The values are the status, the overall confidence, those of versions 1 and 2, the matching
  // version, the pressing offset and the reason.
  a.accurateRip = {ArStatus::Accurate, 12, 3, 12, 2, 0, {}};
  a.pregapSectors = 33;
  // Differs from the track's own CRC of C0000001, so the log has to carry both values.
  a.testCrc32 = 0x12345678;
  a.reads = 4;
  a.readsAgreed = false;
  RippedTrack b = Track(2, 2);
  b.accurateRip = {ArStatus::Accurate, 9, 9, 0, 1, 0, {}};
  RippedTrack c = Track(3, 3);
  // A match at another pressing's offset, here -588 samples or one sector back, with no confidence
  // for either version.
  c.accurateRip = {ArStatus::Accurate, 8, 0, 0, 0, -588, {}};
  RippedTrack d = Track(4, 4);
  d.accurateRip = {ArStatus::NotAccurate, 20, 0, 0, 0, 0, {}};
  d.suspicious = 3;
  d.reads = 2;
  // Three sectors, in step with the suspicious count of 3. Track 6 has a count without a list, so
  // both forms have to be read back.
  d.suspiciousSectors = {10, 80, 4512};
  RippedTrack e = Track(5, 5);
  e.accurateRip.status = ArStatus::NotInDatabase;
  e.reRipped = QStringLiteral("2026-12-01T08:00:00Z");
  RippedTrack f = Track(6, 6);
  f.accurateRip.reason = QStringLiteral("no answer within 5 s");
  f.written = false;
  // The text holds a comma and a colon, so a reader that cut it at either would not give it back
  // whole.
  f.problem = QStringLiteral("stopped, not written: disk full");
  f.suspicious = 2;
  return {a, b, c, d, e, f};
}

// Compares the tracks field by field, so a mismatch names the field, and the trace adds the track
// number. A field newly written to the log needs its own line here, or its loss on reading would
// go unnoticed.
void ExpectSame(const RippedTrack& got, const RippedTrack& want) {
  SCOPED_TRACE(want.number);
  EXPECT_EQ(got.number, want.number);
  EXPECT_EQ(got.file, want.file);
  EXPECT_EQ(got.sectors, want.sectors);
  EXPECT_EQ(got.pregapSectors, want.pregapSectors);
  EXPECT_EQ(got.sums.crc32, want.sums.crc32);
  EXPECT_EQ(got.sums.arV1, want.sums.arV1);
  EXPECT_EQ(got.sums.arV2, want.sums.arV2);
  EXPECT_EQ(got.sums.peak, want.sums.peak);
  EXPECT_EQ(got.testCrc32, want.testCrc32);
  EXPECT_EQ(got.accurateRip.status, want.accurateRip.status);
  EXPECT_EQ(got.accurateRip.confidence, want.accurateRip.confidence);
  EXPECT_EQ(got.accurateRip.confidenceV1, want.accurateRip.confidenceV1);
  EXPECT_EQ(got.accurateRip.confidenceV2, want.accurateRip.confidenceV2);
  EXPECT_EQ(got.accurateRip.version, want.accurateRip.version);
  EXPECT_EQ(got.accurateRip.pressingOffset, want.accurateRip.pressingOffset);
  EXPECT_EQ(got.accurateRip.reason, want.accurateRip.reason);
  EXPECT_EQ(got.written, want.written);
  EXPECT_EQ(got.problem, want.problem);
  EXPECT_EQ(got.suspicious, want.suspicious);
  EXPECT_EQ(got.reads, want.reads);
  EXPECT_EQ(got.readsAgreed, want.readsAgreed);
  EXPECT_EQ(got.suspiciousSectors, want.suspiciousSectors);
  EXPECT_EQ(qm::verify::Suspicious(got), qm::verify::Suspicious(want));
  EXPECT_EQ(got.reRipped, want.reRipped);
}

TEST(RipLogReader, EveryKindOfEntryComesBackAsItWasWritten) {
  const RipReport report = Report(0x1234, Kinds());
  const auto read = qm::verify::ReadRipLogText(qm::verify::RipLogText(report).toUtf8());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->arDiscId, report.ids.ArDiscId());
  ASSERT_EQ(read->tracks.size(), report.tracks.size());
  // The entries are matched by position, so the reader must also keep their order.
  for (size_t i = 0; i < report.tracks.size(); ++i) ExpectSame(read->tracks[i], report.tracks[i]);
}

TEST(RipLogReader, AChangedLogOrAnotherFileIsNotRead) {
  QByteArray log = qm::verify::RipLogText(Report(0x1234, Kinds())).toUtf8();
  // Alters one digit of track 1's CRC and leaves the old checksum line, which no longer fits the
  // text.
  log.replace("C0000001", "C0000009");
  EXPECT_FALSE(qm::verify::ReadRipLogText(log));
  // Here the checksum holds but the text is no rip log: a good checksum alone is not enough.
  EXPECT_FALSE(qm::verify::ReadRipLogText(
      qm::verify::WithLogChecksum(QStringLiteral("some notes\n")).toUtf8()));
  EXPECT_FALSE(qm::verify::ReadRipLogText({}));
}

// The folder: file names to their bytes.
struct Folder {
  // Stands in for the disk, so planning is tested without touching a real file.
  QHash<QString, QByteArray> files;
  void Put(const QString& stem, const RipReport& r) {
    files[stem + ".log"] = qm::verify::RipLogText(r).toUtf8();
    files[stem + ".cue"] = qm::verify::CueSheetText(r).toUtf8();
  }
  // Gives the planner a reader that returns nullopt for a name the folder lacks, which is not the
  // same as an empty file. Planning changes nothing here; a test stores a result with Put.
  qm::verify::RipFilesPlan Plan(const RipReport& fresh) const {
    return qm::verify::PlanRipFiles(fresh, [this](const QString& name) {
      return files.contains(name) ? std::optional<QByteArray>(files[name]) : std::nullopt;
    });
  }
};

TEST(RipMerge, ARipOfSomeTracksOfTheSameDiscUpdatesThemAndKeepsTheOthers) {
  Folder folder;
  const RipReport album = Report(0x1234, {Track(1, 1), Track(2, 2), Track(3, 3)});
  folder.Put("Quillmere rip", album);
  // Track 2 alone, with seed 42 in place of 2, so its checksums show which of the two rips ended
  // up in the merged report.
  RipReport again = Report(0x1234, {Track(2, 42)});
  again.date = QDateTime::fromString(QStringLiteral("2027-01-03T09:15:00Z"), Qt::ISODate);
  const auto plan = folder.Plan(again);
  EXPECT_TRUE(plan.merged);
  EXPECT_EQ(plan.logName, "Quillmere rip.log");
  EXPECT_EQ(plan.cueName, "Quillmere rip.cue");
  ASSERT_EQ(plan.report.tracks.size(), 3u);
  ExpectSame(plan.report.tracks[0], album.tracks[0]);
  ExpectSame(plan.report.tracks[2], album.tracks[2]);
  EXPECT_EQ(plan.report.tracks[1].sums.crc32, 0xC0000000 + 42);
  // The mark is the new rip's date, which is a day after the album's.
  EXPECT_EQ(plan.report.tracks[1].reRipped, "2027-01-03T09:15:00Z");
  const QString log = qm::verify::RipLogText(plan.report);
  // "Re-ripped:" with the colon is the line in the track's own entry; the next check looks for the
  // line that names the date and the track.
  EXPECT_EQ(log.count("Re-ripped:"), 1) << log.toStdString();
  EXPECT_TRUE(log.contains("Re-ripped on 2027-01-03T09:15:00Z: track 2")) << log.toStdString();
  // One file for each of the three tracks, so the new sheet covers the whole disc and not just the
  // track ripped again.
  EXPECT_EQ(qm::verify::CueSheetText(plan.report).count("FILE "), 3);
}

TEST(RipMerge, AnotherDiscsLogIsNeverOverwritten) {
  Folder folder;
  // The other disc also has a track 1 under the same file name, so only the ids can keep the two
  // rips apart.
  const RipReport other = Report(0x9999, {Track(1, 1), Track(2, 2)});
  const RipReport mine = Report(0x1234, {Track(1, 7)});
  folder.Put("Quillmere rip", other);
  auto plan = folder.Plan(mine);
  EXPECT_FALSE(plan.merged);
  EXPECT_EQ(plan.logName, "Quillmere rip (2).log");
  EXPECT_EQ(plan.cueName, "Quillmere rip (2).cue");
  // Nothing of the other disc's two tracks may slip into this report.
  EXPECT_EQ(plan.report.tracks.size(), 1u);

  // The next rip of the same disc finds its own log under the second name.
  folder.Put("Quillmere rip (2)", mine);
  // The first name still belongs to the other disc, so the search has to go past it to reach the
  // log with the matching id.
  plan = folder.Plan(Report(0x1234, {Track(2, 8)}));
  EXPECT_TRUE(plan.merged);
  EXPECT_EQ(plan.logName, "Quillmere rip (2).log");
  EXPECT_EQ(plan.report.tracks.size(), 2u);

  // A log changed by hand, and a cue sheet without its log, are left alone too.
  folder.files["Quillmere rip (2).log"].replace("C0000007", "C0000000");
  // Now the first name holds another disc's log, the second a log whose checksum fails, and the
  // third a cue sheet alone, so the first free name is the fourth.
  folder.files["Quillmere rip (3).cue"] = "FILE \"x.wav\" WAVE\n";
  plan = folder.Plan(Report(0x1234, {Track(3, 9)}));
  EXPECT_FALSE(plan.merged);
  EXPECT_EQ(plan.logName, "Quillmere rip (4).log");

  // A file at the name that is no rip log is no rip's: the name is used.
  Folder notes;
  notes.files["Quillmere rip.log"] = "my own notes\n";
  EXPECT_EQ(notes.Plan(mine).logName, "Quillmere rip.log");

  // With every name taken by other rips, nothing is to be written.
  Folder full;
  full.Put("Quillmere rip", other);
  // Together with the plain name this fills 99 names, the last being "Quillmere rip (99)".
  for (int n = 2; n <= 99; ++n) full.Put(QStringLiteral("Quillmere rip (%1)").arg(n), other);
  // An empty log name is how the plan says that no name was left.
  EXPECT_TRUE(full.Plan(mine).logName.isEmpty());
}

}  // namespace
