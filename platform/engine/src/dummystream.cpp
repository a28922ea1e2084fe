// BASS_StreamCreate: channels without a source of their own.
#include "engine.h"
#include "enginecore.h"

using namespace qm::engine;

namespace {

// Delivers nothing: a dummy stream ends at once.
class NoSectors : public SectorSource {
 public:
  int Read(uint32_t, uint32_t, uint8_t*, int*) override { return 0; }
};

}  // namespace

extern "C" HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc,
                                     void* /*user*/) {
  if (proc != STREAMPROC_DUMMY) return Fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
  if (freq != kSampleRate || chans != 2 || !(flags & BASS_STREAM_DECODE))
    return Fail(BASS_ERROR_FORMAT, HSTREAM{0});
  Engine& engine = Engine::Get();
  int error = BASS_ERROR_UNKNOWN;
  const HSTREAM handle =
      CreateSourceStream(std::make_unique<NoSectors>(), 0, flags, engine.InitGeneration(), &error);
  return handle ? Fail(BASS_OK, handle) : Fail(error, HSTREAM{0});
}
