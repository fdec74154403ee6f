/*
 * Streams job descriptions, singly and as lists, in a fixed field order that the write and read
 * operators must share. Both levels put a 32-bit count before their elements, and the reads hand
 * that count to appendCountedElements together with the least size one element can have. The list
 * operators work through the single-description ones.
 */
#include "records/ingestserver/JobDescription.h"

#include "util/core/DataStreamLists.h"
#include "util/core/StreamableMetaType.h"

#include <QDataStream>

namespace Ingest {

namespace {

const int metaTypesRegistered = [] {
    registerStreamableMetaType<JobDescription>("Ingest::JobDescription");
    registerStreamableMetaType<JobDescriptionList>("Ingest::JobDescriptionList");
    return 0;
}();

const qint64 uuidBytes = 16;
// The id, the count, the channel, a null user, type, state and last value.
const qint64 minimumDescriptionBytes = uuidBytes + 6 * 4;

} // namespace

QDataStream &operator<<(QDataStream &stream, const JobDescription &description)
{
    // The cast pins the count to four bytes whatever type size() has, matching the qint32 of the
    // read.
    stream << description.jobID << qint32(description.sourceIDs.size());
    for (const QUuid &id : description.sourceIDs)
        stream << id;
    return stream << description.channel << description.user << qint32(description.jobType) << qint32(description.state)
                  << description.lastValue;
}

QDataStream &operator>>(QDataStream &stream, JobDescription &description)
{
    qint32 count = 0;
    stream >> description.jobID >> count;
    appendCountedElements(stream, description.sourceIDs, count, uuidBytes);
    qint32 type = 0;
    qint32 state = 0;
    stream >> description.channel >> description.user >> type >> state >> description.lastValue;
    // Type and state travel as plain 32-bit integers, so their numeric values are part of the
    // stream format and renumbering an enumerator breaks it.
    description.jobType = JobType(type);
    description.state = JobState(state);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const JobDescriptionList &descriptions)
{
    stream << qint32(descriptions.size());
    for (const JobDescription &description : descriptions)
        stream << description;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, JobDescriptionList &descriptions)
{
    qint32 count = 0;
    stream >> count;
    // The minimum is 16 + 6 * 4 = 40 bytes. With 100 bytes left, a count of 3 would need at least
    // 120 and is refused before any element is read.
    return appendCountedElements(stream, descriptions, count, minimumDescriptionBytes);
}

} // namespace Ingest
