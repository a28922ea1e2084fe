// The encoder code's internal entry points, shared with the engine's tests.
#pragma once

#include <string>
#include <vector>

#include "bass.h"

namespace qm::engine {

// Starts an encoder process on `channel` for samples of `format`, without asking the channel
// code about the channel: BASS_Encode_StartArgv after its checks, and the tests, which feed
// channels that do not exist. 0 with the error code set on failure.
HENCODE StartChannelEncoder(DWORD channel, const BASS_CHANNELINFO& format,
                            const std::vector<std::string>& argv);

}  // namespace qm::engine
