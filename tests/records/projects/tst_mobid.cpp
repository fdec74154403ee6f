/*
 * Checks the text form of mob IDs and the two UUID halves behind it. A table feeds fromString()
 * with accepted and refused texts, and further tests look at the halves, at random IDs and at the
 * three-ID bundle. The low half decides whether an ID is valid; both halves are needed for it to
 * be fully valid.
 */
#include "records/projects/MobID.h"

#include <QTest>

using namespace Qorm::Avid;

namespace {
// 64 hexadecimal digits in groups of 26, 6, 16, 12 and 4, which makes 68 characters with the four
// hyphens. The first 32 digits are the high half and the last 32 the low half.
const QString Sample = QStringLiteral("060a2b340101010501010f4313-a10000-2eef3ba65614141e-528700b00901-b339");
const QString BracedSample = QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}");
} // namespace

class TestMobID : public QObject
{
    Q_OBJECT

private slots:
    void fromString_data();
    void fromString();
    void fullTextHalves();
    void bracedUuidIsTheLowHalf();
    void textWithoutLowHalfIsEmpty();
    void randomIdsShareTheHead();
    void mobIDsFromUuids();
};

void TestMobID::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("written");

    QTest::newRow("full") << Sample << true << true << Sample;
    QTest::newRow("upper case") << Sample.toUpper() << true << true << Sample;
    // Still 64 digits and four hyphens. Their places do not matter when reading, and writing puts
    // them back where they belong.
    QTest::newRow("hyphens moved") << QStringLiteral(
        "060a2b340101010501010f4313a-10000-2eef3ba65614141e528700b00901-b-339")
                                   << true << true << Sample;
    // A braced UUID fills the low half, so 32 zeros come first and its own digits are regrouped as
    // 16, 12 and 4.
    QTest::newRow("braced uuid") << BracedSample << true << true
                                 << QStringLiteral(
                                        "00000000000000000000000000-000000-59d0c430f990ad4d-bbf9f75aab12-80ea");
    QTest::newRow("uuid without braces") << BracedSample.mid(1, 36) << false << false << QString();
    QTest::newRow("empty") << QString() << false << false << QString();
    // The length is right here, so the digits themselves must be checked.
    QTest::newRow("68 characters, no digits") << QString(68, QLatin1Char('x')) << false << false << QString();
    QTest::newRow("one half not hexadecimal")
        << QStringLiteral("060a2b340101010501010f4313-a10000-2eef3ba65614141e-528700b00901-b33g") << false << false
        << QString();
    // Four digits become hyphens: the length is still 68, but 60 digits are too few.
    QTest::newRow("too many hyphens") << QString(Sample).replace(0, 4, QStringLiteral("----")) << false << false
                                      << QString();
    QTest::newRow("braced, not a uuid") << QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280eg}") << false << false
                                        << QString();
}

void TestMobID::fromString()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(bool, valid);
    QFETCH(QString, written);

    // Starting from a filled ID shows that a refused text also wipes the old value.
    MobID id = MobID::generateRandom();
    QCOMPARE(id.fromString(text), accepted);
    QCOMPARE(id.isValid(), valid);
    QCOMPARE(id.toString(), written);
    if (!accepted)
        QCOMPARE(id, MobID());
}

void TestMobID::fullTextHalves()
{
    MobID id;
    QVERIFY(id.fromString(Sample));
    // The halves do not follow the hyphens: the high half takes the 26-digit group and the 6
    // digits after it.
    QCOMPARE(id.highPart(), QUuid(QStringLiteral("{060a2b34-0101-0105-0101-0f4313a10000}")));
    QCOMPARE(id.lowPart(), QUuid(QStringLiteral("{2eef3ba6-5614-141e-5287-00b00901b339}")));
    QVERIFY(id.isFullyValid());
}

void TestMobID::bracedUuidIsTheLowHalf()
{
    MobID id;
    QVERIFY(id.fromString(BracedSample));
    QVERIFY(id.isValid());
    QVERIFY(!id.isFullyValid());
    QCOMPARE(id.lowPart(), QUuid(BracedSample));
    QVERIFY(id.highPart().isNull());
    QVERIFY(MobID::testMe());
}

void TestMobID::textWithoutLowHalfIsEmpty()
{
    MobID id;
    // The text is well formed and accepted, but with a zero low half the ID is not valid and is
    // written as empty text.
    QVERIFY(id.fromString(QStringLiteral("060a2b340101010501010f4313-a10000-0000000000000000-000000000000-0000")));
    QVERIFY(!id.highPart().isNull());
    QVERIFY(!id.isValid());
    QVERIFY(id.toString().isEmpty());
    // Needed because the high half is still set, and equality would see it.
    id.clear();
    QCOMPARE(id, MobID());
}

void TestMobID::randomIdsShareTheHead()
{
    const MobID a = MobID::generateRandom();
    const MobID b = MobID::generateRandom();
    QVERIFY(a.isFullyValid());
    // Random IDs share a fixed high half; the low half tells them apart.
    QCOMPARE(a.highPart(), QUuid(QStringLiteral("{060a2b34-0101-0105-0101-0f4313a10000}")));
    QCOMPARE(a.highPart(), b.highPart());
    QVERIFY(a.lowPart() != b.lowPart());
    QVERIFY(a != b);
    QVERIFY(a.toString().startsWith(QStringLiteral("060a2b340101010501010f4313-a10000-")));
    MobID read;
    QVERIFY(read.fromString(a.toString()));
    QCOMPARE(read, a);
}

void TestMobID::mobIDsFromUuids()
{
    const QUuid master = QUuid::createUuid();
    const QUuid file = QUuid::createUuid();
    // The order is master, source, file. A null UUID gives an ID that is not valid.
    const MobIDs ids(master, QUuid(), file);
    QCOMPARE(ids.masterMobID.lowPart(), master);
    QVERIFY(ids.masterMobID.highPart().isNull());
    QVERIFY(!ids.sourceMobID.isValid());
    QCOMPARE(ids.fileMobID.lowPart(), file);
    // The IDs are passed in reverse to show that position alone decides which member is filled.
    const MobIDs copied(ids.fileMobID, ids.sourceMobID, ids.masterMobID);
    QCOMPARE(copied.masterMobID, ids.fileMobID);
    QVERIFY(MobIDs().masterMobID == MobID());
}

QTEST_GUILESS_MAIN(TestMobID)
#include "tst_mobid.moc"
