/*
 * Sums one track of a drive by pulling its PCM through an engine decode stream, so nothing is
 * played. SumDriveTrack wraps SumTrack and tells the observer of the start and the end, also when
 * the read fails. SumTrack feeds each block to the checksums and then to the observer. The
 * caller's sums are written only after the whole track was read; a failure leaves them as they
 * were and puts the reason in `why`.
 */
#include "drivetracksums.h"

#include <vector>

namespace qm::cli {

namespace {

constexpr DWORD kReadBytes = 64 * 1024;

// The engine keeps the code of its latest call, so this must run before another engine call
// replaces it.
QString EngineError(const char* what) {
  return QStringLiteral("%1 (code %2)").arg(QLatin1String(what)).arg(BASS_ErrorGetCode());
}

class DecodeStream {
 public:
  DecodeStream(DWORD drive, DWORD track)
      : m_stream(BASS_CD_StreamCreate(drive, track, BASS_STREAM_DECODE)) {}
  ~DecodeStream() {
    if (m_stream) BASS_StreamFree(m_stream);
  }
  // A copy would free the same stream twice.
  DecodeStream(const DecodeStream&) = delete;
  DecodeStream& operator=(const DecodeStream&) = delete;
  HSTREAM get() const { return m_stream; }

 private:
  HSTREAM m_stream;
};

bool SumTrack(DWORD drive, const verify::DiscToc& toc, int number, verify::ChecksumValues* sums,
              QString* why, ripping::PcmObserver* observer) {
  const DWORD length = BASS_CD_GetTrackLength(drive, DWORD(number - 1));
  if (length == DWORD(-1)) {
    *why = EngineError("the track's length is unknown");
    return false;
  }
  // The engine counts bytes, the checksums count 4-byte stereo samples: one sector of 2,352 bytes
  // is 588 samples.
  verify::TrackChecksums summing = verify::SumsForTrack(toc, number, length / 4);
  DecodeStream stream(drive, DWORD(number - 1));
  if (!stream.get()) {
    *why = EngineError("the track cannot be opened");
    return false;
  }
  std::vector<char> buffer(kReadBytes);
  uint64_t read = 0;
  while (BASS_ChannelIsActive(stream.get()) != BASS_ACTIVE_STOPPED) {
    const DWORD got = BASS_ChannelGetData(stream.get(), buffer.data(), kReadBytes);
    if (got == DWORD(-1)) {
      *why = EngineError("the track's file cannot be read");
      return false;
    }
    summing.Add(buffer.data(), got);
    if (observer) observer->Pcm(number - 1, reinterpret_cast<const uint8_t*>(buffer.data()), got);
    read += got;
  }
  // The stream can stop without an error before the full length; sums over part of a track are
  // refused.
  if (read < length) {
    *why = QStringLiteral("the track's file ends %1 bytes early").arg(length - read);
    return false;
  }
  *sums = summing.Values();
  return true;
}

}  // namespace

bool SumDriveTrack(DWORD drive, const verify::DiscToc& toc, int number,
                   verify::ChecksumValues* sums, QString* why, ripping::PcmObserver* observer) {
  const int32_t index = number - 1;
  if (observer) observer->TrackStarting(index);
  const bool read = SumTrack(drive, toc, number, sums, why, observer);
  if (observer)
    observer->TrackRead(index, read ? ripping::ReadEnd::Complete : ripping::ReadEnd::Failed);
  return read;
}

}  // namespace qm::cli
