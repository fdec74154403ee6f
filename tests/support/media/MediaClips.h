#pragma once

// Media made at test time for the tests that open clips the way the program does: sound files
// and stills from the ffmpeg and convert tools, raw frame folders and fake R3D clips (writeFakeClip).

#include "media/clipfiles/ClipFiles.h"

#include "R3dClipFiles.h"
#include "TestHelpers.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace MediaClips {

inline bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A sine tone as 16-bit little-endian samples in rawPath, and the same samples wrapped into a
// sound file of the format ("wav" or "aiff", big-endian in AIFF) at path. The raw samples.
inline QByteArray makeSound(const QString &path, const QString &format, int channels, int rate, double seconds)
{
    const QString raw = path + QStringLiteral(".raw");
    if (!run(QStringLiteral(ZUREDI_FFMPEG),
            {"-v", "error", "-y", "-f", "lavfi", "-i",
                QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds), "-ac",
                QString::number(channels), "-c:a", "pcm_s16le", "-f", "s16le", raw}))
        return QByteArray();
    const QString codec = format == QLatin1String("aiff") ? QStringLiteral("pcm_s16be") : QStringLiteral("pcm_s16le");
    if (!run(QStringLiteral(ZUREDI_FFMPEG),
            {"-v", "error", "-y", "-f", "s16le", "-ar", QString::number(rate), "-ac", QString::number(channels), "-i",
                raw, "-c:a", codec, "-f", format, path}))
        return QByteArray();
    return readFile(raw);
}

// A 16-bit sample of the raw samples made above.
inline qint16 rawSample(const QByteArray &raw, int channels, long long sampleSet, int channel)
{
    const long long offset = (sampleSet * channels + channel) * 2;
    return qint16(quint8(raw.at(int(offset))) | (quint8(raw.at(int(offset + 1))) << 8));
}

inline QRgb frameColour(int frame)
{
    return qRgb(20 + 20 * frame, 200 - 15 * frame, 60 + 10 * frame);
}

inline QString framePath(const QString &folder, int frame, const QString &suffix)
{
    return QString("%1/frame_%2.%3").arg(folder).arg(frame + 1, 4, 10, QChar('0')).arg(suffix);
}

// Frames named frame_0001.<suffix> on, each of one colour; false when the tool fails.
inline bool makeSequence(const QString &folder, const QString &format, const QString &suffix, int count,
    const QStringList &extra = QStringList())
{
    QDir().mkpath(folder);
    for (int frame = 0; frame < count; ++frame) {
        const QRgb c = frameColour(frame);
        if (!run(QStringLiteral("/usr/bin/convert"),
                QStringList {"-size", "16x8", QString("xc:rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c))}
                    << extra << format + ":" + framePath(folder, frame, suffix)))
            return false;
    }
    return true;
}

inline Media::ClipFiles clipFiles(const QString &path, const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(type);
    return files;
}

// A raw frame folder whose frame n is 100 + n bytes of 'A' + n.
inline QString makeRawFolder(const QString &path, int count)
{
    QDir().mkpath(path);
    for (int i = 0; i < count; ++i)
        writeFile(path + QLatin1Char('/') + QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
            QByteArray(100 + i, char('A' + i)));
    return path;
}

// Whether two colours differ by at most a few levels in each channel: pictures reach images
// through Y'CbCr, and the colours of neighbouring frames lie 10 or more levels apart.
inline bool nearColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 4 && qAbs(qGreen(a) - qGreen(b)) <= 4 && qAbs(qBlue(a) - qBlue(b)) <= 4;
}

} // namespace MediaClips
