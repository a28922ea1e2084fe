// Feeds raw CD audio in the blocks a rip reads to the loudness meter and the FLAC encoder, for
// bench/loudness.sh.
// Usage:
//   quillmere-bench-loudness meter <file.raw>              the meter alone, on this thread
//   quillmere-bench-loudness flac <file.raw> <out.flac>    the encoder on a thread of its own
//   quillmere-bench-loudness both <file.raw> <out.flac>    and the meter's parts beside it
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "backgroundencoder.h"
#include "flacencoder.h"
#include "gains.h"
#include "loudnessmeter.h"
#include "metersink.h"

namespace {

constexpr size_t kBlock = 2352 * 27;  // what one read of the ripping session brings

template <typename Sink>
bool ReadInto(const char* path, Sink&& sink) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> block(kBlock);
  while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0)
    if (!sink(block.data(), size_t(in.gcount()))) return false;
  return true;
}

void Print(const qm::loudness::TrackMeter& meter) {
  const auto result = meter.Result();
  std::printf("%s\n", result ? qm::loudness::LogText(*result).c_str() : "no loudness (silence)");
}

int Encode(const char* raw, const char* out, bool withMeter) {
  using qm::encoders::BackgroundEncoder;
  QString error;
  auto flac = qm::encoders::FlacEncoder::Create(QString::fromLocal8Bit(out), 5, &error);
  if (!flac) return 1;
  BackgroundEncoder encoder(std::move(flac));
  qm::loudness::MeterSink metering;
  const bool read = ReadInto(raw, [&](const char* data, size_t bytes) {
    return encoder.Write(data, bytes, &error) &&
           (!withMeter || metering.Write(data, bytes, &error));
  });
  if (!read || !encoder.Finish(&error) || !metering.Finish(&error)) {
    std::fprintf(stderr, "failed: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  if (withMeter) Print(metering.Take());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "meter") == 0) {
    qm::loudness::TrackMeter meter;
    if (!ReadInto(argv[2], [&](const char* data, size_t bytes) {
          meter.Feed(data, bytes);
          return true;
        }))
      return 1;
    Print(meter);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "flac") == 0) return Encode(argv[2], argv[3], false);
  if (argc == 4 && std::strcmp(argv[1], "both") == 0) return Encode(argv[2], argv[3], true);
  std::fprintf(stderr, "usage: %s meter <raw> | flac <raw> <out> | both <raw> <out>\n", argv[0]);
  return 2;
}
