#pragma once

#include "media/core/Timecode.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class QDebug;

namespace Ingest {

// One entry of a job's event history.
class JobEventData
{
public:
    enum Severity : qint32 {
        SeverityNone = 0,
        SeverityInfo = 1,
        SeverityWarning = 2,
        SeverityError = 3,
    };

    JobEventData() = default;
    // Each made now (UTC); without a message key it is "UNKNOWN_MESSAGE_KEY".
    JobEventData(Severity severity, const QString &messageKey, const QString &description, const QString &type,
        const Media::Timecode &timecode);
    JobEventData(Severity severity, const QString &messageKey, const QString &description, const QString &type);
    JobEventData(Severity severity, const QString &description, const QString &type);

    // "none", "info", "warning", "error"; other values (with a debug line) "unkown", as the
    // server spells it.
    static QString severityToString(Severity severity);
    // Exact texts; any other (with a debug line) none.
    static Severity severityFromString(const QString &text);

    Severity severity() const { return m_severity; }
    void setSeverity(Severity severity) { m_severity = severity; }
    QString messageKey() const { return m_messageKey; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    Media::Timecode timecode() const { return m_timecode; }
    void setTimecode(const Media::Timecode &timecode) { m_timecode = timecode; }
    QDateTime time() const { return m_time; }
    void setTime(const QDateTime &time) { m_time = time; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }

    // A severity and a description.
    bool isValid() const { return m_severity != SeverityNone && !m_description.isEmpty(); }
    void clear() { *this = JobEventData(); }

    QVariant toJSON() const;
    // Clears the event first; always true.
    bool fromJSON(const QVariant &value);

    bool operator==(const JobEventData &other) const;
    bool operator!=(const JobEventData &other) const { return !(*this == other); }

private:
    Severity m_severity = SeverityNone;
    QString m_messageKey;
    QString m_description;
    Media::Timecode m_timecode;
    QDateTime m_time;
    QString m_type;
};

// The event's JSON, indented.
QDebug operator<<(QDebug debug, const JobEventData &event);

} // namespace Ingest
