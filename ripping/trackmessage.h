// A message box a track's failure raises: the box its format's routine has always shown. The
// sink or source that fails describes it; the job's host raises it on its own thread.
#pragma once

#include <QString>
#include <cstdint>

#include "dialogservice.h"

namespace qm::ripping {

struct TrackMessage {
  enum Kind {
    Box,           // text in a box with the program's title, `icon`, OK
    ErrorCode,     // ShowErrorCode(text, code)
    RoutineError,  // ShowRoutineError(module, routine, code, text)
  } kind = Box;
  QString text;
  DlgIcon icon = DlgIcon::None;
  int32_t code = 0;
  QString module, routine;

  static TrackMessage InBox(const QString& text, DlgIcon icon = DlgIcon::None) {
    return {Box, text, icon, 0, {}, {}};
  }
  static TrackMessage WithCode(const QString& text, int32_t code) {
    return {ErrorCode, text, DlgIcon::Critical, code, {}, {}};
  }
  // The extraction routines' boxes name the module "frmDemo".
  static TrackMessage OfRoutine(const QString& routine, int32_t number, const QString& text) {
    return {RoutineError, text, DlgIcon::None, number, QStringLiteral("frmDemo"), routine};
  }
};

// Shows the message through the dialog service.
void RaiseMessage(const TrackMessage& message);

}  // namespace qm::ripping
