// What physical drives and libcdio-read images share: the handle, the log, the TOC, CD-TEXT.
#pragma once

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cddrive.h"

namespace qm::engine {

// libcdio keeps state for the whole process that two threads must never use at once, whatever
// handles they hold: its log aborts the program when a message comes while another thread's is
// being handled, and its cue sheet parser tokenizes with strtok. Every call into libcdio and
// libcdio-paranoia is made under this lock, opening and destroying handles included. It is
// recursive, so that a function that holds it may call another that takes it.
[[nodiscard]] std::unique_lock<std::recursive_mutex> LockCdio();

struct CdioDeleter {
  void operator()(CdIo_t* cdio) const {
    const auto lock = LockCdio();
    cdio_destroy(cdio);
  }
};
using CdioPtr = std::unique_ptr<CdIo_t, CdioDeleter>;

// Routes libcdio's messages away from stderr. Safe to call any number of times.
void InstallCdioLogHandler();

// While one lives, the first message libcdio reports on this thread (from information up) is
// kept, with the next one when the first ends in a colon: why an image could not be opened.
class CdioMessages {
 public:
  CdioMessages();
  ~CdioMessages();
  CdioMessages(const CdioMessages&) = delete;
  CdioMessages& operator=(const CdioMessages&) = delete;
  const std::string& First() const { return m_first; }

 private:
  std::string m_first;
  std::string* m_previous;
  cdio_log_level_t m_previousLevel;
};

// The functions below are called with LockCdio held.

// The disc's tracks; false with an error code when there is no readable TOC, and with `why`, what
// is wrong with it.
bool ReadCdioToc(CdIo_t* cdio, std::vector<TrackEntry>* tracks, int* error,
                 std::string* why = nullptr);

// The CD-TEXT block of the first language block, "" when the disc has none.
std::string ReadCdioCdText(CdIo_t* cdio);

// The media catalog number and the ISRC of track `track` (from 0), checked; "" when there is none
// or what libcdio gives is not one.
std::string ReadCdioCatalog(CdIo_t* cdio);
std::string ReadCdioIsrc(CdIo_t* cdio, uint32_t track);

}  // namespace qm::engine
