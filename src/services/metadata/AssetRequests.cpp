#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

Qorm::ClipData JSONClient::getClip(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getClip:"), id);
    return Requests::getOne<Qorm::ClipData>(*this, scope, QStringLiteral("/clips/%1").arg(id), dataStreamType());
}

Qorm::ImageEssenceData JSONClient::getImage(int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getImage"), id);
    return Requests::getOne<Qorm::ImageEssenceData>(
        *this, scope, QStringLiteral("/images/%1").arg(id), dataStreamType());
}

Qorm::FileLocationData JSONClient::getFile(int id)
{
    Util::JSONClientLastError scope(this);
    if (id == -1)
        return Qorm::FileLocationData();
    Requests::logLabel(*this, QStringLiteral("API::getFileLocations:"), id);
    return Requests::getOne<Qorm::FileLocationData>(*this, scope, QStringLiteral("/files/%1").arg(id), QString());
}

bool JSONClient::updateAssetData(Qorm::AssetData &asset)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateAssetData:"), asset.assetID());
    if (asset.assetID() <= 0)
        return true;
    if (asset.isDirty(Qorm::AssetThumbnail) && !asset.thumbnail().isNull()) {
        asset.clearDirty(Qorm::AssetThumbnail);
        asset.setThumbnailID(setThumbnail(ThumbnailAsset, asset.assetID(), asset.thumbnail()));
        asset.clearDirty(Qorm::AssetThumbnail);
        if (!asset.isDirty())
            return true;
    }
    QByteArray reply;
    if (!doPut(QStringLiteral("/assets/%1").arg(asset.assetID()), scope, Requests::body(asset, 1), reply, QString()))
        return false;
    asset.clearDirty();
    return true;
}

bool JSONClient::updateClipMetaData(Qorm::ClipMetaData &metaData)
{
    Util::JSONClientLastError scope(this);
    return Requests::update(*this, scope, QStringLiteral("API::updateClipMetaData:"),
        QStringLiteral("/metadata/%1").arg(uuidToStrippedString(metaData.uuid())), metaData);
}

bool JSONClient::updateCaptureData(Qorm::CaptureData &capture)
{
    Util::JSONClientLastError scope(this);
    return Requests::update(*this, scope, QStringLiteral("API::updateCaptureData:"),
        QStringLiteral("/captures/%1").arg(uuidToStrippedString(capture.recordingID())), capture);
}

} // namespace Metadata
