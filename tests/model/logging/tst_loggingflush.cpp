/*
 * Checks how the logging model sends its changes to a log provider, calling the flush step by hand
 * instead of waiting for the timer. A test fills a model, calls onTimeout() on its private part,
 * and compares the calls an in-memory provider recorded, or the model's own state, with what that
 * tick should have caused. Failures are scripted on the provider beforehand and used up by its
 * calls. Because takeCalls() also empties the record, each comparison covers only the calls since
 * the one before, so the order of ticks and takeCalls() matters.
 */
#include "MemoryLogProvider.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using Logging::LoggingModel;
using Logging::LogListEntry;
using Media::Timecode;
using Qorm::Sequence;
using Qorm::SequencePtr;

namespace {

const Media::FrameRate rate25(25, 1, false);

// The next `count` calls fail as a service that does not answer would.
void failNext(MemoryLogProvider &provider, int count)
{
    // Appends to whatever is still scripted; a count of 0 adds nothing, which the "service up" row
    // relies on.
    for (int i = 0; i < count; ++i)
        provider.script << MemoryLogProvider::Failure::Unreachable;
}

// An entry one minute long: given(1) runs from 10:01:00:00 to 10:02:00:00, so different minutes
// give entries with different in points. It has a null picture and no database ID.
LogListEntry given(int minute)
{
    return LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Entry"), Timecode(10, minute, 0, 0, rate25),
        Timecode(10, minute + 1, 0, 0, rate25), QStringLiteral("c"), 2);
}

} // namespace

// Tests that send anything make their own provider, so record IDs start at 100 in each of them and
// the expected calls can name them.
class TestLoggingFlush : public QObject
{
    Q_OBJECT

private slots:
    void pendingUntilProvider()
    {
        LoggingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        const int id = model.addEntry(given(1), -1);
        model.impl()->onTimeout();
        // With no provider the tick must leave the entry unsent but still pending, so that the
        // tick after line-up with a provider stores it.
        QVERIFY(!model.entry(id)->haveDatabaseID());
        const auto provider = std::make_shared<MemoryLogProvider>();
        model.setLogDataProviderInterface(provider);
        model.impl()->onTimeout();
        QCOMPARE(model.entry(id)->databaseID(), 100);
        QVERIFY(!model.entry(id)->needsUpdate());
        // Three edits in one interval: one update.
        model.setData(model.index(0, Logging::ColumnName), "a", Qt::EditRole);
        model.setData(model.index(0, Logging::ColumnName), "b", Qt::EditRole);
        model.setData(model.index(0, Logging::ColumnComment), "c2", Qt::EditRole);
        // Throws away the earlier "add", so that the next comparison sees the update alone.
        provider->takeCalls();
        model.impl()->onTimeout();
        QCOMPARE(provider->takeCalls(), QStringList({"update 100"}));
        // A second tick with no edit in between shows that the successful update cleared the
        // entry's mark.
        model.impl()->onTimeout();
        QVERIFY(provider->takeCalls().isEmpty());
        model.setLogDataProviderInterface(nullptr);
    }

    void failedCallEndsTheTick_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("callsInFirstTick");
        QTest::addColumn<int>("backoffAfterFirst");
        QTest::addColumn<int>("backoffAfterSecond");
        QTest::newRow("service up") << 0 << 3 << 0 << 0;
        // The first of three adds fails and ends the tick after 1 call, with a backoff of 2000.
        // The second tick succeeds and resets the backoff to 0.
        QTest::newRow("one failure") << 1 << 1 << 2000 << 0;
        // Each tick makes one failing call, and the backoff doubles from 2000 to 4000.
        QTest::newRow("still down") << 2 << 1 << 2000 << 4000;
    }

    void failedCallEndsTheTick()
    {
        QFETCH(int, failures);
        QFETCH(int, callsInFirstTick);
        QFETCH(int, backoffAfterFirst);
        QFETCH(int, backoffAfterSecond);

        const auto provider = std::make_shared<MemoryLogProvider>();
        LoggingModel model;
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        // Added while there is no provider, so all three are still waiting when the failures are
        // scripted.
        for (int minute = 0; minute < 3; ++minute)
            model.addEntry(given(minute), -1);
        model.setLogDataProviderInterface(provider);
        failNext(*provider, failures);
        model.impl()->onTimeout();
        QCOMPARE(provider->takeCalls().size(), callsInFirstTick);
        QCOMPARE(model.impl()->backoff, backoffAfterFirst);
        // The backoff is added to the normal interval: after one failure the timer waits 2000 +
        // 2000 = 4000 ms.
        QCOMPARE(model.impl()->flushTimer->interval(), 2000 + backoffAfterFirst);
        model.impl()->onTimeout();
        QCOMPARE(model.impl()->backoff, backoffAfterSecond);
        provider->script.clear();
        model.impl()->onTimeout();
        QCOMPARE(model.impl()->backoff, 0);
        QCOMPARE(model.impl()->flushTimer->interval(), 2000);
        // Entries the failed ticks never reached must be stored too, not just the one whose call
        // failed.
        for (int row = 0; row < 3; ++row)
            QVERIFY(model.entry(model.index(row, 0))->haveDatabaseID());
        model.setLogDataProviderInterface(nullptr);
    }

    // A tick that finds nothing to send leaves the table unwalked until something changes; each
    // kind of change after such a tick is still sent by the next one.
    void changesAfterAnIdleTick_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("nothing") << "nothing" << QStringList();
        QTest::newRow("edited in the model") << "edit" << QStringList {"update 100"};
        QTest::newRow("record set on the entry") << "setter" << QStringList {"update 101"};
        QTest::newRow("entry assigned a changed copy") << "assign" << QStringList {"update 100"};
        // The replacement has no database ID, so it goes out as a create for capture 7, not as an
        // update of 101.
        QTest::newRow("unsent entry made earlier put in a row") << "replace" << QStringList {"add 7"};
        QTest::newRow("row removed") << "remove" << QStringList {"delete 100"};
    }

    void changesAfterAnIdleTick()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, calls);

        const auto provider = std::make_shared<MemoryLogProvider>();
        LoggingModel model;
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        model.setLogDataProviderInterface(provider);
        // This is the model's own entry id, used for entry() and removeEntry(); the provider's
        // record ID for the same entry is 100.
        const int first = model.addEntry(given(1), -1);
        model.addEntry(given(2), -1);
        model.impl()->onTimeout();
        QCOMPARE(provider->takeCalls(), QStringList({"add 7", "add 7"}));
        // Made before the idle ticks, so that only their being put in place is a change.
        LogListEntry changedCopy = *model.entry(first);
        changedCopy.setComments(QStringLiteral("changed elsewhere"));
        auto *unsent = new LogListEntry(given(5));
        // The first tick finds nothing to send; the second runs in the idle state that the change
        // below has to end.
        model.impl()->onTimeout();
        model.impl()->onTimeout();
        QVERIFY(provider->takeCalls().isEmpty());

        // The setter, assign and replace cases change the list or its entries directly, bypassing
        // setData(), so the model has to notice them without being called.
        QList<LogListEntry *> &entries = model.impl()->entries;
        if (change == QLatin1String("edit")) {
            model.setData(model.index(0, Logging::ColumnComment), "edited", Qt::EditRole);
        } else if (change == QLatin1String("setter")) {
            entries.at(1)->setName(QStringLiteral("renamed"));
        } else if (change == QLatin1String("assign")) {
            *entries.at(0) = changedCopy;
        } else if (change == QLatin1String("replace")) {
            delete entries.at(1);
            entries[1] = unsent;
            // The list owns the entry now; clearing the pointer keeps the delete at the end from
            // freeing it twice.
            unsent = nullptr;
        } else if (change == QLatin1String("remove")) {
            QVERIFY(model.removeEntry(first));
        }
        model.impl()->onTimeout();
        QCOMPARE(provider->takeCalls(), calls);
        model.impl()->onTimeout();
        QVERIFY(provider->takeCalls().isEmpty());
        delete unsent;
        model.setLogDataProviderInterface(nullptr);
    }

    void gangedRemovalDeletesEveryRecord()
    {
        const auto provider = std::make_shared<MemoryLogProvider>();
        LoggingModel model;
        model.setSequences({SequencePtr(new Sequence(QList<int> {4, 5}, Sequence::SEQUENCE_LOGGING))});
        model.setLogDataProviderInterface(provider);
        // given() names capture 7, yet the entry is expected to hold one record for each capture
        // of the shown sequence, 4 and 5.
        const int id = model.addEntry(given(1), -1);
        model.impl()->onTimeout();
        QCOMPARE(model.entry(id)->databaseID(4), 100);
        QCOMPARE(model.entry(id)->databaseID(5), 101);
        QVERIFY(model.removeEntry(id));
        model.impl()->onTimeout();
        // The two adds were never taken from the record, hence the filter.
        QCOMPARE(provider->takeCalls().filter("delete"), QStringList({"delete 100", "delete 101"}));
        QVERIFY(model.impl()->pendingDeletions.isEmpty());
        model.setLogDataProviderInterface(nullptr);
    }

    void neverStoredRemoval()
    {
        LoggingModel model;
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        const int id = model.addEntry(given(1), -1);
        // Must come before the removal: QtTest fails the test if an announced message does not
        // arrive.
        QTest::ignoreMessage(QtWarningMsg, "No entry id - don't need to delete from the database");
        QVERIFY(model.removeEntry(id));
        QVERIFY(model.impl()->pendingDeletions.isEmpty());
    }

    // Changes the flush could not send survive a change of sequences and go out with a later flush.
    void unsentChangesKeptInOutbox()
    {
        const auto provider = std::make_shared<MemoryLogProvider>();
        LoggingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLogDataProviderInterface(provider);
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        const int id = model.addEntry(given(1), -1);
        // Scripted just before the switch of sequences, so the failure meets the flush that the
        // switch makes.
        failNext(*provider, 1);
        model.setSequences({SequencePtr(new Sequence(QList<int> {8}, Sequence::SEQUENCE_LOGGING))});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.impl()->outbox.size(), 1);
        QCOMPARE(model.impl()->outbox.first()->id(), id);
        model.impl()->onTimeout();
        QVERIFY(model.impl()->outbox.isEmpty());
        // Only one record was created: it took ID 100, and the failed attempt used up none.
        QCOMPARE(provider->nextID, 101);
        model.setLogDataProviderInterface(nullptr);
    }

    void noProviderSync()
    {
        LoggingModel model;
        model.setSequences({});
        // Announced after the empty list was set, so the warning has to come from the call with a
        // sequence.
        QTest::ignoreMessage(QtWarningMsg, "LoggingModel::sync - no log provider, can't sync");
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        QCOMPARE(model.rowCount(), 0);
    }

    void timeoutSetting()
    {
        LoggingModel model;
        QCOMPARE(model.impl()->flushTimer->interval(), 2000);
        // The timer runs from construction, before any provider or sequence is set.
        QVERIFY(model.impl()->flushTimer->isActive());
        model.setLoggingEntryTimeout(500);
        QCOMPARE(model.impl()->flushTimer->interval(), 500);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLoggingFlush)
#include "tst_loggingflush.moc"
