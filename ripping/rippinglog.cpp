/*
 * Defines the logging category that the ripping code's warnings go to.
 */
#include "rippinglog.h"

namespace qm::ripping {
Q_LOGGING_CATEGORY(lcRipping, "quillmere.ripping")
}
