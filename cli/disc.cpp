/*
 * Asks the engine about the disc in a drive and gathers its names, its tracks and the length of
 * the audio ahead of track 1. ReadDisc gives up before touching the result when the drive is not
 * ready or the track count fails; after that, placeholder names stand until CD-TEXT replaces them.
 * DiscFailureStatus turns the drive's error text into a status.
 */
#include "disc.h"

#include <cstdio>

#include "cdtext.h"
#include "errorlog.h"

namespace qm::cli {

// Pass a fresh info: tracks are appended to it, and hasCdText is set but not cleared.
bool ReadDisc(DWORD drive, DiscInfo* info, QString* error) {
  if (!BASS_CD_IsReady(drive)) {
    // A refused image says why, with its path; a drive without a disc has nothing to add.
    const char* reason = BASS_CD_GetDriveError(drive);
    *error = reason && *reason ? QString::fromUtf8(reason)
                               : QStringLiteral("no readable disc in the drive");
    return false;
  }
  const DWORD count = BASS_CD_GetTracks(drive);
  if (count == DWORD(-1)) {
    const int code = BASS_ErrorGetCode();
    *error = QStringLiteral("the disc's tracks cannot be read (%1 %2)")
                 .arg(ripping::BassErrorText(code))
                 .arg(code);
    return false;
  }
  info->artist = QStringLiteral("Unknown Artist");
  info->album = QStringLiteral("Unknown Album");
  cd::CdTextResult text;
  if (const char* block = BASS_CD_GetID(drive, BASS_CDID_TEXT)) {
    text = cd::ParseCdText(block, cd::CdTextExtent(block), int32_t(count));
    if (text.ok) {
      info->artist = text.Artist();
      info->album = text.Album();
      info->hasCdText = true;
    } else {
      std::fprintf(stderr, "warning: the disc's CD-TEXT is damaged: %s\n",
                   text.errorDescription.toLocal8Bit().constData());
    }
  }
  BASS_CD_TOC toc{};
  const bool haveToc = BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &toc);
  for (DWORD i = 0; i < count; ++i) {
    const DWORD length = BASS_CD_GetTrackLength(drive, i);
    // A track left out does not renumber the rest: without the first, the next still has index 1.
    if (length == DWORD(-1) || length == 0) continue;
    // The low four bits are the track's control flags, so 0x14 gives 4; without a TOC the value is
    // 0.
    const auto control = uint8_t(haveToc && i < 99 ? toc.tracks[i].adrcon & 0x0F : 0);
    DiscTrack track{int32_t(i), int64_t(length), {}, {}, {}, control};
    if (auto t = text.titles.find(int32_t(i + 1)); t != text.titles.end()) track.title = t->second;
    if (auto p = text.performers.find(int32_t(i + 1)); p != text.performers.end())
      track.performer = p->second;
    info->tracks.push_back(track);
  }
  // Reads the sectors before track 1 when there are any, to tell audio from silence.
  const DWORD hidden = BASS_CD_GetTrackLength(drive, BASS_CD_TRACK_HIDDEN);
  // An audio sector holds 2352 bytes, so 352800 bytes make 150 sectors.
  if (hidden != DWORD(-1)) info->hiddenSectors = hidden / 2352;
  return true;
}

int DiscFailureStatus(DWORD drive) {
  const char* reason = BASS_CD_GetDriveError(drive);
  // 2 when the engine gives a reason, as for a refused image; 1 when it has none.
  return reason && *reason ? 2 : 1;
}

}  // namespace qm::cli
