#include "records/assets/VideoEssenceData.h"

#include "LibraryLogging.h"
#include "media/core/FrameGeometry.h"
#include "util/core/Rational.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString videoCodecKey = QStringLiteral("video_codec");
const QString fourccKey = QStringLiteral("fourcc");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString frameRateKey = QStringLiteral("frame_rate");
const QString aspectRatioKey = QStringLiteral("aspect_ratio");
const QString timecodeStartKey = QStringLiteral("timecode_start");
const QString timecodeEndKey = QStringLiteral("timecode_end");
const QString timecodeDurationKey = QStringLiteral("timecode_duration");
const QString dataRateKey = QStringLiteral("data_rate");
const QString gopLengthKey = QStringLiteral("gop_length");
const QString encodingIdKey = QStringLiteral("encoding_id");
const QString dominanceKey = QStringLiteral("dominance");
const QString isImageSequenceKey = QStringLiteral("is_image_sequence");

} // namespace

void VideoEssenceData::setVideoCodec(const QString &name)
{
    setField(m_legacyCodecName, name, VideoEssenceCodecName);
}

void VideoEssenceData::setFourCC(const Media::FourCC &fourCC)
{
    setField(m_fourCC, fourCC, VideoEssenceFourCC);
}

void VideoEssenceData::setFrameRate(const Media::FrameRate &rate)
{
    m_timecodeStart.setFrameRate(rate);
    m_timecodeEnd.setFrameRate(rate);
    setField(m_frameRate, rate, VideoEssenceFrameRate);
}

void VideoEssenceData::setDisplayAspectRatio(const Media::AspectRatio &ratio)
{
    setField(m_displayAspectRatio, ratio, VideoEssenceAspectRatio);
}

void VideoEssenceData::setTimecodeStart(const Media::Timecode &timecode)
{
    setField(m_timecodeStart, timecode, VideoEssenceTimecodeStart);
}

void VideoEssenceData::setTimecodeEnd(const Media::Timecode &timecode)
{
    setField(m_timecodeEnd, timecode, VideoEssenceTimecodeEnd);
}

void VideoEssenceData::setDataRate(int kbits)
{
    setField(m_dataRate, kbits, VideoEssenceDataRate);
}

void VideoEssenceData::setGOPLength(int length)
{
    setField(m_gopLength, length, VideoEssenceGopLength);
}

void VideoEssenceData::setEncodingID(int id)
{
    m_encodingId = id;
    const Media::VideoEncoding encoding = Media::VideoEncoding::fromIntId(id);
    if (encoding.isNull())
        return;
    const Maybe<Media::AspectRatio> ratio = encoding.displayAspectRatio();
    if (ratio.isPresent())
        m_displayAspectRatio = ratio.value();
}

void VideoEssenceData::setEncodingAndSize(const Media::VideoEncoding &encoding)
{
    if (!encoding.isNull() && !encoding.isComplete()) {
        qCWarning(lcLibrary) << "VideoEssenceData::setEncodingAndSize:"
                             << "won't set incomplete encoding:" << encoding;
        return;
    }
    if (encoding.isNull()) {
        m_encodingId = 0;
        m_frameSize = Media::FrameSize();
    } else {
        m_encodingId = encoding.intId();
        m_frameSize = encoding.displaySize();
        const Maybe<Media::AspectRatio> ratio = encoding.displayAspectRatio();
        if (ratio.isPresent())
            m_displayAspectRatio = ratio.value();
        if (encoding.dominance().isPresent())
            m_dominance = encoding.dominance().value();
    }
    if (encoding.bitRate().isPresent())
        setDataRate(encoding.bitRate().value().asIntBit() / 1000);
    // The columns are written whether or not they changed.
    for (int field :
        {VideoEssenceEncodingId, VideoEssenceWidth, VideoEssenceHeight, VideoEssenceAspectRatio, VideoEssenceDominance})
        markDirty(field);
}

Media::VideoEncoding VideoEssenceData::encoding() const
{
    Media::VideoEncoding encoding = Media::VideoEncoding::fromIntId(m_encodingId);
    if (encoding.isNull())
        return encoding;
    if (!encoding.isComplete()) {
        if (m_frameSize == Media::FrameSize()) {
            qCWarning(lcLibrary) << "VideoEssenceData::encoding: needs a size and we don't have one"
                                 << encoding.intId();
            return Media::VideoEncoding();
        }
        encoding.setGeometry(Media::FrameGeometry::simple(m_frameSize));
    }
    if (m_displayAspectRatio.isValid())
        encoding.setDisplayAspectRatio(m_displayAspectRatio);
    if (encoding.dominance().isAbsent() && m_dominance != Media::FrameFormat::DominanceUndefined)
        encoding.setDominance(m_dominance);
    return encoding;
}

Media::FrameFormat VideoEssenceData::frameFormat() const
{
    Media::FrameFormat format;
    format.setSize(m_frameSize);
    format.setFrameRate(m_frameRate);
    format.setDominance(m_dominance);
    format.setDisplayAspectRatio(m_displayAspectRatio);
    return format;
}

Media::TimecodePeriod VideoEssenceData::timecodePeriod() const
{
    if (m_timecodeStart.isNull() || m_timecodeEnd.isNull())
        return Media::TimecodePeriod();
    return Media::TimecodePeriod(m_timecodeStart, m_timecodeEnd);
}

Media::AspectRatio VideoEssenceData::displayAspectRatioOrFrameShape() const
{
    if (m_displayAspectRatio.isValid())
        return m_displayAspectRatio;
    if (m_frameSize.width() <= 0 || m_frameSize.height() <= 0)
        return Media::AspectRatio();
    const Rational ratio(m_frameSize.width(), m_frameSize.height(), true);
    return Media::AspectRatio(int(ratio.numerator()), int(ratio.denominator()), Media::AspectRatio::Display);
}

QString VideoEssenceData::codecName() const
{
    const Media::VideoEncoding known = encoding();
    if (!known.isNull() && !known.userName().isEmpty())
        return known.userName();
    return m_legacyCodecName;
}

void VideoEssenceData::setTimecodeEndFromFrameCount(int count)
{
    if (count <= 0) {
        qCWarning(lcLibrary) << "VideoEssenceData::setTimecodeEndFromFrameCount: "
                                "zero or negative frame count";
        return;
    }
    if (m_timecodeStart.isNull()) {
        qCWarning(lcLibrary) << "VideoEssenceData::setTimecodeEndFromFrameCount: "
                                "no start timecode is set";
        return;
    }
    setTimecodeEnd(m_timecodeStart + (count - 1));
}

QVariant VideoEssenceData::toJSON(int flags) const
{
    QVariantMap map = TrackEssenceData::toJSON(flags).toMap();
    map.insert(videoCodecKey, m_legacyCodecName);
    map.insert(fourccKey, m_fourCC.toString());
    map.insert(widthKey, m_frameSize.width());
    map.insert(heightKey, m_frameSize.height());
    map.insert(frameRateKey, m_frameRate.toRationalString());
    map.insert(aspectRatioKey, m_displayAspectRatio.toString());
    map.insert(timecodeStartKey, timecodeToJSON(m_timecodeStart));
    map.insert(timecodeEndKey, timecodeToJSON(m_timecodeEnd));
    if (!m_timecodeStart.isNull() && !m_timecodeEnd.isNull())
        map.insert(
            timecodeDurationKey, timecodeToJSON(Media::Timecode::inclusiveDuration(m_timecodeStart, m_timecodeEnd)));
    map.insert(dataRateKey, m_dataRate);
    map.insert(gopLengthKey, m_gopLength);
    map.insert(encodingIdKey, toIntOrNull(m_encodingId));
    map.insert(dominanceKey, Media::FrameFormat::dominanceAsString(m_dominance));
    map.insert(isImageSequenceKey, m_isImageSequence);
    return map;
}

bool VideoEssenceData::fromJSON(const QVariant &value)
{
    const bool read = TrackEssenceData::fromJSON(value);
    const QVariantMap map = value.toMap();
    m_legacyCodecName = map.value(videoCodecKey).toString();
    m_fourCC = Media::FourCC(map.value(fourccKey).toString());
    m_frameSize = Media::FrameSize(map.value(widthKey).toInt(), map.value(heightKey).toInt());
    m_frameRate = Media::FrameRate::fromRationalString(map.value(frameRateKey).toString());
    if (map.contains(aspectRatioKey))
        m_displayAspectRatio
            = Media::AspectRatio::fromString(map.value(aspectRatioKey).toString(), Media::AspectRatio::Display);
    m_timecodeStart = timecodeFromJSON(map.value(timecodeStartKey));
    m_timecodeEnd = timecodeFromJSON(map.value(timecodeEndKey));
    m_dataRate = fromMapOrNUll(map, dataRateKey);
    m_gopLength = fromMapOrNUll(map, gopLengthKey);
    m_encodingId = qMax(0, fromMapOrNUll(map, encodingIdKey));
    m_dominance = Media::FrameFormat::dominanceFromString(map.value(dominanceKey).toString());
    m_isImageSequence = map.value(isImageSequenceKey).toBool();
    return read;
}

QDebug operator<<(QDebug debug, const VideoEssenceData &essence)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "VideoEssenceData(" << static_cast<const void *>(&essence)
                    << ") EssenceID: " << essence.essenceID();
    return debug;
}

} // namespace Qorm
