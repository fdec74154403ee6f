#pragma once

#include <QDateTime>

// The clock records read when they stamp a value with the current time. Tests replace it;
// null restores the system clock.
namespace RecordClock {
using NowFunction = QDateTime (*)();
void setNowFunction(NowFunction now);
// The current time in UTC, milliseconds included.
QDateTime nowUtc();
} // namespace RecordClock
