/*
 * Defines the categories the header declares, all named under one prefix, so a single filter rule
 * such as "motorina.*=false" silences them together.
 */
#include "core/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "motorina.app")
Q_LOGGING_CATEGORY(lcStore, "motorina.store")
Q_LOGGING_CATEGORY(lcPortal, "motorina.portal")
Q_LOGGING_CATEGORY(lcTax, "motorina.tax")
Q_LOGGING_CATEGORY(lcDeadlines, "motorina.deadlines")
Q_LOGGING_CATEGORY(lcScanner, "motorina.scanner")
Q_LOGGING_CATEGORY(lcCosts, "motorina.costs")
Q_LOGGING_CATEGORY(lcReference, "motorina.reference")
Q_LOGGING_CATEGORY(lcUi, "motorina.ui")
Q_LOGGING_CATEGORY(lcAnalytics, "motorina.analytics")
