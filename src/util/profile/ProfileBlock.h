#pragma once

#include "util/profile/Timer.h"

#include <QFlags>
#include <QList>
#include <QString>

class QLoggingCategory;

enum class ProfileFlag {
    LogBegin = 1, // enabling writes a debug line ending in " begins"
    LogThread = 2, // the constructing thread's name and id lead the begin line and the summary
    LogLimits = 4, // the summary shows the limits and which were passed
};
Q_DECLARE_FLAGS(ProfileFlags, ProfileFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProfileFlags)

// Watches a time limit over a stretch of work and its named intervals. When the block ends it
// writes one warning summing up the time and the intervals, but only when the block's limit or
// an interval's limit was passed (an interval without a limit always counts as passed).
class ProfileBlock : public Timer
{
public:
    struct Interval
    {
        QString name;
        int elapsed = 0; // ms since the previous mark
        int limit = -1; // ms; -1: none
        bool over = false;
        bool blockExceeded = false; // the block's state just after this interval
    };

    ProfileBlock(const QString &description, int limit, QFlags<ProfileFlag> flags, bool enabled);
    ProfileBlock(const QLoggingCategory *category, const QString &description, int limit, QFlags<ProfileFlag> flags,
        bool enabled);
    ~ProfileBlock() override;

    // Record an interval ending now; "step#N" when unnamed.
    void interval() override;
    void interval(QString name) override;
    void interval(const QString &name, int limit);
    // On restarts the block, dropping its intervals; off silences it.
    void enable(bool on) override;

    void appendDesc(const QString &text);
    void setDesc(const QString &text);

    // The summary of the run so far, when a limit was passed; false and out untouched otherwise.
    bool stop(QString &out);
    // Writes the summary as a warning when there is one; once per run.
    void finalise();

    void debug(const QString &text) const;
    void warning(const QString &text) const;
    void init();

private:
    QString threadTagged(const QString &text) const;

    bool m_exceeded = false;
    QList<Interval> m_intervals;
    QFlags<ProfileFlag> m_flags;
    QString m_threadPrefix;
    const QLoggingCategory *m_category = nullptr; // not owned; null: the default category
};
