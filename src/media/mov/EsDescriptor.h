#pragma once

#include "util/binary/Reader.h"

#include <QByteArray>

#include <memory>

namespace Mov {

// The MPEG-4 elementary stream descriptor of an "esds" atom: the object type indication and,
// from an MPEG-4 audio specific configuration, the sampling frequency and channel count.
class EsDescriptor
{
public:
    virtual ~EsDescriptor();

    // Null when the contents are refused.
    static std::unique_ptr<EsDescriptor> readFromEsds(Binary::Reader reader);

    quint8 objectProfileIndication() const { return m_objectProfileIndication; }
    Maybe<int> audioSamplingFrequency() const { return m_audioSamplingFrequency; }
    Maybe<int> audioChannelCount() const { return m_audioChannelCount; }
    // The decoder specific information as stored (an MPEG-4 visual stream's VOL header, an
    // audio specific configuration); empty without one.
    QByteArray decoderSpecificInfo() const { return m_decoderSpecificInfo; }

    // The steps of the reading, each on the reader's current position.
    static bool readHeader(Binary::Reader &reader);
    static std::unique_ptr<EsDescriptor> readDecoderConfig(Binary::Reader &reader);
    void readAudioDecoderConfig(Binary::Reader &reader);
    // A descriptor length: up to four bytes of seven bits each, most significant first.
    static Maybe<quint32> readLength(Binary::Reader &reader);

private:
    quint8 m_objectProfileIndication = 0;
    Maybe<int> m_audioSamplingFrequency;
    Maybe<int> m_audioChannelCount;
    QByteArray m_decoderSpecificInfo;
};

} // namespace Mov
