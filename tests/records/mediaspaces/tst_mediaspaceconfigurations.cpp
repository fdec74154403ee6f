/*
 * Checks how a media space template is written to JSON and read back, including its vendor and its
 * list of property descriptors. Small helpers build properties either as objects, for writing, or
 * as maps, for reading. The reading tests start from an object that already holds values, so a key
 * that is missing from the input has to reset its field instead of leaving the old value.
 */
#include "records/mediaspaces/MediaSpaceConfigurationData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

Property hostProperty()
{
    Property property(QStringLiteral("Host"), QStringLiteral("host"), QVariant::String, QString(), QVariant());
    property.setRequired(true);
    return property;
}

Property passwordProperty()
{
    Property property(QStringLiteral("Password"), QStringLiteral("password"), QVariant::String, QString(), QVariant());
    property.setPassword(true);
    return property;
}

// The least a descriptor is given here: a key, a name made from it ("host" becomes "HOST") and a
// type.
QVariantMap propertyMap(const QString &key)
{
    return QVariantMap {{"key", key}, {"name", key.toUpper()}, {"type", "string"}};
}

} // namespace

class TestMediaSpaceConfigurations : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void vendorTemplate();
    void roundTrip();
    void readMissingKeys();
    void readPropertyShapes_data();
    void readPropertyShapes();
};

void TestMediaSpaceConfigurations::defaults()
{
    const MediaSpaceConfigurationData data;
    QVERIFY(!data.isValid());
    // On by default for a new object, but reading JSON without the key turns it off, as
    // readMissingKeys shows.
    QVERIFY(data.userCreatable);

    MessageCapture capture;
    // An unset vendor is written as null, not as a name, and the empty property list is still
    // written as an array.
    QCOMPARE_JSON(data.toJSON(),
        QJsonObject({{"name", ""}, {"user_creatable", true}, {"mount_type", "unknown"}, {"vendor", QJsonValue()},
            {"type_vendor_id", "unknown"}, {"properties", QJsonArray()}}));
    // Writing a template without a type works but logs that type 0 has no database name.
    QVERIFY(capture.mentions("no db name for media space type 0"));
}

void TestMediaSpaceConfigurations::vendorTemplate()
{
    MediaSpaceConfigurationData data;
    data.name = QStringLiteral("Wasabi");
    data.type = SpaceTypeGenericS3;
    data.vendor = VendorWasabi;
    QVERIFY(data.isValid());
    const QVariantMap map = data.toJSON().toMap();
    QCOMPARE(map.value("vendor").toString(), QString("wasabi"));
    // The identifier joins type and vendor with a colon. Without a vendor the type stands alone,
    // which is why the defaults test expects plain "unknown".
    QCOMPARE(map.value("type_vendor_id").toString(), QString("generic_s3:wasabi"));
    QCOMPARE(map.value("mount_type").toString(), QString("generic_s3"));
}

void TestMediaSpaceConfigurations::roundTrip()
{
    MediaSpaceConfigurationData data;
    data.name = QStringLiteral("Synology");
    data.type = SpaceTypeSmb;
    data.vendor = VendorSynology;
    // The opposite of the default, so the value read back must have come from the JSON.
    data.userCreatable = false;
    data.properties << hostProperty() << passwordProperty();

    MessageCapture capture;
    MediaSpaceConfigurationData read;
    QVERIFY(read.fromJSON(data.toJSON()));
    QCOMPARE(read.name, data.name);
    QCOMPARE(read.type, data.type);
    QCOMPARE(read.vendor, data.vendor);
    QCOMPARE(read.userCreatable, false);
    QCOMPARE(read.properties.size(), 2);
    // Comparing the JSON of both objects covers the properties in full without comparing them one
    // by one.
    QCOMPARE(read.toJSON(), data.toJSON());
    QCOMPARE(read.properties.at(1).isPassword(), true);
    QVERIFY(capture.warnings().isEmpty());
}

void TestMediaSpaceConfigurations::readMissingKeys()
{
    MessageCapture capture;
    MediaSpaceConfigurationData data;
    // Set beforehand so that the reset to VendorNone is visible.
    data.vendor = VendorQnap;
    QVERIFY(data.fromJSON(QVariantMap {{"name", "NFS"}, {"mount_type", "nfs"}, {"vendor", ""}}));
    QCOMPARE(data.userCreatable, false);
    QCOMPARE(data.vendor, VendorNone);
    QCOMPARE(data.type, SpaceTypeNfs);
    QVERIFY(capture.warnings().isEmpty());

    // The same object is read a second time: type falls from NFS back to unknown because
    // mount_type is absent, and that alone causes the one warning.
    QVERIFY(data.fromJSON(QVariantMap {{"name", "x"}, {"vendor", QVariant()}}));
    QCOMPARE(data.type, SpaceTypeUnknown);
    QCOMPARE(data.vendor, VendorNone);
    QCOMPARE(capture.warnings(), QStringList {"Unknown media space type: \"\""});
}

void TestMediaSpaceConfigurations::readPropertyShapes_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("list") << QVariantMap {{"properties", QVariantList {propertyMap("host"), propertyMap("share")}}}
                          << QStringList {"host", "share"};
    // A lone object is accepted in place of a list and read as a list of one.
    QTest::newRow("single object") << QVariantMap {{"properties", propertyMap("host")}} << QStringList {"host"};
    // Neither gives a phantom empty descriptor.
    QTest::newRow("absent") << QVariantMap() << QStringList();
    QTest::newRow("null") << QVariantMap {{"properties", QVariant()}} << QStringList();
    QTest::newRow("empty list") << QVariantMap {{"properties", QVariantList()}} << QStringList();
}

void TestMediaSpaceConfigurations::readPropertyShapes()
{
    QFETCH(QVariantMap, map);
    QFETCH(QStringList, keys);

    // The rows leave the mount type out, and without one the reading would log an unknown type.
    map.insert("mount_type", "smb");
    MediaSpaceConfigurationData data;
    // Present before reading, so the test shows that properties are replaced and not appended. In
    // the "absent" row this one must disappear as well.
    data.properties << hostProperty();
    QVERIFY(data.fromJSON(map));
    QStringList read;
    for (const Property &property : data.properties)
        read << property.key();
    QCOMPARE(read, keys);
}

QTEST_GUILESS_MAIN(TestMediaSpaceConfigurations)
#include "tst_mediaspaceconfigurations.moc"
