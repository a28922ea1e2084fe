// How the main window reaches the subsystems that live in its panels: the drive chooser and door,
// the track list, the player, the ripping job and the settings. The window calls these from its
// start-up sequence and its command dispatcher; the subsystems connect their own control events.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qm {

class IMovie;
struct MainControls;
struct MainState;

// The movie variable that says whether the panels hold choices that are not saved: "1" or "0".
inline constexpr char kUnsavedVariable[] = "_root.Unsaved";
// The chosen release's front cover as a file URL; empty while there is none.
inline constexpr char kCoverVariable[] = "_root.Cover";

class WindowParts {
 public:
  virtual ~WindowParts() = default;
  // A failing operation returns false and describes the failure in *error.
  virtual bool LoadFileFormat(QString* error) = 0;
  virtual bool EnumerateDrives(QString* error) = 0;
  virtual void LoadWMAEncoderRates() = 0;  // reports its own failures
  virtual bool LoadSettings(QString* error) = 0;
  virtual bool SaveSettings(QString* error) = 0;
  virtual void ToggleDoorLock() = 0;
  virtual void ToggleDoor() = 0;
  virtual void ExtractCommand() = 0;
  // From the moment the ripping dialog loads until its completion message is closed.
  virtual bool RippingActive() const { return false; }
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual void Begin() = 0;
  virtual void End() = 0;
  // Stops the subsystems' timers and work before the engine is freed at shut-down.
  virtual void Shutdown() = 0;
  // Selects the drive whose name (device or image path) is `name`, as a user's choice in the
  // drive chooser would; false when no drive has that name.
  virtual bool SelectDrive(const QString& name) { return name.isEmpty(); }
  // Ticks every row of the track list.
  virtual void TickAllTracks() {}
  // The stored names of the settings that the panels show but that are not saved.
  virtual QStringList UnsavedSettings() const { return {}; }
  // Whether opening the track panel should first ask to save what the panels show.
  virtual bool AskToSaveBeforeReload() const { return false; }
  // The user chose not to save what the panels show now: they are not asked again for it.
  virtual void KeepUnsaved() {}
};

using WindowPartsFactory =
    std::function<std::unique_ptr<WindowParts>(MainControls&, MainState&, IMovie&)>;

// The factory the program starts with: wires the subsystems into the window.
WindowPartsFactory DefaultWindowPartsFactory();

}  // namespace qm
