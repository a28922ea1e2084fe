#include "repaircommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "ctdbclient.h"
#include "ctdbparity.h"
#include "ctdbreport.h"
#include "ctdbverify.h"
#include "parityfile.h"
#include "parityshift.h"
#include "repairaudio.h"
#include "repairhold.h"
#include "repairlog.h"
#include "ripsheet.h"
#include "verification.h"

namespace qm::cli {

namespace {

constexpr char kRepairLogName[] = "Quillmere repair.log";
constexpr qint64 kMaxLogBytes = 4 << 20;

void Say(FILE* to, const QString& text) {
  std::fprintf(to, "%s\n", text.toUtf8().constData());
}

int Refuse(const QString& why, int status = 2) {
  Say(stderr, QStringLiteral("quillmere-rip: ") + why);
  return status;
}

// The rip's files, where each starts in the disc's audio, and the disc's table of contents.
struct RipAudio {
  std::vector<TrackAudio> files;
  std::vector<uint64_t> firstByte;
  QVector<ctdb::TrackSpan> tracks;
  lookup::DiscToc toc;
  uint64_t samples = 0;
};

// A repair that was stopped leaves an original as NAME.damaged, with or without a repaired file
// that was not yet verified under NAME: the original goes back, and this repair starts over.
// The repaired files it had not yet put in place (".NAME.part-...") are unfinished: they go.
void RecoverInterrupted(const RipSheet& sheet) {
  for (const SheetFile& f : sheet.files) {
    const QFileInfo info(f.path);
    for (const QString& part :
         info.dir().entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".part-*")},
                              QDir::Files | QDir::Hidden))
      QFile::remove(info.dir().filePath(part));
    const QString aside = f.path + QStringLiteral(".damaged");
    if (!QFile::exists(aside)) continue;
    if (QFile::exists(f.path)) QFile::remove(f.path);
    if (QFile::rename(aside, f.path))
      Say(stderr,
          QStringLiteral("quillmere-rip: %1 is back from an interrupted repair").arg(f.path));
  }
}

bool LoadRip(const RipSheet& sheet, RipAudio* rip, QString* error) {
  for (const SheetFile& f : sheet.files) {
    TrackAudio audio;
    if (!ProbeTrackAudio(f.path, &audio, error)) return false;
    if (audio.samples % 588 != 0) {
      *error = QStringLiteral("%1 does not hold whole sectors").arg(f.path);
      return false;
    }
    const int fileSector = int(rip->samples / 588);
    for (const SheetTrack& t : f.tracks) {
      if (!rip->tracks.isEmpty())
        rip->tracks.back().samples =
            uint64_t(fileSector + t.startSectors) * 588 - rip->tracks.back().firstSample;
      rip->toc.tracks.append({t.number, fileSector + t.startSectors, false});
      rip->tracks.append({t.number, uint64_t(fileSector + t.startSectors) * 588, 0});
    }
    rip->firstByte.push_back(rip->samples * 4);
    rip->samples += audio.samples;
    rip->files.push_back(audio);
  }
  rip->tracks.back().samples = rip->samples - rip->tracks.back().firstSample;
  rip->toc.leadOutLba = int(rip->samples / 588);
  return true;
}

// Reads every file of the rip in order into the CRC and the parity; `fileDone` hears of each.
bool SumRip(const RipAudio& rip, ctdb::DiscCrc* crc, ctdb::ParityEncoder* parity, QString* error,
            const std::function<void()>& fileDone = {}) {
  for (const TrackAudio& audio : rip.files) {
    const bool read = ReadTrackPcm(
        audio.path,
        [&](const uint8_t* pcm, size_t bytes) {
          crc->Add(pcm, bytes);
          parity->Add(pcm, bytes);
        },
        error);
    if (!read) return false;
    if (fileDone) fileDone();
  }
  return true;
}

std::optional<std::vector<uint16_t>> KeptParity(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > 2 * ctdb::kParityBytes) {
    *error = QStringLiteral("the parity file %1 cannot be read").arg(path);
    return std::nullopt;
  }
  const std::optional<QByteArray> parity =
      lookup::ExtractCtdbParity(file.readAll(), ctdb::kParityBytes);
  if (!parity) {
    *error = QStringLiteral("%1 is not a parity file of this program").arg(path);
    return std::nullopt;
  }
  return ctdb::ParityWordsFromBytes(*parity);
}

// Renames each original to NAME.damaged and the repaired file onto NAME. False when an original
// could not be moved aside; what was already swapped stays swapped for the caller to undo.
bool Swap(std::vector<std::unique_ptr<ripping::OutputFile>>& outs, QStringList* swapped,
          QString* error) {
  for (auto& out : outs) {
    const QString name = out->FinalPath(), aside = name + QStringLiteral(".damaged");
    if (QFile::exists(aside) || !QFile::rename(name, aside)) {
      *error = QStringLiteral("%1 cannot be moved aside to %2").arg(name, aside);
      return false;
    }
    swapped->append(name);
    HoldRepairAt("aside");
    ripping::FileError fileError;
    if (!out->Commit(&fileError)) {
      *error = fileError.description;
      return false;
    }
  }
  return true;
}

// Puts each original back under its own name.
void Restore(const QStringList& swapped) {
  for (const QString& name : swapped) {
    QFile::remove(name);
    QFile::rename(name + QStringLiteral(".damaged"), name);
  }
}

// The repaired rip's parity, at the pressing's offset, must be the good copy's; its CRC and its
// own parity go into `result`.
bool VerifyRepaired(const RipAudio& rip, const ctdb::Layout& layout,
                    const std::vector<uint16_t>& stored, int offset, RepairResult* result,
                    const std::function<void()>& fileDone) {
  auto crc = std::make_shared<ctdb::DiscCrc>(layout);
  ctdb::ParityEncoder parity(layout);
  if (!SumRip(rip, crc.get(), &parity, &result->error, fileDone)) return false;
  if (ctdb::ShiftedParity(parity, *crc, offset) != stored) {
    result->error = QStringLiteral("the repaired files do not agree with the parity");
    return false;
  }
  result->parityFile = ctdb::ParityFileBytes(parity.Bytes(), crc->Crc(0).value_or(0));
  result->crc = std::move(crc);
  return true;
}

void WriteRepairLog(const QString& folder, const QStringList& lines) {
  ripping::OutputFile log;
  ripping::FileError error;
  const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
  if (!log.Create(QDir(folder).filePath(QString::fromLatin1(kRepairLogName)), &error) ||
      !log.Write(text.constData(), size_t(text.size()), &error) || !log.Commit(&error))
    Say(stderr,
        QStringLiteral("quillmere-rip: the repair log cannot be written: ") + error.description);
}

// Rewrites the damaged tracks' files, swaps them in and checks them; the lines say which samples
// of which tracks were corrected, or why nothing changed.
RepairResult Apply(const RipAudio& rip, const ctdb::Layout& layout, const ctdb::RepairPlan& plan,
                   const std::vector<uint16_t>& stored, int offset, const QString& folder,
                   const RepairProgress& progress) {
  RepairResult result;
  std::vector<std::unique_ptr<ripping::OutputFile>> outs;
  std::vector<size_t> touched;
  for (size_t i = 0; i < rip.files.size(); ++i) {
    const uint64_t begin = rip.firstByte[i], end = begin + rip.files[i].samples * 4;
    if (std::any_of(plan.fixes.begin(), plan.fixes.end(),
                    [&](const auto& fix) { return 2 * fix.word >= begin && 2 * fix.word < end; }))
      touched.push_back(i);
  }
  // Each file rewritten, then each file read again to check: the steps of the progress.
  const double steps = double(touched.size() + rip.files.size());
  int done = 0;
  auto step = [&] {
    if (progress) progress(++done / steps);
  };
  for (size_t i : touched) {
    outs.push_back(std::make_unique<ripping::OutputFile>());
    if (!WriteRepairedTrack(rip.files[i], rip.firstByte[i], plan, outs.back().get(), &result.error))
      return result;
    step();
  }
  HoldRepairAt("written");
  QStringList swapped;
  const bool inPlace = Swap(outs, &swapped, &result.error);
  if (inPlace) HoldRepairAt("swapped");
  if (!inPlace || !VerifyRepaired(rip, layout, stored, offset, &result, step)) {
    Restore(swapped);
    result.error += QStringLiteral("; the original files are kept");
    return result;
  }
  for (const QString& name : swapped) QFile::remove(name + QStringLiteral(".damaged"));
  result.repaired = true;
  result.rewritten = swapped;
  result.lines = ctdb::RepairLines(plan, rip.tracks);
  WriteRepairLog(folder, result.lines);
  return result;
}

int Report(const RepairResult& result) {
  if (!result.repaired) return Refuse(result.error, 1);
  for (const QString& line : result.lines) Say(stdout, line);
  return 0;
}

// The good copy's parity and the plan against it: what the parity file kept beside the rip gives
// (this rip's own alignment), else what the database has for the disc.
struct Source {
  std::vector<uint16_t> stored;
  ctdb::RepairPlan plan;
  int offset = 0;
  std::optional<lookup::CtdbAnswer> answer;  // the database's, when it was asked
};

// From the database: nullopt to go on with `source`, else the command's exit status.
std::optional<int> FromDatabase(const RipAudio& rip, const ctdb::DiscCrc& crc,
                                const ctdb::ParityEncoder& parity, bool lookupsOn, Source* source) {
  source->answer = lookup::LookUpCtdb(rip.toc, lookupsOn);
  const ctdb::CtdbVerdict verdict = ctdb::VerifyDisc(
      *source->answer, crc, parity, [&](const lookup::CtdbEntry& entry, QString* why) {
        const lookup::ParityDownload got =
            lookup::FetchCtdbParity(entry, ctdb::kParityBytes, lookupsOn);
        *why = got.reason;
        source->stored = ctdb::ParityWordsFromBytes(got.parity);
        return got.parity;
      });
  Say(stdout, verdict.Text());
  if (verdict.status != ctdb::CtdbStatus::Repairable)
    return verdict.status == ctdb::CtdbStatus::Accurate ? 0 : 1;
  source->plan = verdict.plan;
  source->offset = verdict.offset;
  return std::nullopt;
}

QString KeptParityPath(const RepairOptions& options, const QString& folder) {
  if (!options.parityFile.isEmpty()) return options.parityFile;
  const QString beside = QDir(folder).filePath(ctdb::kKeptParityName);
  return QFile::exists(beside) ? beside : QString();
}

// The repaired files' checksums, for the files that hold one track each.
std::vector<RepairedTrackSums> RepairedSums(const RipSheet& sheet, const QStringList& rewritten) {
  std::vector<RepairedTrackSums> sums;
  const int first = sheet.files.front().tracks.front().number;
  const int last = sheet.files.back().tracks.back().number;
  for (const SheetFile& f : sheet.files) {
    if (!rewritten.contains(f.path) || f.tracks.size() != 1) continue;
    TrackAudio audio;
    QString error;
    if (!ProbeTrackAudio(f.path, &audio, &error)) continue;
    const int number = f.tracks.front().number;
    verify::TrackChecksums track(audio.samples, number == first || (first == 0 && number == 1),
                                 number == last);
    if (ReadTrackPcm(
            f.path, [&](const uint8_t* pcm, size_t bytes) { track.Add(pcm, bytes); }, &error))
      sums.push_back({number, track.Values(), std::nullopt});
  }
  return sums;
}

// The rip log named as the sheet is ("Quillmere rip.log" beside "Quillmere rip.cue") describes
// the repaired files afterwards; a rip without a log has nothing to update.
void UpdateLogOfSheet(const QString& cueSheet, const RipSheet& sheet, const RepairResult& result,
                      const std::optional<lookup::CtdbAnswer>& answer, bool lookupsOn) {
  const QFileInfo cue(cueSheet);
  const QString log = cue.dir().filePath(cue.completeBaseName() + QStringLiteral(".log"));
  QFile file(log);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    Say(stderr, QStringLiteral("quillmere-rip: the rip log %1 cannot be read").arg(log));
    return;
  }
  const QByteArray text = file.read(kMaxLogBytes);
  RepairedDisc disc;
  disc.tracks = RepairedSums(sheet, result.rewritten);
  // AccurateRip judges the repaired files by the disc the log names (one request).
  if (const std::optional<verify::DiscIds> ids = LoggedDiscIds(text); ids && lookupsOn) {
    const verify::DatabaseAnswer accurateRip = verify::AskDatabase(*ids);
    for (RepairedTrackSums& track : disc.tracks)
      track.accurateRip = accurateRip.Judge(track.number, track.sums);
  }
  disc.crc = result.crc->Crc(0).value_or(0);
  const std::optional<ctdb::CtdbVerdict> verdict =
      answer ? ctdb::VerifyRepairedDisc(*answer, *result.crc) : std::nullopt;
  disc.databaseHoldsIt = verdict.has_value();
  disc.result =
      verdict ? verdict->Text() : QStringLiteral("CTDB: repaired from a kept parity file");
  disc.repairLines = result.lines;
  QString error;
  if (!UpdateRipLogFile(log, text, disc, &error))
    Say(stderr,
        QStringLiteral("quillmere-rip: the rip log %1 is left as it was: %2").arg(log, error));
}

}  // namespace

int RunRepairCommand(const RepairOptions& options) {
  QString error;
  const std::optional<RipSheet> sheet = ReadRipSheet(options.cueSheet, &error);
  if (!sheet) return Refuse(error);
  RecoverInterrupted(*sheet);
  RipAudio rip;
  if (!LoadRip(*sheet, &rip, &error)) return Refuse(error);
  const std::optional<ctdb::Layout> layout = ctdb::Layout::ForSamples(rip.samples, &error);
  if (!layout) return Refuse(error);
  ctdb::DiscCrc crc(*layout);
  ctdb::ParityEncoder parity(*layout);
  if (!SumRip(rip, &crc, &parity, &error)) return Refuse(error);

  const QString folder = QFileInfo(options.cueSheet).absolutePath();
  Source source;
  if (const QString kept = KeptParityPath(options, folder); !kept.isEmpty()) {
    const std::optional<std::vector<uint16_t>> words = KeptParity(kept, &error);
    if (!words) return Refuse(error);
    source.stored = *words;
    source.plan = ctdb::PlanRepair(*layout, parity.Words(), source.stored);
  } else if (const std::optional<int> status =
                 FromDatabase(rip, crc, parity, options.lookup, &source)) {
    return *status;
  }
  if (!source.plan.repairable)
    return Refuse(QStringLiteral("CTDB: differs, cannot be repaired"), 1);
  if (source.plan.fixes.empty()) {
    Say(stdout, QStringLiteral("Nothing to repair: the rip agrees with the parity"));
    return 0;
  }
  const RepairResult result =
      Apply(rip, *layout, source.plan, source.stored, source.offset, folder, {});
  if (result.repaired)
    UpdateLogOfSheet(options.cueSheet, *sheet, result, source.answer, options.lookup);
  return Report(result);
}

RipSheet SheetOfRip(const verify::RipReport& report, const QString& folder) {
  RipSheet sheet;
  for (const verify::RippedTrack& t : report.tracks)
    sheet.files.append({QDir(folder).filePath(t.file), {{t.number, 0}}});
  return sheet;
}

RepairResult RepairRippedFiles(const RipSheet& sheet, const ctdb::RepairPlan& plan,
                               const std::vector<uint16_t>& stored, int offset,
                               const QString& folder, const RepairProgress& progress) {
  RepairResult result;
  if (sheet.files.isEmpty()) {
    result.error = QStringLiteral("the rip has no files");
    return result;
  }
  RecoverInterrupted(sheet);
  RipAudio rip;
  if (!LoadRip(sheet, &rip, &result.error)) return result;
  const std::optional<ctdb::Layout> layout = ctdb::Layout::ForSamples(rip.samples, &result.error);
  if (!layout) return result;
  if (!plan.repairable || stored.size() != size_t(ctdb::kParityBytes / 2)) {
    result.error = QStringLiteral("CTDB: differs, cannot be repaired");
    return result;
  }
  return Apply(rip, *layout, plan, stored, offset, folder, progress);
}

}  // namespace qm::cli
