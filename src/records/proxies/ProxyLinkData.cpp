/*
 * Turns proxy links, clip locations and whole-clip link records into JSON maps and back. A clip's
 * record writes its locations and links through their own toJSON and reads them through the two
 * listFromJSON helpers, so a key changed in a smaller record changes the clip's JSON too. The
 * writers leave out some values that are empty or not positive, and the readers give missing keys
 * a default, so both sides have to be changed together. Reading does not validate: a caller that
 * needs a usable link asks isValid afterwards.
 */
#include "ProxyLinkData.h"

#include "records/assets/ClipData.h"
#include "records/base/RecordList.h"
#include "records/base/SystemData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {

// SchemeNone, like a number outside the enumeration, gives a null string. toJSON writes it all the
// same, and schemeFromText turns it back into SchemeNone.
QString schemeText(ProxyLinkData::Scheme scheme)
{
    switch (scheme) {
    case ProxyLinkData::SchemeZrtLinks:
        return QStringLiteral("zrt_links");
    case ProxyLinkData::SchemeCopy:
        return QStringLiteral("copy");
    default:
        return QString();
    }
}

// The comparison is exact and case-sensitive, and unknown text is no error: "copy" gives
// SchemeCopy, "Copy" gives SchemeNone.
ProxyLinkData::Scheme schemeFromText(const QString &text)
{
    if (text == QLatin1String("zrt_links"))
        return ProxyLinkData::SchemeZrtLinks;
    if (text == QLatin1String("copy"))
        return ProxyLinkData::SchemeCopy;
    return ProxyLinkData::SchemeNone;
}

} // namespace

ProxyLinkData::~ProxyLinkData() = default;

// The default clip id of -1 fails here, and so does the 0 that fromJSON stores for a missing id.
// The proxy file id, path, scheme and size play no part.
bool ProxyLinkData::isValid() const
{
    return clipId > 0 && !proxyFileName.isEmpty() && (!mediaSpaceUuid.isNull() || !mediaSpaceName.isEmpty())
        && proxyType != Media::ProxyTypeNone;
}

QVariant ProxyLinkData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mediaspace_uuid"), uuidToStrippedString(mediaSpaceUuid));
    map.insert(QStringLiteral("mediaspace"), mediaSpaceName);
    map.insert(QStringLiteral("clip_id"), SystemData::toIntOrNull(clipId));
    map.insert(QStringLiteral("proxy_file_id"), SystemData::toIntOrNull(proxyFileId));
    map.insert(QStringLiteral("proxy_filename"), proxyFileName);
    if (proxyType != Media::ProxyTypeNone)
        map.insert(QStringLiteral("proxy_type"), Media::stringFromProxyType(proxyType));
    if (!proxyPath.isEmpty())
        map.insert(QStringLiteral("proxy_path"), proxyPath);
    // Derived from proxyPath for whoever reads the JSON; fromJSON ignores it, because the path
    // alone decides isLinked.
    map.insert(QStringLiteral("linked"), isLinked());
    map.insert(QStringLiteral("scheme"), schemeText(scheme));
    // A size that is zero or still at its default of -1 is left out, so a new record reading this
    // map keeps its -1.
    if (proxyWidth > 0)
        map.insert(QStringLiteral("proxy_width"), proxyWidth);
    if (proxyHeight > 0)
        map.insert(QStringLiteral("proxy_height"), proxyHeight);
    return map;
}

// Apart from the picture size and the proxy type, a missing key overwrites its field: an absent
// number becomes 0, not the -1 of a new record, and absent text becomes empty.
bool ProxyLinkData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    mediaSpaceUuid = QUuid(map.value(QStringLiteral("mediaspace_uuid")).toString());
    mediaSpaceName = map.value(QStringLiteral("mediaspace")).toString();
    clipId = map.value(QStringLiteral("clip_id")).toInt();
    proxyFileId = map.value(QStringLiteral("proxy_file_id")).toInt();
    proxyFileName = map.value(QStringLiteral("proxy_filename")).toString();
    proxyPath = map.value(QStringLiteral("proxy_path")).toString();
    scheme = schemeFromText(map.value(QStringLiteral("scheme")).toString());
    // A map without the key describes a streaming proxy, which differs from the ProxyTypeNone a
    // new record starts with.
    proxyType = map.contains(QStringLiteral("proxy_type"))
        ? Media::proxyTypeFromString(map.value(QStringLiteral("proxy_type")).toString())
        : Media::ProxyTypeStreaming;
    // Width and height are touched only when present, so reading into a used record can leave its
    // earlier size in place.
    if (map.contains(QStringLiteral("proxy_width")))
        proxyWidth = map.value(QStringLiteral("proxy_width")).toInt();
    if (map.contains(QStringLiteral("proxy_height")))
        proxyHeight = map.value(QStringLiteral("proxy_height")).toInt();
    return true;
}

QList<ProxyLinkData> ProxyLinkData::listFromJSON(const QVariant &value)
{
    return recordListFromJSON<ProxyLinkData>(value);
}

// Takes a snapshot of the space's identity; later changes to the space do not reach the location.
// In filePath(filePath) the outer name is the member, the inner one the parameter.
ClipLocation::ClipLocation(const MediaSpaceData &mediaSpace, const QString &filePath)
    : mediaSpaceName(mediaSpace.name())
    , mediaSpaceId(mediaSpace.mediaSpaceID())
    , mediaSpaceUuid(mediaSpace.mediaSpaceUUID())
    , mediaSpaceType(mediaSpace.type())
    , filePath(filePath)
{
}

// The space's type goes out twice, as display text and as the text fromJSON parses. Only the
// latter, media_space_type, is read back.
QVariant ClipLocation::toJSON() const
{
    return QVariantMap {
        {QStringLiteral("media_space_name"), mediaSpaceName},
        {QStringLiteral("media_space_type_name"), uiStringFromType(mediaSpaceType, true)},
        {QStringLiteral("media_space_id"), mediaSpaceId},
        {QStringLiteral("media_space_uuid"), uuidToStrippedString(mediaSpaceUuid)},
        {QStringLiteral("media_space_type"), stringFromType(mediaSpaceType)},
        {QStringLiteral("file_path"), filePath},
    };
}

bool ClipLocation::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    mediaSpaceName = map.value(QStringLiteral("media_space_name")).toString();
    mediaSpaceId = map.value(QStringLiteral("media_space_id")).toInt();
    mediaSpaceUuid = QUuid(map.value(QStringLiteral("media_space_uuid")).toString());
    mediaSpaceType = typeFromString(map.value(QStringLiteral("media_space_type")).toString());
    filePath = map.value(QStringLiteral("file_path")).toString();
    return true;
}

QList<ClipLocation> ClipLocation::listFromJSON(const QVariant &value)
{
    return recordListFromJSON<ClipLocation>(value);
}

ClipProxyLinkData::ClipProxyLinkData(const ClipData &clip)
    : clipId(clip.clipID())
    , clipUuid(clip.assetData().uuid())
    , clipName(clip.metaData().clipName())
    , parentClipId(clip.parentClipID())
    , childClipIds(clip.childClips())
{
    // first() must not be called on an empty list. A clip without video keeps the defaults: empty
    // container and codec names and -1 for width and height. Further video essences are ignored.
    if (!clip.videoEssence().isEmpty()) {
        const VideoEssenceData &video = clip.videoEssence().first();
        containerName = video.fileData().type().standardSuffix();
        codecName = video.encoding().userName();
        width = video.frameSize().width();
        height = video.frameSize().height();
    }
}

QVariant ClipProxyLinkData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("clip_id"), clipId);
    // A null UUID goes out as the system's null value instead of UUID text.
    map.insert(QStringLiteral("clip_uuid"),
        clipUuid.isNull() ? SystemData::nullValue() : QVariant(uuidToStrippedString(clipUuid)));
    map.insert(QStringLiteral("clipname"), clipName);
    map.insert(QStringLiteral("width"), width);
    map.insert(QStringLiteral("height"), height);
    map.insert(QStringLiteral("container_name"), containerName);
    map.insert(QStringLiteral("codec_name"), codecName);
    if (parentClipId > 0)
        map.insert(QStringLiteral("parent_clip_id"), parentClipId);
    if (!childClipIds.isEmpty()) {
        // The ids are boxed into a QVariantList because that is the one list type fromJSON
        // accepts; a QList<int> stored directly would be read back as no children.
        QVariantList children;
        for (int id : childClipIds)
            children << id;
        map.insert(QStringLiteral("child_clip_ids"), children);
    }
    QVariantList online;
    for (const ClipLocation &location : onlineLocations)
        online << location.toJSON();
    map.insert(QStringLiteral("online_locations"), online);
    QVariantList links;
    QVariantList proxies;
    // One pass fills both lists, so entry n of "proxies" describes the same file as entry n of
    // "proxy_locations".
    for (const ProxyLinkData &link : proxyLocations) {
        links << link.toJSON();
        // Unlike the link's own JSON, this entry has its size and type even when they are unset,
        // and its path is worked out from the file name instead of taken from proxyPath. fromJSON
        // does not read it.
        proxies << QVariantMap {
            {QStringLiteral("proxy_file_id"), link.proxyFileId},
            {QStringLiteral("proxy_filename"), link.proxyFileName},
            {QStringLiteral("proxy_width"), link.proxyWidth},
            {QStringLiteral("proxy_height"), link.proxyHeight},
            {QStringLiteral("proxy_type"), Media::stringFromProxyType(link.proxyType)},
            {QStringLiteral("proxy_path"),
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeProxy, link.proxyFileName)},
        };
    }
    map.insert(QStringLiteral("proxy_locations"), links);
    if (!proxies.isEmpty())
        map.insert(QStringLiteral("proxies"), proxies);
    return map;
}

bool ClipProxyLinkData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    clipId = map.value(QStringLiteral("clip_id")).toInt();
    clipUuid = QUuid(map.value(QStringLiteral("clip_uuid")).toString());
    clipName = map.value(QStringLiteral("clipname")).toString();
    width = map.value(QStringLiteral("width")).toInt();
    height = map.value(QStringLiteral("height")).toInt();
    containerName = map.value(QStringLiteral("container_name")).toString();
    codecName = map.value(QStringLiteral("codec_name")).toString();
    parentClipId = SystemData::fromMapOrNUll(map, QStringLiteral("parent_clip_id"));
    // The ids are appended below, so a record that is read a second time must lose its old
    // children first.
    childClipIds.clear();
    const QVariant children = map.value(QStringLiteral("child_clip_ids"));
    // Anything but a QVariantList, a missing key included, means no children. An element that is
    // not a number becomes 0.
    if (children.userType() == QMetaType::QVariantList) {
        for (const QVariant &child : children.toList())
            childClipIds << child.toInt();
    }
    onlineLocations = ClipLocation::listFromJSON(map.value(QStringLiteral("online_locations")));
    proxyLocations = ProxyLinkData::listFromJSON(map.value(QStringLiteral("proxy_locations")));
    return true;
}

} // namespace Qorm
