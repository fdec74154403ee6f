#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;
class QDebug;

// The state of a background work job, with its text forms for databases and for JSON (which
// differ: "pending" against "queued", "errored" against "failed") and a debug name.
class WorkJobState
{
public:
    enum InternalEnum : qint32 {
        UnknownState = 0,
        UnprocessedState = 1,
        QueuedState = 2,
        InProgressState = 3,
        PausedState = 4,
        AbortedState = 5,
        ErroredState = 6,
        CompletedState = 7,
        CancelledState = 8,
        NotRequiredState = 9
    };

    static const WorkJobState Unknown;
    static const WorkJobState Unprocessed;
    static const WorkJobState Queued;
    static const WorkJobState InProgress;
    static const WorkJobState Paused;
    static const WorkJobState Aborted;
    static const WorkJobState Errored;
    static const WorkJobState Completed;
    static const WorkJobState Cancelled;
    static const WorkJobState NotRequired;

    WorkJobState() = default;
    WorkJobState(InternalEnum value);
    WorkJobState(const WorkJobState &) = default;
    WorkJobState &operator=(const WorkJobState &) = default;
    virtual ~WorkJobState();

    InternalEnum value() const { return m_value; }
    // Aborted, errored, completed or cancelled.
    bool isFinished() const;
    bool operator==(const WorkJobState &other) const { return m_value == other.m_value; }
    bool operator!=(const WorkJobState &other) const { return m_value != other.m_value; }

    // A value outside the table (only a data stream can bring one) gives "unknown".
    QString toDatabaseValue() const;
    QString toJSONValue() const;
    // Case-sensitive; a text that names no state gives Unknown with a warning.
    static WorkJobState fromDatabaseValue(const QString &text);
    static WorkJobState fromJSONValue(const QString &text);

private:
    friend QDataStream &operator>>(QDataStream &stream, WorkJobState &state);

    InternalEnum m_value = UnknownState;
};

QDataStream &operator<<(QDataStream &stream, const WorkJobState &state);
// Stores any number the stream holds.
QDataStream &operator>>(QDataStream &stream, WorkJobState &state);
// The debug name ("InProgress"), or "Bad WorkJobState".
QDebug operator<<(QDebug debug, const WorkJobState &state);

Q_DECLARE_METATYPE(WorkJobState)
