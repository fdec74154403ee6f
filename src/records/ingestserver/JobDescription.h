#pragma once

#include "records/ingestserver/Enumerations.h"
#include "util/rest/JobState.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

class QDataStream;

namespace Ingest {

// The summary of one capture job that a server answers and signals: its id, the module ids of
// its sources, the channel that runs it, its owner, kind and state, and one number the client
// only carries.
struct JobDescription
{
    QUuid jobID;
    QList<QUuid> sourceIDs;
    qint32 channel = -1;
    QString user;
    JobType jobType = JobTypeNone;
    JobState state = JobStateInvalid;
    qint32 lastValue = -1;

    bool operator==(const JobDescription &other) const
    {
        return jobID == other.jobID && sourceIDs == other.sourceIDs && channel == other.channel && user == other.user
            && jobType == other.jobType && state == other.state && lastValue == other.lastValue;
    }
    bool operator!=(const JobDescription &other) const { return !(*this == other); }
};

using JobDescriptionList = QList<JobDescription>;

// The id, a signed count and that many source ids, the channel, the user, the type, the state and
// the last value. A read appends the source ids to the description's list; a count the bytes left
// cannot hold is corrupt data.
QDataStream &operator<<(QDataStream &stream, const JobDescription &description);
QDataStream &operator>>(QDataStream &stream, JobDescription &description);
// A signed count, then the descriptions. A read appends to the list; a count of 0 or less reads
// nothing, one the bytes left cannot hold nothing either (and is corrupt data).
QDataStream &operator<<(QDataStream &stream, const JobDescriptionList &descriptions);
QDataStream &operator>>(QDataStream &stream, JobDescriptionList &descriptions);

} // namespace Ingest

Q_DECLARE_METATYPE(Ingest::JobDescription)
