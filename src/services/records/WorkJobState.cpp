#include "services/records/WorkJobState.h"
#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>

namespace {

struct StateTexts
{
    const char *database;
    const char *json;
    const char *debug;
};

const StateTexts texts[] = {
    {"unknown", "unknown", "Unknown"},
    {"unprocessed", "unprocessed", "Unprocessed"},
    {"pending", "queued", "Queued"},
    {"inprogress", "in progress", "InProgress"},
    {"paused", "paused", "Paused"},
    {"aborted", "aborted", "Aborted"},
    {"errored", "failed", "Errored"},
    {"completed", "complete", "Completed"},
    {"cancelled", "cancelled", "Cancelled"},
    {"none", "not required", "NotRequired"},
};

struct Accepted
{
    const char *text;
    WorkJobState::InternalEnum value;
};

// The order in which texts are compared; both forms of "in progress" are accepted.
const Accepted databaseTexts[] = {{"unknown", WorkJobState::UnknownState},
    {"unprocessed", WorkJobState::UnprocessedState}, {"pending", WorkJobState::QueuedState},
    {"inprogress", WorkJobState::InProgressState}, {"in progress", WorkJobState::InProgressState},
    {"paused", WorkJobState::PausedState}, {"errored", WorkJobState::ErroredState},
    {"aborted", WorkJobState::AbortedState}, {"completed", WorkJobState::CompletedState},
    {"cancelled", WorkJobState::CancelledState}, {"none", WorkJobState::NotRequiredState}};

const Accepted jsonTexts[] = {{"unknown", WorkJobState::UnknownState}, {"unprocessed", WorkJobState::UnprocessedState},
    {"queued", WorkJobState::QueuedState}, {"in progress", WorkJobState::InProgressState},
    {"inprogress", WorkJobState::InProgressState}, {"paused", WorkJobState::PausedState},
    {"failed", WorkJobState::ErroredState}, {"aborted", WorkJobState::AbortedState},
    {"complete", WorkJobState::CompletedState}, {"cancelled", WorkJobState::CancelledState},
    {"not required", WorkJobState::NotRequiredState}};

bool inTable(qint32 value)
{
    return value >= WorkJobState::UnknownState && value <= WorkJobState::NotRequiredState;
}

template<size_t N>
WorkJobState lookUp(const Accepted (&table)[N], const QString &text, const char *warning)
{
    for (const Accepted &entry : table) {
        if (text == QLatin1String(entry.text))
            return WorkJobState(entry.value);
    }
    qCWarning(lcLibrary) << warning << text;
    return WorkJobState::Unknown;
}

const int workJobStateMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<WorkJobState>("WorkJobState");
    return qRegisterMetaType<WorkJobState>("WorkJobState");
}();

} // namespace

const WorkJobState WorkJobState::Unknown(UnknownState);
const WorkJobState WorkJobState::Unprocessed(UnprocessedState);
const WorkJobState WorkJobState::Queued(QueuedState);
const WorkJobState WorkJobState::InProgress(InProgressState);
const WorkJobState WorkJobState::Paused(PausedState);
const WorkJobState WorkJobState::Aborted(AbortedState);
const WorkJobState WorkJobState::Errored(ErroredState);
const WorkJobState WorkJobState::Completed(CompletedState);
const WorkJobState WorkJobState::Cancelled(CancelledState);
const WorkJobState WorkJobState::NotRequired(NotRequiredState);

WorkJobState::WorkJobState(InternalEnum value)
    : m_value(value)
{
    Q_UNUSED(workJobStateMetaTypeId)
}

WorkJobState::~WorkJobState() = default;

bool WorkJobState::isFinished() const
{
    return m_value >= AbortedState && m_value <= CancelledState;
}

QString WorkJobState::toDatabaseValue() const
{
    return QString::fromLatin1(texts[inTable(m_value) ? m_value : UnknownState].database);
}

QString WorkJobState::toJSONValue() const
{
    return QString::fromLatin1(texts[inTable(m_value) ? m_value : UnknownState].json);
}

WorkJobState WorkJobState::fromDatabaseValue(const QString &text)
{
    return lookUp(databaseTexts, text, "WorkJobState::fromDatabaseValue bad value");
}

WorkJobState WorkJobState::fromJSONValue(const QString &text)
{
    return lookUp(jsonTexts, text, "WorkJobState::fromJSONValue bad value");
}

QDataStream &operator<<(QDataStream &stream, const WorkJobState &state)
{
    stream << qint32(state.value());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, WorkJobState &state)
{
    qint32 value = 0;
    stream >> value;
    state.m_value = WorkJobState::InternalEnum(value);
    return stream;
}

QDebug operator<<(QDebug debug, const WorkJobState &state)
{
    const qint32 value = state.value();
    debug << (inTable(value) ? texts[value].debug : "Bad WorkJobState");
    return debug;
}
