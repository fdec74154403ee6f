#pragma once

// Writes camera-card layouts into a folder for the device tests: sidecars written out by hand,
// media as empty files unless a test asks ffmpeg for real ones.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace CardTrees {

// Writes the file (and its folders) below the root; false when it cannot.
inline bool writeFile(const QString &root, const QString &relative, const QByteArray &content = QByteArray())
{
    const QString path = QDir(root).filePath(relative);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline bool writeFiles(const QString &root, const QStringList &relatives)
{
    for (const QString &relative : relatives) {
        if (!writeFile(root, relative))
            return false;
    }
    return true;
}

// A plain folder of clips as a camera without a card layout leaves it: video files at the top,
// a sub-folder with more, a still and a text file.
inline QStringList genericClipFolder(const QString &root)
{
    const QStringList files {QStringLiteral("CLIP0001.MOV"), QStringLiteral("CLIP0002.MP4"),
        QStringLiteral("MORE/CLIP0003.MXF"), QStringLiteral("MORE/DEEP/CLIP0004.MOV"), QStringLiteral("notes.txt"),
        QStringLiteral("still.jpg")};
    writeFiles(root, files);
    return files;
}

// A numbered folder of clips, for the walk and order tests.
inline QStringList numberedClips(const QString &root, int count, const QString &pattern = QStringLiteral("C%1.MOV"))
{
    QStringList files;
    for (int i = 1; i <= count; ++i)
        files << pattern.arg(i, 4, 10, QLatin1Char('0'));
    writeFiles(root, files);
    return files;
}

// A file of the size, filled with one byte: for the size limits of the readers.
inline bool writeSizedFile(const QString &path, qint64 size, char fill = ' ')
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray block(1 << 20, fill);
    qint64 left = size;
    while (left > 0) {
        const qint64 chunk = qMin<qint64>(left, block.size());
        if (file.write(block.constData(), chunk) != chunk)
            return false;
        left -= chunk;
    }
    return true;
}

// An OP-Atom MXF of DV video (PAL, 25 fps) and its PCM audio files, made by ffmpeg; false
// where ffmpeg is missing or fails.
inline bool makeOpAtomClip(const QString &videoPath, const QStringList &audioPaths, int frames = 5)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(videoPath).path());
    const QString seconds = QString::number(frames / 25.0, 'f', 2);
    QProcess video;
    video.start(ffmpeg,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t", seconds, "-c:v", "dvvideo",
            "-pix_fmt", "yuv420p", "-f", "mxf_opatom", videoPath});
    if (!video.waitForFinished(60000) || video.exitCode() != 0)
        return false;
    for (const QString &audioPath : audioPaths) {
        QDir().mkpath(QFileInfo(audioPath).path());
        QProcess audio;
        audio.start(ffmpeg,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-t", seconds, "-c:a",
                "pcm_s16le", "-ac", "1", "-f", "mxf_opatom", audioPath});
        if (!audio.waitForFinished(60000) || audio.exitCode() != 0)
            return false;
    }
    return true;
}

} // namespace CardTrees
