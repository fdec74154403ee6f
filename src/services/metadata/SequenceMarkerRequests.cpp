/*
 * Creates, reads, updates and deletes sequence markers through the metadata service's request
 * paths. The methods build a path and leave the transfer to the shared helpers in Requests. The
 * create calls also pass two callbacks, one that writes the new id into a marker and one that
 * reads a marker back through getSequenceMarker. Reads answer an id of 0 or below with an empty
 * result, while updates and deletes first pass their id through storedId or storedUuid, which can
 * refuse it.
 */
#include "LibraryLogging.h"
#include "records/projects/SequenceMarkerData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

// Markers without their sequence still go out; the service may place them all the same.
void warnWithoutSequence(const Qorm::SequenceMarkerData &marker, const char *method)
{
    // Only ids below 0 are reported; 0 passes without a warning.
    if (marker.sequenceID() < 0)
        qCWarning(lcLibrary).noquote() << method << "sequence id missing";
}

} // namespace

bool JSONClient::createSequenceMarkers(QList<Qorm::SequenceMarkerData> &markers)
{
    // The list is changed in place through the first callback. The second reads back with custom
    // off, so id 7 is fetched from /sequence_markers/7?custom=false.
    return Requests::createList<Qorm::SequenceMarkerData>(
        *this, QStringLiteral("API::createSequenceMarkers:"), QStringLiteral("/sequence_markers"), markers,
        [](Qorm::SequenceMarkerData &kept, int id) { kept.setDatabaseEntryID(id); },
        [this](int id) { return getSequenceMarker(id, false); });
}

Qorm::SequenceMarkerData JSONClient::getSequenceMarker(int id, bool custom)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getSequenceMarker:"), id);
    // Ends without a request and without setting an error here, so the caller sees only a default
    // marker.
    if (id <= 0)
        return Qorm::SequenceMarkerData();
    return Requests::getOne<Qorm::SequenceMarkerData>(*this, scope,
        QStringLiteral("/sequence_markers/%1?custom=%2").arg(id).arg(Requests::trueFalse(custom)), QString(),
        Requests::Refusal::Quiet);
}

bool JSONClient::createSequenceMarker(Qorm::SequenceMarkerData &marker)
{
    {
        // This inner scope covers the check alone and is closed before create runs, which is given
        // the client and no scope.
        Util::JSONClientLastError scope(this);
        Requests::logLabel(*this, QStringLiteral("API::createSequenceMarker:"));
        warnWithoutSequence(marker, "createSequenceMarker:");
        if (!Requests::storedId(scope, "createSequenceMarker", marker.sequenceEntryID()))
            return false;
    }
    // The number in this path is the sequence entry's id, whereas getSequenceMarker,
    // updateSequenceMarker and deleteSequenceMarker put the marker's own id in the same place. The
    // label was logged above, so create gets an empty one.
    return Requests::create<Qorm::SequenceMarkerData>(
        *this, QString(), QStringLiteral("/sequence_markers/%1").arg(marker.sequenceEntryID()), marker,
        [](Qorm::SequenceMarkerData &stored, int id) { stored.setDatabaseEntryID(id); },
        [this](int id) { return getSequenceMarker(id, false); });
}

QList<Qorm::SequenceMarkerData> JSONClient::getSequenceMarkers(int sequenceId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getSequenceMarkers:"), sequenceId);
    // The empty list is the same value that a sequence without markers gives.
    if (sequenceId <= 0)
        return {};
    return Requests::getList<Qorm::SequenceMarkerData>(
        *this, scope, QStringLiteral("/sequence_markers?sequence_id=%1").arg(sequenceId), QString());
}

bool JSONClient::deleteSequenceMarkers(const QUuid &sequenceUuid, QFlags<Qorm::LogEntrySource> sources)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteSequenceMarkers", sequenceUuid))
        return false;
    // The text from sourceQuery is appended last and as it comes, so anything added to the path
    // itself has to go before it.
    return Requests::remove(*this, scope, QStringLiteral("API::deleteSequenceMarkers:"),
        QStringLiteral("/sequences/%1/markers").arg(uuidToStrippedString(sequenceUuid))
            + Requests::sourceQuery(sources));
}

bool JSONClient::deleteSequenceMarkers(int sequenceId, QFlags<Qorm::LogEntrySource> sources)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteSequenceMarkers", sequenceId))
        return false;
    // Same request as the uuid overload, with the numeric id in the path: sequence 5 gives
    // /sequences/5/markers and then the source query.
    return Requests::remove(*this, scope, QStringLiteral("API::deleteSequenceMarkers:"),
        QStringLiteral("/sequences/%1/markers").arg(sequenceId) + Requests::sourceQuery(sources));
}

bool JSONClient::updateSequenceMarker(Qorm::SequenceMarkerData &marker)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateSequenceMarker:"));
    warnWithoutSequence(marker, "updateSequenceMarker:");
    // The marker's own id has to pass here, since it becomes the path; a missing sequence id only
    // caused the warning above.
    if (!Requests::storedId(scope, "updateSequenceMarker", marker.databaseEntryID()))
        return false;
    return Requests::update(
        *this, scope, QString(), QStringLiteral("/sequence_markers/%1").arg(marker.databaseEntryID()), marker);
}

bool JSONClient::deleteSequenceMarker(Qorm::SequenceMarkerData &marker)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteSequenceMarker", marker.databaseEntryID()))
        return false;
    // Only the id is taken from the marker, so the caller's object still holds it after a
    // successful delete.
    return Requests::remove(*this, scope, QStringLiteral("API::deleteSequenceMarker:"),
        QStringLiteral("/sequence_markers/%1").arg(marker.databaseEntryID()));
}

} // namespace Metadata
