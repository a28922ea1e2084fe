// Placeholder until the encoder code lands.
#include "enginecore.h"

namespace qm::engine {

void EncodersFeed(DWORD, const void*, DWORD) {}
void EncodersChannelFreed(DWORD) {}

}  // namespace qm::engine
