#pragma once

#include "media/streams/ProxyQuality.h"
#include "records/mediaspaces/MediaSpaceType.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {

class ClipData;
class MediaSpaceData;

// One proxy file of a clip in one media space: the clip, the space, the proxy file, its use
// and how the proxy is placed in the space.
class ProxyLinkData
{
public:
    enum Scheme : int { SchemeNone = 0, SchemeZrtLinks = 1, SchemeCopy = 2 };

    ProxyLinkData() = default;
    virtual ~ProxyLinkData();

    // A clip, a file name, a space known by UUID or name, and a use.
    bool isValid() const;
    bool isLinked() const { return !proxyPath.isEmpty(); }

    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &value);
    // An array gives one link per element, a single object one link; a missing key or JSON
    // null gives none.
    static QList<ProxyLinkData> listFromJSON(const QVariant &value);

    QUuid mediaSpaceUuid;
    QString mediaSpaceName;
    int clipId = -1;
    int proxyFileId = -1;
    QString proxyFileName;
    QString proxyPath;
    Scheme scheme = SchemeNone;
    Media::ProxyType proxyType = Media::ProxyTypeNone;
    int proxyWidth = -1;
    int proxyHeight = -1;
};

// One place of a clip's online media: a media space and a file path in it.
class ClipLocation
{
public:
    ClipLocation() = default;
    ClipLocation(const MediaSpaceData &mediaSpace, const QString &filePath);

    QVariant toJSON() const;
    // Every field is assigned, its key present or not. Always true.
    bool fromJSON(const QVariant &value);
    // As ProxyLinkData::listFromJSON.
    static QList<ClipLocation> listFromJSON(const QVariant &value);

    QString mediaSpaceName;
    int mediaSpaceId = -1;
    QUuid mediaSpaceUuid;
    MediaSpaceType mediaSpaceType = SpaceTypeUnknown;
    QString filePath;
};

// A clip with its main video properties, its parent and child clips, and where its online
// media and its proxies are.
class ClipProxyLinkData
{
public:
    ClipProxyLinkData() = default;
    // The clip's identity and its first video essence; the locations stay empty.
    explicit ClipProxyLinkData(const ClipData &clip);

    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &value);

    int clipId = -1;
    QUuid clipUuid;
    QString clipName;
    QString containerName;
    QString codecName;
    int width = -1;
    int height = -1;
    int parentClipId = -1;
    QList<int> childClipIds;
    QList<ClipLocation> onlineLocations;
    QList<ProxyLinkData> proxyLocations;
};

} // namespace Qorm
