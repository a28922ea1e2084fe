// The proof of one ripping job: the checksums of each track's PCM as the job reads it, the
// database's verdict, and the rip log and cue sheet written beside the files at the end.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "bass.h"
#include "checkedreading.h"
#include "ripcontext.h"
#include "ripmerge.h"
#include "ripreport.h"
#include "verification.h"

namespace qm::ripping {

class RipProof {
 public:
  // Reads the drive's table of contents and CD-TEXT; `folder` is where the files go. With
  // `online` false (online lookups are off) the database is not asked and nothing is sent.
  RipProof(DWORD drive, QString folder, bool online);

  // Empty checksums for track `number` (1-based), fed its PCM in order by the reader.
  std::unique_ptr<verify::TrackChecksums> NewTrackSums(int number) const;
  // Closes track `number` with checksums summed by the reader over the PCM that reached its file
  // and the drive's count of suspicious positions. Tracks may end in any order: the report keeps
  // them in track order.
  const verify::RippedTrack& TrackFinished(int number, const QString& file,
                                           const TrackOutcome& outcome,
                                           const verify::ChecksumValues& sums, int suspicious);
  // Writes the rip log and the cue sheet; the log's path, or empty when it was not written. Each
  // file not written adds "rip log not written: <why>" (or "cue sheet ...") to `notWritten`.
  QString WriteFiles(QStringList* notWritten = nullptr);

  const verify::RipReport& Report() const { return m_report; }
  const verify::DiscToc& Toc() const { return m_toc; }
  // The database's entries for the disc, asking it now if the job has not yet (it asks once);
  // null when it knows the disc not, could not be asked or is not to be asked.
  const std::vector<verify::ArEntry>* Entries() {
    if (!m_answer) AskDatabase();
    return m_answer->kind == verify::DatabaseAnswer::Kind::Entries ? &m_answer->entries : nullptr;
  }
  // The rip log's "Encoder:" line: the encoder, its version and settings.
  void SetEncoder(const QString& text) { m_report.encoder = text; }
  // The drive's read speed in effect, as "8x".
  void SetReadSpeed(const QString& text) { m_report.readSpeed = text; }
  // The rip log's read-mode line and the re-reads of a track the mode allows.
  void SetReadMode(const QString& text, std::optional<int> retries) {
    m_report.readMode = text;
    m_report.retries = retries;
  }
  // Track `number`'s file is de-emphasised (before the track finishes).
  void MarkDeemphasised(int number) { m_deemphasised.insert(number); }
  // Any thread, before the track finishes: what reading track `number` found.
  void TrackRead(int number, const TrackReadFacts& facts);
  // Any thread: whether AccurateRip confirms a read of track `number` with these checksums.
  bool Confirms(int number, const verify::ChecksumValues& sums);
  // Any thread: AccurateRip's result for track `number` with these checksums (a file rewritten
  // after the rip), by the answer the job already had.
  verify::ArTrackResult Judge(int number, const verify::ChecksumValues& sums);
  // A line for the rip log about how the job was set up.
  void AddNote(const QString& note) { m_report.notes.append(note); }
  QString Summary() const { return verify::RipSummary(m_report); }
  // Completes the report with what is known only once the whole disc was read (the CUETools
  // database's verdict, a repair of the files): WriteFiles runs the steps once, in the order
  // given, before it writes the cue sheet and the rip log.
  using ReportStep = std::function<void(verify::RipReport& report)>;
  void AddReportStep(ReportStep step) { m_steps.push_back(std::move(step)); }
  // After WriteFiles, when the files were changed since (a repair): `step` brings the report up
  // to date, and the log and cue sheet are written again under the names WriteFiles chose (the
  // same merge with an older rip). The log's path, or empty when it was not written.
  QString RewriteFiles(const ReportStep& step, QStringList* notWritten = nullptr);

 private:
  uint64_t TrackSamples(int number) const;
  void AskDatabase();
  QString WritePlan(const verify::RipFilesPlan& plan, QStringList* notWritten);

  struct TrackLayout {
    uint64_t samples = 0;
    uint32_t pregapSectors = 0;
  };

  QString m_folder;
  std::map<int, TrackLayout> m_layout;  // by track number
  verify::DiscToc m_toc;
  verify::RipReport m_report;
  bool m_online;
  std::mutex m_mutex;  // m_answer and m_reads, which the reader thread reaches too
  std::optional<verify::DatabaseAnswer> m_answer;
  std::vector<ReportStep> m_steps;
  std::optional<verify::RipFilesPlan> m_written;  // what WriteFiles wrote
  std::map<int, TrackReadFacts> m_reads;
  std::set<int> m_deemphasised;
};

}  // namespace qm::ripping
