#pragma once

#include <QMetaType>

class QDataStream;
class QDebug;
class QString;

namespace Media {

// A video frame rate: an exact fraction of frames per second and a drop-frame flag. The flag
// only changes how timecodes number the frames, never the rate itself. Fractions are stored
// as given (30000/1001, not reduced), since texts and stored records rely on those terms.
class FrameRate
{
public:
    // Single-bit preset codes; DropFrame is or-ed into one of them.
    enum Predefined : int {
        Rate23000_1001 = 1,
        Rate24000_1001 = 2,
        Rate24 = 4,
        Rate25 = 8,
        Rate30000_1001 = 16,
        Rate30 = 32,
        Rate50 = 64,
        Rate60000_1001 = 128,
        Rate60 = 256,
        DropFrame = 0x8000
    };

    FrameRate();
    explicit FrameRate(int code);
    FrameRate(int numerator, int denominator, bool dropFrame);

    // Re-initialises from a preset code, exactly as the code constructor.
    void init(int code);

    int numerator() const { return m_numerator; }
    int denominator() const { return m_denominator; }
    bool isDropFrame() const { return m_dropFrame; }

    bool operator==(const FrameRate &other) const;
    bool operator!=(const FrameRate &other) const { return !(*this == other); }
    bool compareIgnoringDropFrameFlag(const FrameRate &other) const;
    bool differOnlyInDropFrameFlag(const FrameRate &other) const;

    bool isValid() const { return m_numerator > 0 && m_denominator > 0; }
    bool isNull() const { return !isValid(); }
    // The 29.97 and 59.94 families, whatever the flag says.
    bool supportsDropFrame() const;
    double fps() const;
    bool isIntegerFrameRate() const;
    // Fractional rates round up: 24000/1001 gives 24, 23000/1001 gives 23.
    int nearestWholeFps() const;
    bool isPal() const;

    // Frame counts to time. A rate with a zero numerator has no frame duration: 0.
    double toSeconds(int frames) const;
    qint64 toMilliseconds(int frames) const;
    // In units of 100 ns.
    qint64 toNanotime(qint64 frames) const;

    QString toString() const;
    QString toFpsString() const;
    QString toFielddRateString(bool progressive) const;
    QString toRationalString() const;

    static FrameRate fromRationalString(const QString &text);
    // The same without a warning: ok is false for text that does not read (the null rate).
    static FrameRate fromRationalString(const QString &text, bool *ok);
    static FrameRate fromNumberString(const QString &text);
    static FrameRate fromFps(double fps);

    // Turns an approximate fraction into the canonical one (2997/100 into 30000/1001).
    void normalize();

    friend QDataStream &operator>>(QDataStream &stream, FrameRate &rate);

private:
    int m_numerator;
    int m_denominator;
    bool m_dropFrame;
};

uint qHash(const FrameRate &rate, uint seed = 0);
QDebug operator<<(QDebug debug, const FrameRate &rate);
QDataStream &operator<<(QDataStream &stream, const FrameRate &rate);
QDataStream &operator>>(QDataStream &stream, FrameRate &rate);

} // namespace Media

Q_DECLARE_METATYPE(Media::FrameRate)
