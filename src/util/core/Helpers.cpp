#include "util/core/Helpers.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

bool localeAwareCompare(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a, b) < 0;
}

void qLocaleAwareStringSort(QStringList &list)
{
    std::sort(list.begin(), list.end(), localeAwareCompare);
}

bool compareDateTimesIgnoringMilliSeconds(const QDateTime &a, const QDateTime &b)
{
    const QDateTime ua = a.toUTC();
    const QDateTime ub = b.toUTC();
    const QTime ta = ua.time();
    const QTime tb = ub.time();
    return ua.date() == ub.date() && ta.hour() == tb.hour() && ta.minute() == tb.minute() && ta.second() == tb.second();
}

QString elidedForLog(const QString &text, int maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return text;
    int end = qMax(maxBytes, 0);
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(bytes.constData(), end) + QStringLiteral("... (%1 bytes)").arg(bytes.size());
}

double round(double value, unsigned int digits)
{
    const double factor = std::pow(10.0, digits);
    const double scaled = value * factor;
    // qRound is exact and overflow-free well inside the int range.
    if (scaled > -2147483000.0 && scaled < 2147483000.0)
        return qRound(scaled) / factor;
    // Beyond it, round in double rather than through an overflowing int; at 2^52 and above a
    // double has no fraction left, and non-finite values have nothing to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return value;
    return std::floor(scaled + 0.5) / factor;
}

namespace QListUtils {

QString intToQString(const int &value)
{
    return QString::number(value);
}

QStringList convert(const QList<int> &list)
{
    QStringList result;
    result.reserve(list.size());
    for (const int value : list)
        result << intToQString(value);
    return result;
}

QString toCommaSeparatedList(const QList<int> &list)
{
    return convert(list).join(QLatin1Char(','));
}

} // namespace QListUtils
