#include "records/mediaspaces/ObjectStorageCredentials.h"

#include "GoldenJson.h"

#include <QTest>

using namespace Qorm;

namespace {

const int MaskPasswords = 0x40;

GenericS3Credentials fullGeneric()
{
    GenericS3Credentials c;
    c.key = QStringLiteral("AK");
    c.secret = QStringLiteral("s3cret");
    c.bucket = QStringLiteral("clips");
    c.region = QStringLiteral("eu-1");
    c.host = QStringLiteral("s3.example.net");
    c.port = 9000;
    c.legacyBucketSpec = true;
    return c;
}

BackBlazeCredentials fullBackBlaze()
{
    BackBlazeCredentials c;
    c.accountId = QStringLiteral("kid");
    c.accessKey = QStringLiteral("s3cret");
    c.bucket = QStringLiteral("b2");
    return c;
}

ObjectMatrixCredentials fullObjectMatrix()
{
    ObjectMatrixCredentials c;
    c.username = QStringLiteral("om");
    c.password = QStringLiteral("s3cret");
    c.vault = QStringLiteral("v1");
    c.host = QStringLiteral("10.4.0.1");
    return c;
}

BlackPearlCredentials fullBlackPearl()
{
    BlackPearlCredentials c;
    c.accessKey = QStringLiteral("bp");
    c.secret = QStringLiteral("s3cret");
    c.host = QStringLiteral("10.5.0.1");
    c.bucket = QStringLiteral("tape");
    c.port = 8080;
    c.https = false;
    c.retryTimeoutMinutes = 15;
    return c;
}

QVariant write(const QString &kind, bool full, int flags)
{
    if (kind == "generics3")
        return (full ? fullGeneric() : GenericS3Credentials()).toJSON(VendorNone, flags);
    if (kind == "backblaze")
        return (full ? fullBackBlaze() : BackBlazeCredentials()).toJSON(flags);
    if (kind == "objectmatrix")
        return (full ? fullObjectMatrix() : ObjectMatrixCredentials()).toJSON(flags);
    return (full ? fullBlackPearl() : BlackPearlCredentials()).toJSON(flags);
}

// Reads the JSON into a full record of the kind and tells whether it is still the full record.
bool readsBackToFull(const QString &kind, const QVariant &json)
{
    if (kind == "generics3") {
        GenericS3Credentials c = fullGeneric();
        c.fromJSON(json, VendorNone);
        return c == fullGeneric();
    }
    if (kind == "backblaze") {
        BackBlazeCredentials c = fullBackBlaze();
        c.fromJSON(json);
        return c == fullBackBlaze();
    }
    if (kind == "objectmatrix") {
        ObjectMatrixCredentials c = fullObjectMatrix();
        c.fromJSON(json);
        return c == fullObjectMatrix();
    }
    BlackPearlCredentials c = fullBlackPearl();
    c.fromJSON(json);
    return c == fullBlackPearl();
}

QStringList keys(const MediaSpaceConfigurationData &form)
{
    QStringList result;
    for (const Property &property : form.properties)
        result << property.key();
    return result;
}

} // namespace

class TestObjectStorageCredentials : public QObject
{
    Q_OBJECT

private slots:
    void goldenJSON_data();
    void goldenJSON();
    void roundTrip_data();
    void roundTrip();
    void wasabiHost();
    void readDefaults();
    void validity();
    void equality();
    void genericDescriptors_data();
    void genericDescriptors();
    void descriptors();
};

void TestObjectStorageCredentials::goldenJSON_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("masked");
    for (const char *name : {"generics3", "backblaze", "objectmatrix", "blackpearl"}) {
        for (bool full : {false, true}) {
            for (bool masked : {false, true})
                QTest::addRow("%s %s%s", name, full ? "full" : "default", masked ? " masked" : "")
                    << QString::fromLatin1(name) << full << masked;
        }
    }
}

void TestObjectStorageCredentials::goldenJSON()
{
    QFETCH(QString, kind);
    QFETCH(bool, full);
    QFETCH(bool, masked);
    QCOMPARE_GOLDEN(write(kind, full, masked ? MaskPasswords : 0),
        QStringLiteral("records/mediaspaces/golden/%1-%2%3.json")
            .arg(kind, full ? "full" : "default", masked ? "-masked" : ""));
}

void TestObjectStorageCredentials::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *name : {"generics3", "backblaze", "objectmatrix", "blackpearl"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestObjectStorageCredentials::roundTrip()
{
    QFETCH(QString, kind);
    QVERIFY(readsBackToFull(kind, write(kind, true, 0)));
    QVERIFY(readsBackToFull(kind, write(kind, true, MaskPasswords)));
    QVERIFY(!readsBackToFull(kind, write(kind, false, 0)));
}

void TestObjectStorageCredentials::wasabiHost()
{
    GenericS3Credentials c = fullGeneric();
    const QString expected = GenericS3Credentials::wasabiHost("eu-1");
    QVERIFY(expected.contains("eu-1"));
    QCOMPARE(c.toJSON(VendorWasabi, 0).toMap().value("host").toString(), expected);
    c.host.clear();
    QCOMPARE(c.toJSON(VendorWasabi, 0).toMap().value("host").toString(), expected);

    GenericS3Credentials read;
    read.fromJSON(QVariantMap {{"host", "elsewhere"}, {"region", "us-east-2"}}, VendorWasabi);
    QCOMPARE(read.host, GenericS3Credentials::wasabiHost("us-east-2"));
    read.fromJSON(QVariantMap {{"host", "elsewhere"}}, VendorCloudian);
    QCOMPARE(read.host, QString("elsewhere"));
}

void TestObjectStorageCredentials::readDefaults()
{
    GenericS3Credentials generic = fullGeneric();
    generic.fromJSON(QVariantMap(), VendorNone);
    QVERIFY(!generic.legacyBucketSpec);
    QCOMPARE(generic.port, 0);
    QVERIFY(generic.secret.isEmpty());

    BlackPearlCredentials pearl = fullBlackPearl();
    pearl.fromJSON(QVariantMap());
    QCOMPARE(pearl.https, true);
    QCOMPARE(pearl.retryTimeoutMinutes, 60);
    QCOMPARE(pearl.port, 0);
    pearl.fromJSON(QVariantMap {{"https", QVariant()}, {"retry_timeout_minutes", QVariant()}});
    QCOMPARE(pearl.https, false);
    QCOMPARE(pearl.retryTimeoutMinutes, 0);
    QVERIFY(pearl.fromJSON(QStringLiteral("not a map")));
}

void TestObjectStorageCredentials::validity()
{
    ObjectMatrixCredentials matrix = fullObjectMatrix();
    matrix.password.clear();
    QVERIFY(matrix.isValid());
    matrix.vault.clear();
    QVERIFY(!matrix.isValid());
    BlackPearlCredentials pearl = fullBlackPearl();
    QVERIFY(pearl.isValid());
    pearl.bucket.clear();
    QVERIFY(!pearl.isValid());
    GenericS3Credentials generic = fullGeneric();
    generic.region.clear();
    generic.port = 0;
    QVERIFY(generic.isValid());
    generic.host.clear();
    QVERIFY(!generic.isValid());
    QVERIFY(fullBackBlaze().isValid());
    QVERIFY(!BackBlazeCredentials().isValid());
}

void TestObjectStorageCredentials::equality()
{
    GenericS3Credentials generic = fullGeneric();
    generic.legacyBucketSpec = false;
    QVERIFY(generic != fullGeneric());
    for (int field = 0; field < 6; ++field) {
        GenericS3Credentials changed = fullGeneric();
        QString *texts[] = {&changed.key, &changed.secret, &changed.bucket, &changed.region, &changed.host};
        if (field < 5)
            *texts[field] += 'x';
        else
            ++changed.port;
        QVERIFY(changed != fullGeneric());
    }
    BlackPearlCredentials pearl = fullBlackPearl();
    pearl.https = true;
    QVERIFY(pearl != fullBlackPearl());
    pearl = fullBlackPearl();
    pearl.retryTimeoutMinutes = 61;
    QVERIFY(pearl != fullBlackPearl());
    ObjectMatrixCredentials matrix = fullObjectMatrix();
    matrix.password += 'x';
    QVERIFY(matrix != fullObjectMatrix());
    BackBlazeCredentials blaze = fullBackBlaze();
    blaze.bucket += 'x';
    QVERIFY(blaze != fullBackBlaze());
}

void TestObjectStorageCredentials::genericDescriptors_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("pathStyle");

    QTest::newRow("none") << 0 << 7 << 0 << false;
    QTest::newRow("cloudian") << 2 << 7 << 0 << false;
    QTest::newRow("huawei") << 26 << 7 << 0 << false;
    QTest::newRow("object matrix") << 17 << 7 << 12323 << true;
    QTest::newRow("backblaze") << 22 << 7 << 443 << false;
    QTest::newRow("wasabi") << 1 << 4 << -1 << false;
}

void TestObjectStorageCredentials::genericDescriptors()
{
    QFETCH(int, vendor);
    QFETCH(int, count);
    QFETCH(int, port);
    QFETCH(bool, pathStyle);

    const MediaSpaceConfigurationData form = GenericS3Credentials::properties(MediaSpaceVendor(vendor));
    QCOMPARE(form.name, QString("Generic S3"));
    QCOMPARE(form.type, SpaceTypeGenericS3);
    QCOMPARE(int(form.vendor), vendor);
    QCOMPARE(form.properties.size(), count);
    QVERIFY(form.properties.at(1).isPassword());
    if (count == 4) {
        QCOMPARE(keys(form), (QStringList {"key", "secret", "region", "bucket"}));
        QCOMPARE(form.properties.at(2).defaultValue(), QVariant("us-east-1"));
        QCOMPARE(form.properties.at(2).optionStrings(),
            (QStringList {"ap-northeast-1", "ap-northeast-2", "eu-central-1", "us-central-1", "us-east-1", "us-east-2",
                "us-west-1"}));
        return;
    }
    QCOMPARE(keys(form), (QStringList {"key", "secret", "host", "region", "bucket", "port", "legacy_bucket_spec"}));
    QCOMPARE(form.properties.at(5).defaultValue(), QVariant(port));
    QCOMPARE(form.properties.at(6).defaultValue(), QVariant(pathStyle));
    QVERIFY(form.properties.at(3).defaultValue().isNull());
    if (vendor == 0 || vendor == 2 || vendor == 26)
        QCOMPARE(form.properties.at(2).defaultValue(), QVariant(QString("")));
}

void TestObjectStorageCredentials::descriptors()
{
    const MediaSpaceConfigurationData blaze = BackBlazeCredentials::properties();
    QCOMPARE(blaze.name, QString("BackBlaze"));
    QCOMPARE(keys(blaze), (QStringList {"account_id", "access_key", "bucket"}));
    QVERIFY(blaze.properties.at(1).isPassword());

    const MediaSpaceConfigurationData matrix = ObjectMatrixCredentials::properties();
    QCOMPARE(matrix.name, QString("Object Matrix"));
    QCOMPARE(keys(matrix), (QStringList {"host", "username", "password", "vault"}));

    const MediaSpaceConfigurationData pearl = BlackPearlCredentials::properties();
    QCOMPARE(pearl.name, QString("BlackPearl"));
    QCOMPARE(pearl.type, SpaceTypeBlackPearl);
    QCOMPARE(keys(pearl),
        (QStringList {"host", "access_key", "secret", "port", "bucket", "https", "retry_timeout_minutes"}));
    const Property &retry = pearl.properties.last();
    QCOMPARE(retry.units(), QString("minutes"));
    QCOMPARE(retry.minimum().value(), 0);
    QCOMPARE(retry.maximum().value(), 1000);
    QCOMPARE(retry.defaultValue(), QVariant(60));
    QCOMPARE(pearl.properties.at(5).defaultValue(), QVariant(true));
}

QTEST_GUILESS_MAIN(TestObjectStorageCredentials)
#include "tst_objectstoragecredentials.moc"
