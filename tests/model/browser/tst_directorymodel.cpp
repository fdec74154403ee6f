// The directory model over the shared rows: where entries are placed (media-space directories,
// projects, cards, local folders), how the tree shrinks as entries go, what each kind of node
// answers, and the custom columns of the current template. A model tester watches every model.
#include "BrowserRows.h"
#include "CustomUIWait.h"
#include "FixtureResources.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "StandInTemplates.h"
#include "TestMetadataService.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/UnknownStructure.h"
#include "model/browser/MediaMetaDataDirectoryModel.h"
#include "model/customui/CustomUI.h"
#include "model/undo/QormSignals.h"
#include "model/users/User.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace BrowserRows;
using Qorm::CustomMetaDataFieldData;
using ViewMode = MediaMetaDataModel::ViewMode;

// Drives the directory model through a small store and compares the resulting tree, written out as
// indented text, with lists of expected lines. One-time setup fills a local metadata service with
// templates, fields and a single project and makes template 4 current. Each test then registers
// cards if it needs them, builds a Browser, adds clips and reads the tree back by name through
// outline() and find(). Devices, the current template and the service's request log outlive a
// single test, so init() and cleanup() bring them back to a known state around every run. Card,
// project and template changes are made while the model is attached, so that its live updates are
// tested as well.
Q_DECLARE_METATYPE(QList<BrowserRows::ClipRecord>)
Q_DECLARE_METATYPE(MediaMetaDataModel::ViewMode)

namespace {

// Setup and the id keys use the same collection names, so a record put under one of them is found
// by the key set for that collection.
const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString projectsCollection = QStringLiteral("projects");

// The media spaces differ by these ids, and a store is limited to one of them by id. The names
// beside them vary: spaceA appears as "Space A", "Space M" and "Space <b>" in different tests.
const QUuid spaceA(QStringLiteral("{0000000a-0000-0000-0000-000000000000}"));
const QUuid spaceB(QStringLiteral("{0000000b-0000-0000-0000-000000000000}"));
const QUuid vault(QStringLiteral("{0000000c-0000-0000-0000-000000000000}"));

using StandInTemplates::field;
using StandInTemplates::templateRecord;

// Puts the space's name and id side by side. Location ids follow the clip: clip 40 uses 11, 12 and
// 13, clip 41 uses 21 and clip 42 uses 31, so two entries of one test do not share a location id
// by accident.
Qorm::LocationData at(const QString &space, const QUuid &uuid, const QString &path, int locationId)
{
    return spaceLocation(space, path, locationId, uuid);
}

// Derives the other ids from the clip id: clip 40 gets asset 440 and file 40. Only online
// locations are filled in; a test that needs gone or archived locations or a local file sets them
// on the returned record. Values not set here, such as the codec or the file size, come from the
// record's defaults or from makeClip().
ClipRecord clipAt(int clipId, const QString &name, const QList<Qorm::LocationData> &online)
{
    ClipRecord clip;
    clip.clipId = clipId;
    clip.assetId = 400 + clipId;
    clip.name = name;
    clip.file.fileId = clipId;
    clip.file.online = online;
    return clip;
}

void writeFile(const QString &path)
{
    // Opening a file for writing does not create its folders, so the parent is made first. A
    // failing QVERIFY here marks the test as failed but returns from this helper only; the calling
    // test goes on to its next line.
    QVERIFY(QFileInfo(path).dir().mkpath(QStringLiteral(".")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("media");
}

// A card that tells its model, serial and disc.
class InfoCard : public UnknownStructure
{
public:
    // Keeps its own copy of the info, so the caller's object may be a temporary, as it is with
    // cardInfo().
    InfoCard(const QDir &root, const DeviceInfo &info)
        : UnknownStructure(root)
        , m_info(info)
    {
    }
    // Answers false although the base is the structure for unknown content, so the device is taken
    // for a card with information of its own.
    bool isUnknown() const override { return false; }
    DeviceInfo deviceInfo() const override { return m_info; }

private:
    DeviceInfo m_info;
};

// The name is fixed, so each card's node reads "Card - [unknown]" whatever the other three say.
// Passing an empty string leaves that part untold, which the device tooltip tests use.
DeviceInfo cardInfo(const QString &model, const QString &serial, const QString &disc)
{
    DeviceInfo info;
    info.name = QStringLiteral("Card");
    info.model = model;
    info.serial = serial;
    info.disc = disc;
    return info;
}

// The tree as indented names, depth first.
void outlineOf(const MediaMetaDataDirectoryModel &model, const QModelIndex &parent, int depth, QStringList &lines)
{
    // Rows are visited in model order, so the order of siblings is part of what a test compares.
    // Each level adds two spaces: with "Space A" at depth 0, directory "A" comes out as "  A" and
    // "B" below it as "    B".
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        lines << QString(depth * 2, QLatin1Char(' ')) + model.displayName(index);
        outlineOf(model, index, depth + 1, lines);
    }
}

QStringList outline(const MediaMetaDataDirectoryModel &model)
{
    QStringList lines;
    outlineOf(model, QModelIndex(), 0, lines);
    return lines;
}

// The node reached by following the names from the root; invalid when a name is missing.
QModelIndex find(const MediaMetaDataDirectoryModel &model, const QStringList &names)
{
    QModelIndex index;
    for (const QString &name : names) {
        QModelIndex next;
        // Stops at the first sibling with the name, so a test that looks up a node needs distinct
        // names within one parent. Nodes of equal name under different parents are no problem,
        // since each step searches only below the node found before.
        for (int row = 0; row < model.rowCount(index) && !next.isValid(); ++row) {
            if (model.displayName(model.index(row, 0, index)) == name)
                next = model.index(row, 0, index);
        }
        if (!next.isValid())
            return {};
        index = next;
    }
    return index;
}

// Gives an invalid colour when the value holds no picture, which then differs from the fixture's
// colour. Looking at one pixel in the middle makes the check independent of the size in which the
// picture is delivered.
QColor centreColour(const QVariant &value)
{
    const QImage image = value.value<QPixmap>().toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// A store and its model, watched by a model tester from the start.
struct Browser
{
    // The media space and the view mode are set before the store is attached, so the first rows
    // are already built under them. The tester comes before the store too and sees the attaching
    // itself. It is a child of the model and is deleted with it; in fatal mode it aborts the run
    // at the first broken rule of the item model contract.
    explicit Browser(ViewMode mode = MediaMetaDataModel::DirectoryViewMode, const QUuid &space = QUuid())
    {
        store.setMediaSpaceUUID(space);
        model.setViewMode(mode);
        new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal, &model);
        model.setStore(&store);
    }
    // Detaches while both objects are still whole, before either member is destroyed.
    ~Browser() { model.setStore(nullptr); }

    // Hands the entry to the store and returns the same pointer, so that a test can later remove
    // this entry, place it at a path or read its dates.
    AssetEntry *add(const ClipRecord &clip)
    {
        AssetEntry *entry = entryOf(makeClip(clip));
        store.add(entry);
        return entry;
    }

    // Declared before the model, so it is destroyed after it: members go in reverse order, and the
    // model never outlives the store it was given.
    TestStore store;
    MediaMetaDataDirectoryModel model;
};

} // namespace

// Qt Test runs the slots in the order of declaration, each with a row from its _data slot where
// there is one. init() and cleanup() surround every row, not only every slot, so each row starts
// with an empty temporary folder, no cards and template 4.
class TestDirectoryModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void localPaths_data();
    void localPaths();
    void localFileOffDevices();
    void shownUnderSpaceAndCard();
    void sharedChainGoesUpward();
    void projects_data();
    void projects();
    void firstEntryAdded_data();
    void firstEntryAdded();
    void roles_data();
    void roles();
    void unusableIndexes();
    void entryCopiesCarryTheirPlace();
    void entryTooltipEscapesWhatItInserts();
    void deviceTooltip_data();
    void deviceTooltip();
    void columnsAndHeaders_data();
    void columnsAndHeaders();
    void templateChanges_data();
    void templateChanges();
    void customColumns();
    void clearAndRebuild();
    void changesOfRows();
    void storeAttachedLaterAndDetached();
    void editingAndDrops();

private:
    // Registers a card and returns its root as an absolute path. It must be called before a clip
    // with a file on the card is added, so that the model finds the device when it places the
    // entry.
    QString cardRoot(const QString &name, const DeviceInfo &info);
    void setTemplate(int id);

    // Lives as long as the whole run because the settings file is in it, unlike m_dir, which is
    // replaced for each test.
    QTemporaryDir m_settings;
    TestMetadataService m_service;
    // Declared after the service whose port it uses, so it is destroyed first. QormAPI holds only
    // the raw pointer, which cleanupTestCase() takes back while the client still exists.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    // Held by pointer so that init() can replace it; the assignment deletes the former folder with
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDirectoryModel::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // Comes before the services and the templates are touched, so settings read or written during
    // the run belong to a file in the temporary folder.
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    FixtureResources::install();
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // Needs the port, which is why the service is started first.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    // The name is sent along when projects are asked for; projects() checks for "user=editor" in
    // each such request.
    User::current().setUserName(QStringLiteral("editor"));

    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
    m_service.setIdKey(projectsCollection, QStringLiteral("project_id"));
    // Template 4: one text column (a map-typed field and a logging field make none); template 5: two.
    const CustomMetaDataFieldData reporter
        = field(1, QStringLiteral("reporter"), QVariant::String, CustomMetaDataFieldData::Assets);
    const CustomMetaDataFieldData shot
        = field(2, QStringLiteral("shot"), QVariant::String, CustomMetaDataFieldData::Logs);
    const CustomMetaDataFieldData extra
        = field(3, QStringLiteral("extra"), QVariant::Map, CustomMetaDataFieldData::Assets);
    const CustomMetaDataFieldData weather
        = field(4, QStringLiteral("weather"), QVariant::String, CustomMetaDataFieldData::Assets);
    const CustomMetaDataFieldData genre
        = field(5, QStringLiteral("genre"), QVariant::String, CustomMetaDataFieldData::Assets);
    // The fields are stored as records of their own, in addition to being named in the templates
    // below.
    for (const CustomMetaDataFieldData &each : {reporter, shot, extra, weather, genre})
        m_service.put(fieldsCollection, each.customFieldID(), each.toJSON(0).toMap());
    m_service.put(templatesCollection, 4, templateRecord(4, true, {reporter, shot, extra}));
    m_service.put(templatesCollection, 5, templateRecord(5, false, {weather, genre}));
    m_service.setUserTemplates({4, 5});
    // The parser is reset and given the program name alone, so the arguments of the test run do
    // not reach it and no template is chosen on the command line.
    CommandLineParser::resetForTesting();
    CommandLineParser::addOption(
        QStringLiteral("template"), QStringLiteral("Custom MetaData template to use"), QVariant::String, QString());
    CommandLineParser::instance()->parse(QStringList {QStringLiteral("zuredi")});
    QVERIFY(CustomUIWait::settled());
    // Checked only once the configuration has settled. The column numbers in the tests rest on
    // this template: 22 fixed columns, 0 to 21, and its one custom column at 22. Template 5 adds a
    // second at 23.
    QCOMPARE(CustomUI::instance()->configuration().id(), 4);

    // The only project the service knows. Id 7 therefore leads to a project node, while id 9 in
    // projects_data() is asked for and not found.
    Qorm::ProjectData project(QStringLiteral("Doc project"), 7);
    project.setUuid(QUuid(QStringLiteral("{00000007-0000-0000-0000-000000000000}")));
    m_service.put(projectsCollection, 7, project.toJSON(0).toMap());
}

void TestDirectoryModel::cleanupTestCase()
{
    // m_client is destroyed with the test object after this, so QormAPI must not keep pointing at
    // it.
    QormAPI::setClientForTesting(nullptr);
}

void TestDirectoryModel::init()
{
    // A new folder per row keeps files such as CARD/a.mov from being left over for the next one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // projects() compares exact numbers of requests, so the log has to start empty.
    m_service.server().clearRequests();
}

void TestDirectoryModel::cleanup()
{
    // The monitor is one instance for the whole process. A card left in it would still be known to
    // the next test, although init() replaces the folder it stands for. Qt Test calls cleanup()
    // after a failed test too, so an early return from a test leaves no card behind.
    for (Device *device : DevicesMonitor::instance()->devices())
        DevicesMonitor::instance()->removeDevice(device);
    setTemplate(4);
}

// The folder is created before the device is registered, so the device starts with a root that
// exists. The result has no slash at the end, and callers append "/a.mov" to it.
QString TestDirectoryModel::cardRoot(const QString &name, const DeviceInfo &info)
{
    const QDir root(m_dir->filePath(name));
    root.mkpath(QStringLiteral("."));
    DevicesMonitor::instance()->addDevice(new Device(root, StructurePtr(new InfoCard(root, info))));
    return root.absolutePath();
}

void TestDirectoryModel::setTemplate(int id)
{
    // Nothing to switch or wait for when the template is already current, as after most tests that
    // never change it.
    if (CustomUI::instance()->configuration().id() == id)
        return;
    // As in writeFile(), a failure here returns from this helper only; the tests check the column
    // count or the signals afterwards.
    QVERIFY(CustomUIWait::use(id, true));
}

void TestDirectoryModel::placement_data()
{
    // QFETCH and addColumn carry a list of clip records through QVariant, which the metatype
    // declaration at the top makes possible.
    QTest::addColumn<QList<ClipRecord>>("clips");
    QTest::addColumn<QUuid>("storeSpace");
    QTest::addColumn<QStringList>("expected");

    // The path's last part is the file and makes no directory. "A/B/a.mov" gives the nodes A and
    // B, and the entry below them shows the clip's name, not "a.mov".
    QTest::newRow("one location in A/B") << QList<ClipRecord> {clipAt(
        40, "Interview", {at("Space A", spaceA, "A/B/a.mov", 11)})}
                                         << QUuid() << QStringList {"Space A", "  A", "    B", "      Interview"};
    // A path with no directory puts the entry straight under its media space.
    QTest::newRow("empty directory path")
        << QList<ClipRecord> {clipAt(40, "Interview", {at("Space A", spaceA, "a.mov", 11)})} << QUuid()
        << QStringList {"Space A", "  Interview"};

    // Two locations with the id 11 but different paths count as one place. The online one wins:
    // the directory "x" appears and "y" does not.
    ClipRecord sameId = clipAt(40, "Interview", {at("Space A", spaceA, "x/a.mov", 11)});
    sameId.file.archive = {spaceLocation("Space A", "y/a.mov", 11, spaceA, 40, true)};
    QTest::newRow("online and archive with one location id")
        << QList<ClipRecord> {sameId} << QUuid() << QStringList {"Space A", "  x", "    Interview"};

    // Three locations with different ids give three nodes for one entry, in the order online,
    // gone, archive.
    ClipRecord everywhere = clipAt(40, "Interview", {at("Space A", spaceA, "x/a.mov", 11)});
    everywhere.file.gone = {at("Space B", spaceB, "y/a.mov", 12)};
    everywhere.file.archive = {spaceLocation("Vault", "z/a.mov", 13, vault, 40, true)};
    const QStringList allPlaces {
        "Space A", "  x", "    Interview", "Space B", "  y", "    Interview", "Vault", "  z", "    Interview"};
    QTest::newRow("online, gone and archive") << QList<ClipRecord> {everywhere} << QUuid() << allPlaces;
    // The same clip in a store limited to space B: only the gone location lies in that space, so
    // the nodes of Space A and Vault are not made.
    QTest::newRow("store of one media space")
        << QList<ClipRecord> {everywhere} << spaceB << QStringList {"Space B", "  y", "    Interview"};

    // The second clip reuses the nodes d and e and adds only itself. The third shares d alone and
    // gets a new directory f beside e.
    QTest::newRow("two entries share a chain")
        << QList<ClipRecord> {clipAt(40, "Interview", {at("Space A", spaceA, "d/e/a.mov", 11)}),
               clipAt(41, "Second", {at("Space A", spaceA, "d/e/b.mov", 21)}),
               clipAt(42, "Third", {at("Space A", spaceA, "d/f/c.mov", 31)})}
        << QUuid()
        << QStringList {"Space A", "  d", "    e", "      Interview", "      Second", "    f", "      Third"};
    // A location of no media space hangs its directories under the root, apart from a space's
    // directory of the same name.
    QTest::newRow("location of no media space")
        << QList<ClipRecord> {clipAt(40, "Interview", {at("Space A", spaceA, "a/y.mov", 11)}),
               clipAt(41, "Second", {at(QString(), QUuid(), "a/x.mov", 21)})}
        << QUuid() << QStringList {"Space A", "  a", "    Interview", "a", "  Second"};
}

void TestDirectoryModel::placement()
{
    QFETCH(QList<ClipRecord>, clips);
    QFETCH(QUuid, storeSpace);
    QFETCH(QStringList, expected);
    Browser browser(MediaMetaDataModel::DirectoryViewMode, storeSpace);
    for (const ClipRecord &clip : clips)
        browser.add(clip);
    QCOMPARE(outline(browser.model), expected);
    // Every directory path is the whole path from its media space.
    const QModelIndex second = find(browser.model, {"Space A", "d", "e"});
    // Only the row whose entries share a chain has the path d/e; for the others find() returns an
    // invalid index and this check is skipped. Both ways of asking, data() and displayName(), must
    // give the directory's own name, "e" and not "d/e".
    if (second.isValid()) {
        const QModelIndex first = second.parent();
        QCOMPARE(first.data().toString(), QStringLiteral("d"));
        QCOMPARE(browser.model.displayName(second), QStringLiteral("e"));
    }
}

void TestDirectoryModel::localPaths_data()
{
    QTest::addColumn<QString>("spaceDirectory");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    // The last part is taken as the file. With one component no directory is left to hang the
    // entry on, so nothing is placed, just as for an empty path.
    QTest::newRow("one component") << QString() << "/file.mov" << QStringList {};
    QTest::newRow("empty") << QString() << QString() << QStringList {};
    // The first three parts become directories from the root down, and the entry takes the place
    // of "file.mov" under its clip name.
    QTest::newRow("four components") << QString() << "/Volumes/Disk/a/file.mov"
                                     << QStringList {"Volumes", "  Disk", "    a", "      Interview"};
    // The second "a" has to become a child of the first instead of being taken for the node that
    // already exists under that name.
    QTest::newRow("folder named like its parent")
        << QString() << "/a/a/file.mov" << QStringList {"a", "  a", "    Interview"};
    // "Volumes" exists twice here: once below Space A and once under the root. A local path must
    // not run into the media space's directory, even though the names are equal.
    QTest::newRow("beside a media space's directory of that name")
        << "Volumes"
        << "/Volumes/Disk/file.mov"
        << QStringList {"Space A", "  Volumes", "    Second", "Volumes", "  Disk", "    Interview"};
}

void TestDirectoryModel::localPaths()
{
    QFETCH(QString, spaceDirectory);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    Browser browser;
    // Added first, so that the directory of the same name already exists when the local path is
    // placed.
    if (!spaceDirectory.isEmpty())
        browser.add(clipAt(41, "Second", {at("Space A", spaceA, spaceDirectory + "/m.mov", 21)}));
    // No location and no local file: the store's entry is placed nowhere until asked.
    AssetEntry *entry = browser.add(clipAt(40, "Interview", {}));
    // The path is used as text. No file is written for it, so paths such as
    // "/Volumes/Disk/a/file.mov" work on any machine.
    browser.model.addEntryAtLocalPath(entry, path);
    QCOMPARE(outline(browser.model), expected);
}

void TestDirectoryModel::localFileOffDevices()
{
    Browser browser;
    // Set up before the entry is added, since the signal is emitted while the entry is being
    // placed.
    QSignalSpy first(&browser.model, &MediaMetaDataModel::firstEntryAdded);
    ClipRecord clip = clipAt(40, "Interview", {});
    clip.file.localPath = m_dir->filePath(QStringLiteral("media/a.mov"));
    writeFile(clip.file.localPath);
    browser.add(clip);
    // absolutePath() leaves the file name out, and skipping empty parts drops the one before the
    // leading slash. A file in "/tmp/x/media" is looked up as tmp, x, media and then the entry.
    QStringList names = QFileInfo(clip.file.localPath).absolutePath().split('/', Qt::SkipEmptyParts);
    names << QStringLiteral("Interview");
    const QModelIndex index = find(browser.model, names);
    QVERIFY(index.isValid());
    // One chain of folders means one node at the root, however deep the file lies.
    QCOMPARE(browser.model.rowCount(), 1);
    QCOMPARE(
        browser.model.data(index, LocalFilePathRole).toString(), QFileInfo(clip.file.localPath).absoluteFilePath());
    // A file on no device is an entry of its own store: the first one is announced.
    QCOMPARE(first.count(), 1);
}

void TestDirectoryModel::shownUnderSpaceAndCard()
{
    // The card is registered before the clip is added. The file on it then goes under the card's
    // node instead of under a chain of folders from the root.
    const QString card = cardRoot(QStringLiteral("CARD"), cardInfo("PMW", "77", "D1"));
    Browser browser;
    ClipRecord clip = clipAt(40, "Interview", {at("Space M", spaceA, "A/B/a.mov", 11)});
    clip.file.localPath = card + QStringLiteral("/a.mov");
    writeFile(clip.file.localPath);
    browser.add(clip);
    // One entry with two places: its location and its file on the card. The file lies in the
    // card's root, and the entry hangs directly below the card node.
    QCOMPARE(outline(browser.model),
        (QStringList {"Space M", "  A", "    B", "      Interview", "Card - [unknown]", "  Interview"}));
    // The card goes: its node goes with it, the media-space places stay.
    Device *device = DevicesMonitor::instance()->deviceContainingAbsolutePath(clip.file.localPath);
    QVERIFY(device);
    DevicesMonitor::instance()->removeDevice(device);
    QCOMPARE(outline(browser.model), (QStringList {"Space M", "  A", "    B", "      Interview"}));
    // The entry is still in the store after the card has gone. Removing it now takes the last
    // place and with it the directories and the media space.
    browser.store.removeEntry(browser.store.entry(0));
    QCOMPARE(browser.model.rowCount(), 0);
}

void TestDirectoryModel::sharedChainGoesUpward()
{
    Browser browser;
    AssetEntry *first = browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "d/e/a.mov", 11)}));
    AssetEntry *second = browser.add(clipAt(41, "Second", {at("Space A", spaceA, "d/e/b.mov", 21)}));
    // Stands apart from the chain being taken down and shows that the removal stops at that chain.
    browser.add(clipAt(42, "Elsewhere", {at("Space B", spaceB, "x/c.mov", 31)}));
    QSignalSpy removed(&browser.model, &QAbstractItemModel::rowsRemoved);
    browser.store.removeEntry(first);
    QCOMPARE(outline(browser.model),
        (QStringList {"Space A", "  d", "    e", "      Second", "Space B", "  x", "    Elsewhere"}));
    // Second still needs e, d and the space, so only the node of the first entry goes.
    QCOMPARE(removed.count(), 1);
    // Emptied so that the count below covers the second removal alone.
    removed.clear();
    browser.store.removeEntry(second);
    QCOMPARE(outline(browser.model), (QStringList {"Space B", "  x", "    Elsewhere"}));
    // The entry node, both directories and the media space, one row at a time, the root's last.
    QCOMPARE(removed.count(), 4);
    // The last removal has the root as its parent, which is an invalid index, and concerns row 0,
    // where Space A stood before Space B.
    QVERIFY(!removed.last().at(0).value<QModelIndex>().isValid());
    QCOMPARE(removed.last().at(1).toInt(), 0);
}

void TestDirectoryModel::projects_data()
{
    QTest::addColumn<QList<int>>("projectIds");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("requests");

    // Id 0 stands for no project: nothing is asked and the sequence is shown nowhere.
    QTest::newRow("no project") << QList<int> {0} << QStringList {} << 0;
    QTest::newRow("project the user cannot see") << QList<int> {9} << QStringList {} << 1;
    // A project that was not found is not remembered as such, so each sequence of project 9 sends
    // a request again.
    QTest::newRow("unseen project asked each time") << QList<int> {9, 9} << QStringList {} << 2;
    QTest::newRow("seen project") << QList<int> {7} << QStringList {"Doc project", "  Cut 1"} << 1;
    // Both sequences are added before the test waits for an answer, yet one request is enough, and
    // the two end up under the same project node.
    QTest::newRow("two sequences of one project")
        << QList<int> {7, 7} << QStringList {"Doc project", "  Cut 1", "  Cut 2"} << 1;
}

void TestDirectoryModel::projects()
{
    QFETCH(QList<int>, projectIds);
    QFETCH(QStringList, expected);
    QFETCH(int, requests);
    Browser browser;
    for (int i = 0; i < projectIds.size(); ++i) {
        const Qorm::SequencePtr sequence = makeSequence({makeClip(clipAt(50 + i, "Shot", {}))},
            Qorm::Sequence::SEQUENCE_CAPTURE, QStringLiteral("Cut %1").arg(i + 1));
        // Each sequence gets its own name, "Cut 1", "Cut 2" and so on, so that the outline tells
        // them apart. Its only clip has neither a location nor a file, so the project is the one
        // place it can have.
        browser.store.add(entryOf(sequence, projectIds.at(i)));
    }
    const auto asked = [this] {
        int count = 0;
        for (const TestHttp::Request &request : m_service.server().requests()) {
            if (request.path == QStringLiteral("/projects")) {
                // QCOMPARE leaves the function with a bare return on failure, which does not
                // compile in a lambda that returns a number. The inner lambda returns nothing and
                // so gives it a place to return from.
                [&request] { QCOMPARE(request.query, QStringLiteral("user=editor")); }();
                ++count;
            }
        }
        return count;
    };
    // The project's record comes in the background.
    QTRY_COMPARE(asked(), requests);
    QTRY_COMPARE(outline(browser.model), expected);
    // Counted again once the tree is complete, so that a request sent after the first count still
    // makes the test fail.
    QCOMPARE(asked(), requests);
}

void TestDirectoryModel::firstEntryAdded_data()
{
    QTest::addColumn<QUuid>("storeSpace");
    QTest::addColumn<int>("place"); // 0 a media-space location, 1 a local file, 2 a file on a card
    QTest::addColumn<int>("expected");

    // A store with a media space announces its first entry whether it comes from a location or a
    // card. A store without one does so only for local files that are on no device.
    QTest::newRow("media-space store, locations") << spaceA << 0 << 1;
    QTest::newRow("store of no space, locations") << QUuid() << 0 << 0;
    QTest::newRow("store of no space, local files") << QUuid() << 1 << 1;
    QTest::newRow("store of no space, card files") << QUuid() << 2 << 0;
    QTest::newRow("media-space store, card files") << spaceA << 2 << 1;
}

void TestDirectoryModel::firstEntryAdded()
{
    QFETCH(QUuid, storeSpace);
    QFETCH(int, place);
    QFETCH(int, expected);
    // Registered for every row, also where no file lies on it, so that the rows differ only in
    // where their clips are.
    const QString card = cardRoot(QStringLiteral("CARD"), cardInfo("PMW", QString(), QString()));
    Browser browser(MediaMetaDataModel::DirectoryViewMode, storeSpace);
    QSignalSpy first(&browser.model, &MediaMetaDataModel::firstEntryAdded);
    // Two entries are added so that an expected count of 1 also shows that the second is not
    // announced.
    for (int i = 0; i < 2; ++i) {
        ClipRecord clip = clipAt(40 + i, QStringLiteral("Clip %1").arg(i), {});
        if (place == 0) {
            clip.file.online = {at("Space A", spaceA, QStringLiteral("d/%1.mov").arg(i), 11 + i)};
        } else {
            // Both folders lie in the same temporary directory, but only CARD is a registered
            // device, so "local" counts as an ordinary folder.
            const QString folder = place == 1 ? m_dir->filePath(QStringLiteral("local")) : card;
            clip.file.localPath = folder + QStringLiteral("/%1.mov").arg(i);
            writeFile(clip.file.localPath);
        }
        browser.add(clip);
    }
    // Both entries are in the tree in every row, so an expected count of 0 means a silent model
    // and not an empty one.
    QVERIFY(browser.model.rowCount() > 0);
    QCOMPARE(first.count(), expected);
}

void TestDirectoryModel::roles_data()
{
    QTest::addColumn<QStringList>("node");
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    // A text beginning ":/" names the picture the value must be.
    QTest::addColumn<QVariant>("expected");

    const ViewMode directory = MediaMetaDataModel::DirectoryViewMode;
    const ViewMode list = MediaMetaDataModel::ListViewMode;
    // Each node is given by the names from the root down, as find() wants them. The clip is shown
    // twice, under its directory and on the card.
    const QStringList entry {"Space A", "dir", "Interview"};
    const QStringList space {"Space A"};
    const QStringList folder {"Space A", "dir"};
    const QStringList project {"Doc project"};
    const QStringList card {"Card - [unknown]"};
    const QStringList cardEntry {"Card - [unknown]", "Interview"};
    // Two different ways to say nothing: "none" is an invalid variant, for a role that is not
    // answered, and "empty" is a valid variant that holds an empty text. The rows keep them apart.
    const QVariant none;
    const QVariant empty = QString();

    QTest::newRow("entry name") << entry << directory << 0 << int(Qt::DisplayRole) << QVariant("Interview");
    // The clip lies at "dir/a.mov"; column 13 shows the last part of that path, while column 0
    // shows the clip's name.
    QTest::newRow("entry file name from its location")
        << entry << directory << 13 << int(Qt::DisplayRole) << QVariant("a.mov");
    QTest::newRow("entry codec") << entry << directory << 6 << int(Qt::DisplayRole) << QVariant("DNxHD 145");
    QTest::newRow("entry decoration elsewhere") << entry << directory << 1 << int(Qt::DecorationRole) << none;
    // Rows of entries are 32 high and those of spaces 24, as the size hint of the space further
    // down shows.
    QTest::newRow("entry size hint") << entry << directory << 0 << int(Qt::SizeHintRole) << QVariant(QSize(100, 32));
    QTest::newRow("entry name alignment")
        << entry << directory << 0 << int(Qt::TextAlignmentRole) << QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    QTest::newRow("entry size alignment")
        << entry << directory << 1 << int(Qt::TextAlignmentRole) << QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    // The status is an unsigned number, so the expected value is written as 5u to have the same
    // type. Nodes that are not entries answer 0u.
    QTest::newRow("entry status") << entry << directory << 0 << int(StatusRole) << QVariant(5u);
    QTest::newRow("entry colour") << entry << directory << 0 << int(ColourRole) << QVariant(QColor());
    QTest::newRow("entry log entry") << entry << directory << 0 << int(LogEntryRole) << QVariant(false);
    QTest::newRow("entry extension") << entry << directory << 0 << int(ExtensionRole) << QVariant("mov");
    QTest::newRow("entry has no sequence role") << entry << directory << 0 << int(HasSequenceRole) << none;
    QTest::newRow("entry has no lock role") << entry << directory << 0 << int(SequenceLockStatusRole) << none;
    QTest::newRow("entry on the card, file name")
        << cardEntry << directory << 13 << int(Qt::DisplayRole) << QVariant("a.mov");

    QTest::newRow("space name") << space << directory << 0 << int(Qt::DisplayRole) << QVariant("Space A");
    QTest::newRow("space other column") << space << directory << 3 << int(Qt::DisplayRole) << empty;
    QTest::newRow("space icon") << space << directory << 0 << int(Qt::DecorationRole) << QVariant(":/icons/mediaspace");
    QTest::newRow("space tooltip") << space << directory << 0 << int(Qt::ToolTipRole) << empty;
    QTest::newRow("space size hint") << space << directory << 0 << int(Qt::SizeHintRole) << QVariant(QSize(100, 24));
    QTest::newRow("space centred column")
        << space << directory << 5 << int(Qt::TextAlignmentRole) << QVariant(int(Qt::AlignHCenter | Qt::AlignVCenter));
    QTest::newRow("space local path") << space << directory << 0 << int(LocalFilePathRole) << empty;
    QTest::newRow("space status") << space << directory << 0 << int(StatusRole) << QVariant(0u);
    QTest::newRow("space colour") << space << directory << 0 << int(ColourRole) << none;
    QTest::newRow("space log entry") << space << directory << 0 << int(LogEntryRole) << QVariant(false);
    QTest::newRow("space extension") << space << directory << 0 << int(ExtensionRole) << empty;

    QTest::newRow("folder name") << folder << directory << 0 << int(Qt::DisplayRole) << QVariant("dir");
    QTest::newRow("folder picture") << folder << directory << 0 << int(Qt::DecorationRole)
                                    << QVariant(":/dir/empty_folder");
    // In the list view a folder gives no picture, while a card still does, as the card's picture
    // row below shows.
    QTest::newRow("folder picture in the list") << folder << list << 0 << int(Qt::DecorationRole) << none;
    QTest::newRow("folder tooltip") << folder << directory << 0 << int(Qt::ToolTipRole) << empty;

    QTest::newRow("project name") << project << directory << 0 << int(Qt::DisplayRole) << QVariant("Doc project");
    QTest::newRow("project picture") << project << directory << 0 << int(Qt::DecorationRole)
                                     << QVariant(":/sequences/sequences");
    QTest::newRow("project status") << project << directory << 0 << int(StatusRole) << QVariant(0u);

    QTest::newRow("card name") << card << directory << 0 << int(Qt::DisplayRole) << QVariant("Card - [unknown]");
    QTest::newRow("card picture") << card << list << 0 << int(Qt::DecorationRole) << QVariant(":/icons/device");
    QTest::newRow("card tooltip") << card << directory << 0 << int(Qt::ToolTipRole)
                                  << QVariant("Model: PMW. Serial: 77. Disc: D1");
    QTest::newRow("card other column") << card << directory << 2 << int(Qt::DisplayRole) << empty;
}

void TestDirectoryModel::roles()
{
    QFETCH(QStringList, node);
    QFETCH(ViewMode, mode);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    // This tree holds one node of each kind: a space, a directory, a card, a project and the
    // entries below them. Every row reads from the same tree and differs only in node, view mode,
    // column and role.
    const QString card = cardRoot(QStringLiteral("CARD"), cardInfo("PMW", "77", "D1"));
    Browser browser(mode);
    ClipRecord clip = clipAt(40, "Interview", {at("Space A", spaceA, "dir/a.mov", 11)});
    clip.file.localPath = card + QStringLiteral("/a.mov");
    writeFile(clip.file.localPath);
    browser.add(clip);
    browser.store.add(entryOf(
        makeSequence({makeClip(clipAt(50, "Shot", {}))}, Qorm::Sequence::SEQUENCE_CAPTURE, QStringLiteral("Cut")), 7));
    // The project node appears only after its record has arrived in the background. Without the
    // wait, the rows about the project could look for a node that is not there yet.
    QTRY_COMPARE(outline(browser.model),
        (QStringList {"Space A", "  dir", "    Interview", "Card - [unknown]", "  Interview", "Doc project", "  Cut"}));
    const QModelIndex parent = find(browser.model, node);
    QVERIFY(parent.isValid());
    // find() returns an index in column 0. The row's column is reached by asking for the same row
    // again under the same parent.
    const QModelIndex index = browser.model.index(parent.row(), column, parent.parent());
    const QVariant value = browser.model.data(index, role);
    // An expected text that starts with ":/" is compared by picture and ends the test there, since
    // the value is a pixmap and would not equal the name. An empty expected text does not match
    // and goes on to the plain comparison.
    if (expected.type() == QVariant::String && expected.toString().startsWith(QStringLiteral(":/"))) {
        QCOMPARE(centreColour(value), FixtureResources::colour(expected.toString()));
        return;
    }
    QCOMPARE(value, expected);
}

void TestDirectoryModel::unusableIndexes()
{
    Browser browser;
    browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "a.mov", 11)}));
    const QModelIndex entry = find(browser.model, {"Space A", "Interview"});
    QVERIFY(entry.isValid());
    // Of another model, past the columns, and after the store has gone.
    TestStore otherStore;
    MediaMetaDataDirectoryModel other;
    other.setStore(&otherStore);
    // Builds a node in the other model at the same place and with the same space name as here, so
    // a mix-up would give a believable answer instead of failing.
    otherStore.add(entryOf(makeClip(clipAt(41, "Other", {at("Space A", spaceA, "a.mov", 21)}))));
    const QModelIndex foreign = other.index(0, 0);
    QVERIFY(foreign.isValid());
    for (int role : {int(Qt::DisplayRole), int(Qt::SizeHintRole), int(StatusRole)}) {
        QVERIFY(!browser.model.data(foreign, role).isValid());
        // Column 40 is far past the 23 columns of this view, while row and parent are those of a
        // real entry.
        QVERIFY(!browser.model.data(browser.model.index(entry.row(), 40, entry.parent()), role).isValid());
        QVERIFY(!browser.model.data(QModelIndex(), role).isValid());
    }
    // The direct getters have no invalid value to return, so they fall back to an empty text and
    // to 0.
    QCOMPARE(browser.model.displayName(foreign), QString());
    QCOMPARE(browser.model.fileSize(foreign), qint64(0));
    other.setStore(nullptr);
    browser.model.setStore(nullptr);
    // The index was taken before the store was detached. The node behind it still exists, but
    // data() gives no values without a store.
    QVERIFY(!browser.model.data(entry, Qt::DisplayRole).isValid());
    // The tree stays as it was.
    QCOMPARE(browser.model.rowCount(), 1);
}

void TestDirectoryModel::entryCopiesCarryTheirPlace()
{
    const QString card = cardRoot(QStringLiteral("CARD"), cardInfo("PMW", "77", "D1"));
    Browser browser;
    ClipRecord clip = clipAt(40, "Interview", {at("Space A", spaceA, "dir/a.mov", 11)});
    // Gives the entry a third place. Each of its nodes has to know which of the places it stands
    // for.
    clip.file.gone = {at("Space B", spaceB, "old/a.mov", 12)};
    clip.file.localPath = card + QStringLiteral("/a.mov");
    writeFile(clip.file.localPath);
    browser.add(clip);

    // entry() returns the entry with the location of the asked node filled in: id 11 under Space
    // A, and the path "old/a.mov" under Space B for the same clip.
    const AssetEntry online = browser.model.entry(find(browser.model, {"Space A", "dir", "Interview"}));
    QCOMPARE(online.location.mediaSpaceLocationID(), 11);
    const AssetEntry gone = browser.model.entry(find(browser.model, {"Space B", "old", "Interview"}));
    QCOMPARE(gone.location.userFullPath(), QStringLiteral("old/a.mov"));
    const QModelIndex onCard = find(browser.model, {"Card - [unknown]", "Interview"});
    QVERIFY(onCard.isValid());
    // A file on a card has no media-space location, so that part is invalid while the entry itself
    // is valid. The card node above it is no entry at all.
    QVERIFY(!browser.model.entry(onCard).location.isValid());
    QVERIFY(browser.model.entry(onCard).isValid());
    QVERIFY(!browser.model.entry(onCard.parent()).isValid());

    // The row values are the entry's on every one of its nodes, the defaults on the others.
    QCOMPARE(browser.model.displayName(onCard), QStringLiteral("Interview"));
    QCOMPARE(browser.model.fileSize(onCard), qint64(2048));
    QCOMPARE(browser.model.videoCodec(onCard), QStringLiteral("DNxHD 145"));
    QCOMPARE(browser.model.frameWidth(onCard), 1920);
    QCOMPARE(browser.model.scene(onCard), QStringLiteral("12"));
    const QModelIndex folder = find(browser.model, {"Space A", "dir"});
    // On a node without an entry each value has its own default: 0 for the size and the status, -1
    // for the width, an invalid date and an empty list. Only the name is the node's own.
    QCOMPARE(browser.model.fileSize(folder), qint64(0));
    QCOMPARE(browser.model.frameWidth(folder), -1);
    QCOMPARE(browser.model.status(folder), 0);
    QVERIFY(!browser.model.captured(folder).isValid());
    QCOMPARE(browser.model.backups(folder), QStringList());
    QCOMPARE(browser.model.displayName(folder), QStringLiteral("dir"));
}

void TestDirectoryModel::entryTooltipEscapesWhatItInserts()
{
    // The last line of the tooltip is a local time. Pinning the zone makes that line independent
    // of the machine's setting, for the model and the expected text alike.
    PinnedTimeZone zone("ZUR-1");
    Browser browser;
    // Both the space's name and the path hold characters that mean something in markup, since each
    // is inserted into the tooltip.
    ClipRecord clip = clipAt(40, "Interview", {at("Space <b>", spaceA, "x/<i>&.mov", 11)});
    clip.file.gone = {at("Old", spaceB, "y/a.mov", 12)};
    clip.file.archive = {spaceLocation("Vault", "z/a.mov", 13, vault, 40, true)};
    AssetEntry *entry = browser.add(clip);
    const QModelIndex index = find(browser.model, {"Space <b>", "x", "Interview"});
    QVERIFY(index.isValid());
    // All three places of the entry are listed, whichever node is asked: online first, then gone
    // with "[deleted]", then archived with "[archive]". The inserted texts are escaped, so
    // "<i>&.mov" becomes "&lt;i&gt;&amp;.mov", while the breaks between the lines remain real
    // tags.
    const QString expected
        = QStringLiteral("<qt><p style='white-space:pre'>Path: Space &lt;b&gt;/x/&lt;i&gt;&amp;.mov<br>"
                         "Old/y/a.mov [deleted]<br>Vault/z/a.mov [archive]<br>Last modified: ")
        + entry->modified().toLocalTime().toString(Qt::TextDate) + QStringLiteral("</p></qt>");
    QCOMPARE(browser.model.data(index, Qt::ToolTipRole).toString(), expected);
    QTextDocument shown;
    // The model's text equals the expected one by now, so rendering the latter shows what a user
    // reads: the names exactly as they were given.
    shown.setHtml(expected);
    QVERIFY(shown.toPlainText().contains(QStringLiteral("Space <b>/x/<i>&.mov")));
}

void TestDirectoryModel::deviceTooltip_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("rich");

    // The column "expected" holds what a user reads, and "rich" tells whether Qt would take the
    // returned text for markup. Only when it is not rich are the two texts the same.
    QTest::newRow("all three") << "PMW"
                               << "77"
                               << "D1"
                               << "Model: PMW. Serial: 77. Disc: D1" << false;
    // A missing part goes together with its label and separator, so no gap or stray dot remains
    // between the model and the disc.
    QTest::newRow("no serial") << "PMW" << QString() << "D1"
                               << "Model: PMW. Disc: D1" << false;
    QTest::newRow("serial only") << QString() << "77" << QString() << "Serial: 77" << false;
    QTest::newRow("nothing") << QString() << QString() << QString() << QString() << false;
    // An ampersand alone does not make Qt treat the text as rich. It has to be sent as it is,
    // since "&amp;" would be shown literally in plain text.
    QTest::newRow("ampersand stays plain") << "A&B" << QString() << QString() << "Model: A&B" << false;
    // Texts that look like markup are sent escaped so that they read as written.
    QTest::newRow("markup in the model") << "<b>PMW</b>"
                                         << "77" << QString() << "Model: <b>PMW</b>. Serial: 77" << true;
    QTest::newRow("picture in the disc") << "PMW" << QString() << "<img src='/etc/x.png'>"
                                         << "Model: PMW. Disc: <img src='/etc/x.png'>" << true;
}

void TestDirectoryModel::deviceTooltip()
{
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(QString, disc);
    QFETCH(QString, expected);
    QFETCH(bool, rich);
    const QString card = cardRoot(QStringLiteral("CARD"), cardInfo(model, serial, disc));
    Browser browser;
    ClipRecord clip = clipAt(40, "Interview", {});
    clip.file.localPath = card + QStringLiteral("/a.mov");
    writeFile(clip.file.localPath);
    browser.add(clip);
    // The clip has no location, so the card is the only node at the root and index(0, 0) is the
    // card itself.
    const QString tooltip = browser.model.data(browser.model.index(0, 0), Qt::ToolTipRole).toString();
    QCOMPARE(Qt::mightBeRichText(tooltip), rich);
    if (!rich) {
        QCOMPARE(tooltip, expected);
        return;
    }
    // The tags must not be in the raw text, yet reading it as markup has to give them back as
    // visible characters. The two checks together show that they were escaped and not simply
    // dropped.
    QVERIFY(!tooltip.contains(QStringLiteral("<b>")));
    QVERIFY(!tooltip.contains(QStringLiteral("<img")));
    QTextDocument shown;
    shown.setHtml(tooltip);
    // Trimmed because turning the document back into plain text may leave white space around the
    // paragraph.
    QCOMPARE(shown.toPlainText().trimmed(), expected);
}

void TestDirectoryModel::columnsAndHeaders_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("custom");

    // 23 is the 22 fixed columns plus the one of template 4. The header of a custom column is in
    // capitals, "REPORTER" for the field "reporter". The views with a single column have no header
    // text, not even for section 0.
    QTest::newRow("details") << MediaMetaDataModel::DetailsViewMode << 23 << QVariant("Name") << QVariant("REPORTER");
    QTest::newRow("directory") << MediaMetaDataModel::DirectoryViewMode << 23 << QVariant("Name")
                               << QVariant("REPORTER");
    QTest::newRow("icons") << MediaMetaDataModel::IconViewMode << 1 << QVariant() << QVariant();
    QTest::newRow("list") << MediaMetaDataModel::ListViewMode << 1 << QVariant() << QVariant();
}

void TestDirectoryModel::columnsAndHeaders()
{
    QFETCH(ViewMode, mode);
    QFETCH(int, columns);
    QFETCH(QVariant, first);
    QFETCH(QVariant, custom);
    Browser browser(mode);
    browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "a.mov", 11)}));
    QCOMPARE(browser.model.columnCount(), columns);
    // The nodes of a tree must report the same number of columns as the root, or views would show
    // cells under one and not the other.
    QCOMPARE(browser.model.columnCount(browser.model.index(0, 0)), columns);
    QCOMPARE(browser.model.fixedColumnCount() + browser.model.customColumnCount(), columns);
    QCOMPARE(browser.model.headerData(0, Qt::Horizontal), first);
    QCOMPARE(browser.model.headerData(22, Qt::Horizontal), custom);
    // Section 23 is the first one past the end with template 4; it gets a header only when
    // template 5 brings its second column.
    QVERIFY(!browser.model.headerData(23, Qt::Horizontal).isValid());
    QVERIFY(!browser.model.headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!browser.model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!browser.model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The last fixed column, directly before the custom one at 22. It is checked only in the views
    // that have headers.
    if (first.isValid())
        QCOMPARE(browser.model.headerData(21, Qt::Horizontal), QVariant("Backups"));
}

void TestDirectoryModel::templateChanges_data()
{
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");

    // Going from template 4 to 5 changes one custom column into two, so one column is announced as
    // inserted, and going back announces one as removed.
    QTest::newRow("directory view") << MediaMetaDataModel::DirectoryViewMode << 1 << 1;
    // One column only: no column is announced, under a sort proxy as well.
    QTest::newRow("list view") << MediaMetaDataModel::ListViewMode << 0 << 0;
}

void TestDirectoryModel::templateChanges()
{
    QFETCH(ViewMode, mode);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    Browser browser(mode);
    browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "d/a.mov", 11)}));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&browser.model);
    // Watches the proxy as well. A wrong announcement of columns would leave the proxy's own
    // mapping out of step with the model.
    new QAbstractItemModelTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal, &proxy);
    QSignalSpy insertedSpy(&browser.model, &QAbstractItemModel::columnsInserted);
    QSignalSpy removedSpy(&browser.model, &QAbstractItemModel::columnsRemoved);
    // Started before the first change of template, so that warnings the proxy logs during either
    // change are caught.
    MessageCapture capture;
    const int before = browser.model.columnCount();

    setTemplate(5);
    QCOMPARE(insertedSpy.count(), inserted);
    // The first argument of the signal is the parent; from the second on come the first and last
    // column, both 23 for a single new column behind "reporter" at 22.
    if (inserted)
        QCOMPARE(insertedSpy.first().mid(1), (QVariantList {23, 23}));
    QCOMPARE(browser.model.columnCount(), before + inserted);
    QCOMPARE(proxy.columnCount(), browser.model.columnCount());
    setTemplate(4);
    QCOMPARE(removedSpy.count(), removed);
    if (removed)
        QCOMPARE(removedSpy.first().mid(1), (QVariantList {23, 23}));
    QCOMPARE(browser.model.columnCount(), before);
    QVERIFY(capture.warnings().filter(QStringLiteral("QSortFilterProxyModel")).isEmpty());
    // The tree is untouched; the new columns show once the mode shows every column.
    QCOMPARE(outline(browser.model), (QStringList {"Space A", "  d", "    Interview"}));
    // Changes the template once more while a one-column view may still be active. Switching to the
    // details afterwards must show all 24 columns, 22 fixed and two custom, with "genre" last at
    // 23. cleanup() goes back to template 4.
    setTemplate(5);
    browser.model.setViewMode(MediaMetaDataModel::DetailsViewMode);
    QCOMPARE(browser.model.columnCount(), 24);
    QCOMPARE(browser.model.headerData(23, Qt::Horizontal), QVariant("GENRE"));
}

void TestDirectoryModel::customColumns()
{
    Browser browser;
    AssetEntry *entry = browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "a.mov", 11)}));
    const QModelIndex node = find(browser.model, {"Space A", "Interview"});
    QVERIFY(node.isValid());
    QVERIFY(entry);
    QVERIFY(browser.model.isCustomColumn(22));
    // The border between fixed and custom columns runs between 21 and 22. The check accepts a
    // column number or an index and has to agree for both.
    QVERIFY(!browser.model.isCustomColumn(21));
    QVERIFY(browser.model.isCustomColumn(browser.model.index(node.row(), 22, node.parent())));
    QVERIFY(!browser.model.isCustomColumn(node));
    QCOMPARE(browser.model.customColumn(QStringLiteral("reporter")), 22);
    // "weather" belongs to template 5, which is not current here, so it has no column.
    QCOMPARE(browser.model.customColumn(QStringLiteral("weather")), -1);
    QCOMPARE(
        browser.model.customData(browser.model.index(node.row(), 22, node.parent())).key, QStringLiteral("reporter"));
    QCOMPARE(browser.model.customData(node).key, QString());
    {
        MessageCapture capture;
        // Column 30 minus the 22 fixed ones is custom section 8, which the template does not have.
        // The answer is empty data and exactly one warning that names the section.
        QCOMPARE(browser.model.customData(browser.model.index(node.row(), 30, node.parent())).key, QString());
        QCOMPARE(capture.warnings(),
            QStringList {QStringLiteral("MediaMetaDataDirectoryModel::customData: no header for custom section 8")});
    }
    QCOMPARE(browser.model.columnDescription(22).customFieldName, QStringLiteral("reporter"));
    QCOMPARE(browser.model.columnDescription(0).fixedField, Search::CLIPNAME);
    // A column without a search field of its own, such as 21, yields an invalid description
    // instead of a guess.
    QVERIFY(!browser.model.columnDescription(21).isValid());
    // In a one-column view the first custom column would follow the one column.
    browser.model.setViewMode(MediaMetaDataModel::IconViewMode);
    QVERIFY(browser.model.isCustomColumn(1));
    QCOMPARE(browser.model.customColumn(QStringLiteral("reporter")), 1);
    // Column descriptions keep the numbering of the full set of columns in every view mode:
    // "reporter" stays at 22 here, although customColumn() now gives 1.
    QCOMPARE(browser.model.columnDescription(22).customFieldName, QStringLiteral("reporter"));
}

void TestDirectoryModel::clearAndRebuild()
{
    Browser browser(MediaMetaDataModel::DirectoryViewMode, spaceA);
    QSignalSpy first(&browser.model, &MediaMetaDataModel::firstEntryAdded);
    QSignalSpy reset(&browser.model, &QAbstractItemModel::modelReset);
    browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "d/a.mov", 11)}));
    browser.add(clipAt(41, "Second", {at("Space A", spaceA, "e/b.mov", 21)}));
    QCOMPARE(first.count(), 1);
    // Clearing the store reaches views as a single model reset and not as a series of removed
    // rows.
    browser.store.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(browser.model.rowCount(), 0);
    // Uses the directory "d" again, which existed before the clearing. It must be built anew,
    // without the old entry or the directory "e" beside it.
    browser.add(clipAt(42, "Third", {at("Space A", spaceA, "d/c.mov", 31)}));
    QCOMPARE(outline(browser.model), (QStringList {"Space A", "  d", "    Third"}));
    // Announced once in the model's life.
    QCOMPARE(first.count(), 1);
}

void TestDirectoryModel::changesOfRows()
{
    Browser browser;
    // The first entry has two nodes, under Space A and Space B, and is row 0 of the store; the
    // second entry is row 1.
    browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "d/a.mov", 11), at("Space B", spaceB, "e/a.mov", 12)}));
    browser.add(clipAt(41, "Second", {at("Space A", spaceA, "d/b.mov", 21)}));
    QSignalSpy changed(&browser.model, &QAbstractItemModel::dataChanged);
    // Emitted by hand with the store's row. The model has to translate it into an index in its
    // tree.
    emit browser.store.dataChanged(0);
    // Only the first node of an entry shown twice.
    QCOMPARE(changed.count(), 1);
    const QModelIndex topLeft = changed.first().at(0).value<QModelIndex>();
    const QModelIndex bottomRight = changed.first().at(1).value<QModelIndex>();
    QCOMPARE(topLeft, find(browser.model, {"Space A", "d", "Interview"}));
    // The change covers the whole row from the node's first column to its last, and the empty list
    // of roles below means that any role may have changed.
    QCOMPARE(bottomRight.column(), browser.model.columnCount() - 1);
    QCOMPARE(bottomRight.row(), topLeft.row());
    QVERIFY(changed.first().at(2).value<QVector<int>>().isEmpty());
    changed.clear();
    // Both are outside the two rows of the store, one before the start and one directly past the
    // end, and must be ignored.
    emit browser.store.dataChanged(-1);
    emit browser.store.dataChanged(2);
    QCOMPARE(changed.count(), 0);
}

void TestDirectoryModel::storeAttachedLaterAndDetached()
{
    // Declared before the model, so that it is destroyed after it, and filled before the model is
    // attached.
    TestStore store;
    store.add(entryOf(makeClip(clipAt(40, "Interview", {at("Space A", spaceA, "d/a.mov", 11)}))));
    store.add(entryOf(makeClip(clipAt(41, "Second", {at("Space A", spaceA, "d/b.mov", 21)}))));
    MediaMetaDataDirectoryModel model;
    model.setViewMode(MediaMetaDataModel::DirectoryViewMode);
    new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal, &model);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The entries already in the store are placed in its order. The spy below shows that this
    // happens through inserted rows and not through a reset.
    model.setStore(&store);
    QCOMPARE(outline(model), (QStringList {"Space A", "  d", "    Interview", "    Second"}));
    model.setStore(nullptr);
    QCOMPARE(reset.count(), 0);
    // Detached: the store's changes no longer reach the tree.
    store.add(entryOf(makeClip(clipAt(42, "Third", {at("Space B", spaceB, "x/c.mov", 31)}))));
    QCOMPARE(model.rowCount(), 1);
}

void TestDirectoryModel::editingAndDrops()
{
    Browser browser;
    browser.add(clipAt(40, "Interview", {at("Space A", spaceA, "a.mov", 11)}));
    const QModelIndex node = find(browser.model, {"Space A", "Interview"});
    // The tree follows the store alone, so the usual ways to edit an item model are all refused,
    // for the root as well as below a space.
    QVERIFY(!browser.model.setData(node, QStringLiteral("x")));
    QVERIFY(!browser.model.insertRows(0, 1));
    QVERIFY(!browser.model.removeRows(0, 1));
    QVERIFY(!browser.model.removeRows(0, 1, node.parent()));
    QCOMPARE(outline(browser.model), (QStringList {"Space A", "  Interview"}));
    QVERIFY(browser.model.flags(node) & Qt::ItemIsDragEnabled);
    QVERIFY(browser.model.flags(node) & Qt::ItemIsDropEnabled);
    // The empty area of a view has no item to drag but still takes drops.
    QCOMPARE(browser.model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));

    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mov"))});
    // Files alone are refused. Together with a list of clip ids, below, the same files are
    // accepted.
    QVERIFY(!browser.model.dropMimeData(&urls, Qt::CopyAction, 0, 0, QModelIndex()));
    QMimeData clips;
    clips.setData(QStringLiteral("application/clip.id.list"), "40");
    clips.setUrls(urls.urls());
    QVERIFY(browser.model.dropMimeData(&clips, Qt::CopyAction, 0, 0, QModelIndex()));
    QMimeData nothing;
    QVERIFY(browser.model.dropMimeData(&nothing, Qt::CopyAction, 0, 0, QModelIndex()));
    // Even the accepted drops add no rows themselves; the return value only tells the view that
    // the drop was taken.
    QCOMPARE(outline(browser.model), (QStringList {"Space A", "  Interview"}));
}

// Creates the application object that pixmaps and the event loop need. The class with its slots is
// defined in this source, so the generated code has to be included after it.
QTEST_MAIN(TestDirectoryModel)
#include "tst_directorymodel.moc"
