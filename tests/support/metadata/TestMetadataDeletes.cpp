// The stand-in metadata service's asset changes beside plain records: an online file location
// removed, a clip's proxy removed (the clip kept), a capture's log entries removed by source, an
// asset's events and a clip's virtual sub-clips. Called by handle() with the service's lock held.
#include "TestMetadataService.h"

#include "records/base/SystemData.h"
#include "util/json/JSON.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QUrlQuery>
#include <QUuid>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

const QString deletedLocations = QStringLiteral("files/deleted_locations");
const QString assetEvents = QStringLiteral("assets/events");

QString item(const Request &request, const QString &key)
{
    return request.queryItems().queryItemValue(key, QUrl::FullyDecoded);
}

Reply jsonOf(const QVariant &value)
{
    return Reply::json(JSON::VariantToJSON(value));
}

// What a DELETE answers: the item's map under its id, with "error" when it was not deleted.
Reply itemReply(int id, const QString &error = QString())
{
    QVariantMap result;
    if (!error.isEmpty())
        result.insert(QStringLiteral("error"), error);
    return jsonOf(QVariantMap {{QString::number(id), result}});
}

// The file ids a clip's essences name.
QList<int> clipFiles(const QVariantMap &clip)
{
    QList<int> files;
    for (const QString &key : {QStringLiteral("video"), QStringLiteral("audio")}) {
        for (const QVariant &essence : clip.value(key).toList()) {
            const int file = essence.toMap().value(QStringLiteral("file_id")).toInt();
            if (file > 0)
                files << file;
        }
    }
    return files;
}

// The places a record's location maps give for the file, wherever they are nested.
void placesOf(const QVariant &value, int fileId, QSet<int> &places, int depth = 0)
{
    if (depth > 6)
        return;
    if (value.type() == QVariant::List) {
        for (const QVariant &inner : value.toList())
            placesOf(inner, fileId, places, depth + 1);
        return;
    }
    if (value.type() != QVariant::Map)
        return;
    const QVariantMap map = value.toMap();
    if (map.contains(QStringLiteral("media_space_location_id"))
        && map.value(QStringLiteral("file_id"), fileId).toInt() == fileId)
        places.insert(map.value(QStringLiteral("media_space_location_id")).toInt());
    for (const QVariant &inner : map)
        placesOf(inner, fileId, places, depth + 1);
}

// Whether a record, or a map nested in it, names the asset.
bool namesAsset(const QVariant &value, int asset, int depth = 0)
{
    const QVariantMap map = value.toMap();
    if (map.value(QStringLiteral("asset_id")).toInt() == asset)
        return true;
    if (depth > 3)
        return false;
    for (const QVariant &inner : map) {
        if (inner.type() == QVariant::Map && namesAsset(inner, asset, depth + 1))
            return true;
    }
    return false;
}

const QStringList proxyKeys = {QStringLiteral("proxy_id"), QStringLiteral("proxy_filename"),
    QStringLiteral("proxy_path"), QStringLiteral("proxy_has_index_file")};

} // namespace

bool TestMetadataService::handleAssetChanges(const Request &request, const QStringList &segments, Reply &reply)
{
    const QString first = segments.first();
    const QByteArray method = request.method;

    // "DELETE /files/<id>?location_id=<place>": the file's online copy at that place goes (its
    // record stays while other places hold it); a file the service does not know, or a place
    // already gone, is refused in the item's map.
    if (first == QLatin1String("files") && segments.size() == 2 && method == "DELETE"
        && request.queryItems().hasQueryItem(QStringLiteral("location_id"))) {
        bool haveId = false;
        const int file = segments.at(1).toInt(&haveId);
        bool havePlace = false;
        const int place = item(request, QStringLiteral("location_id")).toInt(&havePlace);
        if (!haveId || file <= 0 || !havePlace || place <= 0) {
            reply = Reply::text(400, "file and location ids are needed");
            return true;
        }
        const QString error = m_deleteErrors.value(qMakePair(first, file));
        if (!error.isEmpty()) {
            reply = itemReply(file, error);
            return true;
        }
        bool known = m_collections.value(first).contains(file);
        QSet<int> places;
        if (known)
            placesOf(m_collections.value(first).value(file), file, places);
        for (const QVariantMap &clip : m_collections.value(QStringLiteral("clips"))) {
            if (clipFiles(clip).contains(file)) {
                known = true;
                placesOf(clip, file, places);
            }
        }
        if (!known) {
            reply = itemReply(file, QStringLiteral("file %1 not found").arg(file));
            return true;
        }
        // Where the records list the file's places, only those can go.
        bool placeGone = !places.isEmpty() && !places.contains(place);
        for (const QVariantMap &gone : m_collections.value(deletedLocations)) {
            placeGone = placeGone
                || (gone.value(QStringLiteral("file_id")).toInt() == file
                    && gone.value(QStringLiteral("location_id")).toInt() == place);
        }
        if (placeGone) {
            reply = itemReply(file, QStringLiteral("location %1 of file %2 not found").arg(place).arg(file));
            return true;
        }
        const int id = m_nextId++;
        m_collections[deletedLocations].insert(id,
            {{QStringLiteral("id"), id}, {QStringLiteral("file_id"), file}, {QStringLiteral("location_id"), place},
                {QStringLiteral("online"), item(request, QStringLiteral("online")) == QLatin1String("true")},
                {QStringLiteral("preserve"), item(request, QStringLiteral("preserve")) == QLatin1String("true")}});
        reply = itemReply(file);
        return true;
    }

    // "DELETE /clips/<id>?proxy=true&metadata=false": the clip's proxy goes, the clip stays.
    if (first == QLatin1String("clips") && segments.size() == 2 && method == "DELETE"
        && item(request, QStringLiteral("metadata")) == QLatin1String("false")) {
        bool haveId = false;
        const int clip = idOf(first, segments.at(1), &haveId);
        auto &clips = m_collections[first];
        if (!haveId || !clips.contains(clip)) {
            reply = Reply::text(404, "no such record");
            return true;
        }
        const QString error = m_deleteErrors.value(qMakePair(first, clip));
        if (!error.isEmpty()) {
            reply = itemReply(clip, error);
            return true;
        }
        if (item(request, QStringLiteral("proxy")) == QLatin1String("true")) {
            QVariantMap &record = clips[clip];
            const QVariant proxy = record.value(QStringLiteral("proxy_filename"));
            if (!proxy.isValid() || proxy.isNull() || proxy.toString().isEmpty()) {
                reply = itemReply(clip, QStringLiteral("clip %1 has no proxy").arg(clip));
                return true;
            }
            for (const QString &key : proxyKeys)
                record.remove(key);
        }
        reply = itemReply(clip);
        return true;
    }

    // "DELETE /captures/<id or uuid>/log_entries[?source=<names>]": the capture's entries of those
    // sources (all without the item; one stored without a source is the user's).
    if (first == QLatin1String("captures") && segments.size() == 3 && segments.at(2) == QLatin1String("log_entries")
        && method == "DELETE") {
        bool haveId = false;
        const int capture = idOf(first, segments.at(1), &haveId);
        if (!haveId || capture <= 0) {
            reply = Reply::text(404, "no such capture");
            return true;
        }
        const bool bySource = request.queryItems().hasQueryItem(QStringLiteral("source"));
        const QStringList sources = item(request, QStringLiteral("source")).split(QLatin1Char(','));
        auto &entries = m_collections[QStringLiteral("log_entries")];
        for (auto it = entries.begin(); it != entries.end();) {
            const bool ofCapture = it.value().value(QStringLiteral("capture_id")).toInt() == capture;
            const bool ofSource = !bySource
                || sources.contains(it.value().value(QStringLiteral("source"), QStringLiteral("user")).toString());
            if (ofCapture && ofSource)
                it = entries.erase(it);
            else
                ++it;
        }
        reply = Reply::json("true");
        return true;
    }

    // "/assets/<id>/events": POST records an event of a known asset and answers it as stored (its
    // id, UUID and, when it came without one, the time); GET lists the asset's events in order.
    if (first == QLatin1String("assets") && segments.size() == 3 && segments.at(2) == QLatin1String("events")
        && (method == "POST" || method == "GET")) {
        bool haveId = false;
        const int asset = segments.at(1).toInt(&haveId);
        bool known = haveId && asset > 0 && m_collections.value(first).contains(asset);
        for (const QVariantMap &clip : m_collections.value(QStringLiteral("clips"))) {
            if (!known && haveId && asset > 0)
                known = namesAsset(clip, asset);
        }
        if (!known) {
            reply = Reply::text(404, "no such asset");
            return true;
        }
        auto &events = m_collections[assetEvents];
        if (method == "GET") {
            QVariantList list;
            for (const QVariantMap &event : events) {
                if (event.value(QStringLiteral("asset_id")).toInt() == asset)
                    list.append(event);
            }
            reply = jsonOf(list);
            return true;
        }
        QVariantMap event = JSON::JSONToVariant(request.body).toMap();
        if (event.value(QStringLiteral("event_type")).toString().isEmpty()) {
            reply = Reply::text(400, "an event needs its type");
            return true;
        }
        const int id = m_nextId++;
        event.insert(QStringLiteral("event_id"), id);
        event.insert(QStringLiteral("asset_id"), asset);
        event.insert(QStringLiteral("event_uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (event.value(QStringLiteral("time")).toString().isEmpty())
            event.insert(QStringLiteral("time"), Qorm::SystemData::dateToStringOrNull(QDateTime::currentDateTimeUtc()));
        events.insert(id, event);
        reply = jsonOf(event);
        return true;
    }

    // "POST /clips/<id>/subclip": a virtual sub-clip of the clip, a clip record of its own that
    // names its virtual parent, which lists it; the new id answers as a bare number.
    if (first == QLatin1String("clips") && segments.size() == 3 && segments.at(2) == QLatin1String("subclip")
        && method == "POST") {
        bool haveId = false;
        const int parent = idOf(first, segments.at(1), &haveId);
        auto &clips = m_collections[first];
        if (!haveId || !clips.contains(parent)) {
            reply = Reply::text(404, "no such record");
            return true;
        }
        const QVariantMap body = JSON::JSONToVariant(request.body).toMap();
        if (body.value(QStringLiteral("clip_name")).toString().isEmpty()) {
            reply = Reply::text(400, "a subclip needs its name");
            return true;
        }
        const int id = m_nextId++;
        QVariantMap subClip = body;
        subClip.insert(idKey(first), id);
        subClip.insert(QStringLiteral("clipname"), body.value(QStringLiteral("clip_name")));
        subClip.insert(QStringLiteral("virtual_parent_clip_id"), parent);
        clips.insert(id, subClip);
        QVariantList children = clips[parent].value(QStringLiteral("virtual_child_clip_ids")).toList();
        children.append(id);
        clips[parent].insert(QStringLiteral("virtual_child_clip_ids"), children);
        reply = Reply::json(QByteArray::number(id));
        return true;
    }
    return false;
}
