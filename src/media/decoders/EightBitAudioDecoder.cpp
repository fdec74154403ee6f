/*
 * Turns streams of one byte per sample into 16-bit little-endian audio. convertInto works out how
 * many samples a request covers, copyTo16BitLittleEndian walks the bytes, and the virtual
 * decodeByte gives each value. The linear formats compute it, while the two G.711 formats look it
 * up in a table filled once from their expand function.
 */
#include "media/decoders/EightBitAudioDecoder.h"

#include <QtEndian>

#include <array>

namespace Media {

namespace {

using ByteTable = std::array<qint16, 256>;

// Codes are exclusive-ored with 0x55 before sign, segment and step are read.
qint16 expandALaw(unsigned char code)
{
    const int value = code ^ 0x55;
    const int segment = (value & 0x70) >> 4;
    int magnitude = (value & 0x0F) << 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    // A set sign bit means positive here: 0xAA becomes 0xFF, segment 7, (240 + 264) << 6 = 32256,
    // and 0x2A gives -32256.
    return qint16((value & 0x80) ? magnitude : -magnitude);
}

// Codes are inverted before sign, segment and step are read.
qint16 expandMuLaw(unsigned char code)
{
    const int value = ~code & 0xFF;
    const int bias = 0x84;
    const int magnitude = (((value & 0x0F) << 3) + bias) << ((value & 0x70) >> 4);
    // A set sign bit means negative, unlike A-law. Taking the bias off after the shift makes 0xFF
    // exactly 0, and 0x00 gives 132 - 32256 = -32124.
    return qint16((value & 0x80) ? bias - magnitude : magnitude - bias);
}

ByteTable tableOf(qint16 (*expand)(unsigned char))
{
    ByteTable table {};
    for (int code = 0; code < 256; ++code)
        table[code] = expand((unsigned char)code);
    return table;
}

} // namespace

EightBitAudioDecoder::EightBitAudioDecoder(int sampleRate, int channelsInStream)
    : UncompressedAudioDecoder(sampleRate, channelsInStream, 1)
{
}

AudioSpec EightBitAudioDecoder::outRawSpec() const
{
    return AudioSpec(AudioPacking(8, AudioPacking::LittleEndian), sampleRate(), channelsInStream());
}

void EightBitAudioDecoder::copyTo16BitLittleEndian(Mem::Section out, Mem::ConstSection in, int count) const
{
    // Each input byte needs two output bytes, so an odd last byte of out stays unwritten.
    count = qMin(count, qMin(in.size(), out.size() / 2));
    const unsigned char *source = in.constUcharPtr();
    unsigned char *dest = out.ucharPtr();
    if (count <= 0 || !source || !dest)
        return;
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(decodeByte(source[i]), dest + 2 * i);
}

void EightBitAudioDecoder::convertInto(InterleavedAudio &out, const Mem::ConstSection &pending, int n)
{
    copyTo16BitLittleEndian(out.data(), pending, n * outSpec().channelCount());
}

const char *EightBitAudioDecoder::tooManyWarning() const
{
    return "EightBitAudioDecoder: too many samples requested";
}

qint16 EightBitSignedAudioDecoder::decodeByte(unsigned char byte) const
{
    return qint16(int(qint8(byte)) * 256);
}

qint16 EightBitUnsignedAudioDecoder::decodeByte(unsigned char byte) const
{
    // The midpoint 128 becomes 0; byte 0 gives -32768 and 255 gives 32512.
    return qint16((int(byte) - 128) * 256);
}

qint16 ALawAudioDecoder::decodeByte(unsigned char byte) const
{
    // Built on the first call and shared by all instances.
    static const ByteTable table = tableOf(&expandALaw);
    return table[byte];
}

qint16 MuLawAudioDecoder::decodeByte(unsigned char byte) const
{
    static const ByteTable table = tableOf(&expandMuLaw);
    return table[byte];
}

} // namespace Media
