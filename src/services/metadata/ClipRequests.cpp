#include "media/streams/ProxyQuality.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/ingest/SubClipData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

#include <QImage>

namespace Metadata {

Qorm::CaptureData JSONClient::getCapture(const int &id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getCapture", id))
        return Qorm::CaptureData();
    return Requests::getOne<Qorm::CaptureData>(*this, scope, QStringLiteral("/captures/%1").arg(id), QString());
}

Qorm::CaptureData JSONClient::getCapture(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "getCapture", uuid))
        return Qorm::CaptureData();
    return Requests::getOne<Qorm::CaptureData>(
        *this, scope, QStringLiteral("/captures/%1").arg(uuidToStrippedString(uuid)), QString());
}

namespace {

// The clips whose ids the path lists, each fetched on its own; the invalid ones are left out.
QList<Qorm::ClipData> clipsListedAt(
    JSONClient &client, const char *call, int captureId, const QString &path, int chunkGroupId = 1)
{
    QList<int> ids;
    {
        Util::JSONClientLastError scope(&client);
        if (!Requests::storedId(scope, call, captureId) || !Requests::storedId(scope, call, chunkGroupId))
            return {};
        QByteArray reply;
        if (!client.doGet(path, scope, reply))
            return {};
        ids = Requests::idsFromReply(reply, scope, "clips");
    }
    QList<Qorm::ClipData> clips;
    for (const int id : qAsConst(ids)) {
        const Qorm::ClipData clip = client.getClip(id);
        if (clip.isValid())
            clips.append(clip);
    }
    return clips;
}

} // namespace

QList<Qorm::ClipData> JSONClient::getCaptureClips(const int &captureId)
{
    return clipsListedAt(*this, "getCaptureClips", captureId, QStringLiteral("/captures/%1/clips").arg(captureId));
}

QList<Qorm::CaptureData> JSONClient::getCaptureGroups(const int &captureId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getCaptureGroups", captureId))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/captures/%1/groups").arg(captureId), scope, reply))
        return {};
    return Requests::capturesFromReply(reply, scope);
}

QList<Qorm::ChunkGroupData> JSONClient::getChunkGroups(const int &captureId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("getChunkGroups:"), captureId);
    if (!Requests::storedId(scope, "getChunkGroups", captureId))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/captures/%1/groups").arg(captureId), scope, reply))
        return {};
    QList<Qorm::ChunkGroupData> groups;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::listReply(reply, value, scope, "chunk groups"))
        return {};
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        Qorm::ChunkGroupData group;
        if (group.fromJSON(element))
            groups.append(group);
    }
    return groups;
}

QList<Qorm::ClipData> JSONClient::getChunkGroupClips(const int &captureId, const int &chunkGroupId)
{
    return clipsListedAt(*this, "getChunkGroupClips", captureId,
        QStringLiteral("/captures/%1/groups/%2").arg(captureId).arg(chunkGroupId), chunkGroupId);
}

bool JSONClient::createCapture(Qorm::CaptureData &capture, bool captureOnly)
{
    Util::JSONClientLastError scope(this);
    QString path = QStringLiteral("/captures");
    if (captureOnly)
        path += QStringLiteral("?createcaptureonly=true");
    QByteArray reply;
    if (!doPost(path, scope, Requests::body(capture, 0), reply))
        return false;
    // As every create: only an id above 0 in the reply counts, not one the record held before.
    Qorm::CaptureData stored = capture;
    stored.setCaptureID(-1);
    if (!stored.fromJSON(JSON::JSONToVariant(reply)) || stored.captureID() <= 0) {
        scope.set(QStringLiteral("Invalid id in reply"));
        return false;
    }
    capture = stored;
    return true;
}

bool JSONClient::updateCaptureData(Qorm::CaptureData &capture)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "updateCaptureData", capture.recordingID()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateCaptureData:"),
        QStringLiteral("/captures/%1").arg(uuidToStrippedString(capture.recordingID())), capture);
}

bool JSONClient::deleteCapture(const int &id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteCapture", id))
        return false;
    return Requests::remove(
        *this, scope, QStringLiteral("API::deleteCapture:"), QStringLiteral("/captures/%1").arg(id));
}

bool JSONClient::deleteCapture(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteCapture", uuid))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteCapture:"),
        QStringLiteral("/captures/%1").arg(uuidToStrippedString(uuid)));
}

bool JSONClient::deleteCapture(const Qorm::CaptureData &capture)
{
    return deleteCapture(capture.captureID());
}

Qorm::ClipData JSONClient::getClip(int id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::ClipData>(
        *this, scope, QStringLiteral("API::getClip:"), QStringLiteral("/clips"), id, dataStreamType());
}

Qorm::ClipData JSONClient::getClip(const QUuid &assetUuid)
{
    Qorm::AssetData asset;
    getAssetHelper(assetUuid, 0, asset, false);
    if (asset.isValid() && asset.assetType() == Qorm::ClipAssetType && asset.clipID() > 0)
        return getClip(asset.clipID());
    return Qorm::ClipData();
}

bool JSONClient::doesClipExist(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "doesClipExist", id))
        return false;
    QByteArray reply;
    return doGet(QStringLiteral("/clips/%1?checkexists=true").arg(id), scope, reply);
}

bool JSONClient::doesClipExist(const QUuid &assetUuid)
{
    return doesAssetExist(assetUuid);
}

bool JSONClient::doesClipProxyExist(int id, const Media::ProxyType &type)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "doesClipProxyExist", id))
        return false;
    QByteArray reply;
    return doGet(QStringLiteral("/clips/%1?checkproxytypeexists=%2").arg(id).arg(Media::stringFromProxyType(type)),
        scope, reply);
}

QVariant JSONClient::getClipProxyDetails(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getClipProxyDetails", id))
        return QVariant();
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips/%1?proxy_details=true").arg(id), scope, reply))
        return QVariant();
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::recordReply(reply, value, scope, Requests::RecordWords<Qorm::ClipData>::one))
        return QVariant();
    return value.toMap().value(QStringLiteral("proxy_details"));
}

QImage JSONClient::getClipThumbnail(int id, int frame)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getClipThumbnail", id))
        return QImage();
    scope.setReplyKind(Util::ReplyKind::Image);
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips/%1/thumbnail?frame=%2").arg(id).arg(frame), scope, reply))
        return QImage();
    return Requests::pictureFromReply(reply, scope, Requests::metadataService());
}

QList<Qorm::TimelineThumbnailData> JSONClient::getClipTimelineThumbnails(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getClipTimelineThumbnails", id))
        return {};
    return Requests::getList<Qorm::TimelineThumbnailData>(
        *this, scope, QStringLiteral("/clips/%1/timeline_thumbnails").arg(id), QString());
}

int JSONClient::createClip(const Qorm::ClipData &clip)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/clips"), clip);
}

int JSONClient::createVirtualSubClip(int parentId, const Qorm::SubClipData &subClip)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "createVirtualSubClip", parentId))
        return -1;
    QByteArray reply;
    if (!doPost(QStringLiteral("/clips/%1/subclip").arg(parentId), scope, JSON::VariantToJSON(subClip.toJSON()), reply))
        return -1;
    return Requests::newIdFromReply(scope, reply);
}

bool JSONClient::createClipToParentClipLink(int id, int parentId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "createClipToParentClipLink", id)
        || !Requests::storedId(scope, "createClipToParentClipLink", parentId))
        return false;
    QByteArray reply;
    return doPost(QStringLiteral("/clips/%1/parent_clip/%2").arg(id).arg(parentId), scope, QByteArray(), reply);
}

bool JSONClient::updateClipToParentClipLink(int id, int parentId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateClipToParentClipLink", id)
        || !Requests::storedId(scope, "updateClipToParentClipLink", parentId))
        return false;
    return doPut(QStringLiteral("/clips/%1/parent_clip/%2").arg(id).arg(parentId), scope, QByteArray());
}

bool JSONClient::deleteClipToParentClipLink(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteClipToParentClipLink", id))
        return false;
    return Requests::remove(*this, scope, QString(), QStringLiteral("/clips/%1/parent_clip").arg(id));
}

namespace {

// The item DELETE of a clip; an id that names no stored clip sends nothing.
bool deleteClipAt(JSONClient &client, const QString &label, const QString &path, const char *call, int id)
{
    Util::JSONClientLastError scope(&client);
    Requests::logLabel(client, label);
    if (!Requests::storedId(scope, call, id))
        return false;
    return client.deleteItem(path, scope);
}

bool deleteClipAt(JSONClient &client, const QString &label, const QString &path, const QUuid &uuid)
{
    Util::JSONClientLastError scope(&client);
    Requests::logLabel(client, label);
    if (!Requests::storedUuid(scope, "deleteClip", uuid))
        return false;
    return client.deleteItem(path, scope);
}

} // namespace

bool JSONClient::deleteClip(int id, bool all)
{
    return deleteClipAt(*this, QStringLiteral("API::deleteClip:"),
        QStringLiteral("/clips/%1").arg(id) + Requests::allSuffix(all), "deleteClip", id);
}

bool JSONClient::deleteClip(const QUuid &uuid, bool all)
{
    return deleteClipAt(*this, QStringLiteral("API::deleteClip:"),
        QStringLiteral("/clips/") + uuidToStrippedString(uuid) + Requests::allSuffix(all), uuid);
}

bool JSONClient::deleteClip(const Qorm::ClipData &clip, bool all)
{
    return deleteClip(clip.clipID(), all);
}

bool JSONClient::deleteClip(int id, QFlags<DeleteOption> options)
{
    return deleteClipAt(*this, QStringLiteral("API::deleteClip:"),
        QStringLiteral("/clips/%1").arg(id) + Requests::querySuffix(buildDeleteQueryParameters(options)), "deleteClip",
        id);
}

bool JSONClient::deleteClip(const Qorm::ClipData &clip, QFlags<DeleteOption> options)
{
    return deleteClip(clip.clipID(), options);
}

bool JSONClient::deleteClipProxy(int id)
{
    return deleteClipAt(*this, QStringLiteral("API::deleteClipProxy:"),
        QStringLiteral("/clips/%1?proxy=true&metadata=false").arg(id), "deleteClipProxy", id);
}

bool JSONClient::createClipMetaData(Qorm::ClipMetaData &metaData)
{
    return Requests::create<Qorm::ClipMetaData>(
        *this, QStringLiteral("API::createClipMetaData:"), QStringLiteral("/metadata/"), metaData,
        [](Qorm::ClipMetaData &stored, int id) { stored.setMetaDataID(id); },
        [this](int id) { return getClipMetaData(id); });
}

Qorm::ClipMetaData JSONClient::getClipMetaData(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getClipMetaData:"));
    Qorm::ClipMetaData metaData;
    if (id <= 0)
        return metaData;
    QByteArray reply;
    if (!doGet(QStringLiteral("/metadata/%1").arg(id), scope, reply))
        return metaData;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::recordReply(reply, value, scope, Requests::RecordWords<Qorm::ClipMetaData>::one))
        return metaData;
    if (metaData.fromJSON(value))
        metaData.clearDirty();
    return metaData;
}

bool JSONClient::updateClipMetaData(Qorm::ClipMetaData &metaData)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "updateClipMetaData", metaData.uuid()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateClipMetaData:"),
        QStringLiteral("/metadata/%1").arg(uuidToStrippedString(metaData.uuid())), metaData);
}

bool JSONClient::deleteClipMetaData(Qorm::ClipMetaData &metaData)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteClipMetaData", metaData.metaDataID()))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteClipMetaData:"),
        QStringLiteral("/metadata/%1").arg(metaData.metaDataID()));
}

} // namespace Metadata
