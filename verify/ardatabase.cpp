#include "ardatabase.h"

#include <algorithm>

namespace qm::verify {

namespace {

constexpr size_t kHeaderBytes = 13;
constexpr size_t kTrackBytes = 9;

uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

QString SignedText(int value) {
  return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

QString Rejected(const QString& why, size_t at) {
  return QStringLiteral("AccurateRip file rejected: %1 at byte %2").arg(why).arg(at);
}

}  // namespace

ArParseResult ParseArDatabase(const uint8_t* data, size_t size) {
  ArParseResult result;
  if (size == 0) {
    result.error = QStringLiteral("AccurateRip file rejected: it is empty");
    return result;
  }
  size_t at = 0;
  while (at < size) {
    if (size - at < kHeaderBytes) {
      result.error = Rejected(QStringLiteral("truncated entry header"), at);
      result.entries.clear();
      return result;
    }
    ArEntry entry;
    entry.trackCount = data[at];
    entry.id1 = Le32(data + at + 1);
    entry.id2 = Le32(data + at + 5);
    entry.cddb = Le32(data + at + 9);
    if (entry.trackCount == 0 || entry.trackCount > 99) {
      result.error = Rejected(QStringLiteral("%1 tracks").arg(entry.trackCount), at);
      result.entries.clear();
      return result;
    }
    at += kHeaderBytes;
    if ((size - at) / kTrackBytes < entry.trackCount) {
      result.error = Rejected(QStringLiteral("truncated track list"), at);
      result.entries.clear();
      return result;
    }
    for (int i = 0; i < entry.trackCount; ++i, at += kTrackBytes)
      entry.tracks.push_back({data[at], Le32(data + at + 1), Le32(data + at + 5)});
    result.entries.push_back(std::move(entry));
  }
  result.ok = true;
  return result;
}

bool EntriesMatchDisc(const std::vector<ArEntry>& entries, const DiscIds& ids, QString* error) {
  for (const ArEntry& e : entries) {
    if (e.id1 != ids.id1 || e.id2 != ids.id2 || e.cddb != ids.cddb) {
      *error = QStringLiteral("AccurateRip file rejected: an entry belongs to another disc");
      return false;
    }
  }
  return true;
}

// Which slot of an entry holds which track. An entry lists as many tracks as the disc has audio
// tracks (the count in its header and in the disc id), yet the slots follow the disc's own track
// positions, not the audio tracks counted apart: slot k is disc track k. On a disc of audio only
// the two are the same. On an enhanced CD the data track comes last, after every slot, so nothing
// changes either. On a disc that starts with a data track (mixed mode) slot 1 is the data track,
// always empty (checksum 0, confidence 0), slot 2 the first audio track, and the disc's last
// audio track falls one past the entry's end: the database holds no checksum for it, and it is
// reported as not in the database rather than matched with the slot before it. Files the database
// serves for such discs show exactly that (an empty first slot, long audio tracks in the slots
// of their disc numbers), and the open-source verifiers that read them right index the slots by
// the disc position of the audio track in the same way. The checksum skips, on the other hand,
// fall on the first and last audio tracks (SumsForTrack).
//
// Another pressing of the disc holds the same audio shifted by some samples, so its entries'
// whole-track checksums differ from this rip's. Summing the whole track again at each of the 5879
// shifts would need a second read or the whole track in memory, and a track's checksum at a shift
// also takes samples of its neighbours, which a rip of some tracks never reads. The database
// stores each track's sector-450 checksum for exactly this search: sector 450 lies more than 2939
// samples inside every track of 451 sectors or more, so the track's own read covers it at every
// shift. The summing keeps the 6466 samples around it (26 kB) and derives all the shifted
// checksums from them in one sliding pass; a shift where an entry's sector-450 checksum equals
// this rip's is that entry's pressing. Where the rip also summed the whole track at that shift
// (`values.shifted`: a rip that read the neighbouring tracks), the whole track is compared as at
// the rip's own offset, with its versions and confidences, and a sector that matched alone is
// no match; otherwise the track was checked on that sector only, and no version is named.
ArTrackResult MatchTrack(const std::vector<ArEntry>& entries, int number,
                         const ChecksumValues& values) {
  ArTrackResult result;
  int best = 0;
  for (const ArEntry& e : entries) {
    if (number < 1 || number > static_cast<int>(e.tracks.size())) continue;
    const ArTrackEntry& t = e.tracks[number - 1];
    if (t.confidence == 0) continue;
    best = std::max<int>(best, t.confidence);
    if (t.checksum == values.arV2)
      result.confidenceV2 += t.confidence;
    else if (t.checksum == values.arV1)
      result.confidenceV1 += t.confidence;
  }
  if (result.confidenceV1 > 0 || result.confidenceV2 > 0) {
    result.status = ArStatus::Accurate;
    result.version = result.confidenceV2 >= result.confidenceV1 ? 2 : 1;
    result.confidence = std::max(result.confidenceV1, result.confidenceV2);
    return result;
  }
  if (values.frame450ByOffset.size() == size_t(2 * kMaxPressingOffset + 1)) {
    // The shift nearest to the rip's own wins when entries of several pressings match.
    for (int distance = 1; distance <= kMaxPressingOffset; ++distance) {
      for (int offset : {distance, -distance}) {
        const uint32_t sum = values.frame450ByOffset[size_t(offset + kMaxPressingOffset)];
        int confidence = 0;
        for (const ArEntry& e : entries) {
          if (number < 1 || number > static_cast<int>(e.tracks.size())) continue;
          const ArTrackEntry& t = e.tracks[number - 1];
          if (t.confidence > 0 && t.frame450 != 0 && t.frame450 == sum)
            confidence = std::max<int>(confidence, t.confidence);
        }
        if (confidence == 0) continue;
        const auto whole =
            std::find_if(values.shifted.begin(), values.shifted.end(),
                         [offset](const ShiftedSum& s) { return s.shift == offset; });
        if (whole == values.shifted.end()) {
          // Only the sector was compared: no version can be named.
          result.status = ArStatus::Accurate;
          result.confidence = confidence;
          result.pressingOffset = offset;
          return result;
        }
        // The whole track at the pressing's shift: matched as a track read at that pressing's
        // offset is, or this shift's sector matched by chance (or the rest of the track differs).
        ChecksumValues shifted;
        shifted.arV1 = whole->arV1;
        shifted.arV2 = whole->arV2;
        ArTrackResult atShift = MatchTrack(entries, number, shifted);
        if (atShift.status == ArStatus::Accurate) {
          atShift.pressingOffset = offset;
          return atShift;
        }
      }
    }
  }
  result.status = best > 0 ? ArStatus::NotAccurate : ArStatus::NotInDatabase;
  result.confidence = best;
  const bool anySlot = std::any_of(entries.begin(), entries.end(), [number](const ArEntry& e) {
    return number >= 1 && number <= static_cast<int>(e.tracks.size());
  });
  if (!entries.empty() && !anySlot)
    result.reason = QStringLiteral("the database keeps no checksum for track %1").arg(number);
  return result;
}

QString ArStatusShort(const ArTrackResult& result) {
  switch (result.status) {
    case ArStatus::Accurate:
      if (result.pressingOffset != 0)
        return QStringLiteral("✓ %1 (%2)")
            .arg(result.confidence)
            .arg(SignedText(result.pressingOffset));
      return QStringLiteral("✓ %1").arg(result.confidence);
    case ArStatus::NotAccurate: return QStringLiteral("✗");
    case ArStatus::NotInDatabase: return QStringLiteral("not in database");
    case ArStatus::NotVerified: break;
  }
  return QStringLiteral("not verified");
}

QString ArStatusText(const ArTrackResult& result) {
  switch (result.status) {
    case ArStatus::Accurate: {
      if (result.pressingOffset != 0 && result.version == 0)
        return QStringLiteral("accurately ripped (confidence %1; pressing offset %2)")
            .arg(result.confidence)
            .arg(SignedText(result.pressingOffset));
      QString text = QStringLiteral("accurately ripped (confidence %1, v%2")
                         .arg(result.confidence)
                         .arg(result.version);
      const int other = result.version == 2 ? result.confidenceV1 : result.confidenceV2;
      if (other > 0)
        text += QStringLiteral("; v%1 confidence %2").arg(3 - result.version).arg(other);
      if (result.pressingOffset != 0)
        text += QStringLiteral("; pressing offset %1").arg(SignedText(result.pressingOffset));
      return text + QLatin1Char(')');
    }
    case ArStatus::NotAccurate:
      return QStringLiteral("not accurate (best confidence in database %1)").arg(result.confidence);
    case ArStatus::NotInDatabase: return QStringLiteral("not in database");
    case ArStatus::NotVerified: break;
  }
  return result.reason.isEmpty() ? QStringLiteral("not verified")
                                 : QStringLiteral("not verified: %1").arg(result.reason);
}

QString ArStatusKey(ArStatus status) {
  switch (status) {
    case ArStatus::Accurate: return QStringLiteral("accurate");
    case ArStatus::NotAccurate: return QStringLiteral("not_accurate");
    case ArStatus::NotInDatabase: return QStringLiteral("not_in_database");
    case ArStatus::NotVerified: break;
  }
  return QStringLiteral("not_verified");
}

}  // namespace qm::verify
