#pragma once

// MPEG-1 and MPEG-2 video headers written bit by bit, from a line of tokens:
//   seq:WxH                     sequence header (12-bit width and height)
//   seqext:P[:WE:HE]            sequence extension, progressive_sequence P, size extensions
//   gop                         group of pictures header
//   pic:I|P|B|D                 picture header with its coding type
//   pce:frame|top|bottom:P      picture coding extension: structure and progressive_frame
//   slice                       a slice with some bytes of data
//   junk                        bytes that hold no start code

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace MpegVideoBytes {

class BitWriter
{
public:
    void put(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            m_byte = quint8(m_byte << 1 | ((value >> i) & 1u));
            if (++m_bits == 8) {
                m_bytes.append(char(m_byte));
                m_byte = 0;
                m_bits = 0;
            }
        }
    }
    QByteArray bytes()
    {
        while (m_bits != 0)
            put(0, 1);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint8 m_byte = 0;
    int m_bits = 0;
};

inline QByteArray startCode(int code)
{
    return QByteArray("\x00\x00\x01", 3) + char(code);
}

inline QByteArray token(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    const QString kind = parts.at(0);
    BitWriter bits;
    if (kind == QLatin1String("seq")) {
        const QStringList size = parts.at(1).split(QLatin1Char('x'));
        bits.put(size.at(0).toUInt(), 12);
        bits.put(size.at(1).toUInt(), 12);
        bits.put(1, 4); // square pixels
        bits.put(3, 4); // 25 frames per second
        bits.put(20000, 18);
        bits.put(1, 1);
        bits.put(112, 10);
        bits.put(0, 3);
        return startCode(0xB3) + bits.bytes();
    }
    if (kind == QLatin1String("seqext")) {
        bits.put(1, 4);
        bits.put(0x48, 8); // main profile, main level
        bits.put(parts.at(1).toUInt(), 1);
        bits.put(1, 2); // 4:2:0
        bits.put(parts.size() > 2 ? parts.at(2).toUInt() : 0, 2);
        bits.put(parts.size() > 3 ? parts.at(3).toUInt() : 0, 2);
        bits.put(0, 12);
        bits.put(1, 1);
        bits.put(0, 8);
        bits.put(0, 1);
        bits.put(0, 2);
        bits.put(0, 5);
        return startCode(0xB5) + bits.bytes();
    }
    if (kind == QLatin1String("gop")) {
        bits.put(0, 25);
        bits.put(1, 1);
        bits.put(0, 1);
        return startCode(0xB8) + bits.bytes();
    }
    if (kind == QLatin1String("pic")) {
        const QString type = parts.at(1);
        const int coding = type == QLatin1String("I") ? 1 : type == QLatin1String("P") ? 2 : type == "B" ? 3 : 4;
        bits.put(0, 10);
        bits.put(coding, 3);
        bits.put(0xFFFF, 16);
        bits.put(0, 3);
        return startCode(0x00) + bits.bytes();
    }
    if (kind == QLatin1String("pce")) {
        const QString structure = parts.at(1);
        bits.put(8, 4);
        bits.put(0xFFFF, 16);
        bits.put(0, 2);
        bits.put(structure == QLatin1String("top") ? 1 : structure == QLatin1String("bottom") ? 2 : 3, 2);
        bits.put(0x40, 8); // top field first up to chroma 4:2:0 type
        bits.put(parts.at(2).toUInt(), 1);
        bits.put(0, 7);
        return startCode(0xB5) + bits.bytes();
    }
    if (kind == QLatin1String("slice"))
        return startCode(0x01) + QByteArray(24, '\x55');
    if (kind == QLatin1String("junk"))
        return QByteArray(7, '\x11');
    return QByteArray();
}

inline QByteArray stream(const QString &line)
{
    QByteArray bytes;
    for (const QString &part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes += token(part);
    return bytes;
}

} // namespace MpegVideoBytes
