// Who holds a sequence for editing: acquiring with and without force, releasing, and two editors
// racing for one free sequence, of whom exactly one may hold it.
#include "DatabaseTestSupport.h"
#include "SequenceTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Sequence.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using namespace SequenceTest;

namespace {

// Fills in just the sequence's id and the owner's id, so the tests that pass this record show that
// these two numbers are enough to decide ownership.
Qorm::SequenceData held(int sequenceId, int ownerId)
{
    Qorm::SequenceData sequence;
    sequence.setSequenceID(sequenceId);
    sequence.setOwner(Qorm::OwnerData(QString(), ownerId));
    return sequence;
}

// Reads the column over the test's own connection and not through SQL::Sequence, so a check does
// not depend on the code it checks. The QVariant also tells NULL from 0, which an int could not.
QVariant storedOwner(DirectConnection &direct, int sequenceId)
{
    return direct.value(QStringLiteral("SELECT owner_id FROM qorm_bins.sequences WHERE sequence_id = ?"), {sequenceId});
}

} // namespace

class TestSequenceOwnership : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // QtTest runs acquire() once for each row that acquire_data() adds, with init() before each
    // row, so no row sees what an earlier one changed.
    void acquire_data();
    void acquire();
    void acquireByName_data();
    void acquireByName();
    void acquireRefused_data();
    void acquireRefused();
    void release_data();
    void release();
    void releaseById();
    void ownerOfSequence_data();
    void ownerOfSequence();
    void releaseUserSequences();
    void twoEditorsOneWinner();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A failed check here keeps the test functions from running. The fixture server is selected before
// the connection is opened; the threads in twoEditorsOneWinner() keep the same order.
void TestSequenceOwnership::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Sequence 5 (asset 50) is free, 6 (asset 60) and 7 (asset 70) are held by user 3 "ada"; user 4
// is "bob".
void TestSequenceOwnership::init()
{
    DirectConnection direct;
    // Emptied first, as rows 5, 6 and 7 of the previous test may still be there and are added
    // again with the same ids.
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY2(addSequence(direct, 5, 50, QStringLiteral("free")), qPrintable(direct.lastError()));
    QVERIFY(addSequence(direct, 6, 60, QStringLiteral("ada's"), 3));
    QVERIFY(addSequence(direct, 7, 70, QStringLiteral("ada's too"), 3));
    QVERIFY(addUser(direct, 3, QStringLiteral("ada")));
    QVERIFY(addUser(direct, 4, QStringLiteral("bob")));
}

void TestSequenceOwnership::cleanupTestCase()
{
    // cleanupTestCase() also runs after a failed initTestCase(), which may have stopped before a
    // connection was made.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestSequenceOwnership::acquire_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<int>("ownerId");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("acquired");
    QTest::addColumn<int>("owner");
    // The revision expected on the sequence's asset afterwards: it starts at 1 and reaches 2 when
    // the owner changes. -1 skips the check, since a missing sequence has no asset to read.
    QTest::addColumn<int>("revision");

    QTest::newRow("free sequence") << 5 << 4 << false << true << 4 << 2;
    QTest::newRow("held by another: left to them") << 6 << 4 << false << false << 3 << 1;
    // Asking for what one already holds succeeds without a change, so the revision stays at 1,
    // forced or not.
    QTest::newRow("held by the one asking") << 6 << 3 << false << true << 3 << 1;
    QTest::newRow("forced from another") << 6 << 4 << true << true << 4 << 2;
    QTest::newRow("forced, held already") << 6 << 3 << true << true << 3 << 1;
    QTest::newRow("no such sequence") << 99 << 4 << false << false << -1 << -1;
    // Force overrides another holder, but it cannot make up for a missing row.
    QTest::newRow("no such sequence, forced") << 99 << 4 << true << false << -1 << -1;
}

void TestSequenceOwnership::acquire()
{
    QFETCH(int, sequenceId);
    QFETCH(int, ownerId);
    QFETCH(bool, force);
    QFETCH(bool, acquired);
    QFETCH(int, owner);
    QFETCH(int, revision);

    DirectConnection direct;
    QCOMPARE(SQL::Sequence::acquireOwnership(held(sequenceId, ownerId), force), acquired);
    QCOMPARE(SQL::Sequence::ownerOfSequence(sequenceId).ownerID(), owner);
    // init() gives each sequence an asset with ten times its id, so sequence 6 is checked on asset
    // 60. The SequenceTest:: prefix is needed because the local variable hides the function.
    if (revision > 0)
        QCOMPARE(SequenceTest::revision(direct, sequenceId * 10), revision);
}

void TestSequenceOwnership::acquireByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("acquired");
    QTest::addColumn<int>("owner");

    // Sequence 6 belongs to ada, and this overload has no force argument: a known name takes the
    // sequence from her at once, while an unknown one leaves owner 3 in place.
    QTest::newRow("known user takes it") << "bob" << true << 4;
    QTest::newRow("unknown user") << "eve" << false << 3;
}

void TestSequenceOwnership::acquireByName()
{
    QFETCH(QString, name);
    QFETCH(bool, acquired);
    QFETCH(int, owner);

    QCOMPARE(SQL::Sequence::acquireOwnership(6, name), acquired);
    QCOMPARE(SQL::Sequence::ownerOfSequence(6).ownerID(), owner);
}

void TestSequenceOwnership::acquireRefused_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<int>("ownerId");

    QTest::newRow("no owner") << 5 << -1;
    QTest::newRow("owner 0") << 5 << 0;
    QTest::newRow("sequence 0") << 0 << 4;
    QTest::newRow("sequence -1") << -1 << 4;
}

void TestSequenceOwnership::acquireRefused()
{
    QFETCH(int, sequenceId);
    QFETCH(int, ownerId);

    DirectConnection direct;
    StatementLog log;
    QVERIFY(!SQL::Sequence::acquireOwnership(held(sequenceId, ownerId), false));
    QVERIFY(!SQL::Sequence::acquireOwnership(held(sequenceId, ownerId), true));
    // An empty log shows that ids below 1 are turned down before any statement is sent, with force
    // as well as without.
    QVERIFY(log.statements().isEmpty());
    QVERIFY(storedOwner(direct, 5).isNull());
}

void TestSequenceOwnership::release_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<int>("ownerId");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("released");
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("revision");

    QTest::newRow("by its owner") << 6 << 3 << false << true << -1 << 2;
    // True means that the asker does not hold the sequence afterwards, not that a row was changed:
    // bob's unforced call leaves owner 3 and revision 1.
    QTest::newRow("by another: owner stays") << 6 << 4 << false << true << 3 << 1;
    QTest::newRow("forced") << 6 << 4 << true << true << -1 << 2;
    QTest::newRow("free already") << 5 << 4 << false << true << -1 << 1;
    QTest::newRow("no such sequence") << 99 << 4 << true << false << -1 << -1;
}

void TestSequenceOwnership::release()
{
    QFETCH(int, sequenceId);
    QFETCH(int, ownerId);
    QFETCH(bool, force);
    QFETCH(bool, released);
    QFETCH(int, owner);
    QFETCH(int, revision);

    DirectConnection direct;
    QCOMPARE(SQL::Sequence::releaseOwnership(held(sequenceId, ownerId), force), released);
    QCOMPARE(SQL::Sequence::ownerOfSequence(sequenceId).ownerID(), owner);
    if (revision > 0)
        QCOMPARE(SequenceTest::revision(direct, sequenceId * 10), revision);
}

void TestSequenceOwnership::releaseById()
{
    DirectConnection direct;
    {
        // The log covers just the calls that must be refused; the block ends it before the release
        // that does write.
        StatementLog log;
        QVERIFY(!SQL::Sequence::releaseOwnership(0));
        // Without force, a record without owner has nothing to release.
        QVERIFY(!SQL::Sequence::releaseOwnership(held(6, -1), false));
        QVERIFY(!SQL::Sequence::releaseOwnership(held(0, 3), true));
        QVERIFY(log.statements().isEmpty());
    }
    // The overload by id asks for no owner and frees the sequence whoever holds it.
    QVERIFY(SQL::Sequence::releaseOwnership(6));
    QVERIFY(storedOwner(direct, 6).isNull());
    // Sequence 7 has the same owner as 6, so this shows that one sequence is released and not
    // everything ada holds.
    QVERIFY(storedOwner(direct, 7).toInt() == 3);
}

void TestSequenceOwnership::ownerOfSequence_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<Qorm::OwnerData>("owner");

    // The sequence was added with owner id 3 alone, so the name has to come from the user's row.
    QTest::newRow("held") << 6 << Qorm::OwnerData(QStringLiteral("ada"), 3);
    QTest::newRow("free") << 5 << Qorm::OwnerData();
    // A missing row gives the same empty owner as a free sequence; callers cannot tell the two
    // apart by this result.
    QTest::newRow("no row") << 99 << Qorm::OwnerData();
    QTest::newRow("id 0") << 0 << Qorm::OwnerData();
}

void TestSequenceOwnership::ownerOfSequence()
{
    QFETCH(int, sequenceId);
    QFETCH(Qorm::OwnerData, owner);
    QCOMPARE(SQL::Sequence::ownerOfSequence(sequenceId), owner);
}

void TestSequenceOwnership::releaseUserSequences()
{
    DirectConnection direct;
    {
        StatementLog log;
        QCOMPARE(SQL::Sequence::releaseUserSequences(QStringLiteral("bob")), QList<int>());
        // Looking up the user may well send statements, so the log need not be empty; it just must
        // not hold an update of these tables.
        for (const QString &statement : log.statements())
            QVERIFY2(!statement.contains(QLatin1String("UPDATE qorm_bins")), qPrintable(statement));
    }
    QCOMPARE(SQL::Sequence::releaseUserSequences(QStringLiteral("eve")), QList<int>());
    QList<int> released = SQL::Sequence::releaseUserSequences(QStringLiteral("ada"));
    // Sorted because the order of the returned ids is not part of what is tested.
    std::sort(released.begin(), released.end());
    QCOMPARE(released, (QList<int> {6, 7}));
    QCOMPARE(direct.count(gSequences + QStringLiteral(" WHERE owner_id IS NOT NULL")), 0);
}

void TestSequenceOwnership::twoEditorsOneWinner()
{
    // Two threads may miss each other in a single round, so the race is repeated.
    constexpr int rounds = 20;
    DirectConnection direct;
    for (int round = 0; round < rounds; ++round) {
        // init() runs once for the whole function, so each round has to free the sequence itself.
        // Otherwise the last winner would still hold it, get true again, and the round would pass
        // without a race.
        QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.sequences SET owner_id = NULL WHERE sequence_id = 5")));
        // Each thread writes just its own element and the main thread reads after wait(), so plain
        // bools need no lock.
        bool won[2] = {false, false};
        bool connected[2] = {false, false};
        std::atomic<int> ready {0};
        std::unique_ptr<QThread> threads[2];
        for (int i = 0; i < 2; ++i) {
            threads[i].reset(QThread::create([&, i] {
                // Each editor on a connection of its own, as two clients would be.
                connected[i] = DatabaseTest::useFixtureServer() && Connection::instance()->openIfNecessary();
                // Counted even if connecting failed: the other thread spins until both have
                // arrived and would otherwise hang, and wait() with it. The gate makes both ask at
                // nearly the same moment.
                ++ready;
                while (ready.load() < 2)
                    QThread::yieldCurrentThread();
                // Thread 0 asks as user 3 and thread 1 as user 4. With force both could get true,
                // as a forced call takes the sequence from its holder.
                if (connected[i])
                    won[i] = SQL::Sequence::acquireOwnership(held(5, 3 + i), false);
                Connection::remove();
            }));
            threads[i]->start();
        }
        for (const auto &thread : threads)
            QVERIFY(thread->wait());
        // Checked apart from the race, since an editor without a connection would look like one
        // that lost.
        QVERIFY(connected[0] && connected[1]);
        // Fails both when two editors win and when neither does.
        QVERIFY2(won[0] != won[1], qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(won[0]).arg(won[1])));
        QCOMPARE(storedOwner(direct, 5).toInt(), won[0] ? 3 : 4);
    }
}

QTEST_GUILESS_MAIN(TestSequenceOwnership)
#include "tst_sequence_ownership.moc"
