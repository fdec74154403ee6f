#pragma once

#include "media/encodings/VideoDescriptor.h"
#include "media/mxf/FrameLayout.h"
#include "media/mxf/Key.h"
#include "media/mxf/OperationalPattern.h"
#include "media/streams/AudioDescriptor.h"
#include "util/core/Maybe.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class QIODevice;

namespace Media {
class DescriptorBase;
}

namespace Mxf {

class AudioEssenceDescriptor;
class Reader;
class VideoEssenceDescriptor;

// A file's details as the MXF containers read them: packages, picture and sound parameters,
// timecode, clip names and the stream descriptors. It parses when constructed; every query
// reads the parsed metadata afresh, and what it hands out dies with it.
class DetailsReader
{
public:
    // The device is not owned and must outlive the details reader.
    DetailsReader(QIODevice *device, bool forwardsOnly);
    virtual ~DetailsReader();
    DetailsReader(const DetailsReader &) = delete;
    DetailsReader &operator=(const DetailsReader &) = delete;

    virtual QMap<QString, QVariant> importSettings() const;

    OperationalPattern operationalPattern();

    VideoEssenceDescriptor *videoEssenceDescriptor() const;
    bool haveVideo() const { return videoEssenceDescriptor() != nullptr; }
    int duration() const;
    int sampleRateNumerator() const;
    int sampleRateDenominator() const;
    int aspectRatioNumerator() const;
    int aspectRatioDenominator() const;
    int avidFrameSize() const;
    int avidStartInEssence() const;
    int avidResolutionId() const;
    int storedWidth() const;
    int storedHeight() const;
    Maybe<FrameLayout> frameLayout() const;
    Maybe<int> componentDepth() const;
    Key encodingKey() const;

    AudioEssenceDescriptor *firstAudioEssenceDescriptor() const;
    // The descriptor of the sound track whose essence elements have the key: the one linked to
    // the file package's track of the key's track number, else the soundIndex-th (the sound
    // tracks in file order), else the first; null when there is none.
    AudioEssenceDescriptor *audioEssenceDescriptorFor(const Key &elementKey, int soundIndex) const;
    int audioChannelCount() const;
    int audioQuantizationBits() const;
    int audioSampleRateNumerator() const;
    int audioSampleRateDenominator() const;
    int audioTotalChannelCount() const;
    bool haveAllForAudio() const;
    int audioFrequency() const;

    long long essenceOffset() const;
    long long essenceLength() const;

    QString clipName() const;
    QString tapeName() const;
    QDateTime creationDate() const;
    QDateTime modifiedDate() const;
    // A frame count.
    long long startTimecode() const;
    Maybe<bool> isDropFrameTimecode() const;
    long long offsetFromStart() const;
    long long sourcePackageTrackOrigin(int index) const;

    void applyMobIdsToDescriptor(Media::DescriptorBase &descriptor) const;
    Media::VideoDescriptor videoDescriptor() const;
    QList<Media::AudioDescriptor> audioDescriptors() const;

private:
    Reader *m_reader;
};

} // namespace Mxf
