// The directory store on temporary folders with a short "monitor-timeout": the first listing,
// files that a writer thread grows while the monitor follows the folder, renames and removals,
// and a folder that does not exist.

#include "LocalFileSupport.h"
#include "MessageCapture.h"

#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/entries/AssetEntry.h"
#include "model/search/ResultsNotifier.h"
#include "model/stores/DirectoryMonitorQFS.h"
#include "model/stores/DirectoryStore.h"
#include "util/settings/Settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const int Interval = 40;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString primaryName(const AssetEntry *entry)
{
    return QFileInfo(entry->clip->files().primary().toLocalFile()).fileName();
}

// The store with its pending list in view.
class InspectedStore : public DirectoryStore
{
public:
    using DirectoryStore::DirectoryStore;
    QStringList pendingNames() const
    {
        QStringList names;
        for (const AssetEntry *entry : pendingEntries)
            names << primaryName(entry);
        return names;
    }
    QStringList shownNames()
    {
        QStringList names;
        for (const AssetEntry *entry : entries())
            names << primaryName(entry);
        names.sort();
        return names;
    }
};

} // namespace

class TestDirectoryStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstListingTakesMediaFilesInNameOrder();
    void firstListingIsShownOnceValid();
    void followsTheFolder_data();
    void followsTheFolder();
    void growingFileShownOnceComplete();
    void missingFolder();

private:
    void startGenerator();
    std::unique_ptr<InspectedStore> makeStore();

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    StoreTest::VideoProvider m_provider;
    std::unique_ptr<Qorm::AssetDataGenerator> m_generator;
};

void TestDirectoryStore::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    Settings::instance()->setValue(Settings::Key("monitor-timeout"), Interval, Settings::MemoryStore);
}

void TestDirectoryStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_register = std::make_unique<Qorm::AssetRegister>();
}

void TestDirectoryStore::cleanup()
{
    m_generator.reset();
    m_register.reset();
}

void TestDirectoryStore::startGenerator()
{
    m_generator = std::make_unique<Qorm::AssetDataGenerator>();
    m_generator->setFileDataProvider(&m_provider);
}

std::unique_ptr<InspectedStore> TestDirectoryStore::makeStore()
{
    auto store = std::make_unique<InspectedStore>();
    store->setDir(QDir(m_dir->path()));
    return store;
}

void TestDirectoryStore::firstListingTakesMediaFilesInNameOrder()
{
    // No generator: the clips stay pending in the order the store added them.
    QDir dir(m_dir->path());
    writeFile(dir.filePath(QStringLiteral("b.mov")), "b");
    writeFile(dir.filePath(QStringLiteral("A.mov")), "A");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "text");
    writeFile(dir.filePath(QStringLiteral("picture")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    writeFile(dir.filePath(QStringLiteral("unknown")), "no known content");
    writeFile(dir.filePath(QStringLiteral(".hidden.mov")), "hidden");
    auto store = makeStore();
    store->init();
    QCOMPARE(store->pendingNames(), (QStringList {"A.mov", "b.mov", "picture"}));
    QCOMPARE(store->count(), 0);
    QVERIFY(store->monitor());
}

void TestDirectoryStore::firstListingIsShownOnceValid()
{
    QDir dir(m_dir->path());
    writeFile(dir.filePath(QStringLiteral("b.mov")), "b");
    writeFile(dir.filePath(QStringLiteral("A.mov")), "A");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "text");
    startGenerator();
    QSignalSpy completed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted);
    QSignalSpy started(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchStarted);
    auto store = makeStore();
    store->init();
    QCOMPARE(started.count(), 1);
    QTRY_COMPARE(store->count(), 2);
    QCOMPARE(store->shownNames(), (QStringList {"A.mov", "b.mov"}));
    QTRY_COMPARE(completed.last().at(1).toInt(), 2);
}

void TestDirectoryStore::followsTheFolder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("file copied in") << "add c.mov" << QStringList() << QStringList {"a.mov", "b.mov", "c.mov"};
    QTest::newRow("any type once reported")
        << "add notes.txt" << QStringList() << QStringList {"a.mov", "b.mov", "notes.txt"};
    QTest::newRow("file deleted") << "remove a.mov" << QStringList {"a.mov"} << QStringList {"b.mov"};
    QTest::newRow("file renamed") << "rename a.mov c.mov" << QStringList {"a.mov"} << QStringList {"b.mov", "c.mov"};
    QTest::newRow("one deleted, one copied in at once")
        << "remove b.mov;add d.mov" << QStringList {"b.mov"} << QStringList {"a.mov", "d.mov"};
}

void TestDirectoryStore::followsTheFolder()
{
    QFETCH(QString, change);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, shown);

    QDir dir(m_dir->path());
    writeFile(dir.filePath(QStringLiteral("a.mov")), "a");
    writeFile(dir.filePath(QStringLiteral("b.mov")), "b");
    startGenerator();
    auto store = makeStore();
    store->init();
    QTRY_COMPARE(store->count(), 2);
    QStringList removedNames;
    connect(store.get(), &AssetDataStore::entryRemoved, this,
        [&](AssetEntry *entry) { removedNames << primaryName(entry); });

    // The monitor's timers are held while the folder changes, so all changes of a row fall in one
    // directory tick.
    DirectoryMonitorQFS::DirectoryMonitorQFSPrivate *d = store->monitor()->privatePart();
    d->directoryTimer()->setInterval(60000);
    for (const QString &step : change.split(QLatin1Char(';'))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("add"))
            writeFile(dir.filePath(words.at(1)), "new");
        else if (words.at(0) == QLatin1String("remove"))
            QVERIFY(dir.remove(words.at(1)));
        else
            QVERIFY(dir.rename(words.at(1), words.at(2)));
    }
    d->onDirectoryTimeout();
    QCOMPARE(removedNames, removed);
    QTRY_COMPARE(store->shownNames(), shown);
    QTRY_VERIFY(!d->fileTimer()->isActive());
    QCOMPARE(store->shownNames(), shown);
    QCOMPARE(removedNames, removed);
}

void TestDirectoryStore::growingFileShownOnceComplete()
{
    QDir dir(m_dir->path());
    writeFile(dir.filePath(QStringLiteral("a.mov")), "a");
    startGenerator();
    auto store = makeStore();
    store->init();
    QTRY_COMPARE(store->count(), 1);

    DirectoryMonitorQFS::DirectoryMonitorQFSPrivate *d = store->monitor()->privatePart();
    const QString path = dir.filePath(QStringLiteral("copy.mov"));
    writeFile(path, QByteArray());
    const int chunks = 4;
    StoreTest::Writer writer(path, chunks);
    writer.start();
    connect(d->directoryTimer(), &QTimer::timeout, this, [&] { writer.grow(); });
    connect(d->fileTimer(), &QTimer::timeout, this, [&] { writer.grow(); });
    int writtenWhenReported = -1;
    connect(store->monitor(), &DirectoryMonitorQFS::fileAdded, this, [&] { writtenWhenReported = writer.written(); });

    QTRY_COMPARE(store->count(), 2);
    QCOMPARE(writtenWhenReported, chunks);
    QCOMPARE(store->shownNames(), (QStringList {"a.mov", "copy.mov"}));
    QVERIFY(writer.wait());
}

void TestDirectoryStore::missingFolder()
{
    MessageCapture capture;
    auto store = std::make_unique<InspectedStore>();
    store->setDir(QDir(m_dir->filePath(QStringLiteral("gone"))));
    store->init();
    QVERIFY(!store->monitor());
    QCOMPARE(store->count(), 0);
    QVERIFY(capture.warnings().contains(QStringLiteral("DirectoryStore::init - directory does not exist: \"%1\"")
                                            .arg(m_dir->filePath(QStringLiteral("gone")))));
}

QTEST_MAIN(TestDirectoryStore)
#include "tst_directorystore.moc"
