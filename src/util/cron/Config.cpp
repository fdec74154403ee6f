#include "util/cron/Config.h"

#include "util/core/Helpers.h"

namespace Cron {

namespace {

const int maxValues[] = {59, 23, 31, 12, 6};

// smallest, smallest + step, ... while not above the largest; step is at least 1.
QList<int> stepSequence(CronValueType type, qint64 step)
{
    QList<int> values;
    for (qint64 value = minTimeValue(type); value <= maxTimeValue(type); value += step)
        values.append(int(value));
    return values;
}

bool isKind(CronValueType type)
{
    return type >= Minute && type <= DayOfWeek;
}

QStringList splitFields(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

bool isValidField(const QString &part, CronValueType type)
{
    const int smallest = minTimeValue(type);
    const int largest = maxTimeValue(type);
    if (part == QLatin1String("*"))
        return true;
    if (part.startsWith(QLatin1String("*/"))) {
        bool ok = false;
        const int step = part.midRef(2).toInt(&ok, 10);
        return ok && step != 0 && step >= smallest && step <= largest;
    }
    const QStringList items = part.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &item : items) {
        bool ok = false;
        const int value = item.toInt(&ok, 10);
        if (!ok || value < smallest || value > largest)
            return false;
    }
    return true;
}

} // namespace

int minTimeValue(CronValueType type)
{
    if (!isKind(type))
        return 0;
    return (type == DayOfMonth || type == Month) ? 1 : 0;
}

int maxTimeValue(CronValueType type)
{
    if (!isKind(type))
        return 0;
    return maxValues[type];
}

bool isValidSchedule(const QString &text)
{
    const QStringList parts = splitFields(text);
    if (parts.size() != 5)
        return false;
    for (int k = 0; k < parts.size(); ++k) {
        if (!isValidField(parts.at(k), CronValueType(k)))
            return false;
    }
    return true;
}

void cronTimeFromString(QList<int> &target, const QStringList &fields, CronValueType type)
{
    if (type < 0 || type >= fields.size())
        return;
    const QString &part = fields.at(type);
    if (part == QLatin1String("*"))
        return;

    bool ok = false;
    const int single = part.toInt(&ok, 10);
    if (ok) {
        target.append(single);
        return;
    }

    if (part.startsWith(QLatin1String("*/"))) {
        const int step = part.midRef(2).toInt(&ok, 10);
        if (!ok)
            return;
        if (step <= 0) {
            target = {0};
            return;
        }
        target.append(stepSequence(type, step));
        return;
    }

    const QStringList items = part.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &item : items) {
        const int value = item.toInt(&ok, 10);
        if (ok)
            target.append(value);
    }
}

QString cronTimeToString(const QList<int> &values, CronValueType type)
{
    if (values.isEmpty())
        return QStringLiteral("*");
    if (values.size() == 1)
        return QString::number(values.first());

    const qint64 step = qint64(values.at(1)) - values.at(0);
    if (values.first() == minTimeValue(type) && step >= 1 && stepSequence(type, step) == values)
        return QStringLiteral("*/%1").arg(step);
    return QListUtils::toCommaSeparatedList(values);
}

void copyAndValidateCronTime(const QList<int> &source, QList<int> &target, bool &valid, CronValueType type)
{
    if (!valid)
        return;
    const int smallest = minTimeValue(type);
    const int largest = maxTimeValue(type);
    for (int value : source) {
        if (value < smallest || value > largest) {
            valid = false;
            target.clear();
            return;
        }
        target.append(value);
    }
}

Config::Config()
    : m_valid(false)
{
}

Config::Config(const QString &text)
    : m_valid(isValidSchedule(text))
{
    if (!m_valid)
        return;
    const QStringList fields = splitFields(text);
    cronTimeFromString(m_minutes, fields, Minute);
    cronTimeFromString(m_hours, fields, Hour);
    cronTimeFromString(m_days, fields, DayOfMonth);
    cronTimeFromString(m_months, fields, Month);
    cronTimeFromString(m_weekdays, fields, DayOfWeek);
    m_text = text;
}

Config::Config(const QList<int> &minutes, const QList<int> &hours, const QList<int> &days, const QList<int> &months,
    const QList<int> &weekdays)
    : m_valid(true)
{
    copyAndValidateCronTime(minutes, m_minutes, m_valid, Minute);
    copyAndValidateCronTime(hours, m_hours, m_valid, Hour);
    copyAndValidateCronTime(days, m_days, m_valid, DayOfMonth);
    copyAndValidateCronTime(months, m_months, m_valid, Month);
    copyAndValidateCronTime(weekdays, m_weekdays, m_valid, DayOfWeek);
}

QString Config::toString() const
{
    if (!m_text.isEmpty())
        return m_text;
    m_text = QStringList {cronTimeToString(m_minutes, Minute), cronTimeToString(m_hours, Hour),
        cronTimeToString(m_days, DayOfMonth), cronTimeToString(m_months, Month),
        cronTimeToString(m_weekdays, DayOfWeek)}
                 .join(QLatin1Char(' '));
    return m_text;
}

bool Config::operator==(const Config &other) const
{
    if (!m_valid || !other.m_valid)
        return m_valid == other.m_valid;
    return m_minutes == other.m_minutes && m_hours == other.m_hours && m_days == other.m_days
        && m_months == other.m_months && m_weekdays == other.m_weekdays;
}

} // namespace Cron
