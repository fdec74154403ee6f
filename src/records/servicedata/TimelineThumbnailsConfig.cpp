/*
 * Holds the settings for a grid of timeline thumbnails and converts them to and from JSON. The
 * setters replace unusable values with fallbacks, while fromJSON() assigns the members itself and
 * reports an empty path or an invalid aspect ratio by returning false. The thumbnail height is not
 * stored but worked out from the width and the aspect ratio on each call.
 */
#include "records/servicedata/TimelineThumbnailsConfig.h"

#include "util/core/Property.h"
#include "util/core/Rational.h"

#include <QDir>

namespace System {
namespace Util {

namespace {

// Used by the setters in place of a negative argument. Zero is not replaced and is stored as
// given.
const int defaultColumns = 6;
const int defaultRows = 11;
const int defaultWidth = 177;
const int defaultInterval = 30;

const QString grayKey = QStringLiteral("output_format_flag");
const QString columnsKey = QStringLiteral("grid_column_num");
const QString rowsKey = QStringLiteral("grid_row_num");
const QString widthKey = QStringLiteral("requested_thumbnail_width");
const QString intervalKey = QStringLiteral("sampling_interval");
const QString inSecondsKey = QStringLiteral("is_sampling_interval_in_seconds");
const QString outputPathKey = QStringLiteral("timeline_output_path");
const QString aspectRatioKey = QStringLiteral("thumbnail_aspect_ratio");

// Taken when the program starts, before anything can change the working folder.
const QString startFolder = QDir::currentPath();

// The ratio a new configuration starts with, and the one setAspectRatio() falls back to.
Media::AspectRatio square()
{
    return Media::AspectRatio(Media::AspectRatio::Display1_1);
}

} // namespace

TimelineThumbnailsConfig::TimelineThumbnailsConfig()
    : m_outputPath(startFolder)
    , m_aspectRatio(square())
{
}

QString TimelineThumbnailsConfig::defaultOutputPath()
{
    return startFolder;
}

void TimelineThumbnailsConfig::setGridColumns(int columns)
{
    m_gridColumns = columns < 0 ? defaultColumns : columns;
}

void TimelineThumbnailsConfig::setGridRows(int rows)
{
    m_gridRows = rows < 0 ? defaultRows : rows;
}

void TimelineThumbnailsConfig::setThumbnailWidth(int width)
{
    m_thumbnailWidth = width < 0 ? defaultWidth : width;
}

void TimelineThumbnailsConfig::setSamplingInterval(int interval, bool inSeconds)
{
    // Only the number has a fallback; the unit is taken as passed, so a negative interval gives 30
    // in whichever unit the caller named.
    m_samplingInterval = interval < 0 ? defaultInterval : interval;
    m_samplingIntervalInSeconds = inSeconds;
}

void TimelineThumbnailsConfig::setOutputPath(const QString &path)
{
    // An empty path selects the folder the program was started in, not the one current at the time
    // of the call.
    m_outputPath = path.isEmpty() ? startFolder : path;
}

void TimelineThumbnailsConfig::setAspectRatio(const Media::AspectRatio &ratio)
{
    m_aspectRatio = ratio.isValid() ? ratio : square();
}

int TimelineThumbnailsConfig::getThumbnailHeight() const
{
    const Rational ratio = m_aspectRatio.toRational();
    // Guards the division below; a ratio with numerator 0 gives height 0.
    if (ratio.numerator() == 0)
        return 0;
    // The result is cut, not rounded: a 16:9 ratio with a width of 177 gives 99.56 and so 99.
    return int(double(ratio.denominator()) / double(ratio.numerator()) * m_thumbnailWidth);
}

QVariant TimelineThumbnailsConfig::toJSON() const
{
    QVariantMap map;
    map.insert(grayKey, m_isGrayOutput);
    map.insert(columnsKey, m_gridColumns);
    map.insert(rowsKey, m_gridRows);
    map.insert(widthKey, m_thumbnailWidth);
    map.insert(intervalKey, m_samplingInterval);
    map.insert(inSecondsKey, m_samplingIntervalInSeconds);
    map.insert(outputPathKey, m_outputPath);
    map.insert(aspectRatioKey, m_aspectRatio.toString());
    return map;
}

bool TimelineThumbnailsConfig::fromJSON(const QVariant &value)
{
    // A value that is not a map converts to an empty one and is refused like it.
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    // Each pair joins a key with the member it fills, so the four numbers share one conversion and
    // one failure path. Members are written as the loop goes: when a later step returns false,
    // earlier ones already hold new values, so a caller that needs the old settings should read
    // into a copy.
    for (const auto &field : {std::make_pair(&columnsKey, &m_gridColumns), std::make_pair(&rowsKey, &m_gridRows),
             std::make_pair(&widthKey, &m_thumbnailWidth), std::make_pair(&intervalKey, &m_samplingInterval)}) {
        if (!Property::convertValueToInt(map, *field.first, *field.second, false))
            return false;
    }
    // An absent path keeps the current one, but an empty one is an error here, whereas
    // setOutputPath() would replace it.
    if (map.contains(outputPathKey)) {
        m_outputPath = map.value(outputPathKey).toString();
        if (m_outputPath.isEmpty())
            return false;
    }
    if (map.contains(aspectRatioKey)) {
        m_aspectRatio
            = Media::AspectRatio::fromString(map.value(aspectRatioKey).toString(), Media::AspectRatio::Display);
        // The ratio has been assigned by now, so after this failure the member holds the invalid
        // one and not the square fallback.
        if (!m_aspectRatio.isValid())
            return false;
    }
    // Both flags are optional and keep their values when absent.
    if (map.contains(grayKey))
        m_isGrayOutput = map.value(grayKey).toBool();
    if (map.contains(inSecondsKey))
        m_samplingIntervalInSeconds = map.value(inSecondsKey).toBool();
    return true;
}

} // namespace Util
} // namespace System
