/*
 * Drives the classes that turn sidecar content into asset records. A class's create function
 * decides from suffix and bytes whether the content fits; the tests of the later steps fill the
 * public assets and customFields lists first, because parsing and checking take their targets and
 * fields from there. A mapping import gives a record for each target, while the SportsCode and EVS
 * imports give a single one. Those two get their content from readers registered by format through
 * free functions, so a test that registers a reader also takes it out again.
 */
#include "PeerTools.h"

#include "interchange/assetio/MetaDataImportClasses.h"
#include "interchange/assetio/SidecarReaders.h"
#include "records/assets/VideoEssenceData.h"

#include <QtTest>

#include <functional>

using AssetIO::AssetMetaData;
using Field = Qorm::CustomMetaDataFieldData;
using Creator = std::function<QSharedPointer<AssetIO::MetaDataImportBase>(const QString &, const QByteArray &)>;

namespace {

// Builds a custom field with its two names: the database column name, such as "field_1", and the
// name shown to users. Stored values can be keyed by either, which is what prepareTargetReKeys is
// about.
Field field(const QString &key, const QString &name, QVariant::Type type = QVariant::String,
    Field::Extends extends = Field::Assets, const QStringList &allowed = {})
{
    Field result;
    result.setDatabaseColumnName(key);
    result.setName(name);
    result.setType(type);
    result.setExtends(extends);
    Qorm::CustomMetaDataFieldValuesData values;
    QList<Qorm::CustomMetaDataFieldValuesDataValue> list;
    for (const QString &text : allowed)
        list.append(Qorm::CustomMetaDataFieldValuesDataValue(list.size() + 1, text, QString()));
    values.setValues(list);
    result.setAllowedValues(values);
    return result;
}

// Maps a rule onto a custom field by name alone. Unless told otherwise, the mapping leaves the
// field's list of allowed values as it is.
Qorm::MetadataFieldMapping onto(const QString &rule, const QString &name,
    Qorm::MetadataFieldMapping::AllowedValuesRule allowedRule = Qorm::MetadataFieldMapping::KeepAllowedValues)
{
    Qorm::MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setCustomField(name);
    mapping.setAllowedValuesRule(allowedRule);
    return mapping;
}

// Without video the record gets no essence at all, so it has no frame rate and the rate argument
// has no effect.
AssetMetaData clipAt(const QString &path, const Media::FrameRate &rate, bool video = true)
{
    AssetMetaData record;
    record.assetPath = path;
    record.asset.setClipID(5);
    if (video) {
        Qorm::VideoEssenceData essence;
        essence.setFrameRate(rate);
        record.clip.setVideoEssence({essence});
    }
    return record;
}

// One object of each import class, for the rules that must hold across all of them. A new class
// has to be added here to be covered.
QList<QSharedPointer<AssetIO::MetaDataImportBase>> allClasses()
{
    return {QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataMapping(Qorm::MetadataMapping())),
        QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataFCPXML),
        QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataCatDVXML),
        QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataSportsCodeXML),
        QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataAAF),
        QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataEVSXML),
        QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataQormXML)};
}

} // namespace

// Lets records, and lists of them, be used as cells of a test table, as checkFrameRates does.
Q_DECLARE_METATYPE(AssetIO::AssetMetaData)

class TestMetaDataImportClasses : public QObject
{
    Q_OBJECT

private slots:
    void contentTests_data();
    void contentTests();
    void mappingPasses_data();
    void mappingPasses();
    void mappingOverValues();
    void prepareTargetReKeys();
    void sportsCodeRate();
    void evsGivesOneRecord();
    void checkFrameRates_data();
    void checkFrameRates();
    void updateCustomFields_data();
    void updateCustomFields();
    void exports();
    void mappingOnlyForMappings();
};

// The content tests look for element names, not for a whole document type, so several classes can
// accept the same bytes. Case matters: CLIP marks CatDV and clip the own XML.
void TestMetaDataImportClasses::contentTests_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("passing"); // the classes whose test passes, in the order F C S E Q
    QTest::newRow("FCP") << "xml" << QByteArray("<xmeml><sequence/></xmeml>") << "F";
    // The suffix is checked too: the right element in a .txt file is not enough.
    QTest::newRow("FCP, not an XML suffix") << "txt" << QByteArray("<xmeml/>") << "";
    QTest::newRow("CatDV") << "xml" << QByteArray("<CATDV><CLIP/></CATDV>") << "C";
    QTest::newRow("own XML") << "xml" << QByteArray("<qorm><clip/></qorm>") << "Q";
    // Holds an element of each kind, so both classes accept it.
    QTest::newRow("FCP and own XML") << "xml" << QByteArray("<xmeml><clip/></xmeml>") << "FQ";
    QTest::newRow("SportsCode") << "xml" << QByteArray("<file><ALL_INSTANCES/></file>") << "S";
    QTest::newRow("EVS") << "xml" << QByteArray("<EVS_Metadatas/>") << "E";
    // The local name decides; the prefix is ignored.
    QTest::newRow("namespaced element") << "xml" << QByteArray("<a xmlns:x=\"urn:x\"><x:CLIP/></a>") << "C";
    // The bytes are read up to the first XML error, and an element found before it still counts.
    // The next row has it after the error, where reading has already stopped.
    QTest::newRow("element before an error") << "xml" << QByteArray("<r><CLIP/><bad></r>") << "C";
    QTest::newRow("element after an error") << "xml" << QByteArray("<r><bad></r><CLIP/>") << "";
    // The words alone do not count, only elements of that name.
    QTest::newRow("not XML") << "xml" << QByteArray("CLIP clip xmeml") << "";
}

void TestMetaDataImportClasses::contentTests()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, passing);
    // The order of this list is the order of the letters in the "passing" column.
    const QList<QPair<QChar, Creator>> creators {{'F', AssetIO::MetaDataFCPXML::create},
        {'C', AssetIO::MetaDataCatDVXML::create}, {'S', AssetIO::MetaDataSportsCodeXML::create},
        {'E', AssetIO::MetaDataEVSXML::create}, {'Q', AssetIO::MetaDataQormXML::create}};
    QString passed;
    for (const auto &creator : creators) {
        // A creator answers with a null pointer if the content does not fit. Each one is asked,
        // with no stop at the first that accepts.
        if (creator.second(suffix, bytes))
            passed.append(creator.first);
    }
    QCOMPARE(passed, passing);
}

void TestMetaDataImportClasses::mappingPasses_data()
{
    QTest::addColumn<int>("targets");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

void TestMetaDataImportClasses::mappingPasses()
{
    QFETCH(int, targets);
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportXML);
    mapping.setFieldMappingList({onto("take", "Take")});
    AssetIO::MetaDataMapping import(mapping);
    for (int i = 0; i < targets; ++i) {
        AssetMetaData target;
        // A path of its own for each target shows that the records come back in the targets'
        // order.
        target.assetPath = QStringLiteral("/media/%1.mov").arg(i);
        import.assets.append(target);
    }
    const QList<AssetMetaData> records = import.parse(QByteArray("<clip><take>3</take></clip>"));
    // Without targets the content still gives one record, with an empty path: 0 targets give 1
    // record, 3 give 3.
    QCOMPARE(records.size(), qMax(1, targets));
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records.at(i).asset.customData(QStringLiteral("Take")), QVariant("3"));
        QCOMPARE(records.at(i).assetPath, targets ? QStringLiteral("/media/%1.mov").arg(i) : QString());
    }
    // Running the rules once for each target must not add to or use up the mapping's own list.
    QCOMPARE(import.mapping()->fieldMappingList().size(), 1);
}

// An import can also start from ready key and value pairs in place of bytes; the rule is then
// matched against the key. The target's path is kept just as with XML.
void TestMetaDataImportClasses::mappingOverValues()
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportEXIF);
    mapping.setFieldMappingList({onto("Make", "Make")});
    AssetIO::MetaDataMapping import(mapping);
    AssetMetaData target;
    target.assetPath = QStringLiteral("/media/a.jpg");
    import.assets = {target};
    const QList<AssetMetaData> records = import.parse(QMap<QString, QVariant> {{"Make", "Canon"}});
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().asset.customData(QStringLiteral("Make")), QVariant("Canon"));
    QCOMPARE(records.first().assetPath, QStringLiteral("/media/a.jpg"));
}

// Turns custom values keyed by column name into values keyed by field name, the form that field
// mappings use. "field_1" becomes "Director"; "field_2" is dropped because its field extends logs
// and not assets, and "field_9" because no field has that key.
void TestMetaDataImportClasses::prepareTargetReKeys()
{
    AssetIO::MetaDataMapping import {Qorm::MetadataMapping()};
    import.customFields = {field("field_1", "Director"), field("field_2", "Mood", QVariant::String, Field::Logs)};
    AssetMetaData target;
    target.asset.setCustomData(QStringLiteral("field_1"), QStringLiteral("Kim"));
    target.asset.setCustomData(QStringLiteral("field_2"), QStringLiteral("log field"));
    target.asset.setCustomData(QStringLiteral("field_9"), QStringLiteral("no field"));
    const AssetMetaData prepared = import.prepareTarget(target);
    QCOMPARE(prepared.asset.customData(), (QMap<QString, QVariant> {{"Director", "Kim"}}));
}

// The content carries no frame rate of its own for the reader, so the import takes it from the
// targets.
void TestMetaDataImportClasses::sportsCodeRate()
{
    Media::FrameRate seen;
    // The reader in this test only notes the rate it is given and returns one entry, whatever the
    // bytes are.
    AssetIO::setSidecarLogEntryReader(
        AssetIO::ImportExportSportsCodeXML, [&seen](const QByteArray &, const Media::FrameRate &rate, QString *) {
            seen = rate;
            return QList<Qorm::LogEntryData> {Qorm::LogEntryData(Media::Timecode(rate), QString(), QColor())};
        });
    AssetIO::MetaDataSportsCodeXML import;
    import.assets = {clipAt("/a.mov", Media::FrameRate(25, 1, false)), clipAt("/b.mov", Media::FrameRate(), false)};
    QCOMPARE(import.parse(QByteArray("<file/>")).size(), 1);
    // The clip without video comes last but has no rate to give, so the 25 of the first clip
    // stands.
    QCOMPARE(seen, Media::FrameRate(25, 1, false));
    import.assets.append(clipAt("/c.mov", Media::FrameRate(50, 1, false)));
    const QList<AssetMetaData> records = import.parse(QByteArray("<file/>"));
    // With several rated targets the last one wins: 25, none, 50 gives 50.
    QCOMPARE(seen, Media::FrameRate(50, 1, false));
    // The log entries come back in one record of their own, with no path, and are not repeated for
    // each of the three targets.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().logEntries.size(), 1);
    QVERIFY(records.first().assetPath.isEmpty());

    AssetIO::MetaDataSportsCodeXML noVideo;
    noVideo.assets = {clipAt("/b.mov", Media::FrameRate(), false)};
    QString thrown;
    // No target has a rate here, and the import reports that by throwing a QString, so the catch
    // has to name that type.
    try {
        noVideo.parse(QByteArray("<file/>"));
    } catch (const QString &text) {
        thrown = text;
    }
    QCOMPARE(thrown, QStringLiteral("Unable to import SportsCodeXML - missing/invalid framerate"));
    // The registered lambda holds a reference to the local "seen", so it has to be replaced before
    // this function returns.
    AssetIO::setSidecarLogEntryReader(AssetIO::ImportExportSportsCodeXML, {});
}

void TestMetaDataImportClasses::evsGivesOneRecord()
{
    // Even with no reader registered for the format, parsing gives one record.
    QCOMPARE(AssetIO::MetaDataEVSXML().parse(QByteArray("<EVS_Metadatas/>")).size(), 1);
    AssetIO::setSidecarClipReader(
        AssetIO::ImportExportEVSXML, [](const QByteArray &, const QList<Field> &fields, QString *) {
            AssetIO::ClipExport clip;
            // The clip's name carries the number of fields the reader was given out to the check
            // below.
            clip.clip.metaData().setClipName(QString::number(fields.size()));
            // Two clips on purpose: the import must still give a single record.
            return QList<AssetIO::ClipExport> {clip, clip};
        });
    AssetIO::MetaDataEVSXML import;
    import.customFields = {field("field_1", "A"), field("field_2", "B", QVariant::String, Field::Markers)};
    const QList<AssetMetaData> records = import.parse(QByteArray("<EVS_Metadatas/>"));
    // Taken out before the checks, so that a failing one, which returns at once, does not leave
    // the reader behind for later tests.
    AssetIO::setSidecarClipReader(AssetIO::ImportExportEVSXML, {});
    QCOMPARE(records.size(), 1);
    // Only the fields that extend assets are handed to the reader.
    QCOMPARE(records.first().clip.metaData().clipName(), QStringLiteral("1"));
}

// "merged" is the imported record and "targets" are the existing clips it is checked against,
// matched by path. A mismatch only adds a warning to the merged record.
void TestMetaDataImportClasses::checkFrameRates_data()
{
    QTest::addColumn<QList<AssetMetaData>>("targets");
    QTest::addColumn<AssetMetaData>("merged");
    QTest::addColumn<QStringList>("warnings");
    const Media::FrameRate pal(25, 1, false);
    // 30000/1001 is about 29.97 frames a second.
    const Media::FrameRate ntsc(30000, 1001, false);
    QTest::newRow("rates differ")
        << QList<AssetMetaData> {clipAt("/a.mov", pal)} << clipAt("/a.mov", ntsc)
        << QStringList {
               QStringLiteral("Frame rates do not match - expected:%1 actual:%2").arg(pal.toString(), ntsc.toString())};
    // A target without a rate cannot be compared, which gets a message of its own as long as the
    // import brings a rate.
    QTest::newRow("target without video")
        << QList<AssetMetaData> {clipAt("/a.mov", pal, false)} << clipAt("/a.mov", ntsc)
        << QStringList {QStringLiteral("Existing clip has no frame rate set")};
    QTest::newRow("rates match") << QList<AssetMetaData> {clipAt("/a.mov", pal)} << clipAt("/a.mov", pal)
                                 << QStringList();
    // If the import brings no rate there is nothing to compare, so no warning is due.
    QTest::newRow("imported without video")
        << QList<AssetMetaData> {clipAt("/a.mov", pal)} << clipAt("/a.mov", pal, false) << QStringList();
    QTest::newRow("other path") << QList<AssetMetaData> {clipAt("/b.mov", pal)} << clipAt("/a.mov", ntsc)
                                << QStringList();
    // The second target has the same path and would give a warning, but the first one has a rate
    // that fits and ends the search.
    QTest::newRow("first rated target ends the check")
        << QList<AssetMetaData> {clipAt("/a.mov", pal), clipAt("/a.mov", ntsc)} << clipAt("/a.mov", pal)
        << QStringList();
}

void TestMetaDataImportClasses::checkFrameRates()
{
    QFETCH(QList<AssetMetaData>, targets);
    QFETCH(AssetMetaData, merged);
    QFETCH(QStringList, warnings);
    AssetIO::MetaDataQormXML import;
    import.assets = targets;
    import.checkFrameRates(merged);
    QCOMPARE(merged.warnings, warnings);
}

// Texts that an import brings in can extend the allowed values of their field. In the "rule"
// column 0 lets them be added and 1 keeps the list.
void TestMetaDataImportClasses::updateCustomFields_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<QStringList>("allowed");
    const QStringList start {"Red", "Blue"};
    QTest::newRow("new text added") << QVariant("Green") << 0 << true << QStringList {"Red", "Blue", "Green"};
    QTest::newRow("known text") << QVariant("Red") << 0 << true << start;
    // Allowed values are compared with regard to case, so "red" is added beside "Red".
    QTest::newRow("other case is new") << QVariant("red") << 0 << true << QStringList {"Red", "Blue", "red"};
    QTest::newRow("rule keeps the values") << QVariant("Green") << 1 << true << start;
    // The value is in the record, but as no field mapping leads to the field, its list stays.
    QTest::newRow("no field mapping names it") << QVariant("Green") << 0 << false << start;
    // Each text of a list is looked at by itself: Blue is known already, Green and Pink go to the
    // end in their order.
    QTest::newRow("list adds each missing")
        << QVariant(QStringList {"Blue", "Green", "Pink"}) << 0 << true << QStringList {"Red", "Blue", "Green", "Pink"};
}

void TestMetaDataImportClasses::updateCustomFields()
{
    QFETCH(QVariant, value);
    QFETCH(int, rule);
    QFETCH(bool, mapped);
    QFETCH(QStringList, allowed);
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportXML);
    if (mapped)
        mapping.setFieldMappingList({onto("colour", "Colour", Qorm::MetadataFieldMapping::AllowedValuesRule(rule))});
    // All three fields are called "Colour", so the name alone cannot pick the right one. Only the
    // last is both a string field and one that extends assets.
    AssetIO::MetaDataMapping import(mapping);
    import.customFields = {field("field_3", "Colour", QVariant::Int, Field::Assets, {"x"}),
        field("field_4", "Colour", QVariant::String, Field::Logs, {"y"}),
        field("field_5", "Colour", QVariant::String, Field::Assets, {"Red", "Blue"})};
    AssetMetaData merged;
    // Keyed by the field's name and not by "field_5": a merged record uses names.
    merged.asset.setCustomData(QStringLiteral("Colour"), value);
    import.updateCustomFields(merged);
    QStringList texts;
    for (const Qorm::CustomMetaDataFieldValuesDataValue &entry : import.customFields.at(2).allowedValues().values())
        texts.append(entry.value());
    QCOMPARE(texts, allowed);
    // Fields of another type or kind are passed over.
    QCOMPARE(import.customFields.at(0).allowedValues().values().size(), 1);
    QCOMPARE(import.customFields.at(1).allowedValues().values().size(), 1);
}

void TestMetaDataImportClasses::exports()
{
    AssetMetaData record;
    record.clip.metaData().setClipName(QStringLiteral("A001"));
    const QByteArray xml = AssetIO::MetaDataQormXML().exportAssets({record});
    QVERIFY(xml.contains("A001"));
    // Unlike in a test of the schema alone, an absent tool leaves out only this check, and the
    // rest still runs.
    if (PeerTools::haveTool(QStringLiteral("xmllint")))
        QCOMPARE(PeerTools::relaxNgFailure(xml), QString());
    for (const auto &import : allClasses()) {
        // Only the own XML can be written; the other classes answer with no bytes rather than an
        // error.
        if (!dynamic_cast<AssetIO::MetaDataQormXML *>(import.data()))
            QVERIFY(import->exportAssets({record}).isEmpty());
    }
}

void TestMetaDataImportClasses::mappingOnlyForMappings()
{
    // Comparing the two conditions tests both directions: a mapping import must have a mapping,
    // and the others must answer null.
    for (const auto &import : allClasses())
        QCOMPARE(import->mapping() != nullptr, dynamic_cast<AssetIO::MetaDataMapping *>(import.data()) != nullptr);
}

QTEST_MAIN(TestMetaDataImportClasses)
#include "tst_metadataimportclasses.moc"
