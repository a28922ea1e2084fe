#include "repairedtracks.h"

#include <QDir>

#include "repairaudio.h"
#include "ripproof.h"

namespace qm::cli {

QStringList ResumRewrittenTracks(verify::RipReport& report, const QString& folder,
                                 const QStringList& rewritten, const TrackSumsFor& sumsFor,
                                 const TrackJudge& judge) {
  QStringList unread;
  for (verify::RippedTrack& track : report.tracks) {
    const QString path = QDir(folder).filePath(track.file);
    if (!rewritten.contains(path)) continue;
    const std::unique_ptr<verify::TrackChecksums> sums = sumsFor(track.number);
    QString error;
    if (!ReadTrackPcm(
            path, [&](const uint8_t* pcm, size_t bytes) { sums->Add(pcm, bytes); }, &error)) {
      unread.append(error);
      continue;
    }
    track.sums = sums->Values();
    // A test read's CRC was of the damaged samples, which the file no longer holds: compared
    // with the repaired file's it would tell of reads that differed.
    track.testCrc32.reset();
    // The hidden audio has no AccurateRip result to redo; a real track is judged as read now.
    if (track.number > 0) track.accurateRip = judge(track.number, track.sums);
  }
  return unread;
}

void ResumRepairedTracks(verify::RipReport& report, const QString& folder, const RepairResult& done,
                         ripping::RipProof& proof) {
  if (!done.repaired) return;
  const QStringList unread = ResumRewrittenTracks(
      report, folder, done.rewritten, [&](int number) { return proof.NewTrackSums(number); },
      [&](int number, const verify::ChecksumValues& sums) { return proof.Judge(number, sums); });
  for (const QString& why : unread)
    report.notes.append(QStringLiteral("checksums of a repaired file not summed: ") + why);
}

ripping::RipRepairDone RepairDoneOf(const RepairResult& done) {
  return {done.repaired, done.lines, done.error, done.crc, done.parityFile};
}

}  // namespace qm::cli
