// The window-skinning component: gives the registered panels and the track list the skin's look.
#pragma once

namespace qm::skin {

class SkinEngine {
 public:
  SkinEngine();
  ~SkinEngine();
};

}  // namespace qm::skin
