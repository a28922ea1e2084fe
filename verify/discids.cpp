/*
 * Takes a disc's layout from the drive through BASS CD and works out track lengths and ids by
 * integer arithmetic on sector numbers. ReadDiscToc fills a DiscToc, ComputeDiscIds folds it into
 * a DiscIds, and the text methods turn those numbers into the zero-padded hex that names the
 * disc's file.
 */
#include "discids.h"

#include "bass.h"

namespace qm::verify {

namespace {

// The gap between the last audio track of the first session and a data track after it.
constexpr uint32_t kSessionGapSectors = 11400;
constexpr uint32_t kLeadInSectors = 150;

int DigitSum(uint32_t n) {
  int sum = 0;
  for (; n > 0; n /= 10) sum += n % 10;
  return sum;
}

QString Hex8(uint32_t value) {
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

}  // namespace

uint32_t DiscToc::TrackSectors(size_t index) const {
  if (index >= tracks.size()) return 0;
  const bool last = index + 1 == tracks.size();
  uint32_t end = last ? leadOut : tracks[index + 1].lba;
  // The session gap comes off only when the data track is the disc's last and starts more than
  // 11400 sectors after the audio track does; testing `end` first keeps the unsigned subtraction
  // from wrapping. Audio at 200000 before data at 220000 ends at 208600 and is 8600 sectors long.
  if (!last && !tracks[index].data && tracks[index + 1].data && end >= kSessionGapSectors &&
      end - kSessionGapSectors > tracks[index].lba && index + 2 == tracks.size())
    end -= kSessionGapSectors;
  return end > tracks[index].lba ? end - tracks[index].lba : 0;
}

int DiscToc::AudioTrackCount() const {
  int count = 0;
  for (const TocTrack& t : tracks) count += t.data ? 0 : 1;
  return count;
}

int DiscToc::FirstAudioNumber() const {
  for (const TocTrack& t : tracks)
    if (!t.data) return t.number;
  return 0;
}

int DiscToc::LastAudioNumber() const {
  for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
    if (!it->data) return it->number;
  return 0;
}

QString DiscIds::ArDiscId() const {
  return QStringLiteral("%1-%2-%3-%4")
      .arg(audioTracks, 3, 10, QLatin1Char('0'))
      .arg(Hex8(id1), Hex8(id2), Hex8(cddb));
}

QString DiscIds::ArFileName() const {
  return QStringLiteral("dBAR-%1.bin").arg(ArDiscId());
}

QString DiscIds::ArPath() const {
  // Padding to eight digits keeps indices 5 to 7 valid for a small id1 too.
  const QString hex = Hex8(id1);
  return QStringLiteral("%1/%2/%3/%4").arg(hex[7]).arg(hex[6]).arg(hex[5]).arg(ArFileName());
}

QString DiscIds::CddbText() const {
  return Hex8(cddb);
}

DiscIds ComputeDiscIds(const DiscToc& toc) {
  DiscIds ids;
  uint32_t position = 0;
  uint32_t digitSums = 0;
  for (const TocTrack& t : toc.tracks) {
    digitSums += DigitSum((t.lba + kLeadInSectors) / 75);
    if (t.data) continue;
    ++position;
    ids.id1 += t.lba;
    // A start of 0 counts as 1, or the track would add nothing. Audio at 0 and 15000 with the
    // lead-out at 30000 gives id2 = 1 + 30000 + 90000 = 120001.
    ids.id2 += (t.lba ? t.lba : 1) * position;
  }
  ids.audioTracks = static_cast<int>(position);
  ids.id1 += toc.leadOut;
  ids.id2 += (toc.leadOut ? toc.leadOut : 1) * (position + 1);
  const uint32_t first = toc.tracks.empty() ? 0 : toc.tracks.front().lba;
  // Both times are cut to whole seconds before subtracting. The same disc gives 402 - 2 = 400
  // seconds and digit sums 2 + 4, hence 06019002.
  const uint32_t seconds = (toc.leadOut + kLeadInSectors) / 75 - (first + kLeadInSectors) / 75;
  ids.cddb = (digitSums % 255) << 24 | seconds << 8 | static_cast<uint32_t>(toc.tracks.size());
  return ids;
}

bool ReadDiscToc(uint32_t drive, DiscToc* toc) {
  BASS_CD_TOC raw{};
  if (!BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &raw)) return false;
  const int count = raw.last >= raw.first ? raw.last - raw.first + 1 : 0;
  if (count < 1 || count > 99) return false;
  toc->tracks.clear();
  for (int i = 0; i < count; ++i)
    toc->tracks.push_back({raw.tracks[i].track, raw.tracks[i].lba,
                           (raw.tracks[i].adrcon & BASS_CD_TOC_CON_DATA) != 0,
                           static_cast<uint8_t>(raw.tracks[i].adrcon & 0x0F)});
  // The entry after the last track is the lead-out.
  toc->leadOut = raw.tracks[count].lba;
  return true;
}

QStringList CueFlags(uint8_t control) {
  QStringList flags;
  if (control & BASS_CD_TOC_CON_PRE) flags << QStringLiteral("PRE");
  if (control & BASS_CD_TOC_CON_COPY) flags << QStringLiteral("DCP");
  if (control & BASS_CD_TOC_CON_4CH) flags << QStringLiteral("4CH");
  return flags;
}

}  // namespace qm::verify
