/*
 * Serves HTTP requests from records kept in memory, numbered within named collections, with
 * pictures and AAF bytes kept beside them. Tests seed and inspect that state, and script failures,
 * delays, silence and holds, from their own thread while handle() answers in the server's. m_mutex
 * guards the records and tables; m_holdMutex guards only the gates where a request can be parked,
 * so a parked request does not block the seeding calls. handle() tries holds, scripted replies and
 * special paths before the general create, read, change and delete rules. After a successful
 * change the route writes the records to the store file, if one is set.
 */
#include "TestMetadataService.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringList>
#include <QUuid>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

// Either header is enough, but its value must equal the type exactly: a header listing several
// types, or one with parameters, gets JSON.
bool wantsDataStream(const Request &request)
{
    const QByteArray type(Util::QVariantContentType);
    return request.header("Accept") == type || request.header("Content-Type") == type;
}

// Used where whole records go out: lists, single records and the echo of a POST. Bare ids, names
// and the outcomes of PUT and DELETE are JSON whatever the headers ask.
Reply answer(const Request &request, const QVariant &value)
{
    if (wantsDataStream(request)) {
        Reply reply = Reply::text(200, Util::qvariantToByteArray(value), Util::QVariantContentType);
        return reply;
    }
    return Reply::json(JSON::VariantToJSON(value));
}

// A fresh UUID for each upload keeps a second picture or AAF from replacing the bytes of an
// earlier one.
QString newResourceName(const QString &suffix)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
}

// The id an entry is sent with while its picture is uploaded after it: the service stores no id
// for it, and never writes it over a stored one.
const QString pendingThumbnail = QStringLiteral("_pending_");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");

// Works on the fields as sent, before they reach a record. Both keys go together, so a PUT that
// merges what is left keeps the stored name and path as a matching pair. Any other thumbnail value
// passes through untouched.
void dropPendingThumbnail(QVariantMap &fields)
{
    if (fields.value(thumbnailKey).toString() != pendingThumbnail)
        return;
    fields.remove(thumbnailKey);
    fields.remove(thumbnailPathKey);
}

// The collection of the records whose pictures "/thumbnail/<kind>/<id>" takes: a picture
// uploaded there becomes that record's thumbnail.
QString thumbnailOwnerCollection(const QString &kind)
{
    // A kind not listed here gives an empty name, which the upload in handle() takes as having no
    // owner.
    static const QMap<QString, QString> owners = {{QStringLiteral("asset"), QStringLiteral("assets")},
        {QStringLiteral("log_entry"), QStringLiteral("log_entries")},
        {QStringLiteral("project"), QStringLiteral("projects")}};
    return owners.value(kind);
}

} // namespace

// Each reply is well-formed JSON of a shape the caller did not ask for, so it exercises the
// client's checks on the value rather than its parser.
Reply TestMetadata::oddReply(OddReply kind)
{
    switch (kind) {
    case OddReply::BareZero:
        return Reply::json("0");
    case OddReply::JsonNull:
        return Reply::json("null");
    case OddReply::Text:
        return Reply::json(R"("not what was asked")");
    case OddReply::NonList:
        return Reply::json(R"({"not":"a list"})");
    }
    // Reached only by a value outside the cases above; it also gives the function a return on
    // every path.
    return Reply::json("null");
}

TestMetadataService::TestMetadataService()
{
    reset();
}

// Also serves as the constructor's setup, so a new service and a reset one start with the same
// tables. Both gates open first, because a request parked at one would otherwise go on waiting.
void TestMetadataService::reset()
{
    holdAafReadings(false);
    releaseHeld();
    m_server.clearRoutes();
    m_server.clearRequests();
    m_replyDelay.store(0);
    m_silent.store(false);
    m_server.route("*", "/*", [this](const Request &request) {
        // Checked before handle(), so a request that gets no answer changes no record and uses up
        // no scripted failure.
        if (m_silent.load())
            return Reply::stall();
        Reply reply = handle(request);
        // saveStore() locks m_mutex itself, so it runs here, after handle() has returned and let
        // go of it. Reads and refused requests leave the file alone.
        if (request.method != "GET" && reply.status < 300)
            saveStore();
        // Added to the delay the reply already has, so a scripted reply with 200 ms under a
        // general delay of 50 ms waits 250 ms.
        reply.delayMs += m_replyDelay.load();
        return reply;
    });
    QMutexLocker lock(&m_mutex);
    m_collections.clear();
    m_thumbnails.clear();
    m_aafs.clear();
    m_clipAafs.clear();
    m_aafReadings.clear();
    m_deleteErrors.clear();
    m_resourceBytes.clear();
    m_recordReplies.clear();
    m_uuidAssigned.clear();
    m_sequencesFiled = false;
    m_listFilters.clear();
    m_failures.clear();
    m_userTemplates.clear();
    m_userTemplatesSet = false;
    m_nextId = 1;
    // Collections not named here keep their id under "id". put() and POST both write the id
    // through idKey(), so the number in the record agrees with its key in the map.
    m_idKeys = {{QStringLiteral("log_entries"), QStringLiteral("log_entry_id")},
        {QStringLiteral("assets"), QStringLiteral("asset_id")}, {QStringLiteral("clips"), QStringLiteral("clip_id")},
        {QStringLiteral("captures"), QStringLiteral("capture_id")},
        {QStringLiteral("metadata"), QStringLiteral("metadata_id")},
        {QStringLiteral("assets/associations"), QStringLiteral("asset_collection_id")},
        {QStringLiteral("mediaspaces"), QStringLiteral("mediaspace_id")},
        {QStringLiteral("users"), QStringLiteral("user_id")}, {QStringLiteral("groups"), QStringLiteral("group_id")}};
    // Log entries and sequence markers carry their UUIDs under keys of their own, as the service's
    // records do: "GET /log_entries/<uuid>" finds the entry whose "log_entry_uuid" it is.
    m_uuidKeys = {{QStringLiteral("assets/associations"), QStringLiteral("asset_collection_uuid")},
        {QStringLiteral("metadata"), QStringLiteral("metadata_uuid")},
        {QStringLiteral("log_entries"), QStringLiteral("log_entry_uuid")},
        {QStringLiteral("sequence_markers"), QStringLiteral("sequence_marker_uuid")}};
    // The service's own lookups of one record by a query item.
    m_lookupKeys = {{QStringLiteral("users"), {qMakePair(QStringLiteral("username"), QStringLiteral("username"))}},
        {QStringLiteral("groups"), {qMakePair(QStringLiteral("groupname"), QStringLiteral("groupname"))}}};
}

void TestMetadataService::setUuidKey(const QString &collection, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_uuidKeys.insert(collection, key);
}

// Reads a path segment as a number first, then as a UUID. "12" gives 12 whether or not such a
// record exists; a word that is neither gives 0 with haveId false, which lets handle() treat the
// request as one for the whole collection. Reads m_collections without locking, so the caller must
// hold m_mutex.
int TestMetadataService::idOf(const QString &collection, const QString &segment, bool *haveId) const
{
    const int id = segment.toInt(haveId);
    if (*haveId)
        return id;
    const QUuid uuid(segment);
    if (uuid.isNull())
        return 0;
    const QString key = m_uuidKeys.value(collection, QStringLiteral("uuid"));
    const QMap<int, QVariantMap> records = m_collections.value(collection);
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // Compared as QUuid values, so braces and letter case make no difference.
        if (QUuid(it.value().value(key).toString()) == uuid) {
            *haveId = true;
            return it.key();
        }
    }
    // A UUID nobody holds still names an item: it is simply not there.
    *haveId = true;
    // Ids are handed out from 1 up, so -1 finds no record and handle() answers 404 instead of
    // listing the collection.
    return -1;
}

// Being in m_recordReplies is what makes a POST answer with the whole record; the stored bool only
// says whether a missing UUID is filled in. Passing false therefore still changes the reply.
void TestMetadataService::setPostAnswersRecord(const QString &collection, bool assignUuid)
{
    QMutexLocker lock(&m_mutex);
    m_recordReplies.insert(collection, assignUuid);
}

// Fills in a missing UUID but leaves the reply as it is: without setPostAnswersRecord() the POST
// still answers with the bare id.
void TestMetadataService::setPostAssignsUuid(const QString &collection)
{
    QMutexLocker lock(&m_mutex);
    m_uuidAssigned.insert(collection);
}

void TestMetadataService::setSequencesFiledInFolders(bool file)
{
    QMutexLocker lock(&m_mutex);
    m_sequencesFiled = file;
}

// Takes no lock: handle() calls it with m_mutex held. The entry draws its id from the same counter
// as other records, so a sequence created as 5 in folder 3 gets entry 6, and the next POST gives
// 7. A folder id of 0, or one that is not stored, files nothing.
void TestMetadataService::fileSequence(int sequenceId, int folderId)
{
    const QString folders = QStringLiteral("project_folders");
    if (folderId <= 0 || !m_collections.value(folders).contains(folderId))
        return;
    const QString entries = QStringLiteral("project_entries");
    const int entryId = m_nextId++;
    m_collections[entries].insert(entryId,
        {{idKey(entries), entryId}, {QStringLiteral("sequence_id"), sequenceId},
            {QStringLiteral("project_id"),
                m_collections.value(folders).value(folderId).value(QStringLiteral("project_id"))},
            {QStringLiteral("parent_folder_id"), folderId}});
}

// A lookup makes a GET answer with one record or 404, while addListFilter() narrows a list. When a
// query has both kinds of item, the lookup decides. An empty field means the record's key has the
// query item's name.
void TestMetadataService::addLookupKey(const QString &collection, const QString &queryItem, const QString &field)
{
    QMutexLocker lock(&m_mutex);
    m_lookupKeys[collection].append(qMakePair(queryItem, field.isEmpty() ? queryItem : field));
}

void TestMetadataService::addListFilter(const QString &collection, const QString &queryItem, const QString &field)
{
    QMutexLocker lock(&m_mutex);
    m_listFilters[collection].append(qMakePair(queryItem, field.isEmpty() ? queryItem : field));
}

void TestMetadataService::failNext(const QByteArray &method, const QString &pathPrefix, int status, int times)
{
    answerNext(method, pathPrefix, TestHttp::Reply::text(status, "failing as asked"), times);
}

// Entries are tried in the order they were added, and the first that matches and has uses left
// answers. With times 2, two matching requests get this reply and the third is handled normally,
// or by a later entry.
void TestMetadataService::answerNext(
    const QByteArray &method, const QString &pathPrefix, const TestHttp::Reply &reply, int times)
{
    QMutexLocker lock(&m_mutex);
    m_failures.append({method, pathPrefix, reply, times});
}

void TestMetadataService::setIdKey(const QString &collection, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_idKeys.insert(collection, key);
}

QString TestMetadataService::idKey(const QString &collection) const
{
    return m_idKeys.value(collection, QStringLiteral("id"));
}

TestMetadataService::~TestMetadataService()
{
    // The handlers run in the server's thread on the members below it: it ends before they go.
    holdAafReadings(false);
    // A handler parked at a gate could not return to the server's thread, so both gates open
    // before the server is stopped.
    releaseHeld();
    m_server.stop();
}

bool TestMetadataService::start()
{
    return m_server.start();
}

// Replaces a record already stored under the id, and overwrites any id the given fields carry.
void TestMetadataService::put(const QString &collection, int id, QVariantMap record)
{
    QMutexLocker lock(&m_mutex);
    record.insert(idKey(collection), id);
    m_collections[collection].insert(id, record);
    // Keeps ids given by POST clear of seeded ones: with the counter at 3, putting id 7 moves it
    // to 8, and putting id 2 afterwards leaves it at 8.
    m_nextId = qMax(m_nextId, id + 1);
}

// Gives a copy, so changing it does not change the store; an id not stored gives an empty map.
QVariantMap TestMetadataService::record(const QString &collection, int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_collections.value(collection).value(id);
}

// The error stays until reset(): each DELETE of this record reports it and keeps the record.
void TestMetadataService::setDeleteError(const QString &collection, int id, const QString &error)
{
    QMutexLocker lock(&m_mutex);
    m_deleteErrors.insert(qMakePair(collection, id), error);
}

int TestMetadataService::count(const QString &collection) const
{
    QMutexLocker lock(&m_mutex);
    return m_collections.value(collection).size();
}

QByteArray TestMetadataService::thumbnail(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_thumbnails.value(name);
}

void TestMetadataService::putThumbnail(const QString &name, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_thumbnails.insert(name, bytes);
}

QByteArray TestMetadataService::aaf(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_aafs.value(name);
}

int TestMetadataService::nextId() const
{
    QMutexLocker lock(&m_mutex);
    return m_nextId;
}

// True for an empty path or a file that does not exist yet, since there is nothing to load. False
// means the file could not be opened or held no "collections".
bool TestMetadataService::setStoreFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Set before the file is read, so later changes are saved to this path even when loading
    // fails.
    m_storeFile = path;
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QVariantMap stored = Util::qvariantFromByteArray(file.readAll()).toMap();
    const QVariantMap collections = stored.value(QStringLiteral("collections")).toMap();
    // Stored records are laid over those in memory: one with the same collection and id is
    // replaced, others stay.
    for (auto collection = collections.cbegin(); collection != collections.cend(); ++collection) {
        const QVariantMap records = collection.value().toMap();
        for (auto record = records.cbegin(); record != records.cend(); ++record)
            m_collections[collection.key()].insert(record.key().toInt(), record.value().toMap());
    }
    // The larger counter wins, so ids already given out in memory are not given again after
    // loading an older file.
    m_nextId = qMax(m_nextId, stored.value(QStringLiteral("next_id")).toInt());
    const QVariantMap pictures = stored.value(QStringLiteral("thumbnails")).toMap();
    for (auto picture = pictures.cbegin(); picture != pictures.cend(); ++picture)
        m_thumbnails.insert(picture.key(), picture.value().toByteArray());
    return stored.contains(QStringLiteral("collections"));
}

// Writes the records, the id counter and the pictures. AAF bytes, scripted replies and the key
// tables are not saved, so a test that loads the file must set those up again.
void TestMetadataService::saveStore()
{
    QMutexLocker lock(&m_mutex);
    if (m_storeFile.isEmpty())
        return;
    QVariantMap collections;
    for (auto collection = m_collections.cbegin(); collection != m_collections.cend(); ++collection) {
        QVariantMap records;
        for (auto record = collection.value().cbegin(); record != collection.value().cend(); ++record)
            records.insert(QString::number(record.key()), record.value());
        collections.insert(collection.key(), records);
    }
    QVariantMap pictures;
    for (auto picture = m_thumbnails.cbegin(); picture != m_thumbnails.cend(); ++picture)
        pictures.insert(picture.key(), picture.value());
    // QSaveFile writes to a temporary file and replaces the real one at commit(), so an
    // interrupted save leaves the earlier store whole.
    QSaveFile file(m_storeFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Util::qvariantToByteArray(QVariantMap {{QStringLiteral("collections"), collections},
            {QStringLiteral("next_id"), m_nextId}, {QStringLiteral("thumbnails"), pictures}}));
        file.commit();
    }
}

// The whole content of the file is the key: a reading is found only when the request body has
// exactly these bytes.
void TestMetadataService::addAafReading(const QByteArray &fileBytes, const QByteArray &readingJson)
{
    QMutexLocker lock(&m_mutex);
    m_aafReadings.insert(fileBytes, readingJson);
}

// The folder is a string literal defined for the build and joined to the pattern at compile time.
// A name without a readable file gives empty bytes.
QByteArray TestMetadataService::cannedAafReading(const QString &name)
{
    QFile file(QStringLiteral(ZUREDI_AAF_READINGS "/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Closes or opens a gate for all readings, unlike holdNext(), which catches a single request.
// Waiters are woken only on opening, as closing gives them nothing to recheck.
void TestMetadataService::holdAafReadings(bool hold)
{
    QMutexLocker lock(&m_holdMutex);
    m_holdReadings = hold;
    if (!hold)
        m_holdReleased.wakeAll();
}

// Lets a test wait until a request has really arrived at the closed gate before it acts. A reading
// that passes an open gate is counted up and down under one lock, so it is never seen here.
int TestMetadataService::aafReadingsWaiting() const
{
    QMutexLocker lock(&m_holdMutex);
    return m_readingsWaiting;
}

// There is one slot, so arming again before a request is caught replaces the earlier condition.
// With "GET", "/log_entries" and "clip_id", a plain list of entries passes and only one asked by
// clip is held. An empty query item matches any query.
void TestMetadataService::holdNext(const QByteArray &method, const QString &pathPrefix, const QString &queryItem)
{
    QMutexLocker lock(&m_holdMutex);
    m_hold.method = method;
    m_hold.pathPrefix = pathPrefix;
    m_hold.queryItem = queryItem;
    m_hold.armed = true;
}

// Frees the request being held and also disarms a hold that has caught nothing yet, so no later
// request runs into it.
void TestMetadataService::releaseHeld()
{
    QMutexLocker lock(&m_holdMutex);
    m_hold.armed = false;
    m_hold.waiting = false;
    m_holdReleased.wakeAll();
}

bool TestMetadataService::heldWaiting() const
{
    QMutexLocker lock(&m_holdMutex);
    return m_hold.waiting;
}

// The order of the stages matters: gates, scripted replies, AAF readings, the special handlers,
// pictures and AAF files, then the general collection rules. An earlier stage that answers keeps
// the later ones from seeing the request.
Reply TestMetadataService::handle(const Request &request)
{
    const bool aafReading = request.method == "GET" && request.path == QLatin1String("/aaf/");
    {
        // The gates come before m_mutex is taken, so while a request is parked the test can still
        // call put() or record(), and the request then sees those changes.
        QMutexLocker hold(&m_holdMutex);
        if (m_hold.armed && request.method == m_hold.method && request.path.startsWith(m_hold.pathPrefix)
            && (m_hold.queryItem.isEmpty() || request.queryItems().hasQueryItem(m_hold.queryItem))) {
            // Disarmed before waiting, so further requests that match pass through while this one
            // is held.
            m_hold.armed = false;
            m_hold.waiting = true;
            // Both gates share one wait condition, so opening either wakes the waiters of both.
            // The loop sends a waiter back to sleep until its own flag has cleared; wait() gives
            // up m_holdMutex meanwhile.
            while (m_hold.waiting)
                m_holdReleased.wait(&m_holdMutex);
        }
    }
    if (aafReading) {
        QMutexLocker hold(&m_holdMutex);
        ++m_readingsWaiting;
        while (m_holdReadings)
            m_holdReleased.wait(&m_holdMutex);
        --m_readingsWaiting;
    }
    QMutexLocker lock(&m_mutex);
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return Reply::text(404);
    // Comes before any record is touched, so a request failed on purpose leaves the store
    // unchanged. Used-up entries stay in the list and are skipped by their count of 0.
    for (Failure &failure : m_failures) {
        if (failure.times > 0 && failure.method == request.method && request.path.startsWith(failure.pathPrefix)) {
            --failure.times;
            return failure.reply;
        }
    }
    if (aafReading) {
        const auto reading = m_aafReadings.constFind(request.body);
        if (reading == m_aafReadings.cend())
            return Reply::text(500, "cannot read the AAF file");
        return Reply::json(reading.value());
    }
    Reply familyReply;
    // Each handler returns true when it has filled familyReply; the second is asked only if the
    // first declines, and a request declined by both goes on to the rules below.
    if (handleAssetChanges(request, segments, familyReply) || handleFamily(request, segments, familyReply))
        return familyReply;
    if (segments.first() == QLatin1String("thumbnail") && segments.size() == 3 && request.method == "POST") {
        const QString name = newResourceName(QStringLiteral(".png"));
        // The picture is kept and its name answered even when no record matches the path, so a
        // picture sent for an unknown id can still be fetched by name.
        m_thumbnails.insert(name, request.body);
        const QString owners = thumbnailOwnerCollection(segments.at(1));
        bool haveOwner = false;
        const int owner = owners.isEmpty() ? 0 : segments.at(2).toInt(&haveOwner);
        if (haveOwner && m_collections.value(owners).contains(owner)) {
            QVariantMap &record = m_collections[owners][owner];
            record.insert(thumbnailKey, name);
            record.insert(
                thumbnailPathKey, ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, name));
        }
        return Reply::json(JSON::VariantToJSON(name));
    }
    const bool clipAaf
        = segments.size() == 3 && segments.first() == QLatin1String("clips") && segments.at(2) == QLatin1String("aaf");
    // Takes "/clips/<id>/aaf" and "/aaf/<segment>". Only the first ties the file to a clip; a
    // second upload for that clip points it at the new name, and the older bytes stay under
    // theirs.
    if (request.method == "POST" && (clipAaf || (segments.size() == 2 && segments.first() == QLatin1String("aaf")))) {
        const QString name = newResourceName(QStringLiteral(".aaf"));
        m_aafs.insert(name, request.body);
        if (clipAaf)
            m_clipAafs.insert(segments.at(1).toInt(), name);
        return Reply::json(JSON::VariantToJSON(name));
    }
    if (request.method == "GET" && clipAaf) {
        const QString name = m_clipAafs.value(segments.at(1).toInt());
        if (name.isEmpty())
            return Reply::text(404, "no aaf");
        return Reply::text(200, m_aafs.value(name), "application/octet-stream");
    }
    // Collections whose names span two segments. "/assets/associations/5" is record 5 of
    // "assets/associations", with the id at index 2, while "/assets/5" is record 5 of "assets",
    // with the id at index 1.
    static const QStringList nested = {QStringLiteral("assets/associations"), QStringLiteral("mediaspaces/locations"),
        QStringLiteral("metadata/mappings")};
    int at = 1;
    QString collection = segments.first();
    if (segments.size() > 1 && nested.contains(collection + QLatin1Char('/') + segments.at(1))) {
        collection += QLatin1Char('/') + segments.at(1);
        at = 2;
    }
    // A reference, so the changes below reach the store. A collection not seen before is created
    // empty here, and a GET of it answers an empty list, not 404.
    auto &records = m_collections[collection];
    bool haveId = false;
    int id = segments.size() > at ? idOf(collection, segments.at(at), &haveId) : 0;
    // "/<collection>?uuid=<uuid>" names one record as "/<collection>/<uuid>" does.
    const QString uuidItem = request.queryItems().queryItemValue(QStringLiteral("uuid"), QUrl::FullyDecoded);
    if (!haveId && request.method == "GET" && !uuidItem.isEmpty())
        id = idOf(collection, uuidItem, &haveId);
    // "/<collection>?<item>=<value>" names the first record whose field holds the value.
    if (!haveId && request.method == "GET") {
        const QUrlQuery query = request.queryItems();
        for (const auto &lookup : m_lookupKeys.value(collection)) {
            if (!query.hasQueryItem(lookup.first))
                continue;
            const QString wanted = query.queryItemValue(lookup.first, QUrl::FullyDecoded);
            // Set before the search: once the item is in the query, a value nobody holds must end
            // as 404 through the id of -1, not as the full list.
            haveId = true;
            id = -1;
            for (auto it = records.cbegin(); it != records.cend(); ++it) {
                if (it.value().value(lookup.second).toString() == wanted) {
                    id = it.key();
                    break;
                }
            }
            break;
        }
    }
    if (request.method == "POST") {
        QVariantMap record = JSON::JSONToVariant(request.body).toMap();
        // "/sequences?source=<id>" clones the stored sequence under a new id.
        const QUrlQuery postQuery = request.queryItems();
        // The copy drops the source's UUID so that two sequences never share one, and its id is
        // overwritten below. The request body is ignored for a clone.
        if (collection == QLatin1String("sequences") && !haveId && postQuery.hasQueryItem(QStringLiteral("source"))) {
            const int source = postQuery.queryItemValue(QStringLiteral("source")).toInt();
            if (!records.contains(source))
                return Reply::text(404, "no such record");
            record = records.value(source);
            record.remove(m_uuidKeys.value(collection, QStringLiteral("uuid")));
        }
        dropPendingThumbnail(record);
        const int newId = m_nextId++;
        record.insert(idKey(collection), newId);
        const QString uuidKey = m_uuidKeys.value(collection, QStringLiteral("uuid"));
        // A valid UUID sent by the client is kept; a missing or malformed one reads as null and is
        // replaced.
        if ((m_recordReplies.value(collection) || m_uuidAssigned.contains(collection))
            && QUuid(record.value(uuidKey).toString()).isNull())
            record.insert(uuidKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
        records.insert(newId, record);
        // A record without a folder gives 0 here, which fileSequence() passes over.
        if (m_sequencesFiled && collection == QLatin1String("sequences"))
            fileSequence(newId, record.value(QStringLiteral("project_folder_id")).toInt());
        if (m_recordReplies.contains(collection))
            return answer(request, record);
        return Reply::json(QByteArray::number(newId));
    }
    if (!haveId) {
        if (request.method != "GET")
            return Reply::text(405);
        // "/<collection>?<item>=<value>" lists the records whose field holds the value.
        const QUrlQuery query = request.queryItems();
        QList<QPair<QString, QString>> filters;
        // Only filters whose item is in the query count, and a record must satisfy all of them as
        // well as answersQuery(). Values are compared as text, so a stored 5 matches "5".
        for (const auto &filter : m_listFilters.value(collection)) {
            if (query.hasQueryItem(filter.first))
                filters.append(qMakePair(filter.second, query.queryItemValue(filter.first, QUrl::FullyDecoded)));
        }
        QVariantList list;
        for (const QVariantMap &record : records) {
            bool wanted = answersQuery(collection, query, record);
            for (const auto &filter : filters)
                wanted = wanted && record.value(filter.first).toString() == filter.second;
            if (wanted)
                list.append(record);
        }
        return answer(request, list);
    }
    if (!records.contains(id))
        return Reply::text(404, "no such record");
    if (request.method == "GET")
        return answer(request, records.value(id));
    if (request.method == "PUT") {
        QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
        dropPendingThumbnail(changes);
        // Merges key by key: fields the body leaves out keep their stored values. A body that is
        // not a JSON object gives an empty map and changes nothing, yet still answers true.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            records[id].insert(it.key(), it.value());
        return Reply::json("true");
    }
    // The reply is keyed by the id: {"7": {}} when record 7 was removed, {"7": {"error": "..."}}
    // when an error was set for it and it stays. A client has to read the body to tell the two
    // apart.
    if (request.method == "DELETE") {
        QVariantMap item;
        const QString error = m_deleteErrors.value(qMakePair(collection, id));
        if (error.isEmpty())
            records.remove(id);
        else
            item.insert(QStringLiteral("error"), error);
        return Reply::json(JSON::VariantToJSON(QVariantMap {{QString::number(id), item}}));
    }
    return Reply::text(405);
}
