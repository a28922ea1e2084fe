/*
 * Collects an audio flag for each track, parses the CD-TEXT block if the drive gives one and
 * builds the record from both; a refused block leaves the text tables empty.
 */
#include "discmetadatareader.h"

#include "cdtext.h"
#include "cdtextmetadata.h"

namespace qm::cd {

metadata::DiscMetadata ReadDiscMetadata(DWORD drive, QString* warning) {
  if (!BASS_CD_IsReady(drive)) return {};
  const DWORD count = BASS_CD_GetTracks(drive);
  if (count == DWORD(-1)) return {};
  QVector<bool> audio;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD length = BASS_CD_GetTrackLength(drive, i);
    // A track whose length cannot be read still gets a flag, so that position i keeps standing for
    // track i.
    audio.append(length != DWORD(-1) && length > 0);
  }
  CdTextResult text;
  if (const char* block = BASS_CD_GetID(drive, BASS_CDID_TEXT)) {
    text = ParseCdText(block, CdTextExtent(block), int32_t(count));
    if (!text.ok && warning)
      *warning = QStringLiteral("the disc's CD-TEXT is damaged: ") + text.errorDescription;
  }
  return metadata::FromCdText(audio, text.titles, text.performers);
}

}  // namespace qm::cd
