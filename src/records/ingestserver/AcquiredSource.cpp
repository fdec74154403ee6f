/*
 * Carries records of who holds which source, and for what, as JSON and as binary stream data. The
 * stream operators build on each other: a list writes its count and then its records, and a record
 * writes its fields, with the uses as a 32-bit integer. Readers must take the fields in exactly
 * the order the writers put them, since nothing in the stream names them. List reads hand the
 * count to a shared helper together with the smallest size an element can have.
 */
#include "records/ingestserver/AcquiredSource.h"

#include "records/ingestserver/EnumStream.h"
#include "util/core/DataStreamLists.h"
#include "util/core/StreamableMetaType.h"
#include "util/uuid/Uuid.h"

#include <QDataStream>
#include <QVariantMap>

namespace Ingest {

namespace {

// The constant exists only to run the registrations during static initialisation, before main()
// starts.
const int metaTypesRegistered = [] {
    registerStreamableMetaType<SourceUse>("Ingest::SourceUse");
    registerStreamableMetaType<SourceUseList>("Ingest::SourceUseList");
    registerStreamableMetaType<AcquiredSource>("Ingest::AcquiredSource");
    registerStreamableMetaType<AcquiredSourceList>("Ingest::AcquiredSourceList");
    return 0;
}();

// A null user, the channel, the id and the uses.
const qint64 minimumAcquiredSourceBytes = 4 + 4 + 16 + 4;

} // namespace

AcquiredSource::AcquiredSource(const QString &user, int channel, const QUuid &id, SourceUses acquiredFor)
    : user(user)
    , channel(channel)
    , id(id)
    , acquiredFor(acquiredFor)
{
}

QVariant AcquiredSource::toJSON() const
{
    return QVariantMap {{QStringLiteral("user"), user}, {QStringLiteral("channel"), channel},
        {QStringLiteral("id"), uuidToStrippedString(id)}, {QStringLiteral("acquired_for"), qint32(acquiredFor)}};
}

AcquiredSource AcquiredSource::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // The flags are taken as one integer without checking the bits: 3 gives client and server
    // together, and a missing key gives no uses.
    return AcquiredSource(map.value(QStringLiteral("user")).toString(), map.value(QStringLiteral("channel")).toInt(),
        QUuid(map.value(QStringLiteral("input_id")).toString()),
        SourceUses(QFlag(map.value(QStringLiteral("acquired_for")).toInt())));
}

INGEST_STREAM_AS_INT32(SourceUse)
INGEST_STREAM_AS_INT32(SourceUses)

QDataStream &operator<<(QDataStream &stream, const SourceUseList &uses)
{
    stream << quint32(uses.size());
    for (SourceUse use : uses)
        stream << use;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SourceUseList &uses)
{
    // The helper appends, so the old contents must go first. The record list reader further down
    // has no such step and adds to what is there.
    uses.clear();
    quint32 count = 0;
    stream >> count;
    // Each use takes 4 bytes, so a count of 10 needs at least 40 bytes left in the stream.
    return appendCountedElements(stream, uses, count, 4);
}

QDataStream &operator<<(QDataStream &stream, const AcquiredSource &source)
{
    return stream << source.user << qint32(source.channel) << source.id << source.acquiredFor;
}

QDataStream &operator>>(QDataStream &stream, AcquiredSource &source)
{
    // A local of fixed width keeps the stream format at 32 bits, matching the cast in the writer.
    qint32 channel = 0;
    stream >> source.user >> channel >> source.id >> source.acquiredFor;
    source.channel = channel;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const AcquiredSourceList &sources)
{
    stream << qint32(sources.size());
    for (const AcquiredSource &source : sources)
        stream << source;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AcquiredSourceList &sources)
{
    qint32 count = 0;
    stream >> count;
    // The minimum is 28 bytes a record, so with 56 bytes left a count of 3 would need 84 and is
    // refused. Adding a field to the record means raising that minimum.
    return appendCountedElements(stream, sources, count, minimumAcquiredSourceBytes);
}

} // namespace Ingest
