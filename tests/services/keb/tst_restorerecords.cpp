#include "RestoreGolden.h"
#include "TestRpcServer.h"

#include "services/keb/RestoreRecords.h"

#include <QDataStream>
#include <QDebug>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

#include <functional>

using TestRpc::encode;
using TestRpc::fromHex;
using namespace KebGolden;

class TestRestoreRecords : public QObject
{
    Q_OBJECT

private slots:
    void streamForms_data();
    void streamForms();
    void restoreJobRoundTrip();
    void cutStreams_data();
    void cutStreams();
    void timeZones_data();
    void timeZones();
    void timeKinds_data();
    void timeKinds();
    void countsReserveNothing_data();
    void countsReserveNothing();
    void restoreMap_data();
    void restoreMap();
    void deleteMap();
    void targetEquality_data();
    void targetEquality();
    void debugForms();
    void metaTypes();
};

namespace {

// Read at the version of the wire, as TestRpc::encode writes.
template<typename T>
T readBack(const QByteArray &bytes, QDataStream::Status *status = nullptr, int *left = nullptr)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    T value;
    stream >> value;
    if (status)
        *status = stream.status();
    if (left)
        *left = int(stream.device()->bytesAvailable());
    return value;
}

// One record of each kind as the tests use it, and how it is compared.
struct Kind
{
    std::function<QByteArray()> write;
    std::function<bool(const QByteArray &, QDataStream::Status &, int &)> readEquals;
};

template<typename T>
Kind kindOf(const T &value)
{
    return {[value] { return encode(value); },
        [value](const QByteArray &bytes, QDataStream::Status &status, int &left) {
            return readBack<T>(bytes, &status, &left) == value;
        }};
}

} // namespace

Q_DECLARE_METATYPE(Kind)

void TestRestoreRecords::streamForms_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Backup") << kindOf(Keb::Backup {QStringLiteral("a"), QString()})
                            << fromHex("00000002 0061 ffffffff");
    QTest::newRow("BackupLocationOnKebServer")
        << kindOf(Keb::BackupLocationOnKebServer {QHostAddress(QStringLiteral("192.168.1.2")), QStringLiteral("/b")})
        << fromHex("00 c0a80102 00000004 002f0062");
    QTest::newRow("BackupLocationOnKebServer, null address")
        << kindOf(Keb::BackupLocationOnKebServer {}) << fromHex("ff ffffffff");
    QTest::newRow("FileDetail") << kindOf(Keb::FileDetail {QByteArray("ab\0c", 4), QStringLiteral("f")})
                                << fromHex("00000004 61620063 00000002 0066");
    QTest::newRow("BackupDetail with two files")
        << kindOf(Keb::BackupDetail {
               QStringLiteral("t"), {{QByteArray("h"), QStringLiteral("x")}, {QByteArray(), QStringLiteral("y")}}})
        << fromHex("00000002 0074 00000002 00000001 68 00000002 0078 ffffffff 00000002 0079");
    QTest::newRow("BackupDetail without files")
        << kindOf(Keb::BackupDetail {QStringLiteral("t"), {}}) << fromHex("00000002 0074 00000000");
    QTest::newRow("BackupRaid") << kindOf(
        Keb::BackupRaid {QHostAddress(QStringLiteral("10.1.2.3")), QStringLiteral("r"), QStringLiteral("L")})
                                << fromHex("00 0a010203 00000002 0072 00000002 004c");
    QTest::newRow("BackupTapeServer") << kindOf(Keb::BackupTapeServer {QHostAddress(QStringLiteral("::1")),
        QStringLiteral("i")}) << fromHex("01 00000000000000000000000000000001 ffffffff 00000002 0069");
    QTest::newRow("RestoreTarget") << kindOf(Keb::RestoreTarget {
        QStringLiteral("s"), QStringLiteral("o"), QStringLiteral("v"), QStringLiteral("p"), QStringLiteral("l")})
                                   << fromHex("00000002 0073 00000002 006f 00000002 0076 00000002 0070 00000002 006c");
    QTest::newRow("RestoreItem") << kindOf(sampleItem()) << fromHex(itemHex);
    QTest::newRow("RestoreJob, password before user") << kindOf(sampleJob()) << jobHex();
    QTest::newRow("RestoreJob, defaults")
        << kindOf(Keb::RestoreJob())
        << fromHex("ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff 00000000 ffffffff ffffffff"
                   " 8000000000000000 ffffffff 00 00 00000000 00000000");
}

void TestRestoreRecords::streamForms()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, bytes);
    QCOMPARE(kind.write().toHex(' '), bytes.toHex(' '));
    QDataStream::Status status;
    int left = -1;
    QVERIFY(kind.readEquals(bytes, status, left));
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(left, 0);
}

void TestRestoreRecords::restoreJobRoundTrip()
{
    // Every field, the ones carried unchanged included, survives a write and a read.
    Keb::RestoreJob job = sampleJob();
    job.opaqueNumber = 42;
    job.opaqueText1 = QStringLiteral("one");
    job.opaqueText2 = QStringLiteral("two");
    job.restoreTargetLocation = QStringLiteral("/in");
    job.restoreAt = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    Keb::RestoreItem item = sampleItem();
    item.id = QUuid::createUuid();
    item.clipId = -1;
    item.imageId = 3;
    item.start = Media::Timecode(0, 0, 1, 0, Media::FrameRate(30000, 1001, true));
    item.opaqueText = QStringLiteral("t");
    item.opaqueId1 = QUuid::createUuid();
    item.opaqueId2 = QUuid::createUuid();
    item.opaqueNumber = 77;
    item.progress = 50;
    item.opaqueList = QStringList {QStringLiteral("a"), QString(), QStringLiteral("c")};
    job.items.append(item);
    const QByteArray bytes = encode(job);
    QDataStream::Status status;
    const Keb::RestoreJob back = readBack<Keb::RestoreJob>(bytes, &status);
    QCOMPARE(status, QDataStream::Ok);
    QVERIFY(back == job);
    QCOMPARE(encode(back), bytes);
    // A UTC time: its date, time and time kind (1, for UTC).
    QVERIFY(bytes.contains(fromHex("0000000000258ad3 02932e00 01")));
}

void TestRestoreRecords::cutStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray job = jobHex();
    for (const int keep : {0, 3, 4, 20, 40, 60, job.size() - 1})
        QTest::newRow(qPrintable(QStringLiteral("first %1 bytes").arg(keep))) << job.left(keep);
}

void TestRestoreRecords::cutStreams()
{
    // A record cut anywhere leaves the stream's error status for the caller to see.
    QFETCH(QByteArray, bytes);
    QDataStream::Status status;
    readBack<Keb::RestoreJob>(bytes, &status);
    QCOMPARE(status, QDataStream::ReadPastEnd);
}

void TestRestoreRecords::timeZones_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<bool>("readable");

    // "Europe/Berlin" and "Nowhere/Zone" as zone ids.
    QTest::newRow("known zone") << fromHex("0000001a 004500750072006f00700065002f004200650072006c0069006e") << true;
    QTest::newRow("unknown zone") << fromHex("00000018 004e006f00770068006500720065002f005a006f006e0065") << false;
}

void TestRestoreRecords::timeZones()
{
    // A time in a zone this machine does not know would crash Qt when the job is written again.
    QFETCH(QByteArray, zone);
    QFETCH(bool, readable);
    const QByteArray bytes = fromHex("00000007 ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff 00000000 ffffffff"
                                     " ffffffff 0000000000258ad3 02932e00 03")
        + zone + fromHex("01 00000008 00000000");
    QDataStream::Status status;
    const Keb::RestoreJob job = readBack<Keb::RestoreJob>(bytes, &status);
    QCOMPARE(status, readable ? QDataStream::Ok : QDataStream::ReadCorruptData);
    QCOMPARE(job.restoreAt.isNull(), !readable);
    if (readable) {
        QCOMPARE(job.restoreAt.timeZone().id(), QByteArray("Europe/Berlin"));
        QCOMPARE(encode(job), bytes);
    }
}

void TestRestoreRecords::timeKinds_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("readable");

    QTest::newRow("local") << fromHex("00") << true;
    QTest::newRow("UTC") << fromHex("01") << true;
    QTest::newRow("offset of an hour") << fromHex("02 00000e10") << true;
    QTest::newRow("kind 4") << fromHex("04") << false;
    QTest::newRow("kind 30") << fromHex("1e") << false;
}

void TestRestoreRecords::timeKinds()
{
    // Qt reads a kind it does not know as an offset of 0 and writes it back as another kind.
    QFETCH(QByteArray, kind);
    QFETCH(bool, readable);
    const QByteArray bytes = fromHex("00000007 ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff 00000000 ffffffff"
                                     " ffffffff 0000000000258ad3 02932e00")
        + kind + fromHex("01 00000008 00000000");
    QDataStream::Status status;
    const Keb::RestoreJob job = readBack<Keb::RestoreJob>(bytes, &status);
    QCOMPARE(status, readable ? QDataStream::Ok : QDataStream::ReadCorruptData);
    QCOMPARE(job.restoreAt.isNull(), !readable);
    if (readable)
        QCOMPARE(encode(job), bytes);
}

void TestRestoreRecords::countsReserveNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");

    QTest::newRow("backup detail claiming 2^31 - 1 files") << fromHex("00000002 0074 7fffffff") << 0;
    QTest::newRow("job claiming 2^32 - 1 items") << fromHex("00000007 ffffffff ffffffff ffffffff ffffffff"
                                                            " ffffffff ffffffff ffffffff")
                                                 << 1;
    QTest::newRow("job claiming 2^31 - 1 errors")
        << fromHex("00000007 ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff 00000000 ffffffff ffffffff"
                   " 8000000000000000 ffffffff 00 00 00000000 7fffffff")
        << 1;
    QTest::newRow("item claiming 2^31 - 1 opaque texts")
        << fromHex(itemHex).left(fromHex(itemHex).size() - 4) + fromHex("7fffffff") << 2;
}

void TestRestoreRecords::countsReserveNothing()
{
    // Qt's own list reader would reserve room for the claimed count before reading one element.
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QDataStream::Status status;
    if (kind == 0) {
        const Keb::BackupDetail detail = readBack<Keb::BackupDetail>(bytes, &status);
        QVERIFY(detail.files.isEmpty());
    } else if (kind == 1) {
        const Keb::RestoreJob job = readBack<Keb::RestoreJob>(bytes, &status);
        QVERIFY(job.items.isEmpty());
        QVERIFY(job.errors.isEmpty());
    } else {
        const Keb::RestoreItem item = readBack<Keb::RestoreItem>(bytes, &status);
        QVERIFY(item.opaqueList.isEmpty());
    }
    QCOMPARE(status, QDataStream::ReadPastEnd);
}

void TestRestoreRecords::restoreMap_data()
{
    QTest::addColumn<QList<Keb::BackupDetail>>("details");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected"); // JSON-like, keys sorted

    const Keb::FileDetail a {QByteArray("aa"), QStringLiteral("/a")};
    const Keb::FileDetail b {QByteArray("bb\0zz", 5), QStringLiteral("/b")};
    QTest::newRow("empty list") << QList<Keb::BackupDetail>() << "/x"
                                << "{}";
    QTest::newRow("no location: no restore_path") << QList<Keb::BackupDetail> {{QStringLiteral("t1"), {a}}} << ""
                                                  << R"({"t1":[{"filename":"/a","hash":"aa","restore_ms":"S"}]})";
    QTest::newRow("a location adds restore_path")
        << QList<Keb::BackupDetail> {{QStringLiteral("t1"), {a}}} << "/x"
        << R"({"t1":[{"filename":"/a","hash":"aa","restore_ms":"S","restore_path":"/x"}]})";
    QTest::newRow("hash up to its zero byte") << QList<Keb::BackupDetail> {{QStringLiteral("t1"), {b}}} << ""
                                              << R"({"t1":[{"filename":"/b","hash":"bb","restore_ms":"S"}]})";
    QTest::newRow("second detail of a backup replaces the first")
        << QList<Keb::BackupDetail> {{QStringLiteral("t1"), {a}}, {QStringLiteral("t2"), {a}},
               {QStringLiteral("t1"), {b, a}}}
        << ""
        << R"({"t1":[{"filename":"/b","hash":"bb","restore_ms":"S"},{"filename":"/a","hash":"aa","restore_ms":"S"}],)"
           R"("t2":[{"filename":"/a","hash":"aa","restore_ms":"S"}]})";
    QTest::newRow("backup without files") << QList<Keb::BackupDetail> {{QStringLiteral("t1"), {}}} << ""
                                          << R"({"t1":[]})";
}

namespace {

QString compact(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

} // namespace

void TestRestoreRecords::restoreMap()
{
    QFETCH(QList<Keb::BackupDetail>, details);
    QFETCH(QString, location);
    QFETCH(QString, expected);
    Keb::RestoreTarget target;
    target.spaceName = QStringLiteral("S");
    target.location = location;
    QCOMPARE(compact(Keb::detailsListToKebRestoreMap(details, target)), expected);
}

void TestRestoreRecords::deleteMap()
{
    const QList<Keb::BackupDetail> details {
        {QStringLiteral("t1"), {{QByteArray("aa"), QStringLiteral("/a")}}}, {QStringLiteral("t2"), {}}};
    QCOMPARE(compact(Keb::detailsListToKebDeleteMap(details)),
        QStringLiteral(R"({"t1":[{"filename":"/a","hash":"aa"}],"t2":[]})"));
    QVERIFY(Keb::detailsListToKebDeleteMap({}).isEmpty());
}

void TestRestoreRecords::targetEquality_data()
{
    QTest::addColumn<Keb::RestoreTarget>("other");
    QTest::addColumn<bool>("equal");

    const Keb::RestoreTarget base {
        QStringLiteral("s"), QStringLiteral("o"), QStringLiteral("v"), QStringLiteral("p"), QStringLiteral("l")};
    QTest::newRow("same") << base << true;
    for (int field = 0; field < 5; ++field) {
        Keb::RestoreTarget other = base;
        QString *texts[] = {&other.spaceName, &other.orlGroup, &other.serverName, &other.path, &other.location};
        *texts[field] = texts[field]->toUpper();
        QTest::newRow(qPrintable(QStringLiteral("field %1 in other case").arg(field))) << other << false;
    }
}

void TestRestoreRecords::targetEquality()
{
    QFETCH(Keb::RestoreTarget, other);
    QFETCH(bool, equal);
    const Keb::RestoreTarget base {
        QStringLiteral("s"), QStringLiteral("o"), QStringLiteral("v"), QStringLiteral("p"), QStringLiteral("l")};
    QCOMPARE(base == other, equal);
    QCOMPARE(base != other, !equal);
}

void TestRestoreRecords::debugForms()
{
    QString text;
    Keb::BackupDetail detail {QStringLiteral("tag"), {{}, {}, {}}};
    QDebug(&text) << detail;
    QCOMPARE(text, QStringLiteral("Keb::BackupDetail: backup id: \"tag\" files: 3 "));

    text.clear();
    QDebug(&text) << Keb::RestoreTarget {
        QStringLiteral("s"), QStringLiteral("o"), QStringLiteral("v"), QStringLiteral("p"), QStringLiteral("l")};
    QCOMPARE(text,
        QStringLiteral("Keb::RestoreTarget: \n  space name:  \"s\" \n  orl group:   \"o\" \n  server name: \"v\" \n"
                       "  path:        \"p\" \n  location:    \"l\" "));

    // The job's password never shows.
    text.clear();
    Keb::RestoreJob job = sampleJob();
    job.password = QStringLiteral("Top-S3cret");
    QDebug(&text) << job;
    QVERIFY2(!text.contains(QStringLiteral("Top-S3cret")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("******")));
    QVERIFY(text.contains(QStringLiteral("\"bo\"")));
}

void TestRestoreRecords::metaTypes()
{
    for (const char *name : {"Keb::Backup", "Keb::BackupLocationOnKebServer", "Keb::FileDetail", "Keb::BackupDetail",
             "Keb::BackupRaid", "Keb::BackupTapeServer", "Keb::RestoreItem", "Keb::RestoreJob", "Keb::RestoreTarget",
             "QList<Keb::RestoreJob>", "QList<Keb::RestoreTarget>", "QList<Keb::BackupRaid>",
             "QList<Keb::BackupTapeServer>", "Keb::BackupDetailList"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    // The records travel in variants with their own stream forms.
    const QVariant value = QVariant::fromValue(sampleJob());
    const QByteArray bytes = encode(value);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    QVariant back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(back.value<Keb::RestoreJob>() == sampleJob());
}

QTEST_GUILESS_MAIN(TestRestoreRecords)
#include "tst_restorerecords.moc"
