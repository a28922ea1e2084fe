#include "checkedreading.h"

#include <algorithm>

#include "ripproof.h"
#include "trackchecksums.h"

namespace qm::ripping {

// One whole read of a track, held until it is known to be the one to keep.
struct CheckedReading::Read {
  std::vector<PcmBlock> blocks;
  uint32_t crc32 = 0;
  std::vector<int> issues;

  void GiveBack(BlockPool& pool) {
    for (PcmBlock& block : blocks) pool.Give(std::move(block));
    blocks.clear();
  }
  // Hands the blocks on in order; Stopped when the job stops.
  ReadEnd Deliver(const Delivery& out) {
    ReadEnd end = ReadEnd::Complete;
    for (PcmBlock& block : blocks) {
      if (end == ReadEnd::Complete && !out.deliver(std::move(block))) end = ReadEnd::Stopped;
    }
    blocks.clear();
    return end;
  }
};

CheckedReading::CheckedReading(ReadModeOptions options, RipProof* proof)
    : m_options(options), m_proof(proof) {}

ReadEnd CheckedReading::ReadTrack(TrackSource& source, int32_t index, const Delivery& out,
                                  QString* reason, std::optional<TrackMessage>* message) {
  switch (m_options.mode) {
    case ReadMode::Burst: return Burst(source, index, out, reason, message);
    case ReadMode::TestCopy: return TestCopy(source, index, out, reason, message);
    case ReadMode::Secure: break;
  }
  return Secure(source, index, out, reason, message);
}

ReadEnd CheckedReading::ReadWhole(TrackSource& source, int32_t index, const Delivery& out,
                                  bool cold, Read* read, QString* reason,
                                  std::optional<TrackMessage>* message) {
  if (cold) source.ColdStart();
  if (!source.Open(index, reason)) {
    *message = source.FailureMessage();
    return ReadEnd::Failed;
  }
  ReadEnd end = ReadEnd::Complete;
  for (;;) {
    if (out.stopping) {
      end = ReadEnd::Stopped;
      break;
    }
    PcmBlock block = out.pool.Take();
    if (!source.Read(&block, reason)) {
      *message = source.FailureMessage();
      end = ReadEnd::Failed;
      break;
    }
    if (block.empty()) break;
    read->crc32 = verify::Crc32(block.data(), block.size(), read->crc32);
    read->blocks.push_back(std::move(block));
  }
  read->issues = source.Issues();
  source.Close();
  if (end != ReadEnd::Complete) read->GiveBack(out.pool);
  return end;
}

// One read, handed on as it comes: the drive's issues are what it could not read.
ReadEnd CheckedReading::Burst(TrackSource& source, int32_t index, const Delivery& out,
                              QString* reason, std::optional<TrackMessage>* message) {
  if (!source.Open(index, reason)) {
    *message = source.FailureMessage();
    return ReadEnd::Failed;
  }
  ReadEnd end = ReadEnd::Complete;
  while (end == ReadEnd::Complete) {
    if (out.stopping) {
      end = ReadEnd::Stopped;
      break;
    }
    PcmBlock block = out.pool.Take();
    if (!source.Read(&block, reason)) {
      *message = source.FailureMessage();
      end = ReadEnd::Failed;
    } else if (block.empty()) {
      break;
    } else if (!out.deliver(std::move(block))) {
      end = ReadEnd::Stopped;
    }
  }
  TrackReadFacts facts;
  facts.suspicious = source.Issues();
  source.Close();
  Tell(index, facts);
  return end;
}

// A read with suspicious positions is read once more unless AccurateRip vouches for it; of the
// two, the one with fewer such positions is kept (the second on a tie).
ReadEnd CheckedReading::Secure(TrackSource& source, int32_t index, const Delivery& out,
                               QString* reason, std::optional<TrackMessage>* message) {
  Read first;
  ReadEnd end = ReadWhole(source, index, out, false, &first, reason, message);
  if (end != ReadEnd::Complete) return end;
  TrackReadFacts facts;
  if (!first.issues.empty() && !Confirmed(index, first)) {
    Read again;
    end = ReadWhole(source, index, out, true, &again, reason, message);
    if (end == ReadEnd::Stopped) {
      first.GiveBack(out.pool);
      return end;
    }
    facts.reads = 2;
    if (end == ReadEnd::Complete && again.issues.size() <= first.issues.size())
      std::swap(first, again);
    again.GiveBack(out.pool);
  }
  facts.suspicious = first.issues;
  Tell(index, facts);
  return first.Deliver(out);
}

// The test read and the copy read, each from a cold start; while no two reads agree, another
// read, up to the retries allowed. The read kept is one that agreed with an earlier one (else the
// last).
ReadEnd CheckedReading::TestCopy(TrackSource& source, int32_t index, const Delivery& out,
                                 QString* reason, std::optional<TrackMessage>* message) {
  std::vector<uint32_t> crcs;
  Read kept;
  TrackReadFacts facts;
  const int most = 2 + std::max(0, m_options.retries);
  for (int n = 0; n < most; ++n) {
    Read read;
    const ReadEnd end = ReadWhole(source, index, out, true, &read, reason, message);
    if (end != ReadEnd::Complete) {
      kept.GiveBack(out.pool);
      return end;
    }
    facts.reads = n + 1;
    const bool agrees = std::find(crcs.begin(), crcs.end(), read.crc32) != crcs.end();
    crcs.push_back(read.crc32);
    kept.GiveBack(out.pool);
    kept = std::move(read);
    if (agrees) break;
  }
  facts.testCrc32 = crcs.front();
  facts.agreed = crcs.size() >= 2 && std::count(crcs.begin(), crcs.end(), crcs.back()) >= 2;
  facts.suspicious = kept.issues;
  Tell(index, facts);
  return kept.Deliver(out);
}

bool CheckedReading::Confirmed(int32_t index, const Read& read) const {
  if (!m_proof) return false;
  const std::unique_ptr<verify::TrackChecksums> sums = m_proof->NewTrackSums(index + 1);
  for (const PcmBlock& block : read.blocks) sums->Add(block.data(), block.size());
  return m_proof->Confirms(index + 1, sums->Values());
}

void CheckedReading::Tell(int32_t index, const TrackReadFacts& facts) const {
  if (m_proof) m_proof->TrackRead(index + 1, facts);
}

}  // namespace qm::ripping
