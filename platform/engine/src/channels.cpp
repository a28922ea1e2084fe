// Placeholder until the channel code lands.
#include "enginecore.h"

namespace qm::engine {

bool ChannelFormat(DWORD, BASS_CHANNELINFO*) { return false; }

}  // namespace qm::engine
