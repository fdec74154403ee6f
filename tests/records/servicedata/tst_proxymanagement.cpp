#include "records/servicedata/ProxyManagement.h"

#include "GoldenJson.h"
#include "PinnedTimeZone.h"

#include <QDataStream>
#include <QTest>

namespace {

ProxyManagementConfig weekly()
{
    ProxyManagementConfig config;
    config.valid = true;
    config.enabled = true;
    config.deleteArchived = true;
    config.deleteUnknown = false;
    config.deleteOld = true;
    config.maximumAgeInDays = 30;
    config.excludeMediaSpaces = true;
    config.mediaSpaces = QStringList {QStringLiteral("News"), QStringLiteral("Archive")};
    config.scheduled = true;
    // In the hour that daylight saving skips in much of Europe: kept as written.
    config.startDate = QDate(2024, 3, 31);
    config.startTime = QTime(2, 30);
    config.repeat = TimeInterval(0, 0, 7, 0, 0, 0);
    return config;
}

QByteArray streamed(const ProxyManagementConfig &config)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << config;
    return bytes;
}

} // namespace

class TestProxyManagement : public QObject
{
    Q_OBJECT

private slots:
    void newConfigForm();
    void fullForm();
    void readingAnEmptyMap();
    void readingBack();
    void dateWithoutTimeIsMidnight();
    void unparsableStart();
    void equality();
    void clearKeepsBuildDetails();
    void dataStreamForm();
    void dataStreamRoundTrip();
    void mediaSpaceCountFromTheWire();
    void results();
};

void TestProxyManagement::newConfigForm()
{
    QCOMPARE_GOLDEN(ProxyManagementConfig().toJSON(), "records/servicedata/golden/proxymanagement-new.json");
}

void TestProxyManagement::fullForm()
{
    PinnedTimeZone zone("Europe/Berlin");
    QCOMPARE_GOLDEN(weekly().toJSON(), "records/servicedata/golden/proxymanagement-full.json");
}

void TestProxyManagement::readingAnEmptyMap()
{
    ProxyManagementConfig config = weekly();
    QVERIFY(config.fromJSON(QVariantMap()));
    QVERIFY(!config.valid && !config.enabled && !config.deleteUnknown && !config.scheduled);
    QCOMPARE(config.maximumAgeInDays, 0);
    QVERIFY(config.mediaSpaces.isEmpty());
    QVERIFY(!config.startDate.isValid());
    QVERIFY(!config.startTime.isValid());
    QVERIFY(config.repeat.isNull());
    QVERIFY(config.buildDetails);
}

void TestProxyManagement::readingBack()
{
    PinnedTimeZone zone("Europe/Berlin");
    ProxyManagementConfig read;
    QVERIFY(read.fromJSON(weekly().toJSON()));
    QCOMPARE(read, weekly());
    QVERIFY(read.valid);
    QCOMPARE(read.startTime, QTime(2, 30));
    QCOMPARE(read.startDate, QDate(2024, 3, 31));
    QCOMPARE_GOLDEN(read.toJSON(), "records/servicedata/golden/proxymanagement-full.json");

    // What is lost on the way: an empty list is left out, a missing switch reads false.
    ProxyManagementConfig empty;
    QVariantMap json = empty.toJSON().toMap();
    json.remove(QStringLiteral("delete_unknown"));
    QVERIFY(empty.fromJSON(json));
    QVERIFY(!empty.deleteUnknown);
    QVERIFY(!empty.toJSON().toMap().contains(QStringLiteral("mediaspaces")));
}

void TestProxyManagement::dateWithoutTimeIsMidnight()
{
    ProxyManagementConfig config;
    config.startDate = QDate(2024, 1, 2);
    QCOMPARE(
        config.toJSON().toMap().value(QStringLiteral("date_time")).toString(), QStringLiteral("2024-01-02T00:00:00"));
    config.startDate = QDate();
    config.startTime = QTime(5, 0);
    QCOMPARE(config.toJSON().toMap().value(QStringLiteral("date_time")).toString(), QString());
}

void TestProxyManagement::unparsableStart()
{
    ProxyManagementConfig config;
    config.fromJSON(QVariantMap {{"date_time", "tomorrow"}, {"repeat", "00-00-01T00:00:00"}});
    QVERIFY(!config.startDate.isValid());
    QVERIFY(!config.startTime.isValid());
    QCOMPARE(config.repeat, TimeInterval(0, 0, 1, 0, 0, 0));
    // A written offset does not move the time read.
    config.fromJSON(QVariantMap {{"date_time", "2024-06-01T08:15:00Z"}});
    QCOMPARE(config.startTime, QTime(8, 15));
    config.fromJSON(QVariantMap {{"date_time", "2024-06-01T08:15:00+05:00"}});
    QCOMPARE(config.startTime, QTime(8, 15));
    QCOMPARE(config.startDate, QDate(2024, 6, 1));
}

void TestProxyManagement::equality()
{
    ProxyManagementConfig other = weekly();
    other.valid = false;
    QCOMPARE(other, weekly());
    other.mediaSpaces = QStringList {QStringLiteral("Archive"), QStringLiteral("News")};
    QVERIFY(other != weekly());
    other = weekly();
    other.buildDetails = false;
    QVERIFY(other != weekly());
    // Intervals compare by their text: unnormalised forms of the same interval are equal.
    other = weekly();
    other.repeat = TimeInterval();
    ProxyManagementConfig nulls = weekly();
    nulls.repeat = TimeInterval(0, 0, -1, 0, 0, 0);
    QCOMPARE(other, nulls);
}

void TestProxyManagement::clearKeepsBuildDetails()
{
    ProxyManagementConfig config = weekly();
    config.buildDetails = false;
    config.clear();
    QCOMPARE(config.maximumAgeInDays, -1);
    QVERIFY(config.deleteUnknown);
    QVERIFY(!config.buildDetails);
    QVERIFY(config.mediaSpaces.isEmpty());
}

// Against the field table, written one field at a time in its order; the media-space list and
// the interval also byte by byte.
void TestProxyManagement::dataStreamForm()
{
    const ProxyManagementConfig config = weekly();
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << true << true << true << false << false << true << qint32(30) << true;
        out << quint32(2) << QStringLiteral("News") << QStringLiteral("Archive");
        out << true << QTime(2, 30) << QDate(2024, 3, 31);
        out << qint32(0) << qint32(0) << qint32(7) << qint32(0) << qint32(0) << qint32(0);
        out << true;
    }
    const QByteArray bytes = streamed(config);
    QCOMPARE(bytes.toHex(), expected.toHex());
    // Six flags, the age, the exclude flag, then the list: count 2 and "News" in UTF-16.
    QCOMPARE(bytes.mid(0, 19).toHex(),
        QByteArray("010101000001"
                   "0000001e"
                   "01"
                   "00000002"
                   "00000008"));
    QCOMPARE(bytes.mid(19, 8), QByteArray("\0N\0e\0w\0s", 8));
    // The interval, then the last flag.
    QCOMPARE(bytes.right(25).toHex(),
        QByteArray("000000000000000000000007000000000000000000000000"
                   "01"));
}

void TestProxyManagement::dataStreamRoundTrip()
{
    for (const ProxyManagementConfig &config : {weekly(), ProxyManagementConfig()}) {
        const QByteArray bytes = streamed(config);
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_5_15);
        ProxyManagementConfig read;
        read.buildDetails = !config.buildDetails;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QCOMPARE(read, config);
        QCOMPARE(read.valid, config.valid);
    }
}

void TestProxyManagement::mediaSpaceCountFromTheWire()
{
    // The configuration comes in remote replies: a media-space count that the bytes cannot hold
    // reserves nothing and leaves the stream's error status; a list cut short is emptied.
    const QByteArray flags = QByteArray::fromHex("010100010001"
                                                 "0000001e"
                                                 "01");
    for (const QByteArray &rest : {QByteArray::fromHex("7fffffff"), QByteArray::fromHex("ffffffff"),
             QByteArray::fromHex("00000002 00000002 0061")}) {
        QDataStream in(flags + rest);
        in.setVersion(QDataStream::Qt_5_15);
        ProxyManagementConfig read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::ReadPastEnd);
        QVERIFY(read.mediaSpaces.isEmpty());
    }
}

void TestProxyManagement::results()
{
    ProxyManagementResults results;
    results.offlineProxyFilesToDelete = 1;
    results.onlineProxyFilesToDelete = 2;
    results.archivedProxyFilesToDelete = 3;
    results.unknownProxyFilesToDelete = 4;
    results.details.insert({QStringLiteral("Edit"), QUuid("{00000000-0000-0000-0000-000000000001}")}, 5);
    results.details.insert({QStringLiteral("Archive"), QUuid("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}")}, 10);
    results.details.insert({QStringLiteral("Archive"), QUuid("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}")}, 20);
    QCOMPARE_GOLDEN(results.toJSON(), "records/servicedata/golden/proxyresults.json");

    ProxyManagementResults read;
    QVERIFY(read.fromJSON(results.toJSON()));
    QCOMPARE(read.archivedProxyFilesToDelete, 3);
    QCOMPARE(read.unknownProxyFilesToDelete, 4);
    QCOMPARE(ProxyManagementResults().toJSON().toMap().value(QStringLiteral("details")), QVariant(QVariantList()));
    read.fromJSON(QStringLiteral("no map"));
    QCOMPARE(read.offlineProxyFilesToDelete, 0);
}

QTEST_GUILESS_MAIN(TestProxyManagement)
#include "tst_proxymanagement.moc"
