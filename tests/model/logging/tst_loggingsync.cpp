/*
 * Tests how a LoggingModel stays in step with a logging service, played by an in-memory provider.
 * Local additions, edits and deletions wait in the model until a flush timer ticks; the tests fire
 * that tick by hand and compare the provider's calls and records with the model's rows. Failures
 * are scripted beforehand: a request uses one up, and with none left requests go through. Changes
 * by other clients are played by emitting signals of the MarkerRegister singleton. The checks
 * follow directly, so spies and call logs are started or emptied just before the step under test.
 */
#include "MemoryLogProvider.h"
#include "MessageCapture.h"

#include "model/logging/FlushTimer.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/markers/MarkerRegister.h"
#include "model/undo/QormSignals.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Logging::LoggingModel;
using Logging::LogListEntry;
using Media::Timecode;
using Qorm::Sequence;
using Qorm::SequencePtr;

namespace {

const Media::FrameRate rate25(25, 1, false);

// The hour is fixed at 10, so at(1) is 10:01:00:00, the form in which the warnings about unsent
// entries name an entry.
Timecode at(int minute)
{
    return Timecode(10, minute, 0, 0, rate25);
}

// One minute long and in capture 7, the one Fixture shows by default: given(1) runs from 10:01 to
// 10:02.
LogListEntry given(int minute)
{
    return LogListEntry(
        QList<int> {7}, QImage(), QStringLiteral("Entry"), at(minute), at(minute + 1), QStringLiteral("c"), 2);
}

SequencePtr capture(int captureID)
{
    return SequencePtr(new Sequence(QList<int> {captureID}, Sequence::SEQUENCE_LOGGING));
}

// Fires when told and keeps the intervals it was started with.
class ManualFlushTimer : public Logging::FlushTimer
{
public:
    QList<int> starts;
    bool active = false;

    void start(int milliseconds) override
    {
        starts << milliseconds;
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    // 0 until the first start, as last() must not be called on an empty list.
    int interval() const override { return starts.isEmpty() ? 0 : starts.last(); }
    // Emits without looking at active or changing it, so one start is good for many ticks.
    void fire() { emit timeout(); }
};

// A model showing capture 7 through a memory provider, with a tester watching it and the flush on
// a timer the test fires.
struct Fixture
{
    // Members are destroyed from the bottom up: the tester goes before the model it watches, and
    // the provider is released last.
    std::shared_ptr<MemoryLogProvider> provider = std::make_shared<MemoryLogProvider>();
    LoggingModel model;
    QAbstractItemModelTester tester {&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    ManualFlushTimer *timer = nullptr;

    Fixture()
    {
        auto manual = std::make_unique<ManualFlushTimer>();
        // The raw pointer is taken before ownership moves to the model, and is good as long as the
        // model keeps this timer. The timer goes in before the provider and the sequence, so a
        // start that they cause is recorded.
        timer = manual.get();
        model.impl()->setFlushTimer(std::move(manual));
        model.setLogDataProviderInterface(provider);
    }

    ~Fixture() { model.setLogDataProviderInterface(nullptr); }

    void show(int captureID = 7) { model.setSequences({capture(captureID)}); }

    // An entry added here and stored by one tick.
    int addStored(int minute)
    {
        // The tick sends everything pending, not just this entry, and would use up a scripted
        // failure that is still listed. The id returned is the model's own; the service's number
        // is read with databaseID().
        const int id = model.addEntry(given(minute), -1);
        timer->fire();
        return id;
    }

    // Hands out the model's own entry, not a copy, so the pointer must not be kept past the
    // removal of the row.
    LogListEntry *row(int row) const { return model.entry(model.index(row, 0)); }
};

// What the hub announces, in order: "added 3", "updated 3", "removed 3".
struct HubLog
{
    QStringList events;
    QList<QMetaObject::Connection> connections;

    HubLog()
    {
        // The hub is one object for the whole run and the lambdas hold this. The connections are
        // therefore kept and cut in the destructor; otherwise an event in a later test would write
        // to a HubLog that is gone.
        QormSignals *hub = QormSignals::instance();
        connections << QObject::connect(
            hub, &QormSignals::signalLogAdded, [this](int id) { events << QStringLiteral("added %1").arg(id); });
        connections << QObject::connect(
            hub, &QormSignals::signalLogUpdated, [this](int id) { events << QStringLiteral("updated %1").arg(id); });
        connections << QObject::connect(
            hub, &QormSignals::signalLogRemoved, [this](int id) { events << QStringLiteral("removed %1").arg(id); });
    }

    ~HubLog()
    {
        for (const QMetaObject::Connection &connection : qAsConst(connections))
            QObject::disconnect(connection);
    }
};

} // namespace

// QTest runs the private slots as tests; a slot ending in _data fills the table for the one it is
// named after, which then runs once per row. The hub and the MarkerRegister are shared by all
// tests, so a connection that a test makes to them has to end with it.
class TestLoggingSync : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheShownCaptures()
    {
        Fixture fixture;
        fixture.provider->store(QStringLiteral("Theirs"), at(1), at(2));
        fixture.provider->store(QStringLiteral("Elsewhere"), at(1), at(2), 8);
        // store() puts records into the provider behind the model's back, in capture 7 unless told
        // otherwise. Showing 7 has to load the first record and pass over the one in 8.
        fixture.show();
        QCOMPARE(fixture.model.rowCount(), 1);
        QCOMPARE(fixture.row(0)->name(), QStringLiteral("Theirs"));
        // A loaded entry matches its record, so it must not be queued for sending back.
        QVERIFY(!fixture.row(0)->needsUpdate());
        fixture.model.setSequences({});
        QCOMPARE(fixture.model.rowCount(), 0);
    }

    void timerTicksAndPauses()
    {
        Fixture fixture;
        fixture.show();
        QCOMPARE(fixture.timer->starts, QList<int>({2000}));
        fixture.model.addEntry(given(1), -1);
        fixture.model.addEntry(given(2), -1);
        fixture.provider->script = {MemoryLogProvider::Failure::Unreachable, MemoryLogProvider::Failure::Unreachable,
            MemoryLogProvider::Failure::Unreachable};
        fixture.provider->takeCalls();

        // Service down: one call per tick, and each tick waits longer.
        fixture.timer->fire();
        // The first addition finds the service out of reach, so the second is not tried in this
        // tick.
        QCOMPARE(fixture.provider->takeCalls(), QStringList({"add 7"}));
        fixture.timer->fire();
        fixture.timer->fire();
        // The wait is the plain 2000 plus a pause that doubles with each failed tick in a row:
        // 2000 + 2000, 2000 + 4000, 2000 + 8000.
        QCOMPARE(fixture.timer->starts, QList<int>({2000, 4000, 6000, 10000}));
        // Back up: everything goes out and the plain interval returns.
        fixture.timer->fire();
        // The log was last emptied after the first tick, so it holds four calls: one failed
        // attempt each from the second and third ticks, then the two additions that get through.
        QCOMPARE(fixture.provider->takeCalls(), QStringList({"add 7", "add 7", "add 7", "add 7"}));
        QCOMPARE(fixture.timer->starts.last(), 2000);
        QVERIFY(fixture.row(0)->haveDatabaseID());
        QVERIFY(fixture.row(1)->haveDatabaseID());

        // A new timeout takes effect at once by restarting the timer, with no tick in between.
        fixture.model.setLoggingEntryTimeout(500);
        QCOMPARE(fixture.timer->starts.last(), 500);
    }

    void pauseHasACeiling()
    {
        Fixture fixture;
        fixture.show();
        fixture.model.addEntry(given(1), -1);
        // Doubling from 2000, the pause would be 64000 after the sixth failure, which is past the
        // ceiling of 60000. Eight ticks reach the ceiling and show that it holds. The failure is
        // listed anew for each tick because one request uses it up.
        for (int tick = 0; tick < 8; ++tick) {
            fixture.provider->script = {MemoryLogProvider::Failure::Unreachable};
            fixture.timer->fire();
        }
        QCOMPARE(fixture.timer->starts.last(), 2000 + 60000);
    }

    // A request the service refuses is tried again later, but does not hold back the others.
    void refusalDoesNotEndTheTick()
    {
        Fixture fixture;
        fixture.show();
        fixture.model.addEntry(given(1), -1);
        fixture.model.addEntry(given(2), -1);
        // The first request uses up the refusal, so row 0 stays without a database id while row 1
        // gets one in the same tick. The interval stays at 2000: only an unreachable service
        // lengthens it.
        fixture.provider->script = {MemoryLogProvider::Failure::Refused};
        fixture.provider->takeCalls();
        fixture.timer->fire();
        QCOMPARE(fixture.provider->takeCalls(), QStringList({"add 7", "add 7"}));
        QVERIFY(!fixture.row(0)->haveDatabaseID());
        QVERIFY(fixture.row(1)->haveDatabaseID());
        QCOMPARE(fixture.timer->starts.last(), 2000);
        fixture.timer->fire();
        QVERIFY(fixture.row(0)->haveDatabaseID());
    }

    void refusedAdditionIsNeverSent()
    {
        Fixture fixture;
        fixture.show();
        // Set before the entry is added. The model must ask the provider's permission and not even
        // try to send, unlike a refusal by the service, which is retried.
        fixture.provider->canAdd = false;
        fixture.model.addEntry(given(1), -1);
        fixture.provider->takeCalls();
        const int inits = fixture.provider->inits;
        fixture.timer->fire();
        fixture.timer->fire();
        QVERIFY(fixture.provider->takeCalls().isEmpty());
        // Every tick gives the provider the rate, also with nothing to send.
        QCOMPARE(fixture.provider->inits, inits + 2);
    }

    // A deletion the service does not take stays queued; one it cannot be reached for ends the tick.
    void deletionsKeptUntilTaken_data()
    {
        // Failures travel as ints, a list type QTest can hold in a column without a declaration,
        // and are cast back to the enum in the test.
        QTest::addColumn<QList<int>>("failures");
        QTest::addColumn<QStringList>("firstTick");
        QTest::addColumn<QList<int>>("pendingAfterFirst");

        using F = MemoryLogProvider::Failure;
        // The provider numbers these two records 100 and 101. The second entry is removed first,
        // and deletions go out in the order of removal.
        QTest::newRow("taken") << QList<int>() << QStringList {"delete 101", "delete 100"} << QList<int>();
        // Here 101 meets the failure and ends the tick, so 100 is not tried and both stay queued
        // in order. In the refused case below, 101 stays but 100 is still sent and taken.
        QTest::newRow("service down") << QList<int> {int(F::Unreachable)} << QStringList {"delete 101"}
                                      << QList<int> {101, 100};
        QTest::newRow("refused") << QList<int> {int(F::Refused)} << QStringList {"delete 101", "delete 100"}
                                 << QList<int> {101};
    }

    void deletionsKeptUntilTaken()
    {
        QFETCH(QList<int>, failures);
        QFETCH(QStringList, firstTick);
        QFETCH(QList<int>, pendingAfterFirst);

        Fixture fixture;
        fixture.show();
        const int first = fixture.addStored(1);
        const int second = fixture.addStored(2);
        // The last row first: the tester reads column 0, the row number, of the row after a removed one.
        QVERIFY(fixture.model.removeEntry(second));
        QVERIFY(fixture.model.removeEntry(first));
        QCOMPARE(fixture.model.impl()->pendingDeletions, QList<int>({101, 100}));
        for (int failure : failures)
            fixture.provider->script << MemoryLogProvider::Failure(failure);
        fixture.provider->takeCalls();
        fixture.timer->fire();
        QCOMPARE(fixture.provider->takeCalls(), firstTick);
        QCOMPARE(fixture.model.impl()->pendingDeletions, pendingAfterFirst);
        // The listed failure is used up by now, so this tick clears whatever the first one left.
        fixture.timer->fire();
        QVERIFY(fixture.model.impl()->pendingDeletions.isEmpty());
        QVERIFY(fixture.provider->stored.isEmpty());
        // Once taken, nothing is sent again.
        fixture.provider->takeCalls();
        fixture.timer->fire();
        QVERIFY(fixture.provider->takeCalls().isEmpty());
    }

    void deletionOfARecordAlreadyGone()
    {
        Fixture fixture;
        fixture.show();
        const int id = fixture.addStored(1);
        const int databaseID = fixture.model.entry(id)->databaseID();
        // The record vanishes from the service without the model being told. Its deletion must
        // still leave the queue, or it would be sent again with every tick.
        fixture.provider->stored.remove(databaseID);
        fixture.model.removeEntry(id);
        fixture.timer->fire();
        QVERIFY(fixture.model.impl()->pendingDeletions.isEmpty());
    }

    void immediateProviderSendsAtOnce()
    {
        Fixture fixture;
        // No tick is fired in this test: the addition, the edit and the removal each have to reach
        // the store before the call returns.
        fixture.provider->immediate = true;
        fixture.show();
        const int id = fixture.model.addEntry(given(1), -1);
        QVERIFY(fixture.model.entry(id)->haveDatabaseID());
        // Kept here because the entry can no longer be asked for it after its removal.
        const int databaseID = fixture.model.entry(id)->databaseID();
        QVERIFY(fixture.model.setData(fixture.model.index(0, Logging::ColumnComment), "now", Qt::EditRole));
        QCOMPARE(fixture.provider->stored.value(databaseID).comment(), QStringLiteral("now"));
        QVERIFY(fixture.model.removeEntry(id));
        QVERIFY(!fixture.provider->stored.contains(databaseID));
    }

    // Unsent changes leave with the sequence and come back with it, then go out.
    void unsentChangesShownAgain()
    {
        Fixture fixture;
        const int databaseID = fixture.provider->store(QStringLiteral("Stored"), at(1), at(2));
        fixture.show();
        QVERIFY(fixture.model.setData(fixture.model.index(0, Logging::ColumnName), "edited", Qt::EditRole));
        const int fresh = fixture.model.addEntry(given(5), -1);
        // Keeps the changes from going out while the capture is switched, so they have to be put
        // aside.
        fixture.provider->script = {MemoryLogProvider::Failure::Unreachable};
        fixture.show(8);
        QCOMPARE(fixture.model.rowCount(), 0);
        // The edit of the stored entry and the new entry: two items, though neither has a row
        // while 8 is shown.
        QCOMPARE(fixture.model.impl()->outbox.size(), 2);

        fixture.provider->script = {MemoryLogProvider::Failure::Unreachable};
        fixture.show(7);
        // Two rows, not three: the record loaded for 7 and the edit waiting for that same record
        // are joined into one, and the new entry is the other.
        QCOMPARE(fixture.model.rowCount(), 2);
        QVERIFY(fixture.model.impl()->outbox.isEmpty());
        // The provider's record is still named "Stored" at this point, so the name shown comes
        // from the unsent edit.
        QCOMPARE(fixture.model.index(0, Logging::ColumnName).data().toString(), QStringLiteral("edited"));
        // The entry comes back under the id it got when it was added.
        QVERIFY(fixture.model.entry(fresh));
        fixture.timer->fire();
        QCOMPARE(fixture.provider->stored.value(databaseID).name(), QStringLiteral("edited"));
        QVERIFY(fixture.model.entry(fresh)->haveDatabaseID());
    }

    // The outbox is sent while another capture is shown.
    void outboxSentInTheBackground()
    {
        Fixture fixture;
        fixture.show();
        fixture.model.addEntry(given(1), -1);
        fixture.provider->script = {MemoryLogProvider::Failure::Unreachable};
        fixture.show(8);
        QCOMPARE(fixture.model.impl()->outbox.size(), 1);
        fixture.timer->fire();
        // The entry has no row while 8 is shown, yet the tick sends it, and it leaves the outbox
        // once it is stored.
        QVERIFY(fixture.model.impl()->outbox.isEmpty());
        QCOMPARE(fixture.provider->stored.size(), 1);
    }

    void remoteAddition_data()
    {
        QTest::addColumn<int>("shownCapture");
        QTest::addColumn<int>("notifiedCapture");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QStringList>("order");

        const QStringList bracketsOnly {"start", "end"};
        // Each run begins with one stored entry of our own, so 2 rows means that theirs was added
        // and 1 that nothing was. The hub is told after the row is in, so its listeners can
        // already find the entry.
        QTest::newRow("another client's entry") << 7 << 7 << false << 2 << QStringList {"start", "row", "hub", "end"};
        QTest::newRow("echo of our own") << 7 << 7 << true << 1 << bracketsOnly;
        QTest::newRow("capture not shown") << 7 << 9 << false << 1 << bracketsOnly;
    }

    void remoteAddition()
    {
        QFETCH(int, shownCapture);
        QFETCH(int, notifiedCapture);
        QFETCH(bool, echo);
        QFETCH(int, rowsAfter);
        QFETCH(QStringList, order);

        Fixture fixture;
        fixture.show(shownCapture);
        const int own = fixture.addStored(1);
        // An echo names the record the model has just stored. Otherwise a new record is put into
        // the provider and the model has to fetch it, as the notification carries just a capture
        // and a number.
        const int databaseID = echo ? fixture.model.entry(own)->databaseID()
                                    : fixture.provider->store(QStringLiteral("Theirs"), at(3), at(4), notifiedCapture);
        QStringList seen;
        connect(&fixture.model, &LoggingModel::remoteLogEntryChangeStart, this, [&] { seen << "start"; });
        connect(&fixture.model, &LoggingModel::remoteLogEntryChangeEnd, this, [&] { seen << "end"; });
        connect(&fixture.model, &QAbstractItemModel::rowsInserted, this, [&] { seen << "row"; });
        // The lambda holds the local seen by reference and the hub outlives the test, so this
        // connection is cut by hand. Those to the model end with the fixture.
        const QMetaObject::Connection hub
            = connect(QormSignals::instance(), &QormSignals::signalLogAdded, this, [&] { seen << "hub"; });
        emit Markers::MarkerRegister::instance()->clipLogEntryAdded(notifiedCapture, databaseID);
        disconnect(hub);
        QCOMPARE(seen, order);
        QCOMPARE(fixture.model.rowCount(), rowsAfter);
        if (rowsAfter == 2)
            QCOMPARE(fixture.row(1)->databaseID(), databaseID);
    }

    // Both stored records of a ganged entry are ours: neither echo adds a row.
    void gangedEchoAddsNothing()
    {
        Fixture fixture;
        // One row stands for two records, each with its own number, which is why databaseID() is
        // asked per capture. An echo check that looked at capture 7 alone would add a second row
        // for the record in 9.
        fixture.model.setSequences({SequencePtr(new Sequence(QList<int> {7, 9}, Sequence::SEQUENCE_LOGGING))});
        const int id = fixture.addStored(1);
        const LogListEntry *entry = fixture.model.entry(id);
        emit Markers::MarkerRegister::instance()->clipLogEntryAdded(7, entry->databaseID(7));
        emit Markers::MarkerRegister::instance()->clipLogEntryAdded(9, entry->databaseID(9));
        QCOMPARE(fixture.model.rowCount(), 1);
    }

    // Fields changed here and not sent yet stay, with their marks; the rest is taken from the service
    // and no longer pending.
    void remoteUpdateKeepsUnsentFields_data()
    {
        QTest::addColumn<int>("editedColumn");
        // -1 stands for no edit: each field then has to take the service's value.
        QTest::newRow("nothing pending") << -1;
        QTest::newRow("in point pending") << int(Logging::ColumnIn);
        QTest::newRow("out point pending") << int(Logging::ColumnOut);
        QTest::newRow("comment pending") << int(Logging::ColumnComment);
        QTest::newRow("name pending") << int(Logging::ColumnName);
    }

    void remoteUpdateKeepsUnsentFields()
    {
        // The values keep the three origins apart. In and out are stored as 10:01 and 10:02, the
        // service changes them to 10:02 and 10:08, and the user types 10:00 or 10:09. A kept in
        // point gives 10:00 to 10:08, a kept out point 10:02 to 10:09, so the range stays in
        // order.
        QFETCH(int, editedColumn);

        // What this user typed, by column.
        const QMap<int, QVariant> typed {{Logging::ColumnIn, QVariant::fromValue(at(0))},
            {Logging::ColumnOut, QVariant::fromValue(at(9))}, {Logging::ColumnComment, "typed here"},
            {Logging::ColumnName, "named here"}};

        Fixture fixture;
        fixture.show();
        const int id = fixture.addStored(1);
        const int databaseID = fixture.model.entry(id)->databaseID();
        if (editedColumn >= 0)
            QVERIFY(
                fixture.model.setData(fixture.model.index(0, editedColumn), typed.value(editedColumn), Qt::EditRole));

        // Another client changes every field.
        Qorm::LogEntryData theirs = fixture.provider->stored.value(databaseID);
        theirs.setInTime(at(2));
        theirs.setOutTime(at(8));
        theirs.setComment(QStringLiteral("their comment"));
        theirs.setName(QStringLiteral("their name"), true);
        theirs.setRating(5);
        // Setting fields leaves marks of change on the record. What comes from the service has no
        // unsent changes, so the marks are cleared before it is stored.
        theirs.clearDirty();
        fixture.provider->stored.insert(databaseID, theirs);

        // Made after the local edit, since setData() announces a change of its own.
        HubLog hub;
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        emit Markers::MarkerRegister::instance()->clipLogEntryUpdated(7, databaseID);
        // The hub is given the model's id, not the database id that came with the notification.
        QCOMPARE(hub.events, QStringList({QStringLiteral("updated %1").arg(id)}));
        // Every field may have changed: the whole row is announced, so sorted views place it again.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().column(), int(Logging::ColumnNumber));
        QCOMPARE(changed.first().at(1).toModelIndex().column(), fixture.model.columnCount() - 1);

        const LogListEntry *entry = fixture.model.entry(id);
        QCOMPARE(entry->in(), editedColumn == Logging::ColumnIn ? at(0) : at(2));
        QCOMPARE(entry->out(), editedColumn == Logging::ColumnOut ? at(9) : at(8));
        QCOMPARE(entry->comments(),
            editedColumn == Logging::ColumnComment ? QStringLiteral("typed here") : QStringLiteral("their comment"));
        QCOMPARE(entry->name(),
            editedColumn == Logging::ColumnName ? QStringLiteral("named here") : QStringLiteral("their name"));
        QCOMPARE(entry->rating(), 5);
        QCOMPARE(entry->needsUpdate(), editedColumn >= 0);

        // The kept change goes out with the next tick.
        fixture.timer->fire();
        // This also covers the row with nothing pending, where the tick finds nothing to send.
        QVERIFY(!fixture.model.entry(id)->needsUpdate());
        if (editedColumn == Logging::ColumnComment)
            QCOMPARE(fixture.provider->stored.value(databaseID).comment(), QStringLiteral("typed here"));
    }

    // A remote change that names the picture at hand leaves it there; a new one replaces it.
    void remoteUpdateKeepsThePictureAtHand_data()
    {
        QTest::addColumn<QString>("theirID");
        QTest::addColumn<QColor>("theirPicture"); // invalid: the service's record carries none
        QTest::addColumn<QColor>("shown");
        // The record has the id "here.png" but no pixels, so red can only be the picture already
        // held. With another id that picture no longer fits, and blue has to take its place.
        QTest::newRow("same picture: kept, not fetched again") << "here.png" << QColor() << QColor(Qt::red);
        QTest::newRow("another picture: taken") << "theirs.png" << QColor(Qt::blue) << QColor(Qt::blue);
    }

    void remoteUpdateKeepsThePictureAtHand()
    {
        QFETCH(QString, theirID);
        QFETCH(QColor, theirPicture);
        QFETCH(QColor, shown);

        Fixture fixture;
        fixture.show();
        const int id = fixture.addStored(1);
        LogListEntry *entry = fixture.model.entry(id);
        QImage here(4, 4, QImage::Format_RGB32);
        here.fill(Qt::red);
        entry->setThumbnail(here);
        entry->setThumbnailID(QStringLiteral("here.png"));
        // Sends the picture and its id, so nothing is pending when the notification comes.
        // Otherwise the rule for unsent fields would keep the picture, and the test would say
        // nothing about equal ids.
        fixture.timer->fire();
        QVERIFY(!entry->needsUpdate());
        const int databaseID = entry->databaseID();

        // The service's copy names its picture by id only, as a fetched record does.
        Qorm::LogEntryData theirs = fixture.provider->stored.value(databaseID);
        theirs.setThumbnailID(theirID);
        QImage picture;
        if (theirPicture.isValid()) {
            picture = QImage(4, 4, QImage::Format_RGB32);
            picture.fill(theirPicture);
        }
        // In the first case this is a null image, which overwrites whatever picture the copy held.
        theirs.setThumbnail(picture);
        theirs.setComment(QStringLiteral("their comment"));
        theirs.clearDirty();
        fixture.provider->stored.insert(databaseID, theirs);

        emit Markers::MarkerRegister::instance()->clipLogEntryUpdated(7, databaseID);
        // Looked up again by id, so the checks do not rely on the update leaving the entry object
        // in place.
        entry = fixture.model.entry(id);
        QCOMPARE(entry->comments(), QStringLiteral("their comment"));
        QCOMPARE(entry->thumbnailID(), theirID);
        QCOMPARE(entry->data(-1).thumbnail().pixelColor(0, 0), shown);
        QVERIFY(!entry->needsUpdate());
    }

    void remoteUpdateOfAnUnknownEntryFetchesNothing()
    {
        Fixture fixture;
        fixture.show();
        fixture.addStored(1);
        fixture.provider->takeCalls();
        // No entry has the number 999. The model has to find that out from its own entries before
        // it asks the provider for the record.
        emit Markers::MarkerRegister::instance()->clipLogEntryUpdated(7, 999);
        QVERIFY(fixture.provider->takeCalls().isEmpty());
    }

    // Removed even with unsent changes; nothing is queued, since the service no longer has it.
    void remoteDeletion()
    {
        Fixture fixture;
        fixture.show();
        const int kept = fixture.addStored(1);
        // The entry to be deleted is the last row, so the tester sees no later row change its
        // number.
        const int id = fixture.addStored(2);
        const int databaseID = fixture.model.entry(id)->databaseID();
        QVERIFY(fixture.model.setData(fixture.model.index(1, Logging::ColumnName), "unsent", Qt::EditRole));
        HubLog hub;
        // Capture 3 is not the entry's own, yet the entry goes: a deletion is matched by the
        // database id alone.
        emit Markers::MarkerRegister::instance()->clipLogEntryDeleted(3, databaseID);
        QCOMPARE(fixture.model.rowCount(), 1);
        QCOMPARE(fixture.row(0)->id(), kept);
        QCOMPARE(hub.events, QStringList({QStringLiteral("removed %1").arg(id)}));
        QVERIFY(fixture.model.impl()->pendingDeletions.isEmpty());
        // A second notice for the same record finds no entry and changes nothing.
        emit Markers::MarkerRegister::instance()->clipLogEntryDeleted(7, databaseID);
        QCOMPARE(fixture.model.rowCount(), 1);
    }

    // "No." counts the model's rows: a removal announces the new numbers of the rows after it. (No
    // tester here: it expects column 0 of the following rows to keep its value.)
    void removalRenumbersLaterRows_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::newRow("removed here") << false;
        QTest::newRow("removed by another client") << true;
    }

    void removalRenumbersLaterRows()
    {
        QFETCH(bool, remote);
        const auto provider = std::make_shared<MemoryLogProvider>();
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({capture(7)});
        const int first = model.addEntry(given(1), -1);
        model.addEntry(given(2), -1);
        model.addEntry(given(3), -1);
        // The tick is called directly, as this test installs no timer it could fire. It stores the
        // three entries, which gives the first the database id that the remote case needs.
        model.impl()->onTimeout();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        if (remote)
            emit Markers::MarkerRegister::instance()->clipLogEntryDeleted(7, model.entry(first)->databaseID());
        else
            QVERIFY(model.removeEntry(first));
        // The second and third entries move up to rows 0 and 1, so 002 and 003 become 001 and 002.
        // One signal covers both rows, for the number column alone.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, Logging::ColumnNumber));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(1, Logging::ColumnNumber));
        QCOMPARE(model.index(0, Logging::ColumnNumber).data().toString(), QStringLiteral("001"));
        model.setLogDataProviderInterface(nullptr);
    }

    void remoteChangesWithoutProvider_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("warning");
        QTest::newRow("added") << 0 << "LoggingModel::onRemoteLogEntryAdded - no log provider, can't add";
        QTest::newRow("updated") << 1 << "LoggingModel::onRemoteLogEntryUpdated - no log provider, can't update";
        QTest::newRow("deleted") << 2 << "LoggingModel::onRemoteLogEntryDeleted - no log provider, can't delete";
    }

    void remoteChangesWithoutProvider()
    {
        QFETCH(int, kind);
        QFETCH(QString, warning);
        LoggingModel model;
        QSignalSpy started(&model, &LoggingModel::remoteLogEntryChangeStart);
        Markers::MarkerRegister *remote = Markers::MarkerRegister::instance();
        // This also demands the warning: QTest fails the test if the message does not come. It has
        // to be set up before the signal is emitted.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        if (kind == 0)
            emit remote->clipLogEntryAdded(7, 1);
        else if (kind == 1)
            emit remote->clipLogEntryUpdated(7, 1);
        else
            emit remote->clipLogEntryDeleted(7, 1);
        // The provider is checked before the start is announced, so no start is left without its
        // end.
        QCOMPARE(started.count(), 0);
        QCOMPARE(model.rowCount(), 0);
    }

    // A provider that answers later hands its results over through its signals.
    void answersThatComeLater()
    {
        Fixture fixture;
        fixture.show();
        const int id = fixture.addStored(1);
        LogListEntry *entry = fixture.model.entry(id);
        QSignalSpy selected(&fixture.model, &LoggingModel::selectEntryUI);
        QSignalSpy loaded(&fixture.model, &LoggingModel::loadEntry);
        HubLog hub;

        emit fixture.provider->entryAdded(entry);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(hub.events, QStringList({QStringLiteral("added %1").arg(id)}));

        // An edit: the picture is copied over; the provider keeps its entry.
        LogListEntry edited(*entry);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        edited.setThumbnail(picture);
        // The copy has the database id by which the model finds its own entry. It lives on the
        // stack, so the model must neither keep nor delete it.
        emit fixture.provider->entryEdited(&edited);
        QCOMPARE(entry->thumbnail(), picture);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(loaded.count(), 1);

        LogListEntry unknown(given(4));
        // No entry has this id, so the model warns and selects nothing: the count of selections is
        // still 2 at the end of the test.
        unknown.setDatabaseID(555);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^LoggingModelPrivate::onEntryEdited: no model entry with id 555"));
        emit fixture.provider->entryEdited(&unknown);

        // A fetched entry is the model's: a row when its capture is shown, deleted otherwise.
        auto *fetched = new LogListEntry(given(6));
        // Ownership passes with the pointer: the new row is this very object, not a copy.
        emit fixture.provider->entryFetched(fetched);
        QCOMPARE(fixture.model.rowCount(), 2);
        QCOMPARE(fixture.row(1), fetched);
        auto *elsewhere = new LogListEntry(QList<int> {9}, QImage(), "x", at(1), at(2), "c", 1);
        // Capture 9 is not shown, so the model deletes the object, and the pointer must not be
        // used after this signal.
        emit fixture.provider->entryFetched(elsewhere);
        QCOMPARE(fixture.model.rowCount(), 2);

        // A provider that is replaced is no longer heard.
        const auto other = std::make_shared<MemoryLogProvider>();
        fixture.model.setLogDataProviderInterface(other);
        emit fixture.provider->entryAdded(entry);
        QCOMPARE(selected.count(), 2);
        fixture.model.setLogDataProviderInterface(fixture.provider);
    }

    void sequenceValidityRepaintsThumbnails()
    {
        Fixture fixture;
        // Held here so that the sequence lives on after the model has let go of it and can still
        // emit its signal below.
        const SequencePtr sequence = capture(7);
        fixture.model.setSequences({sequence});
        fixture.addStored(1);
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        emit sequence->validChanged(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().column(), int(Logging::ColumnThumb));
        // A sequence no longer shown is no longer heard.
        fixture.model.setSequences({capture(8)});
        // Showing another capture may announce changes too; dropping them leaves the count to the
        // old sequence.
        changed.clear();
        emit sequence->validChanged(false);
        QCOMPARE(changed.count(), 0);
    }

    void destructionNamesWhatWasNotSent()
    {
        const auto provider = std::make_shared<MemoryLogProvider>();
        // On the heap, so that the model can be destroyed inside the test with its provider still
        // set. Fixture would take the provider away first.
        auto model = std::make_unique<LoggingModel>();
        model->setLogDataProviderInterface(provider);
        model->setSequences({capture(7)});
        model->addEntry(given(1), -1);
        model->addEntry(given(2), -1);
        // One failure is enough for two warnings: with the service out of reach at the first
        // request, the second entry is not sent either. Each warning names its entry by the in
        // point.
        provider->script = {MemoryLogProvider::Failure::Unreachable};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Entry was still to be updated: \"10:01:00:00\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Entry was still to be updated: \"10:02:00:00\""));
        model.reset();
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the link fails.
QTEST_MAIN(TestLoggingSync)
#include "tst_loggingsync.moc"
