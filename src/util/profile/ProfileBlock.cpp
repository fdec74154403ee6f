/*
 * Collects timed intervals in memory and turns them into one summary line when the block ends.
 * enable() begins a run by clearing the state, interval() appends records and remembers whether a
 * limit was passed, and stop() builds the text from them. finalise(), which the destructor also
 * calls, writes that text at most once per run. Output goes to the given category, or to the
 * library's own when there is none.
 */
#include "util/profile/ProfileBlock.h"
#include "LibraryLogging.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

ProfileBlock::ProfileBlock(const QString &description, int limit, QFlags<ProfileFlag> flags, bool enabled)
    : ProfileBlock(nullptr, description, limit, flags, enabled)
{
}

// Timer is built disabled so that it does not write its own start line.
ProfileBlock::ProfileBlock(
    const QLoggingCategory *category, const QString &description, int limit, QFlags<ProfileFlag> flags, bool enabled)
    : Timer(description, limit, false)
    , m_flags(flags)
    , m_category(category)
{
    // Must come before enable(), whose begin line already uses the thread prefix built here.
    init();
    ProfileBlock::enable(enabled);
}

ProfileBlock::~ProfileBlock()
{
    if (m_enabled && !m_logged)
        finalise();
    // Keeps the Timer part from writing its own end line.
    m_logged = true;
}

void ProfileBlock::init()
{
    if (!m_flags.testFlag(ProfileFlag::LogThread))
        return;
    QThread *thread = QThread::currentThread();
    const auto id = reinterpret_cast<quintptr>(QThread::currentThreadId());
    m_threadPrefix = QString::fromLatin1(thread->metaObject()->className()) + QLatin1String("( id=")
        + QString::number(id) + QLatin1String(" )");
}

QString ProfileBlock::threadTagged(const QString &text) const
{
    if (!m_flags.testFlag(ProfileFlag::LogThread))
        return text;
    return QLatin1String("[ ") + m_threadPrefix + QLatin1String(" ]: ") + text;
}

void ProfileBlock::enable(bool on)
{
    // Set before the begin line is attempted, since debug() drops everything while the block is
    // disabled. Turning the block off therefore writes nothing.
    m_enabled = on;
    if (on)
        m_elapsedTimer.start();
    else
        m_elapsedTimer.invalidate();

    m_exceeded = false;
    m_lastMark = 0;
    m_logged = false;
    m_intervals.clear();

    if (m_flags.testFlag(ProfileFlag::LogBegin))
        debug(threadTagged(m_description + QLatin1String(" begins")));
}

void ProfileBlock::interval()
{
    // Named intervals count too: an unnamed interval after one named interval becomes "step#2".
    interval(QStringLiteral("step#%1").arg(m_intervals.size() + 1), -1);
}

void ProfileBlock::interval(QString name)
{
    interval(name, -1);
}

void ProfileBlock::interval(const QString &name, int limit)
{
    if (!m_enabled)
        return;
    Interval record;
    record.name = name;
    // delta() moves the mark, so intervals adjoin: calls at 30 ms and 50 ms record 30 and 20.
    record.elapsed = delta();
    record.limit = limit;
    // Signed comparison: with no limit (-1) every interval is over.
    record.over = record.elapsed > limit;
    // Stays set until the next enable(), so one slow interval is enough for a summary even when
    // the total keeps within the block's limit.
    m_exceeded = m_exceeded || record.over;
    record.blockExceeded = m_exceeded;
    m_intervals.append(record);
}

void ProfileBlock::appendDesc(const QString &text)
{
    m_description += text;
}

void ProfileBlock::setDesc(const QString &text)
{
    // The summary uses the description as it stands when stop() runs; a begin line already written
    // keeps the old text.
    m_description = text;
}

bool ProfileBlock::stop(QString &out)
{
    if (!m_enabled)
        return false;
    const int ms = elapsed();
    // Read before the total is judged below, because the "!" stands for an interval's limit and
    // not for the block's own.
    const bool intervalOver = m_exceeded;
    if (ms > m_threshold)
        m_exceeded = true;
    // Both limits are strict: with a threshold of 100, a total of 100 ms without a slow interval
    // ends here, while 101 ms goes on.
    if (!m_exceeded)
        return false;

    const bool withLimits = m_flags.testFlag(ProfileFlag::LogLimits);
    QString text;
    if (withLimits) {
        // All values go into one arg() call, so a "%1" inside the description is not taken for a
        // placeholder.
        text = QStringLiteral("%1 took %2 ms (max=%3)")
                   .arg(m_description, QString::number(ms), QString::number(m_threshold));
        if (intervalOver)
            text += QLatin1Char('!');
    } else {
        text = QStringLiteral("%1 took %2 ms").arg(m_description, QString::number(ms));
    }

    if (!m_intervals.isEmpty()) {
        text += QLatin1String(": {");
        const int count = m_intervals.size();
        for (int i = 0; i < count; ++i) {
            const Interval &item = m_intervals.at(i);
            // Intervals under a millisecond are left out; if all of them are, the braces stay
            // empty.
            if (item.elapsed == 0)
                continue;
            // The comma follows the position, also when later items are skipped.
            const QString comma = i < count - 1 ? QStringLiteral(",") : QString();
            // An interval "a" of 30 ms with limit 20 and others after it reads "a 30* ms,
            // (t=20+)". The star marks its own limit as passed; the plus says that this interval
            // or an earlier one had passed its limit.
            if (withLimits) {
                text += QStringLiteral("%1 %2%3 ms%4 (t=%5%6)")
                            .arg(item.name, QString::number(item.elapsed), item.over ? QStringLiteral("*") : QString(),
                                comma, QString::number(item.limit),
                                item.blockExceeded ? QStringLiteral("+") : QString());
            } else {
                text += QStringLiteral("%1 %2 ms%3 ").arg(item.name, QString::number(item.elapsed), comma);
            }
        }
        text += QLatin1Char('}');
    }
    out = text;
    return true;
}

void ProfileBlock::finalise()
{
    if (!m_enabled || m_logged)
        return;
    // Set even when stop() finds nothing to report, so the run is settled either way until
    // enable() clears the flag.
    m_logged = true;
    QString summary;
    if (stop(summary))
        warning(threadTagged(summary));
}

void ProfileBlock::debug(const QString &text) const
{
    if (!m_enabled)
        return;
    if (m_category) {
        // QMessageLogger does not look at the category's level itself, so it is checked here. A
        // category that is switched off drops the message; it does not fall back to lcLibrary.
        if (m_category->isDebugEnabled())
            QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, m_category->categoryName())
                .debug("%s", text.toUtf8().constData());
        return;
    }
    qCDebug(lcLibrary, "%s", text.toUtf8().constData());
}

void ProfileBlock::warning(const QString &text) const
{
    if (!m_enabled)
        return;
    if (m_category) {
        if (m_category->isWarningEnabled())
            QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, m_category->categoryName())
                .warning("%s", text.toUtf8().constData());
        return;
    }
    qCWarning(lcLibrary, "%s", text.toUtf8().constData());
}
