#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A small cron-style scheduler: five-field schedules and the jobs that run by them.
namespace Cron {

// The field kinds; each value is also the field's position in the text form.
enum CronValueType : int { Minute = 0, Hour = 1, DayOfMonth = 2, Month = 3, DayOfWeek = 4 };

int minTimeValue(CronValueType type);
int maxTimeValue(CronValueType type);

// Five fields separated by single blanks: "*", "*/n" or a comma list of numbers, each within its bounds.
bool isValidSchedule(const QString &text);

// Appends the values of the field at position type of fields; no bounds test.
void cronTimeFromString(QList<int> &target, const QStringList &fields, CronValueType type);
QString cronTimeToString(const QList<int> &values, CronValueType type);
// Copies source into target unless valid is already false; clears valid and target on the first value
// out of bounds.
void copyAndValidateCronTime(const QList<int> &source, QList<int> &target, bool &valid, CronValueType type);

// A five-field schedule: minute, hour, day of month, month, day of week (0 = Sunday).
// An empty list stands for every value.
class Config
{
public:
    Config();
    // An invalid text gives an invalid configuration with empty lists.
    explicit Config(const QString &text);
    Config(const QList<int> &minutes, const QList<int> &hours, const QList<int> &days, const QList<int> &months,
        const QList<int> &weekdays);

    // The text as it was given, else built from the lists (and kept).
    QString toString() const;
    bool isValid() const { return m_valid; }
    bool operator==(const Config &other) const;

    const QList<int> &minutes() const { return m_minutes; }
    const QList<int> &hours() const { return m_hours; }
    const QList<int> &days() const { return m_days; }
    const QList<int> &months() const { return m_months; }
    const QList<int> &weekdays() const { return m_weekdays; }

private:
    bool m_valid;
    mutable QString m_text;
    QList<int> m_minutes;
    QList<int> m_hours;
    QList<int> m_days;
    QList<int> m_months;
    QList<int> m_weekdays;
};

} // namespace Cron

Q_DECLARE_METATYPE(Cron::Config)
