#pragma once

#include <QDebug>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <mutex>

// Keeps a message that comes again and again from filling the log. Its first occurrence is
// written at once; later ones are counted, and the first one after the back-off is written with
// the count. The back-off starts at a minute and doubles, up to an hour, while the message keeps
// coming; after a quiet back-off, or a reset, the next occurrence is a first one again.
//
//     static RepeatedMessage &rootWarning = RepeatedMessage::shared(QStringLiteral("settings: root"));
//     if (const int count = rootWarning.occurred())
//         qCWarning(lcLibrary) << "Settings: process has root privileges" << RepeatCount {count};
//
// Any thread may use one; each keeps its state under its own lock.
class RepeatedMessage
{
public:
    // Milliseconds on a clock that does not go back.
    using Clock = std::function<qint64()>;

    static constexpr qint64 firstBackOffMs = 60 * 1000;
    static constexpr qint64 longestBackOffMs = 60 * 60 * 1000;

    // An empty clock means the process's clock (setClockForTesting may replace it).
    explicit RepeatedMessage(Clock clock = Clock());
    RepeatedMessage(const RepeatedMessage &) = delete;
    RepeatedMessage &operator=(const RepeatedMessage &) = delete;

    // One occurrence. The number of occurrences the line to write now stands for: 1 for a first
    // one, more when others were held back since the last line; 0 when none is to be written.
    int occurred();
    // The condition is over: the next occurrence is a first one again. Returns how many
    // occurrences were held back since the last line.
    int reset();
    // Whether an occurrence was written since the record was made or last reset.
    bool ongoing() const;

    // The process-wide record of a key, made on first use and kept for the life of the process,
    // for messages of objects that are made afresh at every attempt.
    static RepeatedMessage &shared(const QString &key);

    // Tests: the clock of every record made without one of its own (empty: the monotonic clock
    // again), and every shared record reset.
    static void setClockForTesting(Clock clock);
    static void resetSharedForTesting();

private:
    qint64 now() const;

    const Clock m_clock;
    mutable std::mutex m_mutex;
    bool m_written = false;
    qint64 m_lastWritten = 0;
    qint64 m_backOff = firstBackOffMs;
    int m_held = 0;
};

// Written behind a message: nothing for a first occurrence, else how many times it came since it
// was last written.
struct RepeatCount
{
    int count = 1;
};

QDebug operator<<(QDebug debug, RepeatCount repeat);
