/*
 * Wraps a job's sink factory so that tracks flagged in the disc's TOC are filtered before they are
 * encoded. The flagged indexes pick which sinks get the wrapper; each wrapped sink filters a copy
 * of every block, then hands it on.
 */
#include "deemphasissink.h"

#include <cstring>
#include <vector>

#include "deemphasis.h"

namespace qm::ripping {

namespace {

class DeemphasisSink : public TrackSink {
 public:
  explicit DeemphasisSink(std::unique_ptr<TrackSink> inner) : m_inner(std::move(inner)) {}
  bool Write(const PcmBlock& block, QString* reason) override {
    m_filtered = block;
    // A frame is 4 bytes, two 16-bit samples: 10 bytes give 2 frames, and the last 2 bytes pass
    // unfiltered.
    const size_t frames = m_filtered.size() / 4;
    std::vector<int16_t> samples(frames * 2);
    std::memcpy(samples.data(), m_filtered.data(), frames * 4);
    m_filter.Process(samples.data(), frames);
    std::memcpy(m_filtered.data(), samples.data(), frames * 4);
    return Passed(m_inner->Write(m_filtered, reason));
  }
  bool Finish(bool complete, QString* reason) override {
    return Passed(m_inner->Finish(complete, reason));
  }
  bool NotKept() const override { return m_inner->NotKept(); }
  void Abort() override { m_inner->Abort(); }
  void Interrupt() override { m_inner->Interrupt(); }

 private:
  bool Passed(bool ok) {
    // Callers see only the wrapper, so the inner sink's message is copied up on failure.
    if (!ok) m_message = m_inner->Message();
    return ok;
  }
  std::unique_ptr<TrackSink> m_inner;
  encoders::Deemphasis m_filter;
  PcmBlock m_filtered;
};

}  // namespace

std::set<int32_t> PreEmphasisedTracks(DWORD drive) {
  BASS_CD_TOC toc{};
  std::set<int32_t> tracks;
  if (!BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &toc)) return tracks;
  // A size of 92 gives 11 entries, so count is 10.
  const int count = (toc.size - 4) / 8 - 1;  // the entries before the lead-out's
  for (int i = 0; i < count; ++i)
    if (toc.tracks[i].adrcon & BASS_CD_TOC_CON_PRE) tracks.insert(toc.tracks[i].track - 1);
  return tracks;
}

bool StoresSound(OutputFormat format) {
  // A new lossless format must be added here, or it counts as lossy.
  return format != OutputFormat::Wav && format != OutputFormat::Flac;
}

SinkFactory WithDeemphasis(SinkFactory sinks, std::set<int32_t> tracks) {
  return [sinks = std::move(sinks), tracks = std::move(tracks)](
             int32_t index, TrackOutcome* failure) -> std::unique_ptr<TrackSink> {
    std::unique_ptr<TrackSink> sink = sinks(index, failure);
    // A null sink goes back as it is, with whatever the inner factory put in `failure`.
    if (!sink || !tracks.count(index)) return sink;
    return std::make_unique<DeemphasisSink>(std::move(sink));
  };
}

}  // namespace qm::ripping
