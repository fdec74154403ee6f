/*
 * Creates, reads, lists, updates and deletes metadata mappings through paths under
 * "/metadata/mappings", where one mapping is addressed by its number id or by its uuid. Keys are
 * checked before a request is sent, and a refusal puts its reason in the error scope. An update
 * may be followed by a second read of the same mapping, so its own scope has to end first.
 * Selecting mappings by their flags happens here, on the full list, and not in the service.
 */
#include "records/mappings/MetadataMapping.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

#include <algorithm>

namespace Metadata {

namespace {

const QString mappingsPath = QStringLiteral("/metadata/mappings");

// The key is a number id or a stripped uuid as text. Key "12" with validate gives
// "/metadata/mappings/12?validate=true"; without it the path ends after the key.
QString mappingPath(const QString &key, bool validate = false)
{
    return QStringLiteral("%1/%2%3").arg(mappingsPath, key, validate ? QStringLiteral("?validate=true") : QString());
}

} // namespace

bool JSONClient::createMetadataMapping(Qorm::MetadataMapping &mapping)
{
    Util::JSONClientLastError scope(this);
    // An id above 0 marks a mapping that is already stored, and posting it again is refused. Such
    // a mapping belongs in updateMetadataMapping.
    if (mapping.metadataMappingID() > 0) {
        scope.set(QStringLiteral("Attempt to create an existing mapping"));
        return false;
    }
    if (mapping.name().isEmpty()) {
        scope.set(QStringLiteral("Attempt to create a mapping with no name"));
        return false;
    }
    return Requests::createWithRecordReply(*this, scope, QString(), mappingsPath, mapping, 0, true);
}

Qorm::MetadataMapping JSONClient::getMetadataMapping(int id, bool validate)
{
    Util::JSONClientLastError scope(this);
    if (id < 1) {
        scope.set(QStringLiteral("Attempt to get mapping with invalid ID"));
        return {};
    }
    return Requests::getOne<Qorm::MetadataMapping>(*this, scope, mappingPath(QString::number(id), validate), QString());
}

Qorm::MetadataMapping JSONClient::getMetadataMapping(const QUuid &uuid, bool validate)
{
    Util::JSONClientLastError scope(this);
    if (uuid.isNull()) {
        scope.set(QStringLiteral("Attempt to get mapping with invalid uuid"));
        return {};
    }
    return Requests::getOne<Qorm::MetadataMapping>(
        *this, scope, mappingPath(uuidToStrippedString(uuid), validate), QString());
}

bool JSONClient::updateMetadataMapping(Qorm::MetadataMapping &mapping)
{
    {
        // The inner block ends this scope before getMetadataMapping opens its own, so the
        // didError() further down speaks of that read and not of the PUT.
        Util::JSONClientLastError scope(this);
        if (!mapping.isValid()) {
            scope.set(QStringLiteral("Attempt to update mapping with invalid ID"));
            return false;
        }
        if (!Requests::update(*this, scope, QStringLiteral("API::updateMetadataMapping:"),
                mappingPath(uuidToStrippedString(mapping.uuid())), mapping))
            return false;
    }
    // Field mappings the service has just stored learn their ids only by reading the mapping
    // again. The change is stored whatever that read gives: a failed read keeps the caller's
    // mapping and leaves its failure as the last error.
    const QList<Qorm::MetadataFieldMapping> fieldMappings = mapping.fieldMappingList();
    // One field mapping without a valid id is enough to cause the read; with three fields of which
    // one was just added, a single extra request follows. If all are valid, the PUT is the only
    // request.
    const bool unstoredField = std::any_of(fieldMappings.cbegin(), fieldMappings.cend(),
        [](const Qorm::MetadataFieldMapping &fieldMapping) { return !fieldMapping.isValid(); });
    if (unstoredField) {
        const Qorm::MetadataMapping stored = getMetadataMapping(mapping.metadataMappingID(), false);
        // The whole mapping is replaced, not just the missing ids, so references the caller holds
        // into the old content must not be used afterwards.
        if (!didError())
            mapping = stored;
    }
    return mapping.isValid();
}

bool JSONClient::deleteMetadataMapping(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (uuid.isNull()) {
        scope.set(QStringLiteral("Attempt to delete mapping with invalid uuid"));
        return false;
    }
    return Requests::remove(*this, scope, QString(), mappingPath(uuidToStrippedString(uuid)));
}

bool JSONClient::deleteMetadataMapping(int id)
{
    Util::JSONClientLastError scope(this);
    if (id < 1) {
        scope.set(QStringLiteral("Attempt to delete mapping with invalid ID"));
        return false;
    }
    return Requests::remove(*this, scope, QString(), mappingPath(QString::number(id)));
}

QList<Qorm::MetadataMapping> JSONClient::getAllMetadataMappings()
{
    Util::JSONClientLastError scope(this);
    return Requests::getList<Qorm::MetadataMapping>(*this, scope, mappingsPath, QString());
}

// Asks the service for names only, which avoids reading full mappings. The list is empty after a
// failed request too.
QStringList JSONClient::getAllMetadataMappingNames()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("%1?names=true").arg(mappingsPath), scope, reply))
        return {};
    return Requests::textsFromReply(reply, scope, "metadata mapping names");
}

// Both flags must match exactly, and false is a condition, not "either". With true and false the
// result holds the enabled mappings that do not allow manual import. Each call asks for the
// complete list first, and the last error is the one that request leaves.
QList<Qorm::MetadataMapping> JSONClient::getMetadataMappings(bool enabled, bool allowManualImport)
{
    QList<Qorm::MetadataMapping> kept;
    for (const Qorm::MetadataMapping &mapping : getAllMetadataMappings()) {
        if (mapping.isEnabled() == enabled && mapping.allowManualImport() == allowManualImport)
            kept.append(mapping);
    }
    return kept;
}

} // namespace Metadata
