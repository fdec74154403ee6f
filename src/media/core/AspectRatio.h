#pragma once

#include <QMetaType>

class QDataStream;
class QDebug;
class QString;
class Rational;

namespace Media {

// A display (whole picture) or pixel aspect ratio as a fraction. -1/-1 of type Display is the
// unset ratio.
class AspectRatio
{
public:
    enum Type : int { Pixel = 0, Display = 1 };
    enum Predefined : int {
        Square = 0,
        Display1_1 = 1,
        Display16_9 = 2,
        Display4_3 = 3,
        Pixel118_81 = 4,
        Pixel40_33 = 5,
        Pixel59_54 = 6,
        Pixel10_11 = 7
    };

    AspectRatio();
    AspectRatio(int numerator, int denominator, Type type);
    // A value outside the table gives -1/-1 of type Display.
    AspectRatio(Predefined predefined);

    // In place; a value outside the table sets the type Display and keeps the terms.
    void init(Predefined predefined);

    // The ratio a display size implies: 16:9 for HD, 4:3 for SD, else the reduced size.
    static AspectRatio preferredDisplayAspectRatioFromSize(int width, int height);
    static AspectRatio fromString(const QString &text, Type type);

    int numerator() const { return m_numerator; }
    int denominator() const { return m_denominator; }
    Type type() const { return m_type; }

    QString toString() const;
    QString toDisplayString() const;
    // 1.0 when either term is not positive.
    double ratio() const;
    Rational toRational() const;
    bool isValid() const { return m_numerator > 0 && m_denominator > 0; }

    bool operator==(const AspectRatio &other) const;
    bool operator!=(const AspectRatio &other) const { return !(*this == other); }

    friend QDataStream &operator>>(QDataStream &stream, AspectRatio &ratio);

private:
    int m_numerator;
    int m_denominator;
    Type m_type;
};

QDebug operator<<(QDebug debug, const AspectRatio &ratio);
QDataStream &operator<<(QDataStream &stream, const AspectRatio &ratio);
QDataStream &operator>>(QDataStream &stream, AspectRatio &ratio);

} // namespace Media

Q_DECLARE_METATYPE(Media::AspectRatio)
