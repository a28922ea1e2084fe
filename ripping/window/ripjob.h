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
  // Asks the running extraction routine to stop after its current read.
  void StopRipping();

 private:
  RipWindow m_window;
  MainState& m_state;
};

}  // namespace qm::ripping
