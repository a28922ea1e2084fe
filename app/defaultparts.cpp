// The window's parts while the subsystems are not wired in: every operation does nothing and
// succeeds, so the window, its skin and its commands can run on their own.
#include "windowparts.h"

namespace qm {
namespace {

class IdleParts : public WindowParts {
 public:
  bool LoadFileFormat(QString*) override { return true; }
  bool EnumerateDrives(QString*) override { return true; }
  void LoadWMAEncoderRates() override {}
  bool LoadSettings(QString*) override { return true; }
  bool SaveSettings(QString*) override { return true; }
  void ToggleDoorLock() override {}
  void ToggleDoor() override {}
  void ExtractCommand() override {}
  void Play() override {}
  void Stop() override {}
  void Pause() override {}
  void Next() override {}
  void Previous() override {}
  void Begin() override {}
  void End() override {}
  void Shutdown() override {}
};

}  // namespace

WindowPartsFactory DefaultWindowPartsFactory() {
  return [](MainControls&, MainState&, IMovie&) { return std::make_unique<IdleParts>(); };
}

}  // namespace qm
