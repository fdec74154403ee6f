#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/audio/AudioPacking.h"
#include "media/clipfiles/ClipFiles.h"
#include "media/core/AspectRatio.h"
#include "media/core/DecimationFactor.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "media/encodings/BitDepth.h"
#include "media/encodings/Quality.h"
#include "media/encodings/VideoDescriptor.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/ColorTable.h"
#include "media/streams/AudioDescriptor.h"
#include "util/core/Maybe.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariant>

class QIODevice;
class QUrl;

namespace Media {

class AudioStream;
class DataStream;
class UrlOpener;
class VideoStream;

// Turns the media files of one clip into video, audio and data streams and answers what is
// known about the clip as a whole. Every format derives from it; the defaults here are what a
// format that says nothing more reports. The reader owning the container copies its options
// into it before initialize().
class Container
{
public:
    explicit Container(const ClipFiles &files);
    virtual ~Container();

    // Adopts a format-level reader the caller prepared; the pointer's type is the format's own.
    virtual bool setExternalReader(void *reader);
    virtual bool initialize() = 0;

    virtual int videoStreamCount() const = 0;
    virtual int audioStreamCount() const = 0;
    virtual int dataStreamCount() const = 0;
    virtual VideoStream *videoStream(int index) = 0;
    virtual AudioStream *audioStream(int index) = 0;
    virtual DataStream *dataStream(int index) = 0;

    virtual int frameCount() const = 0;
    virtual int pos() const = 0;
    virtual bool seek(int frame) = 0;
    virtual bool seekAudio(long long sampleSet) = 0;

    virtual VideoEncoding videoEncoding() const = 0;
    virtual AudioEncoding audioEncoding() const = 0;
    virtual ColorTable colorTable() const;
    virtual FrameRate frameRate() const = 0;
    virtual QString clipName() const = 0;
    virtual QString tapeName() const = 0;
    virtual QString comments() const = 0;
    virtual QString scene() const;
    virtual QString take() const;
    virtual QString project() const;
    virtual QDateTime creationTime() const = 0;
    virtual QDateTime modificationTime() const = 0;
    virtual Timecode startTimecode() const = 0;
    virtual Maybe<AspectRatio> displayAspectRatio() const = 0;
    virtual QImage thumbnail() const;
    // Frames count in display order, but seek() and gopStartToDecode() name places in the
    // stored (decoding) order, which differs where pictures are reordered. gopStartToDecode()
    // gives the stored place of a key frame at or before the frame, when known; firstShownFrame(),
    // asked after seek() to such a place, where that key frame is shown. Pictures stored after it
    // but shown before it (an open GOP's leading pictures) refer to the GOP before: decoders drop
    // them unless VideoDecoder::putsOutLeadingPictures(), and put out the rest in display order.
    // The reader starts an open GOP's frames a GOP earlier and throws away the pictures before.
    virtual Maybe<int> gopStartToDecode(int frame) const = 0;
    virtual int gopStartAtOrAfter(int frame) const = 0;
    // The default suits containers whose pictures are shown in the order they are stored.
    virtual int firstShownFrame(int gopStart);
    virtual QMap<QString, QVariant> importSettings() const;

    virtual bool setPreferredVideoSize(DecimationFactor factor);
    virtual bool setPreferredVideoQuality(Quality quality);
    virtual bool setPreferredVideoBitDepth(BitDepth depth);
    virtual void setProduceOnlyPlayableVideo(bool only);
    virtual bool setPreferredRawDecodedAudio(const AudioPacking &packing);

    // A variable-rate container answers per frame.
    virtual FrameRate frameRate(const int &frame) const;
    virtual bool vfr() const;
    virtual FrameRate avgFrameRate();
    // The container's time unit is one part in the rate's numerator of a second. Both
    // conversions answer 0 for a rate whose denominator is 0.
    virtual long long getFramePosInUnits(int frame);
    virtual int getFramePosFromUnit(long long units);
    virtual Maybe<VideoDescriptor> videoDescriptor(int index);
    virtual Maybe<AudioDescriptor> audioDescriptor(int index);

    ClipFiles files() const { return m_files; }
    void setAllowUnsafe(bool allow) { m_allowUnsafe = allow; }
    bool allowUnsafe() const { return m_allowUnsafe; }
    void setAllowUnindexed(bool allow) { m_allowUnindexed = allow; }
    bool allowUnindexed() const { return m_allowUnindexed; }
    void setAsumeLongGop(bool assume) { m_assumeLongGop = assume; }
    bool assumeLongGop() const { return m_assumeLongGop; }
    BitDepth preferredVideoBitDepth() const { return m_preferredVideoBitDepth; }
    void setProduceRawDecodedAudio(bool produce) { m_produceRawDecodedAudio = produce; }
    bool produceRawDecodedAudio() const { return m_produceRawDecodedAudio; }
    AudioPacking preferredRawDecodedAudio() const { return m_preferredRawDecodedAudio; }
    bool isXdCamMpeg2() const;

    // A new, uninitialised container for the clip files' type, owned by the caller; null when no
    // container serves the type.
    static Container *create(ClipFiles files);
    // Takes ownership and deletes the opener installed before.
    static void setUrlOpener(UrlOpener *opener);
    // The opener installed, for readers that open files through it themselves.
    static UrlOpener *urlOpener();
    static QIODevice *createAndOpenIODeviceForUrl(const QUrl &url);
    static QIODevice *createIODeviceForUrl(const QUrl &url);

private:
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    ClipFiles m_files;
    bool m_allowUnsafe = false;
    bool m_allowUnindexed = false;
    bool m_assumeLongGop = false;
    BitDepth m_preferredVideoBitDepth = BitDepth8;
    bool m_produceRawDecodedAudio = false;
    AudioPacking m_preferredRawDecodedAudio;
};

// Base of the containers that hold audio only (WAV, AIFF). Questions about video frames are
// programming errors and stop the program.
class AudioOnlyContainer : public Container
{
public:
    explicit AudioOnlyContainer(const ClipFiles &files);

    int videoStreamCount() const override;
    int dataStreamCount() const override;
    VideoStream *videoStream(int index) override;
    DataStream *dataStream(int index) override;
    Timecode startTimecode() const override;
    Maybe<AspectRatio> displayAspectRatio() const override;
    int frameCount() const override;
    int pos() const override;
    bool seek(int frame) override;
    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override;
    ColorTable colorTable() const override;
    FrameRate frameRate() const override;
    using Container::frameRate;
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;
};

} // namespace Media
