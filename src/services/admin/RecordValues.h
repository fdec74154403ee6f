#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>

// The value forms that the admin service's plain records share in JSON: times as ISO 8601 text
// in UTC to the second with "Z", UUIDs as 36 characters without braces, JSON null for what is
// not there.
namespace Admin::Values {

// Empty text for an invalid time.
QString timeText(const QDateTime &time);
// JSON null for an invalid time.
QVariant timeOrNull(const QDateTime &time);
// A null time for text that does not parse as ISO 8601 ("unlimited" included).
QDateTime timeFromText(const QString &text);
// JSON null for an empty text.
QVariant textOrNull(const QString &text);
// JSON null for the null UUID.
QVariant uuidOrNull(const QUuid &uuid);
// Braces optional; the null UUID for text that is no UUID.
QUuid uuidFromText(const QString &text);
// A JSON number that is a whole number within the range of int, or text of decimal digits (an
// optional "-" first) within it; 0 for anything else.
int integerFrom(const QVariant &value);
// Text of decimal digits only, within the range of int; false for anything else.
bool decimalText(const QString &text, int *value);
// A JSON object (a map).
bool isObject(const QVariant &value);

} // namespace Admin::Values
