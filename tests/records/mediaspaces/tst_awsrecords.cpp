/*
 * Tests the AWS records for S3 buckets and Glacier vaults together with the region and service
 * lookups they are built on. Regions and services are converted between enum values and text
 * first, then the endpoints that follow from a pair of them are counted and checked. The record
 * tests write buckets and vaults to JSON, compare them with golden files and read them back. An
 * unset region needs care throughout: as text it looks like region 1, so the JSON has to carry
 * null to keep an invalid record invalid.
 */
#include "records/mediaspaces/AwsRecords.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QTest>

using namespace Aws;

namespace {

const int MaskPasswords = 0x40;

Bucket fullBucket()
{
    // The trailing true is accelerate. equality() relies on it when it sets the flag to false to
    // make the bucket differ.
    return Bucket(QStringLiteral("rushes"),
        Credentials(QStringLiteral("AKIA1"), QStringLiteral("s3cret"), Region::EuWest2), true);
}

// Uses the Bulk tier because an absent or unknown tier reads as Standard, so a tier lost on the
// way would be noticed.
Vault fullVault()
{
    return Vault(QStringLiteral("deep"),
        GlacierCredentials(
            QStringLiteral("123456"), QStringLiteral("AKIA2"), QStringLiteral("s3cret"), Region::ApSoutheast2),
        Vault::Bulk);
}

// Collects the keys in form order, so descriptors() checks the order as well as the names.
QStringList keys(const Qorm::MediaSpaceConfigurationData &form)
{
    QStringList result;
    for (const Qorm::Property &property : form.properties)
        result << property.key();
    return result;
}

} // namespace

// The "_data" slots fill the tables of the tests they are named after, and those tests run once
// per row.
class TestAwsRecords : public QObject
{
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void regionTexts_data();
    void regionTexts();
    void unsetRegionStaysUnset();
    void services_data();
    void services();
    void endpoints_data();
    void endpoints();
    void tiers();
    void goldenJSON_data();
    void goldenJSON();
    void roundTrip();
    void maskedSecretKeepsValue();
    void readCredentials();
    void readBucket();
    void readVault_data();
    void readVault();
    void equality();
    void descriptors();
};

void TestAwsRecords::regions_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("display");

    // Region 0 has no texts of its own and shows those of region 1.
    QTest::newRow("unset") << 0 << "us-east-1"
                           << "N. Virginia";
    QTest::newRow("1") << 1 << "us-east-1"
                       << "N. Virginia";
    QTest::newRow("2") << 2 << "us-east-2"
                       << "Ohio";
    QTest::newRow("13") << 13 << "ap-northeast-3"
                        << "Osaka-Local";
    QTest::newRow("18") << 18 << "sa-east-1"
                        << "Sao Paulo";
    QTest::newRow("21") << 21 << "cn-northwest-1"
                        << "China (Ningxia)";
    QTest::newRow("26") << 26 << "eu-south-1"
                        << "Europe (Milan)";
}

void TestAwsRecords::regions()
{
    QFETCH(int, region);
    QFETCH(QString, code);
    QFETCH(QString, display);

    // The second argument chooses the text: false gives the region code, true the name shown to
    // users.
    QCOMPARE(Region::toString(Region::Type(region), false), code);
    QCOMPARE(Region::toString(Region::Type(region), true), display);
    // Since region 0 is written as "us-east-1", parsing that text can only give 1. The way through
    // text loses the difference between unset and N. Virginia.
    const int parsed = region == 0 ? 1 : region;
    // One parser accepts both the code and the display name.
    QCOMPARE(int(Region::fromString(code)), parsed);
    QCOMPARE(int(Region::fromString(display)), parsed);
}

void TestAwsRecords::regionTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("region");

    // A further name that is accepted for region 1 on input, though toString() returns a different
    // one.
    QTest::newRow("US Standard") << "US Standard" << 1;
    // Region codes are matched with their case, unlike service names, which services() shows to be
    // case-insensitive.
    QTest::newRow("capitals") << "US-EAST-1" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestAwsRecords::regionTexts()
{
    QFETCH(QString, text);
    QFETCH(int, region);

    MessageCapture capture;
    QCOMPARE(int(Region::fromString(text)), region);
    // Failing to find a region gives Unset and exactly one warning; a text that is found gives
    // none.
    QCOMPARE(capture.warnings().size(), region == 0 ? 1 : 0);

    // A separate capture, because the first may already hold a warning from the parsing above and
    // the list below must have one entry.
    MessageCapture second;
    // 27 lies just above the last region, so it gives a marker text and a warning.
    QCOMPARE(Region::toString(Region::Type(27), true), QString("invalid_region"));
    QCOMPARE(second.warnings(), QStringList {"Aws::Region::toString: unsupported region 27"});
    QCOMPARE(Region::allRegionList().size(), 26);
    // The list holds display names starting with region 1, while the map is sorted by region code,
    // which puts "af-south-1" first.
    QCOMPARE(Region::allRegionList().first(), QString("N. Virginia"));
    QCOMPARE(Region::allRegionMap().size(), 26);
    QCOMPARE(Region::allRegionMap().firstKey(), QString("af-south-1"));
}

void TestAwsRecords::unsetRegionStaysUnset()
{
    // An invalid record must not become valid by a round trip.
    Bucket bucket = fullBucket();
    bucket.credentials.region = Region::Unset;
    QVERIFY(!bucket.isValid());
    const QVariantMap map = bucket.toJSON(0).toMap();
    // Needed next to the null check, since value() returns an invalid QVariant for a missing key
    // too. The key has to be there and hold null.
    QVERIFY(map.contains("aws_region"));
    QCOMPARE(map.value("aws_region"), QVariant());

    MessageCapture capture;
    Bucket read;
    read.fromJSON(map);
    // If the region had been written as text it would read back as region 1, and the invalid
    // bucket would have become valid.
    QCOMPARE(read.credentials.region, Region::Unset);
    QVERIFY(!read.isValid());
    QVERIFY(read == bucket);
}

void TestAwsRecords::services_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("service");
    QTest::addColumn<bool>("warns");

    QTest::newRow("s3") << "s3" << 1 << false;
    QTest::newRow("S3") << "S3" << 1 << false;
    QTest::newRow("Glacier") << "Glacier" << 2 << false;
    QTest::newRow("iam") << "iam" << 3 << false;
    QTest::newRow("ssm") << "ssm" << 4 << false;
    QTest::newRow("service") << "service" << 5 << false;
    // "invalid" is a known text for value 0 and is accepted silently. An unknown name also gives
    // 0, but with a warning.
    QTest::newRow("invalid") << "invalid" << 0 << false;
    QTest::newRow("unknown") << "Lambda" << 0 << true;
}

void TestAwsRecords::services()
{
    QFETCH(QString, text);
    QFETCH(int, service);
    QFETCH(bool, warns);

    MessageCapture capture;
    QCOMPARE(int(Service::fromString(text)), service);
    // The quotes around the value are part of the message, so the row "unknown" expects the text
    // to end in "Lambda" within quotes.
    QCOMPARE(capture.warnings(),
        warns ? QStringList {QString("Aws::Service::fromString: unsupported value: \"%1\"").arg(text)} : QStringList());
    // The way back is compared only for real services, because 0 also stands for names that were
    // not recognised. Lower case is what toString() returns, whatever the case of the input.
    if (service > 0)
        QCOMPARE(Service::toString(Service::Type(service)), text.toLower());
    QCOMPARE(Service::toString(Service::Type(6)), QString("invalid"));
    // The map offers three of the five services; iam and service can be parsed but are not listed.
    // The keys come out sorted.
    QCOMPARE(Service::allServicesMap().keys(), (QStringList {"glacier", "s3", "ssm"}));
}

void TestAwsRecords::endpoints_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("service");
    QTest::addColumn<int>("count");

    for (int region = 1; region <= 26; ++region) {
        // These six regions have two S3 hosts, the others one.
        const bool pair = QList<int> {1, 2, 7, 8, 12, 13}.contains(region);
        QTest::addRow("s3 %d", region) << region << 1 << (pair ? 2 : 1);
        // Region 18 is sa-east-1, which has an S3 host but none for Glacier or ssm.
        QTest::addRow("glacier %d", region) << region << 2 << (region == 18 ? 0 : 1);
        QTest::addRow("ssm %d", region) << region << 4 << (region == 18 ? 0 : 1);
        // For iam the list is empty in each region.
        QTest::addRow("iam %d", region) << region << 3 << 0;
    }
    // 0 and 27 are the values just outside the valid range of 1 to 26, and neither may give a
    // host.
    QTest::newRow("unset") << 0 << 1 << 0;
    QTest::newRow("above") << 27 << 1 << 0;
}

void TestAwsRecords::endpoints()
{
    QFETCH(int, region);
    QFETCH(int, service);
    QFETCH(int, count);

    const QStringList hosts = Service::endPointsForService(Region::Type(region), Service::Type(service));
    QCOMPARE(hosts.size(), count);
    for (const QString &host : hosts) {
        // A host must carry its own region's code, which catches entries swapped between regions.
        // The one exception is the global S3 host, which names no region.
        QVERIFY(host.contains(Region::toString(Region::Type(region), false)) || host == "s3.amazonaws.com");
        // Tested with contains() and not as an ending, because the hosts of the Chinese regions go
        // on with ".cn" after it.
        QVERIFY(host.contains(".amazonaws.com"));
    }
    // removeDuplicates() works in place and returns how many entries it removed, so it needs a
    // copy of the const list and must return 0.
    QStringList unique = hosts;
    QCOMPARE(unique.removeDuplicates(), 0);
}

void TestAwsRecords::tiers()
{
    QCOMPARE(tierToString(Vault::Bulk), QString("bulk"));
    QCOMPARE(tierToString(Vault::Expedited), QString("expedited"));
    // 3 is no tier of the enum, and the writer answers it with "default" instead of failing.
    QCOMPARE(tierToString(Vault::RetrievalTier(3)), QString("default"));
    QCOMPARE(stringToTier("expedited"), Vault::Expedited);
    // Tier texts are matched with their case. "Bulk" is therefore unknown and falls back to
    // Standard, just like "fast".
    QCOMPARE(stringToTier("Bulk"), Vault::Standard);
    QCOMPARE(stringToTier("fast"), Vault::Standard);

    Vault vault;
    vault.retrievalTier = Vault::RetrievalTier(3);
    // Two texts exist for a tier. This one is meant for display, starts with a capital and is null
    // for a value outside the enum, while the JSON holds "default" in that case.
    QVERIFY(vault.getRetrievalTierAsString().isNull());
    QCOMPARE(vault.toJSON(0).toMap().value("retrieval_tier").toString(), QString("default"));
    vault.retrievalTier = Vault::Expedited;
    QCOMPARE(vault.getRetrievalTierAsString(), QString("Expedited"));
}

void TestAwsRecords::goldenJSON_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("masked");

    // Two kinds, default or full, plain or masked, make eight rows.
    for (const char *name : {"bucket", "vault"}) {
        for (bool full : {false, true}) {
            for (bool masked : {false, true}) {
                QTest::addRow("%s %s%s", name, full ? "full" : "default", masked ? " masked" : "")
                    << QString::fromLatin1(name) << full << masked;
            }
        }
    }
}

void TestAwsRecords::goldenJSON()
{
    QFETCH(QString, kind);
    QFETCH(bool, full);
    QFETCH(bool, masked);

    const int flags = masked ? MaskPasswords : 0;
    const QVariant json = kind == "bucket" ? (full ? fullBucket() : Bucket()).toJSON(flags)
                                           : (full ? fullVault() : Vault()).toJSON(flags);
    // The row "vault default masked" reads vault-default-masked.json.
    QCOMPARE_GOLDEN(json,
        QStringLiteral("records/mediaspaces/golden/%1-%2%3.json")
            .arg(kind, full ? "full" : "default", masked ? "-masked" : ""));
}

void TestAwsRecords::roundTrip()
{
    Bucket bucket;
    // The target starts out default constructed, so what equality finds in it has come from the
    // JSON.
    QVERIFY(bucket.fromJSON(fullBucket().toJSON(0)));
    QVERIFY(bucket == fullBucket());
    QVERIFY(bucket.isValid());
    Vault vault;
    QVERIFY(vault.fromJSON(fullVault().toJSON(0)));
    QVERIFY(vault == fullVault());
    QVERIFY(vault.isValid());
}

void TestAwsRecords::maskedSecretKeepsValue()
{
    Bucket bucket = fullBucket();
    // The target already holds the secret, and the stars must leave it alone. A default
    // constructed bucket would have no value to keep.
    bucket.fromJSON(fullBucket().toJSON(MaskPasswords));
    QCOMPARE(bucket.credentials.secretKey, QString("s3cret"));
    Vault vault = fullVault();
    vault.fromJSON(fullVault().toJSON(MaskPasswords));
    QCOMPARE(vault.credentials.secretKey, QString("s3cret"));
    // The vault is also compared as a whole, so the other fields have to pass through masked JSON
    // unchanged.
    QVERIFY(vault == fullVault());
}

void TestAwsRecords::readCredentials()
{
    MessageCapture capture;
    Credentials credentials;
    // Without a region the credentials stay invalid even though both keys are present. The missing
    // text is parsed as an empty one, which explains the single warning with empty quotes.
    credentials.fromJSON(QVariantMap {{"aws_access_key_id", "A"}, {"aws_secret_key_id", "B"}});
    QCOMPARE(credentials.region, Region::Unset);
    QVERIFY(!credentials.isValid());
    QCOMPARE(capture.warnings(), QStringList {"Aws::Region::fromString: unsupported region \"\""});
    // A missing service reads as S3.
    QCOMPARE(credentials.service(), Service::S3);

    // Read into the same object on purpose: the access key "A" from before has to be cleared
    // because this map does not have it. The region is given by its display name, which JSON may
    // use as well.
    credentials.fromJSON(QVariantMap {{"aws_region", "Ohio"}, {"aws_service", "glacier"}});
    QCOMPARE(credentials.service(), Service::Glacier);
    QCOMPARE(credentials.region, Region::UsEast2);
    QCOMPARE(credentials.accessKeyId, QString());

    GlacierCredentials glacier;
    // The service in the JSON is ignored here, because Glacier credentials are fixed to Glacier.
    glacier.fromJSON(QVariantMap {{"aws_service", "s3"}, {"aws_region", "us-east-1"}});
    QCOMPARE(glacier.service(), Service::Glacier);
}

void TestAwsRecords::readBucket()
{
    MessageCapture capture;
    Bucket bucket;
    // The access key stands both at the top level and under "credentials", and the nested one has
    // to win.
    bucket.fromJSON(QVariantMap {{"bucket_name", "b"}, {"aws_access_key_id", "top"},
        {"credentials",
            QVariantMap {{"aws_access_key_id", "nested"}, {"aws_secret_key_id", "s"}, {"aws_region", "eu-west-1"}}}});
    QCOMPARE(bucket.credentials.accessKeyId, QString("nested"));
    QCOMPARE(bucket.credentials.region, Region::EuWest1);
    QVERIFY(bucket.isValid());
    QCOMPARE(bucket.accelerate, false);
}

void TestAwsRecords::readVault_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("tier");

    // A true accelerate overrules the tier text: "bulk" reads as 2 with it and as 0 when it is
    // false.
    QTest::newRow("bulk accelerated") << QVariantMap {{"retrieval_tier", "bulk"}, {"accelerate", true}} << 2;
    QTest::newRow("bulk") << QVariantMap {{"retrieval_tier", "bulk"}, {"accelerate", false}} << 0;
    QTest::newRow("unknown tier") << QVariantMap {{"retrieval_tier", "fast"}} << 1;
    QTest::newRow("absent") << QVariantMap() << 1;
}

void TestAwsRecords::readVault()
{
    QFETCH(QVariantMap, map);
    QFETCH(int, tier);

    MessageCapture capture;
    // The vault starts with the Bulk tier, value 0, so the 1 expected for an empty map shows that
    // a missing tier is reset and not kept.
    Vault vault = fullVault();
    vault.fromJSON(map);
    QCOMPARE(int(vault.retrievalTier), tier);
}

void TestAwsRecords::equality()
{
    MessageCapture capture;
    // The service is changed by way of the JSON: one entry of a full bucket's map is replaced and
    // the map read into a new bucket, so the service alone differs.
    QVariantMap serviceChanged = fullBucket().toJSON(0).toMap();
    serviceChanged["aws_service"] = "ssm";
    Bucket differentService;
    differentService.fromJSON(serviceChanged);
    QVERIFY(differentService != fullBucket());

    Bucket changed = fullBucket();
    changed.accelerate = false;
    QVERIFY(changed != fullBucket());
    // Reset to the full bucket before each change, so that no earlier difference can make the next
    // check pass.
    changed = fullBucket();
    changed.name += 'x';
    QVERIFY(changed != fullBucket());
    changed = fullBucket();
    changed.credentials.region = Region::EuWest3;
    QVERIFY(changed != fullBucket());

    Vault vault = fullVault();
    vault.retrievalTier = Vault::Standard;
    QVERIFY(vault != fullVault());
    vault = fullVault();
    vault.credentials.accountNumber += 'x';
    QVERIFY(vault != fullVault());
}

void TestAwsRecords::descriptors()
{
    const Qorm::MediaSpaceConfigurationData bucket = Bucket::properties();
    QCOMPARE(bucket.name, QString("Amazon S3"));
    QCOMPARE(bucket.type, Qorm::SpaceTypeS3);
    QCOMPARE(keys(bucket),
        (QStringList {"bucket_name", "aws_access_key_id", "aws_secret_key_id", "aws_region", "accelerate"}));
    QVERIFY(bucket.properties.at(2).isPassword());
    // The default is the region code, not the name shown to the user.
    QCOMPARE(bucket.properties.at(3).defaultValue(), QVariant("us-east-1"));
    // One option per region, the same 26 that allRegionList() gives.
    QCOMPARE(bucket.properties.at(3).optionStrings().size(), 26);
    QCOMPARE(bucket.properties.at(4).defaultValue(), QVariant(false));

    const Qorm::MediaSpaceConfigurationData vault = Vault::properties();
    QCOMPARE(vault.name, QString("Amazon Glacier"));
    QCOMPARE(vault.type, Qorm::SpaceTypeGlacier);
    QCOMPARE(keys(vault),
        (QStringList {"vault_name", "aws_account_number", "aws_access_key_id", "aws_secret_key_id", "aws_region",
            "retrieval_tier"}));
    // The default is the lower case text used in the JSON, while the user strings below start with
    // a capital. stringToTier() would not recognise the capitalised form, so the two lists must
    // not be mixed up.
    QCOMPARE(vault.properties.last().defaultValue(), QVariant("standard"));
    QCOMPARE(vault.properties.last().optionUserStrings(), (QStringList {"Bulk", "Expedited", "Standard"}));
    // The same three fields appear in this order inside both the bucket's and the vault's form.
    QCOMPARE(keys(Credentials::properties()), (QStringList {"aws_access_key_id", "aws_secret_key_id", "aws_region"}));
}

QTEST_GUILESS_MAIN(TestAwsRecords)
#include "tst_awsrecords.moc"
