// One open reader of a drive's disc: a libcdio handle, libcdio-paranoia's drive on it and one
// paranoia instance, shared by every track read from it so that paranoia's cache stays warm.
#pragma once

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cdiodisc.h"

namespace qm::engine {

// Something that changes how the paranoia drive reads (a simulated drive's faults); lives as
// long as the reader, and goes before the drive does.
class ReadHook {
 public:
  virtual ~ReadHook() = default;
};
using ReadHookFactory = std::function<std::unique_ptr<ReadHook>(cdrom_drive_t*)>;

class DiscReader {
 public:
  // Null when libcdio-paranoia cannot open the disc behind `cdio`.
  static std::shared_ptr<DiscReader> Open(CdioPtr cdio, const ReadHookFactory& hook);
  ~DiscReader();
  DiscReader(const DiscReader&) = delete;
  DiscReader& operator=(const DiscReader&) = delete;

  // Reads `count` sectors from the disc's sector `lsn` into out, in `mode` (BASS_CD_READ_...).
  // Returns the sectors read, or -1 when the first of them cannot be read at all.
  int Read(int32_t lsn, uint32_t count, uint8_t* out, DWORD mode);

  // What error correction could not vouch for in the disc's sectors [first, first + count),
  // counted from `first`, each position and kind once, in the order found. Paranoia reads ahead
  // and behind the sectors asked for, so an issue is kept with its place on the disc: a track
  // read later is told of what was found in it while its neighbour was read.
  std::vector<ReadIssue> Issues(int32_t first, uint32_t count) const;

  // Starts again from nothing: a fresh paranoia instance on the same drive, after reading
  // `flushSectors` at the other end of the disc so that the drive's own cache forgets the last
  // reads too. What was found before is forgotten with it.
  void ColdStart(uint32_t flushSectors);
  // Asks the drive for a read speed (0: its fastest); false when it refuses.
  bool SetSpeed(DWORD speed);

 private:
  DiscReader() = default;
  bool Init(CdioPtr cdio, const ReadHookFactory& hook);
  bool NewParanoia();
  int ReadSecure(int32_t lsn, uint32_t count, uint8_t* out);
  int ReadBurst(int32_t lsn, uint32_t count, uint8_t* out);

  struct ParanoiaDeleter {
    void operator()(cdrom_paranoia_t* p) const { cdio_paranoia_free(p); }
  };
  // Closes the paranoia drive but leaves the libcdio handle to its own owner.
  struct CddaDeleter {
    void operator()(cdrom_drive_t* d) const { cdio_cddap_close_no_free_cdio(d); }
  };

  std::mutex m_mutex;  // one read at a time: paranoia and the drive keep a position
  // Declared in release order: paranoia, the hook, the drive, then the libcdio handle.
  CdioPtr m_cdio;
  std::unique_ptr<cdrom_drive_t, CddaDeleter> m_drive;
  std::unique_ptr<ReadHook> m_hook;
  std::unique_ptr<cdrom_paranoia_t, ParanoiaDeleter> m_paranoia;
  int32_t m_cursor = INT32_MIN;  // the sector paranoia reads next; INT32_MIN: seek first
  // The last sector read, for a reader that starts again one sector back (a read offset's
  // partial sector) without making paranoia seek.
  int32_t m_lastLsn = INT32_MIN;
  std::vector<uint8_t> m_lastSector;

  mutable std::mutex m_issuesMutex;  // the issues, asked for while a read goes on
  std::vector<ReadIssue> m_issues;   // sector: the disc's
};

// Paranoia instances made since the program started (a cold start makes one): how often the
// readers' caches started from nothing.
uint64_t ParanoiaInstancesMade();

}  // namespace qm::engine
