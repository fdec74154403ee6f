// The template provider against the metadata stand-in: which template becomes current at
// start-up (template option, stored choice, default template), choosing another, writing allowed
// values, the lookups of fields and mappings, and what each system message fetches again and
// announces.
#include "CustomUIWait.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestMetadataService.h"

#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Qorm::CustomMetaDataFieldData;
using Qorm::CustomMetaDataFieldValuesData;
using Qorm::CustomMetaDataFieldValuesDataValue;
using TestHttp::Reply;

namespace {

// These names double as request paths: "GET /" and the name is what the requests below begin with.
const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString mappingsCollection = QStringLiteral("metadata/mappings");

// Written in the form sent() gives, and compared as whole strings, so a changed query fails a test
// just as a changed path does.
const QString listRequest = QStringLiteral("GET /custom_metadata_configurations?basic=true");
const QString fieldsRequest = QStringLiteral("GET /custom_metadata_fields?extends=all");
const QString mappingsRequest = QStringLiteral("GET /metadata/mappings");

// For id 4 this is "GET /custom_metadata_configurations/4?sort=true".
QString templateRequest(int id)
{
    return QStringLiteral("GET /custom_metadata_configurations/%1?sort=true").arg(id);
}

// The setting that the provider reads at start-up and that setCurrentTemplate() writes. init()
// removes it, so a choice stored by one test does not steer the next.
Settings::Key templateKey()
{
    return Settings::Key("template");
}

// An id of -1 is what updateFields() passes for a value it adds to a field. The flag is cleared so
// that a fresh value does not count as edited.
CustomMetaDataFieldValuesDataValue allowedValue(int id, const QString &text, const QImage &image = QImage())
{
    CustomMetaDataFieldValuesDataValue value(id, text, image);
    value.clearDirty();
    return value;
}

// Field keys: 1 and 4 share "reporter"; fields are listed in id order.
CustomMetaDataFieldData storedField(int id)
{
    struct Kind
    {
        const char *key;
        const char *name;
        CustomMetaDataFieldData::Extends extends;
    };
    static const QMap<int, Kind> kinds = {{1, {"reporter", "Reporter", CustomMetaDataFieldData::Assets}},
        {2, {"shot", "Shot", CustomMetaDataFieldData::Logs}}, {3, {"place", "Place", CustomMetaDataFieldData::Markers}},
        {4, {"reporter", "Journalist", CustomMetaDataFieldData::Assets}},
        {5, {"weather", "Weather", CustomMetaDataFieldData::Assets}}};
    // QMap::value() answers an id outside 1 to 5 with a zeroed Kind, so a wrong id shows up as a
    // field without key and name, not as a crash.
    const Kind kind = kinds.value(id);
    CustomMetaDataFieldData field;
    field.setCustomFieldID(id);
    field.setDatabaseColumnName(QString::fromLatin1(kind.key));
    field.setName(QString::fromLatin1(kind.name));
    field.setType(QVariant::String);
    field.setExtends(kind.extends);
    CustomMetaDataFieldValuesData allowed;
    // Group and value ids follow from the field id: field 1 has group 11 and the value "Red" with
    // id 101. updateFields() counts on 101 and 102 being these values.
    allowed.setID(10 + id);
    allowed.setValues({allowedValue(100 + id, QStringLiteral("Red"))});
    field.setAllowedValues(allowed);
    field.clearDirty();
    return field;
}

// The fields are embedded in the order of fieldIds, not sorted. Template 4 is given {4, 1, 2},
// which puts the two "reporter" fields in the reverse of their id order; keysAndNames() depends on
// that.
QVariantMap templateRecord(int id, const QString &name, bool isDefault, const QList<int> &fieldIds)
{
    Qorm::CustomMetaDataConfigurationData data;
    data.setConfigurationID(id);
    data.setName(name);
    data.setDefault(isDefault);
    QList<CustomMetaDataFieldData> fields;
    for (int fieldId : fieldIds)
        fields << storedField(fieldId);
    data.setFields(fields);
    return data.toJSON(0).toMap();
}

// Leaves out any field mappings, which is why metadataMappingForFormat() expects an empty list
// from a mapping that was found.
QVariantMap mappingRecord(const QString &name, AssetIO::ImportExportFormat format, bool enabled, bool manual)
{
    return {{"name", name}, {"base_format", AssetIO::stringFromImportExportFormat(format)}, {"enabled", enabled},
        {"allow_manual_import", manual}};
}

// Names keep the order of the list, so comparing them checks the order along with the content.
QStringList namesOf(const QList<Metadata::CustomMetaDataConfigurationBasicDetails> &templates)
{
    QStringList names;
    for (const auto &details : templates)
        names << details.name;
    return names;
}

QStringList namesOf(const QList<Qorm::MetadataMapping> &mappings)
{
    QStringList names;
    for (const auto &mapping : mappings)
        names << mapping.name();
    return names;
}

QList<int> idsOf(const QList<CustomMetaDataFieldData> &fields)
{
    QList<int> ids;
    for (const auto &field : fields)
        ids << field.customFieldID();
    return ids;
}

// Keeps order and repeated texts: the field in customModelField() gives "Red", "Plain", "Red".
QStringList valueTexts(const CustomMetaDataFieldData &field)
{
    QStringList texts;
    for (const auto &value : field.allowedValues().values())
        texts << value.value();
    return texts;
}

// Takes the first argument of each emission. One comparison thus covers how often the signal came,
// for which ids and in what order; an empty list means it did not come.
QList<int> spiedIds(const QSignalSpy &spy)
{
    QList<int> ids;
    for (const QList<QVariant> &arguments : spy)
        ids << arguments.at(0).toInt();
    return ids;
}

// The provider's receiver of the bus, found through its interface.
SystemMessageHandlerInterface *receiverOf(CustomUI &provider)
{
    // Looks at direct children alone and takes the first match. The cast to an interface works
    // because Qt's meta-object system knows which interfaces a class declares.
    for (QObject *child : provider.children()) {
        if (auto *receiver = qobject_cast<SystemMessageHandlerInterface *>(child))
            return receiver;
    }
    // Callers check for null before they hand over a message.
    return nullptr;
}

// What the stand-in changes before a message arrives.
enum class Change {
    None,
    RenameCurrent, // template 4 becomes "News 2"
    TemplateFails, // template 4 cannot be fetched
    ListAdds, // the user's list gains template 9
    // Sets the list that init() has set already, so a fetch finds nothing new and no signal is
    // due.
    ListSame,
    ListPublicFlip, // template 6 stops being public
    ListDropsCurrent, // the user's list loses template 4
    // Just the list request fails; a template asked for by its id still loads.
    ListFails,
    MappingAdded, // an enabled manual CSV mapping "Ale"
    MappingsFail,
};

// A call on a loaded provider, or a message handed to its receiver of the bus.
using Call = std::function<void(CustomUI &, SystemMessageHandlerInterface &)>;

// Each reply of the stand-in comes this late in the tests of waiting.
constexpr int lateMs = 400;

} // namespace

// Columns of test data are stored as QVariant, so their types have to be known to QMetaType. The
// macro specialises a template of Qt and therefore stands outside the anonymous namespace, ahead
// of the first use of the types.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(CustomMetaDataFieldData::Extends)

class TestCustomUI : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of declaration, so moving one can break the two that
    // have to be first and last. init() runs before each data row too, not just once per function.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // First: it parses the real registration, before any test resets the parser.
    void templateOptionRegistered();
    void startTemplate_data();
    void startTemplate();
    void startFetches();
    void messages_data();
    void messages();
    void messagesThroughTheBus();
    void setCurrentTemplate_data();
    void setCurrentTemplate();
    void setCurrentTemplateToCurrentId();
    void updateFields_data();
    void updateFields();
    void metadataMappingForFormat_data();
    void metadataMappingForFormat();
    void keysAndNames_data();
    void keysAndNames();
    void customModelField();
    // Against a stand-in answering late: nothing waits on the GUI thread.
    void loadsOnAWorker();
    void callsOnAWorker_data();
    void callsOnAWorker();
    void messagesDuringTheLoad_data();
    void messagesDuringTheLoad();
    // Last: the process-wide provider stays until exit.
    void instance();

private:
    // A provider made after parsing the arguments with the setting stored (none when invalid).
    std::unique_ptr<CustomUI> start(const QStringList &arguments, const QVariant &stored);
    void apply(Change change);
    QStringList sent();

    QTemporaryDir m_folder;
    TestMetadataService m_service;
    // Declared after the service, so destroyed before it. QormAPI holds a bare pointer to it until
    // cleanupTestCase().
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestCustomUI::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Settings go to a file in the temporary folder from here on, so it has to come before the
    // first use of Settings::instance() in the tests; they would otherwise write to the user's own
    // settings.
    Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestCustomUI::cleanupTestCase()
{
    // Taken back while the client still exists, since the member is destroyed after this.
    QormAPI::setClientForTesting(nullptr);
}

// Builds the same service for each test and each data row: four fields, four templates of which
// three are in the user's list, five mappings of which three can be used, and no stored choice.
void TestCustomUI::init()
{
    // The tests of waiting leave a delay behind; without this the tests after them would be slowed
    // as well.
    m_service.setReplyDelay(0);
    m_service.reset();
    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
    m_service.setIdKey(mappingsCollection, QStringLiteral("metadata_mapping_id"));
    // Field 5 is left out on purpose of the count: setCurrentTemplate() adds it after the load,
    // and its appearance shows that the fields were fetched again.
    for (int id = 1; id <= 4; ++id)
        m_service.put(fieldsCollection, id, storedField(id).toJSON(0).toMap());
    m_service.put(templatesCollection, 4, templateRecord(4, QStringLiteral("News"), false, {4, 1, 2}));
    // The one default template, so a current id of 5 in the tests means the fallback was taken,
    // unless 5 was asked for.
    m_service.put(templatesCollection, 5, templateRecord(5, QStringLiteral("Sport"), true, {3}));
    m_service.put(templatesCollection, 6, templateRecord(6, QStringLiteral("Drama"), false, {2}));
    m_service.put(templatesCollection, 9, templateRecord(9, QStringLiteral("Archive"), false, {1}));
    // Template 9, "Archive", exists and loads by its id but is missing here, which separates a
    // lookup in the list from a fetch by id.
    m_service.setUserTemplates({4, 5, 6});
    m_service.put(
        mappingsCollection, 1, mappingRecord(QStringLiteral("Avid"), AssetIO::ImportExportFCPXML, true, true));
    m_service.put(mappingsCollection, 2, mappingRecord(QStringLiteral("Sony"), AssetIO::ImportExportXML, true, true));
    m_service.put(
        mappingsCollection, 3, mappingRecord(QStringLiteral("CatDV"), AssetIO::ImportExportFCPXML, true, true));
    // "Auto" is enabled but closed to manual import, and "Off" below is the reverse. Each fails
    // one of the two conditions, so CSV has two mappings and still none that can be used.
    m_service.put(mappingsCollection, 4, mappingRecord(QStringLiteral("Auto"), AssetIO::ImportExportCSV, true, false));
    m_service.put(mappingsCollection, 5, mappingRecord(QStringLiteral("Off"), AssetIO::ImportExportCSV, false, true));
    m_service.server().clearRequests();
    Settings::instance()->remove(templateKey());
}

// Gives a provider that has finished loading, with the record of requests emptied, so that sent()
// afterwards lists just what the test itself sets off. Answers null when the load does not settle,
// so callers check the result first.
std::unique_ptr<CustomUI> TestCustomUI::start(const QStringList &arguments, const QVariant &stored)
{
    // The parser is shared by the whole process, and arguments of an earlier row would still
    // count. The reset takes the registered option along, so it has to be added again before
    // parsing.
    CommandLineParser::resetForTesting();
    CommandLineParser::addOption(
        QStringLiteral("template"), QStringLiteral("Custom MetaData template to use"), QVariant::String, QString());
    // The first entry stands for the program's name, as in argv, and is not read as an option.
    CommandLineParser::instance()->parse(QStringList {QStringLiteral("zuredi")} + arguments);
    if (stored.isValid())
        Settings::instance()->setValue(templateKey(), stored);
    else
        Settings::instance()->remove(templateKey());
    // The constructor begins the load, so the arguments and the setting have to be in place by
    // now.
    auto provider = std::make_unique<CustomUI>();
    if (!CustomUIWait::settled(provider.get()))
        return nullptr;
    m_service.server().clearRequests();
    return provider;
}

QStringList TestCustomUI::sent()
{
    QStringList lines;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path
                + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query);
    }
    return lines;
}

void TestCustomUI::apply(Change change)
{
    switch (change) {
    case Change::None:
        break;
    case Change::RenameCurrent:
        // The new name shows both in the list and in the template itself. Which of the two the
        // provider then reports tells what it has fetched.
        m_service.put(templatesCollection, 4, templateRecord(4, QStringLiteral("News 2"), false, {4, 1, 2}));
        break;
    case Change::TemplateFails:
        // The route answers in place of the stored record, while the list, which has its own path,
        // still names template 4.
        m_service.server().route("GET", "/custom_metadata_configurations/4", Reply::text(500, "down"));
        break;
    case Change::ListAdds:
        m_service.setUserTemplates({4, 5, 6, 9});
        break;
    case Change::ListSame:
        m_service.setUserTemplates({4, 5, 6});
        break;
    case Change::ListPublicFlip: {
        // Starts from the stored record so that the flag is the single difference; names and order
        // in the list stay as they were.
        QVariantMap drama = m_service.record(templatesCollection, 6);
        drama.insert(QStringLiteral("is_public"), false);
        m_service.put(templatesCollection, 6, drama);
        break;
    }
    case Change::ListDropsCurrent:
        m_service.setUserTemplates({5, 6});
        break;
    case Change::ListFails:
        m_service.server().route("GET", "/custom_metadata_configurations", Reply::text(500, "down"));
        break;
    case Change::MappingAdded:
        m_service.put(
            mappingsCollection, 6, mappingRecord(QStringLiteral("Ale"), AssetIO::ImportExportCSV, true, true));
        break;
    case Change::MappingsFail:
        m_service.server().route("GET", "/metadata/mappings", Reply::text(503, "down"));
        break;
    }
}

void TestCustomUI::templateOptionRegistered()
{
    // The provider registers its option itself; the stored choice gives way to it.
    CommandLineParser *parser = CommandLineParser::instance();
    parser->parse({QStringLiteral("zuredi"), QStringLiteral("-template"), QStringLiteral("Sport")});
    QVERIFY2(!parser->didError(), qPrintable(parser->error()));
    QVERIFY(parser->isOptionSet(QStringLiteral("template")));
    // A different template from the one named by the option, so an id of 5 below can come only
    // from the option: without it the stored 4 would win.
    Settings::instance()->setValue(templateKey(), 4);
    // Made directly, because start() would reset the parser and register the option by hand,
    // hiding whether the provider's own registration works.
    CustomUI provider;
    QVERIFY(CustomUIWait::settled(&provider));
    QCOMPARE(provider.configuration().id(), 5);
    QCOMPARE(provider.configuration().name(), QStringLiteral("Sport"));
}

void TestCustomUI::startTemplate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<int>>("userList");
    QTest::addColumn<bool>("listFails");
    // Templates whose own request answers with an error although the list may still name them.
    QTest::addColumn<QList<int>>("unloadable");
    QTest::addColumn<int>("current"); // -1: none

    const QList<int> all {4, 5, 6};
    const QStringList none;
    const QVariant nothing;
    const auto option = [](const char *name) {
        return QStringList {QStringLiteral("-template"), QString::fromUtf8(name)};
    };
    QTest::newRow("nothing chosen: the default") << none << nothing << all << false << QList<int>() << 5;
    QTest::newRow("stored choice") << none << QVariant(6) << all << false << QList<int>() << 6;
    QTest::newRow("stored as text") << none << QVariant("4") << all << false << QList<int>() << 4;
    // A stored id is fetched as it stands, without asking whether the list has it. Compare the
    // option naming "Archive" below, which is looked up in the list and not found.
    QTest::newRow("stored, not in the user's list") << none << QVariant(9) << all << false << QList<int>() << 9;
    // Template 6 is tried and fails, and the default from the list, 5, takes its place.
    QTest::newRow("stored, not loadable: the default") << none << QVariant(6) << all << false << QList<int> {6} << 5;
    QTest::newRow("stored, unknown: the default") << none << QVariant(77) << all << false << QList<int>() << 5;
    QTest::newRow("stored 0: the default") << none << QVariant(0) << all << false << QList<int>() << 5;
    QTest::newRow("stored negative: the default") << none << QVariant(-3) << all << false << QList<int>() << 5;
    QTest::newRow("option over the stored choice")
        << option("Drama") << QVariant(4) << all << false << QList<int>() << 6;
    // Once an option is given the stored choice is out of play, even if the name leads nowhere:
    // the result is 5 and not the stored 4.
    QTest::newRow("option naming no template: the default, not the stored choice")
        << option("Nowhere") << QVariant(4) << all << false << QList<int>() << 5;
    QTest::newRow("option compared exactly") << option("drama") << QVariant(4) << all << false << QList<int>() << 5;
    QTest::newRow("option naming one outside the list")
        << option("Archive") << nothing << all << false << QList<int>() << 5;
    QTest::newRow("option given empty: the default")
        << QStringList {QStringLiteral("-template"), QString()} << nothing << all << false << QList<int>() << 5;
    // "Sport" is the default but is missing from this list, and another template is not chosen in
    // its stead.
    QTest::newRow("no default in the list: none")
        << none << nothing << QList<int> {4, 6} << false << QList<int>() << -1;
    // The default is the last resort; if it does not load either, the provider is left without a
    // template.
    QTest::newRow("default not loadable: none") << none << nothing << all << false << QList<int> {5} << -1;
    // Loading by id needs no list, so template 6 becomes current while templates() stays empty.
    QTest::newRow("list fails, stored choice still loads") << none << QVariant(6) << all << true << QList<int>() << 6;
    // A name cannot be turned into an id without the list, and neither the default nor the stored
    // 6 steps in.
    QTest::newRow("list fails, option: none") << option("Drama") << QVariant(6) << all << true << QList<int>() << -1;
}

void TestCustomUI::startTemplate()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, userList);
    QFETCH(bool, listFails);
    QFETCH(QList<int>, unloadable);
    QFETCH(int, current);

    m_service.setUserTemplates(userList);
    if (listFails)
        apply(Change::ListFails);
    // Set before the provider is made, since its load begins in the constructor.
    for (int id : unloadable)
        m_service.server().route("GET", QStringLiteral("/custom_metadata_configurations/%1").arg(id), Reply::text(500));

    const std::unique_ptr<CustomUI> provider = start(arguments, stored);
    QVERIFY(provider);
    QCOMPARE(provider->configuration().isValid(), current != -1);
    // An invalid configuration has the id -1, the same number the column uses for none.
    QCOMPARE(provider->configuration().id(), current);
    QCOMPARE(provider->templates().size(), listFails ? 0 : userList.size());
    // Starting stores nothing.
    QCOMPARE(Settings::instance()->value(templateKey()), stored);
}

void TestCustomUI::startFetches()
{
    MessageCapture capture;
    // With the parser reset and no option added, the stored 4 decides.
    CommandLineParser::resetForTesting();
    Settings::instance()->setValue(templateKey(), 4);
    // Made directly, because start() clears the requests that this test is about.
    const CustomUI provider;
    QVERIFY(CustomUIWait::settled(&provider));
    // The order is part of the check: the list comes first, then the chosen template, the fields
    // and last the mappings.
    QCOMPARE(sent(), (QStringList {listRequest, templateRequest(4), fieldsRequest, mappingsRequest}));

    const QList<Metadata::CustomMetaDataConfigurationBasicDetails> templates = provider.templates();
    QCOMPARE(namesOf(templates), (QStringList {"News", "Sport", "Drama"}));
    QCOMPARE(templates.at(1).id, 5);
    QVERIFY(templates.at(1).isDefault);
    QVERIFY(!templates.at(0).isDefault);
    QCOMPARE(provider.configuration().name(), QStringLiteral("News"));
    // The template keeps its own order of fields, while fields() below follows the ids.
    QCOMPARE(idsOf(provider.configuration().fields()), (QList<int> {4, 1, 2}));
    QCOMPARE(idsOf(provider.fields()), (QList<int> {1, 2, 3, 4}));
    // Enabled and allowed for a manual import only, in the service's order.
    QCOMPARE(namesOf(provider.metadataMappings()), (QStringList {"Avid", "Sony", "CatDV"}));
}

void TestCustomUI::messages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Change>("change");
    // What handleMessage() returns. It does not say whether something was fetched: the mapping
    // rows expect false together with a request.
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QStringList>("requests");
    // Emissions of templatesChanged after the load, where hubIds below lists the ids announced
    // through QormSignals.
    QTest::addColumn<int>("listSignals");
    QTest::addColumn<QList<int>>("hubIds");
    // Name of the current template afterwards. Its id is 4 in each row, so the name is what shows
    // a reload.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QStringList>("mappings");
    QTest::addColumn<bool>("warned"); // "unhandled template message:"

    const QStringList start {"News", "Sport", "Drama"};
    const QStringList mappings {"Avid", "Sony", "CatDV"};
    const QStringList none;
    const QString news = QStringLiteral("News");

    // The current template, reloaded and announced.
    QTest::newRow("changed: the current one")
        << "template:changed" << QVariant(4) << Change::RenameCurrent << true << QStringList {templateRequest(4)} << 0
        << QList<int> {4} << "News 2" << start << mappings << false;
    // JSON numbers arrive as doubles, so 4.0 has to count as the id 4.
    QTest::newRow("changed: id as JSON number")
        << "template:changed" << QVariant(4.0) << Change::RenameCurrent << true << QStringList {templateRequest(4)} << 0
        << QList<int> {4} << "News 2" << start << mappings << false;
    QTest::newRow("changed: id as text") << "template:changed" << QVariant("4") << Change::RenameCurrent << true
                                         << QStringList {templateRequest(4)} << 0 << QList<int> {4} << "News 2" << start
                                         << mappings << false;
    // Without a new template there is nothing to announce, so the hub stays silent although the
    // message counts as handled.
    QTest::newRow("changed: reload fails, the template stays")
        << "template:changed" << QVariant(4) << Change::TemplateFails << true << QStringList {templateRequest(4)} << 0
        << QList<int>() << news << start << mappings << false;
    // A usable id that is not the current one: the message is handled, yet no request is made.
    QTest::newRow("changed: another template") << "template:changed" << QVariant(6) << Change::RenameCurrent << true
                                               << none << 0 << QList<int>() << news << start << mappings << false;
    QTest::newRow("changed: not a number") << "template:changed" << QVariant("four") << Change::RenameCurrent << false
                                           << none << 0 << QList<int>() << news << start << mappings << false;
    // Ids begin at 1. Zero, negative numbers and values that are no number leave the message
    // unhandled and fetch nothing.
    QTest::newRow("changed: 0") << "template:changed" << QVariant(0) << Change::RenameCurrent << false << none << 0
                                << QList<int>() << news << start << mappings << false;
    QTest::newRow("changed: negative") << "template:changed" << QVariant(-4) << Change::RenameCurrent << false << none
                                       << 0 << QList<int>() << news << start << mappings << false;
    QTest::newRow("changed: no value") << "template:changed" << QVariant() << Change::RenameCurrent << false << none
                                       << 0 << QList<int>() << news << start << mappings << false;
    // A list is not unpacked, even when its one entry would be the current id.
    QTest::newRow("changed: a list") << "template:changed" << QVariant(QVariantList {4}) << Change::RenameCurrent
                                     << false << none << 0 << QList<int>() << news << start << mappings << false;
    QTest::newRow("changed: name compared exactly")
        << "Template:changed" << QVariant(4) << Change::RenameCurrent << false << none << 0 << QList<int>() << news
        << start << mappings << false;

    // The list, fetched again; the signal only when it differs.
    QTest::newRow("added") << "template:added" << QVariant(9) << Change::ListAdds << true << QStringList {listRequest}
                           << 1 << QList<int>() << news << (start + QStringList {"Archive"}) << mappings << false;
    // Membership in the list is not a condition for staying current: "News" is gone from
    // templates() but configuration() still holds it.
    QTest::newRow("removed: the current one stays current")
        << "template:removed" << QVariant(4) << Change::ListDropsCurrent << true << QStringList {listRequest} << 1
        << QList<int>() << news << QStringList {"Sport", "Drama"} << mappings << false;
    QTest::newRow("renamed: same list") << "template:renamed" << QVariant(6) << Change::ListSame << true
                                        << QStringList {listRequest} << 0 << QList<int>() << news << start << mappings
                                        << false;
    // The list says "News 2" while the current template still says "News", because this message
    // fetches the list and not the template.
    QTest::newRow("renamed: current one renamed, not reloaded")
        << "template:renamed" << QVariant(4) << Change::RenameCurrent << true << QStringList {listRequest} << 1
        << QList<int>() << news << QStringList {"News 2", "Sport", "Drama"} << mappings << false;
    // The names are the same before and after, so the signal shows that the comparison covers more
    // than names.
    QTest::newRow("permissions: one stops being public")
        << "template:permissions" << QVariant(6) << Change::ListPublicFlip << true << QStringList {listRequest} << 1
        << QList<int>() << news << start << mappings << false;
    // A failed fetch leaves the old list in place and does not count as a change.
    QTest::newRow("added: list fails, the list stays")
        << "template:added" << QVariant(9) << Change::ListFails << true << QStringList {listRequest} << 0
        << QList<int>() << news << start << mappings << false;
    QTest::newRow("added: not a number") << "template:added" << QVariant("x") << Change::ListAdds << false << none << 0
                                         << QList<int>() << news << start << mappings << false;

    // With a usable id an unknown template message is reported as handled and leaves a warning.
    QTest::newRow("unknown template message") << "template:archived" << QVariant(4) << Change::ListAdds << true << none
                                              << 0 << QList<int>() << news << start << mappings << true;
    // The unusable value settles it here: not handled, and no warning about the unknown name.
    QTest::newRow("unknown template message, not a number")
        << "template:archived" << QVariant("x") << Change::ListAdds << false << none << 0 << QList<int>() << news
        << start << mappings << false;

    // Mappings, fetched again and never reported as handled.
    const QStringList more = mappings + QStringList {"Ale"};
    // Three names with the same effect. "Ale" comes last in the list, since the mappings keep the
    // service's order.
    for (const char *name : {"metadata:mapping:added", "metadata:mapping:removed", "metadata:mapping:deleted"}) {
        QTest::newRow(name) << name << QVariant(6) << Change::MappingAdded << false << QStringList {mappingsRequest}
                            << 0 << QList<int>() << news << start << more << false;
    }
    // The value plays no part for mappings, unlike the template messages, which need a usable id.
    QTest::newRow("mapping: any value") << "metadata:mapping:added" << QVariant("not a number") << Change::MappingAdded
                                        << false << QStringList {mappingsRequest} << 0 << QList<int>() << news << start
                                        << more << false;
    QTest::newRow("mapping: fetch fails, the list stays")
        << "metadata:mapping:added" << QVariant(6) << Change::MappingsFail << false << QStringList {mappingsRequest}
        << 0 << QList<int>() << news << start << mappings << false;
    // Sharing the prefix is not enough: a name other than the three above fetches nothing.
    QTest::newRow("mapping: other name") << "metadata:mapping:changed" << QVariant(6) << Change::MappingAdded << false
                                         << none << 0 << QList<int>() << news << start << mappings << false;
    QTest::newRow("mapping: bare prefix") << "metadata:mapping" << QVariant(6) << Change::MappingAdded << false << none
                                          << 0 << QList<int>() << news << start << mappings << false;

    QTest::newRow("other message") << "files:archived:4" << QVariant(4) << Change::ListAdds << false << none << 0
                                   << QList<int>() << news << start << mappings << false;
    QTest::newRow("empty name") << "" << QVariant(4) << Change::ListAdds << false << none << 0 << QList<int>() << news
                                << start << mappings << false;
}

void TestCustomUI::messages()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(Change, change);
    QFETCH(bool, handled);
    QFETCH(QStringList, requests);
    QFETCH(int, listSignals);
    QFETCH(QList<int>, hubIds);
    QFETCH(QString, current);
    QFETCH(QStringList, templates);
    QFETCH(QStringList, mappings);
    QFETCH(bool, warned);

    // Template 4 is current in each row, so rows with the value 4 concern the current template and
    // those with 6 or 9 another one.
    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    SystemMessageHandlerInterface *receiver = receiverOf(*provider);
    QVERIFY(receiver);
    // Kept for the comparison at the end: no message in these rows brings the fields up to date or
    // changes them.
    const QList<int> fieldsBefore = idsOf(provider->fields());
    // Comes after the load, so the provider still holds the old state and a difference can reach
    // it only through a new fetch.
    apply(change);
    // Made after the load has settled, so the signal of the load itself is not counted.
    QSignalSpy listSpy(provider.get(), &CustomUI::templatesChanged);
    QSignalSpy hubSpy(QormSignals::instance(), &QormSignals::signalTemplateChanged);

    MessageCapture capture;
    QCOMPARE(receiver->handleMessage(name, value), handled);
    // handleMessage() returns before its fetch is done, so the state may be compared only after
    // this wait.
    QVERIFY(CustomUIWait::settled(provider.get()));
    QCOMPARE(sent(), requests);
    QCOMPARE(listSpy.count(), listSignals);
    QCOMPARE(spiedIds(hubSpy), hubIds);
    QCOMPARE(provider->configuration().id(), 4);
    QCOMPARE(provider->configuration().name(), current);
    QCOMPARE(namesOf(provider->templates()), templates);
    QCOMPARE(namesOf(provider->metadataMappings()), mappings);
    QCOMPARE(idsOf(provider->fields()), fieldsBefore);
    // Filtered by text, because rows with a failing fetch may log warnings of their own that do
    // not matter here.
    const QStringList unhandled = capture.warnings().filter(QStringLiteral("unhandled template message:"));
    // The quotes around the name are part of the expected text, as QDebug prints a QString in
    // quotes.
    QCOMPARE(unhandled, warned ? QStringList {"unhandled template message: \"" + name + "\""} : QStringList());
}

// Two providers live at the same time and both hear the bus. The messages go through the handler
// shared by the process, not straight to a receiver as in messages().
void TestCustomUI::messagesThroughTheBus()
{
    SystemMessageHandler *bus = SystemMessageHandler::instance();
    auto first = start({}, 4);
    auto second = start({}, 5);
    QVERIFY(first && second);
    // Captures the pointers by reference, so the same wait still works after the first provider
    // has been destroyed.
    const auto settled
        = [&] { return (!first || CustomUIWait::settled(first.get())) && CustomUIWait::settled(second.get()); };
    QSignalSpy firstSpy(first.get(), &CustomUI::templatesChanged);
    QSignalSpy secondSpy(second.get(), &CustomUI::templatesChanged);
    QSignalSpy hubSpy(QormSignals::instance(), &QormSignals::signalTemplateChanged);

    apply(Change::ListAdds);
    bus->handleMessage(SystemMessage(QStringLiteral("template:added"), 9));
    QVERIFY(settled());
    QCOMPARE(firstSpy.count(), 1);
    QCOMPARE(secondSpy.count(), 1);
    // Each provider fetches the list for itself, hence the same request twice.
    QCOMPARE(sent(), (QStringList {listRequest, listRequest}));

    // Only the provider whose template it is reloads; each announces its own.
    m_service.server().clearRequests();
    bus->handleMessage(SystemMessage(QStringLiteral("template:changed"), 5));
    QVERIFY(settled());
    QCOMPARE(sent(), QStringList {templateRequest(5)});
    QCOMPARE(spiedIds(hubSpy), QList<int> {5});

    // A provider that has gone is no longer called.
    first.reset();
    m_service.server().clearRequests();
    apply(Change::ListDropsCurrent);
    bus->handleMessage(SystemMessage(QStringLiteral("template:removed"), 4));
    QVERIFY(settled());
    // One request where the earlier list message made two, since just one provider is left.
    QCOMPARE(sent(), QStringList {listRequest});
    // The first emission came from the added template, this is the second; the changed template in
    // between did not touch the list. The first spy is no longer read, as its provider is gone.
    QCOMPARE(secondSpy.count(), 2);
    QCOMPARE(namesOf(second->templates()), (QStringList {"Sport", "Drama"}));
}

void TestCustomUI::setCurrentTemplate_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("fieldsFail");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("name"); // empty: no template
    QTest::addColumn<QList<int>>("fields");
    // The setting after the call. The test puts 77 there beforehand, so 77 in a row means that
    // nothing was stored.
    QTest::addColumn<QVariant>("stored");

    const QList<int> before {1, 2, 3, 4};
    const QList<int> after {1, 2, 3, 4, 5};
    QTest::newRow("another one") << 5 << false << QStringList {templateRequest(5), fieldsRequest} << "Sport" << after
                                 << QVariant(5);
    QTest::newRow("one outside the user's list")
        << 9 << false << QStringList {templateRequest(9), fieldsRequest} << "Archive" << after << QVariant(9);
    // No template request is made for 0, but the fields are still fetched and the 0 is stored.
    QTest::newRow("none") << 0 << false << QStringList {fieldsRequest} << "" << after << QVariant(0);
    // The number is stored as given: -2 stays -2 and is not turned into 0.
    QTest::newRow("negative") << -2 << false << QStringList {fieldsRequest} << "" << after << QVariant(-2);
    // There is no template 8. The old template does not stay either, and the id is stored although
    // its fetch failed.
    QTest::newRow("not loadable: none, still stored")
        << 8 << false << QStringList {templateRequest(8), fieldsRequest} << "" << after << QVariant(8);
    QTest::newRow("the current one: nothing at all") << 4 << false << QStringList() << "News" << before << QVariant(77);
    // The two fetches stand on their own: the template changes to "Sport" while the field list
    // keeps its old content.
    QTest::newRow("fields fail: the fields stay")
        << 5 << true << QStringList {templateRequest(5), fieldsRequest} << "Sport" << before << QVariant(5);
}

void TestCustomUI::setCurrentTemplate()
{
    QFETCH(int, id);
    QFETCH(bool, fieldsFail);
    QFETCH(QStringList, requests);
    QFETCH(QString, name);
    QFETCH(QList<int>, fields);
    QFETCH(QVariant, stored);

    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    // Stored elsewhere in the meantime: only a change stores again.
    Settings::instance()->setValue(templateKey(), 77);
    // Added after start() has loaded the fields, which is why the provider does not know it yet.
    m_service.put(fieldsCollection, 5, storedField(5).toJSON(0).toMap());
    if (fieldsFail)
        m_service.server().route("GET", "/custom_metadata_fields", Reply::text(500));
    QSignalSpy listSpy(provider.get(), &CustomUI::templatesChanged);
    QSignalSpy hubSpy(QormSignals::instance(), &QormSignals::signalTemplateChanged);

    // A counter instead of a flag, so that a callback running twice would be noticed. It has to
    // run once in each row, including those where a fetch fails or nothing is fetched.
    int applied = 0;
    provider->setCurrentTemplate(id, [&applied] { ++applied; });
    QVERIFY(CustomUIWait::settled(provider.get()));
    QCOMPARE(applied, 1);
    QCOMPARE(sent(), requests);
    // An empty name in the row stands for no template, in which case the configuration is invalid.
    QCOMPARE(provider->configuration().isValid(), !name.isEmpty());
    QCOMPARE(provider->configuration().name(), name);
    QCOMPARE(idsOf(provider->fields()), fields);
    QCOMPARE(Settings::instance()->value(templateKey()), stored);
    // The caller announces the change.
    QCOMPARE(listSpy.count(), 0);
    QCOMPARE(hubSpy.count(), 0);
}

// The case of no current template: passing on the id of the invalid configuration must count as no
// change.
void TestCustomUI::setCurrentTemplateToCurrentId()
{
    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    // Called without a callback, which is optional.
    provider->setCurrentTemplate(0);
    QVERIFY(CustomUIWait::settled(provider.get()));
    QVERIFY(!provider->configuration().isValid());
    QCOMPARE(Settings::instance()->value(templateKey()), QVariant(0));
    // A number the provider would not write here, so it shows whether the next call stores
    // anything.
    Settings::instance()->setValue(templateKey(), 77);
    m_service.server().clearRequests();
    // Nothing to fetch: applied at once.
    bool applied = false;
    // Without a template the id is -1, and that matches the current state. Another negative id,
    // such as the -2 in setCurrentTemplate_data(), counts as a change and is stored.
    provider->setCurrentTemplate(provider->configuration().id(), [&applied] { applied = true; });
    // Checked straight after the call, without running the event loop, so the callback must have
    // run inside it.
    QVERIFY(applied);
    QVERIFY(!provider->isFetching());
    QCOMPARE(sent(), QStringList());
    QCOMPARE(Settings::instance()->value(templateKey()), QVariant(77));
}

void TestCustomUI::updateFields_data()
{
    QTest::addColumn<int>("current"); // 0: no template
    QTest::addColumn<QStringList>("reload");

    QTest::newRow("with a template") << 4 << QStringList {templateRequest(4), fieldsRequest};
    // There is no template to read again, so the field list is the only thing reloaded.
    QTest::newRow("without a template") << 0 << QStringList {fieldsRequest};
}

void TestCustomUI::updateFields()
{
    QFETCH(int, current);
    QFETCH(QStringList, reload);

    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    // start() has loaded template 4, so the row without one leaves it here; the requests this
    // makes are cleared right after.
    if (current != 4)
        QVERIFY(CustomUIWait::use(current, false, provider.get()));
    m_service.server().clearRequests();

    CustomMetaDataFieldData first = storedField(1);
    CustomMetaDataFieldValuesData values = first.allowedValues();
    // Keeps the stored value 101 and adds "Green" under -1, the id used for a value that is not
    // stored yet.
    values.setValues({allowedValue(101, QStringLiteral("Red")), allowedValue(-1, QStringLiteral("Green"))});
    first.setAllowedValues(values);
    CustomMetaDataFieldData second = storedField(2);
    values = second.allowedValues();
    values.setValues({allowedValue(102, QStringLiteral("Red")), allowedValue(-1, QStringLiteral("Blue"))});
    second.setAllowedValues(values);

    // Made before the call, since the signal comes once at the end, after the writes and the
    // reload.
    QSignalSpy updated(provider.get(), &CustomUI::updated);
    provider->updateFields({first, second});
    // The writing goes on after updateFields() has returned, so the signal has to be waited for
    // with the event loop running.
    QTRY_COMPARE(updated.count(), 1);
    // Each field is written and read back, in the given order; then the template and the fields.
    QCOMPARE(sent(),
        QStringList({"PUT /custom_metadata_fields/1", "GET /custom_metadata_fields/1", "PUT /custom_metadata_fields/2",
            "GET /custom_metadata_fields/2"})
            + reload);
    // fields() is in id order, so index 0 is field 1 and index 1 is field 2. The new texts show
    // that the reloaded list carries what was written.
    QCOMPARE(valueTexts(provider->fields().at(0)), (QStringList {"Red", "Green"}));
    QCOMPARE(valueTexts(provider->fields().at(1)), (QStringList {"Red", "Blue"}));
    if (current == 4) {
        const QList<CustomMetaDataFieldData> templateFields = provider->configuration().fields();
        // The reload keeps the template's own order of fields, which differs from the order they
        // were updated in.
        QCOMPARE(idsOf(templateFields), (QList<int> {4, 1, 2}));
    }
}

void TestCustomUI::metadataMappingForFormat_data()
{
    QTest::addColumn<AssetIO::ImportExportFormat>("format");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");

    // "Avid" and "CatDV" both have this format; "Avid" comes earlier in the service's list.
    QTest::newRow("two share it: the first") << AssetIO::ImportExportFCPXML << true << "Avid";
    QTest::newRow("one has it") << AssetIO::ImportExportXML << true << "Sony";
    // "Auto" and "Off" have the format but are left out of the provider's mappings, so the lookup
    // does not see them.
    QTest::newRow("only on mappings not for manual import") << AssetIO::ImportExportCSV << false << "";
    QTest::newRow("none has it") << AssetIO::ImportExportAAF << false << "";
}

void TestCustomUI::metadataMappingForFormat()
{
    QFETCH(AssetIO::ImportExportFormat, format);
    QFETCH(bool, found);
    QFETCH(QString, name);

    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    const Maybe<Qorm::MetadataMapping> mapping = provider->metadataMappingForFormat(format);
    QCOMPARE(mapping.isPresent(), found);
    // Read in the rows without a match too: value() of an absent result gives a mapping with an
    // empty name, and callers need isPresent() to tell.
    QCOMPARE(mapping.value().name(), name);
    // Absent, it is a new mapping.
    QCOMPARE(mapping.value().baseFormat(), found ? format : AssetIO::ImportExportXML);
    QCOMPARE(mapping.value().fieldMappingList().size(), 0);
}

void TestCustomUI::keysAndNames_data()
{
    using Map = QMap<QString, QString>;
    QTest::addColumn<CustomMetaDataFieldData::Extends>("extends");
    // A map holds a key once, so for the shared "reporter" the field reached last gives the name:
    // "Journalist" from field 4 among all fields, "Reporter" from field 1 in the template.
    QTest::addColumn<Map>("all");
    QTest::addColumn<Map>("current");

    // All fields in id order (4 after 1); the template's in its order (1 after 4).
    QTest::newRow("assets") << CustomMetaDataFieldData::Assets << Map {{"reporter", "Journalist"}}
                            << Map {{"reporter", "Reporter"}};
    QTest::newRow("logs") << CustomMetaDataFieldData::Logs << Map {{"shot", "Shot"}} << Map {{"shot", "Shot"}};
    // Template 4 has the fields 4, 1 and 2, none of them for markers, so the template's map is
    // empty while the one over all fields is not.
    QTest::newRow("markers") << CustomMetaDataFieldData::Markers << Map {{"place", "Place"}} << Map();
}

void TestCustomUI::keysAndNames()
{
    using Map = QMap<QString, QString>;
    QFETCH(CustomMetaDataFieldData::Extends, extends);
    QFETCH(Map, all);
    QFETCH(Map, current);

    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    QCOMPARE(provider->fieldsKeysAndNames(extends), all);
    QCOMPARE(provider->currentTemplateFieldsKeysAndNames(extends), current);
    // Leaves the provider without a template. The lookup in the template then finds nothing, while
    // the one over all fields gives the same as before.
    QVERIFY(CustomUIWait::use(0, false, provider.get()));
    QCOMPARE(provider->currentTemplateFieldsKeysAndNames(extends), Map());
    QCOMPARE(provider->fieldsKeysAndNames(extends), all);
}

void TestCustomUI::customModelField()
{
    // A small picture of a single colour, so that one pixel is enough to tell which image was
    // kept.
    const auto picture = [](Qt::GlobalColor colour) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    CustomMetaDataFieldData record = storedField(1);
    record.setMultipleSelection(true);
    // Differs from the string type that storedField() sets, so the check below shows that the type
    // is taken from the record.
    record.setType(QVariant::Int);
    CustomMetaDataFieldValuesData values = record.allowedValues();
    // "Red" appears twice with different pictures, and "Plain" has none.
    values.setValues({allowedValue(1, QStringLiteral("Red"), picture(Qt::red)),
        allowedValue(2, QStringLiteral("Plain")), allowedValue(3, QStringLiteral("Red"), picture(Qt::blue))});
    record.setAllowedValues(values);

    const CustomModelField field(record);
    QCOMPARE(field.field.customFieldID(), 1);
    // The copied field keeps the three values, repeated text included; only the map of images
    // merges them by text.
    QCOMPARE(valueTexts(field.field), (QStringList {"Red", "Plain", "Red"}));
    QCOMPARE(field.name, QStringLiteral("Reporter"));
    QCOMPARE(field.key, QStringLiteral("reporter"));
    QCOMPARE(field.type, QVariant::Int);
    QVERIFY(field.multipleSelection);
    // Two keys for three values, in the sorted order of a map. A value without a picture still has
    // its entry, holding a null image.
    QCOMPARE(field.valueImages.keys(), (QStringList {"Plain", "Red"}));
    QVERIFY(field.valueImages.value(QStringLiteral("Plain")).isNull());
    // The later value of the same text wins.
    QCOMPARE(field.valueImages.value(QStringLiteral("Red")).pixelColor(0, 0), QColor(Qt::blue));

    const CustomModelField copy = field;
    QCOMPARE(copy.valueImages.size(), 2);
    // Made without a record, it has to be usable as it is: an invalid field, no name, no images
    // and single selection.
    const CustomModelField empty;
    QVERIFY(!empty.field.isValid());
    QVERIFY(empty.name.isEmpty());
    QVERIFY(empty.valueImages.isEmpty());
    QVERIFY(!empty.multipleSelection);
}

void TestCustomUI::loadsOnAWorker()
{
    CommandLineParser::resetForTesting();
    Settings::instance()->setValue(templateKey(), 4);
    // Set before the provider is made, because the constructor already begins the load.
    m_service.setReplyDelay(lateMs);
    // In place before the provider is made, so that a constructor waiting for a reply would be
    // noticed as well.
    GuiGapProbe probe(lateMs);
    CustomUI provider;
    // Connected only after the constructor has begun the load, and still in time for its signals,
    // as the late replies leave them for the event loop to bring.
    QSignalSpy listSpy(&provider, &CustomUI::templatesChanged);
    QSignalSpy loadedSpy(&provider, &CustomUI::loaded);

    // Nothing half-loaded meanwhile.
    QVERIFY(!provider.isLoaded());
    // Fetching right after the constructor: it has returned without waiting for the first reply.
    QVERIFY(provider.isFetching());
    QVERIFY(provider.templates().isEmpty());
    QVERIFY(!provider.configuration().isValid());
    QVERIFY(provider.fields().isEmpty());
    QVERIFY(provider.metadataMappings().isEmpty());
    QVERIFY(!provider.metadataMappingForFormat(AssetIO::ImportExportFCPXML).isPresent());

    // The four requests follow one another at 400 ms each, so a load takes at least 1600 ms; the
    // limit is 4000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(loadedSpy.count(), 1, 10 * lateMs);
    // The load announces its list once, in addition to loaded().
    QCOMPARE(listSpy.count(), 1);
    QVERIFY(provider.isLoaded());
    QVERIFY(!provider.isFetching());
    QCOMPARE(sent(), (QStringList {listRequest, templateRequest(4), fieldsRequest, mappingsRequest}));
    QCOMPARE(namesOf(provider.templates()), (QStringList {"News", "Sport", "Drama"}));
    QCOMPARE(provider.configuration().name(), QStringLiteral("News"));
    QCOMPARE(idsOf(provider.fields()), (QList<int> {1, 2, 3, 4}));
    QCOMPARE(namesOf(provider.metadataMappings()), (QStringList {"Avid", "Sony", "CatDV"}));
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

void TestCustomUI::callsOnAWorker_data()
{
    // The data stream takes a value of exactly the column's type, so each lambda is wrapped in
    // Call; a bare lambda has a type of its own.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QList<int>>("hubIds");

    // No announcement is expected on the hub: setCurrentTemplate() leaves that to its caller,
    // unlike the message about a changed template below.
    QTest::newRow("setCurrentTemplate") << Call(
        [](CustomUI &p, SystemMessageHandlerInterface &) { p.setCurrentTemplate(5); })
                                        << QStringList {templateRequest(5), fieldsRequest} << QList<int>();
    QTest::newRow("updateFields") << Call(
        [](CustomUI &p, SystemMessageHandlerInterface &) { p.updateFields({storedField(1)}); })
                                  << QStringList {"PUT /custom_metadata_fields/1", "GET /custom_metadata_fields/1",
                                         templateRequest(4), fieldsRequest}
                                  << QList<int>();
    QTest::newRow("template changed") << Call(
        [](CustomUI &, SystemMessageHandlerInterface &r) { r.handleMessage(QStringLiteral("template:changed"), 4); })
                                      << QStringList {templateRequest(4)} << QList<int> {4};
    // The list has not been altered here. It is fetched all the same, because the comparison is
    // possible only after the reply.
    QTest::newRow("template added") << Call([](CustomUI &, SystemMessageHandlerInterface &r) {
        r.handleMessage(QStringLiteral("template:added"), 9);
    }) << QStringList {listRequest} << QList<int>();
    QTest::newRow("mapping added") << Call([](CustomUI &, SystemMessageHandlerInterface &r) {
        r.handleMessage(QStringLiteral("metadata:mapping:added"), 6);
    }) << QStringList {mappingsRequest}
                                   << QList<int>();
}

void TestCustomUI::callsOnAWorker()
{
    QFETCH(Call, call);
    QFETCH(QStringList, requests);
    QFETCH(QList<int>, hubIds);

    const std::unique_ptr<CustomUI> provider = start({}, 4);
    QVERIFY(provider);
    SystemMessageHandlerInterface *receiver = receiverOf(*provider);
    QVERIFY(receiver);
    QSignalSpy hubSpy(QormSignals::instance(), &QormSignals::signalTemplateChanged);
    // Set after start(), so the load runs at full speed and just the call under test meets late
    // replies.
    m_service.setReplyDelay(lateMs);
    GuiGapProbe probe(lateMs);
    call(*provider, *receiver);
    // Still fetching when the call has returned, which shows that the call did not wait for its
    // replies.
    QVERIFY(provider->isFetching());
    // Allows 8000 ms. The longest row, updateFields, makes four requests one after another and so
    // needs at least 1600 ms.
    QVERIFY(CustomUIWait::settled(provider.get(), 20 * lateMs));
    QCOMPARE(sent(), requests);
    QCOMPARE(spiedIds(hubSpy), hubIds);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

void TestCustomUI::messagesDuringTheLoad_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("after"); // the requests after the load's
    // Includes the signal of the load itself: 1 means that a message added none, 2 that a fetch
    // made for a message found a different list.
    QTest::addColumn<int>("listSignals");
    QTest::addColumn<QList<int>>("hubIds");
    QTest::addColumn<QStringList>("templates");

    const QStringList start {"News", "Sport", "Drama"};
    // The list changes after the load has asked for it: only the fetch the message makes sees it.
    QTest::newRow("list") << QStringList {"template:added"} << QVariantList {9} << QStringList {listRequest} << 2
                          << QList<int>() << (start + QStringList {"Archive"});
    // Compared with the template the load chose.
    QTest::newRow("current template") << QStringList {"template:changed"} << QVariantList {4}
                                      << QStringList {templateRequest(4)} << 1 << QList<int> {4} << start;
    // The message is judged once the load has made 4 current, and 6 is not it, so no request
    // follows.
    QTest::newRow("another template") << QStringList {"template:changed"} << QVariantList {6} << QStringList() << 1
                                      << QList<int>() << start;
    // The three messages arrive together, and their fetches follow in the order of arrival,
    // whatever their kind.
    QTest::newRow("in order") << QStringList {"metadata:mapping:added", "template:added", "template:changed"}
                              << QVariantList {6, 9, 4}
                              << QStringList {mappingsRequest, listRequest, templateRequest(4)} << 2 << QList<int> {4}
                              << (start + QStringList {"Archive"});
}

// Hands messages to a provider that is still loading. They have to be kept until the load is done
// and then take effect, neither lost nor mixed into the load's own requests.
void TestCustomUI::messagesDuringTheLoad()
{
    QFETCH(QStringList, names);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, after);
    QFETCH(int, listSignals);
    QFETCH(QList<int>, hubIds);
    QFETCH(QStringList, templates);

    CommandLineParser::resetForTesting();
    Settings::instance()->setValue(templateKey(), 4);
    m_service.setReplyDelay(lateMs);
    CustomUI provider;
    QSignalSpy listSpy(&provider, &CustomUI::templatesChanged);
    QSignalSpy hubSpy(QormSignals::instance(), &QormSignals::signalTemplateChanged);
    // The receiver is there as soon as the provider is made, before anything has been loaded.
    SystemMessageHandlerInterface *receiver = receiverOf(provider);
    QVERIFY(receiver);
    // The load has its list (its second request is out); the list changes after it.
    QTRY_VERIFY(sent().size() >= 2);
    // From now on the service's list has template 9, but the load already holds its reply without
    // it.
    apply(Change::ListAdds);
    for (int n = 0; n < names.size(); ++n)
        receiver->handleMessage(names.at(n), values.at(n));
    // The load must still be running here; otherwise the messages would have met a loaded provider
    // and the row would show nothing.
    QVERIFY(!provider.isLoaded());

    QVERIFY(CustomUIWait::settled(&provider, 20 * lateMs));
    // The four requests of the load come first and unbroken, followed by those made for the
    // messages.
    QCOMPARE(sent(), QStringList({listRequest, templateRequest(4), fieldsRequest, mappingsRequest}) + after);
    QCOMPARE(listSpy.count(), listSignals);
    QCOMPARE(spiedIds(hubSpy), hubIds);
    QCOMPARE(namesOf(provider.templates()), templates);
    // The list changed but not template 4, so even the rows that reload it end with the same name.
    QCOMPARE(provider.configuration().name(), QStringLiteral("News"));
}

void TestCustomUI::instance()
{
    CommandLineParser::resetForTesting();
    // Neither the default nor the template most other tests use, so "Drama" below shows that this
    // stored choice was read.
    Settings::instance()->setValue(templateKey(), 6);
    CustomUI *provider = CustomUI::instance();
    QVERIFY(provider);
    QCOMPARE(CustomUI::instance(), provider);
    // Without a parent, no other QObject deletes it.
    QVERIFY(!provider->parent());
    QVERIFY(CustomUIWait::settled(provider));
    QCOMPARE(provider->configuration().name(), QStringLiteral("Drama"));
    // One load's requests in all: the second call of instance() gave back the same object and
    // fetched nothing.
    QCOMPARE(sent(), (QStringList {listRequest, templateRequest(6), fieldsRequest, mappingsRequest}));
}

QTEST_MAIN(TestCustomUI)
#include "tst_customui.moc"
