#pragma once

#include "util/core/Maybe.h"

class QString;
class QUrl;

namespace Media {

// Descriptive colour information of a local media file's first video stream, read with FFmpeg
// apart from the containers: the media probe asks it for a colour range the encoding lacks.
// Only FFmpeg's file protocol is allowed and no playlist format, so a file on shared storage
// cannot make FFmpeg open other files or URLs. Holds no FFmpeg state after construction.
class AvFormatMediaInfo
{
public:
    explicit AvFormatMediaInfo(const QString &path);
    explicit AvFormatMediaInfo(const QUrl &url);
    ~AvFormatMediaInfo();

    // The colour range (Media::VideoEncoding::ColorRange) of the first video stream; 0, with a
    // warning, when the file could not be read or has no video.
    int colorRange() const;

private:
    void initFileInfo(const QString &path);

    // Absent when the file gave no video stream.
    Maybe<int> m_colorRange;
};

} // namespace Media
