#include "verifycommand.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>
#include <vector>

#include "bass.h"
#include "cuefilenames.h"
#include "drives.h"
#include "drivetracksums.h"
#include "pressingsums.h"
#include "ripreportjson.h"
#include "verification.h"
#include "versiontext.h"

namespace qm::cli {

namespace {

// A cue sheet is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxSheetBytes = 1024 * 1024;

int Unusable(const QString& why) {
  std::fprintf(stderr, "quillmere-rip: %s\n", why.toLocal8Bit().constData());
  return 2;
}

void PrintTrackResult(const verify::RippedTrack& t) {
  std::fprintf(stderr, "Track %d CRC32 %s, AccurateRip v1 %s v2 %s: %s\n", t.number,
               verify::Hex32(t.sums.crc32).toUpper().toUtf8().constData(),
               verify::Hex32(t.sums.arV1).toUtf8().constData(),
               verify::Hex32(t.sums.arV2).toUtf8().constData(),
               verify::ArStatusText(t.accurateRip).toUtf8().constData());
}

verify::DatabaseAnswer Ask(const verify::DiscIds& ids, bool online) {
  if (online) return verify::AskDatabase(ids);
  verify::DatabaseAnswer answer;
  answer.reason = QStringLiteral("online lookups are off");
  return answer;
}

}  // namespace

int RunVerifyCommand(const QString& cueSheet, bool json, bool online) {
  QFile sheet(cueSheet);
  if (!sheet.open(QIODevice::ReadOnly))
    return Unusable(QStringLiteral("%1: %2").arg(cueSheet, sheet.errorString()));
  if (sheet.size() > kMaxSheetBytes)
    return Unusable(QStringLiteral("%1 is not a cue sheet (larger than 1 MB)").arg(cueSheet));
  const QMap<int, QString> files = CueTrackFiles(sheet.readAll());
  // The sheet opens as a disc image: the engine reads its files (WAV, FLAC, a raw image...) as
  // the tracks' sectors, from INDEX 01 to the next track's INDEX 01, as a rip read them.
  QString error;
  const std::optional<DWORD> drive = ResolveDrive(QFileInfo(cueSheet).absoluteFilePath(), &error);
  if (!drive) return Unusable(error);
  BASS_CD_SetOffset(*drive, 0);
  verify::DiscToc toc;
  if (!verify::ReadDiscToc(*drive, &toc) || toc.AudioTrackCount() == 0)
    return Unusable(QStringLiteral("%1 names no audio track").arg(cueSheet));

  verify::RipReport report;
  report.program = QStringLiteral("Quillmere ") + ProgramVersionText();
  report.date = QDateTime::currentDateTimeUtc();
  report.drive = QFileInfo(cueSheet).absoluteFilePath();
  report.readMode = QStringLiteral("files named by a cue sheet");
  report.haveIds = true;
  report.ids = verify::ComputeDiscIds(toc);
  const verify::DatabaseAnswer answer = Ask(report.ids, online);
  report.database = answer.Describe();
  // The tracks are read in disc order, as a rip reads them: another pressing's tracks are
  // compared whole, with the neighbouring tracks' edges (so each is judged once all are read).
  std::vector<ripping::ParallelTrack> tracks;
  for (const verify::TocTrack& t : toc.tracks) {
    const DWORD length = BASS_CD_GetTrackLength(*drive, DWORD(t.number - 1));
    if (!t.data) tracks.push_back({t.number - 1, length == DWORD(-1) ? 0 : uint64_t{length}});
  }
  std::optional<ripping::PressingSums> pressings;
  if (answer.kind == verify::DatabaseAnswer::Kind::Entries)
    pressings.emplace(toc, answer.entries, tracks);
  for (size_t i = 0; i < toc.tracks.size(); ++i) {
    if (toc.tracks[i].data) continue;
    verify::RippedTrack track;
    track.number = toc.tracks[i].number;
    track.file = files.value(track.number);
    track.sectors = toc.TrackSectors(i);
    QString why;
    if (!SumDriveTrack(*drive, toc, track.number, &track.sums, &why,
                       pressings ? &*pressings : nullptr))
      return Unusable(QStringLiteral("track %1 (%2): %3").arg(track.number).arg(track.file, why));
    report.tracks.push_back(track);
  }
  if (pressings) pressings->DiscRead();
  for (verify::RippedTrack& track : report.tracks) {
    if (pressings) track.sums.shifted = pressings->Sums(track.number - 1);
    track.accurateRip = answer.Judge(track.number, track.sums);
    PrintTrackResult(track);
  }
  const QString summary = verify::RipSummary(report);
  std::fprintf(stderr, "%s\n", summary.toUtf8().constData());
  std::fflush(stderr);
  if (json)
    std::printf(
        "%s", QJsonDocument(RipReportJson(report, {})).toJson(QJsonDocument::Indented).constData());
  std::fflush(stdout);
  return summary.startsWith(QLatin1String(verify::kAllAccurate)) ? 0 : 1;
}

}  // namespace qm::cli
