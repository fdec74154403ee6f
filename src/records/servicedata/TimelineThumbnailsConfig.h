#pragma once

#include "media/core/AspectRatio.h"

#include <QString>
#include <QVariant>

namespace System {
namespace Util {

// How a render service makes a clip's timeline thumbnails: a grid of columns and rows, the
// width of one thumbnail (the height follows the aspect ratio), the distance between sampled
// pictures, grey or colour output and the folder to write into. Carried by proxy render
// requests under "timeline_thumbnails_config".
class TimelineThumbnailsConfig
{
public:
    TimelineThumbnailsConfig();

    bool getIsGrayOutput() const { return m_isGrayOutput; }
    void setIsGrayOutput(bool gray) { m_isGrayOutput = gray; }
    int getGridColumns() const { return m_gridColumns; }
    // The setters put the default in place of a negative number; 0 is kept.
    void setGridColumns(int columns);
    int getGridRows() const { return m_gridRows; }
    void setGridRows(int rows);
    int getThumbnailWidth() const { return m_thumbnailWidth; }
    void setThumbnailWidth(int width);
    int getSamplingInterval() const { return m_samplingInterval; }
    bool isSamplingIntervalInSeconds() const { return m_samplingIntervalInSeconds; }
    void setSamplingInterval(int interval, bool inSeconds);
    QString getOutputPath() const { return m_outputPath; }
    // Empty text gives the default output path.
    void setOutputPath(const QString &path);
    Media::AspectRatio getAspectRatio() const { return m_aspectRatio; }
    // An invalid ratio gives 1:1.
    void setAspectRatio(const Media::AspectRatio &ratio);

    int getGridSize() const { return m_gridRows * m_gridColumns; }
    // The width times the ratio's denominator over its numerator, truncated.
    int getThumbnailHeight() const;

    // The working folder the program started in.
    static QString defaultOutputPath();

    // All eight keys.
    QVariant toJSON() const;
    // Stops at the first key that does not read, with false; what was read before stays.
    bool fromJSON(const QVariant &value);

private:
    bool m_isGrayOutput = false;
    int m_gridColumns = 6;
    int m_gridRows = 11;
    int m_thumbnailWidth = 177;
    int m_samplingInterval = 30;
    bool m_samplingIntervalInSeconds = false;
    QString m_outputPath;
    Media::AspectRatio m_aspectRatio;
};

} // namespace Util
} // namespace System
