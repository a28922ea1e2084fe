// Logging category of the window's own code: start-up, commands, shut-down.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
