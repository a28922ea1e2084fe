/*
 * Defines the one logging category that the desktop services' messages share.
 */
#include "desktoplog.h"

Q_LOGGING_CATEGORY(lcDesktop, "quillmere.desktop")
