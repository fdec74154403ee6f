// The line under the log table that says what is not stored yet: its words for each state, and
// that it follows the model, shown while the service holds entries up and gone once they are
// stored.
#include "PanelFixture.h"

#include "MessageCapture.h"
#include "WorkerStandIn.h"

#include "app/logging/UnsentNote.h"
#include "model/logging/QormLogDataProvider.h"

#include <QLabel>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

using Logging::LoggingModel;
using Logging::UnsentNote;

namespace {

// That many entries unsent, the service out of reach ("Connection refused"), and why the disk
// does not keep them (empty while it does).
LoggingModel::Unsent outOfReach(int count, const QString &notKept)
{
    // The kept flag, the deletions and the two partial counts keep the struct's defaults. A test
    // that needs other values sets them on the returned copy, as closeDetailCounts does with kept
    // and partlyKept with keptWhole and keptEarlier.
    LoggingModel::Unsent unsent;
    unsent.count = count;
    unsent.reason = LoggingModel::Unsent::Unreachable;
    unsent.detail = QStringLiteral("Connection refused");
    unsent.notKept = notKept;
    return unsent;
}

} // namespace

// Qt Test runs the private slots as tests and feeds one from the slot of the same name with _data
// added, so such a pair must be renamed together. The table-driven tests fill a
// LoggingModel::Unsent or Unread by hand and compare whole sentences from UnsentNote's static
// functions, with no window involved. The three tests at the end drive a real panel and wait on
// the event loop until the label has caught up with the model.
class TestUnsentNote : public QObject
{
    Q_OBJECT

private slots:
    // The same state can be silent or spoken, depending on whether the entries are kept: sending
    // with kept true gives an empty note, sending with a full disk gives a warning.
    void words_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("notKept");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("note");

        // A row's values must have exactly the types of their columns. Streaming an enumerator
        // itself would pass the enum type to an int column and fail Qt Test's type check, so the
        // reasons are copied into ints first. The string literals need no such step: Qt Test
        // stores them as QString.
        const int none = LoggingModel::Unsent::None;
        const int sending = LoggingModel::Unsent::Sending;
        const int slow = LoggingModel::Unsent::Slow;
        const int unreachable = LoggingModel::Unsent::Unreachable;
        const int refused = LoggingModel::Unsent::Refused;
        QTest::newRow("nothing unsent") << 0 << none << ""
                                        << "" << true << "";
        // Two entries are unsent here, yet the note is empty: ordinary sending is not worth a line
        // as long as the entries are kept.
        QTest::newRow("on its way") << 2 << sending << ""
                                    << "" << true << "";
        QTest::newRow("slow") << 3 << slow << ""
                              << "" << true
                              << "3 log entries are not stored yet: the metadata service is slow to answer. They are "
                                 "kept on this computer meanwhile.";
        // The detail stands in parentheses after the reason. Being out of reach is also the reason
        // whose kept sentence promises sending once the service answers; slow, refused and
        // otherwise answered end in "meanwhile".
        QTest::newRow("one, out of reach") << 1 << unreachable << "Connection refused"
                                           << "" << true
                                           << "1 log entry is not stored yet: the metadata service cannot be reached "
                                              "(Connection refused). It is kept on this computer and sent once the "
                                              "service answers.";
        // For OtherAnswer the detail is a whole clause with its own subject, so it takes the place
        // of the reason's words and gets no parentheses.
        QTest::newRow("entries held up by a read answered otherwise")
            << 2 << int(LoggingModel::Unsent::OtherAnswer)
            << "the metadata service answered with an error object (\"session expired\"), not a list of log entries"
            << "" << true
            << "2 log entries are not stored yet: the metadata service answered with an error object (\"session "
               "expired\"), not a list of log entries. They are kept on this computer meanwhile.";
        QTest::newRow("refused")
            << 2 << refused << "HTTP 400: bad in time"
            << "" << true
            << "2 log entries are not stored yet: the metadata service refused them (HTTP 400: bad "
               "in time). They are kept on this computer meanwhile.";
        // Every sentence of the line counts the one entry as one.
        QTest::newRow("one, refused") << 1 << refused << "HTTP 400: bad in time"
                                      << "" << true
                                      << "1 log entry is not stored yet: the metadata service refused it (HTTP 400: "
                                         "bad in time). It is kept on this computer meanwhile.";
        QTest::newRow("one, slow") << 1 << slow << ""
                                   << "" << true
                                   << "1 log entry is not stored yet: the metadata service is slow to answer. It is "
                                      "kept on this computer meanwhile.";
        // Sending is spoken of once the disk cannot keep the entry, since ending the program would
        // then lose it. The disk's reason from notKept goes in parentheses in the second sentence,
        // apart from the service's reason in the first.
        QTest::newRow("on its way, disk full") << 1 << sending << ""
                                               << "No space left on device" << false
                                               << "1 log entry is not stored yet: it is on its way to the "
                                                  "metadata service. It cannot be kept on this computer (No space "
                                                  "left on device): it is lost if Zuredi ends before it is stored.";
        QTest::newRow("two on their way, disk full")
            << 2 << sending << ""
            << "No space left on device" << false
            << "2 log entries are not stored yet: they are on their way to the metadata service. They cannot be kept "
               "on this computer (No space left on device): they are lost if Zuredi ends before they are stored.";
        // With kept false and no reason in notKept, the line stops after the service's reason: it
        // claims neither that the entries are kept nor that they would be lost.
        QTest::newRow("out of reach, kept nowhere") << 4 << unreachable << "no answer in 60 s"
                                                    << "" << false
                                                    << "4 log entries are not stored yet: the metadata service cannot "
                                                       "be reached (no answer in 60 s).";
    }

    void words()
    {
        // QFETCH finds a column by the variable's name, so these names and types must match the
        // addColumn calls in words_data.
        QFETCH(int, count);
        QFETCH(int, reason);
        QFETCH(QString, detail);
        QFETCH(QString, notKept);
        QFETCH(bool, kept);
        QFETCH(QString, note);
        LoggingModel::Unsent unsent;
        unsent.count = count;
        unsent.reason = LoggingModel::Unsent::Reason(reason);
        unsent.detail = detail;
        unsent.notKept = notKept;
        unsent.kept = kept;
        QCOMPARE(UnsentNote::text(unsent), note);
    }

    // Deletions still to send are named as deletions; journal files an earlier run left that
    // could not be read are told with where they are, also while nothing else is unsent.
    void deletionsAndSetAside_data()
    {
        // The count covers entries and deletions together. The number of entries named is the
        // difference: a count of 5 with 2 deletions reads as 3 log entries and 2 deletions.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deletions");
        QTest::addColumn<int>("setAside");
        QTest::addColumn<QString>("note");

        const QString why = QStringLiteral(": the metadata service cannot be reached (Connection refused). They are "
                                           "kept on this computer and sent once it answers.");
        // In the singular, "It" already stands for the entry or deletion, so the ending names the
        // service again. The plural ending above can say "once it answers" without confusion.
        const QString whyOne = QStringLiteral(": the metadata service cannot be reached (Connection refused). It is "
                                              "kept on this computer and sent once the service answers.");
        // 1 unsent minus 1 deletion leaves no entries, so the part about entries is left out
        // rather than counted as 0.
        QTest::newRow("one deletion") << 1 << 1 << 0 << "1 deletion of a log entry is not sent yet" + whyOne;
        QTest::newRow("entries and deletions")
            << 5 << 2 << 0 << "3 log entries are not stored yet, 2 deletions of log entries are not sent yet" + why;
        // One entry and one deletion are two things kept.
        QTest::newRow("an entry and a deletion")
            << 2 << 1 << 0 << "1 log entry is not stored yet, 1 deletion of a log entry is not sent yet" + why;
        // The count is 0 and the reason is None, which in words_data gives an empty note. A file
        // set aside is enough to make the line speak, and then the text holds nothing about the
        // service.
        QTest::newRow("one file set aside, nothing unsent")
            << 0 << 0 << 1
            << "1 file of unsent log entries left by an earlier run could not be read: it is kept in /j/unreadable.";
        // The sentence on the files follows the complete unsent line after a space. Its count also
        // turns "an earlier run" into "earlier runs".
        QTest::newRow("files set aside, an entry unsent") << 1 << 0 << 2
                                                          << "1 log entry is not stored yet" + whyOne
                + " 2 files of unsent log entries left by earlier runs could not be read: they are kept in "
                  "/j/unreadable.";
    }

    void deletionsAndSetAside()
    {
        QFETCH(int, count);
        QFETCH(int, deletions);
        QFETCH(int, setAside);
        QFETCH(QString, note);
        LoggingModel::Unsent unsent;
        unsent.count = count;
        unsent.deletions = deletions;
        // The reason goes with the count, as None belongs to nothing unsent. The detail and the
        // folder below are filled in for every row, so the rows also prove that the text leaves
        // them out where they do not apply.
        unsent.reason = count > 0 ? LoggingModel::Unsent::Unreachable : LoggingModel::Unsent::None;
        unsent.detail = QStringLiteral("Connection refused");
        unsent.kept = true;
        unsent.setAside = setAside;
        unsent.setAsideFolder = QStringLiteral("/j/unreadable");
        QCOMPARE(UnsentNote::text(unsent), note);
    }

    // Entries that could not be read are named by their clip, in the unsent line's words, before
    // what is unsent.
    void unreadWords_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("note");

        // An empty list of names means that no clip is waiting to be read, and gives an empty
        // text.
        QTest::newRow("all read") << QStringList() << int(LoggingModel::Unsent::None) << "";
        // The ending depends on the reason: out of reach promises a new read once the service
        // answers, while a service that did answer, by refusing or with something else, is asked
        // again shortly.
        QTest::newRow("out of reach")
            << QStringList {"Bars and Tone"} << int(LoggingModel::Unsent::Unreachable)
            << "The log entries of Bars and Tone could not be read: the metadata service cannot be reached (Connection "
               "refused). They are read again once it answers.";
        // Several clip names are joined with a comma and a space into one sentence, not told in a
        // sentence for each.
        QTest::newRow("two clips, refused")
            << QStringList {"Bars and Tone", "Test Pattern"} << int(LoggingModel::Unsent::Refused)
            << "The log entries of Bars and Tone, Test Pattern could not be read: the metadata service refused to "
               "give them (Connection refused). They are asked for again shortly.";
        // The service answered, with something else: its words say what, and it was reached.
        QTest::newRow("answered otherwise")
            << QStringList {"Bars and Tone"} << int(LoggingModel::Unsent::OtherAnswer)
            << "The log entries of Bars and Tone could not be read: the metadata service answered with a web page "
               "titled \"Sign in\", not a list of log entries. They are asked for again shortly.";
    }

    void unreadWords()
    {
        QFETCH(QStringList, names);
        QFETCH(int, reason);
        QFETCH(QString, note);
        LoggingModel::Unread unread;
        unread.names = names;
        unread.reason = LoggingModel::Unsent::Reason(reason);
        // The detail has two forms. For OtherAnswer it is a full clause that becomes the
        // sentence's reason; for the others it is a short cause shown in parentheses.
        unread.detail = reason == LoggingModel::Unsent::OtherAnswer
            ? QStringLiteral(
                "the metadata service answered with a web page titled \"Sign in\", not a list of log entries")
            : QStringLiteral("Connection refused");
        // The argument's type picks the overload of text(): an Unread gives the sentence on
        // reading, an Unsent the one on storing.
        QCOMPARE(UnsentNote::text(unread), note);
    }

    // What a close that leaves them says names the deletions apart too.
    void closeTextNamesDeletions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deletions");
        QTest::addColumn<QString>("text");
        QTest::newRow("one entry") << 1 << 0 << "1 log entry is not stored on the metadata service yet.";
        // Both unsent things are deletions, 2 - 2 = 0 entries, so the sentence on entries is
        // missing.
        QTest::newRow("two deletions") << 2 << 2
                                       << "2 deletions of log entries are not sent to the metadata service yet.";
        // 3 unsent with 1 deletion leave 2 entries. Unlike the line under the table, which joins
        // both parts with a comma, the close text gives them a sentence each.
        QTest::newRow("both") << 3 << 1
                              << "2 log entries are not stored on the metadata service yet. 1 deletion of a log "
                                 "entry is not sent to the metadata service yet.";
    }

    void closeTextNamesDeletions()
    {
        QFETCH(int, count);
        QFETCH(int, deletions);
        QFETCH(QString, text);
        LoggingModel::Unsent unsent;
        unsent.count = count;
        unsent.deletions = deletions;
        // The reason is set but must not show up: closeText says what is unsent, and closeDetail
        // says why.
        unsent.reason = LoggingModel::Unsent::Unreachable;
        QCOMPARE(UnsentNote::closeText(unsent), text);
    }

    // The close question's second line counts what it speaks of as the first line does.
    void closeDetailCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("notKept");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("detail");

        const QString why = QStringLiteral("Why: the metadata service cannot be reached (Connection refused). ");
        // Kept entries are promised for the next start here, not for when the service answers,
        // because the program is about to end.
        QTest::newRow("one kept") << 1 << "" << true
                                  << why + "It is kept on this computer and will be sent at the next start.";
        QTest::newRow("two kept") << 2 << "" << true
                                  << why + "They are kept on this computer and will be sent at the next start.";
        QTest::newRow("one, disk full") << 1 << "No space left on device" << false
                                        << why
                + "It cannot be kept on this computer (No space left on device): closing now loses it.";
        QTest::newRow("three, disk full")
            << 3 << "No space left on device" << false
            << why + "They cannot be kept on this computer (No space left on device): closing now loses them.";
        // The same state, neither kept nor explained, adds nothing to the line under the table.
        // The close question still has to tell of the loss, and without the disk's reason before
        // it the clause starts its own sentence with a capital.
        QTest::newRow("one, no journal") << 1 << "" << false << why + "Closing now loses it.";
        QTest::newRow("two, no journal") << 2 << "" << false << why + "Closing now loses them.";
    }

    void closeDetailCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, notKept);
        QFETCH(bool, kept);
        QFETCH(QString, detail);
        LoggingModel::Unsent unsent = outOfReach(count, notKept);
        unsent.kept = kept;
        QCOMPARE(UnsentNote::closeDetail(unsent), detail);
    }

    // While the disk refuses the journal's writes, what it kept before is counted as kept: the
    // entries on it as they are, those on it only as they were before their latest change, and
    // those with nothing on it, each in its own number, under the table and in the close box.
    void partlyKept_data()
    {
        // Those with nothing on the disk are not given but follow from count - keptWhole -
        // keptEarlier. With 3, 1 and 1 that leaves 1; with 4, 0 and 2 it leaves 2. A group that
        // comes to 0 gets no sentence.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("keptWhole");
        QTest::addColumn<int>("keptEarlier");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("detail");

        const QString said = QStringLiteral("the metadata service cannot be reached (Connection refused).");
        // This piece holds the plural verb, so it fits the rows with two or more entries. The row
        // for a single entry spells its sentence out.
        const QString line = QStringLiteral(" are not stored yet: ") + said + QLatin1Char(' ');
        const QString why = QStringLiteral("Why: ") + said + QLatin1Char(' ');
        const QString full = QStringLiteral("No space left on device");
        // 1 - 0 - 1 = 0, so the one entry is in the group kept as it was. What would be lost is
        // its latest change, not the entry, and the close detail adds that the next start sends
        // the earlier state.
        QTest::newRow("one, as it was before its latest change")
            << 1 << 0 << 1
            << "1 log entry is not stored yet: " + said
                + " It is kept on this computer as it was before its latest change, which cannot be kept (" + full
                + "): that change is lost if Zuredi ends before it is stored."
            << why + "It is kept on this computer as it was before its latest change, which cannot be kept (" + full
                + "): closing now loses that change, and the next start sends it as it was.";
        // One entry falls in each group, so three sentences follow in a fixed order: kept whole,
        // kept as before, not kept. The first says "1 of them", the later ones just give their
        // number. Verbs and pronouns follow each group's own number, not the total of 3.
        QTest::newRow("three: one as it is, one as before, one not at all") << 3 << 1 << 1
                                                                            << "3 log entries" + line
                + "1 of them is kept on this computer meanwhile. 1 is kept on this computer as "
                  "it was before its latest change, which cannot be kept ("
                + full
                + "): that change is lost if Zuredi ends before it is stored. 1 cannot be kept on this computer ("
                + full + "): it is lost if Zuredi ends before it is stored."
                                                                            << why
                + "1 of them is kept on this computer and will be sent at the next start. 1 is kept on this "
                  "computer as it was before its latest change, which cannot be kept ("
                + full + "): closing now loses that change. 1 cannot be kept on this computer (" + full
                + "): closing now loses it.";
        // 5 - 3 - 0 = 2 entries have nothing on the disk. The middle group is empty and its
        // sentence is skipped.
        QTest::newRow("five: three as they are, two not at all") << 5 << 3 << 0
                                                                 << "5 log entries" + line
                + "3 of them are kept on this computer meanwhile. 2 cannot be kept on this "
                  "computer ("
                + full + "): they are lost if Zuredi ends before they are stored."
                                                                 << why
                + "3 of them are kept on this computer and will be sent at the next start. 2 cannot be kept on "
                  "this computer ("
                + full + "): closing now loses them.";
        // With keptWhole at 0 the sentence of the first group is gone, and the text opens with the
        // second group's bare number, without "of them".
        QTest::newRow("four: two as before, two not at all")
            << 4 << 0 << 2
            << "4 log entries" + line
                + "2 are kept on this computer as they were before their latest changes, "
                  "which cannot be kept ("
                + full
                + "): those changes are lost if Zuredi ends before they are stored. "
                  "2 cannot be kept on this computer ("
                + full + "): they are lost if Zuredi ends before they are stored."
            << why + "2 are kept on this computer as they were before their latest changes, which cannot be kept ("
                + full + "): closing now loses those changes. 2 cannot be kept on this computer (" + full
                + "): closing now loses them.";
        // The failed write was of something else: all of them are there as they are.
        QTest::newRow("two, both as they are")
            << 2 << 2 << 0 << "2 log entries" + line + "They are kept on this computer meanwhile."
            << why + "They are kept on this computer and will be sent at the next start.";
    }

    void partlyKept()
    {
        QFETCH(int, count);
        QFETCH(int, keptWhole);
        QFETCH(int, keptEarlier);
        QFETCH(QString, note);
        QFETCH(QString, detail);
        // The disk's reason is given in all rows, also where both entries are kept whole. There
        // the text must not mention it, so the counts decide what is said, not the mere presence
        // of notKept.
        LoggingModel::Unsent unsent = outOfReach(count, QStringLiteral("No space left on device"));
        unsent.keptWhole = keptWhole;
        unsent.keptEarlier = keptEarlier;
        // Both texts are made from the same state, so the numbers under the table and in the close
        // box cannot drift apart unnoticed.
        QCOMPARE(UnsentNote::text(unsent), note);
        QCOMPARE(UnsentNote::closeDetail(unsent), detail);
    }

    // Under the table, with a name for the screen reader; shown while the service is out of
    // reach, gone once the entry is stored.
    void followsTheModel()
    {
        PanelTest::Fixture fixture;
        // A child widget counts as visible only while its parents are shown. Without this the
        // waits for isVisible() below would run out, and the checks for a hidden label would pass
        // for the wrong reason.
        fixture.host.show();
        auto *note = fixture.host.findChild<QLabel *>(QStringLiteral("unsentNote"));
        // A failed QVERIFY returns from the slot, so the label is not used below if the lookup by
        // object name finds nothing.
        QVERIFY(note);
        QVERIFY(!note->accessibleName().isEmpty());
        QVERIFY(!note->isVisible());

        fixture.add({"10:01:00:00"});
        for (int i = 0; i < 5; ++i)
            fixture.provider->script << MemoryLogProvider::Failure::Unreachable;
        // The timeout handler is called directly, so the test does not depend on when the model's
        // own timer would fire.
        fixture.model()->impl()->onTimeout();
        // The outcome reaches the label through the event loop. QTRY_VERIFY keeps that loop
        // running and checks again until the condition holds or its time is up.
        QTRY_VERIFY(note->isVisible());
        // Only the start is compared, which leaves the provider's detail open; on a failure the
        // actual text is printed.
        QVERIFY2(note->text().startsWith(QStringLiteral("1 log entry is not stored yet: the metadata service cannot be "
                                                        "reached")),
            qPrintable(note->text()));
        QVERIFY(note->y() >= fixture.table()->geometry().bottom());
        QCOMPARE(note->accessibleName(), QStringLiteral("Log entries not stored yet"));

        // Failures still in the script could hold up the next attempt too, so it is emptied before
        // the handler runs again.
        fixture.provider->script.clear();
        fixture.model()->impl()->onTimeout();
        QTRY_VERIFY(!note->isVisible());
        QVERIFY(note->text().isEmpty());
        // One stored entry after the failed attempts: trying again must not store it twice.
        QCOMPARE(fixture.provider->stored.size(), 1);
    }

    // A clip whose entries could not be read: the line and the table say so, and both stop saying
    // it once the flush has read them; what is typed meanwhile stays.
    void unreadFollowsTheModel()
    {
        // The sequence and the preview are handed over further down by the test itself, because
        // the stored entry and the failing read must be in place before the panel starts to read.
        PanelTest::Fixture fixture(false);
        fixture.host.show();
        auto *note = fixture.host.findChild<QLabel *>(QStringLiteral("unsentNote"));
        QVERIFY(note);
        // This entry goes straight into the provider, past the panel, so the panel can learn of it
        // only by reading. The returned id identifies it later.
        const int stored = fixture.provider->store(
            QStringLiteral("stored"), PanelTest::tc("10:02:00:00"), PanelTest::tc("10:03:00:00"));
        // One failure is enough: the first read fails, and the one started by onTimeout() below
        // succeeds.
        fixture.provider->readFailures = 1;
        fixture.sequence->setName(QStringLiteral("Bars and Tone"), false);
        fixture.panel.setSequence(fixture.sequence);
        fixture.panel.setInterface(&fixture.preview);

        const QString said = QStringLiteral("The log entries of Bars and Tone could not be read: the metadata service "
                                            "cannot be reached (no word why). They are read again once it answers.");
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->text(), said);
        // The table carries the same sentence as its accessible description, so a screen reader on
        // an empty table tells why it is empty.
        QCOMPARE(fixture.table()->accessibleDescription(), said);
        QCOMPARE(note->accessibleName(), QStringLiteral("Log entries that could not be read"));
        QCOMPARE(fixture.panel.count(), 0);
        // An entry is added while the clip's stored ones are still unknown. The later read has to
        // merge with it, not replace it: 1 read and 1 typed make the count of 2 below.
        fixture.add({"10:01:00:00"});
        // Asked for before it could be read: selected once it is.
        fixture.panel.selectEntryByDbID(stored);

        fixture.model()->impl()->onTimeout();
        QTRY_COMPARE(fixture.panel.count(), 2);
        QTRY_VERIFY(!note->isVisible());
        const QModelIndexList selected = fixture.table()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // The selected row is checked by its database id, not by its position, so the check does
        // not rest on how the two entries are sorted.
        QCOMPARE(fixture.panel.at(static_cast<unsigned int>(selected.first().row())).databaseID(), stored);
        QVERIFY(fixture.table()->accessibleDescription().isEmpty());
        QCOMPARE(fixture.provider->stored.size(), 2);
        // The failed read left the table without the stored entry. That must not be taken for a
        // removal, so no delete call may have reached the provider.
        QCOMPARE(fixture.provider->takeCalls().filter(QStringLiteral("delete")), QStringList());
    }

    // A clip opened while the metadata service is silent: a moment later the line says its entries
    // are being read and which service has not answered, named for that; once the client gives
    // up, it names the failure, and its name follows.
    void readUnderWaySaid()
    {
        MessageCapture quiet;
        // Qt's standard paths now point to test locations, which keeps files written there apart
        // from the user's own. It has to come before anything that asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        WorkerTest::StandIn standIn;
        QVERIFY(standIn.client);
        // A short timeout lets the client give up soon, so the second half of the test can see the
        // failure. It must still be longer than the wait set below, or the line would go straight
        // to the failure.
        standIn.client->setTimeout(2);
        standIn.service.put("log_entries", 1, {{"capture_id", 7}, {"comment", "stored"}});
        standIn.service.setSilent(true);
        UnsentNote::setReadWaitForTesting(100);
        // The wait is a static setting that outlives this test. The guard resets it also when a
        // failed check returns early.
        const auto restore = qScopeGuard([] { UnsentNote::setReadWaitForTesting(0); });
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        PanelTest::Fixture fixture(false);
        fixture.panel.setLogDataProviderInterface(provider);
        fixture.host.show();
        auto *note = fixture.host.findChild<QLabel *>(QStringLiteral("unsentNote"));
        QVERIFY(note);
        fixture.sequence->setName(QStringLiteral("Bars and Tone"), false);
        fixture.panel.setSequence(fixture.sequence);
        fixture.panel.setInterface(&fixture.preview);
        // The read is under way, and the event loop has not been run by the test since it began,
        // so the wait for the line cannot yet have shown it.
        QVERIFY(fixture.model()->impl()->isLoading());
        // Not at once: a service that answers as usual is never told of.
        QVERIFY(!note->isVisible());

        QTRY_VERIFY(note->isVisible());
        // Still loading, so the line that just appeared tells of the wait and not of a failure.
        QVERIFY(fixture.model()->impl()->isLoading());
        QCOMPARE(note->text(),
            QStringLiteral("The log entries of Bars and Tone are being read: the metadata service has not answered "
                           "yet."));
        QCOMPARE(note->accessibleName(), QStringLiteral("Log entries being read"));
        QCOMPARE(fixture.panel.count(), 0);

        // The client has to give up first, which can take longer than the default time of the QTRY
        // macros, so the limit is given here.
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.model()->impl()->isLoading(), 30000);
        QVERIFY2(note->text().startsWith(QStringLiteral("The log entries of Bars and Tone could not be read: the "
                                                        "metadata service cannot be reached")),
            qPrintable(note->text()));
        QVERIFY(!note->text().contains(QStringLiteral("being read")));
        QCOMPARE(note->accessibleName(), QStringLiteral("Log entries that could not be read"));
        fixture.panel.setLogDataProviderInterface(nullptr);
    }
};

// The generated main() creates the application object that the widgets need and then runs the
// slots. As the class is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestUnsentNote)
#include "tst_unsentnote.moc"
