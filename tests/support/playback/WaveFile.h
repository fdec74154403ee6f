/*
 * Walks the chunks behind the 12-byte RIFF header, taking the format from "fmt " and samples from
 * "data" and stepping over others.
 */
#pragma once

// The 16-bit samples of a canonical wave file, as openal-soft's wave device writes them.

#include <QByteArray>
#include <QVector>
#include <QtEndian>

namespace TestWave {

struct Wave
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Interleaved as in the file: with 2 channels, set n starts at index 2 * n.
    QVector<qint16> samples;
};

inline Wave readWave(const QByteArray &file)
{
    Wave wave;
    int at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const int size = int(qFromLittleEndian<quint32>(file.constData() + at + 4));
        const char *body = file.constData() + at + 8;
        if (id == "fmt ") {
            wave.channels = qFromLittleEndian<quint16>(body + 2);
            wave.rate = int(qFromLittleEndian<quint32>(body + 4));
            wave.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            // A data size larger than the file is cut to the bytes present.
            const int bytes = qMin(size, int(file.size()) - at - 8);
            for (int i = 0; i + 1 < bytes; i += 2)
                wave.samples << qFromLittleEndian<qint16>(body + i);
        }
        // Chunks are padded to even length: size 5 advances 14 bytes.
        at += 8 + size + (size & 1);
    }
    return wave;
}

} // namespace TestWave
