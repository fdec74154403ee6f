/*
 * Pins the JSON form of ServiceProperty in both directions. Two builders supply filled-in
 * properties; a table-driven test compares complete output with golden files, and the remaining
 * tests pin single rules: which keys a flag leaves out, how absent, null and unknown input is
 * read, and when a password is readable. The tests build their own objects and share no state, so
 * they can run alone or in any order.
 */
#include "services/records/ServiceProperty.h"

#include "records/base/SystemData.h"

#include "GoldenJson.h"

#include <QTest>

using namespace Qorm;

namespace {

// Value 2 and default 4 differ, so a mix-up of the two shows in a comparison.
ServiceProperty channels()
{
    ServiceProperty property(IngestService, QStringLiteral("Channels"), QStringLiteral("channels"), QVariant::Int, 4,
        QVariantList {1, 2, 4, 8});
    property.setGroup(QStringLiteral("general"));
    property.setValue(2);
    property.setAddress(QHostAddress(QStringLiteral("10.1.2.3")));
    return property;
}

// Value and default hold different texts, so a check can tell which of the two it sees.
ServiceProperty databasePassword()
{
    ServiceProperty property(AdminService, QStringLiteral("Database password"), QStringLiteral("db-password"),
        QVariant::String, QStringLiteral("default-secret"), QVariant());
    property.setPassword(true);
    property.setValue(QStringLiteral("s3cret"));
    return property;
}

} // namespace

class TestServiceProperty : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void onlyKeysAndValueKeysWithBit2();
    void unsignedTypeFromFiveArgumentConstructor();
    void readingBack();
    void nullValueAndAddressReadAsSet();
    void missingValueAndAddressKeepFields();
    void unknownServiceName();
    void passwordValuesInTheClearWithoutMask();
};

void TestServiceProperty::forms_data()
{
    QTest::addColumn<ServiceProperty>("property");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("new") << ServiceProperty() << 0 << "serviceproperty-new.json";
    QTest::newRow("full") << channels() << 0 << "serviceproperty-full.json";
    QTest::newRow("password masked") << databasePassword() << int(SystemData::MaskPasswords)
                                     << "serviceproperty-password-masked.json";
}

void TestServiceProperty::forms()
{
    QFETCH(ServiceProperty, property);
    QFETCH(int, flags);
    QFETCH(QString, fixture);
    QCOMPARE_GOLDEN(property.toJSON(flags), QStringLiteral("services/records/golden/") + fixture);
}

void TestServiceProperty::onlyKeysAndValueKeysWithBit2()
{
    const QVariantMap map = channels().toJSON(SystemData::NoAsset).toMap();
    // QMap hands out its keys in ascending order, so the expected list has to be alphabetical.
    QCOMPARE(map.keys(),
        (QStringList {
            QStringLiteral("address"), QStringLiteral("key"), QStringLiteral("service"), QStringLiteral("value")}));
    QCOMPARE(map.value(QStringLiteral("value")), QVariant(2));
}

void TestServiceProperty::unsignedTypeFromFiveArgumentConstructor()
{
    const ServiceProperty property(
        DaemonService, QStringLiteral("Port"), QStringLiteral("port"), QVariant::UInt, 8000u, QVariant());
    // No argument names a minimum, yet the unsigned type yields a present 0 and not an absent
    // Maybe.
    QCOMPARE(property.minimum(), Maybe<int>(0));
    QCOMPARE(property.service(), DaemonService);
}

void TestServiceProperty::readingBack()
{
    ServiceProperty read;
    QVERIFY(read.fromJSON(channels().toJSON(0)));
    QCOMPARE(read.service(), IngestService);
    QCOMPARE(read.value(), Maybe<QVariant>(QVariant(2)));
    QCOMPARE(read.address(), Maybe<QHostAddress>(QHostAddress(QStringLiteral("10.1.2.3"))));
    QCOMPARE_GOLDEN(read.toJSON(0), "services/records/golden/serviceproperty-full.json");
}

void TestServiceProperty::nullValueAndAddressReadAsSet()
{
    ServiceProperty read;
    read.fromJSON(ServiceProperty().toJSON(0));
    // Present and null are different things here: the fresh property's JSON makes both Maybe
    // fields present, while the address inside is a null QHostAddress.
    QVERIFY(read.value().isPresent());
    QVERIFY(read.address().isPresent());
    QVERIFY(read.address().value().isNull());
}

void TestServiceProperty::missingValueAndAddressKeepFields()
{
    ServiceProperty property = channels();
    property.fromJSON(QVariantMap {{QStringLiteral("key"), QStringLiteral("channels")}});
    QCOMPARE(property.value(), Maybe<QVariant>(QVariant(2)));
    QCOMPARE(property.address().value(), QHostAddress(QStringLiteral("10.1.2.3")));
    // Unlike value and address, the service does not survive a map without its key: IngestService
    // falls back to NoService. Reading into a used object therefore gives a mixture of old and new
    // fields.
    QCOMPARE(property.service(), NoService);
}

void TestServiceProperty::unknownServiceName()
{
    ServiceProperty property;
    property.fromJSON(QVariantMap {{QStringLiteral("service"), QStringLiteral("no-such-service")}});
    QCOMPARE(property.service(), NoService);
    // The unknown text is lost on reading, so writing gives a null value and not
    // "no-such-service".
    QVERIFY(SystemData::isNullValue(property.toJSON(0).toMap().value(QStringLiteral("service"))));
}

void TestServiceProperty::passwordValuesInTheClearWithoutMask()
{
    // Storing a setting sends the value itself; only the masked form hides it.
    const QVariantMap map = databasePassword().toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("value")), QVariant(QStringLiteral("s3cret")));
    QCOMPARE(map.value(QStringLiteral("default_value")), QVariant(QStringLiteral("default-secret")));
}

QTEST_GUILESS_MAIN(TestServiceProperty)
#include "tst_serviceproperty.moc"
