#include "extraction.h"
#include "flacencoder.h"
#include "opusencoder.h"

namespace qm::ripping {

// An Opus file's stream serial is its track's own, the same whichever rip writes it; libopusenc
// would draw one at random.
std::unique_ptr<encoders::PcmEncoder> OpenLibraryEncoder(OutputFormat format, int setting,
                                                         int number, const QString& path,
                                                         QString* error) {
  if (format == OutputFormat::Flac) return encoders::FlacEncoder::Create(path, setting, error);
  return encoders::OpusEncoder::Create(path, setting, error, kOpusSerialBase + number);
}

}  // namespace qm::ripping
