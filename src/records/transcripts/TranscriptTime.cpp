/*
 * Turns transcript times into text and back in the two units, and checks whether text has the form
 * of either. The unit's name picks the form when reading; the time's own frame rate picks it when
 * writing.
 */
#include "records/transcripts/TranscriptTime.h"

#include "records/base/SystemData.h"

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
    // The given rate is ignored here, since the last group counts milliseconds.
    if (unit == milliseconds())
        return Media::Timecode::fromString(text, Media::Timecode::FormatMilliseconds, millisecondRate());
    if (unit == timecode())
        return Media::Timecode::fromString(text, Media::Timecode::FormatColon, rate);
    *known = false;
    return Media::Timecode();
}

namespace {

// "dd:dd:dd:" and lastDigits digits, ASCII digits only; like a pattern's "$", a single line
// feed may follow at the very end.
bool hasShape(const QString &text, int lastDigits)
{
    const int length = 9 + lastDigits;
    int size = text.size();
    // For three last digits the length is 12, so a text of 13 characters passes this step if the
    // last is a line feed.
    if (size == length + 1 && text.at(length) == QLatin1Char('\n'))
        size = length;
    if (size != length)
        return false;
    const QChar *chars = text.constData();
    for (int i = 0; i < length; ++i) {
        const ushort c = chars[i].unicode();
        // Indexes 2, 5 and 8 hold the colons; from index 9 on, digits alone are accepted.
        const bool separator = i < 9 && i % 3 == 2;
        if (separator ? c != ':' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

bool matchesMilliseconds(const QString &text)
{
    return hasShape(text, 3);
}

bool matchesFrames(const QString &text)
{
    return hasShape(text, 2);
}

} // namespace TranscriptTime

} // namespace Qorm
