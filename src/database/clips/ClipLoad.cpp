#include "Clip.h"

#include "database/aaf/AafLinks.h"
#include "database/assets/Asset.h"
#include "database/capture/Capture.h"
#include "database/clipmetadata/MetaData.h"
#include "database/core/QueryHelpers.h"
#include "database/essences/AudioEssence.h"
#include "database/essences/DataEssence.h"
#include "database/essences/VideoEssence.h"
#include "database/files/FileData.h"
#include "database/files/FileLocation.h"
#include "media/streams/ProxyQuality.h"
#include "util/uuid/Uuid.h"

#include <QHash>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

template<typename Essence>
void collectFileIds(const QList<Essence> &essences, QList<int> &fileIds)
{
    for (const Essence &essence : essences) {
        if (!fileIds.contains(essence.fileID()))
            fileIds.append(essence.fileID());
    }
}

template<typename Essence>
void giveLocations(QList<Essence> &essences, const QHash<int, Qorm::FileLocationData> &locations)
{
    for (Essence &essence : essences)
        essence.setFileLocationData(locations.value(essence.fileID()));
}

// The track mob id of each essence's file: the third stored text, else the null UUID's text.
template<typename Essence>
QStringList trackMobIds(const QList<Essence> &essences)
{
    QStringList ids;
    for (const Essence &essence : essences) {
        const QStringList texts = Aaf::SQL::getModIdsFromFileID(essence.fileData().fileID());
        ids << (texts.size() > 2 ? Clip::stripBraces(texts.at(2)) : uuidToStrippedString(QUuid()));
    }
    return ids;
}

int keyFileId(const Qorm::ClipData &clip)
{
    if (!clip.videoEssence().isEmpty())
        return clip.videoEssence().first().fileData().fileID();
    if (!clip.audioEssence().isEmpty())
        return clip.audioEssence().first().fileData().fileID();
    if (!clip.dataEssence().isEmpty())
        return clip.dataEssence().first().fileData().fileID();
    return -1;
}

void loadAafData(Qorm::ClipData &clip)
{
    const int fileId = keyFileId(clip);
    if (!Database::Util::isValidDatabaseID(fileId))
        return;
    const QString aafFile = Aaf::SQL::getAafDataResourceID(fileId);
    if (!aafFile.isEmpty())
        clip.setAafFile(aafFile);
    const QStringList texts = Aaf::SQL::getModIdsFromFileID(fileId);
    if (texts.size() < 2)
        return;
    const QString master = Clip::stripBraces(texts.at(0));
    const QString tape = Clip::stripBraces(texts.at(1));
    if (master.isEmpty())
        return;
    const QStringList video = trackMobIds(clip.videoEssence());
    const QStringList data = trackMobIds(clip.dataEssence());
    const QStringList audio = trackMobIds(clip.audioEssence());
    clip.setMobIDs(master, tape, video, data, audio);
}

} // namespace

QString Clip::stripBraces(const QString &text)
{
    if (!text.startsWith(QLatin1Char('{')))
        return text;
    return text.mid(1, text.size() - 2);
}

Qorm::ClipData Clip::getClip(int clipId, bool fillDefaults)
{
    Qorm::ClipData clip;
    clip.setClipID(clipId);
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT asset_id, clip_meta_id, parent_clip_id, virtual_parent_clip_id FROM velmorant.clips "
                       "WHERE clip_id = ?"),
        gConnection, 4, {clipId});
    if (row.size() != 4)
        return Qorm::ClipData();
    const int assetId = row.at(0).toInt();
    const int metaDataId = row.at(1).toInt();
    clip.setParentClipID(row.at(2).toInt());
    clip.setVirtualParentClipID(row.at(3).toInt());

    QList<Qorm::VideoEssenceData> video = SQL::VideoEssence::forClip(clipId);
    QList<Qorm::AudioEssenceData> audio = SQL::AudioEssence::forClip(clipId);
    QList<Qorm::DataEssenceData> data = SQL::DataEssence::forClip(clipId);

    // Essences of one file share one read of its locations.
    QList<int> fileIds;
    collectFileIds(video, fileIds);
    collectFileIds(audio, fileIds);
    collectFileIds(data, fileIds);
    QHash<int, Qorm::FileLocationData> locations;
    for (const int fileId : qAsConst(fileIds))
        locations.insert(fileId, SQL::FileLocation::getFileLocationWithoutAssetData(fileId));
    giveLocations(video, locations);
    giveLocations(audio, locations);
    giveLocations(data, locations);

    clip.setChildClips(queryIntList(
        QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE parent_clip_id = ?"), gConnection, {clipId}));
    clip.setVirtualChildClips(queryIntList(
        QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE virtual_parent_clip_id = ?"), gConnection, {clipId}));

    const QList<QueryRow> proxies = queryRows(
        QStringLiteral("SELECT link_clips_proxies.proxy_file_id, proxy_files.filename, proxy_files.type FROM "
                       "velmorant.link_clips_proxies INNER JOIN velmorant.proxy_files ON proxy_files.proxy_file_id = "
                       "link_clips_proxies.proxy_file_id WHERE link_clips_proxies.clip_id = %1")
            .arg(clipId),
        gConnection, 3);
    for (const QueryRow &proxy : proxies) {
        clip.setProxyFile(proxy.at(0).toInt(), Database::Util::toString(proxy.at(1)),
            Media::proxyTypeFromString(Database::Util::toString(proxy.at(2))));
    }

    clip.setVideoEssence(video);
    clip.setAudioEssence(audio);
    clip.setDataEssence(data);
    if (Database::Util::isValidDatabaseID(metaDataId))
        clip.setMetaData(SQL::MetaData::getMetaData(metaDataId));
    clip.setCapture(SQL::Capture::forClip(clipId));
    clip.setAssetData(SQL::Asset::getAsset(assetId, fillDefaults));
    clip.metaData().setClipNameExt(clip.clipNameWithExtension());
    loadAafData(clip);
    clip.clearDirty();
    return clip;
}

Qorm::ClipData Clip::getClip(const QUuid &assetUuid, bool fillDefaults)
{
    const Qorm::AssetData asset = SQL::Asset::getAsset(assetUuid, true);
    if (!asset.isValid())
        return Qorm::ClipData();
    return getClip(asset.clipID(), fillDefaults);
}

QSet<int> Clip::fileIDs(int clipId)
{
    return SQL::VideoEssence::fileIDsForClip(clipId) + SQL::AudioEssence::fileIDsForClip(clipId)
        + SQL::DataEssence::fileIDsForClip(clipId);
}

QList<QVariant> Clip::buildTuples(const QList<int> &fileIds, const QString &prefix)
{
    QList<QVariant> tuples;
    int position = 0;
    for (const int fileId : fileIds) {
        ++position;
        tuples.append(QVariant(QList<QVariant> {
            fileId, QStringLiteral("%1%2").arg(prefix).arg(position), SQL::FileData::getFilename(fileId)}));
    }
    return tuples;
}

QList<QVariant> Clip::fileDetails(int clipId)
{
    QList<QVariant> details;
    QSet<int> listed = SQL::VideoEssence::fileIDsForClip(clipId);
    details << buildTuples(listed.values(), QStringLiteral("V"));
    const QSet<int> audio = SQL::AudioEssence::fileIDsForClip(clipId) - listed;
    details << buildTuples(audio.values(), QStringLiteral("A"));
    listed += audio;
    const QSet<int> data = SQL::DataEssence::fileIDsForClip(clipId) - listed;
    details << buildTuples(data.values(), QStringLiteral("D"));
    return details;
}

Qorm::AssetData Clip::assetDetails(int clipId, bool fillDefaults)
{
    const int assetId = querySingleInt(
        QStringLiteral("SELECT asset_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clipId});
    if (!Database::Util::isValidDatabaseID(assetId))
        return Qorm::AssetData();
    return SQL::Asset::getAsset(assetId, fillDefaults);
}

bool Clip::doesIdExist(int clipId)
{
    return querySingleInt(
               QStringLiteral("SELECT asset_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clipId})
        > 0;
}

bool Clip::doesUuidExist(const QUuid &assetUuid)
{
    const Qorm::AssetData asset = SQL::Asset::getAsset(assetUuid, true);
    return asset.isValid() && asset.isClipEntry();
}

} // namespace SQL
