/*
 * Carries the description of one audio stream through Qt's meta-type system, debug output and
 * QDataStream. Once the type is registered, a QVariant holding it is saved through operator<< and
 * restored through operator>>, which rebuilds the value with the full constructor. The two
 * operators must change together, since the record holds no field names or version of its own.
 */
#include "media/streams/AudioStreamInfo.h"

#include <QDataStream>
#include <QDebug>

namespace Media {

namespace {

// The lambda runs during static initialisation; the constant exists to trigger it.
const int audioStreamInfoMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<AudioStreamInfo>("Media::AudioStreamInfo");
    return qRegisterMetaType<AudioStreamInfo>("Media::AudioStreamInfo");
}();

} // namespace

AudioStreamInfo::AudioStreamInfo()
    : m_encoding(AudioEncoding::unknown())
{
}

AudioStreamInfo::AudioStreamInfo(const ContainerPos &pos, int channelCount, int sampleRate,
    const Maybe<long long> &sampleSetCount, const AudioEncoding &encoding, const AudioDescriptor &descriptor)
    : m_containerPos(pos)
    , m_channelCount(channelCount)
    , m_sampleRate(sampleRate)
    , m_sampleSetCount(sampleSetCount)
    , m_encoding(encoding)
    , m_descriptor(descriptor)
{
}

QDebug operator<<(QDebug debug, const AudioStreamInfo &info)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "AudioStreamInfo(" << info.containerPos() << ", " << info.channelCount() << " channels, "
                    << info.sampleRate() << " Hz, " << info.sampleSetCount() << " sample sets, " << info.encoding();
    if (info.descriptor().isValid())
        debug << ", " << info.descriptor();
    debug << ')';
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const AudioStreamInfo &info)
{
    // The count is written even when absent, so that the record has the same fields either way.
    const Maybe<long long> count = info.sampleSetCount();
    return stream << info.containerPos() << qint32(info.channelCount()) << qint32(info.sampleRate())
                  << count.isPresent() << qint64(count.value()) << info.encoding() << info.descriptor();
}

// A short or corrupt stream leaves the information as it was.
QDataStream &operator>>(QDataStream &stream, AudioStreamInfo &info)
{
    ContainerPos pos;
    qint32 channelCount = 0;
    qint32 sampleRate = 0;
    bool hasCount = false;
    qint64 count = 0;
    AudioEncoding encoding = AudioEncoding::unknown();
    AudioDescriptor descriptor;
    stream >> pos >> channelCount >> sampleRate >> hasCount >> count >> encoding >> descriptor;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // The flag decides, not the number: false with 0 gives an absent count, true with 0 a known
    // length of zero.
    info = AudioStreamInfo(
        pos, channelCount, sampleRate, hasCount ? Maybe<long long>(count) : Maybe<long long>(), encoding, descriptor);
    return stream;
}

} // namespace Media
