#pragma once

#include <QLoggingCategory>

// "http.sync": the blocking client's request and reply lines.
Q_DECLARE_LOGGING_CATEGORY(lcHttpSync)
