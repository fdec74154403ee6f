/*
 * Builds frame rates from preset codes, texts and floating-point values, and turns frame counts
 * into time and rates into text. Numerator and denominator are kept and compared as they stand, so
 * 50/2 and 25/1 are different rates until normalize() is called. Time conversions share one
 * integer routine that multiplies before it divides, while the fps texts go through a double. The
 * rational text and its parser form a pair: a missing "nd" mark on 30000/1001 or 60000/1001 means
 * drop-frame.
 */
#include "media/core/FrameRate.h"
#include "LibraryLogging.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

namespace Media {

namespace {

// Registered before main, so variants, settings and queued signals know the type from the start.
const int frameRateMetaTypeId = [] {
    // With the stream operators registered under the type's name, a QVariant holding a rate can be
    // saved to and loaded from a QDataStream.
    qRegisterMetaTypeStreamOperators<FrameRate>("Media::FrameRate");
    return qRegisterMetaType<FrameRate>("Media::FrameRate");
}();

// Two decimals, then trailing zeros and a trailing point dropped: 25, 29.97, 30.5, 100.
QString fpsNumber(double value)
{
    QString text = QString::number(value, 'f', 2);
    // "25.00" loses both zeros and then the point, where the loop stops. Without that stop
    // "100.00" would shrink to "1".
    while (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))) {
        const bool point = text.endsWith(QLatin1Char('.'));
        text.chop(1);
        if (point)
            break;
    }
    return text;
}

// frames * scale * denominator / numerator, in 128 bits and saturated to 64: products of
// large counts and terms do not fit in 64 bits.
qint64 scaleFrames(qint64 frames, long long scale, int denominator, int numerator)
{
    // Dividing last keeps the loss below one unit, truncated toward zero: one frame at 30000/1001
    // with scale 1000 is 1001000 / 30000, which gives 33. The numerator must not be 0, and the
    // callers test that first.
    const __int128 result = __int128(frames) * scale * denominator / numerator;
    if (result > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (result < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(result);
}

double quotient(long long numerator, long long denominator)
{
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

} // namespace

// The terms -1/-1 mark the null rate. Quotients still work out on them, so fps() gives 1.0 here;
// isValid() is what tells a null rate apart.
FrameRate::FrameRate()
    : m_numerator(-1)
    , m_denominator(-1)
    , m_dropFrame(false)
{
}

FrameRate::FrameRate(int code)
{
    init(code);
}

FrameRate::FrameRate(int numerator, int denominator, bool dropFrame)
    : m_numerator(numerator)
    , m_denominator(denominator)
    , m_dropFrame(dropFrame)
{
}

void FrameRate::init(int code)
{
    // Starting from the null terms means that an unknown code, or two presets or-ed together, ends
    // as a null rate. The drop-frame flag is taken from the code even then.
    m_numerator = -1;
    m_denominator = -1;
    m_dropFrame = (code & DropFrame) != 0;
    // The flag is masked off so that 0x8010 selects the same case as 16, Rate30000_1001.
    switch (code & ~DropFrame) {
    case Rate23000_1001:
        m_numerator = 23000;
        m_denominator = 1001;
        break;
    case Rate24000_1001:
        m_numerator = 24000;
        m_denominator = 1001;
        break;
    case Rate24:
        m_numerator = 24;
        m_denominator = 1;
        break;
    case Rate25:
        m_numerator = 25;
        m_denominator = 1;
        break;
    case Rate30000_1001:
        m_numerator = 30000;
        m_denominator = 1001;
        break;
    case Rate30:
        m_numerator = 30;
        m_denominator = 1;
        break;
    case Rate50:
        m_numerator = 50;
        m_denominator = 1;
        break;
    case Rate60000_1001:
        m_numerator = 60000;
        m_denominator = 1001;
        break;
    case Rate60:
        m_numerator = 60;
        m_denominator = 1;
        break;
    default:
        break;
    }
}

bool FrameRate::operator==(const FrameRate &other) const
{
    return m_numerator == other.m_numerator && m_denominator == other.m_denominator && m_dropFrame == other.m_dropFrame;
}

bool FrameRate::compareIgnoringDropFrameFlag(const FrameRate &other) const
{
    return m_numerator == other.m_numerator && m_denominator == other.m_denominator;
}

bool FrameRate::differOnlyInDropFrameFlag(const FrameRate &other) const
{
    return compareIgnoringDropFrameFlag(other) && m_dropFrame != other.m_dropFrame;
}

bool FrameRate::supportsDropFrame() const
{
    // The exact terms are tested, so 2997/100 does not qualify until normalize() has made it
    // 30000/1001.
    return m_denominator == 1001 && (m_numerator == 30000 || m_numerator == 60000);
}

double FrameRate::fps() const
{
    return quotient(m_numerator, m_denominator);
}

bool FrameRate::isIntegerFrameRate() const
{
    // Both terms are whole numbers, so a remainder under 0.001 is 0 or, with a negative numerator,
    // below 0.
    return m_denominator != 0 && m_numerator != 0 && std::fmod(double(m_numerator), double(m_denominator)) < 0.001;
}

int FrameRate::nearestWholeFps() const
{
    if (m_numerator <= 0 || m_denominator <= 0)
        return 0;
    // Any remainder rounds up: 30000/1001 is 29 with 971 left, giving 30, and 2510/100 gives 26.
    const int whole = m_numerator / m_denominator;
    return std::fmod(double(m_numerator), double(m_denominator)) >= 0.001 ? whole + 1 : whole;
}

bool FrameRate::isPal() const
{
    // The rounded-up rate is compared, so 49/2 counts as 25 too.
    const int whole = nearestWholeFps();
    return whole == 25 || whole == 50;
}

double FrameRate::toSeconds(int frames) const
{
    // In double: a single-precision step would lose milliseconds beyond about 4.6 hours.
    return double(toMilliseconds(frames)) / 1000.0;
}

qint64 FrameRate::toMilliseconds(int frames) const
{
    if (m_numerator == 0)
        return 0;
    // Convert a whole frame count in one call instead of adding up single frames: at 30000/1001
    // one frame gives 33 ms, but 30 frames give 1001 ms, not 990.
    return scaleFrames(frames, 1000, m_denominator, m_numerator);
}

qint64 FrameRate::toNanotime(qint64 frames) const
{
    if (m_numerator == 0)
        return 0;
    // A second has 10000000 units of 100 ns, so one frame at 25/1 is 400000.
    return scaleFrames(frames, 10000000, m_denominator, m_numerator);
}

QString FrameRate::toString() const
{
    return QCoreApplication::translate("global", "%1 fps").arg(toFpsString());
}

QString FrameRate::toFpsString() const
{
    return fpsNumber(fps());
}

QString FrameRate::toFielddRateString(bool progressive) const
{
    if (progressive)
        return QLatin1Char('p') + fpsNumber(fps());
    // The interlaced form counts fields, two per frame: 25/1 becomes i50 and 30000/1001 becomes
    // i59.94. The numerator is widened before doubling so that a large one does not overflow.
    return QLatin1Char('i') + fpsNumber(quotient(qint64(m_numerator) * 2, m_denominator));
}

QString FrameRate::toRationalString() const
{
    QString text = QString::number(m_numerator) + QLatin1Char('/') + QString::number(m_denominator);
    // The mark is needed because fromRationalString() reads these two rates as drop-frame when it
    // is absent. A drop-frame flag on any other rate is not written and is lost on reading back.
    if (m_denominator == 1001 && (m_numerator == 60000 || m_numerator == 30000) && !m_dropFrame)
        text += QLatin1String(" nd");
    return text;
}

FrameRate FrameRate::fromRationalString(const QString &text)
{
    bool ok = false;
    const FrameRate rate = fromRationalString(text, &ok);
    if (!ok) {
        if (text.split(QLatin1Char('/'), Qt::KeepEmptyParts).size() != 2)
            qCWarning(lcLibrary) << "FrameRate::fromRationalString: found a malformed string:" << text;
        else
            qCWarning(lcLibrary) << "FrameRate::fromRationalString: string contains non-integers:" << text;
    }
    return rate;
}

FrameRate FrameRate::fromRationalString(const QString &text, bool *ok)
{
    *ok = true;
    // This text stands for no rate: the result is null but ok stays true, so the logging overload
    // gives no warning.
    if (text == QLatin1String("--"))
        return FrameRate();
    const QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    *ok = false;
    if (parts.size() != 2)
        return FrameRate();
    QString denominatorText = parts.at(1);
    const bool notDropMarked = denominatorText.contains(QLatin1String("nd"), Qt::CaseInsensitive);
    if (notDropMarked)
        denominatorText = denominatorText.remove(QLatin1String("nd"), Qt::CaseInsensitive).trimmed();
    bool numeratorOk = false;
    bool denominatorOk = false;
    const int numerator = parts.at(0).toInt(&numeratorOk);
    const int denominator = denominatorText.toInt(&denominatorOk);
    if (!numeratorOk || !denominatorOk)
        return FrameRate();
    *ok = true;
    // Here ok says just that both terms are integers: "0/1" reads with ok true, though the rate is
    // not valid.
    const bool dropFrame = !notDropMarked && denominator == 1001 && (numerator == 60000 || numerator == 30000);
    return FrameRate(numerator, denominator, dropFrame);
}

FrameRate FrameRate::fromNumberString(const QString &text)
{
    // The prefix also takes longer spellings such as "23.976".
    if (text == QLatin1String("23.98") || text.startsWith(QLatin1String("23.9")))
        return FrameRate(24000, 1001, false);
    if (text == QLatin1String("24"))
        return FrameRate(24, 1, false);
    if (text == QLatin1String("25"))
        return FrameRate(25, 1, false);
    // This text gives a drop-frame rate, while 59.94 below gives one without the flag; fromFps()
    // makes the same choice.
    if (text == QLatin1String("29.97") || text.startsWith(QLatin1String("29.9")))
        return FrameRate(30000, 1001, true);
    if (text == QLatin1String("30"))
        return FrameRate(30, 1, false);
    if (text == QLatin1String("50"))
        return FrameRate(50, 1, false);
    if (text == QLatin1String("59.94") || text.startsWith(QLatin1String("59.9")))
        return FrameRate(60000, 1001, false);
    if (text == QLatin1String("60"))
        return FrameRate(60, 1, false);
    qCWarning(lcLibrary) << "Frame Rate, unknown string value " << text;
    // Whole numbers such as "48" become 48/1. Text that is no integer gives 0/1, which is not
    // valid but also not equal to the default null rate.
    return FrameRate(text.toInt(), 1, false);
}

FrameRate FrameRate::fromFps(double fps)
{
    // Each band includes its lower end and excludes its upper one. Values between the bands, such
    // as 40, and NaN, which fails every comparison, reach the warning at the end.
    if (fps >= 23 && fps < 24)
        return FrameRate(24000, 1001, false);
    if (fps >= 24 && fps < 25)
        return FrameRate(24, 1, false);
    if (fps >= 25 && fps < 29)
        return FrameRate(25, 1, false);
    if (fps >= 29 && fps < 30)
        return FrameRate(30000, 1001, true);
    if (fps >= 30 && fps < 31)
        return FrameRate(30, 1, false);
    if (fps >= 47 && fps < 49)
        return FrameRate(48, 1, false);
    if (fps >= 49 && fps < 51)
        return FrameRate(50, 1, false);
    if (fps >= 51 && fps < 60)
        return FrameRate(60000, 1001, false);
    if (fps >= 60 && fps < 61)
        return FrameRate(60, 1, false);
    qCWarning(lcLibrary) << "Frame Rate, unknown framerate value " << fps;
    const double rounded = std::floor(fps + 0.5);
    // A value that is no number or has no int form has no rate either.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        return FrameRate();
    return FrameRate(int(rounded), 1, false);
}

// Leaves the drop-frame flag alone and rewrites the terms. Exact multiples reduce to a denominator
// of 1, so 50/2 becomes 25/1. Other positive rates become the next whole number times 1000 over
// 1001: 2997/100 has the whole part 29 and gives 30000/1001. A zero term gives 0/1001.
void FrameRate::normalize()
{
    if (m_denominator == 0 || m_numerator == 0) {
        m_numerator = 0;
        m_denominator = 1001;
        return;
    }
    // 64-bit quotient: INT_MIN / -1 has no 32-bit result.
    const long long whole = (long long)m_numerator / m_denominator;
    if (std::fmod(double(m_numerator), double(m_denominator)) < 0.001) {
        // A negative numerator also gets past the test above, with a remainder of 0 or less; if it
        // does not divide evenly, the terms stay as they are.
        if (m_numerator % (long long)m_denominator == 0) {
            m_numerator = int(whole);
            m_denominator = 1;
        }
        return;
    }
    if (m_numerator > 0 && m_denominator > 0) {
        m_numerator = int((whole + 1) * 1000);
        m_denominator = 1001;
    } else {
        m_numerator = 0;
        m_denominator = 1001;
    }
}

// Equal rates hash alike because the hash comes from the fields that operator== compares. The rate
// is taken in hundredths, so 30000/1001 gives 2997, and close rates may share a hash, which
// equality then tells apart.
uint qHash(const FrameRate &rate, uint seed)
{
    if (rate.denominator() == 0)
        return seed;
    const double scaled = double(rate.numerator()) / rate.denominator() * 100.0;
    // Through 64 bits: the scaled value of a large numerator does not fit in an int.
    uint hash = uint((long long)scaled);
    if (rate.isDropFrame())
        hash |= 0x8000;
    return hash ^ seed;
}

QDebug operator<<(QDebug debug, const FrameRate &rate)
{
    debug << "FrameRate [" << rate.numerator() << "/" << rate.denominator()
          << ", drop:" << (rate.isDropFrame() ? "true" : "false") << "]";
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const FrameRate &rate)
{
    // The reader below takes the same order and widths, two 32-bit integers and a bool; changing
    // either side alone makes stored rates unreadable.
    stream << qint32(rate.numerator()) << qint32(rate.denominator()) << rate.isDropFrame();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FrameRate &rate)
{
    qint32 numerator = 0;
    qint32 denominator = 0;
    bool dropFrame = false;
    stream >> numerator >> denominator >> dropFrame;
    // The fields are assigned whatever the stream's status is. Values that a short read did not
    // deliver are 0, so the caller has to look at the status.
    rate.m_numerator = numerator;
    rate.m_denominator = denominator;
    rate.m_dropFrame = dropFrame;
    return stream;
}

} // namespace Media
