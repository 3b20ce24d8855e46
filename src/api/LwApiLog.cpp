/*
 * Defines the "lw.api" category; by default only warnings and more severe messages show.
 */
#include "LwApiLog.h"

Q_LOGGING_CATEGORY(lcLwApi, "lw.api", QtWarningMsg)
