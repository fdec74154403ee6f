/*
 * Checks that one object holding the credentials of many storage kinds picks the right record for
 * a space type when it writes JSON, reads JSON or describes its form. The tables run over the
 * numeric space types 0 to 24, and filled() supplies records with recognisable values to write,
 * mask and read back. The form tests compare names, property counts and warnings, first by type
 * alone and then by type and vendor. The last test masks secrets in plain maps. Where a log
 * message is part of the result, a MessageCapture has to exist before the call being tested.
 */
#include "records/mediaspaces/AllCredentials.h"

#include "MessageCapture.h"

#include <QTest>

using namespace Qorm;

namespace {

// Flag bit for toJSON() that puts stars in place of secrets, while flags of 0 write them in clear.
// It is passed as a plain int, so it must stay equal to the bit toJSON() looks for.
const int MaskPasswords = 0x40;

// Every record filled, each with a secret where the kind has one.
AllCredentials filled()
{
    AllCredentials all;
    all.velmorant.username = "vu";
    all.velmorant.password = "v-secret";
    all.smb.share = "media";
    all.smb.password = "smb-secret";
    all.nfs.share = "/export";
    all.isis.workspace = "news";
    all.isis.password = "isis-secret";
    all.s3.name = "bucket";
    all.s3.credentials.secretKey = "s3-secret";
    all.glacier.name = "vault";
    all.glacier.credentials.secretKey = "glacier-secret";
    all.flashNet.group = "tape";
    all.sdna.projectName = "dna";
    all.sdna.authKey = "dna-secret";
    all.genericS3.bucket = "generic";
    // zrtSharesSmb() passes this same region text to wasabiHost(), so the two have to change
    // together.
    all.genericS3.region = "eu-1";
    all.genericS3.secret = "generic-secret";
    all.objectMatrix.vault = "om";
    all.objectMatrix.password = "om-secret";
    all.xenData.shareName = "xen";
    all.xenData.password = "xen-secret";
    all.blackPearl.bucket = "bp";
    all.blackPearl.secret = "bp-secret";
    all.archiware.clientName = "client";
    all.archiware.password = "aw-secret";
    all.azureSmb.share = "azure";
    all.azureSmb.password = "az-secret";
    all.backBlaze.bucket = "b2";
    all.backBlaze.accessKey = "b2-secret";
    all.genericSan.path = "/san";
    all.massStore.storageLocation = "loc";
    all.massStore.password = "ms-secret";
    all.harmonic.share = "grid";
    all.harmonic.password = "hm-secret";
    all.storIqOne.apiKey = "sq-secret";
    return all;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot named like a test plus "_data"
// fills that test's table first, and the test then runs once per row, so the two names must keep
// matching.
class TestAllCredentials : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void zrtSharesSmb();
    void typeDescriptors_data();
    void typeDescriptors();
    void vendorDescriptors_data();
    void vendorDescriptors();
    void maskPassword_data();
    void maskPassword();
};

void TestAllCredentials::dispatch_data()
{
    // The space type travels as an int and is cast in the test, so the enum needs no meta type and
    // the rows pin its numeric values.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key"); // a key the selected record writes; empty: null JSON
    QTest::addColumn<QString>("secret"); // the selected record's secret key, if any

    // Types 0, 5, 10, 20 and 24 have an empty key because they select no record, and dispatch()
    // takes its short branch for them.
    QTest::newRow("0") << 0 << ""
                       << "";
    QTest::newRow("1") << 1 << "structure_type"
                       << "password";
    QTest::newRow("2") << 2 << "smb_share"
                       << "smb_pass";
    QTest::newRow("3") << 3 << "nfs_share"
                       << "";
    QTest::newRow("4") << 4 << "isis_workspace"
                       << "isis_pass";
    QTest::newRow("5") << 5 << ""
                       << "";
    QTest::newRow("6") << 6 << "bucket_name"
                       << "aws_secret_key_id";
    QTest::newRow("7") << 7 << "vault_name"
                       << "aws_secret_key_id";
    QTest::newRow("8") << 8 << "flashnet_group"
                       << "";
    // Type 9 expects the keys of type 2, since both are served by the smb record.
    QTest::newRow("9") << 9 << "smb_share"
                       << "smb_pass";
    QTest::newRow("10") << 10 << ""
                        << "";
    QTest::newRow("11") << 11 << "project_name"
                        << "auth_key";
    QTest::newRow("12") << 12 << "legacy_bucket_spec"
                        << "secret";
    QTest::newRow("13") << 13 << "vault"
                        << "password";
    QTest::newRow("14") << 14 << "share_name"
                        << "password";
    QTest::newRow("15") << 15 << "retry_timeout_minutes"
                        << "secret";
    QTest::newRow("16") << 16 << "client_name"
                        << "password";
    QTest::newRow("17") << 17 << "share"
                        << "password";
    QTest::newRow("18") << 18 << "account_id"
                        << "access_key";
    // filled() sets only the path of this record, so the row also shows that a letter left unset
    // still gets its key in the JSON.
    QTest::newRow("19") << 19 << "windows_letter"
                        << "";
    QTest::newRow("20") << 20 << ""
                        << "";
    QTest::newRow("21") << 21 << "massstore_storage_location"
                        << "massstore_pass";
    QTest::newRow("22") << 22 << "share"
                        << "password";
    QTest::newRow("23") << 23 << "apikey"
                        << "password";
    QTest::newRow("24") << 24 << ""
                        << "";
}

void TestAllCredentials::dispatch()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, secret);

    const auto spaceType = MediaSpaceType(type);
    const AllCredentials all = filled();
    // Written without flags, so the secrets are in clear and this value can serve as the reference
    // for both round trips below.
    const QVariant json = all.toJSON(spaceType, VendorNone, 0);
    if (key.isEmpty()) {
        QVERIFY(json.isNull());
        // Reading for a type without a record still reports success but must change nothing. The
        // Velmorant record is the probe because it has a "password" key too: if the map reached
        // it, "v-secret" would become "x" and the comparison would fail.
        AllCredentials read = filled();
        QVERIFY(read.fromJSON(QVariantMap {{"password", "x"}}, spaceType, VendorNone));
        QCOMPARE(read.toJSON(SpaceTypeVelmorant, VendorNone, 0), filled().toJSON(SpaceTypeVelmorant, VendorNone, 0));
        return;
    }
    QVERIFY(json.toMap().contains(key));

    // Reading the record's own JSON into fresh credentials gives the same JSON back.
    AllCredentials read;
    QVERIFY(read.fromJSON(json, spaceType, VendorNone));
    QCOMPARE(read.toJSON(spaceType, VendorNone, 0), json);

    if (!secret.isEmpty()) {
        const QVariantMap masked = all.toJSON(spaceType, VendorNone, MaskPasswords).toMap();
        // Together the two checks ask for at least five stars and nothing else: "******" passes,
        // while "*****x" leaves one character after the stars are removed and fails.
        QVERIFY(masked.value(secret).toString().startsWith("*****"));
        QVERIFY(!masked.value(secret).toString().remove('*').size());
        // The masked JSON read back keeps every secret.
        AllCredentials edited = filled();
        // Stars must be recognised and skipped on reading. If they were stored as a value, the
        // clear JSON written next would hold them and differ from the reference.
        edited.fromJSON(masked, spaceType, VendorNone);
        QCOMPARE(edited.toJSON(spaceType, VendorNone, 0), json);
    }
}

void TestAllCredentials::zrtSharesSmb()
{
    AllCredentials all = filled();
    QCOMPARE(all.toJSON(SpaceTypeZrt, VendorNone, 0), all.toJSON(SpaceTypeSmb, VendorNone, 0));
    // A read for type Zrt has to land in the smb member, so the share changes from "media" to
    // "zrt" there.
    all.fromJSON(QVariantMap {{"smb_share", "zrt"}}, SpaceTypeZrt, VendorNone);
    QCOMPARE(all.smb.share, QString("zrt"));
    // Only generic S3 looks at the vendor.
    QCOMPARE(all.toJSON(SpaceTypeGenericS3, VendorWasabi, 0).toMap().value("host").toString(),
        GenericS3Credentials::wasabiHost("eu-1"));
    // The vendor must make no difference here, although SMB forms do vary by vendor, as
    // vendorDescriptors() shows.
    QCOMPARE(all.toJSON(SpaceTypeSmb, VendorSynology, 0), all.toJSON(SpaceTypeSmb, VendorNone, 0));
}

void TestAllCredentials::typeDescriptors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("formType");
    QTest::addColumn<bool>("userCreatable");
    QTest::addColumn<int>("count"); // descriptors
    QTest::addColumn<bool>("warns");

    // Types 0 and 24 give an empty form and a warning. Type 20 gives the same empty form silently,
    // so a missing form alone does not decide whether a warning is logged.
    QTest::newRow("0") << 0 << "" << 0 << true << 0 << true;
    QTest::newRow("1") << 1 << "Velmorant" << 1 << true << 8 << false;
    QTest::newRow("2") << 2 << "SMB" << 2 << true << 8 << false;
    QTest::newRow("3") << 3 << "NFS" << 3 << true << 2 << false;
    QTest::newRow("4") << 4 << "Avid" << 4 << true << 5 << false;
    // The one type in the table that users may not create. It has a name but no properties, as
    // does type 10, which users may create.
    QTest::newRow("5") << 5 << "Local Directory" << 5 << false << 0 << false;
    QTest::newRow("6") << 6 << "Amazon S3" << 6 << true << 5 << false;
    QTest::newRow("7") << 7 << "Amazon Glacier" << 7 << true << 6 << false;
    QTest::newRow("8") << 8 << "Masstech FlashNet" << 8 << true << 4 << false;
    // The form has the name and the eight properties of SMB but carries its own type, 9 and not 2.
    QTest::newRow("9") << 9 << "SMB" << 9 << true << 8 << false;
    QTest::newRow("10") << 10 << "Quantum Stornext" << 10 << true << 0 << false;
    QTest::newRow("11") << 11 << "StorageDNA" << 11 << true << 3 << false;
    QTest::newRow("12") << 12 << "Generic S3" << 12 << true << 7 << false;
    QTest::newRow("13") << 13 << "Object Matrix" << 13 << true << 4 << false;
    QTest::newRow("14") << 14 << "XenData" << 14 << true << 5 << false;
    QTest::newRow("15") << 15 << "BlackPearl" << 15 << true << 7 << false;
    QTest::newRow("16") << 16 << "Archiware" << 16 << true << 5 << false;
    QTest::newRow("17") << 17 << "Azure Files" << 17 << true << 4 << false;
    QTest::newRow("18") << 18 << "BackBlaze" << 18 << true << 3 << false;
    QTest::newRow("19") << 19 << "Generic SAN" << 19 << true << 2 << false;
    QTest::newRow("20") << 20 << "" << 0 << true << 0 << false;
    QTest::newRow("21") << 21 << "Masstech MassStore" << 21 << true << 5 << false;
    QTest::newRow("22") << 22 << "Harmonic MediaGrid" << 22 << true << 4 << false;
    QTest::newRow("23") << 23 << "Intellique StorIQ One" << 23 << true << 5 << false;
    QTest::newRow("24") << 24 << "" << 0 << true << 0 << true;
}

void TestAllCredentials::typeDescriptors()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(int, formType);
    QFETCH(bool, userCreatable);
    QFETCH(int, count);
    QFETCH(bool, warns);

    MessageCapture capture;
    const MediaSpaceConfigurationData form = AllCredentials::properties(MediaSpaceType(type));
    QCOMPARE(form.name, name);
    QCOMPARE(int(form.type), formType);
    QCOMPARE(form.userCreatable, userCreatable);
    QCOMPARE(form.properties.size(), count);
    QCOMPARE(form.vendor, VendorNone);
    // The inner quotes belong to the message. For rows that do not warn the list is empty, so its
    // size doubles as the expected number of messages.
    const QStringList expected = warns
        ? QStringList {"MediaSpaceHandler::propsForSpaceType: missing props for type: \"unknown\""}
        : QStringList();
    // Counting by prefix catches any further message of this origin, while the check below
    // compares the whole text.
    QCOMPARE(capture.count(QtWarningMsg, "MediaSpaceHandler::"), expected.size());
    // The guard is needed because first() must not be called on an empty list.
    if (warns)
        QVERIFY(capture.warnings().contains(expected.first()));
}

void TestAllCredentials::vendorDescriptors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");

    QTest::newRow("smb none") << 2 << 0 << "SMB" << 8;
    QTest::newRow("synology") << 2 << 5 << "Synology (SMB)" << 8;
    QTest::newRow("qnap") << 2 << 6 << "QNAP (SMB)" << 8;
    // Wasabi's form has four properties, against seven for Huawei and for type 12 without a
    // vendor.
    QTest::newRow("wasabi") << 12 << 1 << "Wasabi (Generic S3)" << 4;
    QTest::newRow("huawei") << 12 << 26 << "Huawei (Generic S3)" << 7;
    // A vendor that does not fit the type gives an empty form and a warning. Type 9 shares the smb
    // record but not its vendor forms: vendor 5 works with type 2 and fails with type 9.
    QTest::newRow("own with vendor") << 1 << 10 << "" << 0;
    QTest::newRow("zrt with vendor") << 9 << 5 << "" << 0;
}

void TestAllCredentials::vendorDescriptors()
{
    QFETCH(int, type);
    QFETCH(int, vendor);
    QFETCH(QString, name);
    QFETCH(int, count);

    MessageCapture capture;
    const MediaSpaceConfigurationData form = AllCredentials::properties(MediaSpaceType(type), MediaSpaceVendor(vendor));
    QCOMPARE(form.name, name);
    QCOMPARE(form.properties.size(), count);
    QCOMPARE(capture.count(QtWarningMsg, "MediaSpaceHandler::propsForSpaceType: missing props for type and vendor:"),
        name.isEmpty() ? 1 : 0);
    if (name.isEmpty()) {
        // The refused form does not even keep the type that was asked for.
        QCOMPARE(form.type, SpaceTypeUnknown);
        return;
    }
    QCOMPARE(int(form.vendor), vendor);
    // The properties are found by position, so adding or moving one in the SMB form means changing
    // the indexes here. Synology differs at position 6 and QNAP at position 4.
    if (vendor == 5)
        QCOMPARE(form.properties.at(6).defaultValue(), QVariant("ntlm"));
    if (vendor == 6)
        QCOMPARE(form.properties.at(4).defaultValue(), QVariant("2.0"));
}

void TestAllCredentials::maskPassword_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<bool>("masked");

    // Empty, null and already starred values stay as they are. The five stars do not grow to the
    // six that masking writes, so nothing counts as changed and the result is false.
    QTest::newRow("empty and masked") << QVariantMap {{"password", ""}, {"secret", "*****"}, {"apikey", QVariant()}}
                                      << QVariantMap {{"password", ""}, {"secret", "*****"}, {"apikey", QVariant()}}
                                      << false;
    QTest::newRow("smb_pass") << QVariantMap {{"smb_pass", "pw"}, {"smb_user", "u"}}
                              << QVariantMap {{"smb_pass", "******"}, {"smb_user", "u"}} << true;
    // One rule for secret names, the log masking's: case does not count, and the flat keys of
    // every storage kind are secrets.
    QTest::newRow("other case") << QVariantMap {{"Password", "pw"}} << QVariantMap {{"Password", "******"}} << true;
    // The second entry of each map, "share", is no secret and has to come through unchanged.
    for (const char *key : {"aws_access_key", "access_key", "isis_pass", "massstore_pass", "token"})
        QTest::addRow("flat key %s", key)
            << QVariantMap {{key, "pw"}, {"share", "s"}} << QVariantMap {{key, "******"}, {"share", "s"}} << true;
    // A media space's map holds its secrets under "credentials".
    QTest::newRow("nested map") << QVariantMap {{"name", "Space"},
        {"credentials", QVariantMap {{"smb_pass", "pw"}, {"smb_host", "h"}}}}
                                << QVariantMap {{"name", "Space"},
                                       {"credentials", QVariantMap {{"smb_pass", "******"}, {"smb_host", "h"}}}}
                                << true;
    // The secret sits below a list, a map and another map, so masking must descend through both
    // containers. The 3 is a list item that is not a map and must survive in its place.
    QTest::newRow("list of maps")
        << QVariantMap {{"spaces", QVariantList {QVariantMap {{"credentials", QVariantMap {{"auth_key", "k"}}}}, 3}}}
        << QVariantMap {{"spaces",
               QVariantList {QVariantMap {{"credentials", QVariantMap {{"auth_key", "******"}}}}, 3}}}
        << true;
    // Descending into a nested map is not enough to return true; a value must have been replaced.
    QTest::newRow("nested without secrets") << QVariantMap {{"credentials", QVariantMap {{"smb_host", "h"}}}}
                                            << QVariantMap {{"credentials", QVariantMap {{"smb_host", "h"}}}} << false;
}

void TestAllCredentials::maskPassword()
{
    QFETCH(QVariantMap, map);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, masked);

    MessageCapture capture;
    // The map is changed in place and the result tells whether anything was replaced. QFETCH made
    // a local copy, so the table's row stays intact.
    QCOMPARE(AllCredentials::maskPassword(map), masked);
    QCOMPARE(map, expected);
    // One message per replaced value. A count of 1 holds because no row has more than one secret
    // to mask; a row with two would need its own count.
    QCOMPARE(capture.count(QtWarningMsg, "Hiding password, key ="), masked ? 1 : 0);
    // The message may name the key but not the value, which is "pw" in the flat and nested rows.
    QVERIFY(!capture.mentions("pw"));
}

// Runs the slots without a GUI application. The moc file has to be included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAllCredentials)
#include "tst_allcredentials.moc"
