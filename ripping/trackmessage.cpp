/*
 * Turns a track's failure message into one dialog chosen by its kind; icon matters only for Box,
 * module and routine only for RoutineError.
 */
#include "trackmessage.h"

#include "modfunctions.h"

namespace qm::ripping {

void RaiseMessage(const TrackMessage& message) {
  switch (message.kind) {
    case TrackMessage::Box:
      Dialogs().MessageBox(nullptr, message.text, kAppTitle, message.icon, DlgButtons::Ok);
      break;
    case TrackMessage::ErrorCode: ShowErrorCode(message.text, message.code); break;
    case TrackMessage::RoutineError:
      ShowRoutineError(message.module, message.routine, message.code, message.text);
      break;
  }
}

}  // namespace qm::ripping
