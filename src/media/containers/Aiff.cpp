#include "media/containers/Aiff.h"
#include "LibraryLogging.h"

#include "util/binary/Iff.h"

#include <QDebug>
#include <QIODevice>

#include <cmath>

namespace Aiff {

int bytesPerSample(CompressionType type, int bitDepth)
{
    switch (type) {
    case CompressionType::None:
    case CompressionType::Sowt:
        return (bitDepth + 7) / 8;
    case CompressionType::Fl32:
        return 4;
    case CompressionType::Fl64:
        return 8;
    case CompressionType::ALaw:
    case CompressionType::MuLaw:
        return 1;
    case CompressionType::Unknown:
        break;
    }
    return 0;
}

Common::Common(Binary::Reader reader)
{
    const Maybe<qint16> channels = reader.readInt16();
    const Maybe<quint32> frames = reader.readUint32();
    const Maybe<qint16> bits = reader.readInt16();
    const QByteArray rateBytes = reader.readBytes(10);
    if (!channels || !frames || !bits || rateBytes.size() != 10)
        return;
    QByteArray id = QByteArrayLiteral("NONE");
    if (!reader.atEnd()) {
        id = reader.readBytes(4);
        if (id.size() != 4)
            return;
    }
    if (bits.value() < 1 || bits.value() > 200) {
        qCWarning(lcLibrary) << "Aiff::Common: implausible bit depth" << bits.value();
        return;
    }
    const double rate = eightyBitFloatToDouble(rateBytes);
    if (!std::isfinite(rate) || rate < 1000 || rate > 200000) {
        qCWarning(lcLibrary) << "Aiff::Common: implausible frequency" << rate;
        return;
    }
    if (channels.value() < 1 || channels.value() > 100) {
        qCWarning(lcLibrary) << "Aiff::Common: implausible channel count" << channels.value();
        return;
    }
    m_bitDepth = bits.value();
    m_frequency = int(rate + 0.5);
    m_channelCount = channels.value();
    m_sampleSetCount = frames.value();
    m_compressionType = compressionTypeFromId(id);
}

CompressionType Common::compressionTypeFromId(const QByteArray &id) const
{
    if (id == "NONE")
        return CompressionType::None;
    const QByteArray lower = id.toLower();
    if (lower == "fl32")
        return CompressionType::Fl32;
    if (lower == "fl64")
        return CompressionType::Fl64;
    if (lower == "alaw")
        return CompressionType::ALaw;
    if (lower == "ulaw")
        return CompressionType::MuLaw;
    if (lower == "sowt")
        return CompressionType::Sowt;
    if (lower == "twos")
        return CompressionType::None;
    qCWarning(lcLibrary) << "Aiff::Common: compression id" << id << "not recognised";
    return CompressionType::Unknown;
}

double Common::eightyBitFloatToDouble(const QByteArray &bytes) const
{
    if (bytes.size() < 10)
        return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const bool negative = b[0] & 0x80;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    quint64 mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | b[i];
    const double value = std::ldexp(double(mantissa), exponent - 16446);
    return negative ? -value : value;
}

SoundData::SoundData(Binary::Reader reader)
{
    const Maybe<quint32> offset = reader.readUint32();
    const Maybe<quint32> blockSize = reader.readUint32();
    if (!offset || !blockSize || !reader.skipBytes(offset.value()))
        return;
    m_sampleDataStart = reader.absolutePos();
    m_sampleDataRoom = (reader.size() - reader.posInSection());
}

File::File(QIODevice *device)
    : m_reader(Binary::Reader::bigEndian(device))
{
}

File::~File() = default;

bool File::readChunks()
{
    Binary::IffContainer root = Binary::Iff(m_reader).rootContainer(false, true);
    if (root.typeId() != "AIFF" && root.typeId() != "AIFC") {
        qCWarning(lcLibrary) << "Aiff::File: FORM type not AIFF or AIFC but" << root.typeId();
        return false;
    }
    for (Binary::IffChunk chunk = root.nextChunk(); !chunk.isNull(); chunk = root.nextChunk()) {
        if (chunk.type() == "COMM")
            m_common = std::make_unique<Common>(chunk.contents());
        else if (chunk.type() == "SSND")
            m_soundData = std::make_unique<SoundData>(chunk.contents());
    }
    return true;
}

long long File::sampleDataByteCount() const
{
    if (!m_common)
        return 0;
    return (long long)bytesPerSample(m_common->compressionType(), m_common->bitDepth()) * m_common->channelCount()
        * m_common->sampleSetCount();
}

bool File::read()
{
    if (!readChunks())
        return false;
    if (!m_common) {
        qCWarning(lcLibrary) << "Aiff::File: no COMM chunk found";
        return false;
    }
    if (!m_soundData) {
        qCWarning(lcLibrary) << "Aiff::File: no SSND chunk found";
        return false;
    }
    m_sampleSetCount = m_common->sampleSetCount();
    const long long room = m_soundData->sampleDataMaxByteCount();
    const long long expected = sampleDataByteCount();
    if (room < expected) {
        // A file whose writer stopped inside the sound data keeps the sample sets it has; a
        // sound data chunk that is simply smaller than promised is refused.
        const long long bytesPerSet
            = (long long)bytesPerSample(m_common->compressionType(), m_common->bitDepth()) * m_common->channelCount();
        const bool endsWithFile
            = m_reader.device() && m_soundData->sampleDataStart() + room >= m_reader.device()->size();
        if (!endsWithFile || bytesPerSet <= 0) {
            qCWarning(lcLibrary) << "Aiff::File: SSND space" << room << "too small for expected data size" << expected;
            return false;
        }
        m_sampleSetCount = room / bytesPerSet;
        qCWarning(lcLibrary) << "Aiff::File: file ends inside the sound data; keeping" << m_sampleSetCount << "of"
                             << m_common->sampleSetCount() << "sample sets";
    }
    return true;
}

} // namespace Aiff
