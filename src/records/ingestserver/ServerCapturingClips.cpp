/*
 * Converts the list of clips a server is writing to and from QVariant maps. ServerCapturingClips
 * handles the server's own keys and hands each entry of "clips" to CapturingClip. A reader finds
 * the clips either with their index flags or as bare ids, and the bare ids count only when the
 * fuller list is absent.
 */
#include "records/ingestserver/ServerCapturingClips.h"

#include "LibraryLogging.h"
#include "util/uuid/Uuid.h"

namespace {

const QString clipIdKey = QStringLiteral("clip_id");
const QString hasIndexKey = QStringLiteral("has_index");
const QString proxyHasIndexKey = QStringLiteral("proxy_has_index");
const QString serverIdKey = QStringLiteral("server_id");
const QString transcodeKey = QStringLiteral("is_transcode_service");
const QString clipsKey = QStringLiteral("clips");
const QString clipIdsKey = QStringLiteral("clip_ids");

} // namespace

CapturingClip::CapturingClip(int clipId, bool hasIndex, bool proxyHasIndex)
    : clipId(clipId)
    , hasIndex(hasIndex)
    , proxyHasIndex(proxyHasIndex)
{
}

QVariant CapturingClip::toJSON() const
{
    return QVariantMap {{clipIdKey, clipId}, {hasIndexKey, hasIndex}, {proxyHasIndexKey, proxyHasIndex}};
}

bool CapturingClip::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    clipId = map.value(clipIdKey).toInt();
    // Testing for the key keeps an absent flag apart from a false one: the member then holds its
    // earlier value.
    if (map.contains(hasIndexKey))
        hasIndex = map.value(hasIndexKey).toBool();
    if (map.contains(proxyHasIndexKey))
        proxyHasIndex = map.value(proxyHasIndexKey).toBool();
    return true;
}

QVariant ServerCapturingClips::toJSON() const
{
    // Both lists are filled in one loop, so they agree in order and length: clips 5 and 9 give two
    // maps and the ids 5, 9.
    QVariantList clipMaps;
    QVariantList ids;
    for (const CapturingClip &clip : clips) {
        clipMaps.append(clip.toJSON());
        ids.append(clip.clipId);
    }
    return QVariantMap {{serverIdKey, uuidToStrippedString(serverId)}, {transcodeKey, isTranscodeService},
        {clipsKey, clipMaps}, {clipIdsKey, ids}};
}

bool ServerCapturingClips::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QString serverText = map.value(serverIdKey).toString();
    // Parsed into a local first, so that a refused text leaves the object as it was. An all-zero
    // UUID is null too and is refused.
    const QUuid id(serverText);
    if (id.isNull()) {
        qCWarning(lcLibrary) << "invalid uuid:" << serverText;
        return false;
    }
    serverId = id;
    isTranscodeService = map.contains(transcodeKey) && map.value(transcodeKey).toBool();
    clips.clear();
    // The key decides, not its content: an empty "clips" list means no clips, even if "clip_ids"
    // has some.
    if (map.contains(clipsKey)) {
        const QVariantList elements = map.value(clipsKey).toList();
        for (const QVariant &element : elements) {
            // A new object for each element, so flags missing from one entry start false and are
            // not taken over from the entry before.
            CapturingClip clip;
            clip.fromJSON(element);
            clips.append(clip);
        }
    } else if (map.contains(clipIdsKey)) {
        const QVariantList elements = map.value(clipIdsKey).toList();
        for (const QVariant &element : elements)
            clips.append(CapturingClip(element.toInt(), false, false));
    }
    return true;
}

QList<int> ServerCapturingClips::clipIDs() const
{
    QList<int> ids;
    ids.reserve(clips.size());
    for (const CapturingClip &clip : clips)
        ids.append(clip.clipId);
    return ids;
}
