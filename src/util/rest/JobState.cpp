/*
 * Converts job states to names and back, and carries them through data streams and debug output.
 * One table serves the lookups both ways and the list of names; "invalid" stands outside it. The
 * stream operators move the bare number, so a value outside the table survives the round trip.
 */
#include "util/rest/JobState.h"

#include <QDataStream>
#include <QDebug>

namespace {

// Registered before main, so variants, queued signals and streams know both types from the start.
const int jobStateMetaTypeIds = [] {
    qRegisterMetaType<JobState>("JobState");
    qRegisterMetaTypeStreamOperators<JobState>("JobState");
    qRegisterMetaType<JobStates>("JobStates");
    qRegisterMetaTypeStreamOperators<JobStates>("JobStates");
    return 0;
}();

struct NamedState
{
    JobState state;
    const char *name;
};

// In the order names are looked up.
const NamedState namedStates[] = {
    {JobStateConfiguring, "configuring"},
    {JobStateConfigured, "configured"},
    {JobStatePending, "pending"},
    {JobStateInProgress, "in progress"},
    {JobStateComplete, "complete"},
    {JobStateFailed, "failed"},
    {JobStateStopping, "stopping"},
    {JobStateStopped, "stopped"},
    {JobStatePaused, "paused"},
    {JobStateAny, "any state"},
};

const char invalidName[] = "invalid";

} // namespace

QString jobStateToString(JobState state)
{
    // The whole value must match: pending and in progress combined, 4 | 8 = 12, gives "invalid".
    for (const NamedState &named : namedStates) {
        if (named.state == state)
            return QString::fromLatin1(named.name);
    }
    return QString::fromLatin1(invalidName);
}

JobState jobStateFromString(const QString &name)
{
    // Case counts: "Complete" finds nothing and gives JobStateInvalid.
    for (const NamedState &named : namedStates) {
        if (name == QLatin1String(named.name))
            return named.state;
    }
    return JobStateInvalid;
}

QStringList jobStatesAsStrings()
{
    QStringList names {QString::fromLatin1(invalidName)};
    for (const NamedState &named : namedStates)
        names << QString::fromLatin1(named.name);
    return names;
}

bool isFinishedState(JobState state)
{
    // Compared as a whole, not bit by bit: 16 | 32 = 48 is not finished.
    return state == JobStateComplete || state == JobStateFailed;
}

QDataStream &operator<<(QDataStream &stream, const JobState &state)
{
    return stream << qint32(state);
}

QDataStream &operator>>(QDataStream &stream, JobState &state)
{
    // A failed read leaves 0 here, so the caller gets JobStateInvalid.
    qint32 value = 0;
    stream >> value;
    state = static_cast<JobState>(value);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const QFlags<JobState> &states)
{
    return stream << qint32(states);
}

QDataStream &operator>>(QDataStream &stream, QFlags<JobState> &states)
{
    qint32 value = 0;
    stream >> value;
    states = QFlags<JobState>(QFlag(value));
    return stream;
}

QDebug operator<<(QDebug debug, JobState state)
{
    // Puts the caller's quoting and spacing back after noquote().
    QDebugStateSaver saver(debug);
    debug.noquote() << "Job state:" << jobStateToString(state);
    return debug;
}
