#pragma once

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QDebug;

// The state of a server-side job; each real state is one bit, so states combine into JobStates.
// Held in 32 bits whatever the value, since servers may send values outside the table.
enum JobState : qint32 {
    JobStateInvalid = 0,
    JobStateConfiguring = 1,
    JobStateConfigured = 2,
    JobStatePending = 4,
    JobStateInProgress = 8,
    JobStateComplete = 16,
    JobStateFailed = 32,
    JobStateStopped = 64,
    JobStatePaused = 128,
    JobStateStopping = 256,
    JobStateAny = 511
};

Q_DECLARE_FLAGS(JobStates, JobState)
Q_DECLARE_OPERATORS_FOR_FLAGS(JobStates)

// The state's name ("in progress"); any value not a state gives "invalid".
QString jobStateToString(JobState state);
// The state with exactly that name; 0 when none has it.
JobState jobStateFromString(const QString &name);
QStringList jobStatesAsStrings();
// Complete and failed jobs are done; every other state may still change.
bool isFinishedState(JobState state);

// Both travel as one signed 32-bit integer.
QDataStream &operator<<(QDataStream &stream, const JobState &state);
QDataStream &operator>>(QDataStream &stream, JobState &state);
QDataStream &operator<<(QDataStream &stream, const QFlags<JobState> &states);
QDataStream &operator>>(QDataStream &stream, QFlags<JobState> &states);

QDebug operator<<(QDebug debug, JobState state);

Q_DECLARE_METATYPE(JobState)
Q_DECLARE_METATYPE(JobStates)
