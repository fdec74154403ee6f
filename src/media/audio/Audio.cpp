/*
 * Implements the parts of an audio buffer that do not depend on how samples are accessed. The
 * specification decides whether the buffer is null and supplies format and durations, while the
 * memory section is checked separately before its bytes are touched.
 */
#include "media/audio/Audio.h"
#include "LibraryLogging.h"

#include "util/core/Hexdump.h"

#include <QDebug>

#include <cstring>

namespace Media {

Audio::Audio(const AudioSpec &spec, int sampleSetCount, const Mem::Section &data)
    : m_spec(spec)
    , m_sampleSetCount(sampleSetCount)
    , m_data(data)
{
}

Audio::~Audio() = default;

AudioPacking Audio::packing() const
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Media::Audio::packing called on null";
        return AudioPacking();
    }
    return m_spec.packing();
}

// A null buffer gives 0 and a warning, so test isNull() before dividing by the result.
int Audio::frequency() const
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Media::Audio::frequency called on null";
        return 0;
    }
    return m_spec.frequency();
}

void Audio::setSilent()
{
    if (m_data.isNull())
        return;
    m_data.fillWithZeros();
}

qint64 Audio::durationInMSecs() const
{
    return m_spec.durationInMSecs(m_sampleSetCount);
}

qint64 Audio::durationInNanotime() const
{
    return m_spec.durationInNanotime(m_sampleSetCount);
}

void Audio::dump(const QString &label, int count) const
{
    // Never beyond the section, whatever count says.
    const qint64 wanted = qint64(qMax(count, 0)) * m_spec.packing().bytesPerStoredSample() * m_spec.channelCount();
    // With 10 sample sets, 2 channels and 2 stored bytes per sample, 40 bytes are wanted; a
    // 32-byte section limits the copy to 32.
    const int bytes = int(qBound(qint64(0), wanted, qint64(m_data.size())));
    const char *start = m_data.isNull() ? nullptr : m_data.constCharPtr();
    const QByteArray copy = start ? QByteArray(start, bytes) : QByteArray();
    qCDebug(lcLibrary).noquote() << label << "dump audio:" << m_spec << "," << m_sampleSetCount << "samples, ptr@"
                                 << static_cast<const void *>(start);
    hexdump(copy, 16, QString());
}

} // namespace Media
