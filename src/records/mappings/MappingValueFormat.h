#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Qorm {

// The value formats of metadata field mappings: how a text from a sidecar, file name or path
// becomes a value of the target field's type. Date, time and date-time formats are Qt's
// format letters with these additions (case counts):
//   "YY"  a two-digit year in a sliding century: 00-69 read as 2000-2069, 70-99 as 1970-1999
//         (every "YY" becomes "yy", and any year read before 1970 moves forward a century);
//   "UU"  a two-digit year of the 2000s (only looked at when there is no "YY");
//   "Z"   (date-times) the time is in UTC; every "Z" is removed from format and text;
//   "+-"  (date-times, at the end) a UTC offset follows, in the format after it.
namespace MappingValueFormat {

QDate stringToDate(const QString &text, const QString &format);
// Always in UTC; invalid (with a warning) when the format asks for an offset the text lacks.
QDateTime stringToDateTime(const QString &text, const QString &format);
// Writes "UU" and "YY" as "yy"; "Z" and "+-" are not interpreted.
QString dateTimeToString(const QDateTime &dateTime, const QString &format);
// The value of the type (a meta-type id, 0 for the text itself) that the text gives with the
// format; an invalid variant when it gives none. Timecodes are read at 60 frames a second.
QVariant stringToVariant(const QString &text, int type, const QString &format);

} // namespace MappingValueFormat

} // namespace Qorm
