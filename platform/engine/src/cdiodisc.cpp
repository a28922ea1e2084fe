#include "cdiodisc.h"

#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <mutex>

#include "cdtext.h"
#include "disccodes.h"

namespace qm::engine {
namespace {

// Points at the m_first of the innermost living CdioMessages on this thread, or is null. Being per
// thread, it keeps images loaded at the same time from mixing their messages.
thread_local std::string* t_firstMessage = nullptr;

// Strings that libcdio allocates go back through its own cdio_free.
struct CdioFree {
  void operator()(char* text) const { cdio_free(text); }
};
using CdioText = std::unique_ptr<char, CdioFree>;

// The sectors of a track's pregap, when libcdio knows where it starts and that lies after the
// track before it.
uint32_t CdioPregap(CdIo_t* cdio, track_t t, lsn_t start, lsn_t previousStart) {
  const lsn_t pregap = cdio_get_track_pregap_lsn(cdio, t);
  // These tests also keep the subtraction positive. With start 1000 and previousStart 501, a
  // pregap at 850 gives 150 sectors, while one at 400 gives 0.
  if (pregap == CDIO_INVALID_LSN || pregap >= start || pregap < previousStart) return 0;
  return static_cast<uint32_t>(start - pregap);
}

// The track's control bits as the TOC gives them (or an image's FLAGS).
uint8_t CdioControl(CdIo_t* cdio, track_t t, bool audio) {
  uint8_t control = audio ? 0 : BASS_CD_TOC_CON_DATA;
  if (cdio_get_track_preemphasis(cdio, t) == CDIO_TRACK_FLAG_TRUE) control |= BASS_CD_TOC_CON_PRE;
  if (cdio_get_track_copy_permit(cdio, t) == CDIO_TRACK_FLAG_TRUE) control |= BASS_CD_TOC_CON_COPY;
  if (audio && cdio_get_track_channels(cdio, t) == 4) control |= BASS_CD_TOC_CON_4CH;
  return control;
}

// KeepCdioMessage looks for a colon as the last character, which a line end would hide.
std::string WithoutLineEnd(const char* message) {
  std::string text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// libcdio reports missing drives and bad images on its own; callers get error codes instead, and
// an image loader the first complaint. A complaint that ends in a colon ("line 4 after word
// CATALOG:") is said in two messages: the second one completes it.
void KeepCdioMessage(cdio_log_level_t level, const char* message) {
  if (!t_firstMessage || !message || level < CDIO_LOG_INFO) return;
  if (t_firstMessage->empty())
    *t_firstMessage = WithoutLineEnd(message);
  else if (t_firstMessage->back() == ':')
    *t_firstMessage += ' ' + WithoutLineEnd(message);
}

}  // namespace

std::unique_lock<std::recursive_mutex> LockCdio() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

// Outside the scopes that want messages libcdio says nothing: its level and handler are
// process-wide, and the lock keeps two threads' messages apart anyway.
void InstallCdioLogHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto lock = LockCdio();
    cdio_log_set_handler(KeepCdioMessage);
    cdio_loglevel_default = CDIO_LOG_ASSERT;
  });
}

CdioMessages::CdioMessages() : m_previous(t_firstMessage) {
  InstallCdioLogHandler();
  t_firstMessage = &m_first;
  // A refused image's reason may come from an information message (a TOC's parse errors).
  const auto lock = LockCdio();
  m_previousLevel = cdio_loglevel_default;
  cdio_loglevel_default = CDIO_LOG_INFO;
}

CdioMessages::~CdioMessages() {
  t_firstMessage = m_previous;
  const auto lock = LockCdio();
  cdio_loglevel_default = m_previousLevel;
}

bool ReadCdioToc(CdIo_t* cdio, std::vector<TrackEntry>* tracks, int* error, std::string* why) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
    *error = BASS_ERROR_NOCD;
    if (why) *why = "no tracks";
    return false;
  }
  tracks->clear();
  for (track_t t = first; t < first + count; ++t) {
    const bool last = t + 1 >= first + count;
    const lsn_t lsn = cdio_get_track_lsn(cdio, t);
    const lsn_t next =
        cdio_get_track_lsn(cdio, static_cast<track_t>(last ? CDIO_CDROM_LEADOUT_TRACK : t + 1));
    // A track whose length in bytes does not fit the 32-bit results is as unreadable as none.
    if (lsn == CDIO_INVALID_LSN || next == CDIO_INVALID_LSN || next <= lsn ||
        static_cast<uint64_t>(next - lsn) > UINT32_MAX / kSectorBytes) {
      *error = BASS_ERROR_NOCD;
      if (why) {
        const std::string track = "track " + std::to_string(t);
        if (lsn == CDIO_INVALID_LSN)
          *why = track + " has no start";
        else if (next == CDIO_INVALID_LSN)
          *why =
              (last ? std::string("the disc") : "track " + std::to_string(t + 1)) + " has no start";
        else if (next <= lsn)
          *why = track + " starts at sector " + std::to_string(lsn) + ", not before " +
                 (last ? std::string("the end of the disc") : "track " + std::to_string(t + 1)) +
                 " (" + std::to_string(next) + ")";
        else
          *why = track + " is too long";
      }
      return false;
    }
    const bool audio = cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO;
    const lsn_t previousStart = tracks->empty() ? 0 : tracks->back().firstLsn + 1;
    tracks->push_back({lsn, static_cast<uint32_t>(next - lsn), audio,
                       CdioPregap(cdio, t, lsn, previousStart), CdioControl(cdio, t, audio)});
  }
  return true;
}

std::string ReadCdioCdText(CdIo_t* cdio) {
  static constexpr struct {
    cdtext_field_t field;
    const char* tag;
  } kFields[] = {{CDTEXT_FIELD_TITLE, "TITLE"},
                 {CDTEXT_FIELD_PERFORMER, "PERFORMER"},
                 {CDTEXT_FIELD_SONGWRITER, "SONGWRITER"},
                 {CDTEXT_FIELD_COMPOSER, "COMPOSER"},
                 {CDTEXT_FIELD_ARRANGER, "ARRANGER"},
                 {CDTEXT_FIELD_MESSAGE, "MESSAGE"},
                 {CDTEXT_FIELD_GENRE, "GENRE"}};
  cdtext_t* text = cdio_get_cdtext(cdio);
  // The CD-TEXT object belongs to the handle and is not freed here.
  if (!text) return {};
  cdtext_set_language_index(text, 0);
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  CdTextBuilder block;
  // Number 0 stands for the disc as a whole; these texts are kept even if the track numbers are
  // invalid.
  for (const auto& f : kFields)
    if (const char* value = cdtext_get_const(text, f.field, 0)) block.Add(f.tag, 0, value);
  if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
    // Lookups use the disc's numbers, but the block counts from 1: if the first track is 3, track
    // 4 is written as 2.
    for (track_t t = first; t < first + count; ++t)
      for (const auto& f : kFields)
        if (const char* value = cdtext_get_const(text, f.field, t))
          block.Add(f.tag, t - first + 1u, value);
  }
  return block.Block();
}

std::string ReadCdioCatalog(CdIo_t* cdio) {
  const CdioText mcn(cdio_get_mcn(cdio));
  return mcn ? ValidCatalog(mcn.get()) : std::string();
}

std::string ReadCdioIsrc(CdIo_t* cdio, uint32_t track) {
  const track_t first = cdio_get_first_track_num(cdio);
  // The bound on track keeps the sum below within the 8-bit track_t: first 99 and track 98 make
  // 197.
  if (first == CDIO_INVALID_TRACK || track >= CDIO_CD_MAX_TRACKS) return {};
  const CdioText isrc(cdio_get_track_isrc(cdio, static_cast<track_t>(first + track)));
  return isrc ? ValidIsrc(isrc.get()) : std::string();
}

}  // namespace qm::engine
