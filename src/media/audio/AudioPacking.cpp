/*
 * Builds sample layouts and turns them into text, QuickTime codes and stream data. The presets and
 * the shorter constructors end in the four-argument constructor, so that is where the fields are
 * set. Equality compares the four fields together, and toFourCC() relies on it to recognise a
 * preset. The text functions log input they cannot interpret and still return a usable value.
 */
#include "media/audio/AudioPacking.h"
#include "LibraryLogging.h"

#include "media/core/FourCC.h"

#include <QDataStream>
#include <QDebug>
#include <QRegularExpression>
#include <QString>

namespace Media {

// Without a separate stored width the sample fills its container, so hasPadding() is false.
AudioPacking::AudioPacking(int bitsPerSample, ByteOrder byteOrder)
    : AudioPacking(bitsPerSample, byteOrder, bitsPerSample, Integer)
{
}

AudioPacking::AudioPacking(int bitsPerSample, ByteOrder byteOrder, int bitsPerStoredSample)
    : AudioPacking(bitsPerSample, byteOrder, bitsPerStoredSample, Integer)
{
}

AudioPacking::AudioPacking(int bitsPerSample, ByteOrder byteOrder, int bitsPerStoredSample, DataType dataType)
    : m_bitsPerSample(bitsPerSample)
    , m_byteOrder(byteOrder)
    , m_bitsPerStoredSample(bitsPerStoredSample)
    , m_dataType(dataType)
{
}

AudioPacking AudioPacking::le16()
{
    return AudioPacking(16, LittleEndian);
}

AudioPacking AudioPacking::be16()
{
    return AudioPacking(16, BigEndian);
}

AudioPacking AudioPacking::le24()
{
    return AudioPacking(24, LittleEndian);
}

AudioPacking AudioPacking::be24()
{
    return AudioPacking(24, BigEndian);
}

AudioPacking AudioPacking::le24in32()
{
    // 24 significant bits in 32 stored ones: bytesPerSample() is 3, bytesPerStoredSample() is 4
    // and hasPadding() is true.
    return AudioPacking(24, LittleEndian, 32);
}

AudioPacking AudioPacking::be24in32()
{
    return AudioPacking(24, BigEndian, 32);
}

AudioPacking AudioPacking::le32()
{
    return AudioPacking(32, LittleEndian);
}

AudioPacking AudioPacking::be32()
{
    return AudioPacking(32, BigEndian);
}

AudioPacking AudioPacking::le64()
{
    return AudioPacking(64, LittleEndian);
}

AudioPacking AudioPacking::be64()
{
    return AudioPacking(64, BigEndian);
}

AudioPacking AudioPacking::le32float()
{
    // Has the same widths and byte order as le32(); only the data type tells the two apart.
    return AudioPacking(32, LittleEndian, 32, Float);
}

AudioPacking AudioPacking::be32float()
{
    return AudioPacking(32, BigEndian, 32, Float);
}

AudioPacking AudioPacking::le64float()
{
    return AudioPacking(64, LittleEndian, 64, Float);
}

AudioPacking AudioPacking::be64float()
{
    return AudioPacking(64, BigEndian, 64, Float);
}

QString AudioPacking::byteOrderToString() const
{
    return byteOrderToString(m_byteOrder);
}

QString AudioPacking::byteOrderToString(ByteOrder byteOrder)
{
    // operator>> casts the number it reads straight to the enum, so a value with no case can
    // arrive here. It falls out of the switch to the warning and the name "unknown".
    switch (byteOrder) {
    case LittleEndian:
        return QStringLiteral("little-endian");
    case BigEndian:
        return QStringLiteral("big-endian");
    }
    qCWarning(lcLibrary) << "AudioPacking::byteOrderToString() invalid value" << qint32(byteOrder);
    return QStringLiteral("unknown");
}

// Accepts "little", "Little Endian" and "BIG-endian" alike. Text it cannot interpret is logged and
// read as little-endian, so the result alone does not show the failure.
AudioPacking::ByteOrder AudioPacking::byteOrderFromString(const QString &text)
{
    // Splits at a run of white space or at a single hyphen. "little - endian" therefore falls into
    // four parts, two of them empty, and is rejected below.
    static const QRegularExpression separator(QStringLiteral("(\\s+|-)"));
    const QStringList parts = text.split(separator);
    // split() yields at least one part, even for empty text, so parts.at(0) exists in the tests
    // below.
    bool valid = parts.size() <= 2;
    if (valid && parts.size() == 2)
        valid = parts.at(1).compare(QLatin1String("endian"), Qt::CaseInsensitive) == 0;
    if (valid) {
        if (parts.at(0).compare(QLatin1String("little"), Qt::CaseInsensitive) == 0)
            return LittleEndian;
        if (parts.at(0).compare(QLatin1String("big"), Qt::CaseInsensitive) == 0)
            return BigEndian;
    }
    qCWarning(lcLibrary) << "AudioPacking::byteOrderFromString() invalid value" << text;
    return LittleEndian;
}

// le24in32() gives "le 24 in 32" and be32float() gives "be 32 float". The stored width appears
// only when it differs from the significant one.
QString AudioPacking::longName() const
{
    QString name = m_byteOrder != LittleEndian ? QStringLiteral("be") : QStringLiteral("le");
    name += QLatin1Char(' ') + QString::number(m_bitsPerSample);
    if (hasPadding())
        name += QStringLiteral(" in %1").arg(m_bitsPerStoredSample);
    if (m_dataType == Float)
        name += QStringLiteral(" float");
    return name;
}

FourCC AudioPacking::toFourCC() const
{
    // Of the little-endian layouts only plain 16-bit integer has a code here; the others return
    // null before the big-endian tests.
    if (m_byteOrder == LittleEndian) {
        if (*this == le16())
            return FourCC::PCM_16LE();
        return FourCC();
    }
    if (*this == be16())
        return FourCC::PCM_16BE();
    // The whole layout has to match, so be24in32() does not pass as be24() and ends with the null
    // code.
    if (*this == be24())
        return FourCC::PCM_24BE();
    if (*this == be32())
        return FourCC::PCM_32BE();
    // Differs from the be32() test only in data type, so at most one of these comparisons can hold
    // and their order does not matter.
    if (*this == be32float())
        return FourCC::PCM_32FLBE();
    if (*this == be64float())
        return FourCC::PCM_64FLBE();
    return FourCC();
}

bool AudioPacking::operator==(const AudioPacking &other) const
{
    return m_bitsPerSample == other.m_bitsPerSample && m_byteOrder == other.m_byteOrder
        && m_bitsPerStoredSample == other.m_bitsPerStoredSample && m_dataType == other.m_dataType;
}

QDebug operator<<(QDebug debug, const AudioPacking &packing)
{
    debug << packing.longName();
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const AudioPacking &packing)
{
    // Four 32-bit integers in a fixed order. AudioSpec embeds this sequence in its own stream, so
    // a change here alters that format too.
    return stream << qint32(packing.bitsPerSample()) << qint32(packing.byteOrder())
                  << qint32(packing.bitsPerStoredSample()) << qint32(packing.dataType());
}

QDataStream &operator>>(QDataStream &stream, AudioPacking &packing)
{
    qint32 bits = 0;
    qint32 byteOrder = 0;
    qint32 storedBits = 0;
    qint32 dataType = 0;
    stream >> bits >> byteOrder >> storedBits >> dataType;
    packing = AudioPacking(bits, AudioPacking::ByteOrder(byteOrder), storedBits, AudioPacking::DataType(dataType));
    return stream;
}

} // namespace Media
