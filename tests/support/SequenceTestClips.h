#pragma once

// Live clips for the sequence and player tests, made from records: no server or database is
// asked.

#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"
#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "records/assets/ClipData.h"
#include "records/assets/LocationData.h"
#include "records/assets/VideoEssenceData.h"
#include "util/filetypes/FileType.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

namespace SequenceTest {

inline Media::FrameRate rate25()
{
    return Media::FrameRate(25, 1, false);
}

inline Media::Timecode frame(qint64 count, const Media::FrameRate &rate = rate25())
{
    return Media::Timecode::fromFrameCount(count, rate);
}

struct ClipSpec
{
    int id = 1;
    QString name;
    qint64 start = 0; // first frame of the clip
    qint64 frames = 250; // frames from the first to the last, inclusive
    Media::FrameRate rate = rate25();
    Util::FileType type = Util::FileType::mxfopatom();
    int captureId = -1;
    int chunkGroupId = -1; // the capture group the clip was recorded in
    int chunkGroupIndex = -1; // its position among the group's clips
    int fileId = -1; // the video file's record id
    QString source; // the capture's source (the camera or deck it came from)
    QUuid space; // the media space of the primary file, none when null
    QString path; // the primary file's path on that space
    QString proxy; // the streaming proxy's file name, none when empty
    Media::FrameSize size = Media::FrameSize(1920, 1080);
    bool recording = false; // being captured
    int metaDataId = -1; // the clip's metadata record, none when not a database id
    int assetId = -1; // the asset record the custom values are stored under
};

// A registered live clip of that record (the register keeps one per clip id).
inline Qorm::ClipPtr makeClip(const ClipSpec &spec)
{
    Qorm::ClipData data;
    data.setClipID(spec.id);
    data.metaData().setClipName(spec.name);
    data.capture().setCaptureID(spec.captureId);
    data.capture().setChunkGroupID(spec.chunkGroupId);
    data.capture().setChunkGroupIndex(spec.chunkGroupIndex);
    data.capture().setSource(spec.source);
    data.metaData().setMetaDataID(spec.metaDataId);
    data.assetData().setAssetID(spec.assetId);
    Qorm::VideoEssenceData video;
    video.setFrameRate(spec.rate);
    video.setTimecodeStart(frame(spec.start, spec.rate));
    video.setTimecodeEnd(frame(spec.start + spec.frames - 1, spec.rate));
    video.setFrameSize(spec.size);
    video.fileData().setType(spec.type);
    video.fileData().setFileID(spec.fileId);
    if (!spec.space.isNull())
        video.fileLocationData().addMediaSpaceLocation(Qorm::LocationData(
            spec.id, 1, QStringLiteral("space"), spec.space, QString(), spec.path, false, QDateTime(), QVariant()));
    data.setVideoEssence({video});
    if (!spec.proxy.isEmpty())
        data.setProxyFile(spec.id, spec.proxy, Media::ProxyTypeStreaming);

    data.clearDirty();
    Qorm::ClipPtr clip = Qorm::Clip::getClip(data);
    if (spec.recording)
        clip->setRecording(true);
    return clip;
}

} // namespace SequenceTest
