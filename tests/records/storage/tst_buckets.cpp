/*
 * Checks the JSON, hash, label, equality and change-marking behaviour of bucket records, their
 * pairing with a site, and end points. Builders in the unnamed namespace return a fresh object
 * with fixed ids on every call, so tests share no mutable state and golden files see the same
 * input on each run. Slots ending in _data supply the rows that Qt Test feeds to the slot of the
 * same name without the suffix. Where a call may log, a MessageCapture is created first, and
 * several tests compare the captured text.
 */
#include "records/storage/BitBucket.h"
#include "records/storage/EndPointData.h"
#include "util/json/JSON.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QTest>

using namespace Velmorant;

namespace {

// Each site built here carries this same id, whatever its label; the pair equality test relies on
// that.
const QUuid siteUuid("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}");
const QUuid endpointUuid("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}");

BitBucket bucket(const QString &host, const QString &type, const QString &location)
{
    BitBucket result;
    result.setHostName(host);
    result.setType(type);
    result.setLocation(location);
    return result;
}

Qorm::SiteData site(const QString &label)
{
    Qorm::SiteData data;
    data.setUuid(siteUuid);
    data.setLabel(label);
    return data;
}

BitBucketAndSite london()
{
    return BitBucketAndSite(site(QStringLiteral("London")), bucket("srv1", "s3", "/media"));
}

Qorm::EndPointData delivery()
{
    Qorm::EndPointData endpoint;
    endpoint.setDatabaseId(12);
    endpoint.setUuid(endpointUuid);
    endpoint.setLabel(QStringLiteral("Delivery"));
    endpoint.setType(Qorm::EndPointYouTube);
    endpoint.setSettings(QVariantMap {{"channel", "news"}, {"retries", 3}});
    // The setters above mark their fields as changed. Clearing comes last, so that tests can tell
    // their own changes from those of the setup.
    endpoint.clearDirty();
    return endpoint;
}

} // namespace

class TestBuckets : public QObject
{
    Q_OBJECT

private slots:
    void bucketJSON();
    void findZRT();
    void labels_data();
    void labels();
    void pairJSON();
    void hashRoundTrip();
    void badHashes_data();
    void badHashes();
    void pairEqualityBySiteUuid();
    void objectStorageBucket();

    void endPointTypeTexts();
    void endPointForms();
    void endPointIds_data();
    void endPointIds();
    void endPointReading();
    void endPointUnknownTypeNotMarked();
    void endPointSettingsMarks();
    void endPointUuidWarning();
};

void TestBuckets::bucketJSON()
{
    BitBucket read = bucket("h", "zrt", "/l");
    // Reading replaces the whole bucket: keys missing from the map are emptied, not kept. The call
    // still returns true, so success does not mean that the bucket is valid.
    QVERIFY(read.fromJSON(QVariantMap {{"type", "s3"}}));
    QCOMPARE(read.type(), QStringLiteral("s3"));
    QVERIFY(read.hostName().isEmpty());
    QVERIFY(read.location().isEmpty());
    QVERIFY(!read.isValid());
    QCOMPARE(BitBucket().toJSON().toMap(), (QVariantMap {{"hostname", ""}, {"type", ""}, {"location", ""}}));
}

void TestBuckets::findZRT()
{
    const BitBucket first = bucket("a", "zrt", "/1");
    // The upper-case entry stands first on purpose. A search that ignored case would return "/0",
    // and one that kept the last match would return "/2"; the expected result is "/1".
    const QList<BitBucket> buckets {bucket("x", "ZRT", "/0"), first, bucket("b", "zrt", "/2")};
    QCOMPARE(findZRTBitBucket(buckets), first);
    // Without a match the search returns an invalid bucket, so callers have to test isValid().
    QVERIFY(!findZRTBitBucket({bucket("x", "ZRT", "/0")}).isValid());
    QVERIFY(!findZRTBitBucket({}).isValid());
}

void TestBuckets::labels_data()
{
    QTest::addColumn<QString>("siteLabel");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("label");
    // The upper-cased type is appended in brackets, except for the exact type "zrt", which gets no
    // suffix.
    QTest::newRow("s3") << "London"
                        << "s3"
                        << "/media"
                        << "London - srv1:/media (S3)";
    QTest::newRow("zrt") << "London"
                         << "zrt"
                         << "/media"
                         << "London - srv1:/media";
    QTest::newRow("ZRT is another type") << "London"
                                         << "ZRT"
                                         << "/media"
                                         << "London - srv1:/media (ZRT)";
    // Placeholders typed into the texts stay as they are.
    QTest::newRow("placeholder in site label") << "Site %2 %3"
                                               << "zrt"
                                               << "/m"
                                               << "Site %2 %3 - srv1:/m";
    // Guards against filling the label in steps. With chained QString::arg calls the "%1" from the
    // location would be the lowest marker left when the type is inserted, giving "/S3" in place of
    // "/%1".
    QTest::newRow("placeholder in location") << "L"
                                             << "s3"
                                             << "/%1"
                                             << "L - srv1:/%1 (S3)";
}

void TestBuckets::labels()
{
    QFETCH(QString, siteLabel);
    QFETCH(QString, type);
    QFETCH(QString, location);
    QFETCH(QString, label);
    QCOMPARE(BitBucketAndSite(site(siteLabel), bucket("srv1", type, location)).label(), label);
}

void TestBuckets::pairJSON()
{
    QCOMPARE_GOLDEN(london().toJSON(), "records/storage/golden/bucketandsite-full.json");
    BitBucketAndSite pair = london();
    // The map has no site, so the site stays, but the bucket it does have is replaced whole:
    // "srv1" and "/media" become empty instead of being merged with the new type.
    QVERIFY(pair.fromJSON(QVariantMap {{"bucket", QVariantMap {{"type", "zrt"}}}}));
    QCOMPARE(pair.site().label(), QStringLiteral("London"));
    QCOMPARE(pair.bucket(), bucket("", "zrt", ""));
    const BitBucketAndSite before = pair;
    // An empty map is a successful read that changes neither half.
    QVERIFY(pair.fromJSON(QVariantMap()));
    QCOMPARE(pair, before);
    QCOMPARE(pair.bucket(), before.bucket());
}

void TestBuckets::hashRoundTrip()
{
    const BitBucketAndSite original = london();
    const QString hash = original.hash();
    // The hash is the Base64 form of the pair's JSON text, so a change to the JSON layout changes
    // the hashes too.
    QCOMPARE(QByteArray::fromBase64(hash.toLatin1()), JSON::VariantToJSON(original.toJSON()));
    BitBucketAndSite read;
    QVERIFY(read.fromHash(hash));
    QCOMPARE(read, original);
    // Pair equality ignores the site's label, so the comparison above would not notice a lost
    // label.
    QCOMPARE(read.site().label(), QStringLiteral("London"));
    QCOMPARE(read.label(), original.label());
    // Characters outside the alphabet are skipped.
    BitBucketAndSite spaced;
    QVERIFY(spaced.fromHash(hash.left(8) + QStringLiteral(" \n") + hash.mid(8)));
    QCOMPARE(spaced, original);
}

void TestBuckets::badHashes_data()
{
    QTest::addColumn<QString>("hash");
    QTest::newRow("empty") << "";
    QTest::newRow("no JSON") << QString::fromLatin1(QByteArray("{not json").toBase64());
    // Skipping all three characters leaves nothing to decode, so this must fail just as the empty
    // hash does.
    QTest::newRow("only skipped characters") << "!!!";
}

void TestBuckets::badHashes()
{
    QFETCH(QString, hash);
    BitBucketAndSite pair = london();
    MessageCapture capture;
    QVERIFY(!pair.fromHash(hash));
    // A failed read must leave the earlier bucket and site in place.
    QCOMPARE(pair.bucket(), london().bucket());
    QCOMPARE(pair.site().label(), QStringLiteral("London"));
}

void TestBuckets::pairEqualityBySiteUuid()
{
    // Label and colour differ from london(), but the uuid is the same, and that alone decides
    // whether the sites match. The bucket still counts, as the "/other" case shows.
    Qorm::SiteData other = site(QStringLiteral("Paris"));
    other.setColor(Qt::red);
    QCOMPARE(BitBucketAndSite(other, bucket("srv1", "s3", "/media")), london());
    QVERIFY(BitBucketAndSite(other, bucket("srv1", "s3", "/other")) != london());
    QVERIFY(BitBucketAndSite(Qorm::SiteData(), bucket("srv1", "s3", "/media")) != london());
}

void TestBuckets::objectStorageBucket()
{
    ObjectStorageBucket storage;
    storage.setProvider(QStringLiteral("aws"));
    storage.setName(QStringLiteral("media"));
    storage.setRegion(QStringLiteral("eu-west-1"));
    storage.setReadAccessRole(QStringLiteral("reader"));
    storage.setID(QStringLiteral("b-1"));
    storage.setRwAccessRole(QStringLiteral("writer"));
    QVERIFY(storage.isValid());
    QCOMPARE_GOLDEN(storage.toJSON(), "records/storage/golden/objectstoragebucket-full.json");

    ObjectStorageBucket read;
    // The source has no notification role. Matching its golden file after the read therefore
    // requires "old" to be cleared.
    read.setNotificationRole(QStringLiteral("old"));
    QVERIFY(read.fromJSON(storage.toJSON()));
    QCOMPARE_GOLDEN(read.toJSON(), "records/storage/golden/objectstoragebucket-full.json");
    read.setRegion(QString());
    QVERIFY(!read.isValid());
    QCOMPARE(ObjectStorageBucket::invalidID(), QStringLiteral("id:invalid"));

    QString text;
    // The temporary QDebug writes into the string and is destroyed at the end of the statement, so
    // the text is complete on the next line. The expected text includes the trailing space.
    QDebug(&text) << storage;
    QCOMPARE(text,
        QStringLiteral("ObjectStorageBucket: ID: \"b-1\" Name: \"media\" Provider: \"aws\" Region: \"eu-west-1\" "
                       "ReadAccessRole: \"reader\" RWAccessRole: \"writer\" NotificationRole: \"\" "));
}

void TestBuckets::endPointTypeTexts()
{
    // The position of each text is the numeric value of its enumerator, so a new type needs its
    // text at the matching index. The loop checks both directions.
    const QStringList texts {"unknown", "http", "ftp", "udt", "aspera", "vimeo", "you_tube", "max"};
    for (int type = 0; type < texts.size(); ++type) {
        QCOMPARE(Qorm::endPointTypeToString(Qorm::EndPointType(type)), texts.at(type));
        QCOMPARE(int(Qorm::endPointTypeFromString(texts.at(type))), type);
    }
    MessageCapture capture;
    // Matching respects letter case: "HTTP" is not "http", so it falls back to unknown with one
    // warning that quotes the text.
    QCOMPARE(Qorm::endPointTypeFromString(QStringLiteral("HTTP")), Qorm::EndPointUnknown);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("endPointTypeFromString: unknown type \"HTTP\"")});
}

void TestBuckets::endPointForms()
{
    QCOMPARE_GOLDEN(delivery().toJSON(0), "records/storage/golden/endpoint-full.json");
    Qorm::EndPointData changed = delivery();
    // Writing a value equal to the stored one must not mark the settings, whether through a single
    // key or the whole map.
    changed.addSetting(QStringLiteral("retries"), 3);
    QVERIFY(!changed.isDirty());
    changed.setSettings(QVariantMap {{"channel", "news"}, {"retries", 3}});
    QVERIFY(!changed.isDirty());
    // Here retries goes from 3 to 4 and back to 3. The content ends as it began, and the golden
    // file fixes what the dirty form holds after such a detour.
    changed.setSettings(QVariantMap {{"channel", "news"}, {"retries", 4}});
    changed.addSetting(QStringLiteral("retries"), 3);
    QCOMPARE_GOLDEN(changed.toJSON(Qorm::SystemData::DirtyOnly), "records/storage/golden/endpoint-dirty.json");

    Qorm::EndPointData fresh;
    QCOMPARE(fresh.toJSON(Qorm::SystemData::DirtyOnly).toMap(), QVariantMap());
    fresh.setLabel(QStringLiteral("L"));
    QCOMPARE(fresh.toJSON(Qorm::SystemData::DirtyOnly).toMap(), (QVariantMap {{"label", "L"}}));
}

void TestBuckets::endPointIds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("written");
    // Just -1, the id of an end point that has none, is left out. Rows 0 and -2 show that the
    // check is not for positive or non-negative ids.
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("-2") << -2 << true;
    QTest::newRow("12") << 12 << true;
}

void TestBuckets::endPointIds()
{
    QFETCH(int, id);
    QFETCH(bool, written);
    Qorm::EndPointData endpoint;
    endpoint.setDatabaseId(id);
    // The id is treated alike in the full and the dirty form, and a null uuid is written in
    // neither.
    for (int flags : {0, int(Qorm::SystemData::DirtyOnly)}) {
        const QVariantMap map = endpoint.toJSON(flags).toMap();
        QCOMPARE(map.contains(QStringLiteral("endpoint_id")), written);
        QVERIFY(!map.contains(QStringLiteral("uuid")));
    }
}

void TestBuckets::endPointReading()
{
    Qorm::EndPointData read;
    QVERIFY(read.fromJSON(delivery().toJSON(0)));
    QCOMPARE(read, delivery());
    // Reading marks the fields it takes from the JSON, with the database id as the exception: it
    // is read as 12 but does not count as a change.
    QCOMPARE(read.dirty(),
        (QSet<int> {
            Qorm::EndPointDataUuid, Qorm::EndPointDataLabel, Qorm::EndPointDataType, Qorm::EndPointDataSettings}));
    QVERIFY(read.isValid());
    QCOMPARE(read.getSetting(QStringLiteral("retries")), QVariant(3));
    QVERIFY(!read.getSetting(QStringLiteral("none")).isValid());
}

void TestBuckets::endPointUnknownTypeNotMarked()
{
    Qorm::EndPointData endpoint = delivery();
    MessageCapture capture;
    // The read first drops everything delivery() had set, including the id 12. The unknown text
    // then yields the same type as the reset, so nothing is marked, although the type was YouTube
    // before the call.
    QVERIFY(endpoint.fromJSON(QVariantMap {{"type", "HTTP"}}));
    QCOMPARE(capture.warnings().size(), 1);
    QCOMPARE(endpoint.type(), Qorm::EndPointUnknown);
    QVERIFY(endpoint.uuid().isNull());
    QVERIFY(endpoint.label().isEmpty());
    QVERIFY(endpoint.settings().isEmpty());
    QCOMPARE(endpoint.databaseId(), -1);
    QVERIFY(!endpoint.isDirty());
}

void TestBuckets::endPointSettingsMarks()
{
    Qorm::EndPointData endpoint;
    // A new key with a null value is still a change. Comparing just the looked-up values would
    // miss it, since a missing key also yields an invalid QVariant.
    endpoint.addSetting(QStringLiteral("host"), QVariant());
    QVERIFY(endpoint.isDirty(Qorm::EndPointDataSettings));
}

void TestBuckets::endPointUuidWarning()
{
    Qorm::EndPointData endpoint;
    MessageCapture capture;
    endpoint.setUuid(endpointUuid);
    endpoint.clearDirty();
    // Neither the first uuid on an empty record nor the same one again may warn. A different one
    // warns and still marks the field.
    endpoint.setUuid(endpointUuid);
    QVERIFY(!endpoint.isDirty());
    QVERIFY(capture.warnings().isEmpty());
    endpoint.setUuid(siteUuid);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("EndPointData::setUuid replacing non-null uuid")});
    QVERIFY(endpoint.isDirty(Qorm::EndPointDataUuid));
}

QTEST_GUILESS_MAIN(TestBuckets)
#include "tst_buckets.moc"
