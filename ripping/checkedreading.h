// How a physical drive's tracks are read in each read mode: secure reads a track once more when
// it has suspicious positions that AccurateRip does not confirm; test and copy reads it twice
// from a cold start and again until two reads agree; burst reads it once. What each read found
// goes to the rip's report. A read held until it is known to be the one to keep stays in memory
// up to a bound, the rest in a temporary file.
#pragma once

#include <functional>
#include <memory>

#include "paralleljob.h"
#include "readmode.h"

namespace qm::ripping {

class RipProof;

// What reading one track found, for its entry in the rip log.
struct TrackReadFacts {
  int reads = 1;                      // reads of the whole track
  std::optional<uint32_t> testCrc32;  // test and copy: the first read's CRC32
  bool agreed = true;                 // test and copy: two reads gave the same bytes
  std::vector<int> suspicious;        // the sectors of the read kept that nothing vouched for
};

// Feeds a read's PCM in order to `take`; false with a reason when it cannot be read back.
using PcmFeed =
    std::function<bool(const std::function<void(const uint8_t*, size_t)>& take, QString* reason)>;

// Where the reads' facts go, and who judges a read with suspicious positions. Reader thread.
class ReadReport {
 public:
  virtual ~ReadReport() = default;
  virtual void TrackRead(int number, const TrackReadFacts& facts) = 0;
  // Whether the database vouches for this read of track `number`.
  virtual bool Confirms(int number, const PcmFeed& read) = 0;
};

// The rip's proof as the report.
std::unique_ptr<ReadReport> ReportTo(RipProof& proof);

class CheckedReading : public ReadStrategy {
 public:
  static constexpr size_t kHeldInMemory = size_t{32} << 20;
  // `report` (may be null) hears of each track's facts and judges a suspicious read; not owned.
  CheckedReading(ReadModeOptions options, ReadReport* report, size_t heldInMemory = kHeldInMemory);
  ReadEnd ReadTrack(TrackSource& source, int32_t index, const Delivery& out, QString* reason,
                    std::optional<TrackMessage>* message) override;

 private:
  struct Read;
  ReadEnd ReadWhole(TrackSource& source, int32_t index, const Delivery& out, bool cold, Read* read,
                    QString* reason, std::optional<TrackMessage>* message);
  ReadEnd Burst(TrackSource& source, int32_t index, const Delivery& out, QString* reason,
                std::optional<TrackMessage>* message);
  ReadEnd Secure(TrackSource& source, int32_t index, const Delivery& out, QString* reason,
                 std::optional<TrackMessage>* message);
  ReadEnd TestCopy(TrackSource& source, int32_t index, const Delivery& out, QString* reason,
                   std::optional<TrackMessage>* message);
  bool Confirmed(int32_t index, Read& read, BlockPool& pool);
  void Tell(int32_t index, const TrackReadFacts& facts) const;

  ReadModeOptions m_options;
  ReadReport* m_report;
  size_t m_heldInMemory;
};

}  // namespace qm::ripping
