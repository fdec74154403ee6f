/*
 * Describes the layout of a single sample by its significant bits, stored bits, byte order and
 * number type. Significant bits tell how much of the sample carries sound, while stored bits tell
 * how much memory it takes. AudioSpec combines this value with a frequency and a channel count to
 * size whole blocks.
 */
#pragma once

#include <QtGlobal>

class QDataStream;
class QDebug;
class QString;

namespace Media {

// Callers of toFourCC() need the full type from FourCC.h.
class FourCC;

// How one audio sample is laid out in memory.
class AudioPacking
{
public:
    // These numbers go into streams, so changing one changes the meaning of stored data.
    enum ByteOrder : qint32 { LittleEndian = 0, BigEndian = 1 };
    enum DataType : qint32 { Integer = 0, Float = 1 };

    AudioPacking() = default;
    AudioPacking(int bitsPerSample, ByteOrder byteOrder);
    AudioPacking(int bitsPerSample, ByteOrder byteOrder, int bitsPerStoredSample);
    AudioPacking(int bitsPerSample, ByteOrder byteOrder, int bitsPerStoredSample, DataType dataType);

    static AudioPacking le16();
    static AudioPacking be16();
    static AudioPacking le24();
    static AudioPacking be24();
    // 24 significant bits at the most significant end of a 32-bit container.
    static AudioPacking le24in32();
    static AudioPacking be24in32();
    static AudioPacking le32();
    static AudioPacking be32();
    static AudioPacking le64();
    static AudioPacking be64();
    static AudioPacking le32float();
    static AudioPacking be32float();
    static AudioPacking le64float();
    static AudioPacking be64float();

    // Looks at the significant bits alone, and AudioSpec::isNull() rests on it.
    bool isNull() const { return m_bitsPerSample == 0; }

    int bitsPerSample() const { return m_bitsPerSample; }
    int bitsPerStoredSample() const { return m_bitsPerStoredSample; }
    ByteOrder byteOrder() const { return m_byteOrder; }
    DataType dataType() const { return m_dataType; }
    // Whole bytes only: 24 bits give 3, and 20 bits give 2.
    int bytesPerSample() const { return m_bitsPerSample / 8; }
    // The distance in memory from one sample to the next within a set.
    int bytesPerStoredSample() const { return m_bitsPerStoredSample / 8; }
    bool hasPadding() const { return m_bitsPerStoredSample != m_bitsPerSample; }

    QString byteOrderToString() const;
    static QString byteOrderToString(ByteOrder byteOrder);
    static ByteOrder byteOrderFromString(const QString &text);

    QString longName() const;
    // The QuickTime PCM code; null for layouts QuickTime has no code for.
    FourCC toFourCC() const;

    bool operator==(const AudioPacking &other) const;
    bool operator!=(const AudioPacking &other) const { return !(*this == other); }

private:
    qint32 m_bitsPerSample = 0;
    ByteOrder m_byteOrder = LittleEndian;
    qint32 m_bitsPerStoredSample = 0;
    DataType m_dataType = Integer;
};

QDebug operator<<(QDebug debug, const AudioPacking &packing);
QDataStream &operator<<(QDataStream &stream, const AudioPacking &packing);
QDataStream &operator>>(QDataStream &stream, AudioPacking &packing);

} // namespace Media
