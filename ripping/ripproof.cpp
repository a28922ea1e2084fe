/*
 * Gathers what a rip log and cue sheet need while a disc is ripped, then writes both. The
 * constructor takes the disc's ids, texts and track layout from the drive. During the job, facts
 * about each read are stored under m_mutex and joined with the checksums and the AccurateRip
 * verdict when the track finishes. The database is asked the first time a verdict or its entries
 * are needed, and that answer serves the rest of the job. WriteFiles must come before
 * RewriteFiles, which reuses the names and merged report it kept.
 */
#include "ripproof.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "cdtext.h"
#include "enginetrack.h"
#include "lookupids.h"
#include "outputfile.h"
#include "ripmerge.h"
#include "rippinglog.h"

namespace qm::ripping {

namespace {

// A rip log is a few kilobytes; an older one far larger is read no further (and not merged).
constexpr qint64 kMaxOlderLogBytes = 16 * 1024 * 1024;

// The track list is built from the table of contents first, so a disc with no CD-TEXT, or with
// text that does not parse, still gets its numbered tracks, just without titles.
qm::metadata::DiscMetadata DiscTexts(DWORD drive, const verify::DiscToc& toc) {
  qm::metadata::DiscMetadata disc;
  for (const verify::TocTrack& t : toc.tracks) {
    qm::metadata::TrackMetadata track;
    track.number = t.number;
    track.audio = !t.data;
    disc.tracks.append(track);
  }
  const char* block = BASS_CD_GetID(drive, BASS_CDID_TEXT);
  if (!block) return disc;
  const cd::CdTextResult text =
      cd::ParseCdText(block, cd::CdTextExtent(block), static_cast<int32_t>(toc.tracks.size()));
  if (!text.ok) return disc;
  auto cdText = [](const QString& value) {
    return qm::metadata::Text{
        value, value.isEmpty() ? qm::metadata::Source::None : qm::metadata::Source::CdText};
  };
  disc.album = cdText(text.Album());
  disc.albumArtist = cdText(text.Artist());
  for (auto& track : disc.tracks) {
    if (auto it = text.titles.find(track.number); it != text.titles.end())
      track.title = cdText(it->second);
    // A performer equal to the disc's artist is left out: with disc artist A and performers A and
    // B, only the second track gets an artist of its own.
    if (auto it = text.performers.find(track.number); it != text.performers.end())
      if (it->second != text.Artist()) track.artist = cdText(it->second);
  }
  return disc;
}

// The catalog number and ISRCs the disc carries; the drive has checked their form.
void AddDiscCodes(DWORD drive, qm::metadata::DiscMetadata& disc) {
  auto code = [](const char* value) {
    return qm::metadata::Text{QString::fromLatin1(value), qm::metadata::Source::CdText};
  };
  if (const char* upc = BASS_CD_GetID(drive, BASS_CDID_UPC)) disc.catalog = code(upc);
  // The ISRC ids count from zero, so track 3 asks for BASS_CDID_ISRC + 2. A track without a code
  // keeps its empty field.
  for (auto& track : disc.tracks)
    if (const char* isrc =
            BASS_CD_GetID(drive, BASS_CDID_ISRC + static_cast<DWORD>(track.number - 1)))
      track.isrc = code(isrc);
}

QString DriveText(DWORD drive) {
  const QString name = QString::fromUtf8(BASS_CD_GetDriveName(drive));
  const QString description = QString::fromUtf8(BASS_CD_GetDriveDescription(drive));
  return description.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(description, name);
}

// A drive whose name is not under /dev/ is taken for a disc image.
bool IsPhysical(DWORD drive) {
  return QString::fromUtf8(BASS_CD_GetDriveName(drive)).startsWith(QLatin1String("/dev/"));
}

}  // namespace

RipProof::RipProof(DWORD drive, QString folder, bool online)
    : m_folder(std::move(folder)), m_online(online) {
  m_report.program = QStringLiteral("Quillmere " QUILLMERE_VERSION_TEXT);
  m_report.date = QDateTime::currentDateTimeUtc();
  m_report.drive = DriveText(drive);
  m_report.readOffset = BASS_CD_GetOffset(drive);
  // Stands until SetReadMode replaces it, as RunTracks does when it sets up the reading of a
  // physical drive.
  m_report.readMode = IsPhysical(drive) ? QStringLiteral("secure (paranoia: verified re-reads)")
                                        : QStringLiteral("disc image");
  m_report.haveIds = verify::ReadDiscToc(drive, &m_toc);
  // Without a table of contents the ids stay unset, and AskDatabase then sends no query.
  if (m_report.haveIds) {
    m_report.ids = verify::ComputeDiscIds(m_toc);
    m_report.toc = m_toc;
    QString error;
    if (const auto ids = lookup::ReadDiscIds(drive, &error))
      m_report.musicBrainzId = ids->musicBrainz;
  }
  m_report.disc = DiscTexts(drive, m_toc);
  AddDiscCodes(drive, m_report.disc);
  m_report.database = QStringLiteral("not asked");
  // Each track's length and pregap, asked of the drive now: once the job reads, the reader alone
  // opens the drive (a disc image's sheet is parsed on each opening, by code that is not safe on
  // two threads at once).
  const DWORD count = BASS_CD_GetTracks(drive);
  // The drive answers -1 on failure, for the count as for each length. A failed count skips the
  // loop; a failed length or pregap is stored as 0.
  for (DWORD index = 0; count != static_cast<DWORD>(-1) && index < count; ++index) {
    const DWORD bytes = BASS_CD_GetTrackLength(drive, index);
    const DWORD pregap = BASS_CD_GetTrackPregap(drive, index);
    // Keys are track numbers, so engine index 0 goes under 1. Byte counts become samples at 4
    // bytes each, and pregaps become sectors: at a CD's 588 samples per sector, 352800 bytes are
    // 150 sectors.
    m_layout[static_cast<int>(index) + 1] = {
        bytes == static_cast<DWORD>(-1) ? 0 : uint64_t{bytes} / 4,
        pregap == static_cast<DWORD>(-1) ? 0 : pregap / (verify::kSamplesPerSector * 4)};
  }
  // The audio hidden before track 1, ripped as track 0, has no pregap of its own.
  const DWORD hidden = BASS_CD_GetTrackLength(drive, EngineTrack(kHiddenTrackIndex));
  if (hidden != 0 && hidden != static_cast<DWORD>(-1)) m_layout[0] = {uint64_t{hidden} / 4, 0};
}

uint64_t RipProof::TrackSamples(int number) const {
  const auto it = m_layout.find(number);
  return it == m_layout.end() ? 0 : it->second.samples;
}

// Reads only m_toc and m_layout, which stay as the constructor left them, so it takes no lock.
std::unique_ptr<verify::TrackChecksums> RipProof::NewTrackSums(int number) const {
  return std::make_unique<verify::TrackChecksums>(
      verify::SumsForTrack(m_toc, number, TrackSamples(number)));
}

// The reference points into m_report.tracks: use it before another track is inserted there.
const verify::RippedTrack& RipProof::TrackFinished(int number, const QString& file,
                                                   const TrackOutcome& outcome,
                                                   const verify::ChecksumValues& sums,
                                                   int suspicious) {
  verify::RippedTrack track;
  track.number = number;
  track.file = file;
  track.sectors = static_cast<uint32_t>(TrackSamples(number) / verify::kSamplesPerSector);
  if (const auto it = m_layout.find(number); it != m_layout.end())
    track.pregapSectors = it->second.pregapSectors;
  for (const verify::TocTrack& t : m_toc.tracks)
    if (t.number == number) track.control = t.control;
  track.sums = sums;
  track.suspicious = suspicious;
  track.deemphasised = m_deemphasised.count(number) > 0;
  // Held to the end, since m_reads and m_answer are shared with the reader's thread. If the
  // database is first asked here, TrackRead, Confirms and Judge wait for the answer.
  std::lock_guard lock(m_mutex);
  // Facts from TrackRead override the count passed in: with suspicious at 7 but two sectors
  // listed, the report says 2. Without facts the passed count stands.
  if (const auto read = m_reads.find(number); read != m_reads.end()) {
    track.reads = read->second.reads;
    track.testCrc32 = read->second.testCrc32;
    track.readsAgreed = read->second.agreed;
    track.suspiciousSectors = read->second.suspicious;
    track.suspicious = static_cast<int>(track.suspiciousSectors.size());
  }
  track.written = outcome.result == TrackResult::Written;
  // A failure keeps its own reason; a stopped track says "stopped" when its partial file was kept,
  // and adds the reason when it was not.
  if (!track.written)
    track.problem = outcome.result != TrackResult::Stopped ? outcome.reason
                    : outcome.reason.isEmpty()
                        ? QStringLiteral("stopped")
                        : QStringLiteral("stopped, not written: ") + outcome.reason;
  if (!m_answer) AskDatabase();
  track.accurateRip = m_answer->Judge(number, track.sums);
  // These two cases replace the verdict just computed. The unwritten file is tested last, so a
  // hidden track that was also cut short reports the incomplete file.
  if (number == 0) {
    track.accurateRip = {};
    track.accurateRip.reason = QStringLiteral("the database has no hidden audio");
  }
  if (!track.written) {
    track.accurateRip = {};
    track.accurateRip.reason = QStringLiteral("the file was not written completely");
  }
  // Inserting before the first higher number keeps the list sorted: tracks ending as 3, 1, 2 are
  // stored as 1, 2, 3.
  auto at = std::find_if(m_report.tracks.begin(), m_report.tracks.end(),
                         [number](const verify::RippedTrack& t) { return t.number > number; });
  return *m_report.tracks.insert(at, track);
}

// Must run before TrackFinished, which copies these facts. A second call for the same track
// replaces the first.
void RipProof::TrackRead(int number, const TrackReadFacts& facts) {
  std::lock_guard lock(m_mutex);
  m_reads[number] = facts;
}

// Any status other than Accurate gives false, including when no database was asked.
bool RipProof::Confirms(int number, const verify::ChecksumValues& sums) {
  std::lock_guard lock(m_mutex);
  if (!m_answer) AskDatabase();
  return m_answer->Judge(number, sums).status == verify::ArStatus::Accurate;
}

verify::ArTrackResult RipProof::Judge(int number, const verify::ChecksumValues& sums) {
  std::lock_guard lock(m_mutex);
  if (!m_answer) AskDatabase();
  return m_answer->Judge(number, sums);
}

// With m_mutex held.
void RipProof::AskDatabase() {
  // m_answer is set even when nothing is sent, so the callers' test for an empty one passes only
  // once. The mutex is not recursive, so this method must not lock it again.
  m_answer =
      m_online && m_report.haveIds ? verify::AskDatabase(m_report.ids) : verify::DatabaseAnswer{};
  if (!m_online)
    m_answer->reason = QStringLiteral("online lookups are off");
  else if (!m_report.haveIds)
    m_answer->reason = QStringLiteral("the disc gave no table of contents");
  m_report.database = m_answer->Describe();
}

QString RipProof::WriteFiles(QStringList* notWritten) {
  // With no finished track, nothing is written, the steps do not run and notWritten gets no entry.
  if (m_report.tracks.empty()) return {};
  for (const ReportStep& step : m_steps) step(m_report);
  m_steps.clear();
  // An older rip's log of the same disc is merged with; another disc's keeps its name.
  const verify::RipFilesPlan plan =
      verify::PlanRipFiles(m_report, [this](const QString& name) -> std::optional<QByteArray> {
        // nullopt means the name is free. A file that exists but cannot be opened gives an empty
        // array instead, so it is not mistaken for an absent one.
        QFile file(QDir(m_folder).filePath(name));
        if (!file.exists()) return std::nullopt;
        return file.open(QIODevice::ReadOnly) ? file.read(kMaxOlderLogBytes) : QByteArray();
      });
  if (plan.logName.isEmpty()) {
    if (notWritten)
      notWritten->append(QStringLiteral("rip log not written: every name is another rip's"));
    return {};
  }
  // Kept before writing, so RewriteFiles has the names and the merged report even if a write
  // fails.
  m_written = plan;
  return WritePlan(plan, notWritten);
}

QString RipProof::RewriteFiles(const ReportStep& step, QStringList* notWritten) {
  // The step is applied to m_report even when no files were planned, and a second time to the
  // merged report otherwise, so it must work on either.
  step(m_report);
  if (!m_written) return {};
  // The merged report holds the fresh tracks too: they are brought up to date the same way.
  step(m_written->report);
  return WritePlan(*m_written, notWritten);
}

QString RipProof::WritePlan(const verify::RipFilesPlan& plan, QStringList* notWritten) {
  QString error;
  const QString log = QDir(m_folder).filePath(plan.logName);
  const QString cue = QDir(m_folder).filePath(plan.cueName);
  // Reads the text the latest write left in error, so it has to be called right after the write
  // that failed.
  auto failed = [&](const char* what) {
    const QString problem = QLatin1String(what) + QStringLiteral(" not written: ") + error;
    qCWarning(lcRipping).noquote() << problem;
    if (notWritten) notWritten->append(problem);
  };
  // Written as the tracks are; the error names the file and the system's reason.
  auto write = [&error](const QString& path, const QString& text) {
    FileError why;
    if (WriteWholeFile(path, text.toUtf8(), &why)) return true;
    error = QStringLiteral("%1: %2").arg(path, why.description);
    return false;
  };
  // A failed cue sheet is noted but does not hold back the log; the returned path depends on the
  // log alone.
  if (!write(cue, verify::CueSheetText(plan.report))) failed("cue sheet");
  if (!write(log, verify::RipLogText(plan.report))) {
    failed("rip log");
    return {};
  }
  return log;
}

}  // namespace qm::ripping
