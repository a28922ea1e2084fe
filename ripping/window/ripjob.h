// The extract command of the main window and its stop request.
#pragma once

#include <QObject>

#include "ripwindow.h"

namespace qm {
struct MainState;
}  // namespace qm

namespace qm::ripping {

class RipJob : public QObject {
  Q_OBJECT
 public:
  RipJob(RipWindow window, MainState& state, QObject* parent = nullptr);

  // Stops playback, then rips the checked rows in the modal ripping dialog, or warns that
  // nothing is checked. Returns when the dialog has closed.
  void ExtractCommand();
  // Asks the running job to stop: its running tracks end as shorter files.
  void StopRipping();
  // From the moment the ripping dialog loads until its completion message is closed.
  bool RippingActive() const { return m_rippingActive; }

 private:
  RipWindow m_window;
  MainState& m_state;
  bool m_rippingActive = false;  // set by the job's dialog
};

}  // namespace qm::ripping
