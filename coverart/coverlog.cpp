/*
 * Defines the logging category that the cover art code writes to.
 */
#include "coverlog.h"

Q_LOGGING_CATEGORY(lcCoverArt, "quillmere.coverart")
