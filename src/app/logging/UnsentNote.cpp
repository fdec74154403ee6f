/*
 * Words what the log still has to read, store or keep, and shows it in a label that hides when
 * there is nothing to say. Signals from the LoggingModel and the end of the read wait lead to
 * follow(), which asks the model for its present state and builds the whole label anew. The static
 * text functions take the state as an argument, so they can be called without a note. They share
 * the helpers below, which split a count into parts and word each part in its own number. Notes
 * share the length of the read wait, which each takes when it is constructed.
 */
#include "UnsentNote.h"

#include "util/translations/CountText.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>

namespace Logging {

namespace {

// Must stay equal to the literal in the QT_TRANSLATE macros below: the macros file a text under
// their own literal while the lookup uses this one, and a text filed under another context would
// show untranslated.
const char Context[] = "Logging::UnsentNote";

// Long enough for a service that answers as usual never to be told of.
constexpr int defaultReadWaitMs = 2000;
std::atomic<int> readWaitMs {defaultReadWaitMs};

QString translated(const char *text)
{
    return QCoreApplication::translate(Context, text);
}

// The entries and the deletions among them, each counted in its own words: an entry's text and
// a deletion's, singular and plural.
QString entriesAndDeletions(const LoggingModel::Unsent &unsent, const char *entry, const char *entries,
    const char *deletion, const char *deletions, const QString &separator)
{
    // Clipped to the count so that the rest cannot go negative: a count of 5 with 2 deletions
    // gives 3 entries and 2 deletions, and 7 deletions among 5 would be taken as 5.
    const int deleted = qBound(0, unsent.deletions, unsent.count);
    const int kept = unsent.count - deleted;
    QStringList parts;
    // With only deletions the entries' part is left out, but a count of 0 still yields the
    // entries' text for 0, so the result is not empty.
    if (kept > 0 || deleted == 0)
        parts << Util::countText(Context, entry, entries, kept);
    if (deleted > 0)
        parts << Util::countText(Context, deletion, deletions, deleted);
    return parts.join(separator);
}

QString count(const LoggingModel::Unsent &unsent)
{
    return entriesAndDeletions(unsent, "%n log entry is not stored yet",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "%n log entries are not stored yet"),
        "%n deletion of a log entry is not sent yet",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "%n deletions of log entries are not sent yet"),
        QStringLiteral(", "));
}

QString setAside(const LoggingModel::Unsent &unsent)
{
    // The number goes in through countText and the folder afterwards through arg, so both wordings
    // must carry %1.
    return Util::countText(Context,
        "%n file of unsent log entries left by an earlier run could not be read: it is kept in %1.",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote",
            "%n files of unsent log entries left by earlier runs could not be read: they are kept in %1."),
        unsent.setAside)
        .arg(unsent.setAsideFolder);
}

// A sentence about what is unsent, in the number of all of it (entries and deletions together).
QString counted(const LoggingModel::Unsent &unsent, const char *one, const char *many)
{
    // Raised to at least 1, so a count of 0 is worded like a single entry.
    return Util::countText(Context, one, many, qMax(1, unsent.count));
}

// The sentences about keeping them, singular and plural: all kept; some of them kept as they are;
// kept only as they were before their latest change (its own for a single one); not kept at all
// (these two with the reason).
struct KeepingTexts
{
    // Filled by position in text() and closeDetail(), index 0 being the singular. The compiler
    // cannot notice two swapped texts, since all are plain strings. The onlyEarlier,
    // onlyEarlierAlone and lost texts need a %1 for the reason; the kept ones are used without
    // one.
    const char *allKept[2];
    const char *someKept[2];
    const char *onlyEarlierAlone;
    const char *onlyEarlier[2];
    const char *lost[2];
};

// While they cannot all be kept: what is kept of them and what is not, each part counted in its
// own words; empty when nothing of them is kept, for the caller's sentence about all of them.
QString keptInParts(const LoggingModel::Unsent &unsent, const KeepingTexts &texts)
{
    // Whole ones are counted first, earlier states fill what is left, and the remainder is lost,
    // so the three always add up to the count. With a count of 5, keptWhole 2 and keptEarlier 1, 2
    // are lost; with keptWhole 4 and keptEarlier 3, earlier is clipped to 1 and none is lost.
    const int whole = qBound(0, unsent.keptWhole, unsent.count);
    const int earlier = qBound(0, unsent.keptEarlier, unsent.count - whole);
    const int lost = unsent.count - whole - earlier;
    // Also true for a count of 0, where lost is 0 as well. It has to come before the test for all
    // kept, which would hold for 0 too.
    if (lost == unsent.count)
        return QString();
    if (whole == unsent.count)
        return counted(unsent, texts.allKept[0], texts.allKept[1]);
    QStringList parts;
    if (whole > 0)
        parts << Util::countText(Context, texts.someKept[0], texts.someKept[1], whole);
    // A single entry gets the sentence that speaks of "it" instead of "1 is kept", which reads as
    // one out of several. The parentheses make arg fill in the reason whichever text is chosen.
    if (earlier > 0)
        parts << (unsent.count == 1 ? translated(texts.onlyEarlierAlone)
                                    : Util::countText(Context, texts.onlyEarlier[0], texts.onlyEarlier[1], earlier))
                     .arg(unsent.notKept);
    if (lost > 0)
        parts << Util::countText(Context, texts.lost[0], texts.lost[1], lost).arg(unsent.notKept);
    return parts.join(QLatin1Char(' '));
}

// Returns the second half of a sentence, starting in lower case and ending with a full stop,
// because callers put it after a colon. The slow and on-its-way wordings carry no detail.
QString reason(const LoggingModel::Unsent &unsent)
{
    const QString detail = unsent.detail.isEmpty() ? translated("no word why") : unsent.detail;
    switch (unsent.reason) {
    case LoggingModel::Unsent::Slow:
        return translated("the metadata service is slow to answer.");
    case LoggingModel::Unsent::Unreachable:
        return translated("the metadata service cannot be reached (%1).").arg(detail);
    case LoggingModel::Unsent::Refused:
        return counted(unsent, "the metadata service refused it (%1).",
            QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "the metadata service refused them (%1)."))
            .arg(detail);
    case LoggingModel::Unsent::OtherAnswer:
        // The words say who answered with what.
        return translated("%1.").arg(detail);
    // Neither state is a failure, so both leave the switch for the sentence that says the entries
    // are on their way.
    case LoggingModel::Unsent::None:
    case LoggingModel::Unsent::Sending:
        break;
    }
    return counted(unsent, "it is on its way to the metadata service.",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "they are on their way to the metadata service."));
}

} // namespace

// The model must not be null here, since it is connected to and asked at once. It may be destroyed
// before the note: m_model then turns null and follow() finds nothing to say.
UnsentNote::UnsentNote(LoggingModel *model, QWidget *parent)
    : QLabel(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("unsentNote"));
    setAccessibleName(translated("Log entries not stored yet"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(4);
    setStyleSheet(QStringLiteral("QLabel { background: #3a2a10; color: #ffb347; }"));
    hide();
    // A single-shot timer is already inactive when its timeout arrives. follow() relies on that:
    // with a repeating timer isActive() would still be true and the reading text would stay held
    // back.
    m_readWait.setSingleShot(true);
    m_readWait.setInterval(readWaitMs);
    connect(&m_readWait, &QTimer::timeout, this, &UnsentNote::follow);
    connect(model, &LoggingModel::unsentChanged, this, &UnsentNote::follow);
    connect(model, &LoggingModel::unreadChanged, this, &UnsentNote::follow);
    // A read begun before this note existed has already sent its loadingChanged, so its wait is
    // started here and counts from the note's construction.
    if (!model->loadingNames().isEmpty())
        m_readWait.start();
    // The timer is started or stopped before follow() runs, because follow() looks at whether it
    // is active. Another signal with true restarts the wait from its full length.
    connect(model, &LoggingModel::loadingChanged, this, [this](bool loading) {
        if (loading)
            m_readWait.start();
        else
            m_readWait.stop();
        follow();
    });
    follow();
}

void UnsentNote::setReadWaitForTesting(int milliseconds)
{
    // Negative values restore the default too. Notes that already exist keep the interval they
    // were constructed with.
    readWaitMs = milliseconds > 0 ? milliseconds : defaultReadWaitMs;
}

QString UnsentNote::readingText(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    return translated("The log entries of %1 are being read: the metadata service has not answered yet.")
        .arg(names.join(QStringLiteral(", ")));
}

// Joins up to four pieces: the counts, what holds them up, how they are kept, and the files set
// aside. For a count of 3 with 1 deletion, unreachable with detail "timeout" and all kept, it
// reads "2 log entries are not stored yet, 1 deletion of a log entry is not sent yet: the metadata
// service cannot be reached (timeout). They are kept on this computer and sent once it answers."
QString UnsentNote::text(const LoggingModel::Unsent &unsent)
{
    // Worked out before the early return, since files left by an earlier run are told of even when
    // nothing else is worth telling.
    const QString aside = unsent.setAside > 0 ? setAside(unsent) : QString();
    if (!unsent.worthTelling())
        return aside;
    QString said = count(unsent) + QStringLiteral(": ") + reason(unsent);
    // A non-empty notKept holds the reason why keeping failed, and only then is the split into
    // parts needed.
    const QString parts = unsent.notKept.isEmpty()
        ? QString()
        : keptInParts(unsent,
            {{"It is kept on this computer meanwhile.",
                 QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "They are kept on this computer meanwhile.")},
                {"%n of them is kept on this computer meanwhile.",
                    QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "%n of them are kept on this computer meanwhile.")},
                QT_TRANSLATE_NOOP("Logging::UnsentNote",
                    "It is kept on this computer as it was before its latest change, which cannot be kept (%1): "
                    "that change is lost if Zuredi ends before it is stored."),
                {"%n is kept on this computer as it was before its latest change, which cannot be kept (%1): that "
                 "change is lost if Zuredi ends before it is stored.",
                    QT_TRANSLATE_N_NOOP("Logging::UnsentNote",
                        "%n are kept on this computer as they were before their latest changes, which cannot be "
                        "kept (%1): those changes are lost if Zuredi ends before they are stored.")},
                {"%n cannot be kept on this computer (%1): it is lost if Zuredi ends before it is stored.",
                    QT_TRANSLATE_N_NOOP("Logging::UnsentNote",
                        "%n cannot be kept on this computer (%1): they are lost if Zuredi ends before they are "
                        "stored.")}});
    // The first case that fits wins. A failure to keep goes before the kept flag, so a set flag
    // cannot hide it. When keeping neither failed nor is reported as done, no sentence about it is
    // added.
    if (!parts.isEmpty())
        said += QLatin1Char(' ') + parts;
    else if (!unsent.notKept.isEmpty())
        said += QLatin1Char(' ')
            + counted(unsent, "It cannot be kept on this computer (%1): it is lost if Zuredi ends before it is stored.",
                QT_TRANSLATE_N_NOOP("Logging::UnsentNote",
                    "They cannot be kept on this computer (%1): they are lost if Zuredi ends before they are "
                    "stored."))
                  .arg(unsent.notKept);
    else if (unsent.kept && unsent.reason == LoggingModel::Unsent::Unreachable)
        said += QLatin1Char(' ')
            + counted(unsent, "It is kept on this computer and sent once the service answers.",
                QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "They are kept on this computer and sent once it answers."));
    else if (unsent.kept)
        said += QLatin1Char(' ')
            + counted(unsent, "It is kept on this computer meanwhile.",
                QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "They are kept on this computer meanwhile."));
    if (!aside.isEmpty())
        said += QLatin1Char(' ') + aside;
    return said;
}

QString UnsentNote::text(const LoggingModel::Unread &unread)
{
    if (!unread.worthTelling())
        return QString();
    const QString detail = unread.detail.isEmpty() ? translated("no word why") : unread.detail;
    const QString names = unread.names.join(QStringLiteral(", "));
    // Only a refusal and another answer have their own wording; any other reason falls through to
    // the text that says the service cannot be reached.
    if (unread.reason == LoggingModel::Unsent::Refused)
        return translated("The log entries of %1 could not be read: the metadata service refused to give them (%2). "
                          "They are asked for again shortly.")
            .arg(names, detail);
    if (unread.reason == LoggingModel::Unsent::OtherAnswer)
        return translated("The log entries of %1 could not be read: %2. They are asked for again shortly.")
            .arg(names, detail);
    return translated("The log entries of %1 could not be read: the metadata service cannot be reached (%2). They "
                      "are read again once it answers.")
        .arg(names, detail);
}

QString UnsentNote::closeText(const LoggingModel::Unsent &unsent)
{
    // Each part is a full sentence here, so a space joins them where count() uses a comma.
    return entriesAndDeletions(unsent, "%n log entry is not stored on the metadata service yet.",
        QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "%n log entries are not stored on the metadata service yet."),
        "%n deletion of a log entry is not sent to the metadata service yet.",
        QT_TRANSLATE_N_NOOP(
            "Logging::UnsentNote", "%n deletions of log entries are not sent to the metadata service yet."),
        QStringLiteral(" "));
}

QString UnsentNote::closeDetail(const LoggingModel::Unsent &unsent)
{
    // Compares by the order in which the model declares its reasons: those up to Sending give no
    // "Why", those after it do. A reason added there has to go on the matching side.
    const QString why = unsent.reason > LoggingModel::Unsent::Sending
        ? translated("Why: ") + reason(unsent) + QLatin1Char(' ')
        : QString();
    const QString parts = unsent.notKept.isEmpty()
        ? QString()
        : keptInParts(unsent,
            {{"It is kept on this computer and will be sent at the next start.",
                 QT_TRANSLATE_N_NOOP(
                     "Logging::UnsentNote", "They are kept on this computer and will be sent at the next start.")},
                {"%n of them is kept on this computer and will be sent at the next start.",
                    QT_TRANSLATE_N_NOOP("Logging::UnsentNote",
                        "%n of them are kept on this computer and will be sent at the next start.")},
                QT_TRANSLATE_NOOP("Logging::UnsentNote",
                    "It is kept on this computer as it was before its latest change, which cannot be kept (%1): "
                    "closing now loses that change, and the next start sends it as it was."),
                {"%n is kept on this computer as it was before its latest change, which cannot be kept (%1): "
                 "closing now loses that change.",
                    QT_TRANSLATE_N_NOOP("Logging::UnsentNote",
                        "%n are kept on this computer as they were before their latest changes, which cannot be "
                        "kept (%1): closing now loses those changes.")},
                {"%n cannot be kept on this computer (%1): closing now loses it.",
                    QT_TRANSLATE_N_NOOP(
                        "Logging::UnsentNote", "%n cannot be kept on this computer (%1): closing now loses them.")}});
    if (!parts.isEmpty())
        return why + parts;
    // Reached with a notKept reason only when keptInParts() found nothing kept, so one sentence
    // covers all of them.
    if (!unsent.notKept.isEmpty())
        return why
            + counted(unsent, "It cannot be kept on this computer (%1): closing now loses it.",
                QT_TRANSLATE_N_NOOP(
                    "Logging::UnsentNote", "They cannot be kept on this computer (%1): closing now loses them."))
                  .arg(unsent.notKept);
    if (unsent.kept)
        return why
            + counted(unsent, "It is kept on this computer and will be sent at the next start.",
                QT_TRANSLATE_N_NOOP(
                    "Logging::UnsentNote", "They are kept on this computer and will be sent at the next start."));
    return why
        + counted(
            unsent, "Closing now loses it.", QT_TRANSLATE_N_NOOP("Logging::UnsentNote", "Closing now loses them."));
}

// Safe to repeat and independent of the order of signals, because it carries nothing over from the
// last call.
void UnsentNote::follow()
{
    QString reading;
    QString unread;
    QString unsent;
    if (m_model) {
        // While the wait runs, a read under way is left out, so a quick answer never makes the
        // note flash up.
        if (!m_readWait.isActive())
            reading = readingText(m_model->loadingNames());
        unread = text(m_model->unread());
        unsent = text(m_model->unsent());
    }
    QStringList parts {reading, unread, unsent};
    // Dropping empty texts keeps the join from leaving stray spaces: with nothing being read, the
    // unread and unsent texts are parted by a single one.
    parts.removeAll(QString());
    const QString said = parts.join(QLatin1Char(' '));
    // Named for what it tells: the screen reader says the name before the words.
    const bool aboutReads = !reading.isEmpty() || !unread.isEmpty();
    // The combined case is tested first, or the single ones would hide that entries are unsent
    // too. With reads both under way and failed, the name speaks of those under way.
    if (aboutReads && !unsent.isEmpty())
        setAccessibleName(translated("Log entries not read and not stored yet"));
    else if (!reading.isEmpty())
        setAccessibleName(translated("Log entries being read"));
    else if (!unread.isEmpty())
        setAccessibleName(translated("Log entries that could not be read"));
    else
        setAccessibleName(translated("Log entries not stored yet"));
    setText(said);
    setVisible(!said.isEmpty());
}

} // namespace Logging
