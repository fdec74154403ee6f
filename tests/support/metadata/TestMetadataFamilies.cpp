// The stand-in metadata service's clip families: shared resources, clip proxy links and
// locations, comment threads, interchange files, capturing clips, image sequences, clip
// listings and default folders. Called by handle() with the service's lock held.
#include "TestMetadataService.h"

#include "util/json/JSON.h"

#include <QMutexLocker>
#include <QStringList>
#include <QUrlQuery>
#include <QUuid>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

// The slash keeps this key apart from the plain collections, which are looked up by a path's first
// segment. The links live here and not inside the clip records.
const QString proxyLinks = QStringLiteral("clips/proxy_links");

QString item(const Request &request, const QString &key)
{
    // Fully decoded, so a comma or space sent percent-encoded compares as itself. An absent item
    // gives an empty string, the same as one sent empty; hasItem() tells the two apart.
    return request.queryItems().queryItemValue(key, QUrl::FullyDecoded);
}

bool hasItem(const Request &request, const QString &key)
{
    return request.queryItems().hasQueryItem(key);
}

Reply jsonOf(const QVariant &value)
{
    return Reply::json(JSON::VariantToJSON(value));
}

bool isCommentKind(const QString &segment)
{
    return segment == QLatin1String("log_entries") || segment == QLatin1String("sequence_markers");
}

// Whether a clip holds an essence of the file: its "video" and "audio" essences name their "file_id".
bool clipHoldsFile(const QVariantMap &clip, int fileId)
{
    // A clip without one of the keys gives an empty list and is passed over. The first essence
    // with the file id settles it, so a file used for both picture and sound counts once.
    for (const QString &key : {QStringLiteral("video"), QStringLiteral("audio")}) {
        const QVariantList essences = clip.value(key).toList();
        for (const QVariant &essence : essences) {
            if (essence.toMap().value(QStringLiteral("file_id")).toInt() == fileId)
                return true;
        }
    }
    return false;
}

} // namespace

QByteArray TestMetadataService::sharedResourceBytes(int id) const
{
    // Takes the lock itself, since tests call it from outside a request; handleFamily() runs with
    // the lock already held and uses m_resourceBytes directly. An id without bytes gives an empty
    // array.
    QMutexLocker lock(&m_mutex);
    return m_resourceBytes.value(id);
}

// The length 4 is passed because a plain C string would end at the zero byte. Kind "aaf" with body
// "x" gives nine bytes: four of prefix, three of kind, a newline and the body. Tests can call this
// to work out the reply they expect.
QByteArray TestMetadataService::interchangeBytes(const QString &kind, const QByteArray &body)
{
    // A zero byte and the body itself: the client must pass the bytes on untouched.
    return QByteArray("AAF\0", 4) + kind.toUtf8() + '\n' + body;
}

// The flag is stored beside the list so that an empty list means the user has no templates, while
// a list never set means that all templates are shown.
void TestMetadataService::setUserTemplates(const QList<int> &ids)
{
    QMutexLocker lock(&m_mutex);
    m_userTemplates = ids;
    m_userTemplatesSet = true;
}

// Returns true once reply is filled, and false with reply untouched when the request is left to
// the common collection rules. The blocks run from top to bottom and the first match wins, so
// narrower forms have to stand before wider ones. segments must not be empty, as its first entry
// is read at once.
bool TestMetadataService::handleFamily(const Request &request, const QStringList &segments, Reply &reply)
{
    const QString first = segments.first();
    const QByteArray method = request.method;

    if (first == QLatin1String("custom_metadata_configurations") && segments.size() == 1 && method == "GET"
        && item(request, QStringLiteral("basic")) == QLatin1String("true")) {
        const QMap<int, QVariantMap> stored = m_collections.value(first);
        // "all=true" overrides the user's list, and so does a list that was never set.
        const bool all = item(request, QStringLiteral("all")) == QLatin1String("true") || !m_userTemplatesSet;
        QVariantList list;
        // All templates come in id order, the user's in the order they were given to
        // setUserTemplates().
        for (int id : all ? stored.keys() : m_userTemplates) {
            // The user's list may name a template that is not stored; it is left out of the
            // answer.
            if (!stored.contains(id))
                continue;
            QVariantMap basic;
            for (const QString &key : {QStringLiteral("configuration_id"), QStringLiteral("name"),
                     QStringLiteral("is_default"), QStringLiteral("is_enabled"), QStringLiteral("is_public")}) {
                // A key the record lacks stays out of the answer and is not sent as null.
                if (stored.value(id).contains(key))
                    basic.insert(key, stored.value(id).value(key));
            }
            list.append(basic);
        }
        reply = jsonOf(list);
        return true;
    }

    // "/projects?names=true": the names of every project, whoever asks.
    if (first == QLatin1String("projects") && segments.size() == 1 && method == "GET"
        && item(request, QStringLiteral("names")) == QLatin1String("true")) {
        QVariantList names;
        for (const QVariantMap &record : m_collections.value(first))
            names.append(record.value(QStringLiteral("name")));
        reply = jsonOf(names);
        return true;
    }

    // "/sequences/<id>/project_entries": the project entries that hold the sequence.
    if (first == QLatin1String("sequences") && segments.size() == 3 && method == "GET"
        && segments.at(2) == QLatin1String("project_entries")) {
        bool haveSequence = false;
        const int sequence = segments.at(1).toInt(&haveSequence);
        // An id that is not a number gets the same 404 as an unknown sequence, so an empty list in
        // the answer means a known sequence that no project holds.
        if (!haveSequence || !m_collections.value(first).contains(sequence)) {
            reply = Reply::text(404);
            return true;
        }
        QVariantList holders;
        for (const QVariantMap &record : m_collections.value(QStringLiteral("project_entries"))) {
            if (record.value(QStringLiteral("sequence_id")).toInt() == sequence)
                holders.append(record);
        }
        reply = jsonOf(holders);
        return true;
    }

    // "DELETE /projects/<id>?contents=true" empties the project of its folders and entries; the
    // project stays.
    if (first == QLatin1String("projects") && segments.size() == 2 && method == "DELETE"
        && item(request, QStringLiteral("contents")) == QLatin1String("true")) {
        bool haveProject = false;
        const int project = segments.at(1).toInt(&haveProject);
        if (!haveProject || !m_collections.value(first).contains(project)) {
            reply = Reply::text(404);
            return true;
        }
        for (const QString &collection : {QStringLiteral("project_folders"), QStringLiteral("project_entries")}) {
            auto &records = m_collections[collection];
            // erase() already gives the next record, so the iterator is moved on by hand just when
            // a record is kept. Doing both would skip records.
            for (auto it = records.begin(); it != records.end();) {
                if (it.value().value(QStringLiteral("project_id")).toInt() == project)
                    it = records.erase(it);
                else
                    ++it;
            }
        }
        reply = Reply::json("true");
        return true;
    }

    // A project's contents at one level: the folders of "project_folders" and the entries of
    // "project_entries" whose parent is the folder (-1 or none: the project's top level).
    if (first == QLatin1String("projects") && segments.size() == 2 && method == "GET"
        && item(request, QStringLiteral("contents")) == QLatin1String("true")
        && hasItem(request, QStringLiteral("folder_id"))) {
        bool haveProject = false;
        const int project = segments.at(1).toInt(&haveProject);
        if (!haveProject || !m_collections.value(first).contains(project)) {
            reply = Reply::text(404);
            return true;
        }
        const int folder = item(request, QStringLiteral("folder_id")).toInt();
        // A missing or null parent reads as -1, so "folder_id=-1" finds top-level records whether
        // they were stored with -1 or with no parent at all.
        const auto parentOf = [](const QVariantMap &record) {
            const QVariant parent = record.value(QStringLiteral("parent_folder_id"));
            return parent.isNull() ? -1 : parent.toInt();
        };
        // Both tests are needed: the top level is -1 in every project, so the parent alone would
        // mix the projects' records.
        const auto inLevel = [&](const QVariantMap &record) {
            return record.value(QStringLiteral("project_id")).toInt() == project && parentOf(record) == folder;
        };
        QVariantList list;
        // Folders come first, wrapped in a map under "folder", and entries follow as stored. The
        // wrapping lets a reader of the list tell the two apart.
        for (const QVariantMap &record : m_collections.value(QStringLiteral("project_folders"))) {
            if (inLevel(record))
                list.append(QVariantMap {{QStringLiteral("folder"), record}, {QStringLiteral("project_id"), project},
                    {QStringLiteral("parent_folder_id"), folder}});
        }
        for (const QVariantMap &record : m_collections.value(QStringLiteral("project_entries"))) {
            if (inLevel(record))
                list.append(record);
        }
        reply = jsonOf(list);
        return true;
    }

    if (first == QLatin1String("shared_resources")) {
        auto &resources = m_collections[first];
        // "/shared_resources/data" is a create whose body is the file itself, not a record. The
        // body is therefore not parsed as JSON, and the new record starts empty.
        const bool dataCreate = segments.size() == 2 && segments.at(1) == QLatin1String("data");
        if (method == "POST" && (segments.size() == 1 || dataCreate)) {
            QVariantMap record = dataCreate ? QVariantMap() : JSON::JSONToVariant(request.body).toMap();
            // Comments, proxy links and the other records made here draw on the same counter, so
            // their new ids do not repeat across collections.
            const int id = m_nextId++;
            record.insert(QStringLiteral("id"), id);
            // A UUID sent by the client is kept; one is made just when the record has none.
            if (!record.contains(QStringLiteral("uuid")))
                record.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
            if (dataCreate) {
                // The size is set together with the bytes, here and in the PUT below, so that the
                // record agrees with what sharedResourceBytes() returns.
                record.insert(QStringLiteral("filesize"), request.body.size());
                m_resourceBytes.insert(id, request.body);
            }
            resources.insert(id, record);
            reply = jsonOf(record);
            return true;
        }
        if (method == "PUT" && segments.size() == 3 && segments.at(2) == QLatin1String("data")) {
            const int id = segments.at(1).toInt();
            // New bytes need an existing record: this PUT replaces content and does not create a
            // resource.
            if (!resources.contains(id)) {
                reply = Reply::text(404, "no such record");
                return true;
            }
            m_resourceBytes.insert(id, request.body);
            resources[id].insert(QStringLiteral("filesize"), request.body.size());
            reply = jsonOf(resources.value(id));
            return true;
        }
        if (method == "GET" && segments.size() == 1 && (hasItem(request, "name") || hasItem(request, "type"))) {
            // With both items given, the name decides and the type is ignored. The comparison is
            // exact, and no match answers an empty list, not a 404.
            const QString key = hasItem(request, "name") ? QStringLiteral("name") : QStringLiteral("type");
            const QString wanted = item(request, key);
            QVariantList found;
            // qAsConst keeps the loop from detaching the shared map, as a range loop over a
            // non-const Qt container may do.
            for (const QVariantMap &record : qAsConst(resources)) {
                if (record.value(key).toString() == wanted)
                    found.append(record);
            }
            reply = jsonOf(found);
            return true;
        }
        return false; // by id: the common collection rules
    }

    if (first == QLatin1String("interchange") && segments.size() == 2 && method == "POST") {
        reply = Reply::text(200, interchangeBytes(segments.at(1), request.body), "application/octet-stream");
        return true;
    }

    if (first == QLatin1String("mediaspaces") && segments.size() == 3
        && segments.at(2) == QLatin1String("defaultDir")) {
        const QMap<int, QVariantMap> spaces = m_collections.value(first);
        const int id = segments.at(1).toInt();
        // Another method gets the same 404 as an unknown media space.
        if (method != "GET" || !spaces.contains(id)) {
            reply = Reply::text(404, "no such record");
            return true;
        }
        // The directory and the wrapper are joined by one slash: "clips" and "mxf" give
        // "clips/mxf". Without a wrapper the slash is left at the end.
        reply = jsonOf(spaces.value(id).value(QStringLiteral("default_dir")).toString() + QLatin1Char('/')
            + item(request, QStringLiteral("wrapper")));
        return true;
    }

    if (isCommentKind(first) && segments.size() >= 3 && segments.at(2) == QLatin1String("comments")) {
        // The two kinds keep separate collections, "log_entries/comments" and
        // "sequence_markers/comments", so a log entry and a marker with the same id do not share a
        // thread.
        auto &comments = m_collections[first + QStringLiteral("/comments")];
        const int entryId = segments.at(1).toInt();
        if (segments.size() == 3 && method == "POST") {
            QVariantMap comment = JSON::JSONToVariant(request.body).toMap();
            const int id = m_nextId++;
            comment.insert(QStringLiteral("comment_id"), id);
            // Set after the body is parsed, so the entry named in the path wins over one in the
            // body. This value ties the comment to its thread.
            comment.insert(QStringLiteral("entry_id"), entryId);
            comments.insert(id, comment);
            reply = Reply::text(200, QByteArray::number(id));
            return true;
        }
        if (segments.size() == 3 && method == "GET") {
            QVariantList thread;
            for (const QVariantMap &comment : qAsConst(comments)) {
                if (comment.value(QStringLiteral("entry_id")).toInt() == entryId)
                    thread.append(comment);
            }
            reply = jsonOf(thread);
            return true;
        }
        // A path that does not have exactly four segments is looked up as comment 0. This covers a
        // longer path and a thread path with a method other than POST or GET.
        const int commentId = segments.size() == 4 ? segments.at(3).toInt() : 0;
        // The comment must also belong to the entry in the path: comment 7 of entry 3, asked for
        // under entry 4, is a 404. The check comes before the method is looked at, so reading,
        // changing and removing share it.
        if (!comments.contains(commentId)
            || comments.value(commentId).value(QStringLiteral("entry_id")).toInt() != entryId) {
            reply = Reply::text(404, "no such comment");
            return true;
        }
        if (method == "GET") {
            reply = jsonOf(comments.value(commentId));
        } else if (method == "PUT") {
            const QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
            // A merge: keys that the body leaves out keep their stored values.
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                comments[commentId].insert(it.key(), it.value());
            reply = Reply::json("true");
        } else if (method == "DELETE") {
            comments.remove(commentId);
            reply = Reply::json("true");
        } else {
            reply = Reply::text(405);
        }
        return true;
    }
    if (isCommentKind(first) && segments.size() == 2 && method == "GET"
        && item(request, QStringLiteral("include_comments")) == QLatin1String("true")) {
        const int entryId = segments.at(1).toInt();
        const auto records = m_collections.value(first);
        if (!records.contains(entryId)) {
            reply = Reply::text(404, "no such record");
            return true;
        }
        // The thread is gathered anew at every read, so the stored entry needs no update when a
        // comment comes or goes.
        QVariantList thread;
        for (const QVariantMap &comment : m_collections.value(first + QStringLiteral("/comments"))) {
            if (comment.value(QStringLiteral("entry_id")).toInt() == entryId)
                thread.append(comment);
        }
        // A copy, so the comments go into the answer and not into the stored entry.
        QVariantMap entry = records.value(entryId);
        entry.insert(QStringLiteral("comments"), thread);
        reply = jsonOf(entry);
        return true;
    }

    // A clip's metadata lives in the clip: a PUT of "/metadata/<uuid>" that names the metadata
    // of a stored clip merges the body into the clip's "metadata" map and answers that map.
    if (first == QLatin1String("metadata") && segments.size() == 2 && method == "PUT") {
        const QString uuid = QUuid(segments.at(1)).toString(QUuid::WithoutBraces);
        // The loop takes the clips by reference, because the merged map is written back into the
        // stored clip.
        for (QVariantMap &clip : m_collections[QStringLiteral("clips")]) {
            QVariantMap metaData = clip.value(QStringLiteral("metadata")).toMap();
            // Both sides are compared as UUIDs and not as text, so braces or upper-case letters
            // make no difference.
            if (uuid.isEmpty() || QUuid(metaData.value(QStringLiteral("metadata_uuid")).toString()) != QUuid(uuid))
                continue;
            const QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
                metaData.insert(it.key(), it.value());
            // metaData is a copy of the clip's map, so without this line the changes would reach
            // the answer but not the clip. When no clip matches, the request falls through to the
            // common rules.
            clip.insert(QStringLiteral("metadata"), metaData);
            reply = jsonOf(metaData);
            return true;
        }
    }

    // So does its asset record: a PUT of "/assets/<id>" with no asset record of its own merges
    // the body into the "asset" map of the stored clip of that asset (custom values key by key)
    // and answers that map.
    if (first == QLatin1String("assets") && segments.size() == 2 && method == "PUT"
        && !m_collections.value(first).contains(segments.at(1).toInt())) {
        const int assetId = segments.at(1).toInt();
        for (QVariantMap &clip : m_collections[QStringLiteral("clips")]) {
            QVariantMap asset = clip.value(QStringLiteral("asset")).toMap();
            // A clip without an asset reads as asset 0, so ids of 0 and below are kept from
            // matching.
            if (assetId <= 0 || asset.value(QStringLiteral("asset_id")).toInt() != assetId)
                continue;
            const QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                // Maps are merged one level deep, and just when both sides are maps. Stored values
                // a=1, b=2 with b=3 given become a=1, b=3. Any other value replaces the stored one
                // whole.
                if (it.value().type() == QVariant::Map && asset.value(it.key()).type() == QVariant::Map) {
                    QVariantMap merged = asset.value(it.key()).toMap();
                    const QVariantMap given = it.value().toMap();
                    for (auto value = given.constBegin(); value != given.constEnd(); ++value)
                        merged.insert(value.key(), value.value());
                    asset.insert(it.key(), merged);
                } else {
                    asset.insert(it.key(), it.value());
                }
            }
            // The id stays the one the path names.
            asset.insert(QStringLiteral("asset_id"), assetId);
            clip.insert(QStringLiteral("asset"), asset);
            reply = jsonOf(asset);
            return true;
        }
    }

    if (first != QLatin1String("clips"))
        return false;
    // From here on the request is for clips, and the changes below go straight into the stored
    // collection.
    auto &clips = m_collections[first];

    if (segments.size() == 1 && method == "GET") {
        if (hasItem(request, QStringLiteral("offset"))) {
            const int offset = item(request, QStringLiteral("offset")).toInt();
            const int limit = item(request, QStringLiteral("limit")).toInt();
            QVariantList ids;
            // The map's keys come in ascending order, which keeps pages stable between requests.
            // With clips 1, 2, 5 and 9, offset 2 and limit 2 give 5 and 9. A negative offset
            // counts as 0, and a missing limit reads as 0 and gives an empty page.
            const QList<int> all = clips.keys();
            for (int i = qMax(0, offset); i < all.size() && ids.size() < limit; ++i)
                ids.append(all.at(i));
            reply = jsonOf(ids);
            return true;
        }
        if (hasItem(request, QStringLiteral("file_id"))) {
            const int fileId = item(request, QStringLiteral("file_id")).toInt();
            // Answers a single record and not a list: where several clips hold the file, the one
            // with the lowest id is given.
            for (const QVariantMap &clip : qAsConst(clips)) {
                if (clipHoldsFile(clip, fileId)) {
                    reply = jsonOf(clip);
                    return true;
                }
            }
            reply = Reply::text(404, "no clip holds that file");
            return true;
        }
        if (hasItem(request, QStringLiteral("master_mob_ids"))) {
            const QStringList wanted = item(request, QStringLiteral("master_mob_ids")).split(QLatin1Char(','));
            QVariantList found;
            // Found clips come in id order, not in the order asked for, and an id that no clip has
            // is simply absent from the answer.
            for (const QVariantMap &clip : qAsConst(clips)) {
                if (wanted.contains(clip.value(QStringLiteral("master_mob_id")).toString()))
                    found.append(clip);
            }
            reply = jsonOf(found);
            return true;
        }
        // A listing with none of these items is left to the common rules.
        return false;
    }

    // Tested before the second segment is read as a clip id. A PUT is acknowledged without
    // anything being stored.
    if (segments.size() == 2 && segments.at(1) == QLatin1String("status")) {
        reply = method == "PUT" ? Reply::json("true") : Reply::text(405);
        return true;
    }

    if (segments.size() < 3)
        return false;
    const int clipId = segments.at(1).toInt();
    const QString part = segments.at(2);
    if (part == QLatin1String("image_sequence") && method == "PUT") {
        if (!clips.contains(clipId)) {
            reply = Reply::text(404, "no such record");
            return true;
        }
        QVariantList names = clips.value(clipId).value(QStringLiteral("image_sequence")).toList();
        // The start is held between 0 and the number of stored names, so one past the end appends
        // and a missing one replaces the whole list.
        const int start = qBound(0, item(request, QStringLiteral("start")).toInt(), names.size());
        // Names from the start onwards are dropped, not just overwritten: a, b, c with start 1 and
        // x given become a, x. A client can thus send a long sequence in parts, each starting
        // where the last ended.
        names = names.mid(0, start) + JSON::JSONToVariant(request.body).toList();
        clips[clipId].insert(QStringLiteral("image_sequence"), names);
        reply = Reply::json("true");
        return true;
    }
    if (part == QLatin1String("proxy_links")) {
        auto &links = m_collections[proxyLinks];
        const bool narrowed = hasItem(request, QStringLiteral("media_space_name"));
        const QString spaceName = item(request, QStringLiteral("media_space_name"));
        // GET and DELETE share this test, so a DELETE removes just the links that a GET with the
        // same items lists. Without "media_space_name", the clip's links in every media space
        // match.
        const auto matches = [&](const QVariantMap &link) {
            return link.value(QStringLiteral("clip_id")).toInt() == clipId
                && (!narrowed || link.value(QStringLiteral("mediaspace")).toString() == spaceName);
        };
        if (method == "POST") {
            QVariantMap link = JSON::JSONToVariant(request.body).toMap();
            // The clip in the path wins over one named in the body. The links are found again by
            // this value.
            link.insert(QStringLiteral("clip_id"), clipId);
            const int id = m_nextId++;
            links.insert(id, link);
            reply = Reply::json(QByteArray::number(id));
        } else if (method == "GET") {
            QVariantList found;
            for (const QVariantMap &link : qAsConst(links)) {
                if (matches(link))
                    found.append(link);
            }
            reply = jsonOf(found);
        } else if (method == "DELETE") {
            for (auto it = links.begin(); it != links.end();)
                it = matches(it.value()) ? links.erase(it) : it + 1;
            reply = Reply::json("true");
        } else {
            reply = Reply::text(405);
        }
        return true;
    }
    if (part == QLatin1String("locations") && method == "GET") {
        if (!clips.contains(clipId)) {
            reply = Reply::text(404, "no such record");
            return true;
        }
        QVariantList found;
        // The links are listed as stored, whatever their media space, so a POST to "proxy_links"
        // shows up here at once. The online list in the answer is always empty.
        for (const QVariantMap &link : m_collections.value(proxyLinks)) {
            if (link.value(QStringLiteral("clip_id")).toInt() == clipId)
                found.append(link);
        }
        reply = jsonOf(QVariantMap {{QStringLiteral("clip_id"), clipId},
            {QStringLiteral("clipname"), clips.value(clipId).value(QStringLiteral("clipname"))},
            {QStringLiteral("online_locations"), QVariantList()}, {QStringLiteral("proxy_locations"), found}});
        return true;
    }
    // Other parts of a clip's path, and other methods on the parts above that test for one, go
    // back to the caller unanswered.
    return false;
}
