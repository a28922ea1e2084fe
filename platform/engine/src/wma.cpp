// The WMA encoding functions: handles over WmaEncoder objects.
//
// Error codes: BASS_ERROR_NOTAVAIL when no rate is available, BASS_ERROR_ILLPARAM for a rate
// the encoder does not take, unknown flags or a missing path, BASS_ERROR_CREATE when the file
// cannot be created or written, BASS_ERROR_HANDLE for an unknown handle, BASS_ERROR_ALREADY for
// a tag after the tags were ended or the first block written.
#include <map>
#include <memory>
#include <mutex>

#include "enginecore.h"
#include "wma_encoder.h"
#include "wma_rates.h"

namespace qm::engine {
namespace {

// One open encoder; its lock serialises the calls made on it.
struct WmaEntry {
  std::mutex mutex;
  std::unique_ptr<WmaEncoder> encoder;
};

class WmaRegistry {
 public:
  HWMENCODE Add(std::unique_ptr<WmaEncoder> encoder) {
    auto entry = std::make_shared<WmaEntry>();
    entry->encoder = std::move(encoder);
    std::lock_guard lock(m_mutex);
    if (++m_lastHandle == 0) ++m_lastHandle;
    m_entries[m_lastHandle] = std::move(entry);
    return m_lastHandle;
  }
  std::shared_ptr<WmaEntry> Find(HWMENCODE handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    return it == m_entries.end() ? nullptr : it->second;
  }
  std::shared_ptr<WmaEntry> Take(HWMENCODE handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return nullptr;
    auto entry = std::move(it->second);
    m_entries.erase(it);
    return entry;
  }

 private:
  std::mutex m_mutex;
  std::map<HWMENCODE, std::shared_ptr<WmaEntry>> m_entries;
  HWMENCODE m_lastHandle = 0;
};

WmaRegistry& Registry() {
  static WmaRegistry registry;
  return registry;
}

bool HasRate(const DWORD* rates, DWORD bitrate) {
  for (; *rates != 0; ++rates)
    if (*rates == bitrate) return true;
  return false;
}

}  // namespace
}  // namespace qm::engine

using namespace qm::engine;

extern "C" const DWORD* BASS_WMA_EncodeGetRates(DWORD freq, DWORD /*flags*/) {
  const DWORD* rates = AcceptedWmaRates(freq);
  if (rates[0] == 0) return Fail(BASS_ERROR_NOTAVAIL, static_cast<const DWORD*>(nullptr));
  SetError(BASS_OK);
  return rates;
}

extern "C" HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD flags, DWORD bitrate,
                                             const char* file) {
  if (file == nullptr || *file == '\0' || (flags & ~DWORD{BASS_WMA_ENCODE_STANDARD}) != 0)
    return Fail(BASS_ERROR_ILLPARAM, HWMENCODE{0});
  const DWORD* rates = AcceptedWmaRates(freq);
  if (rates[0] == 0) return Fail(BASS_ERROR_NOTAVAIL, HWMENCODE{0});
  if (!HasRate(rates, bitrate)) return Fail(BASS_ERROR_ILLPARAM, HWMENCODE{0});
  int errorCode = BASS_OK;
  auto encoder = WmaEncoder::Open(freq, bitrate, file, &errorCode);
  if (!encoder) return Fail(errorCode, HWMENCODE{0});
  const HWMENCODE handle = Registry().Add(std::move(encoder));
  SetError(BASS_OK);
  return handle;
}

extern "C" BOOL BASS_WMA_EncodeSetTag(HWMENCODE handle, const char* tag, const char* text) {
  auto entry = Registry().Find(handle);
  if (!entry) return Fail(BASS_ERROR_HANDLE, FALSE);
  std::lock_guard lock(entry->mutex);
  int errorCode = BASS_OK;
  const bool ok = entry->encoder->SetTag(tag ? tag : "", text ? text : "", &errorCode);
  return Fail(errorCode, ok ? TRUE : FALSE);
}

extern "C" BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void* buffer, DWORD length) {
  auto entry = Registry().Find(handle);
  if (!entry) return Fail(BASS_ERROR_HANDLE, FALSE);
  if (buffer == nullptr && length > 0) return Fail(BASS_ERROR_ILLPARAM, FALSE);
  std::lock_guard lock(entry->mutex);
  int errorCode = BASS_OK;
  const bool ok = entry->encoder->Write(static_cast<const uint8_t*>(buffer), length, &errorCode);
  return Fail(errorCode, ok ? TRUE : FALSE);
}

extern "C" void BASS_WMA_EncodeClose(HWMENCODE handle) {
  auto entry = Registry().Take(handle);
  if (!entry) return SetError(BASS_ERROR_HANDLE);
  std::lock_guard lock(entry->mutex);
  int errorCode = BASS_OK;
  entry->encoder->Close(&errorCode);
  SetError(errorCode);
}
