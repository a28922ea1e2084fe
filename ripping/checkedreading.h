// How a physical drive's tracks are read in each read mode: secure reads a track once more when
// it has suspicious positions that AccurateRip does not confirm; test and copy reads it twice
// from a cold start and again until two reads agree; burst reads it once. What each read found
// goes to the rip's proof.
#pragma once

#include <functional>
#include <memory>

#include "paralleljob.h"
#include "readmode.h"

namespace qm::verify {
struct ChecksumValues;
}

namespace qm::ripping {

class RipProof;

// What reading one track found, for its entry in the rip log.
struct TrackReadFacts {
  int reads = 1;                      // reads of the whole track
  std::optional<uint32_t> testCrc32;  // test and copy: the first read's CRC32
  bool agreed = true;                 // test and copy: two reads gave the same bytes
  std::vector<int> suspicious;        // the sectors of the read kept that nothing vouched for
};

class CheckedReading : public ReadStrategy {
 public:
  // `proof` (may be null) hears of each track's facts and judges a suspicious read.
  CheckedReading(ReadModeOptions options, RipProof* proof);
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
  bool Confirmed(int32_t index, const Read& read) const;
  void Tell(int32_t index, const TrackReadFacts& facts) const;

  ReadModeOptions m_options;
  RipProof* m_proof;
};

}  // namespace qm::ripping
