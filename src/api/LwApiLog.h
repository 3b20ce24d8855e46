#pragma once

#include <QLoggingCategory>

// Diagnostics of the lock API client ("lw.api"), off by default. Messages never carry a
// password, a session id or the body of a login reply.
Q_DECLARE_LOGGING_CATEGORY(lcLwApi)
