#include "records/mediaspaces/SMBCredentials.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QTest>

#include <functional>

using namespace Qorm;

namespace {

const int MaskPasswords = 0x40;

SMBCredentials fullSmb()
{
    SMBCredentials smb;
    smb.host = QHostAddress(QStringLiteral("192.168.1.20"));
    smb.share = QStringLiteral("media");
    smb.username = QStringLiteral("editor");
    smb.password = QStringLiteral("s3cret");
    smb.noUnixExtensions = true;
    smb.version = QStringLiteral("3.0");
    smb.securityMode = QStringLiteral("ntlmssp");
    smb.domain = QStringLiteral("STUDIO");
    return smb;
}

IsisCredentials fullIsis()
{
    IsisCredentials isis;
    isis.virtualName = QStringLiteral("nexis1");
    isis.workspace = QStringLiteral("news");
    isis.username = QStringLiteral("editor");
    isis.password = QStringLiteral("s3cret");
    isis.address = QHostAddress(QStringLiteral("10.1.0.4"));
    return isis;
}

FlashNetCredentials fullFlashNet()
{
    FlashNetCredentials flashNet;
    flashNet.host = QStringLiteral("10.2.0.1");
    flashNet.caller = QStringLiteral("Ingest");
    flashNet.group = QStringLiteral("tape");
    flashNet.port = 12000;
    return flashNet;
}

SdnaCredentials fullSdna()
{
    SdnaCredentials sdna;
    sdna.host = QStringLiteral("10.3.0.2");
    sdna.projectName = QStringLiteral("Archive");
    sdna.authKey = QStringLiteral("k3y");
    return sdna;
}

// One kind seen through the common form, so that one table covers all four.
struct Kind
{
    std::function<QVariant(bool full, int flags)> write;
    // Reads the JSON into a full record; whether it then equals a full record.
    std::function<bool(const QVariant &json)> readsBackToFull;
    std::function<QVariant(const QVariant &json)> readIntoFull;
};

template<typename Credentials, typename Write>
Kind kind(Credentials (*full)(), Write write)
{
    Kind result;
    result.write = [full, write](bool filled, int flags) { return write(filled ? full() : Credentials(), flags); };
    result.readsBackToFull = [full](const QVariant &json) {
        Credentials read = full();
        read.fromJSON(json);
        return read == full();
    };
    result.readIntoFull = [full, write](const QVariant &json) {
        Credentials read = full();
        read.fromJSON(json);
        return write(read, 0);
    };
    return result;
}

Kind kindNamed(const QString &name)
{
    if (name == "smb")
        return kind(fullSmb, [](const SMBCredentials &c, int flags) { return c.toJSON(flags); });
    if (name == "isis")
        return kind(fullIsis, [](const IsisCredentials &c, int flags) { return c.toJSON(flags); });
    if (name == "flashnet")
        return kind(fullFlashNet, [](const FlashNetCredentials &c, int) { return c.toJSON(); });
    return kind(fullSdna, [](const SdnaCredentials &c, int flags) { return c.toJSON(flags); });
}

} // namespace

class TestShareCredentials : public QObject
{
    Q_OBJECT

private slots:
    void goldenJSON_data();
    void goldenJSON();
    void roundTrip_data();
    void roundTrip();
    void valueStyle_data();
    void valueStyle();
    void smbChoices_data();
    void smbChoices();
    void smbOlderKeys();
    void smbHostName();
    void flashNetOlderKeys();
    void equality();
    void sdnaValidity_data();
    void sdnaValidity();
    void smbDescriptors_data();
    void smbDescriptors();
    void descriptors();
};

void TestShareCredentials::goldenJSON_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("masked");

    for (const char *name : {"smb", "isis", "flashnet", "sdna"}) {
        for (bool full : {false, true}) {
            for (bool masked : {false, true}) {
                QTest::addRow("%s %s%s", name, full ? "full" : "default", masked ? " masked" : "")
                    << QString::fromLatin1(name) << full << masked;
            }
        }
    }
}

void TestShareCredentials::goldenJSON()
{
    QFETCH(QString, kind);
    QFETCH(bool, full);
    QFETCH(bool, masked);

    const QString fixture = QStringLiteral("records/mediaspaces/golden/%1-%2%3.json")
                                .arg(kind, full ? "full" : "default", masked ? "-masked" : "");
    QCOMPARE_GOLDEN(kindNamed(kind).write(full, masked ? MaskPasswords : 0), fixture);
}

void TestShareCredentials::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *name : {"smb", "isis", "flashnet", "sdna"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestShareCredentials::roundTrip()
{
    QFETCH(QString, kind);
    const Kind credentials = kindNamed(kind);
    QVERIFY(credentials.readsBackToFull(credentials.write(true, 0)));
    // The masked form that a display shows and an editor sends back keeps the secret.
    QVERIFY(credentials.readsBackToFull(credentials.write(true, MaskPasswords)));
}

void TestShareCredentials::valueStyle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("partial");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("smb") << "smb" << QVariantMap {{"smb_share", "other"}}
                         << QVariantMap {{"smb_host", QVariant()}, {"smb_share", "other"}, {"smb_user", QVariant()},
                                {"smb_pass", QVariant()}, {"smb_nounix", false}, {"smb_version", "default"},
                                {"smb_sec", "default"}, {"smb_domain", QVariant()}};
    QTest::newRow("isis") << "isis" << QVariantMap {{"isis_workspace", "sport"}}
                          << QVariantMap {{"isis_host", QVariant()}, {"isis_workspace", "sport"},
                                 {"isis_user", QVariant()}, {"isis_pass", QVariant()}, {"isis_ip", QVariant()}};
    // An absent caller keeps the one held.
    QTest::newRow("flashnet") << "flashnet" << QVariantMap {{"flashnet_port", "x"}}
                              << QVariantMap {{"flashnet_host", QVariant()}, {"flashnet_caller", "Ingest"},
                                     {"flashnet_group", QVariant()}, {"flashnet_port", 0}};
    QTest::newRow("sdna") << "sdna" << QVariantMap {{"project_name", 7}}
                          << QVariantMap {
                                 {"dna_eveolution_host", QVariant()}, {"project_name", "7"}, {"auth_key", QVariant()}};
}

void TestShareCredentials::valueStyle()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, partial);
    QFETCH(QVariantMap, expected);

    QCOMPARE(kindNamed(kind).readIntoFull(partial).toMap(), expected);
}

void TestShareCredentials::smbChoices_data()
{
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("present");

    QTest::newRow("default") << QVariant("default") << "default" << false;
    QTest::newRow("empty") << QVariant("") << "default" << false;
    QTest::newRow("null") << QVariant() << "default" << false;
    QTest::newRow("capital Default") << QVariant("Default") << "Default" << true;
    QTest::newRow("version") << QVariant("2.1") << "2.1" << true;
}

void TestShareCredentials::smbChoices()
{
    QFETCH(QVariant, read);
    QFETCH(QString, written);
    QFETCH(bool, present);

    SMBCredentials smb = fullSmb();
    smb.fromJSON(QVariantMap {{"smb_version", read}, {"smb_sec", read}});
    QCOMPARE(smb.version.isPresent(), present);
    QCOMPARE(smb.securityMode.isPresent(), present);
    const QVariantMap map = smb.toJSON(0).toMap();
    QCOMPARE(map.value("smb_version").toString(), written);
    QCOMPARE(map.value("smb_sec").toString(), written);
}

void TestShareCredentials::smbOlderKeys()
{
    SMBCredentials smb = fullSmb();
    smb.fromJSON(QVariantMap {{"cifs_host", "10.9.9.9"}, {"cifs_share", "old"}, {"smb_share", "ignored"},
        {"smb_nounix", false}, {"smb_domain", "IGNORED"}});
    QCOMPARE(smb.host, QHostAddress("10.9.9.9"));
    QCOMPARE(smb.share, QString("old"));
    QCOMPARE(smb.username, QString());
    QCOMPARE(smb.password, QString());
    QCOMPARE(smb.noUnixExtensions, true);
    QCOMPARE(smb.version.value(), QString("3.0"));
    QCOMPARE(smb.securityMode.value(), QString("ntlmssp"));
    QCOMPARE(smb.domain, QString("STUDIO"));

    // A masked older password keeps the secret too.
    SMBCredentials masked = fullSmb();
    masked.fromJSON(QVariantMap {{"cifs_host", "10.9.9.9"}, {"cifs_pass", "******"}});
    QCOMPARE(masked.password, QString("s3cret"));
}

void TestShareCredentials::smbHostName()
{
    MessageCapture capture;
    SMBCredentials smb;
    smb.fromJSON(QVariantMap {{"smb_host", "fileserver.local"}});
    QVERIFY(smb.host.isNull());
    QCOMPARE(smb.toJSON(0).toMap().value("smb_host"), QVariant());
    QVERIFY(capture.all().isEmpty());
}

void TestShareCredentials::flashNetOlderKeys()
{
    FlashNetCredentials flashNet;
    flashNet.fromJSON(QVariantMap {
        {"sgl_host", "10.0.0.1"}, {"sgl_port", 9000}, {"flashnet_caller", "ignored"}, {"flashnet_group", "ignored"}});
    QCOMPARE(flashNet.host, QString("10.0.0.1"));
    QCOMPARE(flashNet.port, 9000);
    QCOMPARE(flashNet.caller, QString("Velmorant Qorm"));
    QCOMPARE(flashNet.group, QString());
}

void TestShareCredentials::equality()
{
    const QList<std::function<void(SMBCredentials &)>> smbChanges {
        [](SMBCredentials &c) { c.host = QHostAddress("10.0.0.1"); },
        [](SMBCredentials &c) { c.share += 'x'; },
        [](SMBCredentials &c) { c.username += 'x'; },
        [](SMBCredentials &c) { c.password += 'x'; },
        [](SMBCredentials &c) { c.noUnixExtensions = false; },
        [](SMBCredentials &c) { c.version = QStringLiteral("2.0"); },
        [](SMBCredentials &c) { c.securityMode.clear(); },
        [](SMBCredentials &c) { c.domain += 'x'; },
    };
    for (const auto &change : smbChanges) {
        SMBCredentials changed = fullSmb();
        change(changed);
        QVERIFY(changed != fullSmb());
    }
    const QList<std::function<void(IsisCredentials &)>> isisChanges {
        [](IsisCredentials &c) { c.virtualName += 'x'; },
        [](IsisCredentials &c) { c.address = QHostAddress("10.0.0.1"); },
        [](IsisCredentials &c) { c.workspace += 'x'; },
        [](IsisCredentials &c) { c.username += 'x'; },
        [](IsisCredentials &c) { c.password += 'x'; },
    };
    for (const auto &change : isisChanges) {
        IsisCredentials changed = fullIsis();
        change(changed);
        QVERIFY(changed != fullIsis());
    }
    const QList<std::function<void(FlashNetCredentials &)>> flashNetChanges {
        [](FlashNetCredentials &c) { c.host += 'x'; },
        [](FlashNetCredentials &c) { c.group += 'x'; },
        [](FlashNetCredentials &c) { c.caller += 'x'; },
        [](FlashNetCredentials &c) { ++c.port; },
    };
    for (const auto &change : flashNetChanges) {
        FlashNetCredentials changed = fullFlashNet();
        change(changed);
        QVERIFY(changed != fullFlashNet());
    }
    const QList<std::function<void(SdnaCredentials &)>> sdnaChanges {
        [](SdnaCredentials &c) { c.projectName += 'x'; },
        [](SdnaCredentials &c) { c.host += 'x'; },
        [](SdnaCredentials &c) { c.authKey += 'x'; },
    };
    for (const auto &change : sdnaChanges) {
        SdnaCredentials changed = fullSdna();
        change(changed);
        QVERIFY(changed != fullSdna());
    }
    QVERIFY(fullSmb() == fullSmb());
    QVERIFY(IsisCredentials() == IsisCredentials());
}

void TestShareCredentials::sdnaValidity_data()
{
    QTest::addColumn<int>("emptied");
    QTest::newRow("none") << -1;
    QTest::newRow("host") << 0;
    QTest::newRow("project") << 1;
    QTest::newRow("key") << 2;
}

void TestShareCredentials::sdnaValidity()
{
    QFETCH(int, emptied);
    SdnaCredentials sdna = fullSdna();
    if (emptied == 0)
        sdna.host.clear();
    if (emptied == 1)
        sdna.projectName.clear();
    if (emptied == 2)
        sdna.authKey.clear();
    QCOMPARE(sdna.isValid(), emptied < 0);
}

void TestShareCredentials::smbDescriptors_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("security");

    QTest::newRow("none") << 0 << "default"
                          << "default";
    QTest::newRow("qnap") << 6 << "2.0"
                          << "default";
    QTest::newRow("synology") << 5 << "default"
                              << "ntlm";
    QTest::newRow("isilon") << 3 << "default"
                            << "default";
}

void TestShareCredentials::smbDescriptors()
{
    QFETCH(int, vendor);
    QFETCH(QString, version);
    QFETCH(QString, security);

    const MediaSpaceConfigurationData form = SMBCredentials::properties(MediaSpaceVendor(vendor));
    QCOMPARE(form.name, QString("SMB"));
    QCOMPARE(form.type, SpaceTypeSmb);
    QCOMPARE(int(form.vendor), vendor);
    QStringList keys;
    for (const Property &property : form.properties)
        keys << property.key();
    QCOMPARE(keys,
        (QStringList {
            "smb_host", "smb_share", "smb_user", "smb_pass", "smb_version", "smb_nounix", "smb_sec", "smb_domain"}));
    QCOMPARE(form.properties.at(4).defaultValue().toString(), version);
    QCOMPARE(form.properties.at(6).defaultValue().toString(), security);
    QVERIFY(form.properties.at(3).isPassword());
    QVERIFY(form.properties.at(0).defaultValue().isNull());
    QCOMPARE(form.properties.at(7).defaultValue(), QVariant(QString("")));
    QVERIFY(!form.properties.at(7).defaultValue().toString().isNull());
    QCOMPARE(
        form.properties.at(4).optionStrings(), (QStringList {"1.0", "2.0", "2.1", "3.0", "3.0.2", "3.1.1", "default"}));
    QCOMPARE(form.properties.at(6).optionStrings(), (QStringList {"default", "none", "ntlm", "ntlmssp"}));
    QCOMPARE(form.properties.at(5).valueType(), QVariant::Bool);
}

void TestShareCredentials::descriptors()
{
    const auto keys = [](const MediaSpaceConfigurationData &form) {
        QStringList result;
        for (const Property &property : form.properties)
            result << property.key();
        return result;
    };
    const MediaSpaceConfigurationData isis = IsisCredentials::properties();
    QCOMPARE(isis.name, QString("Avid"));
    QCOMPARE(keys(isis), (QStringList {"isis_host", "isis_ip", "isis_workspace", "isis_user", "isis_pass"}));
    QVERIFY(isis.properties.at(4).isPassword());

    const MediaSpaceConfigurationData flashNet = FlashNetCredentials::properties();
    QCOMPARE(flashNet.name, QString("Masstech FlashNet"));
    QCOMPARE(keys(flashNet), (QStringList {"flashnet_host", "flashnet_caller", "flashnet_port", "flashnet_group"}));
    QCOMPARE(flashNet.properties.at(1).defaultValue(), QVariant("Velmorant Qorm"));
    QCOMPARE(flashNet.properties.at(2).defaultValue(), QVariant(11000));
    QCOMPARE(flashNet.properties.at(2).valueType(), QVariant::Int);

    const MediaSpaceConfigurationData sdna = SdnaCredentials::properties();
    QCOMPARE(sdna.name, QString("StorageDNA"));
    QCOMPARE(sdna.type, SpaceTypeStorageDna);
    QCOMPARE(keys(sdna), (QStringList {"dna_eveolution_host", "project_name", "auth_key"}));
    // The authorization key is a secret and is entered masked.
    QVERIFY(sdna.properties.at(2).isPassword());
}

QTEST_GUILESS_MAIN(TestShareCredentials)
#include "tst_sharecredentials.moc"
