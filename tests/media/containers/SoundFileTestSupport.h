/*
 * Builds sound files for container tests and reads back what a stream delivers. Raw samples come
 * from the ffmpeg tool, can be wrapped into a container by a second run of it, or be joined by
 * hand with headers put together from the fixed-endian integer helpers. Failures come back as an
 * empty array or false, so callers have to check them.
 */
#pragma once

#include "media/readers/Container.h"
#include "media/readers/Stream.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

namespace SoundFileTest {

// Raw samples of a two-tone signal, made by the ffmpeg tool in the given raw format and codec.
inline QByteArray makeRaw(const QString &path, const QString &format, const QString &codec, int channels, int rate)
{
    QProcess ffmpeg;
    // A quarter of a second: at a rate of 48000 that is 12000 samples per channel.
    ffmpeg.start(ZUREDI_FFMPEG,
        {"-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=0.25").arg(rate),
            "-ac", QString::number(channels), "-c:a", codec, "-f", format, path});
    // Also fails if the tool could not start or runs longer than 60 seconds.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wraps raw samples into a sound file without re-encoding them; false on failure.
inline bool wrapRaw(const QString &rawPath, const QString &format, const QString &codec, int channels, int rate,
    const QStringList &outputArguments, const QString &path)
{
    QProcess ffmpeg;
    // Raw input has no header, so its format, rate and channels must be stated before -i, where
    // they apply to the input.
    QStringList arguments = {"-v", "error", "-y", "-f", format, "-ar", QString::number(rate), "-ac",
        QString::number(channels), "-i", rawPath, "-c:a", codec};
    arguments << outputArguments << path;
    ffmpeg.start(ZUREDI_FFMPEG, arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline Media::ClipFiles clipFiles(const QString &path)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    return files;
}

// Everything the stream delivers from its position on.
inline QByteArray readStream(Media::AudioStream *stream)
{
    QByteArray all;
    // consumeData() moves the position on; without it the loop would not advance. An empty section
    // ends it.
    for (Mem::ConstSection data = stream->getData(); data.size() > 0; data = stream->getData()) {
        all.append(reinterpret_cast<const char *>(data.constUcharPtr()), int(data.size()));
        stream->consumeData(int(data.size()));
    }
    return all;
}

// Keeps the low 16 bits: 0x0102 gives 01 02, and -1 gives FF FF.
inline QByteArray be16(int v)
{
    QByteArray b(2, 0);
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}
inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}
// Low byte first: 0x0102 gives 02 01.
inline QByteArray le16(int v)
{
    QByteArray b(2, 0);
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
inline QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

} // namespace SoundFileTest
