#include "media/core/Timecode.h"
#include "LibraryLogging.h"

#include "util/core/Rational.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <limits>

namespace Media {

namespace {

const int timecodeMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<Timecode>("Media::Timecode");
    return qRegisterMetaType<Timecode>("Media::Timecode");
}();

// Frame numbers skipped at the start of each minute that is not a tenth minute: 2 at 30, 4 at
// 60. Other rates with the flag count without dropping, with a warning when asked for.
int droppedPerMinute(const FrameRate &rate, int wholeFps, bool warn)
{
    if (!rate.isDropFrame())
        return 0;
    if (wholeFps == 30)
        return 2;
    if (wholeFps == 60)
        return 4;
    if (warn)
        qCWarning(lcLibrary) << "Timecode: unhandled drop-frame rate" << wholeFps;
    return 0;
}

// A rate whose timecodes skip frame numbers: the drop-frame flag on a 30 or 60 frame count.
bool countsDropFrame(const FrameRate &rate)
{
    return rate.isValid() && droppedPerMinute(rate, rate.nearestWholeFps(), false) > 0;
}

// In 128 bits: fields and rates read from outside can name a count far beyond 64 bits. Such a
// count is held at 2^61 either way, far past any day, so that sums and differences of two counts
// stay within 64 bits.
qint64 countOf(qint64 hours, qint64 minutes, qint64 seconds, qint64 frames, int wholeFps, int dropped)
{
    const __int128 totalMinutes = __int128(hours) * 60 + minutes;
    const __int128 count = frames + (__int128(hours) * 3600 + minutes * 60 + seconds) * wholeFps
        - __int128(dropped) * (totalMinutes - totalMinutes / 10);
    const __int128 limit = __int128(1) << 61;
    return qint64(count > limit ? limit : count < -limit ? -limit : count);
}

// The frames of one day: the count of 23:59:59 and the last frame, plus 1.
qint64 dayFrames(int wholeFps, int dropped)
{
    return countOf(23, 59, 59, wholeFps - 1, wholeFps, dropped) + 1;
}

qint64 halfDayFrames(int wholeFps, int dropped)
{
    return countOf(11, 59, 59, wholeFps - 1, wholeFps, dropped) + 1;
}

qint64 positiveModulo(qint64 value, qint64 modulus)
{
    const qint64 rest = value % modulus;
    return rest < 0 ? rest + modulus : rest;
}

// Appends value as printf's "%0<width>d" would: zero-padded, the sign counted in the width.
void appendPadded(QString &text, qint64 value, int width)
{
    char digits[24];
    int count = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        text += QLatin1Char('-');
        --width;
    }
    for (int i = count; i < width; ++i)
        text += QLatin1Char('0');
    while (count > 0)
        text += QLatin1Char(digits[--count]);
}

// Hours, minutes and seconds with ":" between them, then the last separator and the last
// field, which is frames or milliseconds.
QString fieldsText(const Timecode &t, char firstSeparator, char lastSeparator, qint64 last, int lastWidth)
{
    QString text;
    text.reserve(16);
    appendPadded(text, t.hours(), 2);
    text += QLatin1Char(firstSeparator);
    appendPadded(text, t.minutes(), 2);
    text += QLatin1Char(firstSeparator);
    appendPadded(text, t.seconds(), 2);
    text += QLatin1Char(lastSeparator);
    appendPadded(text, last, lastWidth);
    return text;
}

QString fieldsText(const Timecode &t, char firstSeparator, char lastSeparator)
{
    return fieldsText(t, firstSeparator, lastSeparator, t.frames(), 2);
}

bool isBad(const Timecode &t)
{
    return t.hours() < 0 || t.minutes() < 0 || t.seconds() < 0 || t.frames() < 0 || t.frameRate().isNull();
}

// Reads four integers of 0 or more, as QString::toInt reads them.
bool readFields(const QStringList &parts, int fields[4])
{
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        fields[i] = parts.at(i).toInt(&ok);
        if (!ok || fields[i] < 0)
            return false;
    }
    return true;
}

// The plain form of four fields, digits only with one separator between them, read without
// splitting the text: what readFields gives for it, or false for anything else (signs, spaces,
// other digits, long or empty fields), which the split path then reads. Reading stops at the
// first character past the fourth field that is no digit; its index is left in end.
template<class IsSeparator>
bool readPlainFields(const QString &text, IsSeparator isSeparator, int fields[4], int &end)
{
    const QChar *const chars = text.constData();
    const int size = text.size();
    int i = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (i == size || !isSeparator(chars[i].unicode()))
                return false;
            ++i;
        }
        const int start = i;
        // Nine digits stay within an int; a tenth is only looked at, to leave the field to the
        // split path.
        int value = 0;
        while (i < size && i - start < 10) {
            const unsigned digit = unsigned(chars[i].unicode()) - '0';
            if (digit > 9)
                break;
            if (i - start == 9)
                return false;
            value = value * 10 + int(digit);
            ++i;
        }
        if (i == start)
            return false;
        fields[field] = value;
    }
    end = i;
    return true;
}

// Four fields with one separator between each: the plain form read in place, any other form
// split at the separators and read as readFields reads it.
template<class IsSeparator, class Separators>
bool readSeparatedFields(const QString &text, IsSeparator isSeparator, const Separators &separators, int fields[4])
{
    int end = 0;
    if (readPlainFields(text, isSeparator, fields, end) && end == text.size())
        return true;
    return readFields(text.split(separators, Qt::KeepEmptyParts), fields);
}

bool isColon(ushort c)
{
    return c == ':';
}

bool isMissingText(const QString &text)
{
    return text.isEmpty() || text == QLatin1String(Timecode::missingText)
        || text == QLatin1String(Timecode::missingTextWithRate);
}

// Seconds, minutes and hours in words; frames past half a second round up to the next second.
QString durationText(const Timecode &t)
{
    const qint64 half = qint64(t.frameRate().fps() * 0.5);
    // A negative rate has no half second to round to (stepping by it would never end).
    if (half < 0)
        return QString();
    qint64 hours = t.hours();
    qint64 minutes = t.minutes();
    qint64 seconds = t.seconds();
    qint64 frames = t.frames();
    const qint64 step = half + 1;
    // The same steps as taking one second for every step frames above half, in closed form.
    if (frames > half) {
        const qint64 turns = frames / step;
        seconds += turns;
        frames -= turns * step;
    }
    if (frames < 0) {
        const qint64 turns = (-frames + step - 1) / step;
        seconds -= turns;
        frames += turns * step;
    }
    auto carry = [](qint64 &value, qint64 &next) {
        if (value > 59) {
            next += value / 60;
            value %= 60;
        } else if (value < 0) {
            const qint64 turns = (-value + 59) / 60;
            next -= turns;
            value += turns * 60;
        }
    };
    carry(seconds, minutes);
    carry(minutes, hours);
    if (hours > 24)
        hours %= 25;
    else if (hours < 0)
        hours += ((-hours + 24) / 25) * 25;

    QStringList pieces;
    if (hours > 0)
        pieces << QCoreApplication::translate("QObject", "%1h").arg(hours);
    if (minutes > 0)
        pieces << QCoreApplication::translate("QObject", "%1m").arg(minutes);
    pieces << QCoreApplication::translate("QObject", "%1s").arg(seconds);
    return pieces.join(QLatin1Char(' '));
}

QString fcpxText(const Timecode &t)
{
    const FrameRate rate = t.frameRate();
    // Without a numerator there is no time base to express the time in.
    if (rate.numerator() == 0)
        return QString();
    // In 128 bits: fields read from outside may name a time whose count of the time base has
    // no 64-bit form, and such a time has no text either.
    const __int128 wide
        = __int128(rate.numerator()) * (qint64(t.hours()) * 3600 + qint64(t.minutes()) * 60 + qint64(t.seconds()))
        + __int128(t.frames()) * rate.denominator();
    if (wide > std::numeric_limits<qint64>::max() || wide < std::numeric_limits<qint64>::min())
        return QString();
    const qint64 total = qint64(wide);
    const qint64 divisor = Rational::gcd(total, rate.numerator());
    if (total != 0 && divisor != rate.numerator())
        return QStringLiteral("%1/%2s").arg(total / divisor).arg(rate.numerator() / divisor);
    return QStringLiteral("%1s").arg(total / divisor);
}

Timecode fcpxFail(const char *error)
{
    qCDebug(lcLibrary) << "Timecode::fromString(FormatFCPX) err: " << error;
    return Timecode();
}

Timecode fromFcpxText(const QString &text, const FrameRate &rate)
{
    // A zero denominator would divide by zero below, as a negative one is refused.
    if (rate.denominator() < 1)
        return fcpxFail("Invalid framerate");
    if (!text.endsWith(QLatin1Char('s')))
        return fcpxFail("Timecode missing 's'");
    const QStringList parts = text.left(text.size() - 1).split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() > 2)
        return fcpxFail("Timecode has bad format");
    bool numeratorOk = false;
    bool denominatorOk = true;
    const qint64 numerator = parts.at(0).toLongLong(&numeratorOk);
    const qint64 denominator = parts.size() == 2 ? parts.at(1).toLongLong(&denominatorOk) : 1;
    if (!numeratorOk || !denominatorOk || denominator == 0)
        return fcpxFail("Timecode has bad format numerator or denominator");
    // In 128 bits: a text's 64-bit terms times the rate's terms need not fit in 64.
    const __int128 rest = __int128(numerator) % denominator;
    const __int128 a = rest * rate.numerator();
    const __int128 b = __int128(denominator) * rate.denominator();
    if (a % b != 0)
        return fcpxFail("Non-integer frame count! Wrong frame rate?");
    const __int128 totalSeconds = __int128(numerator) / denominator;
    const int hours = int((totalSeconds / 3600) % 24);
    const int minutes = int((totalSeconds % 3600) / 60);
    const int seconds = int(totalSeconds % 60);
    const __int128 frames = a / b;
    const int clampedFrames = frames > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
        : frames < std::numeric_limits<int>::min()                     ? std::numeric_limits<int>::min()
                                                                       : int(frames);
    return Timecode(hours, minutes, seconds, clampedFrames, rate);
}

// The SMPTE address counts frame pairs at 50 and 60 frames per second.
bool countsFramePairs(const FrameRate &rate)
{
    return rate.numerator() == 50 || rate.numerator() == 60 || rate.numerator() == 60000;
}

int fromBcd(quint32 byte, quint32 tensMask)
{
    return int(byte & 0x0F) + 10 * int((byte >> 4) & tensMask);
}

char toBcd(int value)
{
    return char(((value / 10) << 4) | (value % 10));
}

} // namespace

const char *const Timecode::missingText = "--:--:--:--";
const char *const Timecode::missingTextWithRate = "--:--:--:--:--";

int wrap(int *value, int *carry, int maximum)
{
    if (maximum < 0)
        return *value;
    const long long span = (long long)maximum + 1;
    long long v = *value;
    long long turns = 0;
    if (v > maximum) {
        turns = (v - maximum + span - 1) / span;
        v -= turns * span;
    }
    if (v < 0) {
        const long long back = (-v + span - 1) / span;
        v += back * span;
        turns -= back;
    }
    if (carry)
        *carry = int(*carry + turns);
    *value = int(v);
    return *value;
}

Timecode::Timecode() = default;

Timecode::Timecode(const FrameRate &rate)
    : m_rate(rate)
{
}

Timecode::Timecode(int hours, int minutes, int seconds, int frames, const FrameRate &rate)
    : m_rate(rate)
    , m_hours(hours % 24)
    , m_minutes(minutes)
    , m_seconds(seconds)
    , m_frames(frames)
{
    if (minutes > 59 || seconds > 59 || frames > rate.nearestWholeFps()) {
        qCWarning(lcLibrary) << "Timecode::CTOR: invalid initial values for timecode:" << hours << minutes << seconds
                             << frames << rate;
        m_hours = m_minutes = m_seconds = m_frames = 0;
    }
}

bool Timecode::isValid() const
{
    return !isNull() && fromFrameCount(totalFrames(), m_rate) == *this;
}

bool Timecode::isConsistent() const
{
    return isNull() || fromFrameCount(totalFrames(), m_rate) == *this;
}

qint64 Timecode::totalFrames() const
{
    if (m_rate.isNull())
        return 0;
    const int wholeFps = m_rate.nearestWholeFps();
    return countOf(m_hours, m_minutes, m_seconds, m_frames, wholeFps, droppedPerMinute(m_rate, wholeFps, true));
}

Timecode Timecode::fromFrameCount(qint64 count, const FrameRate &rate)
{
    const int wholeFps = rate.nearestWholeFps();
    // A rate without whole frames per second (a zero or negative numerator) has no frames to count.
    if (rate.denominator() < 1 || wholeFps <= 0)
        return Timecode();
    const int dropped = droppedPerMinute(rate, wholeFps, true);
    // Any count, however far below zero or beyond a day, lands on the 24-hour clock.
    qint64 n = positiveModulo(count, dayFrames(wholeFps, dropped));
    if (dropped == 4)
        n += 36 * (n / 35964) + 4 * ((n % 35964 - 4) / 3596);
    else if (dropped == 2)
        n += 18 * (n / 17982) + 2 * ((n % 17982 - 2) / 1798);
    const qint64 totalSeconds = n / wholeFps;
    return Timecode(int((totalSeconds / 3600) % 24), int((totalSeconds % 3600) / 60), int(totalSeconds % 60),
        int(n - totalSeconds * wholeFps), rate);
}

Timecode &Timecode::operator+=(const Timecode &other)
{
    *this = fromFrameCount(totalFrames() + other.totalFrames(), m_rate);
    return *this;
}

Timecode &Timecode::operator-=(const Timecode &other)
{
    *this = fromFrameCount(totalFrames() - other.totalFrames(), m_rate);
    return *this;
}

Timecode &Timecode::operator++()
{
    return addFrames(1);
}

Timecode &Timecode::operator--()
{
    return addFrames(-1);
}

Timecode &Timecode::addFrames(qint64 count)
{
    *this = fromFrameCount(totalFrames() + count, m_rate);
    return *this;
}

int Timecode::diff(const Timecode &a, const Timecode &b)
{
    if (a.m_rate != b.m_rate || a == b)
        return 0;
    const int wholeFps = a.m_rate.nearestWholeFps();
    if (a.m_rate.isNull() || wholeFps <= 0)
        return 0;
    const int dropped = droppedPerMinute(a.m_rate, wholeFps, false);
    const qint64 day = dayFrames(wholeFps, dropped);
    const qint64 half = halfDayFrames(wholeFps, dropped);
    const qint64 forward = positiveModulo(b.totalFrames() - a.totalFrames(), day);
    if (forward == half)
        return int(a.m_hours <= b.m_hours ? forward : -forward);
    if (forward < half)
        return int(forward);
    return int(-(day - forward));
}

bool Timecode::sequential(const Timecode &a, const Timecode &b)
{
    return diff(a, b) == 1;
}

Timecode Timecode::inclusiveDuration(const Timecode &a, const Timecode &b)
{
    return fromFrameCount(1 + fromFrameCount(diff(a, b), a.m_rate).totalFrames(), a.m_rate);
}

bool Timecode::operator==(const Timecode &other) const
{
    return m_rate == other.m_rate && m_hours == other.m_hours && m_minutes == other.m_minutes
        && m_seconds == other.m_seconds && m_frames == other.m_frames;
}

bool Timecode::operator<(const Timecode &other) const
{
    return diff(other, *this) < 0;
}

bool Timecode::operator>(const Timecode &other) const
{
    return diff(other, *this) > 0;
}

bool Timecode::operator<=(const Timecode &other) const
{
    return diff(other, *this) <= 0;
}

bool Timecode::operator>=(const Timecode &other) const
{
    return diff(other, *this) >= 0;
}

QString Timecode::toString(Format format) const
{
    const int numerator = m_rate.numerator();
    const bool drop = m_rate.isDropFrame();
    switch (format) {
    case FormatColon:
        return isBad(*this) ? QString::fromLatin1(missingText) : fieldsText(*this, ':', ':');
    case FormatRateSeparator: {
        char separator = '/';
        if (numerator == 24)
            separator = '+';
        else if (numerator == 30000)
            separator = drop ? ';' : ':';
        return fieldsText(*this, ':', separator);
    }
    case FormatDuration:
        return durationText(*this);
    case FormatWithRate:
        if (isBad(*this))
            return QString::fromLatin1(missingTextWithRate);
        return fieldsText(*this, ':', ':') + QLatin1Char(':') + m_rate.toRationalString();
    case FormatDisplay: {
        if (isBad(*this))
            return QString::fromLatin1(missingText);
        char separator = (drop && (numerator == 30000 || numerator == 60000)) ? ';' : ':';
        int frames = m_frames;
        // Above 30 frames per second the display counts frame pairs; a mark tells the second frame.
        if (numerator == 50 || numerator == 60 || numerator == 60000) {
            frames = m_frames / 2;
            if (m_frames % 2 != 0)
                separator = (numerator == 60000 && drop) ? ',' : '.';
        }
        return fieldsText(*this, ':', separator, frames, 2);
    }
    case FormatUniformSeparators: {
        if (isBad(*this))
            return QString();
        const char separator = (drop && (numerator == 30000 || numerator == 60000)) ? ';' : ':';
        return fieldsText(*this, separator, separator);
    }
    case FormatFCPX:
        return fcpxText(*this);
    case FormatMilliseconds:
        if (isBad(*this))
            return QString::fromLatin1(missingText);
        return fieldsText(*this, ':', ':', m_rate.toMilliseconds(m_frames), 3);
    }
    return QString();
}

Timecode Timecode::fromString(const QString &text, const FrameRate &rate)
{
    // The missing-value texts read as no fields.
    int fields[4];
    if (!readSeparatedFields(text, isColon, QLatin1Char(':'), fields))
        return Timecode();
    return Timecode(fields[0], fields[1], fields[2], fields[3], rate);
}

Timecode Timecode::fromString(const QString &text, Format format, const FrameRate &rate)
{
    if (isMissingText(text))
        return Timecode();
    switch (format) {
    case FormatColon:
        return fromString(text, rate);
    case FormatRateSeparator: {
        // The separator names the rate. A ";" names drop-frame numbering: read at the given
        // rate when that is a drop-frame rate (29.97 and 59.94 alike), else at 30/1 drop-frame.
        FrameRate textRate(30, 1, false);
        if (text.contains(QLatin1Char('/')))
            textRate = FrameRate(25, 1, false);
        else if (text.contains(QLatin1Char(';')))
            textRate = countsDropFrame(rate) ? rate : FrameRate(FrameRate::Rate30 | FrameRate::DropFrame);
        else if (text.contains(QLatin1Char('+')))
            textRate = FrameRate(24, 1, false);
        int fields[4];
        const auto isSeparator = [](ushort c) { return c == ':' || c == ';' || c == '/' || c == '+'; };
        static const QRegularExpression separators(QStringLiteral("[:;/+]"));
        if (!readSeparatedFields(text, isSeparator, separators, fields))
            return Timecode();
        return Timecode(fields[0], fields[1], fields[2], fields[3], textRate);
    }
    case FormatWithRate: {
        int fields[4];
        int end = 0;
        if (readPlainFields(text, isColon, fields, end) && end < text.size() && text.at(end) == QLatin1Char(':')
            && text.indexOf(QLatin1Char(':'), end + 1) < 0) {
            return Timecode(
                fields[0], fields[1], fields[2], fields[3], FrameRate::fromRationalString(text.mid(end + 1)));
        }
        QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() != 5)
            return Timecode();
        const QString rateText = parts.takeLast();
        if (!readFields(parts, fields))
            return Timecode();
        return Timecode(fields[0], fields[1], fields[2], fields[3], FrameRate::fromRationalString(rateText));
    }
    case FormatFCPX:
        return fromFcpxText(text, rate);
    case FormatMilliseconds: {
        int fields[4];
        if (!readSeparatedFields(text, isColon, QLatin1Char(':'), fields))
            return Timecode();
        return Timecode(fields[0], fields[1], fields[2], fields[3], FrameRate(1000, 1, false));
    }
    case FormatDuration:
    case FormatDisplay:
    case FormatUniformSeparators:
        break;
    }
    qCWarning(lcLibrary) << "Timecode::fromString: unsupported format:" << int(format);
    return Timecode();
}

Timecode Timecode::fromSeconds(float seconds, const FrameRate &rate, bool round)
{
    const float x = float(rate.fps() * seconds);
    // A count that is no number or has no 64-bit form names no frame.
    if (!(std::fabs(x) < 9.0e18f))
        return Timecode();
    qint64 count = qint64(x);
    if (round && x - float(count) >= 0.5f)
        ++count;
    return fromFrameCount(count, rate);
}

Timecode Timecode::fromTime(const QTime &time, const FrameRate &rate, bool round)
{
    const qint64 msPerFrame = rate.toMilliseconds(1);
    // Without whole milliseconds per frame the milliseconds cannot be counted in frames.
    if (msPerFrame <= 0)
        return Timecode();
    const float x = float(time.msec()) / float(msPerFrame);
    int frames = int(x);
    if (round && x - float(frames) >= 0.5f)
        ++frames;
    return Timecode(time.hour(), time.minute(), time.second(), frames, rate);
}

QTime Timecode::toTime() const
{
    return QTime(m_hours, m_minutes, m_seconds, int(m_rate.toMilliseconds(m_frames)));
}

Timecode Timecode::toFrameRate(const FrameRate &rate, bool round) const
{
    if (!rate.isValid())
        return Timecode();
    if (rate == m_rate)
        return *this;
    const qint64 targetFrame = rate.toNanotime(1);
    if (targetFrame <= 0)
        return Timecode();
    const float x = float(m_rate.toNanotime(m_frames)) / float(targetFrame);
    if (!(std::fabs(x) < 2.0e9f))
        return Timecode();
    int frames = int(x);
    if (round && x - float(frames) >= 0.5f)
        ++frames;
    return Timecode(m_hours, m_minutes, m_seconds, frames, rate);
}

Timecode Timecode::fromSMPTE(quint32 value, const FrameRate &rate)
{
    int frames = fromBcd(value & 0xFF, 0x3);
    if (countsFramePairs(rate))
        frames *= 2;
    const int seconds = fromBcd((value >> 8) & 0xFF, 0x7);
    const int minutes = fromBcd((value >> 16) & 0xFF, 0x7);
    const int hours = fromBcd((value >> 24) & 0xFF, 0x3);
    const FrameRate withFlag(rate.numerator(), rate.denominator(), (value & 0x40) != 0);
    return Timecode(hours, minutes, seconds, frames, withFlag);
}

quint32 Timecode::toSMPTE() const
{
    const QByteArray bytes = toSMPTE_buffer();
    return quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 | quint32(quint8(bytes[2])) << 16
        | quint32(quint8(bytes[3])) << 24;
}

QByteArray Timecode::toSMPTE_buffer() const
{
    QByteArray bytes(4, '\0');
    if (!isValid())
        return bytes;
    const int frames = countsFramePairs(m_rate) ? m_frames / 2 : m_frames;
    bytes[0] = char(toBcd(frames) | (m_rate.isDropFrame() ? 0x40 : 0));
    bytes[1] = toBcd(m_seconds);
    bytes[2] = toBcd(m_minutes);
    bytes[3] = toBcd(m_hours);
    return bytes;
}

QDataStream &Timecode::fromDataStream(QDataStream &stream)
{
    qint32 hours = 0;
    qint32 minutes = 0;
    qint32 seconds = 0;
    qint32 frames = 0;
    FrameRate rate;
    stream >> hours >> minutes >> seconds >> frames >> rate;
    m_hours = hours;
    m_minutes = minutes;
    m_seconds = seconds;
    m_frames = frames;
    m_rate = rate;
    return stream;
}

Timecode operator+(const Timecode &a, const Timecode &b)
{
    Timecode result = a;
    result += b;
    return result;
}

Timecode operator-(const Timecode &a, const Timecode &b)
{
    Timecode result = a;
    result -= b;
    return result;
}

Timecode operator+(const Timecode &a, int frames)
{
    return Timecode::fromFrameCount(a.totalFrames() + frames, a.frameRate());
}

Timecode operator-(const Timecode &a, int frames)
{
    return Timecode::fromFrameCount(a.totalFrames() - frames, a.frameRate());
}

QDebug operator<<(QDebug debug, const Timecode &timecode)
{
    debug << "Timecode [" << timecode.toString(Timecode::FormatColon) << "," << timecode.hours() << timecode.minutes()
          << timecode.seconds() << timecode.frames() << ", " << timecode.frameRate() << "," << timecode.totalFrames()
          << "]";
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const Timecode &timecode)
{
    stream << qint32(timecode.hours()) << qint32(timecode.minutes()) << qint32(timecode.seconds())
           << qint32(timecode.frames()) << timecode.frameRate();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Timecode &timecode)
{
    return timecode.fromDataStream(stream);
}

} // namespace Media
