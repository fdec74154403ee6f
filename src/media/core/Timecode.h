#pragma once

#include "media/core/FrameRate.h"

#include <QByteArray>
#include <QMetaType>

class QDataStream;
class QDebug;
class QString;
class QTime;

namespace Media {

// Keeps *value in 0..maximum, counting the turns into *carry when one is given; returns the
// final value, which is also stored through value. A negative maximum leaves the value alone.
int wrap(int *value, int *carry, int maximum);

// An SMPTE time address (hours, minutes, seconds, frames) at a frame rate, counted round a
// 24-hour clock, with drop-frame numbering for the 29.97 and 59.94 families. A null frame
// rate makes the null timecode.
//
// The ordering operators compare clock-wise: a is before b when b is less than twelve hours
// ahead of a round the clock, so 23:00:00:00 < 01:00:00:00. That is what in and out points
// that cross midnight need, but it is no strict weak order (it is circular), so a Timecode
// is never a sort or map key: there is deliberately no qHash or std::less for it. Code that
// must sort timecodes sorts by totalFrames().
class Timecode
{
public:
    enum Format : int {
        FormatColon = 0,
        FormatRateSeparator = 1,
        FormatDuration = 2,
        FormatWithRate = 3,
        FormatDisplay = 4,
        FormatUniformSeparators = 5,
        FormatFCPX = 6,
        FormatMilliseconds = 7
    };

    // The texts that stand for a missing timecode.
    static const char *const missingText; // "--:--:--:--"
    static const char *const missingTextWithRate; // "--:--:--:--:--"

    Timecode();
    explicit Timecode(const FrameRate &rate);
    Timecode(int hours, int minutes, int seconds, int frames, const FrameRate &rate);

    int hours() const { return m_hours; }
    int minutes() const { return m_minutes; }
    int seconds() const { return m_seconds; }
    int frames() const { return m_frames; }
    FrameRate frameRate() const { return m_rate; }
    FrameRate framerate() const { return m_rate; }
    // Replaces the rate; the four fields stay as they are.
    void setFrameRate(const FrameRate &rate) { m_rate = rate; }

    bool isNull() const { return m_rate.isNull(); }
    // Not null, and the fields name a frame that exists at the rate.
    bool isValid() const;
    // Null, or the fields name a frame that exists at the rate.
    bool isConsistent() const;
    bool isZero() const { return m_hours == 0 && m_minutes == 0 && m_seconds == 0 && m_frames == 0; }

    // Frames since 00:00:00:00; 0 for a null rate.
    qint64 totalFrames() const;
    // Counts wrap round the day; a rate without whole frames per second gives the null timecode.
    static Timecode fromFrameCount(qint64 count, const FrameRate &rate);

    // Arithmetic on frame counts, in this timecode's rate; results wrap round the day.
    Timecode &operator+=(const Timecode &other);
    Timecode &operator-=(const Timecode &other);
    Timecode &operator++();
    Timecode &operator--();
    Timecode &addFrames(qint64 count);

    // The shortest signed distance in frames from a to b round the clock; 0 for different rates.
    static int diff(const Timecode &a, const Timecode &b);
    static bool sequential(const Timecode &a, const Timecode &b);
    // From a to b inclusive, counting forward round the clock.
    static Timecode inclusiveDuration(const Timecode &a, const Timecode &b);

    bool operator==(const Timecode &other) const;
    bool operator!=(const Timecode &other) const { return !(*this == other); }
    bool operator<(const Timecode &other) const;
    bool operator>(const Timecode &other) const;
    bool operator<=(const Timecode &other) const;
    bool operator>=(const Timecode &other) const;

    QString toString(Format format) const;
    static Timecode fromString(const QString &text, const FrameRate &rate);
    static Timecode fromString(const QString &text, Format format, const FrameRate &rate);

    static Timecode fromSeconds(float seconds, const FrameRate &rate, bool round);
    static Timecode fromTime(const QTime &time, const FrameRate &rate, bool round);
    QTime toTime() const;
    Timecode toFrameRate(const FrameRate &rate, bool round) const;

    // The packed SMPTE 12M time address of file headers (BCD digits, bit 6 drop-frame).
    static Timecode fromSMPTE(quint32 value, const FrameRate &rate);
    quint32 toSMPTE() const;
    QByteArray toSMPTE_buffer() const;

    QDataStream &fromDataStream(QDataStream &stream);

private:
    FrameRate m_rate;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_frames = 0;
};

Timecode operator+(const Timecode &a, const Timecode &b);
Timecode operator-(const Timecode &a, const Timecode &b);
Timecode operator+(const Timecode &a, int frames);
Timecode operator-(const Timecode &a, int frames);

QDebug operator<<(QDebug debug, const Timecode &timecode);
QDataStream &operator<<(QDataStream &stream, const Timecode &timecode);
QDataStream &operator>>(QDataStream &stream, Timecode &timecode);

} // namespace Media

Q_DECLARE_METATYPE(Media::Timecode)
