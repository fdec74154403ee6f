/*
 * Lays out the RIFF, fmt and data chunk headers in one byte array, with the numbers in
 * little-endian order whatever the host's.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace Bench {

// The 44-byte header of a PCM WAV file whose sample data (dataBytes long) follows it.
inline QByteArray wavHeader(int channels, int sampleRate, int bitsPerSample, quint32 dataBytes)
{
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame, 192000 bytes a second at 48000
    // Hz.
    const int blockAlign = channels * bitsPerSample / 8;
    QByteArray header(44, '\0');
    char *h = header.data();
    std::memcpy(h, "RIFF", 4);
    // The bytes after this field: 44 - 8 = 36.
    qToLittleEndian<quint32>(36 + dataBytes, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(quint16(channels), h + 22);
    qToLittleEndian<quint32>(quint32(sampleRate), h + 24);
    qToLittleEndian<quint32>(quint32(sampleRate * blockAlign), h + 28);
    qToLittleEndian<quint16>(quint16(blockAlign), h + 32);
    qToLittleEndian<quint16>(quint16(bitsPerSample), h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, h + 40);
    return header;
}

} // namespace Bench
