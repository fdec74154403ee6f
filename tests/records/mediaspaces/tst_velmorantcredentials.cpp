/*
 * Checks how Velmorant credentials are written to JSON, read back, compared and described as
 * editable properties. Most tests start from full(), change or read a few fields and compare the
 * whole object with operator==, so that operator carries much of the weight and has a test of its
 * own for single fields. The reading tests pin down what an absent key, an empty value, a masked
 * password or two competing keys do to an object that already holds values. Written output is
 * compared with golden files or with short literal JSON.
 */
#include "records/mediaspaces/CredentialsForm.h"
#include "records/mediaspaces/VelmorantCredentials.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

// Flag bits for toJSON(); they are combined with | and 0 asks for the complete, unmasked form.
const int MaskPasswords = 0x40;
const int Summary = 0x2000;

// Gives nearly every field a value that differs from a new object, so a lost field shows up in a
// comparison. The SMB share, the servers and the bucket stay empty, and tests that need them add
// them. The golden files for the full form depend on these values, so a change here means a change
// there.
VelmorantCredentials full()
{
    VelmorantCredentials credentials;
    credentials.username = QStringLiteral("editor");
    credentials.password = QStringLiteral("s3cret");
    credentials.zrtShare = QStringLiteral("projects");
    credentials.zrtPath = QStringLiteral("/zrt/projects");
    credentials.zrtAddress = QHostAddress(QStringLiteral("10.0.0.7"));
    credentials.structureType = QStringLiteral("managed");
    credentials.quotaInGB = 2048;
    credentials.zdw = true;
    credentials.maintenanceMode = true;
    credentials.linkedBucketName = QStringLiteral("rushes");
    credentials.linkedBucketRegion = QStringLiteral("us-east-2");
    credentials.linkedBucketReadRole = QStringLiteral("arn:ro");
    credentials.linkedBucketReadWriteRole = QStringLiteral("arn:rw");
    credentials.linkedBucketNotificationRole = QStringLiteral("arn:notify");
    credentials.linkedBucketLocalPath = QStringLiteral("media");
    credentials.linkedBucketPrefix = QStringLiteral("day1/");
    credentials.linkedBucketFromList = QStringLiteral("id:42");
    return credentials;
}

Util::ServerInfo server(const QString &address)
{
    return Util::ServerInfo(QHostAddress(address));
}

// Sets the host, type and location together, because a bucket with just a type counts as invalid
// and is not written. The host is the part tests vary to tell buckets apart.
Velmorant::BitBucket bucket(const QString &host)
{
    Velmorant::BitBucket result;
    result.setHostName(host);
    result.setType(QStringLiteral("zrt"));
    result.setLocation(QStringLiteral("/media"));
    return result;
}

} // namespace

class TestVelmorantCredentials : public QObject
{
    Q_OBJECT

private slots:
    void goldenJSON_data();
    void goldenJSON();
    void summary();
    void roundTrip();
    void maskedSecretKeepsValue_data();
    void maskedSecretKeepsValue();
    void readEmptyMap();
    void readServers();
    void readBucket();
    void quota_data();
    void quota();
    void host();
    void existingBucket_data();
    void existingBucket();
    void fieldEquality_data();
    void fieldEquality();
    void descriptors();
};

void TestVelmorantCredentials::goldenJSON_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    // The same full() object is written twice, plain and masked, so the two fixtures show what the
    // mask flag changes.
    QTest::newRow("default") << false << 0 << "velmorant-default.json";
    QTest::newRow("full") << true << 0 << "velmorant-full.json";
    QTest::newRow("full masked") << true << MaskPasswords << "velmorant-full-masked.json";
}

void TestVelmorantCredentials::goldenJSON()
{
    QFETCH(bool, filled);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    const VelmorantCredentials credentials = filled ? full() : VelmorantCredentials();
    QCOMPARE_GOLDEN(credentials.toJSON(flags), "records/mediaspaces/golden/" + fixture);
}

void TestVelmorantCredentials::summary()
{
    // Even with nothing set, the summary writes the user name and the password, as null; other
    // empty fields are left out.
    QCOMPARE_JSON(
        VelmorantCredentials().toJSON(Summary), QJsonObject({{"username", QJsonValue()}, {"password", QJsonValue()}}));
    // An empty password is masked too, so a display never tells whether one is set.
    QCOMPARE_JSON(VelmorantCredentials().toJSON(Summary | MaskPasswords),
        QJsonObject({{"username", QJsonValue()}, {"password", "******"}}));

    // full() has neither a share nor servers, so both are added here to make the SMB keys appear.
    VelmorantCredentials shares = full();
    shares.smbShare = QStringLiteral("media");
    shares.servers << server("10.0.0.1") << server("10.0.0.2");
    const QVariantMap map = shares.toJSON(Summary).toMap();
    // Quota, structure type and bucket link are set in full() but do not belong to the summary.
    // The keys are in alphabetical order because QVariantMap sorts them.
    QCOMPARE(map.keys(),
        (QStringList {
            "password", "smb_server", "smb_servers", "smb_share", "username", "zrt_ip", "zrt_path", "zrt_share"}));
    QCOMPARE(map.value("smb_servers").toList().size(), 2);
    // The single key repeats the first entry of the list.
    QCOMPARE(map.value("smb_server"), server("10.0.0.1").toJSON());

    // Servers without a share are not written.
    VelmorantCredentials noShare;
    noShare.servers << server("10.0.0.1");
    QVERIFY(!noShare.toJSON(0).toMap().contains("smb_server"));
}

void TestVelmorantCredentials::roundTrip()
{
    // Adds the three fields that full() leaves empty, so the round trip covers them too.
    VelmorantCredentials written = full();
    written.smbShare = QStringLiteral("media");
    written.servers << server("10.0.0.1") << server("10.0.0.2");
    written.bucketAndSite.setBucket(bucket(QStringLiteral("srv1")));

    VelmorantCredentials read;
    // Flag 0 matters here: a masked password would be skipped on reading and the new object would
    // keep its empty one.
    QVERIFY(read.fromJSON(written.toJSON(0)));
    QVERIFY(read == written);
}

void TestVelmorantCredentials::maskedSecretKeepsValue_data()
{
    QTest::addColumn<QVariant>("password");
    QTest::addColumn<QString>("expected");

    // A value made of stars alone, here with one, five or six of them, means "unchanged" and keeps
    // the stored password. One ordinary character is enough to make it a real password, as "pa**"
    // shows.
    QTest::newRow("six-character mask") << QVariant("******") << "s3cret";
    QTest::newRow("five-character mask") << QVariant("*****") << "s3cret";
    QTest::newRow("single star") << QVariant("*") << "s3cret";
    QTest::newRow("star inside a password") << QVariant("pa**") << "pa**";
    QTest::newRow("new password") << QVariant("other") << "other";
    QTest::newRow("empty") << QVariant("") << "";
    // A key that is present with a null value clears the password, whereas an absent key keeps it,
    // as readEmptyMap() shows.
    QTest::newRow("null") << QVariant() << "";
}

void TestVelmorantCredentials::maskedSecretKeepsValue()
{
    QFETCH(QVariant, password);
    QFETCH(QString, expected);

    VelmorantCredentials credentials = full();
    QVERIFY(credentials.fromJSON(QVariantMap {{"password", password}}));
    QCOMPARE(credentials.password, expected);

    // What a display shows and an editor sends back changes nothing.
    if (Credentials::isMaskedSecret(password.toString())) {
        // Runs for the rows that are masks. The display form holds stars in place of "s3cret", and
        // reading it back over a full object must leave all fields equal.
        VelmorantCredentials edited = full();
        QVERIFY(edited.fromJSON(full().toJSON(MaskPasswords)));
        QVERIFY(edited == full());
    }
}

void TestVelmorantCredentials::readEmptyMap()
{
    // Starts from a filled object, because on a new one a kept field and a reset field would look
    // the same.
    VelmorantCredentials credentials = full();
    credentials.smbShare = QStringLiteral("media");
    QVERIFY(credentials.fromJSON(QVariantMap()));

    VelmorantCredentials expected = full();
    expected.smbShare = QStringLiteral("media");
    // Absent keys are treated in two ways. The maintenance mode and the linked bucket fields fall
    // back to their empty state, while the others keep their value: the quota stays 2048 and zdw
    // stays true, but maintenanceMode goes from true to false. A caller sending a partial map
    // therefore clears the bucket link.
    expected.maintenanceMode = false;
    expected.linkedBucketName.clear();
    expected.linkedBucketRegion.clear();
    expected.linkedBucketReadRole.clear();
    expected.linkedBucketReadWriteRole.clear();
    expected.linkedBucketNotificationRole.clear();
    expected.linkedBucketLocalPath.clear();
    expected.linkedBucketPrefix.clear();
    expected.linkedBucketFromList.clear();
    QVERIFY(credentials == expected);
    // A string converts to an empty map, so it has the same effect as one and still reports
    // success.
    QVERIFY(credentials.fromJSON(QStringLiteral("not a map")));
    QVERIFY(credentials == expected);
}

void TestVelmorantCredentials::readServers()
{
    const QVariantMap one {{"smb_share", "media"}, {"smb_server", server("10.0.0.1").toJSON()}};
    VelmorantCredentials credentials;
    // A server that is not in the map, to show that reading drops it and does not append to it.
    credentials.servers << server("10.0.0.7");
    // Reading replaces the servers: read twice, the list stays one long.
    credentials.fromJSON(one);
    credentials.fromJSON(one);
    QCOMPARE(credentials.servers, QList<Util::ServerInfo> {server("10.0.0.1")});

    QVariantMap emptyList = one;
    emptyList.remove("smb_server");
    // An empty list does not clear the servers; the one read before stays.
    emptyList.insert("smb_servers", QVariantList());
    credentials.fromJSON(emptyList);
    QCOMPARE(credentials.servers, QList<Util::ServerInfo> {server("10.0.0.1")});

    VelmorantCredentials noShare;
    // Without a share the server entry is ignored, in line with writing, which leaves out servers
    // that have no share.
    noShare.fromJSON(QVariantMap {{"smb_server", server("10.0.0.1").toJSON()}});
    QVERIFY(noShare.servers.isEmpty());

    credentials.fromJSON(QVariantMap {{"smb_share", "media"}, {"smb_server", server("10.0.0.9").toJSON()},
        {"smb_servers", QVariantList {server("10.0.0.3").toJSON()}}});
    QCOMPARE(credentials.servers, QList<Util::ServerInfo> {server("10.0.0.3")});

    // The helper also takes a single server map and returns it as a list of one.
    QCOMPARE(serverInfoListFromJSON(server("10.0.0.4").toJSON()), QList<Util::ServerInfo> {server("10.0.0.4")});
}

void TestVelmorantCredentials::readBucket()
{
    Qorm::SiteData site;
    site.setUuid(QUuid("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}"));
    // The label is what later shows that the site survived a change of bucket.
    site.setLabel(QStringLiteral("London"));
    VelmorantCredentials credentials;
    credentials.bucketAndSite = Velmorant::BitBucketAndSite(site, bucket(QStringLiteral("srv1")));

    // A bare bucket replaces the bucket and keeps the site.
    credentials.fromJSON(QVariantMap {{"bitbucket", bucket(QStringLiteral("srv2")).toJSON()}});
    QCOMPARE(credentials.bucketAndSite.bucket(), bucket(QStringLiteral("srv2")));
    QCOMPARE(credentials.bucketAndSite.site().label(), QString("London"));

    // With both keys the hash is ignored.
    const Velmorant::BitBucketAndSite other(site, bucket(QStringLiteral("srv3")));
    // The hash stands for srv3 and the plain bucket for srv4, so the result tells which key was
    // used.
    credentials.fromJSON(
        QVariantMap {{"bitbucket", bucket(QStringLiteral("srv4")).toJSON()}, {"bitbucket_hash", other.hash()}});
    QCOMPARE(credentials.bucketAndSite.bucket(), bucket(QStringLiteral("srv4")));
    // Read alone, the hash gives back the complete bucket, so it is an encoding that can be
    // reversed and not a one-way digest.
    credentials.fromJSON(QVariantMap {{"bitbucket_hash", other.hash()}});
    QCOMPARE(credentials.bucketAndSite.bucket(), bucket(QStringLiteral("srv3")));

    // An invalid bucket stays as read; only the debug line tells.
    MessageCapture capture;
    // The type alone does not make a valid bucket, but the read still replaces the earlier one.
    credentials.fromJSON(QVariantMap {{"bitbucket", QVariantMap {{"type", "zrt"}}}});
    QVERIFY(!credentials.bucketAndSite.bucket().isValid());
    QCOMPARE(capture.debugs().size(), 1);
    // The debug line holds the bucket as JSON text, with a space after the colon.
    QVERIFY(capture.debugs().first().contains("\"type\": \"zrt\""));
    // An invalid bucket is left out when writing, so it does not travel any further.
    QVERIFY(!credentials.toJSON(0).toMap().contains("bitbucket"));
}

void TestVelmorantCredentials::quota_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<int>("gigabytes");

    // Three times 2^29 is 1.5 times 2^30 bytes, which rounds down to 1. One byte less than 2^30
    // gives 0. The cast comes before the shift because 2048 << 30 does not fit in 32 bits.
    QTest::newRow("one and a half") << (quint64(3) << 29) << 1;
    QTest::newRow("below one") << quint64((1 << 30) - 1) << 0;
    QTest::newRow("two terabytes") << (quint64(2048) << 30) << 2048;
}

void TestVelmorantCredentials::quota()
{
    QFETCH(quint64, bytes);
    QFETCH(int, gigabytes);

    VelmorantCredentials credentials;
    // A new object starts with a quota of 100 GB, where one GB is 2^30 bytes.
    QCOMPARE(credentials.quotaInBytes(), qint64(100) << 30);
    credentials.setQuotaInBytes(bytes);
    QCOMPARE(credentials.quotaInGB, gigabytes);
    // The way back starts from whole gigabytes, so the remainder is lost: 1.5 GB set comes back as
    // 1 GB.
    QCOMPARE(credentials.quotaInBytes(), qint64(gigabytes) << 30);
}

void TestVelmorantCredentials::host()
{
    VelmorantCredentials credentials;
    QVERIFY(credentials.host().isNull());
    // A server may exist without an address; the host is then null, the same as with no server at
    // all.
    credentials.servers << Util::ServerInfo(Util::NetworkInterface(QHostAddress()));
    QVERIFY(credentials.host().isNull());
    // Put in front because host() goes by the first server. That is also why the order of the
    // servers counts in a comparison.
    credentials.servers.prepend(server("10.0.0.5"));
    QCOMPARE(credentials.host(), QHostAddress("10.0.0.5"));
}

void TestVelmorantCredentials::existingBucket_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");

    // Two values mean that nothing is chosen: the empty string and the fixed text "id:invalid".
    QTest::newRow("empty") << "" << false;
    QTest::newRow("invalid id") << "id:invalid" << false;
    QTest::newRow("chosen") << "id:42" << true;
}

void TestVelmorantCredentials::existingBucket()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);

    VelmorantCredentials credentials;
    credentials.linkedBucketFromList = id;
    QCOMPARE(credentials.hasValidExistingBucketSelection(), valid);
}

void TestVelmorantCredentials::fieldEquality_data()
{
    QTest::addColumn<QString>("field");
    // Each name selects one branch in fieldEquality(). A name without a branch there would leave
    // both objects equal and fail the test. A new member in the credentials needs a name here and
    // a branch there, or the comparison could miss it unnoticed.
    for (const char *field : {"username", "password", "smbShare", "serverOrder", "zrtShare", "zrtPath", "zrtAddress",
             "structureType", "quota", "bucket", "linkedBucketName", "linkedBucketRegion", "readRole", "readWriteRole",
             "notificationRole", "localPath", "prefix", "fromList", "zdw", "maintenance"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

void TestVelmorantCredentials::fieldEquality()
{
    QFETCH(QString, field);

    VelmorantCredentials base = full();
    // Two different servers are needed so that swapping them makes a difference.
    base.servers << server("10.0.0.1") << server("10.0.0.2");
    // A copy, so that exactly one field differs after the chain below. Qt containers detach on
    // writing, so base keeps its own server order.
    VelmorantCredentials changed = base;
    if (field == "username")
        changed.username += 'x';
    else if (field == "password")
        changed.password += 'x';
    else if (field == "smbShare")
        changed.smbShare += 'x';
    else if (field == "serverOrder")
        std::swap(changed.servers[0], changed.servers[1]);
    else if (field == "zrtShare")
        changed.zrtShare += 'x';
    else if (field == "zrtPath")
        changed.zrtPath += 'x';
    else if (field == "zrtAddress")
        changed.zrtAddress = QHostAddress("10.0.0.8");
    else if (field == "structureType")
        changed.structureType += 'x';
    else if (field == "quota")
        ++changed.quotaInGB;
    else if (field == "bucket")
        changed.bucketAndSite.setBucket(bucket(QStringLiteral("srv9")));
    else if (field == "linkedBucketName")
        changed.linkedBucketName += 'x';
    else if (field == "linkedBucketRegion")
        changed.linkedBucketRegion += 'x';
    else if (field == "readRole")
        changed.linkedBucketReadRole += 'x';
    else if (field == "readWriteRole")
        changed.linkedBucketReadWriteRole += 'x';
    else if (field == "notificationRole")
        changed.linkedBucketNotificationRole += 'x';
    else if (field == "localPath")
        changed.linkedBucketLocalPath += 'x';
    else if (field == "prefix")
        changed.linkedBucketPrefix += 'x';
    else if (field == "fromList")
        changed.linkedBucketFromList += 'x';
    else if (field == "zdw")
        changed.zdw = !changed.zdw;
    else if (field == "maintenance")
        changed.maintenanceMode = !changed.maintenanceMode;
    // Guards against an operator that finds every pair different, which the next check alone would
    // accept.
    QVERIFY(base == base);
    QVERIFY(base != changed);
}

void TestVelmorantCredentials::descriptors()
{
    const MediaSpaceConfigurationData configuration = VelmorantCredentials::properties();
    QCOMPARE(configuration.name, QString("Velmorant"));
    QCOMPARE(configuration.type, SpaceTypeVelmorant);
    QCOMPARE(configuration.vendor, VendorNone);
    QVERIFY(configuration.userCreatable);

    QStringList keys;
    for (const Property &property : configuration.properties)
        keys << property.key();
    // The order is part of the check, because the lines below reach the properties by index.
    QCOMPARE(keys,
        (QStringList {"structure_type", "quota_in_gb", "linked_bucket_name", "linked_bucket_region",
            "linked_bucket_access_role_ro", "linked_bucket_access_role_rw", "linked_bucket_access_role_notification",
            "linked_bucket_prefix"}));
    const Property &structure = configuration.properties.at(0);
    QCOMPARE(structure.name(), QString("Space Type"));
    QCOMPARE(structure.defaultValue(), QVariant("unmanaged"));
    // Stored values and the texts shown to users are parallel lists: index 0 pairs "avidstyle"
    // with "AvidStyle". A new option has to go into both at the same place.
    QCOMPARE(structure.optionStrings(), (QStringList {"avidstyle", "managed", "unmanaged"}));
    QCOMPARE(structure.optionUserStrings(), (QStringList {"AvidStyle", "Managed", "Unmanaged"}));
    const Property &quota = configuration.properties.at(1);
    QCOMPARE(quota.valueType(), QVariant::Int);
    // The same 100 a new object starts with, as quota() checks.
    QCOMPARE(quota.defaultValue(), QVariant(100));
    QCOMPARE(quota.units(), QString("GB"));
    // Indexes 2 to 6 run from the bucket name to the notification role. These are the settings for
    // creating a link and can be written once. The prefix at 7 is in another group and is checked
    // separately below.
    for (int index = 2; index < 7; ++index) {
        QCOMPARE(configuration.properties.at(index).group(), QString("Create New Bucket Link"));
        QCOMPARE(configuration.properties.at(index).writeOnce().value(), true);
    }
    const Property &prefix = configuration.properties.at(7);
    QCOMPARE(prefix.name(), QString("Bucket Folder"));
    QCOMPARE(prefix.group(), QString("Linked Bucket"));
    QVERIFY(prefix.description().startsWith("Prefix of objects from the bucket"));
    QCOMPARE(configuration.properties.at(3).description(),
        QString("Region code of the bucket. For example, for AWS US East region this is 'us-east-2'"));
}

QTEST_GUILESS_MAIN(TestVelmorantCredentials)
#include "tst_velmorantcredentials.moc"
