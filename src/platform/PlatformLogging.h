#pragma once

#include <QLoggingCategory>

// Mail and calendar hand-over ("motorina.platform").
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
