// Files of each tagged format for the tagging tests, made as a rip makes them: by the program's
// own encoders, by the tools it runs (lame, oggenc), or by the engine's WMA encoder.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace qm::tagging::test {

enum class Maker { Lame, Oggenc, Flac, Opus, Wma };

// Writes `pcm` (CD audio) to `path`; `raw` is a scratch file the tools read it from. The WMA
// file carries the title "Song 2", as the engine's tag boxes give it.
void MakeAudioFile(Maker maker, const QString& path, const QString& raw,
                   const std::vector<uint8_t>& pcm);

// `pcm` as a raw file.
void WriteRaw(const QString& path, const std::vector<uint8_t>& pcm);

}  // namespace qm::tagging::test
