#include "records/transcripts/TranscriptTime.h"

#include "records/base/SystemData.h"

#include <QRegularExpression>

namespace Qorm {

namespace TranscriptTime {

QString milliseconds()
{
    return QStringLiteral("ms");
}

QString timecode()
{
    return QStringLiteral("timecode");
}

Media::FrameRate millisecondRate()
{
    return Media::FrameRate(1000, 1, false);
}

QVariant toJSON(const Media::Timecode &time)
{
    const bool inMilliseconds = time.frameRate().nearestWholeFps() == 1000;
    return SystemData::toStringOrNull(
        time, inMilliseconds ? Media::Timecode::FormatMilliseconds : Media::Timecode::FormatColon);
}

Media::Timecode fromText(const QString &text, const QString &unit, const Media::FrameRate &rate, bool *known)
{
    *known = true;
    if (unit == milliseconds())
        return Media::Timecode::fromString(text, Media::Timecode::FormatMilliseconds, millisecondRate());
    if (unit == timecode())
        return Media::Timecode::fromString(text, Media::Timecode::FormatColon, rate);
    *known = false;
    return Media::Timecode();
}

bool matchesMilliseconds(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2}):([0-9]{3})$"));
    return pattern.match(text).hasMatch();
}

bool matchesFrames(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    return pattern.match(text).hasMatch();
}

} // namespace TranscriptTime

} // namespace Qorm
