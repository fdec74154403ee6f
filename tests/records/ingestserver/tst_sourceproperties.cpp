/*
 * Checks the stored source properties, the checks on their values, their JSON forms and the source
 * configurations built from them. SourceProperty::property() hands out references to shared
 * definitions whose own value is absent, so tests that need a value set it on a copy. A
 * SourceConfigurationData holding such definitions then judges a second one holding a user's
 * settings, with the same error texts a single property gives, plus one for keys it does not
 * define. Expected messages are compared as whole strings, so rewording one in the checks means
 * changing it here too.
 */
#include "MessageCapture.h"

#include "records/base/SystemData.h"
#include "records/ingestserver/SourceConfigurationData.h"
#include "records/ingestserver/SourceProperty.h"

#include <QtTest>

#include <thread>
#include <vector>

using Ingest::SourceConfigurationData;
using Ingest::SourceProperty;

// Lets a SourceProperty travel in a QVariant, and with it QList<SourceProperty>, which
// userSettings_data() uses as a column type. The macro has to stand outside any namespace and
// before the first use of the type.
Q_DECLARE_METATYPE(Ingest::SourceProperty)

namespace {

// Looks the property up and sets the value on a copy. The lookup returns a const reference to the
// shared entry, and table() requires that entry to have no value.
SourceProperty withValue(const QString &key, const QVariant &value)
{
    SourceProperty property = SourceProperty::property(key);
    property.setValue(value);
    return property;
}

} // namespace

// Qt Test runs the slots in the order they are declared here and calls each _data slot before the
// test it belongs to. concurrentFirstLookups() must stay at the top: any earlier slot that looks
// up a property would fill the table from one thread, and the threads would no longer meet an
// empty one.
class TestSourceProperties : public QObject
{
    Q_OBJECT

private slots:
    // First: the lookups that fill the table.
    void concurrentFirstLookups();
    void table_data();
    void table();
    void unknownKey();
    void valueChecks_data();
    void valueChecks();
    void propertyJson();
    void propertiesFromJson();
    void configurationJson();
    void configurationWithoutProperties();
    void userSettings_data();
    void userSettings();
};

// One row per property, streamed in the order of the columns. A position of -1 marks a property
// outside any group; from 0 up it is the place within the "Input checks" group.
void TestSourceProperties::table_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("userOptions");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("position");

    // Held as int because Qt Test checks each streamed value against its column's type, and the
    // "type" column is int, not the enum.
    const int text = QVariant::String;
    const int flag = QVariant::Bool;
    // Option strings and user texts are paired by index: port1 is at index 1, as is "Port 1".
    QTest::newRow("rs422-control") << "rs422-control"
                                   << "RS422 port" << text << QVariant("none")
                                   << QStringList {"none", "port1", "port2", "port3", "port4", "port5", "port6",
                                          "port7", "port8"}
                                   << QStringList {"None", "Port 1", "Port 2", "Port 3", "Port 4", "Port 5", "Port 6",
                                          "Port 7", "Port 8"}
                                   << true << -1;
    // Text order is by character code: "AES/EBU" comes before "AIV" because E precedes I, and
    // "nosource" is last because lower case follows upper case.
    QTest::newRow("audio-source: options in text order")
        << "audio-source"
        << "Audio source" << text << QVariant("AES/EBU") << QStringList {"AES/EBU", "AIV", "nosource"}
        << QStringList {"AES/EBU", "Embedded", "Unknown"} << true << -1;
    QTest::newRow("frame-sync-mode: no 'none'")
        << "frame-sync-mode"
        << "Frame synchronizer mode" << text << QVariant("frame-sync-disabled")
        << QStringList {"frame-sync-disabled", "frame-sync-repeat", "frame-sync-resample"}
        << QStringList {"Disabled", "Drop/repeat video & audio", "Drop/repeat video, resample audio"} << true << -1;
    QTest::newRow("auto-recovery") << "auto-recovery"
                                   << "Recover dropped frames" << flag << QVariant(false) << QStringList()
                                   << QStringList() << false << -1;
    QTest::newRow("transport-control") << "transport-control"
                                       << "Transport control" << flag << QVariant(false) << QStringList()
                                       << QStringList() << true << -1;
    // This flag and router-control default to true, the other flags to false, so a default cannot
    // be inferred from the type.
    QTest::newRow("reset-if-no-video-signal") << "reset-if-no-video-signal"
                                              << "Reset the channel if there is no video signal" << flag
                                              << QVariant(true) << QStringList() << QStringList() << true << -1;
    QTest::newRow("router-control") << "router-control"
                                    << "Router control" << flag << QVariant(true) << QStringList() << QStringList()
                                    << false << -1;
    // The default is a real int, -1, which is not the same as having no value.
    QTest::newRow("router-output") << "router-output"
                                   << "Router output" << int(QVariant::Int) << QVariant(-1) << QStringList()
                                   << QStringList() << false << -1;
    // The user texts follow the order of their options and are not sorted themselves: "Embedded
    // VITC" stays last because vitc is last.
    QTest::newRow("timecode-source: no LTC")
        << "timecode-source"
        << "Timecode source" << text << QVariant("vitc") << QStringList {"external", "rs422", "timeofday", "vitc"}
        << QStringList {"External \"House\" Timecode", "RS-422", "Server's \"Time of Day\"", "Embedded VITC"} << true
        << -1;
    // The five input checks are numbered 0 to 4 in the order of these rows. Inserting one in the
    // middle shifts the positions of those after it.
    QTest::newRow("input-checks-timecode-break")
        << "input-checks-timecode-break"
        << "Timecode breaks" << flag << QVariant(false) << QStringList() << QStringList() << true << 0;
    QTest::newRow("input-checks-timecode-repeat")
        << "input-checks-timecode-repeat"
        << "Timecode repeats" << flag << QVariant(false) << QStringList() << QStringList() << true << 1;
    QTest::newRow("input-checks-signal-loss")
        << "input-checks-signal-loss"
        << "Loss of signal" << flag << QVariant(false) << QStringList() << QStringList() << true << 2;
    QTest::newRow("input-checks-crossing-midnight")
        << "input-checks-crossing-midnight"
        << "Timecode crossing midnight" << flag << QVariant(false) << QStringList() << QStringList() << true << 3;
    QTest::newRow("input-checks-framerate-change")
        << "input-checks-framerate-change"
        << "Framerate change" << flag << QVariant(false) << QStringList() << QStringList() << true << 4;
    QTest::newRow("audio-level-standard")
        << "audio-level-standard"
        << "Audio level standard" << text << QVariant("SMPTE") << QStringList {"EBU", "SMPTE"}
        << QStringList {"EBU (18 dB of headroom)", "SMPTE (20 dB of headroom)"} << true << -1;
}

void TestSourceProperties::table()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QVariant, defaultValue);
    QFETCH(QStringList, options);
    QFETCH(QStringList, userOptions);
    QFETCH(bool, visible);
    QFETCH(int, position);
    // Created before the lookup so that a warning from the lookup itself would be caught.
    MessageCapture capture;
    const SourceProperty &property = SourceProperty::property(key);
    QVERIFY(capture.warnings().isEmpty());
    QVERIFY(property.isValid());
    QCOMPARE(property.key(), key);
    QCOMPARE(property.name(), name);
    QCOMPARE(int(property.valueType()), type);
    QCOMPARE(property.defaultValue(), defaultValue);
    QCOMPARE(property.optionStrings(), options);
    QCOMPARE(property.optionUserStrings(), userOptions);
    // A property without options has null options, not merely an empty set of them.
    QCOMPARE(property.options().isNull(), options.isEmpty());
    QCOMPARE(property.visible(), visible);
    QCOMPARE(int(property.position()), position);
    // The default does not count as a value: a definition with default "none" still reports its
    // value as absent.
    QVERIFY(property.value().isAbsent());
    // Group and position go together: -1 requires an empty group, and 0 or more requires the group
    // and label checked below.
    QCOMPARE(property.group().isEmpty(), position < 0);
    if (position >= 0) {
        QCOMPARE(property.group(), QStringLiteral("Input checks"));
        QCOMPARE(property.groupLabel(), QStringLiteral("Check for:"));
    }
    // Visible properties must have a description, and hidden ones such as auto-recovery must have
    // none.
    QCOMPARE(property.description().isEmpty(), !visible);
    // Lookups hand out the one stored property.
    QCOMPARE(&SourceProperty::property(key), &property);
}

// "port1" is an option of rs422-control, not a key, so the lookup must not find it. A failed
// lookup still returns a usable reference, to one shared invalid property, and logs a warning.
void TestSourceProperties::unknownKey()
{
    MessageCapture capture;
    const SourceProperty &option = SourceProperty::property(QStringLiteral("port1"));
    QVERIFY(!option.isValid());
    QVERIFY(option.key().isEmpty());
    // The whole list is compared, so the lookup and the two calls after it may give exactly one
    // warning between them.
    QCOMPARE(capture.warnings(), QStringList {"No such source property: port1"});
    QCOMPARE(&SourceProperty::property(QStringLiteral("nothing")), &option);
}

void TestSourceProperties::concurrentFirstLookups()
{
    // Whoever comes first fills the table; every thread sees the same stored property.
    const SourceProperty *found[8] = {};
    // The threads write into the local array, so they all have to be joined before this function
    // returns.
    std::vector<std::thread> threads;
    // slot refers to an array element, so each lambda keeps its own element after the loop moves
    // on. No two threads write the same pointer, and no lock is needed for the results.
    for (const SourceProperty *&slot : found)
        threads.emplace_back([&slot] { slot = &SourceProperty::property(QStringLiteral("timecode-source")); });
    // Joining makes the threads' writes visible here. The comparisons wait until every thread is
    // joined because a failing QCOMPARE returns at once, and destroying a thread that is still
    // joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const SourceProperty *property : found)
        QCOMPARE(property, found[0]);
}

// Each row gives a key, a value and the outcome. The error is expected through the reason argument
// of isValidValue(), the warning through the message log; no row expects both.
void TestSourceProperties::valueChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning");

    // Serves twice: split, it gives nine accepted rows, and whole, it is the options part of the
    // error, which joins them with commas and no spaces.
    const QString allPorts = QStringLiteral("none,port1,port2,port3,port4,port5,port6,port7,port8");
    for (const QString &port : allPorts.split(QLatin1Char(',')))
        QTest::addRow("rs422 %s", qPrintable(port)) << "rs422-control" << QVariant(port) << true << ""
                                                    << "";
    // Only the option string is accepted. "Port 1" is what a user sees for port1 and is refused as
    // a value.
    QTest::newRow("rs422 user text")
        << "rs422-control" << QVariant("Port 1") << false
        << QStringLiteral("Invalid value: Port 1, key: rs422-control, options: %1").arg(allPorts) << "";
    QTest::newRow("ltc is not offered")
        << "timecode-source" << QVariant("ltc") << false
        << "Invalid value: ltc, key: timecode-source, options: external,rs422,timeofday,vitc"
        << "";
    // Matching is case-sensitive: vitc is an option, VITC is not.
    QTest::newRow("options are exact") << "timecode-source" << QVariant("VITC") << false
                                       << "Invalid value: VITC, key: timecode-source, options: "
                                          "external,rs422,timeofday,vitc"
                                       << "";
    QTest::newRow("audio source options in text order")
        << "audio-source" << QVariant("Embedded") << false
        << "Invalid value: Embedded, key: audio-source, options: AES/EBU,AIV,nosource"
        << "";
    // The value is a string, not a bool, but it can be converted, so the check passes and leaves
    // only a warning about the type.
    QTest::newRow("bool from text: accepted with a warning")
        << "transport-control" << QVariant("true") << true << ""
        << "SourceProperty::isValidValue - key: 'transport-control', accept value type: 'QString', excepted: 'bool'";
    // An invalid QVariant is an error even though auto-recovery has a default; the default does
    // not stand in for it.
    QTest::newRow("no value") << "auto-recovery" << QVariant() << false << "Value is not present, key: auto-recovery"
                              << "";
    // 2.5 passes although converting it to int loses the fraction. Being convertible is enough
    // when there are no options to match.
    QTest::newRow("int from double, no options")
        << "router-output" << QVariant(2.5) << true << ""
        << "SourceProperty::isValidValue - key: 'router-output', accept value type: 'double', excepted: 'int'";
    // A map cannot be converted to bool, so the type mismatch is an error here and not a warning.
    QTest::newRow("map to bool") << "auto-recovery" << QVariant(QVariantMap {{"a", 1}}) << false
                                 << "Invalid value type: 'QVariantMap', key: 'auto-recovery', expected type: 'bool'"
                                 << "";
    QTest::newRow("bool") << "input-checks-signal-loss" << QVariant(true) << true << ""
                          << "";
}

void TestSourceProperties::valueChecks()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    QFETCH(QString, warning);
    const SourceProperty &property = SourceProperty::property(key);
    // The marker text shows that a passing check does not write to reason; an empty string could
    // not tell "untouched" from "cleared".
    QString reason = QStringLiteral("untouched");
    // Starts after the lookup, so only messages from isValidValue() count.
    MessageCapture capture;
    QCOMPARE(property.isValidValue(value, reason), valid);
    QCOMPARE(reason, valid ? QStringLiteral("untouched") : error);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

void TestSourceProperties::propertyJson()
{
    const SourceProperty &definition = SourceProperty::property(QStringLiteral("rs422-control"));
    // toJSON(0) writes the full definition, while NoAsset, used below, leaves just the key and the
    // value.
    QVariantMap json = definition.toJSON(0).toMap();
    // Checked apart from the null test that follows, because QVariantMap::value() also returns a
    // null variant for a key that is missing.
    QVERIFY(json.contains("value"));
    QVERIFY(json.value("value").isNull());
    QCOMPARE(json.value("key").toString(), QStringLiteral("rs422-control"));
    QCOMPARE(json.value("name").toString(), QStringLiteral("RS422 port"));
    QCOMPARE(json.value("default_value").toString(), QStringLiteral("none"));
    QCOMPARE(definition.toJSON(Qorm::SystemData::NoAsset).toMap(),
        (QVariantMap {{"key", "rs422-control"}, {"value", QVariant()}}));

    const SourceProperty set = withValue(QStringLiteral("rs422-control"), QStringLiteral("port2"));
    json = set.toJSON(Qorm::SystemData::NoAsset).toMap();
    QCOMPARE(json.value("value").toString(), QStringLiteral("port2"));

    SourceProperty read;
    // The full form carries enough to rebuild an equal property, options and value included, in an
    // object that started out empty.
    QVERIFY(read.fromJSON(set.toJSON(0)));
    QCOMPARE(read.key(), set.key());
    QCOMPARE(read.optionStrings(), set.optionStrings());
    // The outer value() is a holder that can be absent or present; the inner one is the QVariant
    // inside it.
    QCOMPARE(read.value().value().toString(), QStringLiteral("port2"));
    QVERIFY(read == set);

    // A missing "value" reads as a set, invalid value, which no check lets pass.
    SourceProperty bare;
    QVERIFY(bare.fromJSON(QVariantMap {{"key", "auto-recovery"}}));
    QVERIFY(bare.value().isPresent());
    QVERIFY(!bare.value().value().isValid());
    // One configuration supplies the definitions and the other the settings. The setting is judged
    // by the definition with the same key.
    SourceConfigurationData definitions;
    definitions.setProperties({SourceProperty::property(QStringLiteral("auto-recovery"))});
    SourceConfigurationData user;
    user.setProperties({bare});
    QString error;
    QVERIFY(!definitions.isValidUserSettings(user, error));
    QCOMPARE(error, QStringLiteral("Value is not present, key: auto-recovery"));
}

void TestSourceProperties::propertiesFromJson()
{
    const QList<SourceProperty> two {withValue(QStringLiteral("rs422-control"), QStringLiteral("port1")),
        withValue(QStringLiteral("transport-control"), true)};
    const QVariantList json = Ingest::sourcePropertiesToJSON(two);
    QCOMPARE(json.size(), 2);
    // The list form uses the full form of each property, the one toJSON(0) gives.
    QCOMPARE(json.at(0), two.at(0).toJSON(0));
    QCOMPARE(Ingest::sourcePropertiesFromJSON(json), two);
    QVERIFY(Ingest::sourcePropertiesFromJSON(QVariantList()).isEmpty());
    // A single map is one property.
    const QList<SourceProperty> one = Ingest::sourcePropertiesFromJSON(json.at(1));
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.at(0).key(), QStringLiteral("transport-control"));
}

void TestSourceProperties::configurationJson()
{
    SourceConfigurationData configuration;
    // A new configuration is invalid and fixed. The test sets fixed to false so that reading false
    // back later proves it came from the JSON.
    QVERIFY(!configuration.isValid());
    QVERIFY(configuration.fixed());
    configuration.setName(QStringLiteral("NDI input"));
    configuration.setType(Ingest::SourceTypeStream);
    configuration.setFixed(false);
    configuration.setProperties({SourceProperty::property(QStringLiteral("audio-source")),
        SourceProperty::property(QStringLiteral("timecode-source"))});
    QVERIFY(configuration.isValid());
    const QVariantMap json = configuration.toJSON().toMap();
    // QVariantMap keeps its keys sorted, so this pins the exact set of keys whatever order they
    // were written in.
    QCOMPARE(json.keys(), (QStringList {"fixed", "name", "properties", "type", "type_display_name"}));
    // The type is written twice: "stream" is the text that is read back, "NDI" is for display.
    QCOMPARE(json.value("type").toString(), QStringLiteral("stream"));
    QCOMPARE(json.value("type_display_name").toString(), QStringLiteral("NDI"));
    QCOMPARE(json.value("fixed").toBool(), false);
    QCOMPARE(json.value("properties").toList().size(), 2);

    SourceConfigurationData read;
    QVERIFY(read.fromJSON(json));
    QCOMPARE(read.name(), configuration.name());
    QCOMPARE(read.type(), Ingest::SourceTypeStream);
    QCOMPARE(read.fixed(), false);
    QCOMPARE(read.properties().size(), 2);
    QCOMPARE(read.property(QStringLiteral("timecode-source")).defaultValue().toString(), QStringLiteral("vitc"));
    // A configuration answers only for its own properties: rs422-control is in the shared table,
    // but here it comes back invalid.
    QVERIFY(!read.property(QStringLiteral("rs422-control")).isValid());

    // Without "fixed" a configuration is fixed; an unknown type is none.
    QVERIFY(read.fromJSON(QVariantMap {{"name", "x"}, {"type", "NDI"}, {"properties", QVariantList()}}));
    // The same object held false from the read before, so a missing key resets the field to its
    // default.
    QVERIFY(read.fixed());
    // "NDI" is the display name, not the type text "stream". It reads as no type, yet fromJSON()
    // still succeeds.
    QCOMPARE(read.type(), Ingest::SourceTypeNone);
    // The two properties from the earlier read are gone: reading replaces the list.
    QVERIFY(read.properties().isEmpty());
}

void TestSourceProperties::configurationWithoutProperties()
{
    // Read as one property, a missing key would make a property without a key that an input
    // added from this configuration hands back to the server.
    SourceConfigurationData read;
    // There is no "properties" key at all, unlike the empty list in configurationJson(). The
    // difference matters because the list reader takes a single map as one property.
    QVERIFY(read.fromJSON(QVariantMap {{"name", "SDI"}, {"type", "sdi"}}));
    QVERIFY(read.properties().isEmpty());
    QCOMPARE(read.toJSON().toMap().value("properties").toList(), QVariantList());
}

void TestSourceProperties::userSettings_data()
{
    QTest::addColumn<QList<SourceProperty>>("settings");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");

    // Settings may leave out defined properties; even an empty list passes.
    QTest::newRow("none pass") << QList<SourceProperty>() << true << "";
    QTest::newRow("good values") << QList<SourceProperty> {withValue("rs422-control", "port4"),
        withValue("audio-source", "AIV")}
                                 << true << "";
    // Built from JSON because withValue() starts from the table, where an unknown key yields a
    // property with an empty key.
    SourceProperty unknown;
    unknown.fromJSON(QVariantMap {{"key", "colour"}, {"value", "red"}});
    QTest::newRow("a key the configuration does not define")
        << QList<SourceProperty> {unknown} << false << "Invalid key: colour";
    // The settings are checked in list order: AIV passes, port9 fails, and "bad" never shows up in
    // the error.
    QTest::newRow("stops at the first failure")
        << QList<SourceProperty> {withValue("audio-source", "AIV"), withValue("rs422-control", "port9"),
               withValue("audio-source", "bad")}
        << false
        << "Invalid value: port9, key: rs422-control, options: none,port1,port2,port3,port4,port5,port6,port7,port8";
    // A table entry used as a setting has an absent value. It fails with the same text as a value
    // that is present but invalid.
    QTest::newRow("a setting without a value") << QList<SourceProperty> {SourceProperty::property("audio-source")}
                                               << false << "Value is not present, key: audio-source";
}

void TestSourceProperties::userSettings()
{
    QFETCH(QList<SourceProperty>, settings);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    SourceConfigurationData definitions;
    // Only these two keys are defined, so a setting with any other key is refused.
    definitions.setProperties({SourceProperty::property("rs422-control"), SourceProperty::property("audio-source")});
    SourceConfigurationData user;
    user.setProperties(settings);
    QString reason;
    QCOMPARE(definitions.isValidUserSettings(user, reason), valid);
    QCOMPARE(reason, error);
}

// Runs without a GUI, so no display is needed. The .moc include below is required because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSourceProperties)
#include "tst_sourceproperties.moc"
