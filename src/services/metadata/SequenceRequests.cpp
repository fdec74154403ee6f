/*
 * Reads, locks, creates, clones, versions, updates and deletes sequences and their entries, and
 * uploads raw AAF, edit and XML data for them. Create, clone and the version calls all end in
 * postForSequence, which turns the reply into a sequence; an id above 0 in that result is the sign
 * of success. Updates of sequences and entries may involve a thumbnail as well as the record, and
 * updateSequence uploads the picture first. Reads show failure as a default or empty value, writes
 * as false, and checks and requests share one JSONClientLastError scope within a call.
 */
#include "LibraryLogging.h"
#include "records/base/OwnerData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

// Named by the uploads of raw bytes; the calls with JSON bodies pass no content type.
const QString octetStream = QStringLiteral("application/octet-stream");

// The lock requests name the user as a JSON text; no name, no body.
QByteArray userNameBody(const QString &user)
{
    // Going through JSON quotes and escapes the name, so a quote mark inside it cannot break the
    // body. acquireSequence may send the empty body, whereas releaseAllUserSequences turns an
    // empty name away first.
    return user.isEmpty() ? QByteArray() : JSON::VariantToJSON(user);
}

// The flag is written in both cases, as {"multicam": true} or {"multicam": false}, so neither call
// depends on what the service assumes when it is absent.
QVariant multicamBody(bool multicam)
{
    return QVariantMap {{QStringLiteral("multicam"), multicam}};
}

} // namespace

Qorm::SequenceData JSONClient::getSequence(int id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::SequenceData>(
        *this, scope, QStringLiteral("API::getSequence:"), QStringLiteral("/sequences"), id, QString());
}

Qorm::SequenceData JSONClient::getSequence(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    // A refused uuid ends here with a default sequence, before it is turned into a path.
    if (!Requests::storedUuid(scope, "getSequence", uuid))
        return Qorm::SequenceData();
    return Requests::getOne<Qorm::SequenceData>(
        *this, scope, QStringLiteral("/sequences/%1").arg(uuidToStrippedString(uuid)), QString());
}

// Takes the lock on a sequence in the name of user, by a PUT to the sequence's own path with
// acquire=true. releaseSequence is the counterpart and sends no name.
bool JSONClient::acquireSequence(const Qorm::SequenceData &sequence, const QString &user)
{
    Util::JSONClientLastError scope(this);
    // Logged before the id check, so a refused call leaves its trace too.
    Requests::logLabel(*this, QStringLiteral("API::acquireSequence:"));
    if (!Requests::storedId(scope, "acquireSequence", sequence.sequenceID()))
        return false;
    return doPut(QStringLiteral("/sequences/%1?acquire=true").arg(sequence.sequenceID()), scope, userNameBody(user));
}

bool JSONClient::releaseSequence(const Qorm::SequenceData &sequence)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::releaseSequence:"));
    if (!Requests::storedId(scope, "releaseSequence", sequence.sequenceID()))
        return false;
    return doPut(QStringLiteral("/sequences/%1?release=true").arg(sequence.sequenceID()), scope, QByteArray());
}

bool JSONClient::releaseAllUserSequences(const QString &user)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::releaseAllUserSequences: ") + user);
    // The path names no sequence and no user, so the body alone says whose locks are meant.
    // Without a name nothing is sent, and no error is set here.
    if (user.isEmpty())
        return false;
    return doPut(QStringLiteral("/sequences?release_all=true"), scope, userNameBody(user));
}

// Common end of createSequenceAAF(int) and createMulticamSequenceAAF, which add only their label
// and body.
bool JSONClient::createSequenceAAF(int id, const QVariant &value)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "createSequenceAAF", id))
        return false;
    QByteArray reply;
    // doPost needs somewhere to put the reply, but its content is not used: the result says only
    // whether the post succeeded.
    return doPost(QStringLiteral("/sequences/%1/aaf").arg(id), scope, JSON::VariantToJSON(value), reply);
}

bool JSONClient::createSequenceAAF(int id)
{
    Requests::logLabel(*this, QStringLiteral("API::createSequenceAAF:"), id);
    return createSequenceAAF(id, multicamBody(false));
}

bool JSONClient::createMulticamSequenceAAF(int id)
{
    Requests::logLabel(*this, QStringLiteral("API::createMulticamSequenceAAF:"), id);
    // For id 5 this posts to /sequences/5/aaf just as the plain form does; the body alone tells
    // the two apart.
    return createSequenceAAF(id, multicamBody(true));
}

// The stored sequence of the reply, or one without an id (-1) when there is none.
Qorm::SequenceData JSONClient::postForSequence(
    Util::JSONClientLastError &scope, const QString &path, const QByteArray &body)
{
    // Starts without an id, and sequenceFromReply leaves it untouched on a bad reply, so both
    // failures return a sequence that callers can recognise by its id.
    Qorm::SequenceData sequence;
    QByteArray reply;
    if (!doPost(path, scope, body, reply))
        return sequence;
    // The post itself succeeded at this point, so the error for an unusable reply has to be set
    // here.
    if (!Requests::sequenceFromReply(reply, sequence))
        scope.set(QStringLiteral("Failed to get parse object"));
    return sequence;
}

bool JSONClient::createSequence(Qorm::SequenceData &sequence, int folderId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::createSequence:"));
    // Taken as a map so that the folder can be added beside the sequence's own fields. A folderId
    // of 0 or below leaves the key out altogether.
    QVariantMap whole = sequence.toJSON(0).toMap();
    if (folderId > 0)
        whole.insert(QStringLiteral("project_folder_id"), folderId);
    // The reply goes into a separate record, so on failure the caller's sequence keeps its unsaved
    // values.
    const Qorm::SequenceData created = postForSequence(scope, QStringLiteral("/sequences"), JSON::VariantToJSON(whole));
    if (created.sequenceID() <= 0)
        return false;
    // Replaces the caller's record as a whole with what the service stored; nothing is merged
    // field by field.
    sequence = created;
    return true;
}

Qorm::SequenceData JSONClient::cloneSequence(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::cloneSequence:"));
    if (!Requests::storedId(scope, "cloneSequence", id))
        return Qorm::SequenceData();
    // A clone is a post to the collection that names its original, for example
    // /sequences?source=12, with an empty body.
    return postForSequence(scope, QStringLiteral("/sequences?source=%1").arg(id), QByteArray());
}

// Common end of the three version calls, which differ in the path they build. The sequence is
// taken by value, so nothing done to it here reaches the caller's record.
Qorm::SequenceData JSONClient::versionSequenceFromUrl(const QString &path, Qorm::SequenceData sequence)
{
    Util::JSONClientLastError scope(this);
    return postForSequence(scope, path, Requests::body(sequence, 1));
}

Qorm::SequenceData JSONClient::versionSequence(
    int id, Qorm::SequenceData sequence, bool includeMarkers, bool approvedMarkersOnly)
{
    Requests::logLabel(*this, QStringLiteral("API::versionSequence:"));
    // No scope is open yet, so the check works on the client itself; versionSequenceFromUrl opens
    // the scope for the request.
    if (Requests::refusesId(*this, "versionSequence", id))
        return Qorm::SequenceData();
    QString path = QStringLiteral("/sequences/%1/version").arg(id);
    // approvedMarkersOnly counts only together with includeMarkers. For id 7, both give
    // /sequences/7/version?include_markers=true&source=review_approve, while includeMarkers off
    // gives plain /sequences/7/version whatever the other flag says.
    if (includeMarkers) {
        path += QStringLiteral("?include_markers=true");
        if (approvedMarkersOnly)
            path += QStringLiteral("&source=review_approve");
    }
    return versionSequenceFromUrl(path, sequence);
}

Qorm::SequenceData JSONClient::versionSequenceWithMarkersButNotCommentsAndOptionallyApprovedMarkers(
    int id, Qorm::SequenceData sequence, bool approved)
{
    Requests::logLabel(*this, QStringLiteral("API::versionSequence:"));
    if (Requests::refusesId(*this, "versionSequence", id))
        return Qorm::SequenceData();
    // Markers are requested in either case and the approval choice is spelled out even when off:
    // id 7 with approved false gives /sequences/7/version?include_markers=true&approved=false.
    // Nothing about comments is sent.
    return versionSequenceFromUrl(QStringLiteral("/sequences/%1/version?include_markers=true&approved=%2")
                                      .arg(id)
                                      .arg(Requests::trueFalse(approved)),
        sequence);
}

Qorm::SequenceData JSONClient::versionSequenceWithMarkersAndOptionallyComments(
    int id, Qorm::SequenceData sequence, bool comments)
{
    Requests::logLabel(*this, QStringLiteral("API::versionSequence:"));
    if (Requests::refusesId(*this, "versionSequence", id))
        return Qorm::SequenceData();
    // The counterpart for comments: include_marker_comments is sent as true or false, and no
    // approval filter goes with it.
    return versionSequenceFromUrl(
        QStringLiteral("/sequences/%1/version?include_markers=true&include_marker_comments=%2")
            .arg(id)
            .arg(Requests::trueFalse(comments)),
        sequence);
}

Qorm::OwnerData JSONClient::getSequenceOwner(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getSequenceOwner:"));
    // Leaves a warning in the log but sets no error here, so the caller sees just a default owner.
    if (id <= 0) {
        qCWarning(lcLibrary).noquote() << "invalid sequence id";
        return Qorm::OwnerData();
    }
    QByteArray reply;
    if (!doGet(QStringLiteral("/sequences/%1/owner").arg(id), scope, reply))
        return Qorm::OwnerData();
    // ownerFromReply has no way to report a failure, as it answers an owner with id -1 for
    // whatever it cannot read. The reply is therefore checked first, with the scope at hand to
    // record what is wrong.
    if (!Requests::recordReply(reply, JSON::JSONToVariant(reply), scope, Requests::RecordWords<Qorm::OwnerData>::one))
        return Qorm::OwnerData();
    return Requests::ownerFromReply(reply);
}

QList<Qorm::SequenceEntryData> JSONClient::getSequenceEntries(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getSequenceEntries:"));
    if (id <= 0)
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/sequences/%1").arg(id), scope, reply))
        return {};
    // The entries come inside their sequence.
    if (!Requests::recordReply(
            reply, JSON::JSONToVariant(reply), scope, Requests::RecordWords<Qorm::SequenceData>::one))
        return {};
    // Takes the raw reply and not the value parsed for the check above. An empty list can mean a
    // sequence without entries, an id of 0 or below, or a failed read; the last error marks out
    // the failed read.
    return Requests::sequenceEntriesFromReply(reply);
}

QList<Qorm::ProjectEntryData> JSONClient::getSequenceProjectEntries(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getSequenceProjectEntries:"), id);
    if (id <= 0)
        return {};
    return Requests::getList<Qorm::ProjectEntryData>(
        *this, scope, QStringLiteral("/sequences/%1/project_entries").arg(id), QString());
}

bool JSONClient::updateSequence(Qorm::SequenceData &sequence)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateSequence", sequence.sequenceID()))
        return false;
    // Has to be a reference: the thumbnail id set by the callback below must land in the very
    // sequence that is sent afterwards.
    Qorm::AssetData &asset = sequence.assetData();
    // Comes before the PUT so that a new thumbnail id can travel in the record. A failed upload
    // does not end the method; the flag is handed on to putAfterThumbnail.
    const bool uploadFailed
        = Requests::uploadThumbnail(*this, asset, Qorm::AssetThumbnail, ThumbnailAsset, asset.assetID(),
            asset.thumbnail(), Requests::IdInPut::Carried, [&asset](const QString &id) { asset.setThumbnailID(id); });
    Requests::logLabel(*this, QStringLiteral("API::updateSequence:"));
    // The marks are asked for after the upload, so a change made by setThumbnailID is counted; a
    // value taken earlier could miss it.
    return Requests::putAfterThumbnail(*this, scope, QStringLiteral("/sequences/%1").arg(sequence.sequenceID()),
        sequence, asset, Qorm::AssetThumbnail, uploadFailed, sequence.isDirty() || asset.isDirty());
}

bool JSONClient::updateSequenceAaf(int id, const QByteArray &data)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateSequenceAaf", id))
        return false;
    // The bytes go out as they are, without a JSON wrapping, which is why the content type is
    // named.
    return doPut(QStringLiteral("/sequences/%1/aaf").arg(id), scope, data, octetStream);
}

// Works like updateSequenceAaf but names the sequence by uuid. updateSequenceXmlData follows the
// same steps and ends its path in xml instead.
bool JSONClient::updateSequenceVrokEditData(const QUuid &uuid, const QByteArray &data)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "updateSequenceVrokEditData", uuid))
        return false;
    return doPut(QStringLiteral("/sequences/%1/vrok_edit").arg(uuidToStrippedString(uuid)), scope, data, octetStream);
}

bool JSONClient::updateSequenceXmlData(const QUuid &uuid, const QByteArray &data)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "updateSequenceXmlData", uuid))
        return false;
    return doPut(QStringLiteral("/sequences/%1/xml").arg(uuidToStrippedString(uuid)), scope, data, octetStream);
}

bool JSONClient::deleteSequence(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteSequence", id))
        return false;
    return Requests::remove(
        *this, scope, QStringLiteral("API::deleteSequence:"), QStringLiteral("/sequences/%1").arg(id));
}

bool JSONClient::deleteSequence(const Qorm::SequenceData &sequence)
{
    // Uses nothing but the id, which still goes through the storedId check in the other overload.
    return deleteSequence(sequence.sequenceID());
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
    if (!Requests::storedUuid(scope, "getSequenceEntry", uuid))
        return Qorm::SequenceEntryData();
    return Requests::getOne<Qorm::SequenceEntryData>(
        *this, scope, QStringLiteral("/sequence_entries/%1").arg(uuidToStrippedString(uuid)), QString());
}

bool JSONClient::createSequenceEntries(QList<Qorm::SequenceEntryData> &entries)
{
    // The list is changed in place as ids come back. The int parameter of the second callback
    // picks the numeric overload of getSequenceEntry, not the uuid one.
    return Requests::createList<Qorm::SequenceEntryData>(
        *this, QStringLiteral("API::createSequenceEntries:"), QStringLiteral("/sequence_entries"), entries,
        [](Qorm::SequenceEntryData &kept, int id) { kept.setDatabaseEntryID(id); },
        [this](int id) { return getSequenceEntry(id); });
}

// True comes back in two cases: the entry was created and a last error is set, or it was created
// and is valid. Created, invalid and without an error gives false.
bool JSONClient::createSequenceEntry(Qorm::SequenceEntryData &entry)
{
    // Creating with a picture needs two more calls of this client, an update of the stored entry
    // and a read by id, and gets them as callbacks.
    const bool created = Requests::createEntryWithPicture<Qorm::SequenceEntryData>(
        *this, QStringLiteral("API::createSequenceEntry:"), QStringLiteral("/sequence_entries"),
        Qorm::SequenceEntryThumbnail, entry,
        [this](Qorm::SequenceEntryData &stored) { return updateSequenceEntry(stored); },
        [this](int id) { return getSequenceEntry(id); });
    // An entry that could not be read back exists all the same (the last error says why).
    return created && (didError() || entry.isValid());
}

// Hands back the id from createId. No callbacks for a picture or for reading back are passed, so
// use createSequenceEntry where those are wanted.
int JSONClient::createSequenceEntry_IDOnly(Qorm::SequenceEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/sequence_entries"), entry);
}

bool JSONClient::updateSequenceEntry(Qorm::SequenceEntryData &entry)
{
    // AfterPicture puts the label where updateSequence has it, after the upload.
    return Requests::updateEntryWithPicture(*this, "updateSequenceEntry", QStringLiteral("API::updateSequenceEntry:"),
        Requests::LabelAt::AfterPicture, QStringLiteral("/sequence_entries/%1").arg(entry.databaseEntryID()),
        ThumbnailSequenceEntry, Qorm::SequenceEntryThumbnail, entry);
}

bool JSONClient::deleteSequenceEntry(const Qorm::SequenceEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteSequenceEntry", entry.databaseEntryID()))
        return false;
    // The label is empty, so unlike deleteSequence this call supplies no log text of its own.
    return Requests::remove(
        *this, scope, QString(), QStringLiteral("/sequence_entries/%1").arg(entry.databaseEntryID()));
}

} // namespace Metadata
