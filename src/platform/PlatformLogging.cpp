/*
 * Defines the logging category that the matching header declares.
 */
#include "platform/PlatformLogging.h"

Q_LOGGING_CATEGORY(lcPlatform, "motorina.platform")
