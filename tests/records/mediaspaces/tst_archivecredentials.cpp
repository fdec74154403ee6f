/*
 * Tests eight storage credentials records, mostly through one common form. kindNamed() turns a
 * row's name into a Kind, a set of functions that hides the record's C++ type, so the golden file
 * and round trip tests need no code per record. The remaining tests cover rules that differ
 * between records, such as what a missing key does or whether a password is required. They start
 * from the full...() builders, which return a fresh record on each call, and usually change one
 * field before comparing.
 */
#include "records/mediaspaces/ArchiveCredentials.h"

#include "GoldenJson.h"

#include <QTest>

#include <functional>

using namespace Qorm;

namespace {

// Given to toJSON() to star out secrets; the results are compared with the golden files whose
// names end in "-masked".
const int MaskPasswords = 0x40;

// These values also stand in xendata-full.json, so changing one means changing the golden file.
// The port differs from the form's default of 3466, so a default slipping in would be noticed. The
// other builders are tied to their golden files in the same way.
XenDataCredentials fullXenData()
{
    XenDataCredentials c;
    c.username = "xu";
    c.password = "s3cret";
    c.shareName = "arch";
    c.host = "10.6.0.1";
    c.port = 4000;
    return c;
}

ArchiwareCredentials fullArchiware()
{
    ArchiwareCredentials c;
    c.username = "au";
    c.password = "s3cret";
    c.host = "10.7.0.1";
    c.archivePlanId = "10001";
    c.clientName = "qorm";
    return c;
}

StorIQOneCredentials fullStorIQOne()
{
    StorIQOneCredentials c;
    c.username = "su";
    c.password = "s3cret";
    c.host = "10.8.0.1";
    c.apiKey = "k3y";
    // Neither 0 nor the form's default of 1, so a lost pool cannot pass for a kept one.
    c.pool = 3;
    return c;
}

MassStoreCredentials fullMassStore()
{
    MassStoreCredentials c;
    c.host = "10.9.0.1";
    // Deliberately unlike 16888, the port of a default constructed record.
    c.port = 17000;
    c.storageLocation = "loc";
    c.username = "mu";
    c.password = "s3cret";
    return c;
}

NFSCredentials fullNfs()
{
    NFSCredentials c;
    c.share = "/export/media";
    // QHostAddress holds a numeric address and resolves no names, hence the dotted form.
    c.host = QHostAddress("10.10.0.1");
    return c;
}

GenericSANCredentials fullGenericSan()
{
    GenericSANCredentials c;
    c.path = "/san/media";
    // windowsLetter() expects this letter to survive when the JSON brings none.
    c.windowsLetter = 'S';
    return c;
}

AzureSMBCredentials fullAzure()
{
    AzureSMBCredentials c;
    c.username = "zu";
    c.password = "s3cret";
    c.host = "acct.file.core.windows.net";
    c.share = "media";
    return c;
}

HarmonicMediaGridCredentials fullHarmonic()
{
    HarmonicMediaGridCredentials c;
    c.username = "hu";
    c.password = "s3cret";
    c.host = "10.11.0.1";
    c.share = "grid";
    return c;
}

// One kind seen through the common form.
struct Kind
{
    // Writes the builder's record when full is true and a default constructed one otherwise.
    // Records without secrets ignore the flags.
    std::function<QVariant(bool full, int flags)> write;
    // Reads the JSON over a full record and tells whether it is still equal to one. Starting full
    // matters for masked JSON, where the secret can only come from the record itself.
    std::function<bool(const QVariant &json)> readsBackToFull;
    // Reads the JSON into a default constructed record and tells whether it still equals the
    // default.
    std::function<bool(const QVariant &json)> readsBackToDefault;
};

// Both arguments must name the same Credentials type for deduction to work. The writer has to
// arrive as a std::function already, since a bare lambda would not match the parameter's template
// form; withFlags() and withoutFlags() exist to return one.
template<typename Credentials>
Kind kind(Credentials (*full)(), std::function<QVariant(const Credentials &, int)> write)
{
    // The lambdas capture by value because the Kind lives on after this call has returned and its
    // parameters are gone.
    return {[full, write](bool filled, int flags) { return write(filled ? full() : Credentials(), flags); },
        [full](const QVariant &json) {
            Credentials read = full();
            read.fromJSON(json);
            return read == full();
        },
        [](const QVariant &json) {
            Credentials read;
            read.fromJSON(json);
            return read == Credentials();
        }};
}

template<typename Credentials>
std::function<QVariant(const Credentials &, int)> withFlags()
{
    return [](const Credentials &c, int flags) { return c.toJSON(flags); };
}

// For records whose toJSON() takes no flags. The int is accepted and dropped, so the masked and
// the plain golden file of such a record must hold the same JSON.
template<typename Credentials>
std::function<QVariant(const Credentials &, int)> withoutFlags()
{
    return [](const Credentials &c, int) { return c.toJSON(); };
}

Kind kindNamed(const QString &name)
{
    if (name == "xendata")
        return kind(fullXenData, withFlags<XenDataCredentials>());
    if (name == "archiware")
        return kind(fullArchiware, withFlags<ArchiwareCredentials>());
    if (name == "storiqone")
        return kind(fullStorIQOne, withFlags<StorIQOneCredentials>());
    if (name == "massstore")
        return kind(fullMassStore, withFlags<MassStoreCredentials>());
    if (name == "nfs")
        return kind(fullNfs, withoutFlags<NFSCredentials>());
    if (name == "genericsan")
        return kind(fullGenericSan, withoutFlags<GenericSANCredentials>());
    if (name == "azuresmb")
        return kind(fullAzure, withFlags<AzureSMBCredentials>());
    // Serves "harmonic" and also any name without a branch above, so a name added to kindNames
    // needs its own branch here.
    return kind(fullHarmonic, withFlags<HarmonicMediaGridCredentials>());
}

// Each name is used three times: to choose the record in kindNamed(), as part of the row name, and
// as the start of the golden file name.
const char *const kindNames[]
    = {"xendata", "archiware", "storiqone", "massstore", "nfs", "genericsan", "azuresmb", "harmonic"};

// Keeps the order of the form, so comparisons with this list pin the order of the fields as well
// as their keys.
QStringList keys(const MediaSpaceConfigurationData &form)
{
    QStringList result;
    for (const Property &property : form.properties)
        result << property.key();
    return result;
}

} // namespace

// Each test with a "_data" slot runs once per row of that table; the others run once.
class TestArchiveCredentials : public QObject
{
    Q_OBJECT

private slots:
    void goldenJSON_data();
    void goldenJSON();
    void roundTrip_data();
    void roundTrip();
    void portsReadAsZero();
    void pool_data();
    void pool();
    void nfsHost_data();
    void nfsHost();
    void windowsLetter_data();
    void windowsLetter();
    void sanPath_data();
    void sanPath();
    void passwordOptional();
    void equality();
    void descriptors();
};

void TestArchiveCredentials::goldenJSON_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("masked");
    for (const char *name : kindNames) {
        // Eight names, each default or full and each plain or masked, make 32 rows.
        for (bool full : {false, true}) {
            for (bool masked : {false, true})
                QTest::addRow("%s %s%s", name, full ? "full" : "default", masked ? " masked" : "")
                    << QString::fromLatin1(name) << full << masked;
        }
    }
}

void TestArchiveCredentials::goldenJSON()
{
    QFETCH(QString, kind);
    QFETCH(bool, full);
    QFETCH(bool, masked);
    // The row "xendata full masked" is compared with
    // records/mediaspaces/golden/xendata-full-masked.json.
    QCOMPARE_GOLDEN(kindNamed(kind).write(full, masked ? MaskPasswords : 0),
        QStringLiteral("records/mediaspaces/golden/%1-%2%3.json")
            .arg(kind, full ? "full" : "default", masked ? "-masked" : ""));
}

void TestArchiveCredentials::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *name : kindNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestArchiveCredentials::roundTrip()
{
    QFETCH(QString, kind);
    const Kind credentials = kindNamed(kind);
    QVERIFY(credentials.readsBackToFull(credentials.write(true, 0)));
    // The stars must not replace the "s3cret" the record already holds, or it would no longer
    // equal the full one.
    QVERIFY(credentials.readsBackToFull(credentials.write(true, MaskPasswords)));
    // An unfilled record must stay unfilled: values written for unset fields may not come back as
    // something else.
    QVERIFY(credentials.readsBackToDefault(credentials.write(false, 0)));
}

void TestArchiveCredentials::portsReadAsZero()
{
    XenDataCredentials xen = fullXenData();
    // The map leaves out only the port. The record held 4000, so the 0 below shows that a missing
    // port neither keeps the old value nor falls back to the form's 3466.
    xen.fromJSON(QVariantMap {{"username", "u"}, {"password", "p"}, {"host", "h"}, {"share_name", "s"}});
    QCOMPARE(xen.port, 0);
    QVERIFY(!xen.isValid());
    MassStoreCredentials mass;
    // A new record starts with a usable port, but reading an empty map replaces it with 0. The
    // constructor's default is therefore no default for reading.
    QCOMPARE(mass.port, 16888);
    mass.fromJSON(QVariantMap());
    QCOMPARE(mass.port, 0);
}

void TestArchiveCredentials::pool_data()
{
    QTest::addColumn<int>("pool");
    QTest::addColumn<bool>("valid");

    // Zero is a real pool number; only the negative row is invalid.
    QTest::newRow("zero") << 0 << true;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("minus one") << -1 << false;
}

void TestArchiveCredentials::pool()
{
    QFETCH(int, pool);
    QFETCH(bool, valid);

    StorIQOneCredentials written = fullStorIQOne();
    written.pool = pool;
    QCOMPARE(written.isValid(), valid);
    const QVariantMap map = written.toJSON(0).toMap();
    // The value is written as it stands, even -1, so the reader can see that it was invalid.
    QCOMPARE(map.value("pool"), QVariant(pool));
    // The round trip keeps an invalid pool invalid.
    StorIQOneCredentials read;
    read.fromJSON(map);
    QCOMPARE(read.pool, pool);
    QCOMPARE(read.isValid(), valid);
}

void TestArchiveCredentials::nfsHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("dotted") << "192.168.4.7" << true;
    // A name cannot be held as a numeric address, so the record becomes invalid and its host is
    // not written back as text.
    QTest::newRow("host name") << "nas.local" << false;
    QTest::newRow("empty") << "" << false;
}

void TestArchiveCredentials::nfsHost()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    NFSCredentials nfs;
    nfs.fromJSON(QVariantMap {{"nfs_share", "/export"}, {"nfs_host", text}});
    QCOMPARE(nfs.isValid(), valid);
    QCOMPARE(nfs.toJSON().toMap().value("nfs_host"), valid ? QVariant(text) : QVariant());
}

void TestArchiveCredentials::windowsLetter_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("letter");

    // Only the first character counts, so "XY" reads as X.
    QTest::newRow("two characters") << QVariantMap {{"windows_letter", "XY"}} << "X";
    // An empty, null or absent letter keeps the S of the full record. This is unlike the ports,
    // which drop to 0 when their key is absent.
    QTest::newRow("empty") << QVariantMap {{"windows_letter", ""}} << "S";
    QTest::newRow("null") << QVariantMap {{"windows_letter", QVariant()}} << "S";
    QTest::newRow("absent") << QVariantMap() << "S";
}

void TestArchiveCredentials::windowsLetter()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, letter);

    GenericSANCredentials san = fullGenericSan();
    san.fromJSON(map);
    QCOMPARE(QString(san.windowsLetter), letter);
}

void TestArchiveCredentials::sanPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");

    // A valid path starts with a slash and has no backslash; the root alone is enough.
    QTest::newRow("absolute") << "/mnt/san" << true;
    QTest::newRow("root") << "/" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative") << "mnt/san" << false;
    QTest::newRow("backslash") << "/mnt\\san" << false;
}

void TestArchiveCredentials::sanPath()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);

    GenericSANCredentials san;
    san.path = path;
    QCOMPARE(san.isValid(), valid);
    // Holds for the invalid rows too: osPath() hands the path back unchanged and leaves the
    // judgement to isValid().
    QCOMPARE(san.osPath(), path);
}

void TestArchiveCredentials::passwordOptional()
{
    ArchiwareCredentials archiware = fullArchiware();
    archiware.password.clear();
    QVERIFY(archiware.isValid());
    AzureSMBCredentials azure = fullAzure();
    azure.password.clear();
    QVERIFY(azure.isValid());
    HarmonicMediaGridCredentials harmonic = fullHarmonic();
    harmonic.password.clear();
    QVERIFY(harmonic.isValid());
    XenDataCredentials xen = fullXenData();
    // Checked before the password is cleared, so the failure that follows can only come from the
    // missing password. Of the five records here, XenData is the one that requires it.
    QVERIFY(xen.isValid());
    xen.password.clear();
    QVERIFY(!xen.isValid());
    StorIQOneCredentials stor = fullStorIQOne();
    stor.password.clear();
    QVERIFY(stor.isValid());
}

void TestArchiveCredentials::equality()
{
    MassStoreCredentials mass = fullMassStore();
    // Makes 17001 of 17000. Each block changes a single field, so the inequality can only come
    // from that field taking part in the comparison.
    ++mass.port;
    QVERIFY(mass != fullMassStore());
    GenericSANCredentials san = fullGenericSan();
    san.windowsLetter = 'T';
    QVERIFY(san != fullGenericSan());
    StorIQOneCredentials stor = fullStorIQOne();
    stor.apiKey += 'x';
    QVERIFY(stor != fullStorIQOne());
    ArchiwareCredentials archiware = fullArchiware();
    archiware.clientName += 'x';
    QVERIFY(archiware != fullArchiware());
    HarmonicMediaGridCredentials harmonic = fullHarmonic();
    harmonic.share += 'x';
    QVERIFY(harmonic != fullHarmonic());
    NFSCredentials nfs = fullNfs();
    nfs.host = QHostAddress("10.10.0.2");
    QVERIFY(nfs != fullNfs());
    XenDataCredentials xen = fullXenData();
    xen.shareName += 'x';
    QVERIFY(xen != fullXenData());
}

void TestArchiveCredentials::descriptors()
{
    QCOMPARE(
        keys(XenDataCredentials::properties()), (QStringList {"host", "port", "username", "password", "share_name"}));
    // This default is for the form only; reading JSON without a port gives 0, as portsReadAsZero()
    // shows.
    QCOMPARE(XenDataCredentials::properties().properties.at(1).defaultValue(), QVariant(3466));
    QCOMPARE(ArchiwareCredentials::properties().name, QString("Archiware"));
    QCOMPARE(keys(ArchiwareCredentials::properties()),
        (QStringList {"host", "username", "password", "archive_plan_id", "client_name"}));
    const MediaSpaceConfigurationData stor = StorIQOneCredentials::properties();
    QCOMPARE(stor.name, QString("Intellique StorIQ One"));
    QCOMPARE(keys(stor), (QStringList {"host", "username", "password", "apikey", "pool"}));
    // The API key has to be hidden like a password, although its key does not say password.
    QVERIFY(stor.properties.at(3).isPassword());
    // The form proposes pool 1 even though 0 is valid as well.
    QCOMPARE(stor.properties.at(4).defaultValue(), QVariant(1));
    QCOMPARE(keys(MassStoreCredentials::properties()),
        (QStringList {
            "massstore_host", "massstore_port", "massstore_storage_location", "massstore_user", "massstore_pass"}));
    const MediaSpaceConfigurationData nfs = NFSCredentials::properties();
    QCOMPARE(nfs.name, QString("NFS"));
    // The description is compared character for character, including the two spaces between its
    // sentences.
    QCOMPARE(nfs.properties.at(1).description(),
        QString("Directory being shared.  Should start with a '/' and have not trailing '/'"));
    const MediaSpaceConfigurationData san = GenericSANCredentials::properties();
    QCOMPARE(keys(san), (QStringList {"path", "windows_letter"}));
    // No letter is proposed, so the user has to choose one or leave it unset.
    QVERIFY(san.properties.at(1).defaultValue().isNull());
    QCOMPARE(AzureSMBCredentials::properties().name, QString("Azure Files"));
    QCOMPARE(AzureSMBCredentials::properties().type, SpaceTypeAzureSmb);
    QCOMPARE(HarmonicMediaGridCredentials::properties().name, QString("Harmonic MediaGrid"));
    QCOMPARE(keys(HarmonicMediaGridCredentials::properties()), (QStringList {"host", "username", "password", "share"}));
    QVERIFY(HarmonicMediaGridCredentials::properties().properties.at(2).isPassword());
}

QTEST_GUILESS_MAIN(TestArchiveCredentials)
#include "tst_archivecredentials.moc"
