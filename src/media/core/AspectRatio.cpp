/*
 * Builds aspect ratios from presets, picture sizes, text and data streams, and turns them back
 * into text, a number or a Rational. The constructors keep the terms as given, without reducing or
 * checking them. Text or a size that yields no ratio ends as -1/-1 of type Display, which ratio()
 * then reads as 1.0.
 */
#include "media/core/AspectRatio.h"
#include "LibraryLogging.h"

#include "media/core/FrameSize.h"
#include "util/core/Rational.h"

#include <QDataStream>
#include <QDebug>
#include <QString>
#include <QStringList>

namespace Media {

namespace {

// Runs during static initialisation, so a QVariant holding an AspectRatio can be streamed without
// a setup call.
const int aspectRatioMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<AspectRatio>("Media::AspectRatio");
    return qRegisterMetaType<AspectRatio>("Media::AspectRatio");
}();

} // namespace

AspectRatio::AspectRatio()
    : m_numerator(-1)
    , m_denominator(-1)
    , m_type(Display)
{
}

AspectRatio::AspectRatio(int numerator, int denominator, Type type)
    : m_numerator(numerator)
    , m_denominator(denominator)
    , m_type(type)
{
}

AspectRatio::AspectRatio(Predefined predefined)
    : AspectRatio()
{
    // The delegated constructor has already set -1/-1, which init() leaves alone for a value
    // outside the table.
    init(predefined);
}

void AspectRatio::init(Predefined predefined)
{
    switch (predefined) {
    case Square:
    case Display1_1:
        *this = AspectRatio(1, 1, Display);
        return;
    case Display16_9:
        *this = AspectRatio(16, 9, Display);
        return;
    case Display4_3:
        *this = AspectRatio(4, 3, Display);
        return;
    case Pixel118_81:
        *this = AspectRatio(118, 81, Pixel);
        return;
    case Pixel40_33:
        *this = AspectRatio(40, 33, Pixel);
        return;
    case Pixel59_54:
        *this = AspectRatio(59, 54, Pixel);
        return;
    case Pixel10_11:
        *this = AspectRatio(10, 11, Pixel);
        return;
    }
    // Reached only for a value outside the table, since each case above returns.
    m_type = Display;
}

AspectRatio AspectRatio::preferredDisplayAspectRatioFromSize(int width, int height)
{
    const FrameSize size(width, height);
    // The HD and SD classes come before the reduction because SD pixels are not square: 720x576
    // would reduce to 5:4, not 4:3.
    if (size.is1080HD() || size.is720HD())
        return AspectRatio(16, 9, Display);
    if (size.isPalSD() || size.isNtscSD())
        return AspectRatio(4, 3, Display);
    if (width <= 0 || height <= 0)
        return AspectRatio(-1, -1, Display);
    // For example, 2048x1080 has the common divisor 8 and gives 256:135.
    const Rational reduced(width, height, true);
    return AspectRatio(reduced.numerator(), reduced.denominator(), Display);
}

AspectRatio AspectRatio::fromString(const QString &text, Type type)
{
    // The text that toString() writes for the unset ratio. It is taken here because the check for
    // positive terms below would reject it with a warning.
    if (text == QLatin1String("-1:-1"))
        return AspectRatio(-1, -1, Display);
    // Empty parts are kept so that "16:9:" splits into three parts and is rejected.
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() == 2) {
        bool numeratorOk = false;
        bool denominatorOk = false;
        const int numerator = parts.at(0).toInt(&numeratorOk);
        const int denominator = parts.at(1).toInt(&denominatorOk);
        if (numeratorOk && denominatorOk && numerator > 0 && denominator > 0)
            return AspectRatio(numerator, denominator, type);
    }
    qCWarning(lcLibrary) << "AspectRatio::fromString: could not parse:" << text;
    return AspectRatio(-1, -1, Display);
}

QString AspectRatio::toString() const
{
    return QStringLiteral("%1:%2").arg(m_numerator).arg(m_denominator);
}

QString AspectRatio::toDisplayString() const
{
    if ((m_numerator == 16 && m_denominator == 9) || (m_numerator == 9 && m_denominator == 16)
        || (m_numerator == 4 && m_denominator == 3))
        return toString();
    // Two significant digits: 239:100 shows as "2.4:1". An unset ratio shows as "1:1", because
    // ratio() falls back to 1.0.
    return QStringLiteral("%1:1").arg(ratio(), 0, 'g', 2);
}

double AspectRatio::ratio() const
{
    if (m_numerator > 0 && m_denominator > 0)
        return double(m_numerator) / double(m_denominator);
    return 1.0;
}

Rational AspectRatio::toRational() const
{
    return Rational(m_numerator, m_denominator, true);
}

bool AspectRatio::operator==(const AspectRatio &other) const
{
    // Terms are compared as stored, so 1920:1080 and 16:9 differ although ratio() is the same.
    return m_numerator == other.m_numerator && m_denominator == other.m_denominator && m_type == other.m_type;
}

QDebug operator<<(QDebug debug, const AspectRatio &ratio)
{
    {
        // The inner block ends the saver early, so noquote() applies to this one string and not to
        // what follows.
        const QDebugStateSaver saver(debug);
        debug.noquote() << QStringLiteral("AspectRatio @0x%1").arg(quintptr(&ratio), 0, 16);
    }
    debug << ":" << ratio.numerator() << ratio.denominator();
    if (ratio.type() == AspectRatio::Display)
        debug << "display";
    else if (ratio.type() == AspectRatio::Pixel)
        debug << "pixel";
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const AspectRatio &ratio)
{
    // Fixed widths, two 32-bit terms and an 8-bit type, which operator>> must read in the same
    // order.
    stream << qint32(ratio.numerator()) << qint32(ratio.denominator()) << qint8(ratio.type());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AspectRatio &ratio)
{
    qint32 numerator = 0;
    qint32 denominator = 0;
    qint8 type = 0;
    // A read past the end yields zeros, so the result is 0/0, which isValid() rejects.
    stream >> numerator >> denominator >> type;
    ratio.m_numerator = numerator;
    ratio.m_denominator = denominator;
    ratio.m_type = AspectRatio::Type(type);
    return stream;
}

} // namespace Media
