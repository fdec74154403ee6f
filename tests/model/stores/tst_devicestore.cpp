// The device store over fake cards in temporary folders: single and spanned clips, the proxy and
// the sidecar read by a fake import with the current template's fields, refreshing after a clip
// left the card, and cards that are not mounted or are removed. The fake import can be held at a
// gate, as a slow card holds a read, to show the event loop runs on meanwhile and what becomes of
// results whose clip went away or was read again.

#include "CustomUIWait.h"
#include "LocalFileSupport.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "ReleaseGate.h"
#include "TestMetadataService.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/LeafStructure.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/customui/CustomUI.h"
#include "model/entries/AssetEntry.h"
#include "model/sequences/Sequence.h"
#include "model/sequences/SequenceEntry.h"
#include "model/stores/AssetDataStoreEntryUpdateThread.h"
#include "model/stores/DeviceStore.h"
#include "model/undo/QormSignals.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using Qorm::CustomMetaDataFieldData;

namespace {

// The id key set in initTestCase and the records put later are both filed under these names, so
// each name has to be the same in both places.
const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString mappingsCollection = QStringLiteral("metadata/mappings");

// Builds a string field whose key doubles as its display name, which lets a test recognise it by
// key alone. clearDirty comes after the setters so that the field starts without pending changes.
CustomMetaDataFieldData field(int id, const QString &key, CustomMetaDataFieldData::Extends extends)
{
    CustomMetaDataFieldData data;
    data.setCustomFieldID(id);
    data.setDatabaseColumnName(key);
    data.setName(key);
    data.setType(QVariant::String);
    data.setExtends(extends);
    data.clearDirty();
    return data;
}

// Builds the record through the real configuration class and its toJSON, so the service returns
// the shape that class writes. Id 4 gives the name "Template 4".
QVariantMap templateRecord(int id, bool isDefault, const QList<CustomMetaDataFieldData> &fields)
{
    Qorm::CustomMetaDataConfigurationData data;
    data.setConfigurationID(id);
    data.setName(QStringLiteral("Template %1").arg(id));
    data.setDefault(isDefault);
    data.setFields(fields);
    return data.toJSON(0).toMap();
}

// The parent folder must exist, because QFile creates no folders. A failed QVERIFY here leaves
// only this helper; the calling test goes on. The content is arbitrary, as the fake import looks
// at nothing but the path.
void writeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("card media");
}

// A card whose clips are the .MXF files of its root in name order; "S" files are the parts of one
// spanned clip. A clip's proxy is PROXY/<base>.MP4 and its sidecar <base>M01.XML, when they exist.
class FakeCard : public LeafStructure
{
public:
    // Without recursion the files in PROXY are not walked, and the *.MXF filter keeps the XML
    // sidecars out, so neither turns up as a clip of its own.
    FakeCard(const QDir &root, bool withFormat)
        : LeafStructure(root, DirTreeWalker::NoRecursion)
        , m_withFormat(withFormat)
    {
        setAllowAndIgnoreLists({"*.MXF"}, {}, {});
    }

    DeviceInfo deviceInfo() const override { return DeviceInfo(); }
    // Any part of the spanned clip leads to the whole of it: S002.MXF yields the same three parts
    // as S001.MXF. Sorting by name fixes the order of the parts, which the spanned clip test
    // checks. sharedFromThis needs this object to be owned by a shared pointer already, as
    // makeCard arranges.
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override
    {
        if (!location.fileInfo().fileName().startsWith(QLatin1Char('S')))
            return StructureAssetPtr(new SingleClipStructureAsset(location, {}, Util::FileType::mxfop1a()));
        QList<StructureAssetPtr> parts;
        const QFileInfoList files = rootDir().entryInfoList({"S*.MXF"}, QDir::Files, QDir::Name);
        for (const QFileInfo &info : files)
            parts << StructureAssetPtr(new SingleClipStructureAsset(
                StructureLocation(sharedFromThis(), info.absoluteFilePath()), {}, Util::FileType::mxfop1a()));
        return StructureAssetPtr(new SpannedClipStructureAsset(parts, {}, Util::FileType::mxfop1a()));
    }
    // An empty string means there is no proxy. For A001.MXF the path tried is PROXY/A001.MP4 under
    // the card's root.
    QString proxyFileForVideoFile(const QString &path) const override
    {
        const QString proxy
            = rootDir().filePath(QStringLiteral("PROXY/%1.MP4").arg(QFileInfo(path).completeBaseName()));
        return QFileInfo::exists(proxy) ? proxy : QString();
    }
    QString metaDataFile(const QString &path) const override
    {
        const QString sidecar = rootDir().filePath(QFileInfo(path).completeBaseName() + QStringLiteral("M01.XML"));
        return QFileInfo::exists(sidecar) ? sidecar : QString();
    }
    // Without a format the store has nothing to import with, so it must leave an existing sidecar
    // unread.
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override
    {
        return m_withFormat ? Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportXDCAMDevice)
                            : Maybe<AssetIO::ImportExportFormat>();
    }

private:
    bool m_withFormat;
};

// What one run of the fake import was given. The thread pointer is there to be compared with the
// main thread and is not dereferenced, since a pool thread may have ended by then.
struct ImportCall
{
    QString path;
    QStringList fieldKeys;
    QString mapping;
    QThread *thread = nullptr;
};

QString primaryName(const AssetEntry *entry)
{
    return QFileInfo(entry->clip->files().primary().toLocalFile()).fileName();
}

// Sorted, so that a comparison does not depend on the order in which clips became valid. Expected
// lists must therefore be in name order too.
QStringList shownNames(AssetDataStore &store)
{
    QStringList names;
    for (const AssetEntry *entry : store.entries())
        names << primaryName(entry);
    names.sort();
    return names;
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around every test function and every data
// row. The metadata service and the templates are thus shared by all tests, while the folder,
// register and generator are new for each.
class TestDeviceStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void roots_data();
    void roots();
    void spannedClipSharesOneSequence();
    void sidecar_data();
    void sidecar();
    void templateChangeGivesNewFields();
    void refreshAfterClipLeftTheCard();
    void deviceRemoval();
    void fakeDeviceFolderListsItsClips();
    void heldReadKeepsTheEventLoopRunning();
    void cardRemovedMidRead();
    void readAgainDropsTheEarlierResult();

private:
    // The files are paths relative to the card's root and may lie in PROXY, the one subfolder that
    // is made.
    QString makeCard(const QString &name, const QStringList &files, bool withFormat = true);
    std::unique_ptr<DeviceStore> makeStore(const QStringList &cards);
    // The calls so far; the import runs on background threads.
    QList<ImportCall> imports();

    // Members are destroyed in reverse order of declaration, so the settings folder outlives
    // everything that might still use the settings file in it.
    QTemporaryDir m_settings;
    TestMetadataService m_service;
    // Declared after the service, so the client goes away before the service whose port it was
    // given.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    StoreTest::VideoProvider m_provider;
    // Holds a pointer to m_provider, which is declared before it and so outlives it.
    std::unique_ptr<Qorm::AssetDataGenerator> m_generator;
    // Guards m_imports and m_importError while an import may be running on a background thread.
    QMutex m_importMutex;
    QList<ImportCall> m_imports;
    QString m_importError;
    // Every fake import passes this gate. A test that holds it before init can look at the store
    // in the middle of a read.
    ReleaseGate m_gate;
};

void TestDeviceStore::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // QSignalSpy can only record the entry argument of a signal, and value<AssetEntry *>() only
    // return it, when the pointer type is known to the meta type system.
    qRegisterMetaType<AssetEntry *>();
    // Points the settings at a temporary folder, so the test neither reads nor changes those of
    // the user running it.
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    // The service has to run before the client is made, because the client needs its port.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    // The id keys are set before the first record is put into any of these collections.
    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
    m_service.setIdKey(mappingsCollection, QStringLiteral("metadata_mapping_id"));
    // The store hands only the Assets fields to an import. Template 4 holds "reporter" and the
    // Logs field "shot", so its imports see just "reporter"; template 5 gives "weather".
    const CustomMetaDataFieldData reporter = field(1, QStringLiteral("reporter"), CustomMetaDataFieldData::Assets);
    const CustomMetaDataFieldData shot = field(2, QStringLiteral("shot"), CustomMetaDataFieldData::Logs);
    const CustomMetaDataFieldData weather = field(3, QStringLiteral("weather"), CustomMetaDataFieldData::Assets);
    for (const CustomMetaDataFieldData &each : {reporter, shot, weather})
        m_service.put(fieldsCollection, each.customFieldID(), each.toJSON(0).toMap());
    m_service.put(templatesCollection, 4, templateRecord(4, true, {reporter, shot}));
    m_service.put(templatesCollection, 5, templateRecord(5, false, {weather}));
    m_service.setUserTemplates({4, 5});
    // The mapping's base format is the one FakeCard reports, which is how a sidecar on such a card
    // finds it. The tests recognise it by its name in the recorded calls.
    m_service.put(mappingsCollection, 1,
        {{"name", "XDCAM cards"},
            {"base_format", AssetIO::stringFromImportExportFormat(AssetIO::ImportExportXDCAMDevice)}, {"enabled", true},
            {"allow_manual_import", true}});
    // The parser is shared by the whole process. It is reset and then given a command line without
    // a template, so the template marked as default, 4, becomes the current one.
    CommandLineParser::resetForTesting();
    CommandLineParser::addOption(
        QStringLiteral("template"), QStringLiteral("Custom MetaData template to use"), QVariant::String, QString());
    CommandLineParser::instance()->parse(QStringList {QStringLiteral("zuredi")});
    // The template arrives through the service, so it has to be waited for before the current
    // configuration can be compared.
    QVERIFY(CustomUIWait::settled());
    QCOMPARE(CustomUI::instance()->configuration().id(), 4);
}

void TestDeviceStore::cleanupTestCase()
{
    // QormAPI was given a bare pointer to m_client, which must not stay there once this object is
    // destroyed.
    QormAPI::setClientForTesting(nullptr);
}

void TestDeviceStore::init()
{
    // Assigning a new folder deletes the previous test's folder along with its cards. Their
    // devices are gone by then, as cleanup has removed them.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_generator = std::make_unique<Qorm::AssetDataGenerator>();
    m_generator->setFileDataProvider(&m_provider);
    m_imports.clear();
    m_importError.clear();
}

// The test's store is a local variable and is already destroyed here, even when a check failed and
// the test returned early.
void TestDeviceStore::cleanup()
{
    // No import of this test may still run into the next one.
    m_gate.release();
    // The gate must be open first. A read still held at it would never end, and this wait would
    // block for good.
    Thread::backgroundPool()->waitForDone();
    for (Device *device : DevicesMonitor::instance()->devices())
        DevicesMonitor::instance()->removeDevice(device);
    // Taken down in the reverse order of init.
    m_generator.reset();
    m_register.reset();
}

QString TestDeviceStore::makeCard(const QString &name, const QStringList &files, bool withFormat)
{
    QDir dir(m_dir->path());
    // Creates the card's root along the way, since mkpath makes all missing parents.
    dir.mkpath(name + QStringLiteral("/PROXY"));
    const QDir root(dir.filePath(name));
    for (const QString &file : files)
        writeFile(root.filePath(file));
    // The device is added once its files are written, so the card is complete when the monitor
    // first learns of it. Tests get hold of the device again through its root folder.
    DevicesMonitor::instance()->addDevice(new Device(root, StructurePtr(new FakeCard(root, withFormat))));
    return root.path();
}

std::unique_ptr<DeviceStore> TestDeviceStore::makeStore(const QStringList &cards)
{
    QList<QDir> roots;
    for (const QString &card : cards)
        roots << QDir(card);
    auto store = std::make_unique<DeviceStore>(roots);
    // Runs on a background thread and uses members of the test through this, so they must outlive
    // every import; cleanup waits for that.
    store->setImportFunction([this](const QString &path, AssetIO::AssetMetaData &data,
                                 QList<CustomMetaDataFieldData> &fields, const Qorm::MetadataMapping &mapping) {
        // The current thread is taken inside the call, so it is the one that really runs the
        // import.
        ImportCall call {QFileInfo(path).fileName(), {}, mapping.name(), QThread::currentThread()};
        for (const CustomMetaDataFieldData &each : fields)
            call.fieldKeys << each.key();
        QString error;
        {
            // The lock covers only the bookkeeping and ends before the gate. Were it kept while
            // waiting there, imports() would block the main thread, which is the one that has to
            // release the gate.
            QMutexLocker locker(&m_importMutex);
            // Recorded before the gate, so a read that is being held already counts as a call.
            m_imports << call;
            error = m_importError;
        }
        m_gate.pass();
        // A text that is not empty reports a failed import. The data is left untouched then, and
        // the test expects the clip to keep its empty name.
        if (!error.isEmpty())
            return error;
        // For A001M01.XML the name becomes "Imported A001M01", which tells whose sidecar a clip
        // got. It goes into the data passed in, not into the clip, so the store still decides
        // whether to apply it.
        data.clip.metaData().setClipName(QStringLiteral("Imported ") + QFileInfo(path).completeBaseName());
        return QString();
    });
    return store;
}

QList<ImportCall> TestDeviceStore::imports()
{
    // Returns a copy made under the lock, so the caller can go through it while imports go on
    // adding calls.
    QMutexLocker locker(&m_importMutex);
    return m_imports;
}

void TestDeviceStore::roots_data()
{
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notFound");

    QTest::newRow("one card") << QStringList {"CARD1"} << QStringList {"A001.MXF", "A002.MXF"} << QStringList();
    QTest::newRow("two cards") << QStringList {"CARD1", "CARD2"} << QStringList {"A001.MXF", "A002.MXF", "B001.MXF"}
                               << QStringList();
    QTest::newRow("one not mounted") << QStringList {"GONE", "CARD2"} << QStringList {"B001.MXF"}
                                     << QStringList {"GONE"};
    // Naming a root twice must neither list its clips twice nor cause a warning.
    QTest::newRow("same root twice") << QStringList {"CARD1", "CARD1"} << QStringList {"A001.MXF", "A002.MXF"}
                                     << QStringList();
}

void TestDeviceStore::roots()
{
    QFETCH(QStringList, roots);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notFound);

    // Both cards are mounted in every row, so "one card" also shows that the clips of a card not
    // asked for stay out. GONE is never created.
    makeCard(QStringLiteral("CARD1"), {"A001.MXF", "A002.MXF"});
    makeCard(QStringLiteral("CARD2"), {"B001.MXF"});
    QStringList paths;
    for (const QString &root : roots)
        paths << QDir(m_dir->path()).filePath(root);
    // Set up before the store is built, so that warnings from its constructor are caught as well
    // as those from init.
    MessageCapture capture;
    auto store = makeStore(paths);
    QVERIFY(!store->filterOnExtension());
    store->init();
    QTRY_COMPARE(shownNames(*store), shown);
    QStringList warned;
    for (const QString &root : notFound)
        warned
            << QStringLiteral("DeviceStore: device not found for QDir( \"%1\"").arg(QDir(m_dir->path()).filePath(root));
    QStringList warnings;
    for (const QString &text : capture.warnings()) {
        // Keeps the text up to the quote that closes the path and drops the rest of what QDir
        // prints, such as its filters. If that quote is not found, indexOf gives -1 and left(0) an
        // empty text, so the comparison fails instead of passing by chance.
        if (text.startsWith(QLatin1String("DeviceStore:")))
            warnings << text.left(text.indexOf(QLatin1String("\" ,")) + 1);
    }
    QCOMPARE(warnings, warned);
}

void TestDeviceStore::spannedClipSharesOneSequence()
{
    const QString card = makeCard(QStringLiteral("CARD"), {"A001.MXF", "S001.MXF", "S002.MXF", "S003.MXF"});
    auto store = makeStore({card});
    store->init();
    // Each part of the spanned clip is an entry of its own: one single clip and three parts make
    // four.
    QTRY_COMPARE(store->count(), 4);
    QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
    QStringList parts;
    for (AssetEntry *entry : store->entries()) {
        if (!primaryName(entry).startsWith(QLatin1Char('S'))) {
            QVERIFY(!entry->spannedSequence);
            continue;
        }
        QVERIFY(entry->spannedSequence);
        // The first part found sets the sequence, and the others must point to the same object,
        // not merely to an equal one.
        if (!sequence)
            sequence = entry->spannedSequence;
        QCOMPARE(entry->spannedSequence.data(), sequence.data());
    }
    // Fails the test if the loop met no spanned part, in which case its comparisons would never
    // have run.
    QVERIFY(sequence);
    QCOMPARE(sequence->sequenceType(), Qorm::Sequence::SEQUENCE_CAPTURE);
    for (const Qorm::SequenceEntry &part : sequence->entries())
        parts << QFileInfo(part.clip()->files().primary().toLocalFile()).fileName();
    QCOMPARE(parts, (QStringList {"S001.MXF", "S002.MXF", "S003.MXF"}));
}

void TestDeviceStore::sidecar_data()
{
    QTest::addColumn<bool>("withFormat");
    QTest::addColumn<bool>("withSidecar");
    QTest::addColumn<bool>("withProxy");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("clipName");

    QTest::newRow("imported") << true << true << true << ""
                              << "Imported A001M01";
    QTest::newRow("no proxy") << true << true << false << ""
                              << "Imported A001M01";
    QTest::newRow("no sidecar") << true << false << true << ""
                                << "";
    QTest::newRow("import error") << true << true << true << "unreadable"
                                  << "";
    // The card reports no import format here, so the sidecar beside the clip must not be read at
    // all.
    QTest::newRow("format without mapping") << false << true << true << ""
                                            << "";
}

void TestDeviceStore::sidecar()
{
    QFETCH(bool, withFormat);
    QFETCH(bool, withSidecar);
    QFETCH(bool, withProxy);
    QFETCH(QString, error);
    QFETCH(QString, clipName);

    QStringList files {"A001.MXF"};
    if (withSidecar)
        files << "A001M01.XML";
    if (withProxy)
        files << "PROXY/A001.MP4";
    const QString card = makeCard(QStringLiteral("CARD"), files, withFormat);
    // Set without the mutex, since no import can be running: cleanup waited for the pool, and this
    // test's store does not exist yet.
    m_importError = error;
    auto store = makeStore({card});
    // The spy is connected before init, so a read that finishes early is still counted.
    QSignalSpy read(store.get(), &DeviceStore::sidecarRead);
    store->init();
    QTRY_COMPARE(store->count(), 1);
    const Qorm::ClipPtr clip = store->entry(0)->clip;
    QCOMPARE(clip->localProxyFile(), withProxy ? QDir(card).filePath(QStringLiteral("PROXY/A001.MP4")) : QString());
    // An import is expected only when there is both a format and a sidecar. It is reported through
    // sidecarRead even when it fails, with false as the second argument.
    if (withFormat && withSidecar) {
        QTRY_COMPARE(read.count(), 1);
        QCOMPARE(read.first().at(0).value<AssetEntry *>(), store->entry(0));
        QCOMPARE(read.first().at(1).toBool(), error.isEmpty());
        const QList<ImportCall> calls = imports();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().path, QStringLiteral("A001M01.XML"));
        QCOMPARE(calls.first().mapping, QStringLiteral("XDCAM cards"));
        // "shot" is in the template too but extends Logs, so it must not be passed on.
        QCOMPARE(calls.first().fieldKeys, QStringList {"reporter"});
        QVERIFY(calls.first().thread != QCoreApplication::instance()->thread());
    } else {
        QVERIFY(!store->isReadingSidecars());
        QCOMPARE(read.count(), 0);
        QVERIFY(imports().isEmpty());
    }
    QVERIFY(!store->isReadingSidecars());
    QCOMPARE(clip->metaData().clipName(), clipName);
}

void TestDeviceStore::templateChangeGivesNewFields()
{
    const QString card = makeCard(QStringLiteral("CARD"), {"A001.MXF", "A001M01.XML"});
    auto store = makeStore({card});
    QCOMPARE(store->templateFields().size(), 1);
    // The template changes after the store was built but before it reads anything. The import must
    // be given the fields of the new template, not those the store began with.
    QVERIFY(CustomUIWait::use(5, true));
    QSignalSpy read(store.get(), &DeviceStore::sidecarRead);
    store->init();
    QTRY_COMPARE(store->count(), 1);
    QTRY_COMPARE(read.count(), 1);
    QCOMPARE(imports().size(), 1);
    QCOMPARE(imports().first().fieldKeys, QStringList {"weather"});
    // The current template outlasts this test, so 4 is put back for the tests that expect
    // "reporter". The check after it shows that the existing store follows this change as well.
    QVERIFY(CustomUIWait::use(4, true));
    QCOMPARE(store->templateFields().first().key(), QStringLiteral("reporter"));
}

void TestDeviceStore::refreshAfterClipLeftTheCard()
{
    const QString card = makeCard(QStringLiteral("CARD"), {"A001.MXF", "A002.MXF", "A003.MXF"});
    auto store = makeStore({card});
    store->init();
    QTRY_COMPARE(store->count(), 3);
    // These pointers are later only compared, never followed, because the entry of the removed
    // clip may no longer exist.
    const QList<AssetEntry *> before = store->entries();
    QSignalSpy removed(store.get(), &AssetDataStore::entryRemoved);
    QSignalSpy added(store.get(), &AssetDataStore::entryAdded);
    QVERIFY(QFile::remove(QDir(card).filePath(QStringLiteral("A002.MXF"))));
    store->refresh();
    // Compared at once, without waiting: the entry has to be gone by the time refresh returns.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(added.count(), 0);
    QCOMPARE(shownNames(*store), (QStringList {"A001.MXF", "A003.MXF"}));
    // The clips still on the card keep their entry objects, so pointers to them held elsewhere
    // stay good across a refresh.
    for (AssetEntry *entry : store->entries())
        QVERIFY(before.contains(entry));
}

void TestDeviceStore::deviceRemoval()
{
    const QString card = makeCard(QStringLiteral("CARD"), {"A001.MXF"});
    makeCard(QStringLiteral("OTHER"), {"B001.MXF"});
    auto store = makeStore({card});
    store->init();
    QTRY_COMPARE(store->count(), 1);
    QSignalSpy removed(store.get(), &AssetDataStore::entryRemoved);

    // The store was not asked for OTHER, so removing that device must leave its entries alone.
    DevicesMonitor::instance()->removeDevice(
        DevicesMonitor::instance()->deviceWithRootDir(QDir(QDir(m_dir->path()).filePath(QStringLiteral("OTHER")))));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(store->count(), 1);

    // Capturing starts only now, so the single warning expected below comes from removing the
    // store's own card.
    MessageCapture capture;
    DevicesMonitor::instance()->removeDevice(DevicesMonitor::instance()->deviceWithRootDir(QDir(card)));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(store->count(), 0);
    QCOMPARE(capture.warnings().filter(QStringLiteral("DeviceStore: device not found for")).size(), 1);
}

// The road of a folder named with "fakedevices": it becomes a device of unknown format, and
// the store lists each media file under it as a clip.
void TestDeviceStore::fakeDeviceFolderListsItsClips()
{
    const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("SAMPLES"));
    // Makes SAMPLES and DAY2 in one call, so that the files can be written into both.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/DAY2")));
    for (const char *name : {"A001.MXF", "DAY2/B001.MOV", "notes.txt"})
        writeFile(QDir(folder).filePath(QString::fromLatin1(name)));
    CommandLineParser::addOption(DevicesMonitor::fakeDevicesOption(), QStringLiteral("Paths to treat as devices"),
        QVariant::StringList, QStringList());
    CommandLineParser::instance()->parse({QStringLiteral("zuredi"), QStringLiteral("-fakedevices"), folder});
    DevicesMonitor::instance()->addFakeDevices();
    // Parses a command line without the option again, so the fake folder does not linger in the
    // shared parser for later tests.
    CommandLineParser::instance()->parse(QStringList {QStringLiteral("zuredi")});

    Device *device = DevicesMonitor::instance()->deviceWithRootDir(QDir(folder));
    QVERIFY(device);
    QVERIFY(device->isUnknownStructure());
    QCOMPARE(device->userName(), QDir::toNativeSeparators(folder));
    auto store = makeStore({folder});
    store->init();
    // B001.MOV lies in a subfolder, so unlike FakeCard this structure is walked recursively, and
    // notes.txt is passed over because it is no media file.
    QTRY_COMPARE(shownNames(*store).size(), 2);
    QStringList names = shownNames(*store);
    names.sort();
    QCOMPARE(names, (QStringList {"A001.MXF", "B001.MOV"}));
}

namespace {

// Returns null when no entry has this primary file name.
AssetEntry *entryNamed(AssetDataStore &store, const QString &name)
{
    for (AssetEntry *entry : store.entries()) {
        if (primaryName(entry) == name)
            return entry;
    }
    return nullptr;
}

} // namespace

// While a card holds the first read, the clips are listed without their values and the event loop
// runs on; once released, each clip takes its own sidecar's values and its row is told.
void TestDeviceStore::heldReadKeepsTheEventLoopRunning()
{
    const QString card = makeCard(QStringLiteral("CARD"), {"A001.MXF", "A001M01.XML", "A002.MXF", "A002M01.XML"});
    // Held before init, because the first read could otherwise be over before the test looks.
    m_gate.hold();
    auto store = makeStore({card});
    QSignalSpy read(store.get(), &DeviceStore::sidecarRead);
    QSignalSpy changed(store.get(), &AssetDataStore::dataChanged);
    store->init();
    QTRY_COMPARE(store->count(), 2);
    // Two clips have sidecars but only one import has begun: the store reads them one after
    // another, and the second waits for the first.
    QTRY_COMPARE(m_gate.waiting(), 1);
    QCOMPARE(imports().size(), 1);

    // A timer with interval 0 fires whenever the event loop has nothing else to do, so three
    // timeouts prove that the held read does not block it.
    QTimer probe;
    QSignalSpy ticks(&probe, &QTimer::timeout);
    probe.start(0);
    QTRY_VERIFY(ticks.count() >= 3);
    QVERIFY(store->isReadingSidecars());
    QCOMPARE(read.count(), 0);
    QCOMPARE(imports().size(), 1);
    for (AssetEntry *entry : store->entries())
        QCOMPARE(entry->clip->metaData().clipName(), QString());

    // Forgets the changes signalled while the clips were being listed, so that the rows found
    // below were signalled after the release.
    changed.clear();
    m_gate.release();
    QTRY_COMPARE(read.count(), 2);
    QVERIFY(!store->isReadingSidecars());
    for (const QList<QVariant> &each : qAsConst(read))
        QVERIFY(each.at(1).toBool());
    for (const QString &name : {QStringLiteral("A001"), QStringLiteral("A002")}) {
        AssetEntry *entry = entryNamed(*store, name + QStringLiteral(".MXF"));
        QVERIFY(entry);
        QCOMPARE(entry->clip->metaData().clipName(), QStringLiteral("Imported %1M01").arg(name));
        // Falls back to -1 when the entry is not in the store, which the next check catches.
        const int row = store->indicesOf(entry).value(0, -1);
        QVERIFY(row >= 0);
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(),
            [row](const QList<QVariant> &args) { return args.at(0).toInt() == row; }));
    }
    QStringList paths;
    for (const ImportCall &call : imports()) {
        paths << call.path;
        QVERIFY(call.thread != QCoreApplication::instance()->thread());
    }
    paths.sort();
    QCOMPARE(paths, (QStringList {"A001M01.XML", "A002M01.XML"}));
}

// A card removed while its sidecar is being read: the result is dropped and nothing is applied to
// its clip, and the other card's clip, read next, still takes its own values.
void TestDeviceStore::cardRemovedMidRead()
{
    // Maps a clip's base name to the path of its card, so that the card to remove can be looked up
    // once it is known which read is held.
    const QMap<QString, QString> cards {
        {QStringLiteral("A001"), makeCard(QStringLiteral("CARD"), {"A001.MXF", "A001M01.XML"})},
        {QStringLiteral("B001"), makeCard(QStringLiteral("OTHER"), {"B001.MXF", "B001M01.XML"})}};
    m_gate.hold();
    auto store = makeStore(cards.values());
    QSignalSpy read(store.get(), &DeviceStore::sidecarRead);
    store->init();
    QTRY_COMPARE(store->count(), 2);
    QTRY_COMPARE(m_gate.waiting(), 1);
    QCOMPARE(imports().size(), 1);
    // The clips become valid in either order: the card whose read is held is the one removed.
    const QString held = QFileInfo(imports().first().path).completeBaseName().left(4);
    // A held A001M01.XML is cut to "A001", which leaves B001 as the clip that stays.
    const QString kept = held == QLatin1String("A001") ? QStringLiteral("B001") : QStringLiteral("A001");
    // Keeps the clip alive after its entry has left the store, so the end of the test can check
    // that nothing was applied to it.
    const Qorm::ClipPtr removedClip = entryNamed(*store, held + QStringLiteral(".MXF"))->clip;

    DevicesMonitor::instance()->removeDevice(DevicesMonitor::instance()->deviceWithRootDir(QDir(cards.value(held))));
    QCOMPARE(shownNames(*store), QStringList {kept + QStringLiteral(".MXF")});
    m_gate.release();
    // The dropped read is reported as well, first and with false, so two signals are expected
    // although only one clip is left.
    QTRY_COMPARE(read.count(), 2);
    QCOMPARE(read.at(0).at(1).toBool(), false);
    QCOMPARE(read.at(1).at(1).toBool(), true);
    AssetEntry *keptEntry = store->entry(0);
    QCOMPARE(read.at(1).at(0).value<AssetEntry *>(), keptEntry);
    QCOMPARE(keptEntry->clip->metaData().clipName(), QStringLiteral("Imported %1M01").arg(kept));
    QCOMPARE(removedClip->metaData().clipName(), QString());
    QCOMPARE(imports().size(), 2);
}

// An entry read again while its first read is held: only the later result is applied.
void TestDeviceStore::readAgainDropsTheEarlierResult()
{
    const QString card = makeCard(QStringLiteral("CARD"), {"A001.MXF", "A001M01.XML"});
    m_gate.hold();
    auto store = makeStore({card});
    QSignalSpy read(store.get(), &DeviceStore::sidecarRead);
    store->init();
    QTRY_COMPARE(store->count(), 1);
    QTRY_COMPARE(m_gate.waiting(), 1);
    QCOMPARE(imports().size(), 1);
    AssetEntry *entry = store->entry(0);
    // Showing the entry asks for its sidecar again. The call count stays at 1, as the new read
    // waits its turn behind the held one.
    store->entryBecameDisplayed(entry);
    QCOMPARE(imports().size(), 1);
    m_gate.release();
    // Both reads concern the same entry. The earlier one ends with false because a newer one was
    // asked for, though the import itself succeeded.
    QTRY_COMPARE(read.count(), 2);
    QCOMPARE(read.at(0).at(0).value<AssetEntry *>(), entry);
    QCOMPARE(read.at(0).at(1).toBool(), false);
    QCOMPARE(read.at(1).at(0).value<AssetEntry *>(), entry);
    QCOMPARE(read.at(1).at(1).toBool(), true);
    QCOMPARE(imports().size(), 2);
    QCOMPARE(entry->clip->metaData().clipName(), QStringLiteral("Imported A001M01"));
}

// The test class is declared in this .cpp file, so the moc file for its Q_OBJECT has to be
// included below for the program to link.
QTEST_MAIN(TestDeviceStore)
#include "tst_devicestore.moc"
