/*
 * Defines the lcCd category, which Qt's logging rules address as quillmere.cd.
 */
#include "cdlog.h"

Q_LOGGING_CATEGORY(lcCd, "quillmere.cd")
