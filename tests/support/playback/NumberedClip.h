#pragma once

// A clip whose every picture carries its frame number, made by the ffmpeg tool, and the number
// read back from a picture as a display shows it, at whatever size: bit b of the number is the
// b-th of eight upright bars from the left, white for 1 and black for 0.

#include "MediaTools.h"

#include <QImage>
#include <QString>

namespace NumberedClip {

// 320 x 180 pictures at 25 frames a second, long-GOP H.264 with B-frames as proxies come, with
// a tone; at most 256 frames.
inline bool make(const QString &ffmpeg, const QString &path, int frames)
{
    const QString seconds = QString::number(frames / 25.0);
    const QString pictures = QStringLiteral("color=c=black:size=320x180:rate=25:duration=%1,format=gray,"
                                            "geq=lum='if(mod(floor(N/pow(2,floor(X/40))),2),235,16)'")
                                 .arg(seconds);
    return TestMedia::makeMedia(ffmpeg, {pictures, QStringLiteral("sine=frequency=1000:sample_rate=48000")},
        {"-t", seconds, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"}, path);
}

// Read at the middle of each bar, halfway down; -1 for no picture.
inline int numberOf(const QImage &image)
{
    if (image.isNull())
        return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int x = (2 * bit + 1) * image.width() / 16;
        if (qGray(image.pixel(x, image.height() / 2)) > 128)
            number |= 1 << bit;
    }
    return number;
}

} // namespace NumberedClip
