#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

Qorm::SequenceData JSONClient::getSequence(int id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::SequenceData>(
        *this, scope, QStringLiteral("API::getSequence:"), QStringLiteral("/sequences"), id, QString());
}

Qorm::SequenceData JSONClient::getSequence(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOne<Qorm::SequenceData>(
        *this, scope, QStringLiteral("/sequences/%1").arg(uuidToStrippedString(uuid)), QString());
}

Qorm::SequenceEntryData JSONClient::getSequenceEntry(const int &id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::SequenceEntryData>(
        *this, scope, QStringLiteral("API::getSequenceEntry:"), QStringLiteral("/sequence_entries"), id, QString());
}

Qorm::SequenceEntryData JSONClient::getSequenceEntry(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOne<Qorm::SequenceEntryData>(
        *this, scope, QStringLiteral("/sequence_entries/%1").arg(uuidToStrippedString(uuid)), QString());
}

bool JSONClient::deleteSequenceEntry(const Qorm::SequenceEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    return Requests::remove(
        *this, scope, QString(), QStringLiteral("/sequence_entries/%1").arg(entry.databaseEntryID()));
}

} // namespace Metadata
