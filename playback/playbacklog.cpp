/*
 * Defines the logging category that playback messages are filed under.
 */
#include "playbacklog.h"

namespace qm::playback {
Q_LOGGING_CATEGORY(lcPlayback, "quillmere.playback")
}
