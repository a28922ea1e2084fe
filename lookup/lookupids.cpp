/*
 * Turns a drive's table of contents into the ids that disc databases use. ReadDiscIds chains two
 * stages: ReadToc copies the BASS answer into a DiscToc, and ComputeDiscIds validates it, finds
 * the audio span, has libdiscid compute the MusicBrainz id and adds the CDDB values. CheckToc has
 * to pass first, since later steps index an array by track number and cast sectors to unsigned.
 * Failures come back as false or nullopt, with the reason written through the error pointer when
 * there is one.
 */
#include "lookupids.h"

#include <discid/discid.h>

#include <memory>

#include "discids.h"

namespace qm::lookup {

namespace {

struct DiscIdDeleter {
  void operator()(DiscId* d) const { discid_free(d); }
};
using DiscIdHandle = std::unique_ptr<DiscId, DiscIdDeleter>;

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// The last audio track and the lead-out the ids use: an enhanced CD's trailing data tracks end
// the audio session one session gap before the first of them.
bool AudioSpan(const DiscToc& toc, int* lastIndex, int* leadOut, QString* error) {
  // Only data tracks at the end are skipped; one ahead of an audio track stays inside the span.
  int last = toc.tracks.size() - 1;
  while (last >= 0 && toc.tracks[last].data) --last;
  if (last < 0) return Fail(error, QStringLiteral("the disc has no audio track"));
  *lastIndex = last;
  *leadOut = AudioLeadOut(toc, last);
  return true;
}

}  // namespace

int AudioLeadOut(const DiscToc& toc, int lastAudio) {
  if (lastAudio + 1 >= toc.tracks.size()) return toc.leadOutLba;
  const int dataStart = toc.tracks[lastAudio + 1].lba;
  // With the data track at 200000 the audio ends at 188600. If taking off the gap would land on or
  // before the last audio track's start, the data track's own start is used instead, so that the
  // track keeps a length.
  return dataStart - kSessionGapSectors > toc.tracks[lastAudio].lba ? dataStart - kSessionGapSectors
                                                                    : dataStart;
}

bool CheckToc(const DiscToc& toc, QString* error) {
  if (toc.tracks.isEmpty() || toc.tracks.size() > 99)
    return Fail(error,
                QStringLiteral("the table of contents has %1 tracks").arg(toc.tracks.size()));
  // Starting at -1 lets the first track begin at LBA 0 and refuses negative sectors.
  int previous = -1;
  for (int i = 0; i < toc.tracks.size(); ++i) {
    const TocTrack& t = toc.tracks[i];
    if (t.number != toc.tracks[0].number + i || t.number < 1 || t.number > 99 || t.lba <= previous)
      return Fail(
          error, QStringLiteral("the table of contents is out of order at track %1").arg(t.number));
    previous = t.lba;
  }
  if (toc.leadOutLba <= previous)
    return Fail(error, QStringLiteral("the lead-out lies before the last track"));
  return true;
}

namespace {

// The CDDB id is the verification library's: one computation for the lookup and the rip log.
void AddCddb(const DiscToc& toc, DiscIds* ids) {
  verify::DiscToc whole;
  for (const TocTrack& t : toc.tracks) {
    whole.tracks.push_back({t.number, static_cast<uint32_t>(t.lba), t.data});
    ids->cddbOffsets.append(t.lba + kLeadInSectors);
  }
  whole.leadOut = static_cast<uint32_t>(toc.leadOutLba);
  ids->cddb = verify::ComputeDiscIds(whole).CddbText();
  // Whole seconds, rounded down: a lead-out at 200000 gives 200150 / 75 = 2668.
  ids->cddbSeconds = (toc.leadOutLba + kLeadInSectors) / 75;
}

}  // namespace

QString DiscIds::Toc(QChar separator) const {
  QStringList parts{QString::number(first), QString::number(last), QString::number(leadOut)};
  for (int offset : offsets) parts << QString::number(offset);
  return parts.join(separator);
}

std::optional<DiscToc> ReadToc(DWORD drive, QString* error) {
  BASS_CD_TOC raw{};
  if (!BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &raw)) {
    Fail(error,
         QStringLiteral("the table of contents cannot be read (code %1)").arg(BASS_ErrorGetCode()));
    return std::nullopt;
  }
  DiscToc toc;
  const int count = raw.last >= raw.first ? raw.last - raw.first + 1 : 0;
  for (int i = 0; i < count && i < 99; ++i) {
    const BASS_CD_TOC_TRACK& t = raw.tracks[i];
    toc.tracks.append({t.track, static_cast<int>(t.lba), (t.adrcon & BASS_CD_TOC_CON_DATA) != 0});
  }
  // The lead-out sits in the entry after the last track: for tracks 1 to 12, count is 12 and
  // tracks[12] holds it.
  toc.leadOutLba = static_cast<int>(raw.tracks[qMin(count, 99)].lba);
  return toc;
}

std::optional<DiscIds> ComputeDiscIds(const DiscToc& toc, QString* error) {
  int lastIndex = 0, leadOut = 0;
  if (!CheckToc(toc, error) || !AudioSpan(toc, &lastIndex, &leadOut, error)) return std::nullopt;
  DiscIds ids;
  ids.first = toc.tracks[0].number;
  ids.last = toc.tracks[lastIndex].number;
  ids.leadOut = leadOut + kLeadInSectors;
  // libdiscid takes the lead-out in slot 0 and the start of track n in slot n, so 100 slots reach
  // the highest number CheckToc lets through, 99.
  int offsets[100] = {};
  offsets[0] = ids.leadOut;
  for (int i = 0; i <= lastIndex; ++i) {
    ids.offsets.append(toc.tracks[i].lba + kLeadInSectors);
    offsets[toc.tracks[i].number] = ids.offsets.back();
  }
  DiscIdHandle disc(discid_new());
  if (!disc || !discid_put(disc.get(), ids.first, ids.last, offsets)) {
    Fail(error, disc ? QString::fromUtf8(discid_get_error_msg(disc.get()))
                     : QStringLiteral("out of memory"));
    return std::nullopt;
  }
  // The string belongs to the DiscId and goes away with the handle, hence the copy into a QString.
  ids.musicBrainz = QString::fromLatin1(discid_get_id(disc.get()));
  AddCddb(toc, &ids);
  ids.submissionUrl = QString::fromLatin1(discid_get_submission_url(disc.get()));
  return ids;
}

std::optional<DiscIds> ReadDiscIds(DWORD drive, QString* error) {
  const std::optional<DiscToc> toc = ReadToc(drive, error);
  return toc ? ComputeDiscIds(*toc, error) : std::nullopt;
}

}  // namespace qm::lookup
