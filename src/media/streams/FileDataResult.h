#pragma once

#include "media/core/FrameRate.h"
#include "media/streams/AudioStreamInfo.h"
#include "media/streams/DataStreamInfo.h"
#include "media/streams/VideoStreamInfo.h"
#include "util/core/Maybe.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QDebug;

namespace Media {

// What probing one media file found. The metadata service receives it as the JSON
// "proxy_details" of a clip whose proxy was updated.
class FileDataResult
{
public:
    // The forms of toJSON.
    enum Layout : int {
        // Flat and strict: what the metadata service receives.
        LayoutStrict = 0,
        // The video keys nested under "video-track", with the sampled size.
        LayoutNestedVideo = 1,
        // Flat, without the strict checks (any other value too).
        LayoutFlat = 2
    };

    FileDataResult() = default;

    // At least one video or audio track; data tracks alone do not count.
    bool isValid() const;

    // Only the first video track is written. In the strict layout a first video track without
    // an encoding, or a known encoding with a frame count of 0, gives an empty object.
    QMap<QString, QVariant> toJSON(int layout) const;
    // Reads the flat form; absent keys leave their fields, track lists are appended to.
    // Always true.
    bool fromJSON(const QVariant &json);

    QImage thumbnail;
    // The start timecode counted in frames at frameRate; -1 for none.
    qint32 startFrame = -1;
    // Video frames; -1 for none.
    qint32 frameCount = -1;
    FrameRate frameRate;
    QList<AudioStreamInfo> audioTracks;
    QList<DataStreamInfo> dataTracks;
    QList<VideoStreamInfo> videoTracks;
    Maybe<QString> clipName;
    Maybe<QString> comment;
    Maybe<QString> project;
    Maybe<QString> scene;
    Maybe<QString> take;
    Maybe<QString> tape;
    QDateTime creationTime;
    QDateTime modificationTime;
    QMap<QString, QVariant> importSettings;
};

QDebug operator<<(QDebug debug, const FileDataResult &result);

} // namespace Media

Q_DECLARE_METATYPE(Media::FileDataResult)
