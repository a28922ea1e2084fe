/*
 * Turns a BASS error code into the message for the user and the decision whether loading goes on.
 * Only BASS_ERROR_ALREADY and BASS_ERROR_DEVICE let it continue; every other code, listed or not,
 * ends the program.
 */
#include "enginefailure.h"

#include "bass.h"

namespace qm {
namespace {

const QString kLead = QStringLiteral(
    "Error: Couldn't Initialize Digital Output, The program will not work correclty.\r\n"
    "The sound device may not be installed correclty.\r\n");

EngineFailure Ends(const char* name) {
  return {kLead + QStringLiteral("Error Code:") + QLatin1String(name), false};
}

}  // namespace

EngineFailure DescribeEngineFailure(int code) {
  switch (code) {
    case BASS_ERROR_MEM: return Ends("BASS_ERROR_MEM");
    case BASS_ERROR_DRIVER: return Ends("BASS_ERROR_DRIVER");
    case BASS_ERROR_FORMAT: return Ends("BASS_ERROR_FORMAT");
    case BASS_ERROR_ALREADY:
      return {QStringLiteral("Error: Couldn't Initialize Digital Output.\r\n"
                             "Error Code:BASS_ERROR_ALREADY"),
              true};
    case BASS_ERROR_NO3D: return Ends("BASS_ERROR_NO3D");
    // Takes just the text from Ends, whose goOn is false, and pairs it with true so that loading
    // continues.
    case BASS_ERROR_DEVICE: return {Ends("BASS_ERROR_DEVICE").message, true};
    case BASS_ERROR_UNKNOWN: return Ends("BASS_ERROR_UNKNOWN");
    default: return Ends("BASS_ERROR_UNKNOWN2");
  }
}

}  // namespace qm
