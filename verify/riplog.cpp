
/*
 * Turns a finished rip's report into the log text, and tracks' results into the short phrases
 * shown for them. RipLogText joins the heading, the disc block, the table of contents, the track
 * blocks, the CTDB section and the summary, with a blank line between them, and adds the checksum
 * last because it covers all the text before it. The helpers read the report and change nothing in
 * it. Labels, indentation and blank lines are a format that ReadRipLogText parses back, so a
 * change to the wording here has to be matched there.
 */
#include <QStringList>
#include <algorithm>
#include <vector>

#include "bass.h"
#include "logchecksum.h"
#include "ripreport.h"

namespace qm::verify {

namespace {

// Offsets carry their direction: 6 gives "+6", -12 gives "-12" and 0 gives a plain "0".
QString Signed(int value) {
  return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

// The peak as a share of 16-bit full scale with one decimal: 16384 gives "50.0 %". The rounding
// means that a log read back restores the peak only nearly: 1000 prints as "3.1 %" and comes back
// as 1016.
QString PeakText(uint16_t peak) {
  return QStringLiteral("%1 %").arg(peak * 100.0 / 32768.0, 0, 'f', 1);
}

// The reason for an unwritten track goes first and the count last, as in "not written; 3
// suspicious positions". The reader looks for the count at the end of the line and takes what
// stands before it as the reason.
QString ProblemsText(const RippedTrack& t) {
  QStringList problems;
  if (!t.written) problems << (t.problem.isEmpty() ? QStringLiteral("not written") : t.problem);
  if (t.suspicious > 0) problems << QStringLiteral("%1 suspicious positions").arg(t.suspicious);
  return problems.isEmpty() ? QStringLiteral("none") : problems.join(QStringLiteral("; "));
}

// Searches by track number, not by index, since the TOC may also list data tracks. A number the
// TOC does not list, such as 0 for hidden audio, counts as having no pre-emphasis.
bool PreEmphasis(const RipReport& r, int number) {
  for (const TocTrack& t : r.toc.tracks)
    if (t.number == number) return (t.control & BASS_CD_TOC_CON_PRE) != 0;
  return false;
}

// The table of contents as the drive gave it: every track, data tracks too, with its start and
// length as times and as the sectors it spans.
QString TocBlock(const RipReport& r) {
  // An empty text makes RipLogText leave out the section together with its blank line.
  if (r.toc.tracks.empty()) return {};
  QString out = QStringLiteral("TOC\n  Track  Start      Length     Start sector  End sector\n");
  for (size_t i = 0; i < r.toc.tracks.size(); ++i) {
    const TocTrack& t = r.toc.tracks[i];
    const uint32_t length = r.toc.TrackSectors(i);
    // The end sector is inclusive: a track at sector 150 with 300 sectors ends at 449. With a
    // length of zero the start is printed again, so the end never comes before the start.
    out += QStringLiteral("  %1  %2  %3  %4  %5%6\n")
               .arg(t.number, 5)
               .arg(SectorsText(t.lba), -9)
               .arg(SectorsText(length), -9)
               .arg(t.lba, 12)
               .arg(length > 0 ? t.lba + length - 1 : t.lba, 10)
               .arg(t.data ? QStringLiteral("  data") : QString());
  }
  out += QStringLiteral("  Lead-out %1\n").arg(r.toc.leadOut, 35);
  // Audio before track 1's INDEX 01 (a hidden track) is on the disc but in no track.
  if (!r.toc.tracks.front().data && r.toc.tracks.front().lba > 0)
    out += QStringLiteral("  Hidden audio before track %1: %2 (%3)\n")
               .arg(r.toc.tracks.front().number)
               .arg(SectorsText(r.toc.tracks.front().lba))
               .arg(std::any_of(r.tracks.begin(), r.tracks.end(),
                                [](const RippedTrack& t) { return t.number == 0; })
                        ? QStringLiteral("ripped as track 00")
                        : QStringLiteral("not ripped"));
  return out;
}

QString TrackBlock(const RipReport& r, const RippedTrack& t) {
  // Two digits, zero padded, because the reader recognises a track's heading by exactly that form:
  // "Track 03".
  QString out = QStringLiteral("Track %1\n").arg(t.number, 2, 10, QLatin1Char('0'));
  // The value is filled in last, so a file name holding "%1" is printed as it is and not taken for
  // a placeholder. The two leading blanks are what marks a track's field for the reader.
  auto line = [&out](const char* label, const QString& value) {
    out += QStringLiteral("  %1 %2\n").arg(QLatin1String(label), -16).arg(value);
  };
  line("File:", t.file);
  if (const auto* meta = r.disc.Track(t.number); meta && meta->isrc.Known())
    line("ISRC:", meta->isrc.value);
  line("Length:", SectorsText(t.sectors));
  if (t.pregapSectors > 0) line("Pregap:", SectorsText(t.pregapSectors));
  line("Pre-emphasis:", !PreEmphasis(r, t.number) ? QStringLiteral("no")
                        : t.deemphasised
                            ? QStringLiteral("yes, de-emphasised in the file (50/15 us filter)")
                            : QStringLiteral("yes"));
  if (!t.reRipped.isEmpty()) line("Re-ripped:", t.reRipped);
  line("Peak level:", PeakText(t.sums.peak));
  // These two lines appear only when a test read was made. The copy's CRC32 is printed again under
  // "CRC32:" below, and that is the line the reader restores it from.
  if (t.testCrc32) {
    line("Test CRC32:", Hex32(*t.testCrc32).toUpper());
    line("Copy CRC32:", QStringLiteral("%1 (%2)").arg(Hex32(t.sums.crc32).toUpper(),
                                                      *t.testCrc32 == t.sums.crc32
                                                          ? QStringLiteral("the reads agree")
                                                          : QStringLiteral("the reads differ")));
  }
  // Left out for a single read. The reader then keeps RippedTrack's defaults, one read that
  // agreed.
  if (t.reads > 1)
    line("Reads:", t.readsAgreed ? QString::number(t.reads)
                                 : QStringLiteral("%1 (no two agreed)").arg(t.reads));
  if (!t.suspiciousSectors.empty())
    line("Suspicious at:", SuspiciousTimes(t).join(QStringLiteral(", ")));
  if (Suspicious(t)) line("Suspicious:", QStringLiteral("yes (AccurateRip does not confirm it)"));
  line("CRC32:", Hex32(t.sums.crc32).toUpper());
  line("AccurateRip v1:", Hex32(t.sums.arV1));
  line("AccurateRip v2:", Hex32(t.sums.arV2));
  line("Result:", ArStatusText(t.accurateRip));
  if (t.accurateRip.confidenceV1 > 0 || t.accurateRip.confidenceV2 > 0)
    line("Confidence:", QStringLiteral("v1 %1, v2 %2")
                            .arg(t.accurateRip.confidenceV1)
                            .arg(t.accurateRip.confidenceV2));
  // For people reading the log: the reader takes the pressing offset from the "Result:" line
  // instead.
  if (t.accurateRip.pressingOffset != 0)
    line("Pressing offset:",
         QStringLiteral("%1 samples").arg(Signed(t.accurateRip.pressingOffset)));
  if (t.ctdbConfirmed) line("CTDB:", QString::fromUtf8(kConfirmedByCtdb));
  line("Problems:", ProblemsText(t));
  return out;
}

QString DiscBlock(const RipReport& r) {
  QString out;
  // Disc fields start at the margin, unlike a track's. The padding of 20 is exactly the length of
  // "AccurateRip disc id:", so its value starts at character 21, where ReadRipLogText cuts the
  // line.
  auto line = [&out](const char* label, const QString& value) {
    out += QStringLiteral("%1 %2\n").arg(QLatin1String(label), -20).arg(value);
  };
  line("Date:", r.date.toString(Qt::ISODate));
  line("Drive:", r.drive);
  line("Read offset:", QStringLiteral("%1 samples").arg(Signed(r.readOffset)));
  line("Read mode:", r.readMode);
  line("Read speed:", r.readSpeed.isEmpty() ? QStringLiteral("not known") : r.readSpeed);
  line("Retries:", r.retries ? QString::number(*r.retries) : QStringLiteral("not known"));
  line("Encoder:", r.encoder.isEmpty() ? QStringLiteral("not known") : r.encoder);
  line("Artist:", r.disc.albumArtist.value);
  line("Album:", r.disc.album.value);
  if (r.disc.catalog.Known()) line("Catalog:", r.disc.catalog.value);
  // Without ids the log names no disc, and PlanRipFiles cannot merge a later rip into it.
  if (r.haveIds) {
    line("AccurateRip disc id:", r.ids.ArDiscId());
    line("CDDB id:", r.ids.CddbText());
  }
  if (!r.musicBrainzId.isEmpty()) line("MusicBrainz disc id:", r.musicBrainzId);
  line("AccurateRip:", r.database);
  for (const QString& note : r.notes) line("Note:", note);
  return out;
}

}  // namespace

// An Accurate status outweighs both signs of doubt, so a track with suspicious sectors that
// AccurateRip confirms is not suspicious. Confirmation by CTDB does not count here; RipSummary
// takes it into account itself.
bool Suspicious(const RippedTrack& track) {
  return track.written && (!track.suspiciousSectors.empty() || !track.readsAgreed) &&
         track.accurateRip.status != ArStatus::Accurate;
}

QString TrackResultShort(const RippedTrack& track) {
  return Suspicious(track) ? QStringLiteral("suspicious") : ArStatusShort(track.accurateRip);
}

// Reads that never agreed put the whole track in doubt, so that is named in place of single
// positions, even when there are some. The AccurateRip result follows in brackets in either case.
QString TrackResultText(const RippedTrack& track) {
  if (!Suspicious(track)) return ArStatusText(track.accurateRip);
  return QStringLiteral("suspicious: %1 (%2)")
      .arg(track.readsAgreed ? SuspiciousTimes(track).join(QStringLiteral(", "))
                             : QStringLiteral("no two reads agreed"),
           ArStatusText(track.accurateRip));
}

// A negative position is shown as 0:00.00; cast to unsigned without the clamp it would become a
// huge time.
QStringList SuspiciousTimes(const RippedTrack& track) {
  QStringList times;
  for (int sector : track.suspiciousSectors)
    times << SectorsText(static_cast<uint32_t>(std::max(0, sector)));
  return times;
}

// Always eight digits, in lower case: 0x1a2b gives "00001a2b". Callers that want capitals convert
// the result.
QString Hex32(uint32_t value) {
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// A second of CD audio is 75 sectors: 4660 sectors are 62 seconds and 10 sectors, "1:02.10".
// Minutes are not padded and do not turn into hours. Sectors in the log reader is the inverse.
QString SectorsText(uint32_t sectors) {
  const uint32_t seconds = sectors / 75;
  return QStringLiteral("%1:%2.%3")
      .arg(seconds / 60)
      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
      .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

// "confirmed by CTDB: tracks 2, 3"; empty when AccurateRip confirmed every track itself.
QString CtdbConfirmedText(const RipReport& report) {
  QStringList numbers;
  for (const RippedTrack& t : report.tracks)
    if (t.written && t.ctdbConfirmed) numbers << QString::number(t.number);
  if (numbers.isEmpty()) return {};
  return QStringLiteral("%1: %2 %3")
      .arg(QString::fromUtf8(kConfirmedByCtdb),
           numbers.size() == 1 ? QStringLiteral("track") : QStringLiteral("tracks"),
           numbers.join(QStringLiteral(", ")));
}

QString RipSummary(const RipReport& report) {
  QStringList notAccurate;
  const QString confirmed = CtdbConfirmedText(report);
  for (const RippedTrack& t : report.tracks) {
    // Confirmation by either database is enough, but a track that was not written fails whatever
    // the databases say.
    if (t.written && (t.accurateRip.status == ArStatus::Accurate || t.ctdbConfirmed)) continue;
    const QString why = t.written
                            ? TrackResultShort(t)
                            : (t.problem.isEmpty() ? QStringLiteral("not written") : t.problem);
    notAccurate << QStringLiteral("track %1 (%2)").arg(t.number).arg(why);
  }
  // This has to come before the test below: with no tracks the list of failures is empty too, and
  // the summary would claim that all were accurate.
  if (report.tracks.empty()) return QStringLiteral("No tracks ripped");
  if (notAccurate.isEmpty()) {
    // Tracks matched by another pressing are named with its offset, in disc order of offsets.
    QStringList pressings;
    std::vector<int> offsets;
    // Collects each offset once, in the order the tracks first show it. With tracks 1 and 3 at +6
    // and track 2 at -12 the text becomes "pressing offset +6: tracks 1, 3; pressing offset -12:
    // track 2".
    for (const RippedTrack& t : report.tracks)
      if (t.accurateRip.pressingOffset != 0 &&
          std::find(offsets.begin(), offsets.end(), t.accurateRip.pressingOffset) == offsets.end())
        offsets.push_back(t.accurateRip.pressingOffset);
    for (int offset : offsets) {
      QStringList numbers;
      for (const RippedTrack& t : report.tracks)
        if (t.accurateRip.pressingOffset == offset) numbers << QString::number(t.number);
      pressings << QStringLiteral("pressing offset %1: %2 %3")
                       .arg(
                           Signed(offset),
                           numbers.size() == 1 ? QStringLiteral("track") : QStringLiteral("tracks"),
                           numbers.join(QStringLiteral(", ")));
    }
    if (!confirmed.isEmpty()) pressings << confirmed;
    // The bare sentence is kept for a rip that needed neither another pressing nor CTDB; otherwise
    // the details follow in brackets.
    if (pressings.isEmpty()) return QString::fromUtf8(kAllAccurate);
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kAllAccurate),
                                         pressings.join(QStringLiteral("; ")));
  }
  const QString text =
      QStringLiteral("Not accurately ripped: %1").arg(notAccurate.join(QStringLiteral(", ")));
  return confirmed.isEmpty() ? text : QStringLiteral("%1; %2").arg(text, confirmed);
}

QString RipLogText(const RipReport& report) {
  // The reader and the merge both know a rip log by this first line's ending, " rip log".
  QString out = QStringLiteral("%1 rip log\n\n").arg(report.program);
  out += DiscBlock(report);
  if (const QString toc = TocBlock(report); !toc.isEmpty()) out += QLatin1Char('\n') + toc;
  for (const RippedTrack& t : report.tracks) out += QLatin1Char('\n') + TrackBlock(report, t);
  // After the tracks: a reader of the tracks' fields takes the blank line as a track's end.
  if (!report.ctdb.isEmpty()) out += QLatin1Char('\n') + report.ctdb;
  // The closing line end is required by WithLogChecksum, which puts its own line after it. Text
  // added after that call would leave the checksum no longer at the log's end.
  out += QLatin1Char('\n') + RipSummary(report) + QLatin1Char('\n');
  return WithLogChecksum(out);
}

}  // namespace qm::verify
