#include "wma_rates.h"

#include <map>
#include <mutex>

#include "ffmpegapi.h"
#include "wma_encoder.h"

namespace qm::engine {

const std::vector<DWORD>& WmaCandidateRates() {
  // The usual WMA rates, and two below the encoder's floor so that a different FFmpeg build's
  // limits show up here rather than in a failed rip.
  static const std::vector<DWORD> kRates = {16000,  20000,  24000,  32000,  40000,  48000,
                                            56000,  64000,  80000,  96000,  112000, 128000,
                                            160000, 192000, 224000, 256000, 320000, 384000};
  return kRates;
}

const DWORD* AcceptedWmaRates(DWORD freq) {
  static std::mutex mutex;
  static std::map<DWORD, std::vector<DWORD>> accepted;  // entries never change once made
  std::lock_guard lock(mutex);
  auto it = accepted.find(freq);
  if (it == accepted.end()) {
    std::vector<DWORD> rates;
    // Without FFmpeg no rate is accepted.
    if (LoadFfmpeg()) {
      // A refused rate is expected here, not an error worth printing.
      const int logLevel = Ff().av_log_get_level();
      Ff().av_log_set_level(AV_LOG_FATAL);
      for (DWORD rate : WmaCandidateRates())
        if (OpenWmaCodec(static_cast<int>(freq), static_cast<int>(rate))) rates.push_back(rate);
      Ff().av_log_set_level(logLevel);
    }
    rates.push_back(0);
    it = accepted.emplace(freq, std::move(rates)).first;
  }
  return it->second.data();
}

}  // namespace qm::engine
