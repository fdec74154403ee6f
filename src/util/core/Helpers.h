#pragma once

#include <QList>

class QDateTime;
class QString;
class QStringList;

// True when a sorts before b in the user's locale.
bool localeAwareCompare(const QString &a, const QString &b);
void qLocaleAwareStringSort(QStringList &list);

// Equal in UTC down to the second; two invalid date-times are equal.
bool compareDateTimesIgnoringMilliSeconds(const QDateTime &a, const QDateTime &b);

// Outside text quoted in a message: as far as its first maxBytes UTF-8 bytes (whole
// characters), then "... (N bytes)" with its full size when it was longer.
QString elidedForLog(const QString &text, int maxBytes = 1024);

// Rounds to the given number of decimal places, halves going up (2.5 -> 3, -2.5 -> -2).
double round(double value, unsigned int digits);

namespace QListUtils {
QString intToQString(const int &value);
QStringList convert(const QList<int> &list);
QString toCommaSeparatedList(const QList<int> &list);
} // namespace QListUtils
