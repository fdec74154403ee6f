// The directory monitor over temporary folders, with a short "monitor-timeout": what each
// directory tick reports, how new files are settled one per file tick, and a writer thread that
// grows a file while the monitor watches it.

#include "LocalFileSupport.h"

#include "model/stores/DirectoryMonitorQFS.h"
#include "util/settings/Settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using Private = DirectoryMonitorQFS::DirectoryMonitorQFSPrivate;

const int Interval = 40;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList firstArguments(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.first().toString();
    return names;
}

} // namespace

class TestDirectoryMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void timersTakeTheSetting();
    void emptyMonitorReportsNothing();
    void tickReportsBothDifferences_data();
    void tickReportsBothDifferences();
    void completeFilesSettleOnePerTick();
    void unopenableFileDoesNotHoldBackLaterOnes();
    void growingFileReportedOnceItStops();
    void removedPendingFileIsDroppedAndReported();
    void destroyingWithPendingFilesReportsNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_settings;
};

void TestDirectoryMonitor::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    Settings::instance()->setValue(Settings::Key("monitor-timeout"), Interval, Settings::MemoryStore);
}

void TestDirectoryMonitor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDirectoryMonitor::timersTakeTheSetting()
{
    Settings::instance()->setValue(Settings::Key("monitor-timeout"), 1000, Settings::MemoryStore);
    DirectoryMonitorQFS monitor {QDir(m_dir->path())};
    Settings::instance()->setValue(Settings::Key("monitor-timeout"), Interval, Settings::MemoryStore);
    QVERIFY(monitor.privatePart());
    QCOMPARE(monitor.privatePart()->directoryTimer()->interval(), 1000);
    QCOMPARE(monitor.privatePart()->fileTimer()->interval(), 1000);
    // Idle until the folder changes; the first listing and the watch are in place already.
    QVERIFY(!monitor.privatePart()->directoryTimer()->isActive());
    QVERIFY(!monitor.privatePart()->fileTimer()->isActive());
    QVERIFY(monitor.privatePart()->watcher().directories().contains(QDir(m_dir->path()).absolutePath()));
}

void TestDirectoryMonitor::emptyMonitorReportsNothing()
{
    DirectoryMonitorQFS monitor;
    QVERIFY(!monitor.privatePart());
}

void TestDirectoryMonitor::tickReportsBothDifferences_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("renamed") << QStringList {"a.mov"} << QStringList {"a.mov"} << QStringList {"b.mov"};
    QTest::newRow("one gone, two come") << QStringList {"a.mov", "b.mov"} << QStringList {"a.mov"}
                                        << QStringList {"c.mov", "d.mov"};
    QTest::newRow("two gone, one comes") << QStringList {"a.mov", "b.mov", "c.mov"} << QStringList {"a.mov", "c.mov"}
                                         << QStringList {"d.mov"};
    QTest::newRow("only added") << QStringList() << QStringList() << QStringList {"a.mov", "b.mov"};
    QTest::newRow("only removed") << QStringList {"a.mov", "b.mov"} << QStringList {"b.mov"} << QStringList();
}

void TestDirectoryMonitor::tickReportsBothDifferences()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, added);

    QDir dir(m_dir->path());
    for (const QString &name : before)
        writeFile(dir.filePath(name), "old");
    DirectoryMonitorQFS monitor(dir);
    Private *d = monitor.privatePart();
    const QStringList listing = d->listing();
    QCOMPARE(QSet<QString>(listing.begin(), listing.end()), QSet<QString>(before.begin(), before.end()));
    QSignalSpy addedSpy(&monitor, &DirectoryMonitorQFS::fileAdded);
    QSignalSpy removedSpy(&monitor, &DirectoryMonitorQFS::fileRemoved);

    // Both changes land before the tick that looks at them: the folder is changed while the
    // timers are stopped, and the tick is run directly.
    for (const QString &name : removed)
        QVERIFY(dir.remove(name));
    for (const QString &name : added)
        writeFile(dir.filePath(name), "new");
    d->onDirectoryTimeout();

    QCOMPARE(firstArguments(removedSpy), removed);
    QCOMPARE(d->pendingNames(), added);
    QCOMPARE(d->fileTimer()->isActive(), !added.isEmpty());

    // Then the watcher and timers run by themselves: each new file is reported once.
    QTRY_COMPARE(firstArguments(addedSpy), added);
    QTRY_VERIFY(!d->directoryTimer()->isActive());
    QTRY_VERIFY(!d->fileTimer()->isActive());
    QCOMPARE(firstArguments(removedSpy), removed);
    QVERIFY(d->pendingNames().isEmpty());
    for (const QString &name : added)
        QVERIFY(d->watcher().files().contains(dir.absoluteFilePath(name)));
}

void TestDirectoryMonitor::completeFilesSettleOnePerTick()
{
    QDir dir(m_dir->path());
    DirectoryMonitorQFS monitor(dir);
    Private *d = monitor.privatePart();
    d->fileTimer()->setInterval(60000); // stepped by hand below
    QSignalSpy addedSpy(&monitor, &DirectoryMonitorQFS::fileAdded);

    writeFile(dir.filePath(QStringLiteral("c.mov")), "c");
    writeFile(dir.filePath(QStringLiteral("a.mov")), "a");
    writeFile(dir.filePath(QStringLiteral("b.mov")), "b");
    d->onDirectoryTimeout();
    QCOMPARE(d->pendingNames(), (QStringList {"a.mov", "b.mov", "c.mov"}));

    const QStringList order {"a.mov", "b.mov", "c.mov"};
    for (int i = 0; i < order.size(); ++i) {
        d->onFileTimeout();
        QCOMPARE(firstArguments(addedSpy), order.mid(0, i + 1));
    }
    QVERIFY(d->fileTimer()->isActive());
    d->onFileTimeout();
    QVERIFY(!d->fileTimer()->isActive());
    QCOMPARE(addedSpy.count(), 3);
}

void TestDirectoryMonitor::unopenableFileDoesNotHoldBackLaterOnes()
{
    QDir dir(m_dir->path());
    DirectoryMonitorQFS monitor(dir);
    Private *d = monitor.privatePart();
    d->fileTimer()->setInterval(60000);
    bool locked = true;
    const QString lockedPath = dir.absoluteFilePath(QStringLiteral("a.mov"));
    d->setOpenCheck([&](const QString &path) { return !(locked && path == lockedPath); });
    QSignalSpy addedSpy(&monitor, &DirectoryMonitorQFS::fileAdded);

    writeFile(dir.filePath(QStringLiteral("a.mov")), "still written");
    writeFile(dir.filePath(QStringLiteral("b.mov")), "b");
    writeFile(dir.filePath(QStringLiteral("c.mov")), "c");
    d->onDirectoryTimeout();

    d->onFileTimeout();
    QCOMPARE(firstArguments(addedSpy), QStringList {"b.mov"});
    d->onFileTimeout();
    QCOMPARE(firstArguments(addedSpy), (QStringList {"b.mov", "c.mov"}));
    d->onFileTimeout();
    QCOMPARE(addedSpy.count(), 2);
    QCOMPARE(d->pendingNames(), QStringList {"a.mov"});

    locked = false;
    d->onFileTimeout();
    QCOMPARE(firstArguments(addedSpy), (QStringList {"b.mov", "c.mov", "a.mov"}));
    QVERIFY(d->pendingNames().isEmpty());
}

void TestDirectoryMonitor::growingFileReportedOnceItStops()
{
    QDir dir(m_dir->path());
    DirectoryMonitorQFS monitor(dir);
    Private *d = monitor.privatePart();
    const QString path = dir.filePath(QStringLiteral("copy.mov"));
    writeFile(path, QByteArray());
    const int chunks = 5;
    StoreTest::Writer writer(path, chunks);
    writer.start();
    // After each tick the writer adds a chunk, so every check sees a new size until it is done.
    connect(d->directoryTimer(), &QTimer::timeout, this, [&] { writer.grow(); });
    connect(d->fileTimer(), &QTimer::timeout, this, [&] { writer.grow(); });
    int writtenWhenReported = -1;
    connect(&monitor, &DirectoryMonitorQFS::fileAdded, this, [&] { writtenWhenReported = writer.written(); });
    QSignalSpy addedSpy(&monitor, &DirectoryMonitorQFS::fileAdded);

    QTRY_COMPARE(addedSpy.count(), 1);
    QCOMPARE(addedSpy.first().first().toString(), QStringLiteral("copy.mov"));
    QCOMPARE(writtenWhenReported, chunks);
    QCOMPARE(QFileInfo(path).size(), qint64(chunks) * StoreTest::Writer::ChunkSize);
    QTRY_VERIFY(!d->fileTimer()->isActive());
    QCOMPARE(addedSpy.count(), 1);
    QVERIFY(writer.wait());
}

void TestDirectoryMonitor::removedPendingFileIsDroppedAndReported()
{
    QDir dir(m_dir->path());
    DirectoryMonitorQFS monitor(dir);
    Private *d = monitor.privatePart();
    d->fileTimer()->setInterval(60000);
    QSignalSpy addedSpy(&monitor, &DirectoryMonitorQFS::fileAdded);
    QSignalSpy removedSpy(&monitor, &DirectoryMonitorQFS::fileRemoved);

    writeFile(dir.filePath(QStringLiteral("a.mov")), "a");
    d->onDirectoryTimeout();
    QCOMPARE(d->pendingNames(), QStringList {"a.mov"});
    QVERIFY(dir.remove(QStringLiteral("a.mov")));
    d->onDirectoryTimeout();
    QVERIFY(d->pendingNames().isEmpty());
    QCOMPARE(firstArguments(removedSpy), QStringList {"a.mov"});
    d->onFileTimeout();
    QVERIFY(!d->fileTimer()->isActive());
    QCOMPARE(addedSpy.count(), 0);
}

void TestDirectoryMonitor::destroyingWithPendingFilesReportsNothing()
{
    QDir dir(m_dir->path());
    auto monitor = std::make_unique<DirectoryMonitorQFS>(dir);
    Private *d = monitor->privatePart();
    QSignalSpy addedSpy(monitor.get(), &DirectoryMonitorQFS::fileAdded);
    writeFile(dir.filePath(QStringLiteral("a.mov")), "a");
    writeFile(dir.filePath(QStringLiteral("b.mov")), "b");
    d->onDirectoryTimeout();
    QCOMPARE(d->pendingNames().size(), 2);
    QVERIFY(d->isRunning());
    monitor.reset();
    QCOMPARE(addedSpy.count(), 0);
}

QTEST_GUILESS_MAIN(TestDirectoryMonitor)
#include "tst_directorymonitor.moc"
