/*
 * Checks how acquired sources are recorded, merged and released, and how they are written to JSON
 * and to a data stream. An AcquiredSource ties a user, a channel and a source id to a set of uses;
 * a SourceUser keeps such entries for one name, and acquireSource() and releaseSource() work on a
 * list of those users. The stream tests compare with fixed bytes and feed in damaged lists. Uses
 * are bit flags, client 1 and server 2, so several expected numbers are their sums.
 */
#include "IngestGolden.h"
#include "TestHelpers.h"

#include "records/ingestserver/AcquiredSource.h"
#include "records/ingestserver/SourceUser.h"

#include <QtTest>

using namespace Ingest;

namespace {

using IngestGolden::acquiredBytes;
using IngestGolden::sampleAcquired;
using IngestGolden::sourceA;
using IngestGolden::sourceB;

} // namespace

// Each test builds its own users and lists, so the slots do not depend on one another's order.
class TestSourceUsers : public QObject
{
    Q_OBJECT

private slots:
    void acquiredDefaults();
    void acquiredJson();
    void acquiredGolden();
    void acquiredLists_data();
    void acquiredLists();
    void variants();
    void acquireUnites();
    void twoChannels();
    void releaseFirstMatchOnly();
    void releaseSomeUses();
    void usedSources();
    void listFunctions();
};

void TestSourceUsers::acquiredDefaults()
{
    // A channel of -1 means none, because 0 is a value a channel can have.
    const AcquiredSource source;
    QVERIFY(source.user.isEmpty());
    QCOMPARE(source.channel, -1);
    QVERIFY(source.id.isNull());
    QCOMPARE(int(source.acquiredFor), 0);
}

void TestSourceUsers::acquiredJson()
{
    // The id is written without braces and the uses as a number, 2 for SourceUseServer.
    const AcquiredSource source(QStringLiteral("bo"), 3, sourceA, SourceUseServer);
    const QVariantMap map = source.toJSON().toMap();
    QCOMPARE(map,
        (QVariantMap {
            {"user", "bo"}, {"channel", 3}, {"id", "20212223-2425-2627-2829-2a2b2c2d2e2f"}, {"acquired_for", 2}}));
    // The server names the id "input_id": what toJSON wrote reads back without it.
    const AcquiredSource back = AcquiredSource::fromJSON(map);
    QCOMPARE(back.user, QStringLiteral("bo"));
    QCOMPARE(back.channel, 3);
    QVERIFY(back.id.isNull());
    QCOMPARE(int(back.acquiredFor), 2);
    QCOMPARE(AcquiredSource::fromJSON(QVariantMap {{"input_id", "20212223-2425-2627-2829-2a2b2c2d2e2f"}}).id, sourceA);
    // Missing keys give what an empty value converts to: channel 0, not -1.
    QCOMPARE(AcquiredSource::fromJSON(QVariantMap()).channel, 0);
}

// Writing and reading are each compared with the same fixed bytes. A plain round trip would still
// pass if both sides changed in the same way, and stored or sent data would no longer match.
void TestSourceUsers::acquiredGolden()
{
    const AcquiredSource source = sampleAcquired();
    QCOMPARE(streamedBytes(source).toHex(), acquiredBytes().toHex());
    AcquiredSource read;
    QCOMPARE(readStreamed(acquiredBytes(), read), QDataStream::Ok);
    QVERIFY(read == source);
}

// A list is a 4-byte count, high byte first, followed by its entries. The last column says how
// many entries the read must add.
void TestSourceUsers::acquiredLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("appended");

    QTest::newRow("two") << QByteArray::fromHex("00000002") + acquiredBytes() + acquiredBytes() << true << 2;
    QTest::newRow("count 0") << QByteArray::fromHex("00000000") << true << 0;
    // 80000000 is -2^31 as a signed count. It reads as an empty list without an error, even though
    // an entry follows.
    QTest::newRow("negative count") << QByteArray::fromHex("80000000") + acquiredBytes() << true << 0;
    // The first entry is complete, but a failed read adds nothing, not even that one.
    QTest::newRow("more than the bytes hold") << QByteArray::fromHex("00000002") + acquiredBytes() << false << 0;
    // The count claims 2147483647 entries with no bytes behind it, so it must fail without making
    // room for them.
    QTest::newRow("2^31 - 1 claimed") << QByteArray::fromHex("7fffffff") << false << 0;
    // A null string takes only its 4-byte marker, so an entry can be as short as 4 + 4 + 20 = 28
    // bytes. A check of the count against the bytes left must not assume more per entry.
    QTest::newRow("two of the shortest (null users)") << QByteArray::fromHex("00000002")
            + QByteArray::fromHex("ffffffff00000001") + QByteArray(20, '\0') + QByteArray::fromHex("ffffffff00000001")
            + QByteArray(20, '\0') << true << 2;
    // The tail is 20 + 10 = 30 bytes, more than the shortest entry needs, so comparing the count
    // with 28 bytes per entry would let it through. The failure comes while the second entry is
    // read, and the first must not be kept.
    QTest::newRow("the second cut short")
        << QByteArray::fromHex("00000002") + acquiredBytes() + acquiredBytes().left(20) + QByteArray(10, '\0') << false
        << 0;
}

void TestSourceUsers::acquiredLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, appended);
    // The list starts with one entry because reading appends, where Qt's own list operator clears
    // first. A good list of two therefore ends with 3, a failed one with 1.
    AcquiredSourceList list {AcquiredSource(QStringLiteral("kept"), 1, sourceB, SourceUseClient)};
    QCOMPARE(readStreamed(bytes, list) == QDataStream::Ok, ok);
    QCOMPARE(list.size(), 1 + appended);
    QCOMPARE(list.at(0).user, QStringLiteral("kept"));
    QCOMPARE(streamedBytes(AcquiredSourceList {list.at(0)}).left(4), QByteArray::fromHex("00000001"));
}

void TestSourceUsers::variants()
{
    // The names are registered with their namespace. A QVariant stream identifies a custom type by
    // name, so renaming one would make stored variants unreadable.
    QCOMPARE(QMetaType::type("Ingest::AcquiredSource"), qMetaTypeId<AcquiredSource>());
    QCOMPARE(QMetaType::type("Ingest::AcquiredSourceList"), qMetaTypeId<AcquiredSourceList>());
    QCOMPARE(QMetaType::type("Ingest::SourceUse"), qMetaTypeId<SourceUse>());
    QCOMPARE(QMetaType::type("Ingest::SourceUseList"), qMetaTypeId<SourceUseList>());
    const AcquiredSourceList list {AcquiredSource(QStringLiteral("bo"), 3, sourceA, SourceUseServer)};
    QVariant back;
    QCOMPARE(readStreamed(streamedBytes(QVariant::fromValue(list)), back), QDataStream::Ok);
    QCOMPARE(back.value<AcquiredSourceList>(), list);
    const SourceUseList uses {SourceUseClient, SourceUseServer};
    // The count 2, then 4 bytes per use: client 1 and server 2.
    QCOMPARE(streamedBytes(uses).toHex(), QByteArray("000000020000000100000002"));
    QCOMPARE(readStreamed(streamedBytes(QVariant::fromValue(uses)), back), QDataStream::Ok);
    QCOMPARE(back.value<SourceUseList>(), uses);
    // A stored list of uses that claims more than it holds is refused before room is made.
    const QByteArray claimed
        = streamedBytes(QVariant::fromValue(SourceUseList())).chopped(4) + QByteArray::fromHex("fffffff0");
    // An empty list ends in its count, so chopping 4 bytes keeps the variant's header and puts
    // fffffff0 in the count's place. Unlike the negative count in acquiredLists(), this one has to
    // fail.
    QVERIFY(readStreamed(claimed, back) != QDataStream::Ok);
}

// Acquiring the same id on the same channel again adds to the uses of the existing entry: 1 | 2 =
// 3.
void TestSourceUsers::acquireUnites()
{
    SourceUser user(QStringLiteral("bo"));
    user.acquire(sourceA, 3, SourceUseClient);
    user.acquire(sourceA, 3, SourceUseServer);
    QCOMPARE(user.sources().size(), 1);
    QCOMPARE(int(user.sourceUses(sourceA)), 3);
    QCOMPARE(user.sources().at(0).user, QStringLiteral("bo"));
    // An id that is not held gives channel -1 and no uses.
    QCOMPARE(user.sourceChannel(sourceB), -1);
    QCOMPARE(int(user.sourceUses(sourceB)), 0);
}

// The channel is part of what identifies an entry, so the second acquire does not merge with the
// first.
void TestSourceUsers::twoChannels()
{
    SourceUser user(QStringLiteral("bo"));
    user.acquire(sourceA, 3, SourceUseClient);
    user.acquire(sourceA, 4, SourceUseServer);
    QCOMPARE(user.sources().size(), 2);
    // The first entry of the id answers.
    QCOMPARE(user.sourceChannel(sourceA), 3);
    // The uses of both entries are not combined: the answer is 1, not 1 | 2 = 3.
    QCOMPARE(int(user.sourceUses(sourceA)), 1);
}

void TestSourceUsers::releaseFirstMatchOnly()
{
    SourceUser user(QStringLiteral("bo"));
    user.acquire(sourceA, 3, SourceUseClient);
    user.acquire(sourceA, 4, SourceUseClient);
    // Channel -1 matches any channel, but one call releases one entry: channel 3 goes and channel
    // 4 stays.
    user.release(sourceA, -1, SourceUseClient);
    QCOMPARE(user.sources().size(), 1);
    QCOMPARE(user.sourceChannel(sourceA), 4);
    // No entry is on channel 9, so the call changes nothing.
    user.release(sourceA, 9, SourceUseClient);
    QCOMPARE(user.sources().size(), 1);
}

void TestSourceUsers::releaseSomeUses()
{
    SourceUser user(QStringLiteral("bo"));
    user.acquire(sourceA, 3, SourceUses(SourceUseClient | SourceUseServer));
    // Only the named use is taken away: 3 without 1 leaves 2. The entry is removed once nothing is
    // left, as the next release shows.
    user.release(sourceA, 3, SourceUseClient);
    QCOMPARE(int(user.sourceUses(sourceA)), 2);
    user.release(sourceA, 3, SourceUseServer);
    QVERIFY(user.sources().isEmpty());
    // An entry without uses goes with any release.
    user.acquire(sourceB, 1, SourceUseNone);
    QCOMPARE(user.sources().size(), 1);
    user.release(sourceB, 1, SourceUseServer);
    QVERIFY(user.sources().isEmpty());
}

void TestSourceUsers::usedSources()
{
    SourceUser user(QStringLiteral("bo"));
    user.acquire(sourceA, 1, SourceUses(SourceUseClient | SourceUseServer));
    user.acquire(sourceB, 2, SourceUseNone);
    // Without an argument, ids held without any use are included.
    QCOMPARE(user.usedSources(), (QSet<QUuid> {sourceA, sourceB}));
    // SourceUseNone selects only the entries that have no uses; it does not mean "any use".
    QCOMPARE(user.usedSources(SourceUseNone), QSet<QUuid> {sourceB});
    QCOMPARE(user.usedSources(SourceUseServer), QSet<QUuid> {sourceA});
    // Every bit asked for must be set. Source A has 3 and matches; after the release below it has
    // 2, which is not enough.
    QCOMPARE(user.usedSources(SourceUse(3)), QSet<QUuid> {sourceA});
    user.release(sourceA, 1, SourceUseClient);
    QVERIFY(user.usedSources(SourceUse(3)).isEmpty());
    // Users are equal when their names are, whatever sources they hold, and the comparison is
    // case-sensitive.
    QVERIFY(SourceUser(QStringLiteral("bo")) == user);
    QVERIFY(SourceUser(QStringLiteral("Bo")) != user);
}

void TestSourceUsers::listFunctions()
{
    QList<SourceUser> users;
    QVERIFY(acquireSource(users, QStringLiteral("bo"), 3, sourceA, SourceUseServer));
    QVERIFY(acquireSource(users, QStringLiteral("bo"), 4, sourceB, SourceUseServer));
    QVERIFY(acquireSource(users, QStringLiteral("cy"), 3, sourceA, SourceUseNone));
    // The first acquire for a name adds a user, and later ones reuse it: three calls, two users.
    QCOMPARE(users.size(), 2);
    QCOMPARE(users.at(0).sources().size(), 2);
    // A holder with no uses of the id is never released.
    QVERIFY(!releaseSource(users, QStringLiteral("cy"), 3, sourceA, SourceUseServer));
    QCOMPARE(users.at(1).sources().size(), 1);
    // The holder has uses of the id, though on another channel: true, and nothing changes.
    QVERIFY(releaseSource(users, QStringLiteral("bo"), 9, sourceA, SourceUseServer));
    QCOMPARE(users.at(0).sources().size(), 2);
    // With the right channel the entry loses its only use and goes. The previous call returned
    // true as well, so the result alone does not tell whether anything was released.
    QVERIFY(releaseSource(users, QStringLiteral("bo"), 3, sourceA, SourceUseServer));
    QCOMPARE(users.at(0).sources().size(), 1);
    QVERIFY(!releaseSource(users, QStringLiteral("nobody"), 3, sourceA, SourceUseServer));
    // Holders left without sources stay.
    QVERIFY(releaseSource(users, QStringLiteral("bo"), 4, sourceB, SourceUseServer));
    // A user's index in the list therefore stays the same after the last release.
    QCOMPARE(users.size(), 2);
    QVERIFY(users.at(0).sources().isEmpty());
}

// Needs no GUI. The .moc include below supplies the meta-object code for the class declared in
// this source file.
QTEST_GUILESS_MAIN(TestSourceUsers)
#include "tst_sourceusers.moc"
