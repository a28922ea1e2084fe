/*
 * Finds a drive's read offset by comparing tracks of a known disc with their database entries.
 * RunOffsetFindCommand checks the drive, the disc and the lookup setting, asks the database once,
 * and passes up to three tracks from Candidates to FindOnTrack. That reads each track once to find
 * a shift and, if there is one, again to confirm it. The offset is printed only when all the
 * tracks that matched agree on it, and saved only after that.
 */
#include "offsetfindcommand.h"

#include <QStringList>
#include <cstdio>

#include "bass.h"
#include "drives.h"
#include "drivetracksums.h"
#include "readoffsets.h"
#include "verification.h"

namespace qm::cli {

namespace {

// Three tracks agreeing leave no doubt; one is enough on a disc that has no more in the database.
constexpr int kMaxTracks = 3;
// Sector 450 and the samples any shift of it within the search takes lie inside the track.
constexpr uint32_t kMinSectors = verify::kOffsetSector + 1 + 2 * 5;

int Fail(int status, const QString& why) {
  std::fprintf(stderr, "quillmere-rip: %s\n", why.toLocal8Bit().constData());
  return status;
}

// 30 gives "+30", -12 gives "-12" and 0 stays "0".
QString Signed(int value) {
  return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

// The tracks worth reading: long enough, with a sector-450 checksum of some confidence in an
// entry, in disc order.
std::vector<int> Candidates(const verify::DiscToc& toc, const verify::DatabaseAnswer& answer) {
  std::vector<int> numbers;
  for (size_t i = 0; i < toc.tracks.size() && numbers.size() < kMaxTracks; ++i) {
    const verify::TocTrack& t = toc.tracks[i];
    if (t.data || toc.TrackSectors(i) < kMinSectors) continue;
    for (const verify::ArEntry& e : answer.entries) {
      // An entry may list fewer tracks than the disc has; this check keeps the index below in
      // range.
      if (t.number > int(e.tracks.size())) continue;
      const verify::ArTrackEntry& slot = e.tracks[size_t(t.number - 1)];
      if (slot.confidence > 0 && slot.frame450 != 0) {
        numbers.push_back(t.number);
        // One usable entry is enough. Without the break, a track would be added once for every
        // entry that has it.
        break;
      }
    }
  }
  return numbers;
}

// A confidence of 0 marks a track that was read but matched nothing, and the caller drops it. A
// read that failed is reported as nullopt instead.
struct TrackFinding {
  int number = 0;
  int offset = 0;
  int confidence = 0;
};

// The offset at which one track matches: its sector 450 found within the search, then the whole
// track read again at that offset and matched as a rip is.
std::optional<TrackFinding> FindOnTrack(DWORD drive, const verify::DiscToc& toc,
                                        const verify::DatabaseAnswer& answer, int number, int start,
                                        QString* why) {
  verify::ChecksumValues sums;
  // The offset has to be set before the read, because SumDriveTrack reads at whatever offset the
  // drive then has.
  if (!BASS_CD_SetOffset(drive, start) || !SumDriveTrack(drive, toc, number, &sums, why))
    return std::nullopt;
  const verify::ArTrackResult shifted = answer.Judge(number, sums);
  if (shifted.status != verify::ArStatus::Accurate) return TrackFinding{number, 0, 0};
  // The shift is relative to the offset the track was just read at: read at 6 and matched 24
  // samples away, the track gives 30.
  const int offset = start + shifted.pressingOffset;
  if (!BASS_CD_SetOffset(drive, offset) || !SumDriveTrack(drive, toc, number, &sums, why))
    return std::nullopt;
  const verify::ArTrackResult whole = answer.Judge(number, sums);
  // The second read must match with no shift left. A match on the strength of one sector, or one
  // that still needs a shift, counts as no match.
  if (whole.status != verify::ArStatus::Accurate || whole.pressingOffset != 0)
    return TrackFinding{number, 0, 0};
  return TrackFinding{number, offset, whole.confidence};
}

// The offset is saved under the drive's model, so a drive whose name is not a path under /dev/
// gets only a warning. Neither warning changes the exit status, since the offset itself was found.
void Save(DWORD drive, int offset) {
  const QString model = QString::fromUtf8(BASS_CD_GetDriveDescription(drive));
  const bool physical =
      QString::fromUtf8(BASS_CD_GetDriveName(drive)).startsWith(QLatin1String("/dev/"));
  QString error;
  if (!physical)
    std::fprintf(stderr, "warning: a disc image has no drive model; the offset is not saved\n");
  else if (!settings::SaveDriveReadOffset(model, offset, &error))
    std::fprintf(stderr, "warning: %s\n", error.toLocal8Bit().constData());
  else
    std::printf("Saved as the read offset of %s\n", model.toUtf8().constData());
}

}  // namespace

int RunOffsetFindCommand(const OffsetFindOptions& options) {
  QString error;
  const std::optional<DWORD> drive = ResolveDrive(options.drive, &error);
  if (!drive) return Fail(2, error);
  verify::DiscToc toc;
  if (!verify::ReadDiscToc(*drive, &toc) || toc.AudioTrackCount() == 0)
    return Fail(2, QStringLiteral("the disc has no audio track"));
  // Checked before the database is asked, so nothing is sent when lookups are off.
  if (!options.online)
    return Fail(2, QStringLiteral("online lookups are off: the offset is found with the "
                                  "AccurateRip database"));
  const verify::DatabaseAnswer answer = verify::AskDatabase(verify::ComputeDiscIds(toc));
  if (answer.kind != verify::DatabaseAnswer::Kind::Entries)
    return Fail(1, QStringLiteral("%1: the offset is found with a disc the database knows")
                       .arg(answer.Describe()));
  const std::vector<int> numbers = Candidates(toc, answer);
  if (numbers.empty())
    return Fail(1, QStringLiteral("no track of this disc is long enough and in the database"));
  std::vector<TrackFinding> found;
  for (int number : numbers) {
    std::fprintf(stderr, "Reading track %d...\n", number);
    const std::optional<TrackFinding> f =
        FindOnTrack(*drive, toc, answer, number, options.startOffset, &error);
    // A track that cannot be read ends the whole search, even when earlier tracks matched.
    if (!f) return Fail(2, QStringLiteral("track %1: %2").arg(number).arg(error));
    if (f->confidence > 0) found.push_back(*f);
  }
  // FindOnTrack leaves the drive at the last offset it tried; this puts it back to the one the
  // search began with.
  BASS_CD_SetOffset(*drive, options.startOffset);
  if (found.empty())
    return Fail(1, QStringLiteral("no read offset within %1 samples matches the database")
                       .arg(QChar(0xB1) + QString::number(verify::kMaxPressingOffset)));
  QStringList tracks;
  int confidence = 0;
  for (const TrackFinding& f : found) {
    // A drive has one read offset, so tracks at +30 and +36 contradict each other and no offset is
    // reported.
    if (f.offset != found.front().offset)
      return Fail(1, QStringLiteral("the tracks match at different offsets (%1 and %2): read "
                                    "another disc")
                         .arg(Signed(found.front().offset), Signed(f.offset)));
    tracks << QString::number(f.number);
    // The highest confidence is reported, not the sum: 12, 9 and 15 give 15.
    confidence = std::max(confidence, f.confidence);
  }
  std::printf("Read offset: %s samples (confidence %d; %s %s)\n",
              Signed(found.front().offset).toUtf8().constData(), confidence,
              tracks.size() == 1 ? "track" : "tracks",
              tracks.join(QStringLiteral(", ")).toUtf8().constData());
  if (options.save) Save(*drive, found.front().offset);
  std::fflush(stdout);
  return 0;
}

}  // namespace qm::cli
