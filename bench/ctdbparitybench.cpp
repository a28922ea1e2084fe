// Times the database's parity and CRC of a generated disc on one core, for bench/ctdb_parity.sh.
// Usage: quillmere-bench-ctdb-parity <minutes> <runs>
// Prints the best run of each as seconds and as times real time.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "disccrc.h"
#include "paritydecoder.h"
#include "parityencoder.h"
#include "parityshift.h"

namespace {

constexpr size_t kBlockBytes = 2352 * 26;  // what the reader hands over at a time
volatile uint32_t g_sink;                  // the results are used, so none of the work is dropped

void Use(const qm::ctdb::ParityEncoder& encoder) {
  for (uint16_t word : encoder.Words()) g_sink = g_sink ^ word;
}
void Use(const qm::ctdb::DiscCrc& crc) {
  g_sink = g_sink ^ crc.Crc(0).value_or(0);
}

// Music-like samples: two drifting tones with a little noise.
std::vector<uint8_t> Audio(uint64_t samples) {
  std::vector<uint8_t> bytes(samples * 4);
  for (uint64_t i = 0; i < samples; ++i) {
    const double t = i / 44100.0;
    for (int c = 0; c < 2; ++c) {
      const uint32_t hash = uint32_t(i * 2654435761u + c * 97);
      const double v = 0.4 * std::sin(2 * M_PI * (220 + 30 * std::sin(t * 0.5)) * t) +
                       0.2 * std::sin(2 * M_PI * (660 + c * 5) * t) + ((hash >> 16) % 100) / 5e3;
      const auto s = uint16_t(int16_t(v * 30000));
      bytes[4 * i + 2 * c] = uint8_t(s & 0xff);
      bytes[4 * i + 2 * c + 1] = uint8_t(s >> 8);
    }
  }
  return bytes;
}

template <typename Summer>
double BestSeconds(const qm::ctdb::Layout& layout, const std::vector<uint8_t>& audio, int runs) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Summer summer(layout);
    for (size_t at = 0; at < audio.size(); at += kBlockBytes)
      summer.Add(audio.data() + at, std::min(kBlockBytes, audio.size() - at));
    Use(summer);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

// The decoder's worst case within its power: a 40-sector scratch gives every column four
// damaged words.
double RepairSeconds(const qm::ctdb::Layout& layout, std::vector<uint8_t> audio) {
  qm::ctdb::ParityEncoder good(layout);
  good.Add(audio.data(), audio.size());
  for (size_t i = 0; i < 40 * 2352; ++i) audio[audio.size() / 2 + i] ^= 0x5a;
  qm::ctdb::ParityEncoder damaged(layout);
  damaged.Add(audio.data(), audio.size());
  const auto start = std::chrono::steady_clock::now();
  const qm::ctdb::RepairPlan plan = qm::ctdb::PlanRepair(layout, damaged.Words(), good.Words());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  g_sink = g_sink ^ uint32_t(plan.fixes.size());
  return plan.repairable ? took.count() : -1;
}

// The searches over every offset when nothing matches: the CRC's and the parity start's.
std::pair<double, double> SearchSeconds(const qm::ctdb::Layout& layout,
                                        const std::vector<uint8_t>& audio) {
  qm::ctdb::DiscCrc crc(layout);
  qm::ctdb::ParityEncoder parity(layout);
  crc.Add(audio.data(), audio.size());
  parity.Add(audio.data(), audio.size());
  auto start = std::chrono::steady_clock::now();
  g_sink = g_sink ^ uint32_t(crc.FindOffset({0x12345678}).has_value());
  const std::chrono::duration<double> crcTook = std::chrono::steady_clock::now() - start;
  start = std::chrono::steady_clock::now();
  g_sink =
      g_sink ^
      uint32_t(qm::ctdb::FindParityOffset(parity, crc, QByteArray("0123456789abcdef")).has_value());
  const std::chrono::duration<double> parityTook = std::chrono::steady_clock::now() - start;
  return {crcTook.count(), parityTook.count()};
}

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const uint64_t samples = uint64_t(minutes) * 60 * 75 * 588;
  const auto layout = qm::ctdb::Layout::ForSamples(samples, nullptr);
  if (!layout) return 1;
  const std::vector<uint8_t> audio = Audio(samples);
  const double audioSeconds = minutes * 60.0;
  const double parity = BestSeconds<qm::ctdb::ParityEncoder>(*layout, audio, runs);
  const double crc = BestSeconds<qm::ctdb::DiscCrc>(*layout, audio, runs);
  std::printf("ctdb parity  %d min  %.3f s  %.0fx real time\n", minutes, parity,
              audioSeconds / parity);
  std::printf("ctdb crc     %d min  %.3f s  %.0fx real time\n", minutes, crc, audioSeconds / crc);
  std::printf("ctdb repair  %d min  %.3f s  for a 40-sector scratch\n", minutes,
              RepairSeconds(*layout, audio));
  const auto [crcSearch, paritySearch] = SearchSeconds(*layout, audio);
  std::printf("ctdb search  %d min  %.3f s  CRC at every offset, %.3f s  parity start\n", minutes,
              crcSearch, paritySearch);
  return 0;
}
