#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/LocationData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

#include <QImage>

namespace Metadata {

bool JSONClient::getAssetHelper(const QUuid &uuid, int id, Qorm::AssetData &asset, bool checkExists)
{
    QString path;
    if (id > 0)
        path = QStringLiteral("/assets/%1").arg(id);
    else if (uuid.isNull())
        return false;
    else
        path = QStringLiteral("/assets/") + uuidToStrippedString(uuid);
    Util::JSONClientLastError scope(this);
    if (checkExists) {
        QByteArray reply;
        return doGet(path + QStringLiteral("?checkexists=true"), scope, reply);
    }
    asset = Requests::getOne<Qorm::AssetData>(*this, scope, path, dataStreamType());
    return true;
}

Qorm::AssetData JSONClient::getAsset(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    Qorm::AssetData asset;
    getAssetHelper(uuid, 0, asset, false);
    return asset;
}

Qorm::AssetData JSONClient::getAsset(int id)
{
    Util::JSONClientLastError scope(this);
    Qorm::AssetData asset;
    if (id > 0)
        getAssetHelper(QUuid(), id, asset, false);
    return asset;
}

bool JSONClient::getAsset(int id, const QUrlQuery &query, QByteArray &reply)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getAsset", id))
        return false;
    return doGet(QStringLiteral("/assets/%1").arg(id) + Requests::querySuffix(query), scope, reply);
}

bool JSONClient::doesAssetExist(int id)
{
    Util::JSONClientLastError scope(this);
    Qorm::AssetData unused;
    return id > 0 && getAssetHelper(QUuid(), id, unused, true);
}

bool JSONClient::doesAssetExist(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    Qorm::AssetData unused;
    return getAssetHelper(uuid, 0, unused, true);
}

int JSONClient::createAsset(const Qorm::AssetData &asset)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/assets"), asset);
}

bool JSONClient::createAssetEx(Qorm::AssetData &asset)
{
    const bool created = Requests::create<Qorm::AssetData>(
        *this, QString(), QStringLiteral("/assets"), asset,
        [](Qorm::AssetData &stored, int id) { stored.setAssetID(id); },
        [this](int id) {
            Qorm::AssetData stored;
            getAssetHelper(QUuid(), id, stored, false);
            return stored;
        });
    return created && asset.isValid();
}

bool JSONClient::updateAsset(Qorm::AssetData &asset)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "updateAsset", asset.uuid()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateAsset:"),
        QStringLiteral("/assets/%1").arg(uuidToStrippedString(asset.uuid())), asset);
}

bool JSONClient::updateAssetData(Qorm::AssetData &asset)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateAssetData:"), asset.assetID());
    if (asset.assetID() <= 0) {
        scope.set(QStringLiteral("invalid asset id %1").arg(asset.assetID()));
        return false;
    }
    bool uploadFailed = false;
    if (asset.isDirty(Qorm::AssetThumbnail)) {
        if (!asset.thumbnail().isNull()) {
            const QString thumbnail = setThumbnail(ThumbnailAsset, asset.assetID(), asset.thumbnail());
            uploadFailed = thumbnail.isEmpty();
            if (!uploadFailed)
                asset.setThumbnailID(thumbnail);
            // The picture goes up on its own; the PUT does not carry its id.
            asset.clearDirty(Qorm::AssetThumbnail);
        }
        if (!asset.isDirty()) {
            // Without a stored picture the mark stays, so the next update uploads it again.
            if (uploadFailed)
                asset.markDirty(Qorm::AssetThumbnail);
            return !uploadFailed;
        }
    }
    QByteArray reply;
    const bool sent
        = doPut(QStringLiteral("/assets/%1").arg(asset.assetID()), scope, Requests::body(asset, 1), reply, QString());
    if (sent)
        asset.clearDirty();
    if (uploadFailed)
        asset.markDirty(Qorm::AssetThumbnail);
    return sent;
}

bool JSONClient::deleteAsset(const Qorm::AssetData &asset)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteAsset", asset.assetID()))
        return false;
    return Requests::remove(*this, scope, QString(), QStringLiteral("/assets/%1").arg(asset.assetID()));
}

bool JSONClient::createAssetEvent(Qorm::AssetEventData &event)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "createAssetEvent", event.assetID()))
        return false;
    QByteArray reply;
    if (!doPost(QStringLiteral("/assets/%1/events").arg(event.assetID()), scope, JSON::VariantToJSON(event.toJSON(0)),
            reply))
        return false;
    return Requests::takeStoredRecord(scope, reply, event, Qorm::AssetEventData());
}

bool JSONClient::addAssetEvent(int assetId, Qorm::AssetEventData &event)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::addAssetEvent:"));
    if (!Requests::storedId(scope, "addAssetEvent", assetId))
        return false;
    QByteArray reply;
    if (!doPost(QStringLiteral("/assets/%1/events").arg(assetId), scope, JSON::VariantToJSON(event.toJSON(0)), reply))
        return false;
    return Requests::takeStoredRecord(scope, reply, event, event);
}

QList<Qorm::AssetEventData> JSONClient::getAssetEvents(int assetId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getAssetEvents:"));
    if (!Requests::storedId(scope, "getAssetEvents", assetId))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/assets/%1/events").arg(assetId), scope, reply))
        return {};
    return Requests::assetEventsFromReply(reply, scope);
}

bool JSONClient::createAssetAssociation(Qorm::AssetCollectionData &association)
{
    Util::JSONClientLastError scope(this);
    // The marks the reply's fields got stay, so that the next update sends them again.
    return Requests::createWithRecordReply(*this, scope, QStringLiteral("API::addAssetAssociation:"),
        QStringLiteral("/assets/associations"), association, 0, true);
}

bool JSONClient::updateAssetAssociation(Qorm::AssetCollectionData &association)
{
    Util::JSONClientLastError scope(this);
    const QString label = QStringLiteral("API::updateAssetAssociation:");
    Requests::logLabel(*this, label);
    if (!Requests::storedId(scope, "updateAssetAssociation", association.id()))
        return false;
    return Requests::update(
        *this, scope, label, QStringLiteral("/assets/associations/%1").arg(association.id()), association);
}

Qorm::AssetCollectionData JSONClient::getAssetAssociation(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getAssetAssociation:"));
    if (!Requests::storedId(scope, "getAssetAssociation", id))
        return Qorm::AssetCollectionData();
    return Requests::getOne<Qorm::AssetCollectionData>(
        *this, scope, QStringLiteral("/assets/associations/%1").arg(id), QString());
}

Qorm::AssetCollectionData JSONClient::getAssetAssociation(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getAssetAssociation:"));
    if (!Requests::storedUuid(scope, "getAssetAssociation", uuid))
        return Qorm::AssetCollectionData();
    return Requests::getOne<Qorm::AssetCollectionData>(
        *this, scope, QStringLiteral("/assets/associations/%1").arg(uuidToStrippedString(uuid)), QString());
}

namespace {

QList<int> getIds(
    JSONClient &client, const char *call, int id, const QString &label, const QString &path, const char *what)
{
    Util::JSONClientLastError scope(&client);
    Requests::logLabel(client, label);
    if (!Requests::storedId(scope, call, id))
        return {};
    QByteArray reply;
    if (!client.doGet(path, scope, reply))
        return {};
    return Requests::idsFromReply(reply, scope, what);
}

} // namespace

QList<int> JSONClient::getAssetAssociationMemberIds(int id)
{
    return getIds(*this, "getAssetAssociationMemberIds", id, QStringLiteral("API::getAssetAssociationMemberIds:"),
        QStringLiteral("/assets/associations/%1?ids_only=true").arg(id), "asset ids");
}

bool JSONClient::deleteAssetAssociation(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteAssetAssociation", id))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteAssetAssociation:"),
        QStringLiteral("/assets/associations/%1").arg(id));
}

bool JSONClient::deleteAssetAssociation(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteAssetAssociation", uuid))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteAssetAssociation:"),
        QStringLiteral("/assets/associations/%1").arg(uuidToStrippedString(uuid)));
}

bool JSONClient::addAssetAssociationToAsset(int assetId, int associationId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::addAssetAssociationToAsset:"));
    if (!Requests::storedId(scope, "addAssetAssociationToAsset", assetId)
        || !Requests::storedId(scope, "addAssetAssociationToAsset", associationId))
        return false;
    return doPut(QStringLiteral("/assets/%1/associations/%2").arg(assetId).arg(associationId), scope, QByteArray());
}

bool JSONClient::deleteAssetAssociationFromAsset(int assetId, int associationId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteAssetAssociationFromAsset", assetId)
        || !Requests::storedId(scope, "deleteAssetAssociationFromAsset", associationId))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteAssetAssociationFromAsset:"),
        QStringLiteral("/assets/%1/associations/%2").arg(assetId).arg(associationId));
}

QList<int> JSONClient::getAssetsAssociatedToAsset(int assetId)
{
    return getIds(*this, "getAssetsAssociatedToAsset", assetId, QStringLiteral("API::getAssetsAssociatedToAsset:"),
        QStringLiteral("/assets/%1/associations?ids_only=true").arg(assetId), "asset collection ids");
}

QList<Qorm::AssetCollectionData> JSONClient::getAssetsAssociationsFomAsset(int assetId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getAssetsAssociationsFomAsset:"));
    if (!Requests::storedId(scope, "getAssetsAssociationsFomAsset", assetId))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/assets/%1/associations").arg(assetId), scope, reply))
        return {};
    QList<Qorm::AssetCollectionData> associations;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::listReply(reply, value, scope, Requests::RecordWords<Qorm::AssetCollectionData>::many))
        return {};
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        Qorm::AssetCollectionData association;
        association.fromJSON(element);
        associations.append(association);
    }
    return associations;
}

int JSONClient::createMediaSpaceLocation(const Qorm::LocationData &location)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/mediaspaces/locations"), location);
}

} // namespace Metadata
