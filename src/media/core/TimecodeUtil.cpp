/*
 * Does clock arithmetic on timecodes, makes them from seconds or text, and compares them. Shifts
 * by seconds go through addSecs, which works on the clock fields and then rebuilds the result from
 * its frame count; fromSecs, nextChunkStartTime and durationIsLongEnough are built on it. Results
 * stay within one day, so a caller that needs the date must track it separately.
 */
#include "media/core/TimecodeUtil.h"

#include "media/core/TimecodePeriod.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <limits>

namespace TimecodeUtil {

namespace {

constexpr int secondsPerDay = 86400;

// Euclid's method. A first argument of 0 gives the second one back, so a chunk of exactly one day
// yields 86400 and a cycle of one step.
long long greatestCommonDivisor(long long a, long long b)
{
    while (b != 0) {
        const long long rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

} // namespace

int wrap(int *value, int *carry, int maximum)
{
    return Media::wrap(value, carry, maximum);
}

Media::Timecode addSecs(const Media::Timecode &timecode, int seconds)
{
    // The carries must run from seconds up to hours, since each wrap may push the next field over
    // its limit. 23:59:50 plus 20 seconds gives s = 70, kept as 10; m becomes 60, kept as 0; h
    // becomes 24, kept as 0: 00:00:10.
    if (seconds == 0)
        return timecode;
    // Whole days change nothing on the clock; dropping them keeps the sums inside an int.
    int s = timecode.seconds() + seconds % secondsPerDay;
    int m = timecode.minutes();
    int h = timecode.hours();
    wrap(&s, &m, 59);
    wrap(&m, &h, 59);
    wrap(&h, nullptr, 23);
    const Media::Timecode shifted(h, m, s, timecode.frames(), timecode.frameRate());
    return Media::Timecode::fromFrameCount(shifted.totalFrames(), timecode.frameRate());
}

Media::Timecode addTimecode(const Media::Timecode &a, const Media::Timecode &b)
{
    if (!a.isValid() || !b.isValid())
        return Media::Timecode();
    // Frames are counted at the rate of a, which the result also takes; the rate of b is not
    // consulted. At 25 fps, 10:00:00:20 plus 00:00:01:10 has f = 30, which leaves 5 and carries a
    // second: 10:00:02:05.
    const int wholeFps = a.frameRate().nearestWholeFps();
    int f = a.frames() + b.frames();
    int s = a.seconds() + b.seconds();
    while (f >= wholeFps) {
        f -= wholeFps;
        s += 1;
    }
    int m = a.minutes() + b.minutes();
    while (s > 59) {
        s -= 60;
        m += 1;
    }
    int h = a.hours() + b.hours();
    while (m > 59) {
        m -= 60;
        h += 1;
    }
    while (h > 23)
        h -= 24;
    return Media::Timecode(h, m, s, f, a.frameRate());
}

Media::Timecode fromSecs(int seconds, const Media::FrameRate &rate)
{
    return addSecs(Media::Timecode(rate), seconds);
}

Media::Timecode fromSecs(double seconds, const Media::FrameRate &rate)
{
    if (rate.isNull() || !std::isfinite(seconds))
        return Media::Timecode();
    const double whole = std::floor(seconds);
    // Only the time of day matters; reducing first keeps the seconds inside an int.
    const Media::Timecode base = addSecs(Media::Timecode(rate), int(std::fmod(whole, secondsPerDay)));
    // floor keeps the fraction in 0 to 1 even for negative input, and the 0.5 rounds to the
    // nearest frame. At 25 fps, 2.4 seconds gives base 00:00:02:00 and 10 frames; a fraction of
    // 0.99 rounds to 25 frames, so the addition carries into the next second.
    const int frames = int(std::floor((seconds - whole) / (1.0 / rate.nearestWholeFps()) + 0.5));
    return base + frames;
}

Media::Timecode nextChunkStartTime(const Media::Timecode &start, int chunkSeconds, const Media::Timecode &now)
{
    if (chunkSeconds <= 0)
        return Media::Timecode();
    if (start == now)
        return addSecs(now, chunkSeconds);
    // Stepping round the clock repeats after day / gcd(step, day) steps (a few more when a
    // drop-frame label that does not exist moves a step back); a boundary not met by then
    // is never met.
    const long long cycle = secondsPerDay / greatestCommonDivisor(chunkSeconds % secondsPerDay, secondsPerDay);
    // Chunks of 3600 seconds have a cycle of 24 steps, so at most 28 are tried.
    const long long maxSteps = cycle + 4;
    const qint64 nowCount = now.totalFrames();
    const qint64 startCount = start.totalFrames();
    Media::Timecode t = start;
    for (long long step = 0; step < maxSteps; ++step) {
        t = addSecs(t, chunkSeconds);
        const qint64 count = t.totalFrames();
        // With start before now, the first boundary beyond now is the answer. With start later on
        // the clock, the steps must first pass midnight, so only a count between now and start
        // will do: from 22:00 in hours with now at 01:30, 23:00, 00:00 and 01:00 are passed over
        // and 02:00 is returned.
        if (startCount < nowCount) {
            if (count > nowCount)
                return t;
        } else if (nowCount < count && count < startCount) {
            return t;
        }
    }
    return Media::Timecode();
}

bool haveReachedTime(const QDate &date1, const Media::Timecode &time1, const QDate &date2, const Media::Timecode &time2)
{
    return date1 == date2 && time2 == time1;
}

bool havePassedTime(const QDate &date1, const Media::Timecode &time1, const QDate &date2, const Media::Timecode &time2)
{
    // The dates decide first; frame counts matter only on the same day, and equal times have not
    // passed.
    if (date1 < date2)
        return true;
    if (date1 != date2)
        return false;
    return time1.totalFrames() < time2.totalFrames();
}

Media::Timecode timecodeFromString(const QString &text, const Media::FrameRate &rate)
{
    const Media::Timecode colon = Media::Timecode::fromString(text, rate);
    if (colon.isValid())
        return colon;
    const Media::Timecode withRate = Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, rate);
    if (withRate.isValid())
        return withRate;
    static const QRegularExpression rateSeparators(QStringLiteral("[.;/+]"));
    // From here a character picks the format and that result is final, even when invalid: text
    // with one of these separators is never tried as a frame count.
    if (text.contains(rateSeparators))
        return Media::Timecode::fromString(text, Media::Timecode::FormatRateSeparator, rate);
    if (text.contains(QLatin1Char('s')))
        return Media::Timecode::fromString(text, Media::Timecode::FormatFCPX, rate);
    bool ok = false;
    const qulonglong count = text.toULongLong(&ok);
    // The limit protects the cast below: 18446744073709551615 fits qulonglong but would turn into
    // -1. On failure withRate is returned, which is not valid at this point.
    if (!ok || count > qulonglong(std::numeric_limits<qint64>::max()))
        return withRate;
    return Media::Timecode::fromFrameCount(qint64(count), rate);
}

bool durationIsLongEnough(const Media::Timecode &start, const Media::Timecode &end, int seconds)
{
    // Built for its warnings about mismatched or missing ends.
    const Media::TimecodePeriod period(start, end);
    Q_UNUSED(period)
    const Media::Timecode last = addSecs(start, seconds) - 1;
    // With 10 seconds at 25 fps from 10:00:00:00, last is 10:00:09:24. An end there is just long
    // enough, 10:00:05:00 lies inside the period and is too short, and 10:00:12:00 lies outside it
    // and is long enough.
    if (last == end)
        return true;
    return !Media::TimecodePeriod(start, last).contains(end);
}

} // namespace TimecodeUtil
