#include "checkedreading.h"

#include <QTemporaryFile>
#include <algorithm>

#include "ripproof.h"
#include "trackchecksums.h"

namespace qm::ripping {

// One whole read of a track, held until it is known to be the one to keep: its first bytes in
// memory, the rest in a temporary file.
struct CheckedReading::Read {
  std::vector<PcmBlock> blocks;
  size_t held = 0;
  std::unique_ptr<QTemporaryFile> spill;
  size_t spillBlock = 0;  // the size of the blocks read back from the file
  uint32_t crc32 = 0;
  std::vector<int> issues;

  bool Keep(PcmBlock block, BlockPool& pool, size_t limit, QString* reason) {
    crc32 = verify::Crc32(block.data(), block.size(), crc32);
    if (held + block.size() <= limit && !spill) {
      held += block.size();
      blocks.push_back(std::move(block));
      return true;
    }
    if (!spill) {
      spill = std::make_unique<QTemporaryFile>();
      spillBlock = block.size();
      if (!spill->open()) return Failed(spill->errorString(), reason);
    }
    const bool written = spill->write(reinterpret_cast<const char*>(block.data()),
                                      qint64(block.size())) == qint64(block.size());
    pool.Give(std::move(block));
    return written || Failed(spill->errorString(), reason);
  }
  static bool Failed(const QString& why, QString* reason) {
    *reason = QStringLiteral("A read of the track could not be kept for checking: ") + why;
    return false;
  }
  void GiveBack(BlockPool& pool) {
    for (PcmBlock& block : blocks) pool.Give(std::move(block));
    blocks.clear();
    held = 0;
    spill.reset();
  }
  // Reads the spilled bytes back in blocks from the pool; `use` takes each (false: stop).
  bool ReadBack(BlockPool& pool, const std::function<bool(PcmBlock&)>& use, QString* reason) {
    if (!spill) return true;
    if (!spill->seek(0)) return Failed(spill->errorString(), reason);
    for (;;) {
      PcmBlock block = pool.Take();
      block.resize(spillBlock);
      const qint64 got = spill->read(reinterpret_cast<char*>(block.data()), qint64(block.size()));
      if (got < 0) return Failed(spill->errorString(), reason);
      if (got == 0) {
        pool.Give(std::move(block));
        return true;
      }
      block.resize(size_t(got));
      if (!use(block)) return true;
    }
  }
  // Hands the blocks on in order; Stopped when the job stops, Failed when the file fails.
  ReadEnd Deliver(const Delivery& out, QString* reason) {
    bool going = true;
    for (PcmBlock& block : blocks) going = going && out.deliver(std::move(block));
    blocks.clear();
    const bool read = ReadBack(
        out.pool, [&](PcmBlock& block) { return going = going && out.deliver(std::move(block)); },
        reason);
    spill.reset();
    if (!read) return ReadEnd::Failed;
    return going ? ReadEnd::Complete : ReadEnd::Stopped;
  }
  PcmFeed Feed(BlockPool& pool) {
    return [this, &pool](const std::function<void(const uint8_t*, size_t)>& take, QString* reason) {
      for (const PcmBlock& block : blocks) take(block.data(), block.size());
      return ReadBack(
          pool,
          [&](PcmBlock& block) {
            take(block.data(), block.size());
            pool.Give(std::move(block));
            return true;
          },
          reason);
    };
  }
};

CheckedReading::CheckedReading(ReadModeOptions options, ReadReport* report, size_t heldInMemory)
    : m_options(options), m_report(report), m_heldInMemory(heldInMemory) {}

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
  const ReadEnd end = ReadOpenTrack(
      source, out,
      [&](PcmBlock block) {
        return read->Keep(std::move(block), out.pool, m_heldInMemory, reason);
      },
      ReadEnd::Failed, reason, message);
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
  const ReadEnd end = ReadOpenTrack(source, out, out.deliver, ReadEnd::Stopped, reason, message);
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
  if (!first.issues.empty() && !Confirmed(index, first, out.pool)) {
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
  return first.Deliver(out, reason);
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
  return kept.Deliver(out, reason);
}

bool CheckedReading::Confirmed(int32_t index, Read& read, BlockPool& pool) {
  return m_report && m_report->Confirms(index + 1, read.Feed(pool));
}

void CheckedReading::Tell(int32_t index, const TrackReadFacts& facts) const {
  if (m_report) m_report->TrackRead(index + 1, facts);
}

namespace {

class ProofReport : public ReadReport {
 public:
  explicit ProofReport(RipProof& proof) : m_proof(proof) {}
  void TrackRead(int number, const TrackReadFacts& facts) override {
    m_proof.TrackRead(number, facts);
  }
  bool Confirms(int number, const PcmFeed& read) override {
    const std::unique_ptr<verify::TrackChecksums> sums = m_proof.NewTrackSums(number);
    QString reason;
    if (!read([&](const uint8_t* data, size_t bytes) { sums->Add(data, bytes); }, &reason))
      return false;
    return m_proof.Confirms(number, sums->Values());
  }

 private:
  RipProof& m_proof;
};

}  // namespace

std::unique_ptr<ReadReport> ReportTo(RipProof& proof) {
  return std::make_unique<ProofReport>(proof);
}

}  // namespace qm::ripping
