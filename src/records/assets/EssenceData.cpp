/*
 * Implements what essences share, in two layers: the file part, and on top of it the clip, channel
 * and track, whose methods call the file part first. Setters can mark a field, while fromJSON
 * assigns the members directly.
 */
#include "records/assets/EssenceData.h"

#include "util/filehash/Hash.h"

namespace Qorm {

namespace {

const QString fileIdKey = QStringLiteral("file_id");
const QString fileKey = QStringLiteral("file");
const QString clipIdKey = QStringLiteral("clip_id");
const QString channelKey = QStringLiteral("channel");
const QString trackKey = QStringLiteral("track");

} // namespace

void EssenceData::setFileID(int id)
{
    setField(m_fileId, id, EssenceFileId);
}

void EssenceData::setFileLocationData(const FileLocationData &fileLocation)
{
    m_fileLocation = fileLocation;
    // The essence keeps its own copy of the file ID beside the one in the location's FileData. A
    // later change made through fileData() does not reach this copy.
    m_fileId = fileLocation.fileData().fileID();
}

void EssenceData::detachFromDatabase()
{
    m_essenceId = -1;
    m_fileId = -1;
    m_fileLocation.detachFromDatabase();
}

QVariant EssenceData::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(m_idKey, m_essenceId);
    map.insert(fileIdKey, m_fileId);
    // A file without a valid location is still written when its hash parses. NoAsset is added so
    // that the nested file leaves out its asset's keys.
    if (!(flags & NoFile)
        && (m_fileLocation.isValid() || Hash::fromVersionedString(m_fileLocation.fileData().hash()).isValid()))
        map.insert(fileKey, m_fileLocation.toJSON(flags | NoAsset));
    return map;
}

bool EssenceData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_essenceId = fromMapOrNUll(map, m_idKey);
    m_fileId = fromMapOrNUll(map, fileIdKey);
    // Without the key the file location keeps what it held, and the reading counts as successful.
    if (map.contains(fileKey))
        return m_fileLocation.fromJSON(map.value(fileKey));
    return true;
}

void TrackEssenceData::setClipID(int id)
{
    setField(m_clipId, id, EssenceClipId);
}

void TrackEssenceData::setChannel(unsigned int channel)
{
    // Compared after the cast, in the form in which it is stored. On a new essence setChannel(2)
    // stores 2 unmarked; giving the essence its ID later does not mark it in retrospect.
    if (m_channel == int(channel))
        return;
    m_channel = int(channel);
    if (essenceID() != -1)
        markDirty(EssenceChannel);
}

void TrackEssenceData::setTrack(unsigned int track)
{
    if (m_track == int(track))
        return;
    m_track = int(track);
    if (essenceID() != -1)
        markDirty(EssenceTrack);
}

void TrackEssenceData::detachFromDatabase()
{
    EssenceData::detachFromDatabase();
    // Channel and track stay, as they are not database IDs.
    m_clipId = -1;
}

QVariant TrackEssenceData::toJSON(int flags) const
{
    QVariantMap map = EssenceData::toJSON(flags).toMap();
    map.insert(clipIdKey, m_clipId);
    map.insert(channelKey, m_channel);
    map.insert(trackKey, m_track);
    return map;
}

bool TrackEssenceData::fromJSON(const QVariant &value)
{
    // The result is kept until the end, so the track's own values are read even when the file's
    // reading fails.
    const bool read = EssenceData::fromJSON(value);
    const QVariantMap map = value.toMap();
    m_clipId = fromMapOrNUll(map, clipIdKey);
    m_channel = fromMapOrNUll(map, channelKey);
    m_track = fromMapOrNUll(map, trackKey);
    return read;
}

} // namespace Qorm
