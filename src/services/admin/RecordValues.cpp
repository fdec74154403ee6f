#include "services/admin/RecordValues.h"

#include "util/uuid/Uuid.h"

#include <QtMath>

#include <cmath>

#include <limits>

namespace Admin::Values {

QString timeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // To the second: ISO text of a time with milliseconds would carry them.
    QDateTime utc = time.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

QVariant timeOrNull(const QDateTime &time)
{
    return time.isValid() ? QVariant(timeText(time)) : QVariant();
}

QDateTime timeFromText(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? time : QDateTime();
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant uuidOrNull(const QUuid &uuid)
{
    return uuid.isNull() ? QVariant() : QVariant(uuidToStrippedString(uuid));
}

QUuid uuidFromText(const QString &text)
{
    return QUuid(text);
}

bool decimalText(const QString &text, int *value)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    qint64 number = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - '0');
    }
    if (number > std::numeric_limits<int>::max())
        return false;
    *value = int(number);
    return true;
}

int integerFrom(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        // Out of range, a fraction or not finite: no conversion that could overflow.
        const double number = value.toDouble();
        if (!qIsFinite(number) || number != std::floor(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return 0;
        return int(number);
    }
    case QMetaType::QString: {
        QString text = value.toString();
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        int number = 0;
        if (!decimalText(text, &number))
            return 0;
        return negative ? -number : number;
    }
    default:
        return 0;
    }
}

bool isObject(const QVariant &value)
{
    return value.userType() == QMetaType::QVariantMap;
}

} // namespace Admin::Values
