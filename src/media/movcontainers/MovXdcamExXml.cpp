/*
 * Reads the start timecode of a clip from an XML document in one pass, run by the constructor. The
 * root element is checked first, then parseStartTime() takes the first change entry, turns the
 * table's rate texts into a frame count per second, and decodes the entry's digits for that rate.
 * Rate and digits have to be read together, because the rate decides how the frame pair is scaled
 * or carried. A failed step logs a warning and yields the null timecode, except a wrong root
 * element, which is passed over silently.
 */
#include "media/movcontainers/MovXdcamExXml.h"

#include "LibraryLogging.h"

#include "util/documents/XmlUtils.h"

#include <QRegularExpression>

namespace Media {

MovXdcamExXml::MovXdcamExXml(const QByteArray &xml)
{
    QString message;
    if (!XmlUtils::loadDomDocument(m_document, xml, &message)) {
        qCWarning(lcLibrary) << "MovXdcamExXml:" << message;
        return;
    }
    if (m_document.documentElement().tagName() != QLatin1String("NonRealTimeMeta"))
        return;
    // Set before the start time is parsed, so a document with the right root stays valid even when
    // its timecode turns out to be null.
    m_valid = true;
    m_startTimecode = parseStartTime();
}

Timecode MovXdcamExXml::parseStartTime() const
{
    const QDomNodeList tables = m_document.elementsByTagName(QStringLiteral("LtcChangeTable"));
    if (tables.isEmpty()) {
        qCWarning(lcLibrary) << "MovXdcamExXml: no LtcChangeTable";
        return Timecode();
    }
    const QDomElement table = tables.at(0).toElement();
    const QDomNodeList changes = table.elementsByTagName(QStringLiteral("LtcChange"));
    if (changes.isEmpty()) {
        qCWarning(lcLibrary) << "MovXdcamExXml: no LtcChange entries";
        return Timecode();
    }
    const QDomElement first = changes.at(0).toElement();
    // A later first entry would give the time of some other frame, and nothing here counts back to
    // frame 0.
    if (first.attribute(QStringLiteral("frameCount")) != QLatin1String("0")) {
        qCWarning(lcLibrary) << "MovXdcamExXml: LtcChange entry doesn't have frame count 0";
        return Timecode();
    }
    const Maybe<int> fps
        = parseFps(table.attribute(QStringLiteral("tcFps")), table.attribute(QStringLiteral("halfStep")));
    if (!fps)
        return Timecode();
    return parseTimeFromVal(fps.value(), first.attribute(QStringLiteral("value")));
}

Maybe<int> MovXdcamExXml::parseFps(const QString &tcFps, const QString &halfStep) const
{
    // With half steps the table counts pairs of frames, so 25 stands for 50 and 30 for 60. There
    // is no half-step form of 24, and other texts, including a missing attribute, are refused.
    if (halfStep == QLatin1String("false")) {
        if (tcFps == QLatin1String("24"))
            return 24;
        if (tcFps == QLatin1String("25"))
            return 25;
        if (tcFps == QLatin1String("30"))
            return 30;
    } else if (halfStep == QLatin1String("true")) {
        if (tcFps == QLatin1String("25"))
            return 50;
        if (tcFps == QLatin1String("30"))
            return 60;
    }
    qCWarning(lcLibrary) << "MovXdcamExXml: unhandled fps" << tcFps << halfStep;
    return Maybe<int>();
}

bool MovXdcamExXml::parseToNumbers(const QString &value, int &hours, int &minutes, int &seconds, int &frames) const
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch()) {
        qCWarning(lcLibrary) << "MovXdcamExXml: unexpected start time format" << value;
        return false;
    }
    // The pairs are stored in reverse: "12304510" is 10 hours, 45 minutes, 30 seconds and 12
    // frames.
    frames = match.captured(1).toInt();
    seconds = match.captured(2).toInt();
    minutes = match.captured(3).toInt();
    hours = match.captured(4).toInt();
    return true;
}

Timecode MovXdcamExXml::parseTimeFromVal(int fps, const QString &value) const
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    if (!parseToNumbers(value, hours, minutes, seconds, frames))
        return Timecode();
    // The flags add 40 or 80 to a pair, so the remainder strips them: an hours pair of 52 becomes
    // 12, a seconds pair of 85 becomes 5.
    hours %= 40;
    minutes %= 80;
    seconds %= 80;
    const int reducedFrames = frames % 40;
    // The drop-frame flag is worth 40. A frames pair of 52 gives 52 / 40 = 1, odd, so drop frame
    // at frame 12; 92 gives 2, even, so frame 12 without drop.
    const bool drop = (frames / 40) % 2 == 1;
    switch (fps) {
    case 24:
        normalizeFor24Fps(hours, minutes, seconds, frames);
        return Timecode(hours, minutes, seconds, frames, FrameRate(24000, 1001, false));
    case 25:
        return Timecode(hours, minutes, seconds, reducedFrames, FrameRate(25, 1, false));
    case 30:
        return Timecode(hours, minutes, seconds, reducedFrames, FrameRate(30000, 1001, drop));
    case 50:
        // A half-step value names a pair of frames, so it is doubled to reach the first of them:
        // 12 becomes 24.
        return Timecode(hours, minutes, seconds, 2 * reducedFrames, FrameRate(50, 1, false));
    case 60:
        return Timecode(hours, minutes, seconds, 2 * reducedFrames, FrameRate(60000, 1001, drop));
    default:
        // Ends the program, so a caller has to pass one of the five rates parseFps() returns.
        qFatal("MovXdcamExXml: unhandled fps");
    }
}

void MovXdcamExXml::normalizeFor24Fps(int &hours, int &minutes, int &seconds, int &frames) const
{
    // The carries run from frames up to hours, since each may push the next unit over its limit:
    // 23:59:59 with 24 frames ends as 00:00:00 with 0 frames.
    while (frames > 23) {
        frames -= 24;
        ++seconds;
    }
    while (seconds >= 60) {
        seconds -= 60;
        ++minutes;
    }
    while (minutes >= 60) {
        minutes -= 60;
        ++hours;
    }
    if (hours > 23)
        hours %= 24;
}

} // namespace Media
