#pragma once

// What the tests of FFmpeg's container and decoder compare: warnings by their start, and
// pictures by the MD5 of their visible bytes, as ffmpeg's framemd5 prints them per frame.

#include "media/pictures/Picture.h"

#include "MediaTools.h"
#include "MessageCapture.h"

#include <QCryptographicHash>
#include <QList>

namespace TestMedia {

inline bool hasWarning(const MessageCapture &capture, const QString &start)
{
    for (const QString &warning : capture.warnings()) {
        if (warning.startsWith(start))
            return true;
    }
    return false;
}

// Plane after plane, line after line, only the bytes a line shows.
inline QByteArray pictureMd5(Media::Picture picture)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int index = 0; index < picture.planes(); ++index) {
        Media::Plane &plane = picture.plane(index);
        for (int line = 0; line < plane.lineCount(); ++line)
            hash.addData(plane.line(line).constCharPtr(), plane.validBytesPerLine());
    }
    return hash.result().toHex();
}

// The MD5 of every decoded frame of the file's first video stream, in display order; the options
// come before the output (a pixel format, a scaler).
inline QList<QByteArray> frameMd5s(const QString &ffmpeg, const QString &path, const QStringList &options = {})
{
    QByteArray output;
    QList<QByteArray> md5s;
    if (!runTool(ffmpeg,
            QStringList {"-v", "error", "-i", path, "-map", "0:v:0"} + options
                + QStringList {"-c:v", "rawvideo", "-f", "framemd5", "-"},
            &output))
        return md5s;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            md5s << line.split(',').last().trimmed();
    }
    return md5s;
}

// The frames of the file's first video stream as ffprobe counts them by decoding; -1 when it
// cannot.
inline int countedVideoFrames(const QString &ffprobe, const QString &path)
{
    QByteArray output;
    if (!runTool(ffprobe,
            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", "-of",
                "csv=p=0", path},
            &output))
        return -1;
    // Some containers add an empty field after the count.
    return output.trimmed().split(',').first().toInt();
}

} // namespace TestMedia
