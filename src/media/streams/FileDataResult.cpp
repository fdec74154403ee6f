/*
 * Converts the findings of a media file probe to a key/value map and back. toJSON writes the
 * thumbnail, the first video track, the audio and data tracks, the texts and the times; fromJSON
 * reads the flat form into the fields of an existing object. Both directions share the key
 * constants below, while keys spelled out as literals have to be changed on the writing and the
 * reading side alike. The small helpers each handle one track or one optional value, and leave a
 * key out rather than write an empty value for something unknown.
 */
#include "media/streams/FileDataResult.h"
#include "LibraryLogging.h"

#include "media/core/AspectRatio.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameGeometry.h"
#include "media/core/Timecode.h"
#include "util/images/UtilImage.h"

#include <QDebug>
#include <QVariantList>

namespace Media {

namespace {

// The constant exists for its initializer: it registers the type under its qualified name during
// static initialisation, so that queued signals can carry it.
const int fileDataResultMetaTypeId = qRegisterMetaType<FileDataResult>("Media::FileDataResult");

const QString thumbnailKey = QStringLiteral("thumbnail");
const QString frameRateKey = QStringLiteral("video-frame-rate");
const QString startFrameKey = QStringLiteral("start-frame");
const QString frameCountKey = QStringLiteral("frame-count");
const QString encodingIdKey = QStringLiteral("video-encoding-id");
const QString encodingNameKey = QStringLiteral("video-encoding-name");
const QString aspectRatioKey = QStringLiteral("display-aspect-ratio");
const QString dominanceKey = QStringLiteral("video-dominance");
const QString orientationKey = QStringLiteral("video-orientation");
const QString colorRangeKey = QStringLiteral("video-color-range");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString pixelPackingKey = QStringLiteral("video-pixel-packing");
// The video position has keys of its own because in the flat form it lies in the top-level map,
// whereas audio and data tracks each have a map to themselves.
const QString videoFileKey = QStringLiteral("video-container-file");
const QString videoIndexKey = QStringLiteral("video-container-track-index");
const QString trackFileKey = QStringLiteral("container-file");
const QString trackIndexKey = QStringLiteral("container-track-index");

// There is no text for any other colour range; toJSON then leaves the key out.
const QString fullRange = QStringLiteral("full");
const QString legalRange = QStringLiteral("legal");

// False, with nothing written, when the position is not valid.
bool insertContainerPos(QVariantMap &map, const ContainerPos &pos, const QString &fileKey = trackFileKey,
    const QString &indexKey = trackIndexKey)
{
    if (!pos.isValid())
        return false;
    // A plain path without the URL scheme, which the readers turn back with QUrl::fromLocalFile.
    map.insert(fileKey, pos.file().toLocalFile());
    map.insert(indexKey, pos.streamIndex());
    return true;
}

QVariantMap audioTrackJson(const AudioStreamInfo &track)
{
    QVariantMap map;
    // The result is ignored on purpose of keeping the list whole: a track without a valid position
    // is still listed, just without file and index.
    insertContainerPos(map, track.containerPos());
    map.insert(QStringLiteral("channel-count"), track.channelCount());
    map.insert(QStringLiteral("sample-rate"), track.sampleRate());
    map.insert(QStringLiteral("bit-depth"), track.encoding().bitsPerSample());
    map.insert(QStringLiteral("encoding"), track.encoding().internalName());
    // A known count of 0 is written, an unknown one leaves the key out, so audioTrackFromJson can
    // tell the two apart.
    if (track.sampleSetCount().isPresent())
        map.insert(QStringLiteral("sample-count"), qint64(track.sampleSetCount().value()));
    const AudioDescriptor descriptor = track.descriptor();
    if (descriptor.isValid())
        map.insert(QStringLiteral("audio-descriptor"), descriptor.toJSON());
    return map;
}

QVariantMap dataTrackJson(const DataStreamInfo &track)
{
    QVariantMap map;
    insertContainerPos(map, track.containerPos());
    const AncEncoding encoding = track.encoding();
    // Only the id is read back by dataTrackFromJson; the name is extra information for other
    // readers of the map.
    map.insert(QStringLiteral("anc-encoding-id"), encoding.intId());
    map.insert(QStringLiteral("anc-encoding-name"), encoding.shortName());
    return map;
}

// "empty container file path for audio" and the like name the track kind.
ContainerPos trackPosFromJson(const QVariantMap &map, const char *kind)
{
    const QString path = map.value(trackFileKey).toString();
    if (path.isEmpty())
        qCWarning(lcLibrary) << "empty container file path for" << kind << path;
    // A missing index becomes -1 rather than 0, which would name a real first stream. The position
    // is returned even for an empty path, so the caller keeps the track.
    return ContainerPos(QUrl::fromLocalFile(path), map.value(trackIndexKey, -1).toInt());
}

// The bit depth is not read, since audioTrackJson takes it from the encoding and the encoding is
// restored by its internal name. The track gets an empty descriptor whatever the map holds.
AudioStreamInfo audioTrackFromJson(const QVariantMap &map)
{
    const int channelCount = map.value(QStringLiteral("channel-count"), 0).toInt();
    const int sampleRate = map.value(QStringLiteral("sample-rate"), 0).toInt();
    const AudioEncoding encoding = AudioEncoding::fromInternalName(map.value(QStringLiteral("encoding")).toString());
    const ContainerPos pos = trackPosFromJson(map, "audio");
    Maybe<long long> sampleCount;
    const auto count = map.constFind(QStringLiteral("sample-count"));
    if (count != map.constEnd())
        sampleCount.set(count->toLongLong());
    return AudioStreamInfo(pos, channelCount, sampleRate, sampleCount, encoding, AudioDescriptor());
}

DataStreamInfo dataTrackFromJson(const QVariantMap &map)
{
    const ContainerPos pos = trackPosFromJson(map, "data");
    const int id = map.value(QStringLiteral("anc-encoding-id"), 0).toInt();
    return DataStreamInfo(pos, AncEncodingId::AncEncodingId(id));
}

// An empty text under a present key still makes the field present; only an absent key leaves it as
// it was.
void readText(const QVariantMap &map, const QString &key, Maybe<QString> &field)
{
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        field.set(it->toString());
}

void insertText(QVariantMap &map, const QString &key, const Maybe<QString> &field)
{
    if (field.isPresent())
        map.insert(key, field.value());
}

// Times are written in UTC to whole seconds: 14:30:05.250 in a zone two hours ahead of UTC becomes
// a text ending in "12:30:05Z".
void insertTime(QVariantMap &map, const QString &key, const QDateTime &time)
{
    if (time.isValid())
        map.insert(key, time.toUTC().toString(Qt::ISODate));
}

} // namespace

bool FileDataResult::isValid() const
{
    return !videoTracks.isEmpty() || !audioTracks.isEmpty();
}

// The video keys go either straight into the result or into a nested map, through one reference,
// so the same code serves every layout. The early returns of the strict layout also drop what was
// gathered before them, the thumbnail included, so its caller never gets a partly filled video
// description.
QMap<QString, QVariant> FileDataResult::toJSON(int layout) const
{
    QVariantMap json;

    // Base64 is pure ASCII, so the Latin-1 conversions here and in fromJSON lose nothing.
    if (!thumbnail.isNull())
        json.insert(thumbnailKey, QString::fromLatin1(UtilImage::imageToByteArray(thumbnail).toBase64()));

    if (!videoTracks.isEmpty()) {
        const bool nested = layout == LayoutNestedVideo;
        QVariantMap nestedVideo;
        QVariantMap &video = nested ? nestedVideo : json;
        const VideoStreamInfo &track = videoTracks.first();
        const VideoEncoding encoding = track.encoding();

        // Outside the strict layout a track without an encoding still gets its position, frame
        // count and rate.
        if (encoding.isNull()) {
            if (layout == LayoutStrict)
                return QVariantMap();
        } else {
            video.insert(encodingIdKey, encoding.intId());
            video.insert(encodingNameKey, encoding.userName());
            const Maybe<AspectRatio> aspectRatio = encoding.displayAspectRatio();
            if (aspectRatio.isPresent())
                video.insert(aspectRatioKey, aspectRatio.value().toString());
            const Maybe<FrameFormat::Dominance> dominance = encoding.dominance();
            if (dominance.isPresent())
                video.insert(dominanceKey, FrameFormat::dominanceAsString(dominance.value()));
            const Maybe<FrameFormat::Orientation> orientation = encoding.orientation();
            if (orientation.isPresent())
                video.insert(orientationKey, FrameFormat::orientationAsString(orientation.value()));
            if (encoding.colorRange() == VideoEncoding::ColorRangeFull)
                video.insert(colorRangeKey, fullRange);
            else if (encoding.colorRange() == VideoEncoding::ColorRangeLegal)
                video.insert(colorRangeKey, legalRange);
            const FrameSize displaySize = encoding.displaySize();
            video.insert(widthKey, displaySize.width());
            video.insert(heightKey, displaySize.height());
            // The flat forms carry the display size alone. These three keys are spelled with
            // underscores, unlike the others, and fromJSON does not look for them.
            if (nested) {
                const FrameSize encodedSize = encoding.encodedSize();
                video.insert(QStringLiteral("sampled_width"), encodedSize.width());
                video.insert(QStringLiteral("sampled_height"), encodedSize.height());
                video.insert(QStringLiteral("display_y_offset"), encoding.geometry().displayTop());
            }
            // The enum's number itself is stored, so renumbering the packings would change the
            // meaning of maps already written.
            video.insert(pixelPackingKey, int(encoding.pixelPacking()));
        }

        // A missing position is only logged, in the strict layout too.
        if (!insertContainerPos(video, track.containerPos(), videoFileKey, videoIndexKey))
            qCWarning(lcLibrary) << "no container position for video";

        // With a count of 0 the other layouts merely lack the key. The strict layout has already
        // returned for a null encoding, so the warning's wording holds when it is reached.
        if (frameCount != 0) {
            video.insert(frameCountKey, frameCount);
        } else if (layout == LayoutStrict) {
            qCWarning(lcLibrary) << "no frame count even though encoding is known";
            return QVariantMap();
        }

        // A fraction can hold a rate such as 30000/1001 exactly, which a decimal text could not.
        if (!frameRate.isNull())
            video.insert(frameRateKey, frameRate.toRationalString());

        const VideoDescriptor descriptor = track.descriptor();
        if (descriptor.isValid())
            video.insert(QStringLiteral("video-descriptor"), descriptor.toJSON());

        // The insertion copies the map, so it has to follow the last write through the reference;
        // a key added later would not reach the result.
        if (nested)
            json.insert(QStringLiteral("video-track"), nestedVideo);
    }

    if (!audioTracks.isEmpty()) {
        QVariantList tracks;
        for (const AudioStreamInfo &track : audioTracks)
            tracks.append(audioTrackJson(track));
        json.insert(QStringLiteral("audio-tracks"), tracks);
    }

    if (!dataTracks.isEmpty()) {
        QVariantList tracks;
        for (const DataStreamInfo &track : dataTracks)
            tracks.append(dataTrackJson(track));
        json.insert(QStringLiteral("data-tracks"), tracks);
    }

    insertText(json, QStringLiteral("clipname"), clipName);
    insertText(json, QStringLiteral("tape"), tape);
    insertText(json, QStringLiteral("comment"), comment);
    insertText(json, QStringLiteral("scene"), scene);
    insertText(json, QStringLiteral("take"), take);
    insertText(json, QStringLiteral("project"), project);

    insertTime(json, QStringLiteral("creation-time"), creationTime);
    insertTime(json, QStringLiteral("modification-time"), modificationTime);

    // Written even when it is -1, so that reading into an object already in use resets its start
    // as well.
    json.insert(startFrameKey, startFrame);

    // Both timecodes are derived from the counts, and fromJSON ignores them in favour of the start
    // frame. The end names the last frame itself, not the one after it: start 90000 at 25 frames
    // per second is 01:00:00:00, and with 250 frames the end is frame 90249, at 01:00:09:24.
    if (!frameRate.isNull()) {
        json.insert(QStringLiteral("start-timecode"),
            Timecode::fromFrameCount(startFrame, frameRate).toString(Timecode::FormatWithRate));
        // In 64 bits: the sum of two large counts must not overflow.
        if (frameCount > 0)
            json.insert(QStringLiteral("end-timecode"),
                Timecode::fromFrameCount(qint64(startFrame) + frameCount - 1, frameRate)
                    .toString(Timecode::FormatWithRate));
    }

    if (!importSettings.isEmpty())
        json.insert(QStringLiteral("import-settings"), importSettings);

    return json;
}

// A value that cannot be converted to a map counts as an empty one and changes nothing. As the
// result is true even then, a caller who needs to know whether tracks were found has to start from
// a fresh object and ask isValid().
bool FileDataResult::fromJSON(const QVariant &json)
{
    const QVariantMap map = json.toMap();

    auto it = map.constFind(thumbnailKey);
    if (it != map.constEnd()) {
        // QByteArray::fromBase64 skips characters outside its alphabet, so the result is empty
        // only when the text holds nothing usable. The thumbnail already set then stays.
        const QByteArray bytes = QByteArray::fromBase64(it->toString().toLatin1());
        if (bytes.isEmpty())
            qCWarning(lcLibrary) << "failed to get image from thumbnail data";
        else
            thumbnail = UtilImage::byteArrayToImage(bytes);
    }

    // The rate, start and count belong to the result and not to a track, so they are read even
    // when the video keys below are missing.
    it = map.constFind(frameRateKey);
    if (it != map.constEnd())
        frameRate = FrameRate::fromRationalString(it->toString());

    it = map.constFind(startFrameKey);
    if (it != map.constEnd())
        startFrame = it->toInt();
    it = map.constFind(frameCountKey);
    if (it != map.constEnd())
        frameCount = it->toInt();

    // All three keys are needed for a video track. As toJSON writes none of them for a null
    // encoding, such a track does not come back, and neither does one nested under "video-track",
    // since only the top level is searched.
    if (map.contains(encodingIdKey) && map.contains(widthKey) && map.contains(heightKey)) {
        VideoEncoding encoding = VideoEncoding::fromIntId(map.value(encodingIdKey).toInt());
        if (encoding.isNull())
            qCWarning(lcLibrary) << "Bad encoding id";
        // Size, colour range and packing from the map are used only for an encoding that its id
        // does not describe completely; otherwise the values that came with the id win over the
        // map.
        if (!encoding.isComplete()) {
            const int height = map.value(heightKey).toInt();
            const int width = map.value(widthKey).toInt();
            if (height < 1)
                qCWarning(lcLibrary) << "Frame height is invalid:" << height;
            if (width < 1)
                qCWarning(lcLibrary) << "Frame width is invalid:" << width;
            encoding.setGeometry(FrameGeometry::simple(width, height), false);
            it = map.constFind(colorRangeKey);
            if (it != map.constEnd()) {
                if (it->toString() == fullRange)
                    encoding.setColorRange(VideoEncoding::ColorRangeFull);
                else if (it->toString() == legalRange)
                    encoding.setColorRange(VideoEncoding::ColorRangeLegal);
            }
            // A packing the encoding already has is kept; the stored number only fills a gap.
            if (encoding.pixelPacking() == FrameFormat::PackingInvalid)
                encoding.setPixelPacking(FrameFormat::PixelPacking(map.value(pixelPackingKey).toInt()), false);
        }
        // Unlike the size, the aspect ratio and dominance override those of a complete encoding
        // too.
        it = map.constFind(aspectRatioKey);
        if (it != map.constEnd())
            encoding.setDisplayAspectRatio(AspectRatio::fromString(it->toString(), AspectRatio::Display));
        it = map.constFind(dominanceKey);
        if (it != map.constEnd())
            encoding.setDominance(FrameFormat::dominanceFromString(it->toString()), false);

        const ContainerPos pos(
            QUrl::fromLocalFile(map.value(videoFileKey).toString()), map.value(videoIndexKey).toInt());
        videoTracks.append(VideoStreamInfo(pos, encoding));
    }

    it = map.constFind(QStringLiteral("audio-tracks"));
    if (it != map.constEnd()) {
        for (const QVariant &track : it->toList())
            audioTracks.append(audioTrackFromJson(track.toMap()));
    }

    it = map.constFind(QStringLiteral("data-tracks"));
    if (it != map.constEnd()) {
        for (const QVariant &track : it->toList())
            dataTracks.append(dataTrackFromJson(track.toMap()));
    }

    readText(map, QStringLiteral("clipname"), clipName);
    readText(map, QStringLiteral("tape"), tape);
    readText(map, QStringLiteral("comment"), comment);
    // The plural key is still accepted. It is read after "comment", so it wins when a map holds
    // both.
    if (map.contains(QStringLiteral("comments"))) {
        qCWarning(lcLibrary) << "FileDataResult::fromJSON: use 'comment' rather than 'comments'";
        readText(map, QStringLiteral("comments"), comment);
    }
    readText(map, QStringLiteral("scene"), scene);
    readText(map, QStringLiteral("take"), take);
    readText(map, QStringLiteral("project"), project);

    // The "Z" that insertTime's text ends in makes Qt read it as UTC, so the instant survives a
    // change of time zone. A text that cannot be parsed gives an invalid time, which toJSON leaves
    // out.
    it = map.constFind(QStringLiteral("creation-time"));
    if (it != map.constEnd())
        creationTime = QDateTime::fromString(it->toString(), Qt::ISODate);

    // The stored settings replace the present ones as a whole; the two maps are not merged.
    it = map.constFind(QStringLiteral("import-settings"));
    if (it != map.constEnd())
        importSettings = it->toMap();

    return true;
}

QDebug operator<<(QDebug debug, const FileDataResult &result)
{
    // Puts the caller's spacing back on return, so that nospace() does not affect what is logged
    // after this object.
    QDebugStateSaver saver(debug);
    debug.nospace() << "FileDataResult(start " << result.startFrame << ", " << result.frameCount << " frames at "
                    << result.frameRate << ", " << result.videoTracks.size() << " video, " << result.audioTracks.size()
                    << " audio, " << result.dataTracks.size() << " data tracks";
    if (result.clipName.isPresent())
        debug << ", clip " << result.clipName.value();
    debug << ')';
    return debug;
}

} // namespace Media
