#pragma once

#include "util/core/Maybe.h"

#include <QDir>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

namespace Qorm {

// The schedule of the system's database backups: whether they run, how often, on which day and
// at what time, into which folder and how many are kept.
class DatabaseBackupData
{
public:
    enum BackupFrequency : int { Invalid = 0, Daily = 1, Weekly = 2, Monthly = 3 };

    DatabaseBackupData();
    // The defaults: enabled, daily on day 1 at 02:00, 10 backups, no folder.
    void clear();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    BackupFrequency backupFrequency() const { return m_frequency; }
    void setBackupFrequency(BackupFrequency frequency) { m_frequency = frequency; }
    // The service's numbering, carried unchanged.
    int dayOfWeekOrMonth() const { return m_day; }
    void setDayOfWeekOrMonth(int day) { m_day = day; }
    QTime backupTime() const { return m_time; }
    void setBackupTime(const QTime &time) { m_time = time; }
    Maybe<QDir> backupDir() const { return m_directory; }
    void setBackupDir(const QDir &directory) { m_directory.set(directory); }
    int numBackups() const { return m_count; }
    void setNumBackups(int count) { m_count = count; }

    // "invalid" for any value without a text.
    static QString backupFrequencyToString(BackupFrequency frequency);
    // Exact, case-sensitive; Invalid for any other text.
    static BackupFrequency backupFrequencyFromString(const QString &text);

    // "backup_dir" only when a folder is set.
    QVariant toJSON() const;
    // Starts from the defaults, and a key that is absent keeps its default. False, with the
    // reason in error, for a value that is no JSON object, a frequency that is none of the
    // three names or a backup time that is no time; the fields read before that keep what was
    // read.
    bool fromJSON(const QVariant &value, QString &error);

    bool operator==(const DatabaseBackupData &other) const;
    bool operator!=(const DatabaseBackupData &other) const { return !(*this == other); }

private:
    BackupFrequency m_frequency = Daily;
    int m_day = 1;
    QTime m_time;
    Maybe<QDir> m_directory;
    int m_count = 10;
    bool m_enabled = true;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::DatabaseBackupData)
