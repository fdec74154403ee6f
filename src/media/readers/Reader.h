#pragma once

#include "media/audio/AudioPacking.h"
#include "media/clipfiles/ClipFiles.h"
#include "media/core/AspectRatio.h"
#include "media/core/DecimationFactor.h"
#include "media/core/Timecode.h"
#include "media/encodings/BitDepth.h"
#include "media/encodings/Quality.h"
#include "media/streams/AudioStreamInfo.h"
#include "media/streams/DataStreamInfo.h"
#include "media/streams/VideoStreamInfo.h"
#include "util/core/Maybe.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

namespace Media {

class FrameStream;
class PictureStream;
class UncompressedAudioStream;
class UrlOpener;

// What the rest of the program opens to read a clip: decoded pictures and audio frame by frame,
// and a description of the clip. The options are set before initialize(), which fills the
// description through the protected-by-convention setters and installs the output streams.
// Readers come from create() only and are never null: a clip nothing can read gets a
// NullReader, so callers test initialize().
class Reader
{
public:
    Reader();
    virtual ~Reader();

    // Adopts a format-level reader the caller prepared; the base refuses.
    virtual bool setExternalReader(void *reader);
    virtual bool initialize() = 0;
    virtual bool setPreferredVideoSize(DecimationFactor factor);
    virtual bool setPreferredVideoQuality(Quality quality);
    // Only before the video stream is described: the depth reaches the container then.
    virtual bool setPreferredVideoBitDepth(BitDepth depth);
    virtual bool setPreferredRawDecodedAudio(const AudioPacking &packing);
    // Replaces the frame stream by one that delivers audio only; the base refuses.
    virtual bool createAudioFrameStream();

    void setAllowUnsafe(bool allow) { m_allowUnsafe = allow; }
    bool allowUnsafe() const { return m_allowUnsafe; }
    void setAllowUnindexed(bool allow) { m_allowUnindexed = allow; }
    bool allowUnindexed() const { return m_allowUnindexed; }
    void setAssumeLongGop(bool assume) { m_assumeLongGop = assume; }
    bool assumeLongGop() const { return m_assumeLongGop; }
    void setProduceAnyRawVideoEssence(bool produce) { m_produceAnyRawVideoEssence = produce; }
    bool produceAnyRawVideoEssence() const { return m_produceAnyRawVideoEssence; }
    void setProduceAnyRawDecodedVideo(bool produce) { m_produceAnyRawDecodedVideo = produce; }
    bool produceAnyRawDecodedVideo() const { return m_produceAnyRawDecodedVideo; }
    void setProduceAnyAudio(bool produce) { m_produceAnyAudio = produce; }
    bool produceAnyAudio() const { return m_produceAnyAudio; }
    void setProduceAnyRawAudioEssence(bool produce) { m_produceAnyRawAudioEssence = produce; }
    bool produceAnyRawAudioEssence() const { return m_produceAnyRawAudioEssence; }
    void setProduceAnyRawDecodedAudio(bool produce) { m_produceAnyRawDecodedAudio = produce; }
    bool produceAnyRawDecodedAudio() const { return m_produceAnyRawDecodedAudio; }
    void setProduceAnyData(bool produce) { m_produceAnyData = produce; }
    bool produceAnyData() const { return m_produceAnyData; }
    void setProduceOnlyPlayableAudio(bool only) { m_produceOnlyPlayableAudio = only; }
    bool produceOnlyPlayableAudio() const { return m_produceOnlyPlayableAudio; }
    void setProduceOnlyPlayableVideo(bool only) { m_produceOnlyPlayableVideo = only; }
    bool produceOnlyPlayableVideo() const { return m_produceOnlyPlayableVideo; }
    void setProduceFixedAudioChannels(signed char channels);
    // Whether a fixed count is set; writes it through channels when that is not null.
    bool produceFixedAudioChannels(signed char *channels) const;
    BitDepth preferredVideoBitDepth() const { return m_preferredVideoBitDepth; }
    // The null packing unless raw decoded audio is asked for.
    AudioPacking preferredRawDecodedAudio() const;

    QString clipName() const { return m_clipName; }
    QString tapeName() const { return m_tapeName; }
    QString comments() const { return m_comments; }
    QString scene() const { return m_scene; }
    QString take() const { return m_take; }
    QString project() const { return m_project; }
    QDateTime creationTime() const { return m_creationTime; }
    QDateTime modificationTime() const { return m_modificationTime; }
    Timecode startTimecode() const { return m_startTimecode; }
    QImage thumbnail() const { return m_thumbnail; }
    Maybe<VideoStreamInfo> videoStreamInfo() const { return m_videoStreamInfo; }
    QList<AudioStreamInfo> audioStreamInfos() const { return m_audioStreamInfos; }
    QList<DataStreamInfo> dataStreamInfos() const { return m_dataStreamInfos; }
    QMap<QString, QVariant> importSettings() const { return m_importSettings; }
    Maybe<AspectRatio> displayAspectRatio() const { return m_displayAspectRatio; }

    void setClipName(const QString &name) { m_clipName = name; }
    void setTapeName(const QString &name) { m_tapeName = name; }
    void setComments(const QString &comments) { m_comments = comments; }
    void setScene(const QString &scene) { m_scene = scene; }
    void setTake(const QString &take) { m_take = take; }
    void setProject(const QString &project) { m_project = project; }
    void setCreationTime(const QDateTime &time) { m_creationTime = time; }
    void setModificationTime(const QDateTime &time) { m_modificationTime = time; }
    void setStartTimecode(const Timecode &timecode) { m_startTimecode = timecode; }
    void setThumbnail(const QImage &thumbnail) { m_thumbnail = thumbnail; }
    void setVideoStreamInfo(const VideoStreamInfo &info) { m_videoStreamInfo.set(info); }
    void setAudioStreamInfos(const QList<AudioStreamInfo> &infos) { m_audioStreamInfos = infos; }
    void setDataStreamInfos(const QList<DataStreamInfo> &infos) { m_dataStreamInfos = infos; }
    void setImportSettings(const QMap<QString, QVariant> &settings) { m_importSettings = settings; }
    void setDisplayAspectRatio(const AspectRatio &ratio) { m_displayAspectRatio.set(ratio); }

    // The reader owns its output streams; setting one deletes the one it replaces.
    FrameStream *frameStream() { return m_frameStream.get(); }
    void setFrameStream(FrameStream *stream);
    PictureStream *outVideoStream() { return m_outVideoStream.get(); }
    void setOutVideoStream(PictureStream *stream);
    UncompressedAudioStream *outAudioStream() const { return m_outAudioStream.get(); }
    void setOutAudioStream(UncompressedAudioStream *stream);

    // A new, uninitialised reader for the clip, owned by the caller; never null.
    static Reader *create(ClipFiles files);
    // Installs the process-wide opener (taking ownership, deleting the one before) for the
    // containers and for the files FFmpeg reads.
    static void setUrlOpener(UrlOpener *opener);

private:
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    bool m_allowUnsafe = false;
    bool m_allowUnindexed = false;
    bool m_assumeLongGop = false;
    bool m_produceAnyRawVideoEssence = true;
    bool m_produceAnyRawDecodedVideo = false;
    bool m_produceAnyAudio = true;
    bool m_produceAnyRawAudioEssence = true;
    bool m_produceAnyRawDecodedAudio = false;
    bool m_produceAnyData = true;
    bool m_produceOnlyPlayableAudio = false;
    bool m_produceOnlyPlayableVideo = true;
    Maybe<signed char> m_fixedAudioChannels;

    std::unique_ptr<FrameStream> m_frameStream;
    std::unique_ptr<PictureStream> m_outVideoStream;
    std::unique_ptr<UncompressedAudioStream> m_outAudioStream;

    QString m_clipName;
    QString m_tapeName;
    QString m_comments;
    QString m_scene;
    QString m_take;
    QString m_project;
    QDateTime m_creationTime;
    QDateTime m_modificationTime;
    Timecode m_startTimecode;
    QImage m_thumbnail;
    Maybe<VideoStreamInfo> m_videoStreamInfo;
    QList<AudioStreamInfo> m_audioStreamInfos;
    QList<DataStreamInfo> m_dataStreamInfos;
    QMap<QString, QVariant> m_importSettings;
    Maybe<AspectRatio> m_displayAspectRatio;
    BitDepth m_preferredVideoBitDepth = BitDepth8;
    AudioPacking m_preferredRawDecodedAudio;
};

// The reader of a clip no container serves: it refuses to initialise and describes nothing.
class NullReader : public Reader
{
public:
    explicit NullReader(const ClipFiles &files);

    bool initialize() override;

    ClipFiles files() const { return m_files; }

private:
    ClipFiles m_files;
};

} // namespace Media
