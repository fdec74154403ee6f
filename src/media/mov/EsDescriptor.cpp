/*
 * Walks an "esds" atom tag by tag: readFromEsds checks the outer tag, readHeader steps over the
 * optional fields, readDecoderConfig takes the object type and readAudioDecoderConfig the codec's
 * own bytes. The steps share one reader and each continues where the last one stopped, so their
 * order is fixed. A refusal before the descriptor is created gives null; after that, missing or
 * unusable audio details just leave fields unset.
 */
#include "media/mov/EsDescriptor.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {

namespace {

const quint8 EsDescriptorTag = 3;
const quint8 DecoderConfigTag = 4;
const quint8 DecoderSpecificInfoTag = 5;

const quint8 StreamDependenceFlag = 0x80;
const quint8 UrlFlag = 0x40;
const quint8 OcrStreamFlag = 0x20;

// The MPEG-4 audio sampling frequencies by index.
const int SamplingFrequencies[]
    = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

} // namespace

EsDescriptor::~EsDescriptor() = default;

// The top bit of a byte says that another follows, so 0x81 0x00 gives (1 << 7) | 0 = 128. Reading
// stops after four bytes even if the fourth has that bit set.
Maybe<quint32> EsDescriptor::readLength(Binary::Reader &reader)
{
    quint32 length = 0;
    for (int i = 0; i < 4; ++i) {
        const Maybe<quint8> byte = reader.readUint8();
        if (!byte)
            return {};
        length = (length << 7) | (byte.value() & 0x7f);
        if (!(byte.value() & 0x80))
            break;
    }
    return length;
}

bool EsDescriptor::readHeader(Binary::Reader &reader)
{
    // The value is not needed here, but reading it moves the reader on to the stream id.
    if (!readLength(reader))
        return false;
    reader.skipBytes(2); // the stream id
    const Maybe<quint8> flags = reader.readUint8();
    if (!flags)
        return false;
    if (flags.value() & StreamDependenceFlag)
        reader.skipBytes(2);
    if (flags.value() & UrlFlag) {
        qCWarning(lcLibrary) << "Mov::EsDescriptor: can't handle url in esds";
        return false;
    }
    if (flags.value() & OcrStreamFlag)
        reader.skipBytes(2);
    return true;
}

std::unique_ptr<EsDescriptor> EsDescriptor::readDecoderConfig(Binary::Reader &reader)
{
    const Maybe<quint32> length = readLength(reader);
    const Maybe<quint8> objectType = length ? reader.readUint8() : Maybe<quint8>();
    const Maybe<quint8> streamType = objectType ? reader.readUint8() : Maybe<quint8>();
    if (!streamType)
        return nullptr;
    // Stream type 4 (visual) or 5 (audio) in the top six bits.
    if ((streamType.value() >> 3) != 0x02) {
        qCWarning(lcLibrary) << "Mov::EsDescriptor: expected a visual or audio stream";
        return nullptr;
    }
    // Buffer size (24 bits), maximum and average bit rates.
    reader.skipBytes(3 + 4 + 4);
    std::unique_ptr<EsDescriptor> descriptor(new EsDescriptor);
    descriptor->readAudioDecoderConfig(reader);
    descriptor->m_objectProfileIndication = objectType.value();
    return descriptor;
}

void EsDescriptor::readAudioDecoderConfig(Binary::Reader &reader)
{
    const Maybe<quint8> tag = reader.readUint8();
    if (!tag)
        return;
    if (tag.value() != DecoderSpecificInfoTag) {
        qCWarning(lcLibrary) << "EsDescriptor::readAudioDecoderConfig: expected decoder config descriptor tag";
        return;
    }
    const Maybe<quint32> length = readLength(reader);
    if (!length)
        return;
    // No more than the atom holds.
    const QByteArray info = reader.readBytes(qMin<qint64>(length.value(), reader.size() - reader.posInSection()));
    // Kept before the checks below, so callers get the bytes even when no audio values can be
    // taken from them.
    m_decoderSpecificInfo = info;
    if (info.size() < 2)
        return;
    // For the bytes 0x12 0x10, w is 0x1210: object type 2, frequency index 4 (44100) and channel
    // configuration 2.
    const quint16 w = quint16(uchar(info[0]) << 8 | uchar(info[1]));
    const int objectType = (w >> 11) & 15;
    // Other object types leave the frequency and channel count unset.
    if (objectType < 1 || objectType > 6)
        return;
    const int frequencyIndex = (w >> 7) & 15;
    if (frequencyIndex <= 12)
        m_audioSamplingFrequency = SamplingFrequencies[frequencyIndex];
    const int channelConfiguration = (w >> 3) & 15;
    // Configuration 7 stands for eight channels; 0 names no count, so the field stays unset.
    if (channelConfiguration != 0)
        m_audioChannelCount = channelConfiguration == 7 ? 8 : channelConfiguration;
}

std::unique_ptr<EsDescriptor> EsDescriptor::readFromEsds(Binary::Reader reader)
{
    reader.skipBytes(4); // version and flags
    const Maybe<quint8> tag = reader.readUint8();
    if (!tag)
        return nullptr;
    if (tag.value() != EsDescriptorTag) {
        qCWarning(lcLibrary) << "Mov:EsDescriptor: expected ES descr tag";
        return nullptr;
    }
    if (!readHeader(reader))
        return nullptr;
    const Maybe<quint8> configTag = reader.readUint8();
    if (!configTag)
        return nullptr;
    if (configTag.value() != DecoderConfigTag) {
        qCWarning(lcLibrary) << "Mov::EsDescriptor: expected decoder config descriptor tag";
        return nullptr;
    }
    return readDecoderConfig(reader);
}

} // namespace Mov
