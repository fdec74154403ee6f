#include "records/base/RecordClock.h"
#include "records/base/VendorData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

const QDateTime now(QDate(2022, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
const QDateTime first(QDate(2021, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
const QDateTime last(QDate(2021, 3, 5), QTime(5, 6, 7, 900), Qt::UTC);

QDateTime fixedNow()
{
    return now;
}

VendorData mobId()
{
    VendorData data = VendorData::avidData(QStringLiteral("MobID"), QStringLiteral("060a2b34"), first, last);
    data.setDatabaseID(5);
    return data;
}

QStringList keysOf(const QList<VendorData> &list)
{
    QStringList keys;
    for (const VendorData &data : list)
        keys << data.key();
    return keys;
}

VendorData item(const QString &vendor, const QString &key)
{
    return VendorData(vendor, key, QStringLiteral("v"));
}

} // namespace

class TestVendorData : public QObject
{
    Q_OBJECT

private slots:
    void init() { RecordClock::setNowFunction(fixedNow); }
    void cleanup() { RecordClock::setNowFunction(nullptr); }

    void constructors();
    void fullForm();
    void dirtyForm();
    void markedInvalidTimesAreLeftOut();
    void readingAnEmptyMap();
    void readingValues();
    void readingTimes_data();
    void readingTimes();
    void vendorLetterCase();
    void settersMarkChanges();
    void equality();
    void listCheck_data();
    void listCheck();
    void listToJSON();
    void listFromJSON_data();
    void listFromJSON();
    void debugForm();
};

void TestVendorData::constructors()
{
    const VendorData data = mobId();
    QCOMPARE(data.vendor(), QStringLiteral("avid"));
    QCOMPARE(data.firstSeen(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QCOMPARE(data.lastSeen(), QDateTime(QDate(2021, 3, 5), QTime(5, 6, 7), Qt::UTC));
    QVERIFY(!data.isDirty());
    const VendorData plain(QStringLiteral("Acme"), QStringLiteral("Key"), 5);
    QCOMPARE(plain.vendor(), QStringLiteral("Acme"));
    QCOMPARE(plain.value(), QVariant(5));
    QVERIFY(plain.firstSeen().isNull());
    QCOMPARE(plain.databaseID(), -1);
    QVERIFY(!plain.isValid());
    QVERIFY(data.isValid());
    QVERIFY(!VendorData().value().isValid());
}

void TestVendorData::fullForm()
{
    QCOMPARE_GOLDEN(mobId().toJSON(0), "records/base/golden/vendordata-full.json");
    QCOMPARE_GOLDEN(VendorData().toJSON(0), "records/base/golden/vendordata-new.json");
}

void TestVendorData::dirtyForm()
{
    VendorData data = mobId();
    QCOMPARE_GOLDEN(data.toJSON(1), "records/base/golden/vendordata-ids.json");
    data.setLastSeen(last.addDays(1));
    QCOMPARE_GOLDEN(data.toJSON(1), "records/base/golden/vendordata-dirty.json");
}

void TestVendorData::markedInvalidTimesAreLeftOut()
{
    VendorData data = mobId();
    data.setFirstSeen(QDateTime());
    data.setKey(QStringLiteral("Other"));
    const QVariantMap map = data.toJSON(1).toMap();
    QCOMPARE(map.keys(), (QStringList {QStringLiteral("key"), QStringLiteral("vendor_data_id")}));
}

void TestVendorData::readingAnEmptyMap()
{
    VendorData data = mobId();
    QVERIFY(data.fromJSON(QVariantMap()));
    QCOMPARE(data.databaseID(), -1);
    QVERIFY(data.vendor().isEmpty());
    QVERIFY(data.key().isEmpty());
    QVERIFY(!data.value().isValid());
    QCOMPARE(data.firstSeen(), now);
    QCOMPARE(data.lastSeen(), now);
    QVERIFY(!data.isDirty());
}

void TestVendorData::readingValues()
{
    VendorData data;
    QVERIFY(data.fromJSON(JSON::JSONToVariant(
        QByteArray(R"({"vendor_data_id": 9, "vendor": "Avid", "key": "k", "value": 5, "extra": 1})"))));
    QCOMPARE(data.databaseID(), 9);
    QCOMPARE(data.vendor(), QStringLiteral("Avid"));
    QCOMPARE(data.value(), QVariant(QStringLiteral("5")));
    QCOMPARE(data.dirty(), (QSet<int> {VendorDataVendor, VendorDataKey, VendorDataValue}));
    QCOMPARE(data.toJSON(0).toMap().value(QStringLiteral("value")), QVariant(QStringLiteral("5")));
    // An ID that is no number reads as none.
    data.fromJSON(QVariantMap {{QStringLiteral("vendor_data_id"), QStringLiteral("x")}});
    QCOMPARE(data.databaseID(), -1);
}

void TestVendorData::readingTimes_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QDateTime>("firstSeen");
    QTest::addColumn<QDateTime>("lastSeen");
    QTest::addColumn<QSet<int>>("marked");
    const QDateTime whole = SystemData::stripMilliseconds(first);
    const QString f = QStringLiteral("first_seen");
    const QString l = QStringLiteral("last_seen");
    QTest::newRow("both") << QVariantMap {{f, "2021-03-04T05:06:07.089Z"}, {l, "2021-03-05T05:06:07Z"}} << whole
                          << SystemData::stripMilliseconds(last) << QSet<int> {4, 5};
    QTest::newRow("first only") << QVariantMap {{f, "2021-03-04T05:06:07Z"}} << whole << whole << QSet<int> {4};
    QTest::newRow("empty first") << QVariantMap {{f, ""}} << QDateTime() << QDateTime() << QSet<int> {4};
    QTest::newRow("bad first") << QVariantMap {{f, "soon"}} << now << now << QSet<int>();
    QTest::newRow("bad last") << QVariantMap {{l, "soon"}} << now << now << QSet<int>();
    QTest::newRow("last only") << QVariantMap {{l, "2021-03-04T05:06:07Z"}} << now << whole << QSet<int> {5};
}

void TestVendorData::readingTimes()
{
    QFETCH(QVariantMap, map);
    QFETCH(QDateTime, firstSeen);
    QFETCH(QDateTime, lastSeen);
    QFETCH(QSet<int>, marked);
    VendorData data;
    QVERIFY(data.fromJSON(map));
    QCOMPARE(data.firstSeen().isValid(), firstSeen.isValid());
    QCOMPARE(data.firstSeen(), firstSeen);
    QCOMPARE(data.lastSeen(), lastSeen);
    QCOMPARE(data.dirty(), marked);
    if (!firstSeen.isValid() && !lastSeen.isValid()) {
        const QVariantMap written = data.toJSON(0).toMap();
        QVERIFY(!written.contains(QStringLiteral("first_seen")));
        QVERIFY(!written.contains(QStringLiteral("last_seen")));
    }
}

void TestVendorData::vendorLetterCase()
{
    VendorData data;
    data.fromJSON(QVariantMap {{QStringLiteral("vendor"), QStringLiteral("MixedCase")}});
    data.clearDirty();
    data.setVendor(QStringLiteral("MixedCase"));
    QCOMPARE(data.vendor(), QStringLiteral("MixedCase"));
    QVERIFY(!data.isDirty());
    data.setVendor(QStringLiteral("Other"));
    QCOMPARE(data.vendor(), QStringLiteral("other"));
    QVERIFY(data.isDirty(VendorDataVendor));
    data.clearDirty();
    // Another letter case of the stored text stores the same text and still marks.
    data.setVendor(QStringLiteral("OTHER"));
    QCOMPARE(data.vendor(), QStringLiteral("other"));
    QVERIFY(data.isDirty(VendorDataVendor));
}

void TestVendorData::settersMarkChanges()
{
    VendorData data = mobId();
    data.setKey(QStringLiteral("MobID"));
    data.setValue(QStringLiteral("060a2b34"));
    data.setFirstSeen(data.firstSeen());
    data.setDatabaseID(6);
    QVERIFY(!data.isDirty());
    // A time with milliseconds never equals the stored whole-second time.
    data.setFirstSeen(first);
    QCOMPARE(data.firstSeen(), SystemData::stripMilliseconds(first));
    QCOMPARE(data.dirty(), QSet<int> {VendorDataFirstSeen});
    data.clearDirty();
    data.setFirstSeen(first);
    QVERIFY(data.isDirty(VendorDataFirstSeen));
    data.setKey(QStringLiteral("k"));
    data.setValue(1);
    data.setLastSeen(now);
    QCOMPARE(data.dirty(), (QSet<int> {2, 3, 4, 5}));
}

void TestVendorData::equality()
{
    VendorData a = mobId();
    VendorData b = mobId();
    b.markDirty(VendorDataKey);
    QVERIFY(a == b);
    b.setDatabaseID(6);
    QVERIFY(a != b);
    b = mobId();
    b.setValue(QStringLiteral("other"));
    QVERIFY(!(a == b));
    b = mobId();
    b.setLastSeen(now);
    QVERIFY(a != b);
}

void TestVendorData::listCheck_data()
{
    QTest::addColumn<QList<VendorData>>("list");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty list") << QList<VendorData>() << true << "";
    QTest::newRow("same vendor, other keys") << QList<VendorData> {item("avid", "a"), item("avid", "b")} << true << "";
    QTest::newRow("vendors differing in case")
        << QList<VendorData> {item("Avid", "a"), item("avid", "a")} << true << "";
    QTest::newRow("duplicate") << QList<VendorData> {item("avid", "a"), item("x", "y"), item("avid", "a")} << false
                               << "Invalid vendor data list. Duplicate vendor, key pair. Vendor: avid Key: a";
    QTest::newRow("empty vendor") << QList<VendorData> {item("", "a")} << false
                                  << "Invalid vendor data list. Empty vendor";
    QTest::newRow("empty key") << QList<VendorData> {item("avid", "")} << false
                               << "Invalid vendor data list. Empty key";
    QTest::newRow("first problem decides") << QList<VendorData> {item("avid", "a"), item("", ""), item("avid", "a")}
                                           << false << "Invalid vendor data list. Empty vendor";
}

void TestVendorData::listCheck()
{
    QFETCH(QList<VendorData>, list);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    QString message = QStringLiteral("untouched");
    QCOMPARE(VendorData::isValid(list, message), valid);
    QCOMPARE(message, valid ? QStringLiteral("untouched") : error);
}

void TestVendorData::listToJSON()
{
    QVERIFY(vendorDataListToJSON({}).isEmpty());
    VendorData marked = mobId();
    marked.setKey(QStringLiteral("Other"));
    // Always the full form, whatever is marked.
    QCOMPARE_GOLDEN(vendorDataListToJSON({mobId(), item("acme", "k")}), "records/base/golden/vendordata-list.json");
    QCOMPARE(vendorDataListToJSON({marked}).first().toMap().size(), 6);
}

void TestVendorData::listFromJSON_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("missing") << QByteArray(R"({})") << QStringList();
    QTest::newRow("null") << QByteArray(R"({"vendor_data": null})") << QStringList();
    QTest::newRow("empty list") << QByteArray(R"({"vendor_data": []})") << QStringList();
    QTest::newRow("one object") << QByteArray(R"({"vendor_data": {"vendor": "avid", "key": "a"}})")
                                << QStringList {"a"};
    QTest::newRow("list") << QByteArray(R"({"vendor_data": [{"key": "a"}, {"key": "b"}, 3]})")
                          << QStringList {"a", "b", ""};
}

void TestVendorData::listFromJSON()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, keys);
    const QList<VendorData> list
        = vendorDataListFromJSON(JSON::JSONToVariant(json).toMap().value(QStringLiteral("vendor_data")));
    QCOMPARE(keysOf(list), keys);
    // And back: the list form reads to the same items.
    QCOMPARE(keysOf(vendorDataListFromJSON(vendorDataListToJSON(list))), keys);
}

void TestVendorData::debugForm()
{
    MessageCapture capture;
    qDebug() << item(QStringLiteral("avid"), QStringLiteral("k"));
    QCOMPARE(capture.debugs().size(), 1);
    const QString line = capture.debugs().first();
    QVERIFY2(line.startsWith(QStringLiteral("VendorData: ID: -1 Vendor: \"avid\" Key :  \"k\"")), qPrintable(line));
    QVERIFY(line.contains(QStringLiteral("Last seen : ")));
}

QTEST_GUILESS_MAIN(TestVendorData)
#include "tst_vendordata.moc"
