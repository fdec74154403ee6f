/*
 * Checks how ServiceDetails is written to and read from JSON, compared, streamed and printed for
 * debugging. Nearly everything starts from filled(), one fully populated object that must match
 * the golden file service-details-full.json. The forms cover different sets of fields: JSON
 * carries the most, equality looks at six, and the binary stream holds five. The tests fix these
 * differences, so a new field needs a decision for each form.
 */
#include "services/records/ServiceDetails.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QTest>

namespace {

QVariant fixture(const QString &name)
{
    return GoldenJson::load(QStringLiteral("services/records/golden/%1.json").arg(name)).toVariant();
}

Qorm::SMBCredentials smb()
{
    Qorm::SMBCredentials credentials;
    credentials.fromJSON(GoldenJson::load("records/mediaspaces/golden/smb-full.json").toVariant());
    return credentials;
}

// Builds a new object on each call, so a test can alter its copy and still compare with an
// untouched one. Changing a value here also means changing the full golden file.
ServiceDetails filled()
{
    ServiceDetails details;
    details.address = QHostAddress(QStringLiteral("10.0.0.5"));
    details.port = 3306;
    details.username = QStringLiteral("qorm");
    details.password = QStringLiteral("db-secret");
    details.root = QStringLiteral("/srv/files");
    details.share = QStringLiteral("files");
    details.serverHostName = QStringLiteral("db1.studio");
    details.hasMount = true;
    details.mount = Util::MountPoint(QStringLiteral("Proxies"), smb());
    details.otherKeys.insert(QStringLiteral("region"), QStringLiteral("eu-west-1"));
    return details;
}

} // namespace

class TestServiceDetails : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void jsonForm();
    void jsonReading();
    void readingKeepsWhatIsAbsent();
    void refusesEmptyJson_data();
    void refusesEmptyJson();
    void portKeepsLowBits();
    void equality();
    void streamForm();
    void debugFormMasksPasswords();
};

// A default object is invalid but can still be written; the minimal golden file records what that
// produces.
void TestServiceDetails::defaults()
{
    const ServiceDetails details;
    QVERIFY(!details.isValid());
    QVERIFY(!details.hasMount);
    QCOMPARE(details.port, quint16(0));
    QCOMPARE_GOLDEN(details.toJSON(), "services/records/golden/service-details-minimal.json");
    QCOMPARE(QMetaType::type("ServiceDetails"), qMetaTypeId<ServiceDetails>());
}

void TestServiceDetails::jsonForm()
{
    QCOMPARE_GOLDEN(filled().toJSON(), "services/records/golden/service-details-full.json");
}

void TestServiceDetails::jsonReading()
{
    ServiceDetails details;
    QVERIFY(details.fromJSON(fixture("service-details-full")));
    QVERIFY(details.isValid());
    QVERIFY(details == filled());
    // Operator == ignores the mount, the server host name and the extra keys, as equality() shows,
    // so these need checks of their own.
    QVERIFY(details.hasMount);
    QVERIFY(details.mount == filled().mount);
    QCOMPARE(details.serverHostName, QString("db1.studio"));
    // Unknown keys come back once, known keys are not repeated among them.
    QCOMPARE(details.otherKeys, (QVariantMap {{"region", "eu-west-1"}}));
    QCOMPARE_GOLDEN(details.toJSON(), "services/records/golden/service-details-full.json");

    ServiceDetails malformed;
    // An unreadable address does not make reading fail: the other fields are still taken over, and
    // only isValid() reveals the problem.
    QVERIFY(malformed.fromJSON(QVariantMap {{"address", "not an address"}, {"username", "u"}}));
    QVERIFY(!malformed.isValid());
    QCOMPARE(malformed.username, QString("u"));
    // A number or a shorthand text is no address, though the address parser would read one.
    for (const QVariant &shorthand : {QVariant(5), QVariant("5"), QVariant("10.1"), QVariant("010.0.0.1")}) {
        ServiceDetails read;
        QVERIFY(read.fromJSON(QVariantMap {{"address", shorthand}, {"port", 80}}));
        QVERIFY2(read.address.isNull(), qPrintable(read.address.toString()));
        QCOMPARE(read.port, quint16(80));
    }
}

// Keys missing from the JSON are treated in two ways. Port, password, root and share fall back to
// empty or 0, while the server host name and the mount keep their old values.
void TestServiceDetails::readingKeepsWhatIsAbsent()
{
    ServiceDetails details = filled();
    QVERIFY(details.fromJSON(QVariantMap {{"address", "::1"}, {"zone", 3}}));
    QCOMPARE(details.address, QHostAddress(QHostAddress::LocalHostIPv6));
    QCOMPARE(details.port, quint16(0));
    QCOMPARE(details.password, QString());
    QCOMPARE(details.root, QString());
    QCOMPARE(details.share, QString());
    QCOMPARE(details.serverHostName, QString("db1.studio"));
    QVERIFY(details.hasMount);
    QCOMPARE(details.mount.mediaSpaceName(), QString("Proxies"));
    // Extra keys are replaced, not merged: the earlier "region" is gone and only "zone" is left.
    QCOMPARE(details.otherKeys, (QVariantMap {{"zone", 3}}));

    const QVariantMap json = details.toJSON().toMap();
    // Empty root and share are left out of the JSON altogether instead of being written as empty
    // strings.
    QVERIFY(!json.contains("root") && !json.contains("share"));
    QCOMPARE(json.value("address").toString(), QString("::1"));
}

// Anything that is not a map with at least one entry is refused, even a text that would be a good
// address.
void TestServiceDetails::refusesEmptyJson_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty map") << QVariant(QVariantMap());
    QTest::newRow("text") << QVariant("10.0.0.1");
    QTest::newRow("list") << QVariant(QVariantList {1, 2});
    QTest::newRow("nothing") << QVariant();
}

void TestServiceDetails::refusesEmptyJson()
{
    QFETCH(QVariant, value);
    ServiceDetails details = filled();
    MessageCapture capture;
    QVERIFY(!details.fromJSON(value));
    QVERIFY(capture.contains("ServiceDetails::fromJSON - invalid JSON"));
    // A refused read must leave the object untouched. Comparing the JSON covers more than operator
    // ==, which skips the mount and host name.
    QCOMPARE(details.toJSON(), filled().toJSON());
}

void TestServiceDetails::portKeepsLowBits()
{
    ServiceDetails details;
    details.fromJSON(QVariantMap {{"port", 70000}});
    // The port is cut to 16 bits without an error: 70000 - 65536 = 4464.
    QCOMPARE(details.port, quint16(4464));
    // A port given as text is converted to a number.
    details.fromJSON(QVariantMap {{"port", "8080"}});
    QCOMPARE(details.port, quint16(8080));
}

// First changes all the ignored fields at once and expects equality, then changes the six compared
// fields one at a time and expects a difference.
void TestServiceDetails::equality()
{
    ServiceDetails other = filled();
    other.serverHostName = QStringLiteral("elsewhere");
    other.hasMount = false;
    other.mount = Util::MountPoint();
    other.otherKeys.clear();
    QVERIFY(other == filled());
    QVERIFY(!(other != filled()));

    // The bound must match the number of cases: an index without a case changes nothing, so the
    // check below would fail.
    for (int field = 0; field < 6; ++field) {
        ServiceDetails changed = filled();
        switch (field) {
        case 0:
            changed.address = QHostAddress(QStringLiteral("10.0.0.6"));
            break;
        case 1:
            changed.port = 3307;
            break;
        case 2:
            changed.username = QStringLiteral("x");
            break;
        case 3:
            changed.password = QStringLiteral("x");
            break;
        case 4:
            changed.root = QStringLiteral("x");
            break;
        case 5:
            changed.share = QStringLiteral("x");
            break;
        }
        QVERIFY2(changed != filled(), qPrintable(QString::number(field)));
    }
}

void TestServiceDetails::streamForm()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << filled();
    }
    QByteArray expected;
    {
        // Spells out the wire layout by hand, so reordering or adding a streamed field fails here.
        // The quint16 matters, as a plain int would write four bytes instead of two.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << QHostAddress(QStringLiteral("10.0.0.5")) << quint16(3306) << QString("qorm") << QString("db-secret")
            << QString("/srv/files");
    }
    QCOMPARE(bytes, expected);

    // The reader starts with its own values in fields the stream does not carry, to show that
    // reading leaves them alone.
    ServiceDetails reader;
    reader.share = QStringLiteral("own share");
    reader.serverHostName = QStringLiteral("own host");
    reader.hasMount = true;
    reader.otherKeys.insert(QStringLiteral("k"), 1);
    QDataStream in(bytes);
    in >> reader;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(reader.address, QHostAddress(QStringLiteral("10.0.0.5")));
    QCOMPARE(reader.port, quint16(3306));
    QCOMPARE(reader.username, QString("qorm"));
    QCOMPARE(reader.password, QString("db-secret"));
    QCOMPARE(reader.root, QString("/srv/files"));
    QCOMPARE(reader.share, QString("own share"));
    QCOMPARE(reader.serverHostName, QString("own host"));
    QVERIFY(reader.hasMount);
    QCOMPARE(reader.otherKeys, (QVariantMap {{"k", 1}}));

    // Through a variant, as remote calls carry it: the five streamed fields only.
    ServiceDetails streamed = filled();
    // Share counts in operator == but is not streamed, so it must be cleared before the
    // comparison.
    streamed.share.clear();
    const QVariant back = streamedVariant(QVariant::fromValue(filled()));
    QVERIFY(back.value<ServiceDetails>() == streamed);
    // A value unpacked from a variant starts from defaults, so the mount is lost here, unlike in
    // the reader above.
    QVERIFY(!back.value<ServiceDetails>().hasMount);
}

void TestServiceDetails::debugFormMasksPasswords()
{
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so its output is complete in
    // text before the checks.
    QDebug(&text) << filled();
    QVERIFY2(!text.contains("db-secret") && !text.contains("s3cret"), qPrintable(text));
    QVERIFY(text.contains("******"));
    // Masking must hide only the passwords; the username and address stay readable in logs.
    QVERIFY(text.contains("qorm"));
    QVERIFY(text.contains("10.0.0.5"));
}

QTEST_GUILESS_MAIN(TestServiceDetails)
#include "tst_servicedetails.moc"
