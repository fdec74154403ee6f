// The metadata import runner and its dialog over entries made from records, against the
// metadata stand-in: golden result texts, the bundles apply() and metaDataFor() reach, sidecars
// in the own XML, FCP 7 and CatDV formats, the recognition of a file's kind, typed paths run
// once typing pauses and off the GUI thread, superseded and mapping-less runs dropped, bad input
// and the fields written only on acceptance.
#include "CustomUIWait.h"
#include "HostileXml.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "TestMetadataService.h"

#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaderRegistration.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/customui/CustomUI.h"
#include "model/entries/AssetEntry.h"
#include "records/mappings/MetadataFieldMapping.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "ui/metadatadialogs/MetaDataDialogUtil.h"
#include "ui/metadatadialogs/MetaDataImport.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"
#include "ui/metadatadialogs/MetaDataImportDialogPrivate.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>

using AssetIO::AssetMetaData;
using AssetIO::ClipExport;
using AssetIO::MetaDataImport;
using Qorm::AssetData;
using Qorm::Clip;
using Qorm::ClipData;
using Qorm::ClipPtr;
using Qorm::CustomMetaDataFieldData;
using Private = MetaDataImportDialog::MetaDataImportDialogPrivate;

namespace {

// Builds clips, mappings and sidecar files in memory, imports them, and compares the texts and
// values that come out. Runner tests call import() directly or fill a result object by hand.
// Dialog tests open a dialog, give it a path, wait until its run has ended and then read the form
// and data(). All tests share one local service, one settings file and one folder of sidecars, set
// up once before the first test. Only the request log and the scripted modal calls are emptied
// between tests, so stored fields, settings and files carry over from one test to the next.
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString mappingsCollection = QStringLiteral("metadata/mappings");
// Closes one asset's block in the expected summaries: a line break, 64 dashes and another line
// break. The block after it brings its own leading line break, so an empty line appears between
// the two.
const QString sep = QLatin1Char('\n') + QString(64, QLatin1Char('-')) + QLatin1Char('\n');

// Makes a field definition as the service would hold it. The key is what clips store their custom
// values under, the name is what the summaries print. With an empty allowed list the field gets no
// value list at all, rather than an empty one.
CustomMetaDataFieldData fieldRecord(int id, const char *key, const char *name, const QStringList &allowed = {},
    bool multiple = false, CustomMetaDataFieldData::Extends extends = CustomMetaDataFieldData::Assets)
{
    CustomMetaDataFieldData field;
    field.setCustomFieldID(id);
    field.setDatabaseColumnName(QString::fromLatin1(key));
    field.setName(QString::fromLatin1(name));
    field.setType(QVariant::String);
    field.setExtends(extends);
    field.setMultipleSelection(multiple);
    if (!allowed.isEmpty()) {
        Qorm::CustomMetaDataFieldValuesData values;
        // Ids are derived from the field's id so that two fields do not share any: Topics, field
        // 2, gets list 102 with Sport as 1020 and Politics as 1021. The step of 10 leaves room for
        // ten values before the next field's ids begin.
        values.setID(100 + id);
        QList<Qorm::CustomMetaDataFieldValuesDataValue> list;
        int valueId = 1000 + 10 * id;
        for (const QString &text : allowed) {
            Qorm::CustomMetaDataFieldValuesDataValue value(valueId++, text, QImage());
            value.clearDirty();
            list << value;
        }
        values.setValues(list);
        field.setAllowedValues(values);
    }
    // Cleared after the last setter, so that the finished record carries no marks of a change.
    field.clearDirty();
    return field;
}

// The definitions are built anew on each call, and initTestCase() uses them twice: as single
// fields and inside the template. Taking both from here keeps the two in agreement. Mood starts
// with Calm alone, which makes "Tense" in a sidecar a new allowed value.
QList<CustomMetaDataFieldData> templateFields()
{
    return {fieldRecord(1, "reporter", "Reporter"), fieldRecord(2, "topics", "Topics", {"Sport", "Politics"}, true),
        fieldRecord(3, "mood", "Mood", {"Calm"}),
        // A log-entry field of the same name is no asset field.
        fieldRecord(4, "reporter_log", "Reporter", {}, false, CustomMetaDataFieldData::Logs)};
}

// A generic XML mapping that reads "mood" into the Mood field and may add its allowed values.
Qorm::MetadataMapping sidecarMapping()
{
    // No id or UUID is set here. initTestCase() adds them before storing the mapping, while
    // helpers() needs only its format.
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportXML);
    mapping.setName(QStringLiteral("Sidecar XML"));
    mapping.setIsEnabled(true);
    mapping.setAllowManualImport(true);
    Qorm::MetadataFieldMapping mood;
    mood.setMatch(QStringLiteral("mood"));
    mood.setCustomField(QStringLiteral("Mood"));
    // fieldsWrittenOnlyOnAcceptance() depends on this rule: it is what gives the run a new allowed
    // value to write to the Mood field.
    mood.setAllowedValuesRule(Qorm::MetadataFieldMapping::AddToAllowedValues);
    mapping.setFieldMappingList({mood});
    return mapping;
}

// Sets nothing but format, name and the use of defaults. The runner tests hand such a mapping
// straight to import(). The one the dialog is to offer also gets its enabled and manual-import
// flags in initTestCase().
Qorm::MetadataMapping defaultsMapping(AssetIO::ImportExportFormat format, const QString &name)
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(format);
    mapping.setName(name);
    mapping.setUseDefaults(true);
    return mapping;
}

// The values of a test clip that the summaries print. The tests fill it by position, so reordering
// these members would silently move values to other fields, as all but the last are strings.
struct ClipValues
{
    QString name;
    QString comments;
    QString scene;
    QString take;
    QString project;
    QString tape;
    // Held under the field's key, such as "topics", not under the shown name "Topics". A key that
    // no field has is allowed and is printed with an empty name.
    QVariantMap custom;
};

// Spreads the values over the three parts of a clip: comments and custom values go to the asset,
// name, scene and take to the metadata, project and tape to the capture. Ids follow from the
// clip's: clip 1 has asset 11, metadata 101 and capture 201. Entries use ids 1 to 3 and records
// written to files 7 to 9, so a match between them cannot come from equal ids.
ClipData clipRecord(int id, const ClipValues &values)
{
    ClipData data;
    data.setClipID(id);
    AssetData asset;
    asset.setAssetID(10 + id);
    asset.setComments(values.comments);
    for (auto value = values.custom.cbegin(); value != values.custom.cend(); ++value)
        asset.setCustomData(value.key(), value.value());
    data.setAssetData(asset);
    data.metaData().setMetaDataID(100 + id);
    data.metaData().setClipName(values.name);
    data.metaData().setScene(values.scene);
    data.metaData().setTake(values.take);
    data.capture().setCaptureID(200 + id);
    data.capture().setProject(values.project);
    data.capture().setTape(values.tape);
    // The setters above leave marks. Tests that expect no unwritten changes after a refused or
    // foreign import need entries that start without any.
    data.clearDirty();
    return data;
}

// An entry for a clip without a file path, so an import has to find it by its name or by the
// position it was given in.
AssetEntry clipEntry(int id, const ClipValues &values)
{
    return AssetEntry(ClipPtr(new Clip(clipRecord(id, values), false)));
}

// A file asset at a real local path, so that its entry has a primary file path.
AssetEntry fileEntry(int id, const QString &path, const QString &comments = QString())
{
    // Asset ids start from 50 here, so file 2 has asset 52 and does not collide with clip 2, whose
    // asset is 12. The path is only recorded: helpers() passes one at which no file was written.
    Qorm::FileLocationData record;
    record.fileData().setFileID(id);
    record.fileData().assetData().setAssetID(50 + id);
    record.fileData().assetData().setComments(comments);
    record.setLocalFile(QFileInfo(path));
    record.clearDirty();
    return AssetEntry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
}

// The own XML the exporter writes for the clips, custom values under the template's names.
QByteArray ownXml(const QList<ClipData> &clips, const QList<int> &logEntries = {})
{
    const Media::FrameRate rate(25, 1, false);
    QList<ClipExport> exports;
    for (int i = 0; i < clips.size(); ++i) {
        ClipExport clip;
        clip.clip = clips.at(i);
        // The counts go by the clip's position, and QList::value() gives 0 past the end, so a
        // short or empty list means no entries for the remaining clips. With {2, 1} the first clip
        // gets two entries and the second one.
        if (logEntries.value(i)) {
            // The clip spans one minute from 10:00:00:00, which gives the entries below a range to
            // lie in. Entry n runs from second n + 1 to n + 2: the first from 10:00:01:00 to
            // 10:00:02:00. Up to 58 entries fit before the seconds would reach 60.
            clip.clip.metaData().setTimecodeIn(Media::Timecode(10, 0, 0, 0, rate));
            clip.clip.metaData().setTimecodeOut(Media::Timecode(10, 1, 0, 0, rate));
        }
        for (int n = 0; n < logEntries.value(i); ++n) {
            Qorm::LogEntryData entry;
            entry.setName(QStringLiteral("entry %1").arg(n), true);
            entry.setInTime(Media::Timecode(10, 0, n + 1, 0, rate));
            entry.setOutTime(Media::Timecode(10, 0, n + 2, 0, rate));
            clip.logEntries << entry;
        }
        exports << clip;
    }
    AssetIO::ExportOptions options;
    // Repeats by hand the keys and names of the asset fields in templateFields(). A key or name
    // changed there has to be changed here too, or the file's custom values no longer go by the
    // template's names.
    options.assetCustomFields = {{"reporter", "Reporter"}, {"topics", "Topics"}, {"mood", "Mood"}};
    return AssetIO::assetsToXML(exports, {}, {}, {}, options);
}

// Gives the full path, or a null string if the file could not be opened or took fewer bytes, which
// callers test with isEmpty(). Several tests reuse a name, and the earlier content is then
// replaced as a whole. The file is closed when the function returns, so a reader can open the path
// at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Keeps the order of the box, as the tests also check that the built-in mappings stand ahead of
// the provider's.
QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Requests that would change a field, a template, an asset or a clip.
QStringList writesIn(const QList<TestHttp::Request> &requests)
{
    // Whatever is not a GET counts as a write and is given as method and path, for example "PUT
    // /custom_metadata_fields/3". Bodies are left out, so a test that cares about the written
    // value has to read it back.
    QStringList writes;
    for (const TestHttp::Request &request : requests) {
        if (request.method != "GET")
            writes << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    }
    return writes;
}

} // namespace

// Lets the summaries table hold lists of entries, since addColumn() and QFETCH need a type known
// to Qt's meta-type system. The macro specialises a template of Qt's, so it has to stand at global
// scope, after the unnamed namespace has ended.
Q_DECLARE_METATYPE(QList<AssetEntry>)

class TestMetaDataImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of their declaration, with init() ahead of each test
    // and of each row of a table. A slot whose name ends in _data fills the table for the slot it
    // is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // The runner.
    void summaries_data();
    void summaries();
    void noEntriesReadNothing();
    void applyWritesMarkedValues();
    void pathlessEntriesTakeTheirOwn();
    void sharedPath();
    void formats_data();
    void formats();
    void failedRunKeepsEntriesValues();

    // Recognising a file.
    void kindOfHead_data();
    void kindOfHead();
    void kindOfPath();

    // The dialog.
    void form();
    void offeredMappings_data();
    void offeredMappings();
    void typedPathRunsOnceOffTheGuiThread_data();
    void typedPathRunsOnceOffTheGuiThread();
    void supersededRunDropped();
    void noMappingDropsTheRun();
    void badInput_data();
    void badInput();
    void refusedFileSaysWhy_data();
    void refusedFileSaysWhy();
    // Leaves "Tense" among the allowed values of Mood. init() does not take it back, so slots
    // declared further down run with the changed field.
    void fieldsWrittenOnlyOnAcceptance();
    void acceptanceWaitsForItsWork();
    void settingsRoundTrip();
    void chooserThroughCalls();
    void helpers();

private:
    std::unique_ptr<MetaDataImportDialog> open(const QList<AssetEntry> &entries);
    // Waits for the run the dialog has under way.
    bool settle(MetaDataImportDialog &dialog);

    // Holds the settings file, apart from the sidecars, so that no test overwrites it by choosing
    // a file name.
    QTemporaryDir m_folder;
    // One folder for the sidecars and media of all tests. It is also the folder that the dialog
    // stores on acceptance, which settingsRoundTrip() compares with.
    QTemporaryDir m_files;
    TestMetadataService m_service;
    // Declared after the service it talks to and therefore destroyed before it. QormAPI is given a
    // plain pointer, while ownership stays here.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    // Answers the file chooser in place of a real one. Dialogs hold a pointer to it, and as each
    // dialog is local to a test, this member outlives them.
    ScriptedModalCalls m_calls;
};

// The order matters: settings file and readers first, then the running service, then the client
// that needs its port, then the records, and last the wait for them to arrive.
void TestMetaDataImport::initTestCase()
{
    // Moves Qt's standard data, configuration and cache locations to test folders, so it has to
    // come before anything asks for one of them.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.isValid());
    QVERIFY(m_files.isValid());
    // Comes before the first use of the settings here, so that the tests read and store in the
    // temporary folder and not in the user's own file.
    Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
    // As the start-up does: the formats' own readers.
    AssetIO::registerSidecarReaders();
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // The port is known only once the service has started.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());

    // Names, for each collection, the member of a record that holds its id. This is set before the
    // first record is put in.
    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
    m_service.setIdKey(mappingsCollection, QStringLiteral("metadata_mapping_id"));
    Qorm::CustomMetaDataConfigurationData news;
    // The id is repeated in put() and in the user's template list further down, and the three have
    // to agree for the template to be found.
    news.setConfigurationID(4);
    news.setName(QStringLiteral("News"));
    news.setDefault(true);
    news.setFields(templateFields());
    // The fields go in singly as well as inside the template, because an accepted import writes to
    // the single field, as in /custom_metadata_fields/3.
    for (const CustomMetaDataFieldData &field : templateFields())
        m_service.put(fieldsCollection, field.customFieldID(), field.toJSON(0).toMap());
    m_service.put(templatesCollection, 4, news.toJSON(0).toMap());
    m_service.setUserTemplates({4});
    Qorm::MetadataMapping sidecar = sidecarMapping();
    sidecar.setMetadataMappingID(1);
    sidecar.setUuid(QUuid::createUuid());
    m_service.put(mappingsCollection, 1, sidecar.toJSON(0).toMap());
    Qorm::MetadataMapping catdv = defaultsMapping(AssetIO::ImportExportCatDVXML, QStringLiteral("CatDV clips"));
    catdv.setMetadataMappingID(2);
    catdv.setUuid(QUuid::createUuid());
    // Both flags are set here because defaultsMapping() leaves them alone. The sidecar mapping
    // brings its own.
    catdv.setIsEnabled(true);
    catdv.setAllowManualImport(true);
    m_service.put(mappingsCollection, 2, catdv.toJSON(0).toMap());
    // The records are fetched while events are processed, so wait before looking. Dialog tests
    // take it as given that the template and both provider mappings are present: four names in the
    // box are the two built-in ones and these two.
    QVERIFY(CustomUIWait::settled());
    QVERIFY(CustomUI::instance()->configuration().isValid());
    QCOMPARE(CustomUI::instance()->metadataMappings().size(), 2);
}

void TestMetaDataImport::cleanupTestCase()
{
    // The client is destroyed with the test object soon after this. QormAPI must not keep its
    // pointer beyond that.
    QormAPI::setClientForTesting(nullptr);
}

void TestMetaDataImport::init()
{
    // Many tests compare the list of writes with an empty one, so requests of the test before must
    // not be counted.
    m_service.server().clearRequests();
    m_calls.clear();
}

// Gives a visible dialog that the caller owns. The scripted calls are set before anything can open
// a chooser, and the entries before a path is given, as a run is made for them. It has to be shown
// because tests look at isVisible() of its parts, which is false under a hidden window.
std::unique_ptr<MetaDataImportDialog> TestMetaDataImport::open(const QList<AssetEntry> &entries)
{
    auto dialog = std::make_unique<MetaDataImportDialog>();
    dialog->setModalCalls(&m_calls);
    dialog->setAssetEntries(entries);
    dialog->show();
    return dialog;
}

// Processes events until the dialog reports no run, and gives false after ten seconds. A dialog
// with nothing under way settles at once, so the wait depends on setImportPath() and a change of
// mapping reporting a run by the time they return.
bool TestMetaDataImport::settle(MetaDataImportDialog &dialog)
{
    return QTest::qWaitFor([&dialog] { return !dialog.isRunning(); }, 10000);
}

void TestMetaDataImport::summaries_data()
{
    QTest::addColumn<QList<AssetEntry>>("entries");
    QTest::addColumn<QByteArray>("file");
    // The mapping's file-name rule; one that does not take the file leaves it to the format's own
    // reader, which brings log entries and markers.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");

    // The empty values are deliberate input: the summary still prints their labels, as "Take:\t"
    // followed directly by the line break.
    const ClipValues a {"a", "old a", "S1", "T1", "P1", "Tape1", {}};
    const ClipValues b {"b", "old b", "S2", "", "", "", {}};

    // A single entry takes the record although the names "a" and "zz" differ. The heading shows
    // the name that was read, not the one the entry had.
    QTest::newRow("one entry takes the file whatever its name")
        << QList<AssetEntry> {clipEntry(1, a)}
        << ownXml({clipRecord(9, {"zz", "from the file", "S9", "T9", "P9", "Tape9", {}})}) << QString("*.xml")
        << QString("\nFile name:\tzz\n\nClip name:\tzz\nComments:\tfrom the file\nScene:\tS9\nTake:\tT9\n"
                   "Project:\tP9\nTape:\tTape9\n"
               + sep);
    // With several entries the name decides, so the record goes to b alone. Clip a still gets a
    // block, with its present values and without a warning.
    QTest::newRow("two entries, a record for one")
        << QList<AssetEntry> {clipEntry(1, a), clipEntry(2, b)}
        << ownXml({clipRecord(9, {"b", "new b", "S8", "", "", "", {}})}) << QString("*.xml")
        << QString("\nFile name:\ta\n\nClip name:\ta\nComments:\told a\nScene:\tS1\nTake:\tT1\nProject:\tP1\n"
                   "Tape:\tTape1\n"
               + sep + "\nFile name:\tb\n\nClip name:\tb\nComments:\tnew b\nScene:\tS8\nTake:\t\nProject:\t\nTape:\t\n"
               + sep);
    // The record matches neither entry. Both keep their values, and the record is listed after
    // them in a block of its own with a warning, so the user sees what was left over.
    QTest::newRow("a record for no entry")
        << QList<AssetEntry> {clipEntry(1, a), clipEntry(2, b)}
        << ownXml({clipRecord(9, {"x", "", "S7", "", "", "", {}})}) << QString("*.xml")
        << QString("\nFile name:\ta\n\nClip name:\ta\nComments:\told a\nScene:\tS1\nTake:\tT1\nProject:\tP1\n"
                   "Tape:\tTape1\n"
               + sep + "\nFile name:\tb\n\nClip name:\tb\nComments:\told b\nScene:\tS2\nTake:\t\nProject:\t\nTape:\t\n"
               + sep
               + "\nFile name:\tx\n\nImport warnings:\nUnexpected asset x in imported XML.\n\nClip name:\tx\n"
                 "Comments:\t\nScene:\tS7\nTake:\t\nProject:\t\nTape:\t\n"
               + sep);
    // A matched record replaces values even where it is empty: S1, T1, P1 and Tape1 of the entry
    // come out blank. The file entry has neither clip nor comment, so its block holds just the
    // warning. The closing line about it follows the last separator and has no line break at its
    // end.
    QTest::newRow("an empty bundle")
        << QList<AssetEntry> {clipEntry(1, a), fileEntry(2, writeFile(m_files, QStringLiteral("empty.mov"), "media"))}
        << ownXml({clipRecord(9, {"a", "new a", "", "", "", "", {}})}) << QString("*.xml")
        << QString("\nFile name:\ta\n\nClip name:\ta\nComments:\tnew a\nScene:\t\nTake:\t\nProject:\t\nTape:\t\n" + sep
               + "\nFile name:\tempty.mov\n\nImport warnings:\nFailed to import any meta data.\n" + sep
               + "No metadata for asset empty.mov in imported XML.");
    // No record fits the entries, so the custom values printed are their own. Names replace the
    // keys, list values are joined by a comma and a space, and Mood is missing because neither has
    // a value for it. The unknown key keeps its value behind an empty name.
    QTest::newRow("custom values, a list and an unknown key")
        << QList<AssetEntry> {clipEntry(1,
                                  {"a", "", "", "", "", "",
                                      {{"topics", QStringList {"Sport", "Politics"}}, {"reporter", "Ada"}}}),
               clipEntry(2, {"b", "", "", "", "", "", {{"zz_gone", "kept"}}})}
        << ownXml({clipRecord(9, {"x", "", "", "", "", "", {}})}) << QString("*.xml")
        << QString("\nFile name:\ta\n\nClip name:\ta\nComments:\t\nScene:\t\nTake:\t\nProject:\t\nTape:\t\n"
                   "\nCustom Metadata:\n\nReporter:\tAda\nTopics:\tSport, Politics\n"
               + sep
               + "\nFile name:\tb\n\nClip name:\tb\nComments:\t\nScene:\t\nTake:\t\nProject:\t\nTape:\t\n"
                 "\nCustom Metadata:\n\n:\tkept\n"
               + sep
               + "\nFile name:\tx\n\nImport warnings:\nUnexpected asset x in imported XML.\n\nClip name:\tx\n"
                 "Comments:\t\nScene:\t\nTake:\t\nProject:\t\nTape:\t\n"
               + sep);
    // The rule "*.sidecar" does not take summary.xml, which brings in the format's own reader and
    // with it the log entries. The counts {2, 1} appear one per clip, and the wording stays "log
    // entries" for a single one.
    QTest::newRow("log entries")
        << QList<AssetEntry> {clipEntry(1, a), clipEntry(2, b)}
        << ownXml({clipRecord(8, {"a", "", "", "", "", "", {}}), clipRecord(9, {"b", "", "", "", "", "", {}})}, {2, 1})
        << QString("*.sidecar")
        << QString("\nFile name:\ta\n\nClip name:\ta\nComments:\t\nScene:\t\nTake:\t\nProject:\t\nTape:\t\n"
                   "Read 2 log entries.\n"
               + sep
               + "\nFile name:\tb\n\nClip name:\tb\nComments:\t\nScene:\t\nTake:\t\nProject:\t\nTape:\t\n"
                 "Read 1 log entries.\n"
               + sep);
}

// The Part's result texts, tabs, separators and plural forms byte for byte.
void TestMetaDataImport::summaries()
{
    QFETCH(QList<AssetEntry>, entries);
    QFETCH(QByteArray, file);
    QFETCH(QString, rule);
    QFETCH(QString, text);
    // The name is the same for each row, which is what the rules in the table are matched against:
    // "*.xml" takes it and "*.sidecar" does not.
    const QString path = writeFile(m_files, QStringLiteral("summary.xml"), file);
    QVERIFY(!path.isEmpty());
    Qorm::MetadataMapping mapping = defaultsMapping(AssetIO::ImportExportQormXML, QStringLiteral("Qorm XML"));
    mapping.setFileNameMatchRule(rule);
    const auto import = MetaDataImport::import(path, mapping, entries);
    QVERIFY(import);
    QCOMPARE(import->resultText(), text);
    // A run writes nothing; the fields are the caller's to write.
    QCOMPARE(writesIn(m_service.server().requests()), QStringList());
}

void TestMetaDataImport::noEntriesReadNothing()
{
    // No file of this name is written. An empty text instead of the "does not exist" that
    // failedRunKeepsEntriesValues() gets for a missing file shows that without entries the path is
    // not even looked at.
    const auto import = MetaDataImport::import(m_files.filePath(QStringLiteral("absent.xml")),
        defaultsMapping(AssetIO::ImportExportQormXML, QStringLiteral("Qorm XML")), {});
    QVERIFY(import);
    QCOMPARE(import->resultText(), QString());
    // Nothing was added to any field, so acceptance has nothing to write.
    QVERIFY(import->updatedFields().isEmpty());
}

// Only what the import marked is set; custom values for every key; the bundle is then gone.
void TestMetaDataImport::applyWritesMarkedValues()
{
    const AssetEntry entry = clipEntry(1, {"a", "old", "S1", "T1", "P1", "Tape1", {{"reporter", "Ada"}}});
    // Filled by hand in place of a run. Bundles and origins are added in pairs, and an origin is
    // the position in the entry list of the entry its bundle was made for, here 0.
    auto import = QSharedPointer<AssetIO::MetaDataImportDefault>::create();
    // Starts as a copy of the entry's values, so "Ada" and T1 are in the bundle as well. The
    // setters then mark scene and tape as changed.
    AssetMetaData bundle = entry.assetMetaData();
    bundle.clip.metaData().setScene(QStringLiteral("S2"));
    bundle.clip.capture().setTape(QStringLiteral("Tape2"));
    // Set without a mark: an import that did not set the comment.
    bundle.asset.setComments(QStringLiteral("unmarked"));
    bundle.asset.clearDirty(Qorm::AssetComments);
    // Custom values go by key and not by mark: apply() sets "mood" and also sets "reporter" again,
    // to the "Ada" it already had.
    bundle.asset.setCustomData(QStringLiteral("mood"), QStringLiteral("Calm"));
    import->assets << bundle;
    import->entries << entry;
    import->origins << 0;
    QVERIFY(!import->metaDataFor(entry).isNull());
    import->apply(entry);
    const Clip *clip = entry.clip.data();
    QCOMPARE(clip->metaData().scene(), QStringLiteral("S2"));
    QCOMPARE(clip->capture().tape(), QStringLiteral("Tape2"));
    // Take and project were not set on the bundle, have no mark and so keep the entry's values.
    QCOMPARE(clip->metaData().take(), QStringLiteral("T1"));
    QCOMPARE(clip->capture().project(), QStringLiteral("P1"));
    QCOMPARE(entry.asset()->comments(), QStringLiteral("old"));
    QCOMPARE(entry.asset()->customData(QStringLiteral("mood")), QVariant(QStringLiteral("Calm")));
    QCOMPARE(entry.asset()->customData(QStringLiteral("reporter")), QVariant(QStringLiteral("Ada")));
    // apply() takes the bundle out of the result. This is what makes a repeated call harmless and
    // lets metaDataFor() give a null bundle afterwards.
    QVERIFY(import->assets.isEmpty());
    QVERIFY(import->metaDataFor(entry).isNull());
    // A second call finds nothing left.
    import->apply(entry);
    QCOMPARE(clip->metaData().scene(), QStringLiteral("S2"));
}

// Sequences and offline clips have no file: each takes only the bundle made for it.
void TestMetaDataImport::pathlessEntriesTakeTheirOwn()
{
    const AssetEntry first = clipEntry(1, {"a", "", "", "", "", "", {}});
    const AssetEntry second = clipEntry(2, {"b", "", "", "", "", "", {}});
    // Three records for two entries: the one named c is left over and added to the result without
    // an entry of its own.
    const QString path = writeFile(m_files, QStringLiteral("pathless.xml"),
        ownXml({clipRecord(8, {"a", "for a", "", "", "", "", {}}), clipRecord(9, {"b", "for b", "", "", "", "", {}}),
            clipRecord(7, {"c", "for nobody", "", "", "", "", {}})}));
    const auto import = MetaDataImport::import(
        path, defaultsMapping(AssetIO::ImportExportQormXML, QStringLiteral("Qorm XML")), {first, second});
    QCOMPARE(import->metaDataFor(first).asset.comments(), QStringLiteral("for a"));
    QCOMPARE(import->metaDataFor(second).asset.comments(), QStringLiteral("for b"));
    // An entry the run was not made for takes nothing, not the path-less record the file added.
    const AssetEntry stranger = clipEntry(3, {"c", "", "", "", "", "", {}});
    // The stranger shares its name with the left-over record and its missing path with all three,
    // so a lookup by either would wrongly hand it "for nobody".
    QVERIFY(import->metaDataFor(stranger).isNull());
    import->apply(second);
    import->apply(first);
    // The bundles were applied in reverse order. Removing b's first must not change which of the
    // rest belongs to a, so bundles and origins have to shrink together.
    QCOMPARE(first.asset()->comments(), QStringLiteral("for a"));
    QCOMPARE(second.asset()->comments(), QStringLiteral("for b"));
    import->apply(stranger);
    QCOMPARE(stranger.asset()->comments(), QString());
}

// Two bundles of one path: apply() takes the first, metaDataFor() gives the last.
void TestMetaDataImport::sharedPath()
{
    const QString media = writeFile(m_files, QStringLiteral("shared.mov"), "media");
    const AssetEntry entry = fileEntry(1, media);
    auto import = QSharedPointer<AssetIO::MetaDataImportDefault>::create();
    import->entries << entry;
    // Both bundles belong to entry 0 and have the same media path, so neither path nor origin can
    // tell them apart. What is left is the order in which they were added.
    for (const char *comment : {"first", "last"}) {
        AssetMetaData bundle = entry.assetMetaData();
        bundle.asset.setComments(QString::fromLatin1(comment));
        import->assets << bundle;
        import->origins << 0;
    }
    QCOMPARE(import->metaDataFor(entry).asset.comments(), QStringLiteral("last"));
    import->apply(entry);
    // The first call uses up "first", the second "last". The third finds nothing, so the comment
    // stays as it is and metaDataFor() has no bundle to give.
    QCOMPARE(entry.asset()->comments(), QStringLiteral("first"));
    import->apply(entry);
    QCOMPARE(entry.asset()->comments(), QStringLiteral("last"));
    import->apply(entry);
    QCOMPARE(entry.asset()->comments(), QStringLiteral("last"));
    QVERIFY(import->metaDataFor(entry).isNull());
}

void TestMetaDataImport::formats_data()
{
    // The format travels as an int, so the table needs no meta-type for the enum. The test casts
    // it back.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("scene");

    QTest::newRow("own XML") << int(AssetIO::ImportExportQormXML) << "clips.xml"
                             << ownXml({clipRecord(9, {"b", "", "Own scene", "", "", "", {}})}) << "b"
                             << "Own scene";
    // The scene is nested in logginginfo here, while CatDV has it directly below the clip. The
    // mapping's defaults have to know both places, as no field rule is given.
    QTest::newRow("FCP 7") << int(AssetIO::ImportExportFCPXML) << "fcp.xml"
                           << QByteArray(
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml version=\"5\"><clip id=\"c\">"
                                  "<name>b</name><logginginfo><scene>FCP scene</scene></logginginfo>"
                                  "</clip></xmeml>")
                           << "b"
                           << "FCP scene";
    QTest::newRow("CatDV") << int(AssetIO::ImportExportCatDVXML) << "catdv.xml"
                           << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CLIPS><CLIP><NAME>b</NAME>"
                                         "<SCENE>CatDV scene</SCENE></CLIP></CLIPS>")
                           << "b"
                           << "CatDV scene";
}

// Sidecars of the import formats reach the entry of the same name among several.
void TestMetaDataImport::formats()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, clipName);
    QFETCH(QString, scene);
    const QString path = writeFile(m_files, name, file);
    const AssetEntry a = clipEntry(1, {"a", "", "S1", "", "", "", {}});
    const AssetEntry b = clipEntry(2, {"b", "", "S2", "", "", "", {}});
    const auto import = MetaDataImport::import(
        path, defaultsMapping(AssetIO::ImportExportFormat(format), QStringLiteral("defaults")), {a, b});
    QVERIFY2(!import->resultText().startsWith(QLatin1Char('\n')) || import->resultText().contains(scene),
        qPrintable(import->resultText()));
    const AssetMetaData forB = import->metaDataFor(b);
    QCOMPARE(forB.clip.metaData().clipName(), clipName);
    QCOMPARE(forB.clip.metaData().scene(), scene);
    // The file has no record for a, so its bundle still holds S1. The scene read for b must not
    // spill over.
    QCOMPARE(import->metaDataFor(a).clip.metaData().scene(), QStringLiteral("S1"));
    QVERIFY(import->resultText().contains(QStringLiteral("Scene:\t") + scene + QLatin1Char('\n')));
}

// A failed run is its error text; the bundles keep the entries' values and no fields are due.
void TestMetaDataImport::failedRunKeepsEntriesValues()
{
    const AssetEntry a = clipEntry(1, {"a", "kept", "", "", "", "", {}});
    const auto import = MetaDataImport::import(m_files.filePath(QStringLiteral("missing.xml")),
        defaultsMapping(AssetIO::ImportExportQormXML, QStringLiteral("Qorm XML")), {a});
    // The error text is the whole result, with no asset blocks or separators around it.
    QCOMPARE(import->resultText(),
        QStringLiteral("The file %1 does not exist.").arg(m_files.filePath(QStringLiteral("missing.xml"))));
    // The bundle is there although nothing was read, filled with the entry's own values, so a
    // caller can look it up as after a good run.
    QCOMPARE(import->metaDataFor(a).asset.comments(), QStringLiteral("kept"));
    QVERIFY(import->updatedFields().isEmpty());
}

// Rows for telling a file's format from its first bytes. Markers are found regardless of case, and
// where two are present the CatDV one wins over xmeml.
void TestMetaDataImport::kindOfHead_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("format");
    QTest::newRow("CATDV in capitals") << QByteArray("<?xml?><CATDV>") << int(AssetIO::ImportExportCatDVXML);
    QTest::newRow("squarebox") << QByteArray("<!-- SquareBox Systems -->") << int(AssetIO::ImportExportCatDVXML);
    QTest::newRow("xmeml beside catdv") << QByteArray("<xmeml><!-- catdv -->") << int(AssetIO::ImportExportCatDVXML);
    QTest::newRow("xmeml") << QByteArray("<?xml?>\n<xmeml version=\"5\">") << int(AssetIO::ImportExportFCPXML);
    QTest::newRow("EVS") << QByteArray("<EVS_Metadatas>") << int(AssetIO::ImportExportEVSXML);
    QTest::newRow("SportsCode") << QByteArray("<file><ALL_INSTANCES>") << int(AssetIO::ImportExportSportsCodeXML);
    QTest::newRow("own XML") << QByteArray("<?xml?><qorm version=\"2\">") << int(AssetIO::ImportExportQormXML);
    // The length is given because a plain string would end at the zero byte: 7 bytes of prolog,
    // the zero and 7 bytes of marker make 15. The search stops at the zero, so the marker behind
    // it does not count.
    QTest::newRow("a zero byte before the marker")
        << QByteArray("<?xml?>\0<xmeml>", 15) << int(AssetIO::ImportExportInvalid);
    // The marker starts at byte 1024, counted from 0, just beyond the part that is looked at.
    QTest::newRow("marker after the first 1024 bytes")
        << QByteArray(1024, ' ') + "<xmeml>" << int(AssetIO::ImportExportInvalid);
    QTest::newRow("nothing known") << QByteArray("<clips/>") << int(AssetIO::ImportExportInvalid);
    QTest::newRow("no bytes") << QByteArray() << int(AssetIO::ImportExportInvalid);
    // A stray byte stands between the bracket and the name, and the format is still recognised.
    // The name is enough, and bytes that cannot be decoded do not end the search.
    QTest::newRow("bytes that are no UTF-8 beside the marker")
        << QByteArray("\xff\xfe<\xc3xmeml>") << int(AssetIO::ImportExportFCPXML);
}

void TestMetaDataImport::kindOfHead()
{
    QFETCH(QByteArray, head);
    QFETCH(int, format);
    QCOMPARE(int(importFormatOfHead(head)), format);
}

void TestMetaDataImport::kindOfPath()
{
    // An AAF suffix in capitals decides without reading: a FIFO of that name is never opened.
    const QString aafFifo = m_files.filePath(QStringLiteral("LIST.AAF"));
    // Opening a FIFO that has no writer blocks, so a read by mistake would hang the test here
    // instead of passing unnoticed.
    QCOMPARE(::mkfifo(aafFifo.toLocal8Bit().constData(), 0600), 0);
    ImportPathKind kind = importPathKind(aafFifo);
    QVERIFY(kind.exists);
    QVERIFY(!kind.regular);
    QCOMPARE(int(kind.format), int(AssetIO::ImportExportAAF));
    QVERIFY(QFile::remove(aafFifo));

    // This suffix does not settle the format, so the contents would have to be read. The path is
    // no regular file, though, so it is left unopened and the format stays invalid.
    const QString fifo = m_files.filePath(QStringLiteral("pipe.xml"));
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    kind = importPathKind(fifo);
    QVERIFY(kind.exists && !kind.regular);
    QCOMPARE(int(kind.format), int(AssetIO::ImportExportInvalid));
    QVERIFY(QFile::remove(fifo));

    kind = importPathKind(m_files.path());
    QVERIFY(kind.exists && !kind.regular);
    kind = importPathKind(m_files.filePath(QStringLiteral("nothing here")));
    QVERIFY(!kind.exists);
    // The .txt suffix plays no part: the format comes from the contents.
    kind = importPathKind(writeFile(m_files, QStringLiteral("fcp.txt"), "<xmeml>"));
    QVERIFY(kind.exists && kind.regular);
    QCOMPARE(int(kind.format), int(AssetIO::ImportExportFCPXML));
}

void TestMetaDataImport::form()
{
    MetaDataImportDialog dialog;
    Private *d = dialog.d_func();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Metadata Import"));
    QCOMPARE(d->ui.buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Import"));
    QVERIFY(d->ui.plainTextEdit->isReadOnly());
    QCOMPARE(d->ui.plainTextEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!d->ui.checkBox_replaceExisting->isChecked());
    // The object names are part of what is tested. On a failure the missing name is the message.
    for (const char *name : {"label", "lineEdit_ImportPath", "pushButton_ImportPath", "label_3", "comboBox", "label_2",
             "plainTextEdit", "label_4", "checkBox_replaceExisting", "buttonBox"})
        QVERIFY2(dialog.findChild<QObject *>(QString::fromLatin1(name)), name);
    for (QWidget *typed : {static_cast<QWidget *>(d->ui.lineEdit_ImportPath), static_cast<QWidget *>(d->ui.comboBox)})
        QVERIFY(!typed->accessibleName().isEmpty());
    // The built-in mappings first, then the provider's.
    QCOMPARE(comboItems(d->ui.comboBox), (QStringList {"Qorm XML", "Avid AAF", "Sidecar XML", "CatDV clips"}));
    // No path was given, so there is no run to hand out and the summary is empty.
    QVERIFY(!dialog.data());
    QCOMPARE(d->ui.plainTextEdit->toPlainText(), QString());
    QVERIFY(!dialog.importOptions().replaceExisting);
    // Clicked near its left edge, since a check box reacts over its mark and text, and the centre
    // of a wide one can lie outside both.
    QTest::mouseClick(d->ui.checkBox_replaceExisting, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(dialog.importOptions().replaceExisting);
    QVERIFY(dialog.importOptions().absoluteTimecodes);
}

void TestMetaDataImport::offeredMappings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("offered");
    const QStringList all {"Qorm XML", "Avid AAF", "Sidecar XML", "CatDV clips"};
    // The suffix wins over the contents, which are those of an FCP file.
    QTest::newRow(".AAF") << "EDIT.AAF" << QByteArray("<xmeml>") << QStringList {"Avid AAF"};
    QTest::newRow("CATDV") << "cat.xml" << QByteArray("<CATDV>") << QStringList {"CatDV clips"};
    QTest::newRow("xmeml beside catdv") << "both.xml" << QByteArray("<xmeml><catdv/>") << QStringList {"CatDV clips"};
    // One zero byte and 7 bytes of marker make 8. Nothing is recognised behind the zero, and an
    // unrecognised file leaves the whole list on offer.
    QTest::newRow("zero byte before the marker") << "zero.xml" << QByteArray("\0<CATDV>", 8) << all;
    QTest::newRow("own XML") << "own.xml" << QByteArray("<qorm>") << QStringList {"Qorm XML"};
    QTest::newRow("unknown") << "plain.xml" << QByteArray("<clip/>") << all;
    // This differs from an unknown file: the format is recognised but no mapping has it, so the
    // list is empty rather than complete.
    QTest::newRow("FCP without a mapping") << "fcp.xml" << QByteArray("<xmeml>") << QStringList();
}

void TestMetaDataImport::offeredMappings()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, offered);
    const QString path = writeFile(m_files, name, bytes);
    auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
    dialog->setImportPath(path);
    QVERIFY(settle(*dialog));
    QCOMPARE(comboItems(dialog->d_func()->ui.comboBox), offered);
    QCOMPARE(dialog->d_func()->ui.lineEdit_ImportPath->text(), path);
}

void TestMetaDataImport::typedPathRunsOnceOffTheGuiThread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("plain") << QStringLiteral("typed.xml") << QString() << QString();
    QTest::newRow("blanks before") << QStringLiteral("typed.xml") << QStringLiteral("  ") << QString();
    QTest::newRow("a blank typed last") << QStringLiteral("typed.xml") << QString() << QStringLiteral(" ");
    // The inner blanks, two of them in a row, belong to the name. Trimming may touch just the
    // ends.
    QTest::newRow("a name with spaces") << QStringLiteral("day one  take 2.xml") << QString() << QString();
}

// Typing runs once the typing pauses, the reading on a worker; the Import button waits for it.
// The field keeps every blank typed (a name may hold them); the path is trimmed where it is used.
void TestMetaDataImport::typedPathRunsOnceOffTheGuiThread()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QString path = writeFile(m_files, name, ownXml({clipRecord(9, {"a", "typed", "", "", "", "", {}})}));
    auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
    Private *d = dialog->d_func();
    // Attached before the typing, so that a run started too early would be counted.
    QSignalSpy finished(dialog.get(), &MetaDataImportDialog::runFinished);
    QLineEdit *field = d->ui.lineEdit_ImportPath;
    // The dialog opens with a folder in the field, and the typed characters would be added behind
    // it.
    field->clear();
    const QString typed = before + path + after;
    QTest::keyClicks(field, typed);
    // Nothing has run yet: the run waits for the pause and shows it is under way.
    QCOMPARE(finished.size(), 0);
    QVERIFY(dialog->isRunning());
    QVERIFY(!d->ui.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(d->ui.progressBar->isVisible());
    QCOMPARE(field->text(), typed);
    QVERIFY(finished.wait(10000));
    // Each typed character changed the path, yet one run came of it all.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(field->text(), typed);
    // The dialog is no longer running when runFinished arrives, so a receiver can use the form and
    // data() straight away.
    QVERIFY(!dialog->isRunning());
    QVERIFY(d->ui.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(d->ui.progressBar->isHidden());
    QCOMPARE(comboItems(d->ui.comboBox), QStringList {"Qorm XML"});
    QVERIFY(d->ui.plainTextEdit->toPlainText().contains(QStringLiteral("Comments:\ttyped\n")));
    QVERIFY(dialog->data());
}

// A run begun before the path changed again is not shown, nor handed out.
void TestMetaDataImport::supersededRunDropped()
{
    const QString first
        = writeFile(m_files, QStringLiteral("first.xml"), ownXml({clipRecord(9, {"a", "first", "", "", "", "", {}})}));
    const QString second = writeFile(
        m_files, QStringLiteral("second.xml"), ownXml({clipRecord(9, {"a", "second", "", "", "", "", {}})}));
    auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
    QSignalSpy finished(dialog.get(), &MetaDataImportDialog::runFinished);
    // No events are processed between the two calls, so the first run cannot deliver its result
    // before the second path replaces it.
    dialog->setImportPath(first);
    dialog->setImportPath(second);
    QVERIFY(finished.wait(10000));
    QVERIFY(settle(*dialog));
    // A dropped run does not emit runFinished. Otherwise this would be 2.
    QCOMPARE(finished.size(), 1);
    QVERIFY(dialog->data());
    QCOMPARE(
        dialog->data()->metaDataFor(dialog->assetEntries().constFirst()).asset.comments(), QStringLiteral("second"));
    // A later change of mapping replaces the run too: one still reading is dropped.
    Private *d = dialog->d_func();
    // Calls the private slot directly to start a run for second.xml again, and changes the path
    // before that run can report. What is shown at the end must come from first.xml alone.
    d->onImportFormatChanged();
    dialog->setImportPath(first);
    QVERIFY(settle(*dialog));
    QCOMPARE(
        dialog->data()->metaDataFor(dialog->assetEntries().constFirst()).asset.comments(), QStringLiteral("first"));
    QVERIFY(!d->ui.plainTextEdit->toPlainText().contains(QStringLiteral("second")));
}

// A file no mapping fits drops the run before: accepting then imports nothing stale.
void TestMetaDataImport::noMappingDropsTheRun()
{
    const QString own
        = writeFile(m_files, QStringLiteral("own.xml"), ownXml({clipRecord(9, {"a", "own", "", "", "", "", {}})}));
    // Recognised as FCP, for which initTestCase() stores no mapping.
    const QString fcp = writeFile(m_files, QStringLiteral("unmapped.xml"), "<xmeml version=\"5\"/>");
    auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
    dialog->setImportPath(own);
    QVERIFY(settle(*dialog));
    QVERIFY(dialog->data());
    // Created after the first run, so that the single warning counted further down belongs to the
    // second path.
    MessageCapture capture;
    dialog->setImportPath(fcp);
    QVERIFY(settle(*dialog));
    QCOMPARE(dialog->d_func()->ui.comboBox->count(), 0);
    QVERIFY(!dialog->data());
    QCOMPARE(dialog->d_func()->ui.plainTextEdit->toPlainText(), QString());
    QCOMPARE(capture.warnings().filter(QStringLiteral("MetadataImportDialog: No mapping!")).size(), 1);
    // Without any run the dialog can still be accepted, but data() stays null and the caller has
    // nothing to apply. A failed run is treated differently: badInput() shows that it holds the
    // dialog open.
    dialog->accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->data());
}

void TestMetaDataImport::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // Whether "Import" is offered: not for a file of which nothing was read.
    QTest::addColumn<bool>("offered");
    QTest::newRow("a folder") << "folder"
                              << "The file %1 could not be opened." << false;
    QTest::newRow("a FIFO") << "fifo"
                            << "The file %1 could not be opened." << false;
    QTest::newRow("a 0-byte file") << "empty"
                                   << "The file %1 was empty." << false;
    // The contents are the own format's marker, so the refusal comes from the .docx name.
    QTest::newRow("a document") << "document"
                                << "The file %1 looks like a document.\n\nTry putting the document contents into a "
                                   "txt file and re-importing."
                                << false;
    QTest::newRow("a sidecar for none of them") << "stranger"
                                                << "Unexpected asset stranger in imported XML." << true;
}

// Each shows the formats' text; a file that could not be read offers no "Import", and accepting
// a sidecar for none of the entries and applying it as the browser does changes nothing.
void TestMetaDataImport::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, offered);
    QString path;
    if (kind == QLatin1String("folder")) {
        path = m_files.filePath(QStringLiteral("a folder"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        path = m_files.filePath(QStringLiteral("bad.fifo"));
        // A FIFO left from an earlier, broken-off test would make mkfifo() fail because the name
        // is taken.
        QFile::remove(path);
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    } else if (kind == QLatin1String("empty")) {
        path = writeFile(m_files, QStringLiteral("empty.xml"), QByteArray());
    } else if (kind == QLatin1String("document")) {
        path = writeFile(m_files, QStringLiteral("notes.docx"), "<qorm>");
    } else {
        path = writeFile(m_files, QStringLiteral("stranger.xml"),
            ownXml({clipRecord(9, {"stranger", "foreign", "S9", "", "", "", {}})}));
    }
    QVERIFY(!path.isEmpty());
    // Two entries are needed, as a single one would take the stranger's record whatever its name.
    // Both comments start with "c", which the check at the end uses to see that neither was
    // replaced.
    const QList<AssetEntry> entries {
        clipEntry(1, {"a", "ca", "S1", "", "", "", {}}), clipEntry(2, {"b", "cb", "S2", "", "", "", {}})};
    auto dialog = open(entries);
    dialog->setImportPath(path);
    QVERIFY(settle(*dialog));
    const QString summary = dialog->d_func()->ui.plainTextEdit->toPlainText();
    // arg() is used only where the text has a place for the path, as QString warns about a missing
    // placeholder.
    const QString expected = text.contains(QLatin1String("%1")) ? text.arg(path) : text;
    QVERIFY2(summary.contains(expected), qPrintable(summary));
    QCOMPARE(dialog->d_func()->ui.buttonBox->button(QDialogButtonBox::Ok)->isEnabled(), offered);
    // A click on a disabled button does nothing, so accept() is also called directly for refused
    // files: the dialog itself has to decline, not just its button.
    QTest::mouseClick(dialog->d_func()->ui.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    if (!offered)
        dialog->accept();
    QCOMPARE(dialog->result(), int(offered ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog->isVisible(), !offered);
    // A result can be there after a failed run too. Applying it must leave the entries without
    // unwritten changes.
    if (const auto import = dialog->data()) {
        for (const AssetEntry &entry : entries)
            import->apply(entry);
    }
    for (const AssetEntry &entry : entries) {
        QVERIFY(!entry.asset()->hasUnwrittenChanges());
        QVERIFY(entry.asset()->comments().startsWith(QLatin1Char('c')));
    }
    // Waits until requests still on their way have arrived, since a late write would otherwise be
    // missed.
    QVERIFY(CustomUIWait::settled());
    QCOMPARE(writesIn(m_service.server().requests()), QStringList());
    if (kind == QLatin1String("fifo"))
        QVERIFY(QFile::remove(path));
}

void TestMetaDataImport::refusedFileSaysWhy_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QByteArray>("bytes");
    // Empty: the file reads.
    QTest::addColumn<QString>("refusal");
    // Three log entries on the one clip give the summary and the accepted run a count to check.
    const QByteArray written = ownXml({clipRecord(9, {"a", "from the file", "S9", "T9", "P9", "Tape9", {}})}, {3});
    // One entry takes the file through its mapping whatever the file holds; of several, each
    // takes its own record.
    for (const int entries : {1, 2}) {
        // Each number of entries gets one row with the file as written and one for each refused
        // form. The first shows that the refusals come from the changed bytes and not from the
        // file or the mapping.
        QTest::addRow("%d entries, as written", entries) << entries << written << QString();
        for (const HostileXml::Form &form : HostileXml::refusedWhole(written, "qorm"))
            QTest::addRow("%d entries, %s", entries, qPrintable(form.name)) << entries << form.bytes << form.refusal;
    }
}

// An own-XML sidecar of a clip with three log entries that the XML bounds refuse: the summary is
// the bounds' sentence, "Import" is not offered (nor does accept() take the run), and nothing
// reaches the entries or the service. As written, the same file reads and imports.
void TestMetaDataImport::refusedFileSaysWhy()
{
    QFETCH(int, entries);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    const QString path = writeFile(m_files, QStringLiteral("refused.xml"), bytes);
    QVERIFY(!path.isEmpty());
    // Tests before this one have accepted imports and stored a folder. Removing it lets the last
    // check show that a refused run stores none.
    Settings::instance()->remove(Settings::Key("metadata-import/folder"));
    QList<AssetEntry> list {clipEntry(1, {"a", "kept a", "S1", "T1", "P1", "Tape1", {}})};
    if (entries > 1)
        list << clipEntry(2, {"b", "kept b", "S2", "", "", "", {}});
    auto dialog = open(list);
    Private *d = dialog->d_func();
    dialog->setImportPath(path);
    QVERIFY(settle(*dialog));
    QCOMPARE(d->ui.comboBox->currentText(), QStringLiteral("Qorm XML"));
    QPushButton *const importButton = d->ui.buttonBox->button(QDialogButtonBox::Ok);
    const QString summary = d->ui.plainTextEdit->toPlainText();
    // Only the row with unchanged bytes has no refusal. It is accepted here and ends the test.
    if (refusal.isEmpty()) {
        QVERIFY2(summary.contains(QStringLiteral("Comments:\tfrom the file\n")), qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("Read 3 log entries.")));
        QVERIFY(importButton->isEnabled());
        QTest::mouseClick(importButton, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->data()->metaDataFor(list.constFirst()).logEntries.size(), 3);
        return;
    }
    QCOMPARE(summary, refusal);
    QVERIFY(dialog->data());
    // A failed run is still handed out, marked as failed, unlike the null that data() gives when
    // there was no run.
    QVERIFY(dialog->data()->failed());
    QVERIFY(!importButton->isEnabled());
    QTest::mouseClick(importButton, Qt::LeftButton);
    dialog->accept();
    QVERIFY(dialog->isVisible());
    // Rejected is also the result of a dialog not yet decided on, so isVisible() is checked with
    // it to show that the dialog did not close.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // What a caller that applied the run anyway would write: nothing.
    for (const AssetEntry &entry : qAsConst(list))
        dialog->data()->apply(entry);
    for (const AssetEntry &entry : qAsConst(list)) {
        QVERIFY(!entry.asset()->hasUnwrittenChanges());
        QVERIFY(entry.asset()->comments().startsWith(QLatin1String("kept")));
        QVERIFY(entry.clip->metaData().scene().startsWith(QLatin1Char('S')));
    }
    dialog->reject();
    QVERIFY(CustomUIWait::settled());
    QCOMPARE(writesIn(m_service.server().requests()), QStringList());
    QVERIFY(!Settings::instance()->value(Settings::Key("metadata-import/folder")).isValid());
}

// Previews and cancelled imports leave the service's fields alone; acceptance writes the
// accepted run's new allowed value once.
void TestMetaDataImport::fieldsWrittenOnlyOnAcceptance()
{
    // Nothing in these files names a known format, so the whole list of mappings is offered and
    // the test has to choose the sidecar mapping itself.
    const QString path = writeFile(m_files, QStringLiteral("mood.xml"), "<clip><mood>Tense</mood></clip>");
    const QString other = writeFile(m_files, QStringLiteral("mood2.xml"), "<clip><mood>Bright</mood></clip>");
    // Cancel comes first, while "Tense" is still unknown to the service. After the accepted pass
    // it is an allowed value, and a cancelled import would have nothing left to add.
    for (bool accept : {false, true}) {
        auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
        Private *d = dialog->d_func();
        // A preview of the other file comes first. Its "Bright" is a new value too, and it must be
        // gone by the time the later run is accepted.
        dialog->setImportPath(other);
        QVERIFY(settle(*dialog));
        d->ui.comboBox->setCurrentIndex(d->ui.comboBox->findText(QStringLiteral("Sidecar XML")));
        QVERIFY(settle(*dialog));
        dialog->setImportPath(path);
        QVERIFY(settle(*dialog));
        // Chosen again because the new path fills the list anew and may select another mapping.
        d->ui.comboBox->setCurrentIndex(d->ui.comboBox->findText(QStringLiteral("Sidecar XML")));
        QVERIFY(settle(*dialog));
        QVERIFY2(d->ui.plainTextEdit->toPlainText().contains(QStringLiteral("Mood:\tTense\n")),
            qPrintable(d->ui.plainTextEdit->toPlainText()));
        // Up to four previews have read new values by now, two in each pass, and none may have
        // sent a write.
        QCOMPARE(writesIn(m_service.server().requests()), QStringList());
        if (!accept) {
            dialog->reject();
            continue;
        }
        QTest::mouseClick(d->ui.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    // The write is sent after the click has returned, so wait for it to appear, then let
    // everything settle to catch a second one.
    QVERIFY(QTest::qWaitFor([this] { return !writesIn(m_service.server().requests()).isEmpty(); }, 10000));
    QVERIFY(CustomUIWait::settled());
    // Mood is field 3. One entry in the list means that neither the cancelled pass nor the
    // replaced runs added a write.
    QCOMPARE(writesIn(m_service.server().requests()), QStringList {"PUT /custom_metadata_fields/3"});
    QStringList allowed;
    for (const CustomMetaDataFieldData &field : CustomUI::instance()->fields()) {
        if (field.key() != QLatin1String("mood"))
            continue;
        for (const auto &value : field.allowedValues().values())
            allowed << value.value();
    }
    // "Bright" was previewed in both passes but was not part of the accepted run, so it is not in
    // the list.
    QCOMPARE(allowed, (QStringList {"Calm", "Tense"}));
}

// Work given for acceptance runs once, with the accepted run and options, while the dialog stays
// open showing it: neither Import, Cancel, Escape nor the form acts meanwhile. It closes as
// accepted once the work says it has ended.
void TestMetaDataImport::acceptanceWaitsForItsWork()
{
    const QString path = writeFile(m_files, QStringLiteral("own.xml"),
        ownXml({clipRecord(9, {"a", "from the file", "S9", "T9", "P9", "Tape9", {}})}, {3}));
    QVERIFY(!path.isEmpty());
    const QList<AssetEntry> list {clipEntry(1, {"a", "kept a", "S1", "T1", "P1", "Tape1", {}})};
    auto dialog = open(list);
    Private *d = dialog->d_func();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->setImportPath(path);
    QVERIFY(settle(*dialog));
    // Changed from its default, so that the check in the work below shows the user's choice
    // reaching it.
    d->ui.checkBox_replaceExisting->setChecked(true);
    int works = 0;
    std::function<void()> finish;
    dialog->setAcceptance([&](MetaDataImportDialog *accepted, const std::function<void()> &finished) {
        ++works;
        QCOMPARE(accepted, dialog.get());
        QCOMPARE(accepted->data()->metaDataFor(list.constFirst()).logEntries.size(), 3);
        QVERIFY(accepted->importOptions().replaceExisting);
        // Kept instead of called, so the work counts as unfinished until the test ends it.
        finish = finished;
    });
    QPushButton *const importButton = d->ui.buttonBox->button(QDialogButtonBox::Ok);
    QTest::mouseClick(importButton, Qt::LeftButton);
    QCOMPARE(works, 1);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isImporting());
    QVERIFY(d->ui.label_status->isVisible());
    QVERIFY(d->ui.progressBar->isVisible());
    QCOMPARE(d->ui.label_status->text(), QStringLiteral("Importing..."));
    dialog->setWorkStatus(QStringLiteral("Importing into <b>a</b>"));
    // The tags have to appear as typed. Clip names go into this text and must not be read as
    // formatting.
    QCOMPARE(d->ui.label_status->text(), QStringLiteral("Importing into <b>a</b>"));
    QCOMPARE(d->ui.label_status->textFormat(), Qt::PlainText);
    for (QWidget *input :
        std::initializer_list<QWidget *> {importButton, d->ui.buttonBox->button(QDialogButtonBox::Cancel),
            d->ui.lineEdit_ImportPath, d->ui.pushButton_ImportPath, d->ui.comboBox, d->ui.checkBox_replaceExisting})
        QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
    // Escape, reject(), accept() and close() are all tried while the work is under way. None may
    // close the dialog, and accept() must not start the work a second time.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->reject();
    dialog->accept();
    QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QCOMPARE(works, 1);
    // Ending the work is what closes the dialog, within this very call: no events are processed
    // before the checks that follow.
    finish();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isImporting());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(d->ui.lineEdit_ImportPath->isEnabled());
}

// Acceptance keeps the folder and the mapping's name; the next dialog starts at that folder
// with an empty summary and no run.
void TestMetaDataImport::settingsRoundTrip()
{
    const QString path
        = writeFile(m_files, QStringLiteral("again.xml"), ownXml({clipRecord(9, {"a", "again", "", "", "", "", {}})}));
    {
        auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
        // Until anything is stored, the desktop folder (inside the test's own paths).
        Settings::instance()->setValue(Settings::Key("metadata-import/folder"), QString());
    }
    {
        auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
        // An empty stored folder counts as none. The desktop path gets a separator at its end, so
        // that a file name can be typed straight on.
        QCOMPARE(dialog->d_func()->ui.lineEdit_ImportPath->text(),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QDir::separator());
        dialog->setImportPath(path);
        QVERIFY(settle(*dialog));
        dialog->accept();
    }
    // What is stored is the folder of again.xml, not the file's own path. The mapping is
    // remembered by its name.
    QCOMPARE(
        Settings::instance()->value(Settings::Key("metadata-import/folder"), QString()).toString(), m_files.path());
    QCOMPARE(Settings::instance()->value(Settings::Key("metadata-import/format"), QString()).toString(),
        QStringLiteral("Qorm XML"));
    auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
    QCOMPARE(dialog->d_func()->ui.lineEdit_ImportPath->text(), m_files.path());
    QCOMPARE(dialog->d_func()->ui.plainTextEdit->toPlainText(), QString());
    // A folder shown at the start is no choice of a file and starts no run.
    QVERIFY(!dialog->isRunning());
    // Accepting before any run hands out nothing.
    dialog->accept();
    QVERIFY(!dialog->data());
}

void TestMetaDataImport::chooserThroughCalls()
{
    const QString path = writeFile(
        m_files, QStringLiteral("chosen.xml"), ownXml({clipRecord(9, {"a", "chosen", "", "", "", "", {}})}));
    auto dialog = open({clipEntry(1, {"a", "", "", "", "", "", {}})});
    Private *d = dialog->d_func();
    // Set by code rather than typed. It starts no run, as the check after the cancelled chooser
    // shows.
    d->ui.lineEdit_ImportPath->setText(m_files.path());
    // An empty name stands for a chooser that was cancelled: the field keeps its text and nothing
    // runs.
    m_calls.fileNext(QString());
    QTest::mouseClick(d->ui.pushButton_ImportPath, Qt::LeftButton);
    QVERIFY(!dialog->isRunning());
    QCOMPARE(d->ui.lineEdit_ImportPath->text(), m_files.path());
    m_calls.fileNext(path);
    QTest::mouseClick(d->ui.pushButton_ImportPath, Qt::LeftButton);
    QVERIFY(settle(*dialog));
    QCOMPARE(d->ui.lineEdit_ImportPath->text(), path);
    QVERIFY(d->ui.plainTextEdit->toPlainText().contains(QStringLiteral("Comments:\tchosen\n")));
    // Both choosers opened at the folder in the field, so the cancelled one left the starting
    // place as it was.
    QCOMPARE(m_calls.fileDialogs(),
        (QList<QStringList> {{"Import", m_files.path(), "*.*"}, {"Import", m_files.path(), "*.*"}}));
    QVERIFY(m_calls.unexpected().isEmpty());
}

void TestMetaDataImport::helpers()
{
    // No entries count as all clips, so a caller for whom an empty list matters has to test for it
    // separately.
    QVERIFY(areAllClips({}));
    QVERIFY(areAllClips({clipEntry(1, {"a", "", "", "", "", "", {}})}));
    QVERIFY(!areAllClips(
        {clipEntry(1, {"a", "", "", "", "", "", {}}), fileEntry(2, m_files.filePath(QStringLiteral("f")))}));
    const QList<Qorm::MetadataMapping> mappings {sidecarMapping()};
    QVERIFY(haveMappingFormat(mappings, AssetIO::ImportExportXML));
    QVERIFY(!haveMappingFormat(mappings, AssetIO::ImportExportAAF));
    // With no mappings at all there is no format to find, so the answer is false and not an error.
    QVERIFY(!haveMappingFormat({}, AssetIO::ImportExportXML));
}

// Makes a main() with a full widget application, as the dialog needs. The generated code is
// included below because a class with Q_OBJECT that is defined in a source file has no header for
// it to include.
QTEST_MAIN(TestMetaDataImport)
#include "tst_metadataimport.moc"
