/*
 * Defines the logging category that the lookup code writes to.
 */
#include "lookuplog.h"

Q_LOGGING_CATEGORY(lcLookup, "quillmere.lookup")
