#include "skinengine.h"

namespace qm::skin {

SkinEngine::SkinEngine() = default;
SkinEngine::~SkinEngine() = default;

}  // namespace qm::skin
