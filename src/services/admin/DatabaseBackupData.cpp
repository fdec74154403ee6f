#include "services/admin/DatabaseBackupData.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString enabledKey = QStringLiteral("enabled");
const QString frequencyKey = QStringLiteral("frequency");
const QString dayKey = QStringLiteral("day_of_week_or_month");
const QString timeKey = QStringLiteral("backup_time");
const QString directoryKey = QStringLiteral("backup_dir");
const QString countKey = QStringLiteral("num_backups");

const QTime &defaultTime()
{
    static const QTime time = QTime::fromString(QStringLiteral("02:00"), Qt::ISODate);
    return time;
}

} // namespace

DatabaseBackupData::DatabaseBackupData()
    : m_time(defaultTime())
{
}

void DatabaseBackupData::clear()
{
    *this = DatabaseBackupData();
}

QString DatabaseBackupData::backupFrequencyToString(BackupFrequency frequency)
{
    switch (frequency) {
    case Daily:
        return QStringLiteral("daily");
    case Weekly:
        return QStringLiteral("weekly");
    case Monthly:
        return QStringLiteral("monthly");
    case Invalid:
        break;
    }
    return QStringLiteral("invalid");
}

DatabaseBackupData::BackupFrequency DatabaseBackupData::backupFrequencyFromString(const QString &text)
{
    for (BackupFrequency frequency : {Daily, Weekly, Monthly}) {
        if (text == backupFrequencyToString(frequency))
            return frequency;
    }
    return Invalid;
}

QVariant DatabaseBackupData::toJSON() const
{
    QVariantMap map;
    map.insert(enabledKey, m_enabled);
    map.insert(frequencyKey, backupFrequencyToString(m_frequency));
    map.insert(dayKey, m_day);
    map.insert(timeKey, m_time.toString(QStringLiteral("HH:mm:ss")));
    if (m_directory.isPresent())
        map.insert(directoryKey, m_directory.value().path());
    map.insert(countKey, m_count);
    return map;
}

bool DatabaseBackupData::fromJSON(const QVariant &value, QString &error)
{
    clear();
    if (value.userType() != QMetaType::QVariantMap) {
        error = QStringLiteral("backup configuration: not an object");
        return false;
    }
    const QVariantMap map = value.toMap();
    if (map.contains(enabledKey))
        m_enabled = map.value(enabledKey).toBool();
    if (map.contains(frequencyKey)) {
        const QString text = map.value(frequencyKey).toString();
        m_frequency = backupFrequencyFromString(text);
        if (m_frequency == Invalid) {
            qCWarning(lcLibrary).noquote() << "Invalid frequency field: " << text;
            error = QStringLiteral("frequency: %1 is invalid").arg(text);
            return false;
        }
    }
    if (map.contains(dayKey))
        m_day = map.value(dayKey).toInt();
    if (map.contains(timeKey)) {
        const QVariant time = map.value(timeKey);
        m_time
            = time.userType() == QMetaType::QString ? QTime::fromString(time.toString(), Qt::ISODate) : time.toTime();
        if (!m_time.isValid()) {
            qCWarning(lcLibrary).noquote() << "Invalid backup_time field: " << time.toString();
            error = QStringLiteral("backup_time: %1 is invalid").arg(time.toString());
            return false;
        }
    }
    if (map.contains(directoryKey))
        m_directory.set(QDir(map.value(directoryKey).toString()));
    if (map.contains(countKey))
        m_count = map.value(countKey).toInt();
    return true;
}

bool DatabaseBackupData::operator==(const DatabaseBackupData &other) const
{
    return m_frequency == other.m_frequency && m_day == other.m_day && m_time == other.m_time
        && m_directory.isPresent() == other.m_directory.isPresent()
        && (!m_directory.isPresent() || m_directory.value().path() == other.m_directory.value().path())
        && m_count == other.m_count && m_enabled == other.m_enabled;
}

} // namespace Qorm
