/*
 * Drives sequence updates against a metadata service on the local machine and compares the
 * requests it received, the records it holds and the signals emitted with what is expected.
 * initTestCase starts the service and hands QormAPI a client for it; init clears the records and
 * makes a new register whose own updates are shut down. A test therefore changes a sequence and
 * then calls updateItem() itself to have the change sent or a reload made. storedSequence()
 * empties the request log after loading, so requests() shows only what the test caused. The last
 * tests run several threads on one sequence.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "SequenceTestClips.h"
#include "TestHelpers.h"
#include "TestMetadataService.h"

#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "model/users/User.h"
#include "records/projects/SequenceData.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/QormAPI.h"
#include "util/json/JSON.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace Qorm;
using namespace SequenceTest;
using TestHttp::Reply;

// QTest::addColumn and QFETCH carry a Reply in a data table, which needs it known to the meta-type
// system.
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

const int StoredId = 30;

} // namespace

// Stored sequences kept in step with the metadata stand-in: what is sent, in which order,
// and what a refused write, a lock or a failed deletion leads to.
class TestSequenceSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newSequenceIsCreatedWithItsEntries();
    void cleanSequenceSendsNothing();
    void moveSendsChangedIndexes();
    void refusedWrite_data();
    void refusedWrite();
    void lockedByAnotherUserWritesNothing();
    void reloadGivesNewLocalIds();
    void reloadReportsReadOnlyChange_data();
    void reloadReportsReadOnlyChange();
    void readOnlyWaitsForTheUpdate();
    void failedDeletionStaysPending_data();
    void failedDeletionStaysPending();
    void failedReloadKeepsTheSequence();
    void reloadNotReadIsTold_data();
    void reloadNotReadIsTold();
    void ownerNotReadKeepsTheLock();
    void removeFromDatabase_data();
    void removeFromDatabase();
    void clipNotifications();
    void oneUpdateAtATime();
    void readersRaceReloads();
    void changesLeaveReadCopiesAlone_data();
    void changesLeaveReadCopiesAlone();

private:
    // The stored sequence StoredId with entries 101, 102 and 103 of clip 1 (10 frames each),
    // locked by the owner; loaded into a live sequence.
    SequencePtr storedSequence(const QString &owner = QStringLiteral("ada"));
    // Puts the stored sequence with those of the entries 101 to 103 on the stand-in.
    void putSequence(const QList<int> &entryIds, const QString &owner);
    // Forgets the records, the scripted replies and the request log.
    void resetService();
    // Gives the requests as "METHOD /path" in the order of arrival, which several tests compare
    // exactly.
    QStringList requests() { return MetadataTest::targets(m_service.server().requests()); }

    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<AssetRegister> m_register;
    // The clip behind the entries of the tests, held here so that it exists while sequences naming
    // it by id are loaded.
    ClipPtr m_clip;
};

void TestSequenceSync::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // The client needs the port, so the service has to be started first.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestSequenceSync::cleanupTestCase()
{
    // QormAPI was given a bare pointer, which must be withdrawn before m_client is destroyed.
    QormAPI::setClientForTesting(nullptr);
}

void TestSequenceSync::resetService()
{
    m_service.reset();
    // The key names and the form of the POST answer are set again after every reset, so that a
    // test may call this in its middle and go on with the same service.
    m_service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    m_service.setIdKey(QStringLiteral("sequence_entries"), QStringLiteral("sequence_entry_id"));
    m_service.setPostAnswersRecord(QStringLiteral("sequences"));
}

void TestSequenceSync::init()
{
    resetService();
    m_register = std::make_unique<AssetRegister>();
    // The tests run the updates themselves.
    m_register->finaliseUpdatesAndShutdown();
    // "ada" is also the default owner in storedSequence(), which makes a stored sequence writable
    // unless a test names somebody else.
    User::current().setUserName(QStringLiteral("ada"));
    m_clip = makeClip(ClipSpec());
}

void TestSequenceSync::cleanup()
{
    m_clip.reset();
    m_register.reset();
    // refusedWrite and reloadNotReadIsTold shorten the time-out, and a failed check leaves a test
    // before it can put the value back itself.
    m_client->setTimeout(60);
    User::current().setUserName(QString());
}

SequencePtr TestSequenceSync::storedSequence(const QString &owner)
{
    putSequence({101, 102, 103}, owner);
    const SequencePtr sequence = Sequence::getSequence(StoredId, Asset::Synchronous);
    // The load has sent requests of its own, which would otherwise stand at the front of every
    // comparison.
    m_service.server().clearRequests();
    return sequence;
}

void TestSequenceSync::putSequence(const QList<int> &entryIds, const QString &owner)
{
    SequenceData record;
    record.setSequenceID(StoredId);
    record.setName(QStringLiteral("Cut"));
    record.setProjectID(3);
    QList<SequenceEntryData> entries;
    // All three entry records are stored, but only those named in entryIds are listed in the
    // sequence. A reload takes its entries from that list.
    for (int i = 0; i < 3; ++i) {
        // Entry i covers the frames i * 10 to i * 10 + 9, both included: 102 has i = 1 and runs
        // from 10 to 19.
        SequenceEntryData entry(1, frame(i * 10), frame(i * 10 + 9), QString(), QString(), QString());
        entry.setDatabaseEntryID(101 + i);
        entry.setIndexInSequence(StoredId, i);
        if (entryIds.contains(101 + i))
            entries << entry;
        QVariantMap stored = entry.toJSON(0).toMap();
        m_service.put(QStringLiteral("sequence_entries"), 101 + i, stored);
    }
    record.setEntries(entries);
    m_service.put(QStringLiteral("sequences"), StoredId, record.toJSON(0).toMap());
    // An empty owner is answered with a null id and an empty name, which is how the service says
    // that nobody holds the lock.
    m_service.server().route("GET", QStringLiteral("/sequences/%1/owner").arg(StoredId),
        Reply::json(QStringLiteral(R"({"owner_id":%1,"owner_name":"%2"})")
                        .arg(owner.isEmpty() ? QStringLiteral("null") : QStringLiteral("5"), owner)
                        .toUtf8()));
}

void TestSequenceSync::newSequenceIsCreatedWithItsEntries()
{
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    QVERIFY(sequence->isValid());
    // A new sequence is valid before it is stored; -1 is its id until the service has given one.
    QCOMPARE(sequence->db_id(), -1);
    sequence->insertEntry(m_clip, frame(0), frame(9), -1);
    sequence->insertEntry(m_clip, frame(20), frame(29), -1);
    QSignalSpy valid(sequence.data(), &Sequence::validChanged);
    QSignalSpy changed(m_register.get(), &AssetRegister::sequenceChanged);

    QVERIFY(sequence->updateItem());
    // The sequence has to be created before its entries, since they are sent with the id that this
    // request brings back.
    QCOMPARE(requests().mid(0, 1), QStringList({"POST /sequences"}));
    const QStringList posts = requests().filter(QStringLiteral("POST /sequence_entries"));
    QCOMPARE(posts.size(), 2);
    QVERIFY(sequence->db_id() > 0);
    // The signal comes with true although the sequence was valid already, so it is also the word
    // that the database id has arrived.
    QCOMPARE(valid.count(), 1);
    QCOMPARE(valid.at(0).at(0).toBool(), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), sequence->db_id());

    // The entries reached the service in order, with their sequence and index.
    QCOMPARE(m_service.count(QStringLiteral("sequence_entries")), 2);
    // The update has written the ids given by the service into the entries, and the records are
    // looked up by them.
    const QList<SequenceEntry> entries = sequence->entries();
    for (int i = 0; i < 2; ++i) {
        const QVariantMap stored
            = m_service.record(QStringLiteral("sequence_entries"), entries.at(i).databaseEntryID());
        QCOMPARE(stored.value(QStringLiteral("sequence_index")).toInt(), i);
        QCOMPARE(stored.value(QStringLiteral("sequence_id")).toInt(), sequence->db_id());
    }
    QCOMPARE(m_service.count(QStringLiteral("sequences")), 1);
}

void TestSequenceSync::cleanSequenceSendsNothing()
{
    const SequencePtr sequence = storedSequence();
    QCOMPARE(sequence->size(), 3);
    QCOMPARE(sequence->lockStatus(), Sequence::LOCKED_BY_ME);
    QVERIFY(!sequence->isReadOnly());
    QSignalSpy changed(m_register.get(), &AssetRegister::sequenceChanged);
    const int revision = sequence->revision();
    QVERIFY(sequence->updateItem());
    QVERIFY(requests().isEmpty());
    QCOMPARE(changed.count(), 0);
    // Nothing changed: no new revision.
    QCOMPARE(sequence->revision(), revision);
}

void TestSequenceSync::moveSendsChangedIndexes()
{
    const SequencePtr sequence = storedSequence();
    // Taking 101 from index 0 to 2 moves the others down: the order becomes 102, 103, 101, so all
    // three indexes change and all three entries are written, in their new order.
    QVERIFY(sequence->moveEntry(sequence->entryAt(0), 2));
    MessageCapture capture;
    QVERIFY(sequence->updateItem());
    QCOMPARE(requests(),
        QStringList({"PUT /sequence_entries/102", "PUT /sequence_entries/103", "PUT /sequence_entries/101"}));
    QCOMPARE(capture.debugs().filter(QStringLiteral("changing index from")).size(), 3);
    QCOMPARE(m_service.record(QStringLiteral("sequence_entries"), 101).value("sequence_index").toInt(), 2);
    QCOMPARE(m_service.record(QStringLiteral("sequence_entries"), 102).value("sequence_index").toInt(), 0);
}

void TestSequenceSync::refusedWrite_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("resync");

    // After 401, 403 or 500 the local change is given up and the sequence is read again. After a
    // time-out or a 404 the change is kept and sent once more.
    QTest::newRow("401") << Reply::text(401, "no") << true;
    QTest::newRow("403") << Reply::text(403, "no") << true;
    QTest::newRow("500") << Reply::text(500, "broken") << true;
    QTest::newRow("time-out") << Reply::stall() << false;
    QTest::newRow("404") << Reply::text(404, "gone") << false;
}

void TestSequenceSync::refusedWrite()
{
    QFETCH(Reply, reply);
    QFETCH(bool, resync);
    const SequencePtr sequence = storedSequence();
    sequence->setEntryComment(sequence->entryAt(1), QStringLiteral("good"));
    // Keeps the row with the stalled reply short; the other rows are answered at once.
    m_client->setTimeout(1);
    m_service.server().route("PUT", QStringLiteral("/sequence_entries/102"), reply);

    MessageCapture capture;
    // updateItem() returns true even when the write is refused, so the outcome has to be judged
    // from the requests and the warning.
    QVERIFY(sequence->updateItem());
    // Only the stalled request is to time out, however loaded the machine.
    m_client->setTimeout(60);
    QCOMPARE(requests(), QStringList({"PUT /sequence_entries/102"}));
    QCOMPARE(capture.warnings().join('\n').contains(QStringLiteral("Sequence update failed - going for resync. id:")),
        resync);

    // The next update: a reload after a refusal, else the same write once more.
    resetService();
    // Called for what it does to the service: it puts the records and the owner back and clears
    // the log. The sequence under test keeps its state in the variable above.
    storedSequence();
    QVERIFY(sequence->updateItem());
    if (resync) {
        QCOMPARE(requests(),
            QStringList({QStringLiteral("GET /sequences/%1").arg(StoredId),
                QStringLiteral("GET /sequences/%1/owner").arg(StoredId)}));
        // The reload has replaced the local comment with the service's empty one.
        QVERIFY(sequence->entryAt(1).comment().isEmpty());
    } else {
        QCOMPARE(requests(), QStringList({"PUT /sequence_entries/102"}));
        QCOMPARE(m_service.record(QStringLiteral("sequence_entries"), 102).value("comment").toString(),
            QStringLiteral("good"));
    }
}

void TestSequenceSync::lockedByAnotherUserWritesNothing()
{
    const SequencePtr sequence = storedSequence(QStringLiteral("bob"));
    QCOMPARE(sequence->lockStatus(), Sequence::LOCKED_BY_OTHER);
    QVERIFY(sequence->isReadOnly());
    QCOMPARE(sequence->owner(), QStringLiteral("bob"));
    // Local changes to a sequence locked by somebody else are accepted in memory, but the update
    // sends none of them.
    sequence->setName(QStringLiteral("Renamed"), true);
    sequence->setEntryComment(sequence->entryAt(0), QStringLiteral("mine"));
    sequence->moveEntry(sequence->entryAt(0), 2);
    QVERIFY(sequence->updateItem());
    QVERIFY(requests().isEmpty());

    // It still reloads when asked.
    sequence->updateAsync();
    QVERIFY(sequence->updateItem());
    // One request reads the sequence and one its owner. The reload also discards the local rename.
    QCOMPARE(requests().size(), 2);
    QCOMPARE(sequence->name(), QStringLiteral("Cut"));
}

void TestSequenceSync::reloadGivesNewLocalIds()
{
    const SequencePtr sequence = storedSequence();
    const SequenceEntry before = sequence->entryAt(0);
    QSignalSpy entries(sequence.data(), &Sequence::entriesChanged);
    // For a stored sequence this only asks for a reload, which updateItem() then makes.
    sequence->refresh(false);
    QVERIFY(sequence->updateItem());
    QCOMPARE(entries.count(), 1);
    QCOMPARE(sequence->size(), 3);
    // An id that is not found gives an entry with id -1. Local ids do not outlive a reload, so
    // code that must find an entry afterwards has to use the database id.
    QCOMPARE(sequence->entryByID(before.id()).id(), -1);
    QCOMPARE(sequence->entryAt(0).databaseEntryID(), 101);
}

// The owner read back with a reload may give the sequence to this user or take it away.
void TestSequenceSync::reloadReportsReadOnlyChange_data()
{
    QTest::addColumn<QString>("ownerBefore");
    QTest::addColumn<QString>("ownerAfter");
    // The values expected from readOnlyChanged, each being the new read-only state.
    QTest::addColumn<QList<bool>>("emissions");
    QTest::newRow("taken by another user") << "ada"
                                           << "bob" << QList<bool> {true};
    QTest::newRow("given to this user") << "bob"
                                        << "ada" << QList<bool> {false};
    QTest::newRow("still this user's") << "ada"
                                       << "ada" << QList<bool>();
    // A sequence that nobody owns is still read only for this user, so its release changes nothing
    // and is not announced.
    QTest::newRow("released by another user") << "bob"
                                              << "" << QList<bool>();
}

void TestSequenceSync::reloadReportsReadOnlyChange()
{
    QFETCH(QString, ownerBefore);
    QFETCH(QString, ownerAfter);
    QFETCH(QList<bool>, emissions);
    const SequencePtr sequence = storedSequence(ownerBefore);
    QSignalSpy readOnly(sequence.data(), &Sequence::readOnlyChanged);
    // Changes the owner on the service alone; the live sequence learns of it with the reload.
    putSequence({101, 102, 103}, ownerAfter);
    sequence->updateAsync();
    QVERIFY(sequence->updateItem());
    QList<bool> emitted;
    for (const QList<QVariant> &arguments : qAsConst(readOnly))
        emitted << arguments.at(0).toBool();
    QCOMPARE(emitted, emissions);
    QCOMPARE(sequence->isReadOnly(), ownerAfter != QLatin1String("ada"));
}

// A read-only switch made while the update reloads waits for it, and so is not undone by the
// owner the reload reads.
void TestSequenceSync::readOnlyWaitsForTheUpdate()
{
    const SequencePtr sequence = storedSequence();
    QVERIFY(!sequence->isReadOnly());
    // Rendered beforehand, so that the handler below has its answer ready and only needs to start
    // the thread.
    const QByteArray stored = JSON::VariantToJSON(m_service.record(QStringLiteral("sequences"), StoredId));
    // The thread is created here but started by the handler, which places the switch in the middle
    // of the reload.
    std::unique_ptr<QThread> setter(QThread::create([&] { sequence->setReadOnly(true); }));
    // The switch is made while the update waits for the service's answer.
    m_service.server().route("GET", QStringLiteral("/sequences/%1").arg(StoredId), [&](const TestHttp::Request &) {
        setter->start();
        return Reply::json(stored);
    });
    sequence->updateAsync();
    QVERIFY(sequence->updateItem());
    // The switch may go through only after updateItem() has returned, so the thread is waited for
    // before the state is checked. It also uses local variables by reference and must end before
    // they do.
    QVERIFY(setter->wait(60000));
    QVERIFY(sequence->isReadOnly());
}

void TestSequenceSync::failedDeletionStaysPending_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("pending");

    QTest::newRow("confirmed") << 200 << false;
    // A 404 means that the entry is gone, which is all a deletion wants, so it counts as
    // confirmed. With 500 or 403 the id stays in the list of pending deletions.
    QTest::newRow("already gone") << 404 << false;
    QTest::newRow("server error") << 500 << true;
    QTest::newRow("refused") << 403 << true;
}

void TestSequenceSync::failedDeletionStaysPending()
{
    QFETCH(int, status);
    QFETCH(bool, pending);
    const SequencePtr sequence = storedSequence();
    QVERIFY(sequence->deleteEntry(sequence->entryByDatabaseID(102)));
    // Without a scripted reply the service carries the deletion out itself.
    if (status != 200)
        m_service.server().route("DELETE", QStringLiteral("/sequence_entries/102"), Reply::text(status, "x"));
    QVERIFY(sequence->updateItem());
    QVERIFY(requests().contains(QStringLiteral("DELETE /sequence_entries/102")));
    QCOMPARE(sequence->pendingDeletions().contains(102), pending);

    // A reload does not bring the entry back while its deletion is pending; once confirmed,
    // the service no longer lists it.
    if (!pending)
        putSequence({101, 103}, QStringLiteral("ada"));
    sequence->updateAsync();
    QVERIFY(sequence->updateItem());
    QCOMPARE(sequence->size(), 2);
    QCOMPARE(sequence->entryByDatabaseID(102).id(), -1);

    // Once the service confirms it, it is gone for good.
    resetService();
    // The scripted refusal has gone with the reset, so a deletion still pending is sent again and
    // now succeeds.
    storedSequence();
    QVERIFY(sequence->updateItem());
    QVERIFY(sequence->pendingDeletions().isEmpty());
}

void TestSequenceSync::failedReloadKeepsTheSequence()
{
    const SequencePtr sequence = storedSequence();
    m_service.server().route("GET", QStringLiteral("/sequences/%1").arg(StoredId), Reply::text(500, "broken"));
    sequence->updateAsync();
    MessageCapture capture;
    QVERIFY(sequence->updateItem());
    QCOMPARE(sequence->db_id(), StoredId);
    QCOMPARE(sequence->size(), 3);
    // The next update tries the reload again, and never creates the sequence anew.
    QVERIFY(sequence->updateItem());
    QCOMPARE(requests().filter(QStringLiteral("POST")).size(), 0);
    // One read for each update. The filter would match the path of the owner as well, so the count
    // also shows that the owner is not asked for after the sequence could not be read.
    QCOMPARE(requests().filter(QStringLiteral("GET /sequences/%1").arg(StoredId)).size(), 2);
}

void TestSequenceSync::reloadNotReadIsTold_data()
{
    // Either the service takes the request and stays silent until the time-out, or it refuses the
    // connection.
    QTest::addColumn<bool>("silent");
    QTest::newRow("refused") << false;
    QTest::newRow("silent") << true;
}

// A reload the service does not answer says why, keeps the entries held (no "entries changed"),
// sends nothing, and is made again with the next update, which takes what the service holds then.
void TestSequenceSync::reloadNotReadIsTold()
{
    QFETCH(bool, silent);
    const SequencePtr sequence = storedSequence();
    QVERIFY(sequence->readFailure().isEmpty());
    QSignalSpy failure(sequence.data(), &Sequence::readFailureChanged);
    QSignalSpy entries(sequence.data(), &Sequence::entriesChanged);
    m_client->setTimeout(1);
    // Both faults are lifted whichever was set, and also when a failed check ends the test early.
    const auto restore = qScopeGuard([this] {
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    const auto fault = [&](bool on) {
        if (silent)
            m_service.setSilent(on);
        else
            QVERIFY(m_service.server().setRefusing(on));
    };
    fault(true);
    // The service now lists two entries while the sequence holds three, so the size tells whether
    // a reload got through.
    putSequence({101, 102}, QStringLiteral("ada"));
    sequence->updateAsync();
    QVERIFY(sequence->updateItem());
    QCOMPARE(sequence->size(), 3);
    QCOMPARE(sequence->db_id(), StoredId);
    QVERIFY(!sequence->readFailure().isEmpty());
    QCOMPARE(failure.count(), 1);
    QCOMPARE(entries.count(), 0);
    // Tried again, told once.
    QVERIFY(sequence->updateItem());
    // The second failure leaves the reason in place and is not announced again.
    QCOMPARE(failure.count(), 1);

    fault(false);
    QVERIFY(sequence->updateItem());
    QCOMPARE(sequence->size(), 2);
    QVERIFY(sequence->readFailure().isEmpty());
    // The signal is also sent when the failure is cleared: once for the fault and once for its end
    // makes two.
    QCOMPARE(failure.count(), 2);
    QCOMPARE(entries.count(), 1);
    for (const QString &request : requests())
        QVERIFY2(request.startsWith(QLatin1String("GET ")), qPrintable(request));
}

// An owner the service does not give is no word that the sequence is free: another user's
// lock stays, and a change made meanwhile is not sent.
void TestSequenceSync::ownerNotReadKeepsTheLock()
{
    const SequencePtr sequence = storedSequence(QStringLiteral("bob"));
    QCOMPARE(sequence->lockStatus(), Sequence::LOCKED_BY_OTHER);
    // Only the owner is refused here. The sequence record itself can still be read, so the reload
    // succeeds in part.
    m_service.server().route("GET", QStringLiteral("/sequences/%1/owner").arg(StoredId), Reply::text(503, "busy"));
    sequence->updateAsync();
    QVERIFY(sequence->updateItem());
    QCOMPARE(sequence->lockStatus(), Sequence::LOCKED_BY_OTHER);
    QCOMPARE(sequence->owner(), QStringLiteral("bob"));
    QVERIFY(sequence->isReadOnly());
    // An owner that could not be read counts as a read failure too.
    QVERIFY(!sequence->readFailure().isEmpty());
    sequence->setEntryComment(sequence->entryAt(0), QStringLiteral("mine"));
    QVERIFY(sequence->updateItem());
    for (const QString &request : requests())
        QVERIFY2(request.startsWith(QLatin1String("GET ")), qPrintable(request));
}

void TestSequenceSync::removeFromDatabase_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("removed");

    QTest::newRow("deleted") << 200 << true;
    QTest::newRow("refused") << 403 << false;
}

void TestSequenceSync::removeFromDatabase()
{
    QFETCH(int, status);
    QFETCH(bool, removed);
    const SequencePtr sequence = storedSequence();
    if (status != 200)
        m_service.server().route("DELETE", QStringLiteral("/sequences/%1").arg(StoredId), Reply::text(status, "x"));
    QSignalSpy valid(sequence.data(), &Sequence::validChanged);
    MessageCapture capture;
    // The request is sent within this call and needs no updateItem().
    QCOMPARE(sequence->removeFromDatabase(), removed);
    // One request removes the whole sequence; its entries are not deleted one by one.
    QCOMPARE(requests(), QStringList({QStringLiteral("DELETE /sequences/%1").arg(StoredId)}));
    QCOMPARE(sequence->isValid(), !removed);
    QCOMPARE(valid.count(), removed ? 1 : 0);
    QCOMPARE(capture.warnings().join('\n').contains(
                 QStringLiteral("Sequence::removeFromDatabase: failed to remove sequence from database")),
        !removed);
    if (removed) {
        // The object outlives its record as long as somebody holds it. It must then stay quiet:
        // the rename and the reload asked for here add no request to the one above.
        sequence->setName(QStringLiteral("after"), true);
        sequence->updateAsync();
        QVERIFY(sequence->updateItem());
        QCOMPARE(sequence->size(), 0);
        QCOMPARE(requests().size(), 1);
        QVERIFY(!m_register->findSequence(StoredId));
    }
}

void TestSequenceSync::clipNotifications()
{
    ClipSpec other;
    other.id = 2;
    const ClipPtr second = makeClip(other);
    const SequencePtr stored(new Sequence(QStringLiteral("Cut"), 3));
    // A default Timecode as the end leaves it open, so this entry takes its end from the clip.
    stored->insertEntry(m_clip, frame(0), Media::Timecode(), -1);
    stored->insertEntry(second, frame(0), frame(9), -1);
    stored->insertEntry(m_clip, frame(10), frame(19), -1);
    const SequencePtr capture(new Sequence(QList<ClipPtr>({m_clip}), Sequence::SEQUENCE_CAPTURE));
    QSignalSpy changed(stored.data(), &Sequence::entryChanged);
    QSignalSpy valid(stored.data(), &Sequence::validChanged);

    m_clip->setRecording(true);
    // Entries 0 and 2 use the clip and are told one by one; entry 1 belongs to the second clip and
    // stays silent.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<SequenceEntry>().id(), stored->entryAt(0).id());
    QCOMPARE(changed.at(1).at(0).value<SequenceEntry>().id(), stored->entryAt(2).id());
    // The entry sent with the signal has a local id but no clip, so a receiver has to look the
    // entry up by that id.
    QCOMPARE(changed.at(0).at(0).value<SequenceEntry>().clipID(), -1);

    m_clip->setTimecodeEnd(frame(400));
    // The open end follows the growing clip; a set end stays, and nothing is announced.
    QCOMPARE(stored->entryAt(0).end(), frame(400));
    QCOMPARE(stored->entryAt(2).end(), frame(19));
    QCOMPARE(capture->entryAt(0).end(), frame(400));
    QCOMPARE(changed.count(), 2);

    m_clip->makeInvalid();
    QCOMPARE(valid.count(), 1);
    // The clip has become invalid, not the sequence, so the signal still carries true.
    QCOMPARE(valid.at(0).at(0).toBool(), true);
}

// Two threads updating one new sequence at once must not create it twice.
void TestSequenceSync::oneUpdateAtATime()
{
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    sequence->insertEntry(m_clip, frame(0), frame(9), -1);
    // Threads 0 and 2 call updateItem() while 1 and 3 call generate(), so both ways into the
    // update are set against each other and against themselves.
    runTogether(4, [&](int t) {
        if (t % 2)
            sequence->generate();
        else
            sequence->updateItem();
    });
    QCOMPARE(requests().filter(QStringLiteral("POST /sequences")).size(), 1);
    QCOMPARE(m_service.count(QStringLiteral("sequences")), 1);
    QCOMPARE(m_service.count(QStringLiteral("sequence_entries")), 1);
}

// Readers on other threads while the update reloads the list.
void TestSequenceSync::readersRaceReloads()
{
    const SequencePtr sequence = storedSequence();
    // The threads only raise this flag; the check itself is made on the test's own thread after
    // they have finished.
    std::atomic<bool> wrong {false};
    runTogether(4, [&](int t) {
        for (int round = 0; round < 30; ++round) {
            // Thread 0 reloads, thread 1 edits and moves entries, and the remaining two read.
            if (t == 0) {
                sequence->updateAsync();
                sequence->updateItem();
            } else if (t == 1) {
                sequence->setEntryComment(sequence->entryAt(round % 3), QString::number(round));
                sequence->moveEntry(sequence->entryAt(0), 2);
            } else {
                for (int i = 0; i < 50; ++i) {
                    // Reloads, comments and moves all leave three entries, so a list of another
                    // length would be one caught half built.
                    const QList<SequenceEntry> list = sequence->entries();
                    if (list.size() != 3)
                        wrong = true;
                    Media::Timecode source;
                    sequence->findEntryAtTimelineTime(frame(i % 30), source);
                    sequence->thumbnailID();
                    sequence->name();
                }
            }
        }
    });
    QVERIFY(!wrong);
}

// A reader reads its copy of the entries after letting go of the lock, then drops it, and tells
// the writer so through a relaxed flag, which orders nothing. It reads plain fields only, so that
// no count it lets go of orders its reads before the writer's either: a change that wrote in
// place what the reader read is a race the thread sanitizer build reports. Either way the change
// is made and the reader's values are those from before it.
void TestSequenceSync::changesLeaveReadCopiesAlone_data()
{
    QTest::addColumn<QString>("change");
    // The last name has no comparison of its own below and is handled by the final else branch.
    for (const char *change : {"name", "comment", "thumbnail", "start", "end", "move", "delete", "insert", "write-back",
             "open end follows the clip"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestSequenceSync::changesLeaveReadCopiesAlone()
{
    QFETCH(QString, change);
    const SequencePtr sequence = storedSequence();
    // A fourth entry with an open end is needed for the last case. It is stored at once, so that
    // the changes start from a sequence with nothing left to send.
    sequence->insertEntry(m_clip, frame(30), Media::Timecode(), -1);
    QVERIFY(sequence->updateItem());
    const auto read = [](const QList<SequenceEntry> &list) {
        QString text = QStringLiteral("entries:");
        for (const SequenceEntry &entry : list) {
            text += QStringLiteral(" %1/%2-%3@%4")
                        .arg(entry.comment().size())
                        .arg(entry.SequenceEntryData::start().totalFrames())
                        .arg(entry.SequenceEntryData::end().totalFrames())
                        .arg(entry.indexInSequence());
        }
        return text;
    };
    QString expected;
    QList<int> ids;
    {
        // This copy is dropped at the end of the block. Were it still alive during the change, the
        // list would be shared anyway and the writer would copy it whatever the reader did.
        const QList<SequenceEntry> before = sequence->entries();
        expected = read(before);
        for (const SequenceEntry &entry : before)
            ids << entry.id();
    }
    QCOMPARE(ids.size(), 4);

    std::atomic<bool> done {false};
    QString seen;
    std::thread reader([&] {
        seen = read(sequence->entries());
        done.store(true, std::memory_order_relaxed);
    });
    // Joining the thread here would order its reads before the change and hide the very race
    // looked for, so the flag is polled and the join comes last.
    while (!done.load(std::memory_order_relaxed))
        std::this_thread::yield();

    // An entry made from the local id alone is enough to name the one to be changed.
    const SequenceEntry second(ids.at(1));
    if (change == QLatin1String("name")) {
        sequence->setEntryName(second, QStringLiteral("Renamed"));
        QCOMPARE(sequence->entryAt(1).name(), QStringLiteral("Renamed"));
    } else if (change == QLatin1String("comment")) {
        sequence->setEntryComment(second, QStringLiteral("Noted"));
        QCOMPARE(sequence->entryAt(1).comment(), QStringLiteral("Noted"));
    } else if (change == QLatin1String("thumbnail")) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        sequence->setEntryThumbnail(second, image);
        QVERIFY(!sequence->entryAt(1).SequenceEntryData::thumbnail().isNull());
    } else if (change == QLatin1String("start")) {
        sequence->setEntryStart(second, frame(12), false);
        QCOMPARE(sequence->entryAt(1).start(), frame(12));
    } else if (change == QLatin1String("end")) {
        sequence->setEntryEnd(second, frame(17), false);
        QCOMPARE(sequence->entryAt(1).end(), frame(17));
    } else if (change == QLatin1String("move")) {
        QVERIFY(sequence->moveEntry(second, 0));
        QCOMPARE(sequence->entryAt(0).id(), ids.at(1));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(sequence->deleteEntry(second));
        QCOMPARE(sequence->size(), 3);
    } else if (change == QLatin1String("insert")) {
        sequence->insertEntry(m_clip, frame(40), frame(49), 1);
        QCOMPARE(sequence->size(), 5);
        QCOMPARE(sequence->entryAt(1).start(), frame(40));
    } else if (change == QLatin1String("write-back")) {
        // Moves 102 from index 1 to the end. The update then writes the new index both to the
        // service and into the live entry, and the latter is the write that must not reach the
        // reader's copy.
        QVERIFY(sequence->moveEntry(second, 3));
        QVERIFY(sequence->updateItem());
        QCOMPARE(sequence->entryAt(3).indexInSequence(), 3);
        QCOMPARE(m_service.record(QStringLiteral("sequence_entries"), 102).value("sequence_index").toInt(), 3);
    } else {
        m_clip->setTimecodeEnd(frame(400));
        // Read from the entry's own field, this shows that the growing clip has really changed the
        // entry and that the end is not merely worked out on request.
        QCOMPARE(sequence->entryAt(3).SequenceEntryData::end(), frame(400));
    }
    // The join makes it certain that the text written by the other thread is complete and visible
    // before it is compared.
    reader.join();
    QCOMPARE(seen, expected);
}

QTEST_GUILESS_MAIN(TestSequenceSync)
#include "tst_sequencesync.moc"
