/*
 * Creates, reads and deletes file records and their locations through the service's /files
 * resource. Requests run under a JSONClientLastError scope that is handed down to the call doing
 * the work, so a failure ends up as the thread's last error. Ids and UUIDs naming a stored record
 * are checked before a path is built from them. The two getFileLocations overloads share
 * getFileLocationsAt, which picks the reply format, checks the reply and fills the record. The
 * deletes end in deleteItem, which also looks for errors inside a reply that arrived.
 */
#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/LocationData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

int JSONClient::createFile(const Qorm::FileData &file)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/files"), file);
}

// Gives -1 when the POST fails, else what newIdFromReply finds in the reply. The record itself is
// not given the new id, so the caller has to take it from the result.
int JSONClient::createFile(Qorm::FileLocationData &file)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug() << "API::createFile:" << file;
    QByteArray reply;
    if (!doPost(QStringLiteral("/files"), scope, Requests::body(file, 0), reply))
        return -1;
    if (logging())
        qDebug() << "output:" << JSON::maskedForLog(reply);
    return Requests::newIdFromReply(scope, reply);
}

// The shared create gets two callbacks: one writes the new id into the record, the other reads the
// stored file back through getFile and keeps only its file part, without the locations.
bool JSONClient::createFileEx(Qorm::FileData &file)
{
    return Requests::create<Qorm::FileData>(
        *this, QString(), QStringLiteral("/files"), file, [](Qorm::FileData &stored, int id) { stored.setFileID(id); },
        [this](int id) {
            const Qorm::FileLocationData stored = getFile(id);
            // An invalid record without an error means the read went through but held no usable
            // file, so that case gets its own message. When getFile has already left an error,
            // that more exact text stays.
            if (!stored.isValid() && !didError()) {
                Util::JSONClientLastError scope(this);
                scope.set(QStringLiteral("Invalid reply"));
            }
            return stored.fileData();
        });
}

Qorm::FileLocationData JSONClient::getFile(const int &id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getFile", id))
        return Qorm::FileLocationData();
    return Requests::getOne<Qorm::FileLocationData>(*this, scope, QStringLiteral("/files/%1").arg(id), QString());
}

Qorm::FileLocationData JSONClient::getFile(const QByteArray &hash)
{
    Util::JSONClientLastError scope(this);
    // The hash ends at its first zero byte.
    const QString text = QString::fromLatin1(hash.constData());
    return Requests::getOne<Qorm::FileLocationData>(
        *this, scope, QStringLiteral("/files?hash=") + Requests::pathSegment(text), QString());
}

// Takes a finished path, so callers check the id or encode the hash first. On failure the record
// comes back empty, since it is filled only after recordReply has accepted the reply.
Qorm::FileLocationData JSONClient::getFileLocationsAt(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    Qorm::FileLocationData file;
    // One value serves both the request and the decoding below: the bytes must be read in the
    // format that was asked for.
    const QString contentType = dataStreamType();
    if (!doGet(path, scope, reply, QString(), contentType))
        return file;
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    if (!Requests::recordReply(reply, value, scope, Requests::RecordWords<Qorm::FileLocationData>::one))
        return file;
    file.fromJSON(value);
    // Reading may mark fields as changed; clearing the marks lets a later update tell the caller's
    // own changes from what was just read.
    file.clearDirty();
    return file;
}

Qorm::FileLocationData JSONClient::getFileLocations(int id)
{
    Requests::logLabel(*this, QStringLiteral("API::getFileLocations:"), id);
    if (Requests::refusesId(*this, "getFileLocations", id))
        return Qorm::FileLocationData();
    return getFileLocationsAt(QStringLiteral("/files/%1").arg(id));
}

Qorm::FileLocationData JSONClient::getFileLocations(const QString &hash)
{
    {
        // This scope covers the log line alone and ends with the block, before getFileLocationsAt
        // opens its own.
        Util::JSONClientLastError scope(this);
        Requests::logLabel(*this, QStringLiteral("API::getFileLocations:"), hash);
    }
    if (hash.isEmpty())
        return Qorm::FileLocationData();
    // Hash texts hold ":" and the like: the whole text is one query value.
    return getFileLocationsAt(QStringLiteral("/files?hash=") + Requests::pathSegment(hash));
}

// A file id of 0 or less gives an empty list without a request, and unlike the storedId checks
// this test sets no message of its own.
QList<Qorm::UNC::UNCPath> JSONClient::getFileLocationsAsUNCPaths(int fileId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getFileLocationsAsUNCPaths:"), fileId);
    if (fileId <= 0)
        return {};
    QByteArray reply;
    const QString contentType = dataStreamType();
    if (!doGet(QStringLiteral("/files/%1/unc").arg(fileId), scope, reply, QString(), contentType))
        return {};
    return Requests::uncPathsFromReply(reply, contentType, scope);
}

// The two ids are treated differently: a file id of 0 or less just gives an empty path, while the
// location id goes through storedId, which gets the scope and the call's name for its report. File
// 12 and location 3 ask for /files/12/unc?location_id=3.
Qorm::UNC::UNCPath JSONClient::getFileLocationAsUNCPath(int fileId, int locationId)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug() << "API::getFileLocationAsUNCPath: file" << fileId << "location" << locationId;
    Qorm::UNC::UNCPath path;
    if (fileId <= 0)
        return path;
    if (!Requests::storedId(scope, "getFileLocationAsUNCPath", locationId))
        return path;
    QByteArray reply;
    const QString contentType = dataStreamType();
    if (!doGet(QStringLiteral("/files/%1/unc?location_id=%2").arg(fileId).arg(locationId), scope, reply, QString(),
            contentType))
        return path;
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    if (Requests::recordReply(reply, value, scope, "a UNC path"))
        path.fromJSON(value);
    return path;
}

namespace {

// A switch that is off adds nothing, so the service sees either "true" or no item at all.
// buildDeleteQueryParameters differs: it writes "false" too.
void addFlags(QUrlQuery &query, bool online, bool preserve)
{
    if (online)
        query.addQueryItem(QStringLiteral("online"), QStringLiteral("true"));
    if (preserve)
        query.addQueryItem(QStringLiteral("preserve"), QStringLiteral("true"));
}

} // namespace

// Two ids name the location, the file's in the path and the media space location's in the query,
// and both must be stored ones. File 12 at location 3 with only online set goes to /files/12 with
// the items location_id=3 and online=true.
bool JSONClient::deleteFileLocation(const Qorm::LocationData &location, bool online, bool preserve)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::deleteFileLocation:"), location.fileID());
    if (!Requests::storedId(scope, "deleteFileLocation", location.fileID())
        || !Requests::storedId(scope, "deleteFileLocation", location.mediaSpaceLocationID()))
        return false;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("location_id"), QString::number(location.mediaSpaceLocationID()));
    addFlags(query, online, preserve);
    return deleteItem(QStringLiteral("/files/%1").arg(location.fileID()) + Requests::querySuffix(query), scope);
}

// Here the media space UUID and the path name the location. No file id is known, so the request
// path carries 0 in its place.
bool JSONClient::deleteFileLocation(const QUuid &mediaSpaceUuid, const QString &path, bool online, bool preserve)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::deleteFileLocation:"), path);
    if (!Requests::storedUuid(scope, "deleteFileLocation", mediaSpaceUuid))
        return false;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("media_space_uuid"), uuidToStrippedString(mediaSpaceUuid));
    query.addQueryItem(QStringLiteral("path"), path);
    addFlags(query, online, preserve);
    return deleteItem(QStringLiteral("/files/0") + Requests::querySuffix(query), scope);
}

bool JSONClient::deleteFile(int id, bool all)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::deleteFile:"), id);
    if (!Requests::storedId(scope, "deleteFile", id))
        return false;
    return deleteItem(QStringLiteral("/files/%1").arg(id) + Requests::allSuffix(all), scope);
}

bool JSONClient::deleteFile(int id, QFlags<DeleteOption> options)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::deleteFile:"), id);
    if (!Requests::storedId(scope, "deleteFile", id))
        return false;
    return deleteItem(
        QStringLiteral("/files/%1").arg(id) + Requests::querySuffix(buildDeleteQueryParameters(options)), scope);
}

// An unstored record needs no check here: its id goes to the overload above, which refuses 0 or
// less.
bool JSONClient::deleteFile(const Qorm::FileData &file, QFlags<DeleteOption> options)
{
    return deleteFile(file.fileID(), options);
}

} // namespace Metadata
