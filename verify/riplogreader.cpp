/*
 * Parses a rip log back into track records that a later rip can be merged with. ReadRipLogText
 * first checks the checksum and the heading, then goes through the lines with a pointer to the
 * current track: a "Track nn" line opens a track, a blank line closes it, and the field lines
 * between go to TrackLine. That function picks the fields it knows by their exact label and
 * ignores the rest. The patterns mirror the wording written by riplog.cpp and have to change along
 * with it.
 */
#include "riplogreader.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "logchecksum.h"

namespace qm::verify {

namespace {

// "m:ss.ff" back to sectors.
uint32_t Sectors(const QString& text) {
  // "1:02.10" gives (1 * 60 + 2) * 75 + 10 = 4660 sectors. Text of another form gives 0.
  static const QRegularExpression kTime(QStringLiteral("^(\\d+):(\\d\\d)\\.(\\d\\d)$"));
  const auto m = kTime.match(text);
  if (!m.hasMatch()) return 0;
  return (m.captured(1).toUInt() * 60 + m.captured(2).toUInt()) * 75 + m.captured(3).toUInt();
}

// Takes capitals and small letters alike, as the log prints CRC32s in capitals and AccurateRip
// sums in small letters. Unreadable text gives 0.
uint32_t Hex(const QString& text) {
  return text.toUInt(nullptr, 16);
}

// The words of ArStatusText back to a result.
ArTrackResult Result(const QString& text) {
  // The parts after the confidence are optional, and a missing one reads as 0. "accurately ripped
  // (confidence 12, v2; pressing offset +6)" gives confidence 12, version 2 and offset 6. The
  // other version's confidence is matched but not kept, since the "Confidence:" line holds both.
  static const QRegularExpression kAccurate(QStringLiteral(
      "^accurately ripped \\(confidence (\\d+)(?:, v(\\d))?(?:; v\\d confidence \\d+)?"
      "(?:; pressing offset ([+-]?\\d+))?\\)$"));
  static const QRegularExpression kNot(
      QStringLiteral("^not accurate \\(best confidence in database (\\d+)\\)$"));
  // Text that fits none of the forms below returns this result unchanged.
  ArTrackResult r;
  if (const auto m = kAccurate.match(text); m.hasMatch()) {
    r.status = ArStatus::Accurate;
    r.confidence = m.captured(1).toInt();
    r.version = m.captured(2).toInt();
    r.pressingOffset = m.captured(3).toInt();
  } else if (const auto n = kNot.match(text); n.hasMatch()) {
    r.status = ArStatus::NotAccurate;
    r.confidence = n.captured(1).toInt();
  } else if (text == QLatin1String("not in database")) {
    r.status = ArStatus::NotInDatabase;
  } else if (text.startsWith(QLatin1String("not verified: "))) {
    // 14 is the length of "not verified: "; the rest is the reason.
    r.reason = text.mid(14);
  }
  return r;
}

void Problems(const QString& text, RippedTrack* t) {
  if (text == QLatin1String("none")) return;
  // Tied to the end of the text, so a reason may itself contain "; ". From "not written; 3
  // suspicious positions" the count 3 is taken and "not written" remains.
  static const QRegularExpression kSuspicious(
      QStringLiteral("(?:^|; )(\\d+) suspicious positions$"));
  QString rest = text;
  if (const auto m = kSuspicious.match(text); m.hasMatch()) {
    t->suspicious = m.captured(1).toInt();
    rest = text.left(m.capturedStart());
  }
  // Anything left over means that the track was not written. The stock phrase becomes an empty
  // reason again, as ProblemsText prints it for an empty one; a count alone leaves the track as
  // written.
  if (!rest.isEmpty()) {
    t->written = false;
    t->problem = rest == QLatin1String("not written") ? QString() : rest;
  }
}

void TrackLine(const QString& label, const QString& value, RippedTrack* t) {
  if (label == QLatin1String("File:")) t->file = value;
  if (label == QLatin1String("Length:")) t->sectors = Sectors(value);
  if (label == QLatin1String("Pregap:")) t->pregapSectors = Sectors(value);
  if (label == QLatin1String("Peak level:"))
    t->sums.peak = uint16_t(std::lround(value.chopped(2).toDouble() * 32768.0 / 100.0));
  // Labels are compared whole, so "Test CRC32:" and "Copy CRC32:" do not end up here.
  if (label == QLatin1String("CRC32:")) t->sums.crc32 = Hex(value);
  if (label == QLatin1String("Test CRC32:")) t->testCrc32 = Hex(value);
  if (label == QLatin1String("AccurateRip v1:")) t->sums.arV1 = Hex(value);
  if (label == QLatin1String("AccurateRip v2:")) t->sums.arV2 = Hex(value);
  if (label == QLatin1String("Re-ripped:")) t->reRipped = value;
  if (label == QLatin1String("Pre-emphasis:"))
    t->deemphasised = value.startsWith(QLatin1String("yes, de-emphasised"));
  // "3 (no two agreed)" gives 3 reads that did not agree; a plain "2" gives reads that did.
  if (label == QLatin1String("Reads:")) {
    t->reads = value.section(QLatin1Char(' '), 0, 0).toInt();
    t->readsAgreed = !value.endsWith(QLatin1String("(no two agreed)"));
  }
  if (label == QLatin1String("Suspicious at:"))
    for (const QString& time : value.split(QStringLiteral(", ")))
      t->suspiciousSectors.push_back(static_cast<int>(Sectors(time)));
  if (label == QLatin1String("Problems:")) Problems(value, t);
  if (label == QLatin1String("Result:")) {
    // Copied field by field, because assigning the whole result would also overwrite the two
    // per-version confidences, which come from a line of their own.
    const ArTrackResult r = Result(value);
    t->accurateRip.status = r.status;
    t->accurateRip.confidence = r.confidence;
    t->accurateRip.version = r.version;
    t->accurateRip.pressingOffset = r.pressingOffset;
    t->accurateRip.reason = r.reason;
  }
  if (label == QLatin1String("Confidence:")) {
    static const QRegularExpression kBoth(QStringLiteral("^v1 (\\d+), v2 (\\d+)$"));
    if (const auto m = kBoth.match(value); m.hasMatch()) {
      t->accurateRip.confidenceV1 = m.captured(1).toInt();
      t->accurateRip.confidenceV2 = m.captured(2).toInt();
    }
  }
}

}  // namespace

std::optional<ReadRipLog> ReadRipLogText(const QByteArray& bytes) {
  // A broken checksum and a missing one are refused alike, before anything is parsed.
  if (CheckLogChecksum(bytes) != LogChecksum::Holds) return std::nullopt;
  const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  if (lines.isEmpty() || !lines.front().endsWith(QLatin1String(" rip log"))) return std::nullopt;
  static const QRegularExpression kTrack(QStringLiteral("^Track (\\d\\d)$"));
  // Exactly two blanks, then a label up to its first colon, so a value may hold colons of its own.
  static const QRegularExpression kField(QStringLiteral("^  ([A-Za-z0-9 -]+:) +(.*)$"));
  ReadRipLog log;
  // Points into log.tracks, where adding a track can move the others; it is therefore set anew
  // right after each push_back.
  RippedTrack* track = nullptr;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("AccurateRip disc id: ")))
      log.arDiscId = line.mid(21).trimmed();
    if (const auto m = kTrack.match(line); m.hasMatch()) {
      log.tracks.push_back({});
      track = &log.tracks.back();
      track->number = m.captured(1).toInt();
      continue;
    }
    // Ends the track, so that indented lines of a later section are not taken for fields of the
    // last track.
    if (line.isEmpty()) track = nullptr;
    if (!track) continue;
    if (const auto m = kField.match(line); m.hasMatch())
      TrackLine(m.captured(1), m.captured(2), track);
  }
  return log;
}

}  // namespace qm::verify
