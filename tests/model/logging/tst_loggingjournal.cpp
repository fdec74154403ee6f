// The journal of unsent log entries: what it keeps on disk and what the next start takes from
// it (also after a crash, and from the outbox file of older versions), files it cannot read, and
// a disk that refuses writes; then the model over it: every entry kept from the moment it is made
// until the service has it, the next start sending it exactly once (a create whose answer was
// lost is found by the record's UUID), what a change while a create is out sends, and what the
// window is told of entries not stored yet.
#include "LocalServices.h"
#include "LogFixtures.h"
#include "MemoryLogProvider.h"
#include "MessageCapture.h"
#include "TestFifo.h"
#include "TestMetadataService.h"
#include "WorkerStandIn.h"

#include "model/logging/LogJournal.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "services/metadata/QormAPI.h"
#include "util/json/JSON.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using LogFixtures::loggingSequence;
using LogFixtures::tc;
using Logging::LoggingModel;
using Logging::LoggingModelPrivate;
using Logging::LogJournal;
using Logging::LogListEntry;
using WorkerTest::flushed;

namespace {

const char CrashArgument[] = "--journal-then-crash";
const char HeldArgument[] = "--journal-held-then-end";
const char ModelHeldArgument[] = "--model-held-then-close";

QImage picture(const QColor &colour)
{
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

LogListEntry typed(const QString &comment, int captureID = 7)
{
    return LogListEntry(
        QList<int> {captureID}, QImage(), QStringLiteral("Goal"), tc("10:01:00:00"), tc("10:02:00:00"), comment, 4);
}

// Entries as a journal gets them: a new one, a stored one with a change to send, a ganged one.
LogListEntry entryOfKind(const QString &kind)
{
    if (kind == "new") {
        LogListEntry entry = typed(QStringLiteral("new one"));
        entry.data(7).setUuid(QUuid::createUuid());
        entry.setThumbnail(picture(Qt::blue));
        entry.setCustomData(QStringLiteral("camera"), QStringLiteral("B"));
        return entry;
    }
    if (kind == "stored, changed") {
        LogListEntry entry = typed(QStringLiteral("stored"));
        entry.setDatabaseID(41);
        entry.clearDirty();
        entry.setRating(2);
        return entry;
    }
    LogListEntry entry(QList<int> {7, 9}, QImage(), QStringLiteral("both"), tc("10:01:00:00"), tc("10:02:00:00"),
        QStringLiteral("ganged"), 3);
    entry.setDatabaseID(7, 100);
    entry.setDatabaseID(9, 101);
    entry.clearDirty();
    entry.setName(QStringLiteral("renamed"), 9);
    return entry;
}

// What a run's folder holds, read as the next start would.
struct Restored
{
    QList<LogJournal::Kept> entries;
    QList<int> databaseIDs;
    QList<QUuid> uuids;
    bool came = false;
    // Files that could not be read, and where they were set aside.
    int setAside = 0;
    QString asideFolder;
};

// Opens a journal on the folder, as a start does (its steps failing as the fault says), and takes
// what it restores; the journal is handed back to keep its run going, or ended (and its run with
// it).
Restored restore(const QString &folder, std::unique_ptr<LogJournal> *keep = nullptr, const QString &oldOutbox = {},
    const LogJournal::Fault &fault = {})
{
    Restored restored;
    auto journal = std::make_unique<LogJournal>(folder);
    QObject::connect(journal.get(), &LogJournal::restored,
        [&restored](const QList<LogJournal::Kept> &entries, const QList<int> &ids, const QList<QUuid> &uuids) {
            restored.entries = entries;
            restored.databaseIDs = ids;
            restored.uuids = uuids;
            restored.came = true;
        });
    QObject::connect(journal.get(), &LogJournal::setAside, [&restored](int count, const QString &aside) {
        restored.setAside = count;
        restored.asideFolder = aside;
    });
    journal->setFault(fault);
    journal->open(oldOutbox);
    if (!QTest::qWaitFor([&restored] { return restored.came; }, 10000))
        qWarning("the journal restored nothing in 10 s");
    journal->setFault({});
    if (keep)
        *keep = std::move(journal);
    return restored;
}

// The comments of the entries restored, in their order.
QStringList commentsOf(const Restored &restored)
{
    QStringList comments;
    for (const LogJournal::Kept &kept : restored.entries)
        comments << kept.entry.comments();
    return comments;
}

// A fault that refuses the writes of files whose names end so, with that errno.
LogJournal::Fault refusing(const QString &nameEnd, int error = ENOSPC)
{
    return [nameEnd, error](const QString &step, const QString &name) {
        return step == QLatin1String("write") && name.endsWith(nameEnd) ? error : 0;
    };
}

// The run folders under a journal's folder.
QStringList runFolders(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The entries of the files in a run folder, by comment.
QMap<QString, LogListEntry> filesIn(const QString &runFolder)
{
    QMap<QString, LogListEntry> found;
    for (const QString &name : QDir(runFolder).entryList({QStringLiteral("*.entry")}, QDir::Files)) {
        QFile file(QDir(runFolder).filePath(name));
        LogListEntry entry;
        if (file.open(QIODevice::ReadOnly) && LogJournal::readEntryFile(file.readAll(), &entry))
            found.insert(entry.comments(), entry);
    }
    return found;
}

// Writes of the journal go to the kernel's full device: every one fails with ENOSPC, as on a
// full disk, until the link goes.
struct FullDisk
{
    explicit FullDisk(const QString &runFolder)
        : link(QDir(runFolder).filePath(QStringLiteral("write.tmp")))
    {
        QFile::remove(link);
        made = QFile::link(QStringLiteral("/dev/full"), link);
    }
    ~FullDisk() { space(); }
    void space() { QFile::remove(link); }

    QString link;
    bool made = false;
};

// The metadata stand-in, and what it holds and was asked.
struct StandIn : WorkerTest::StandIn
{
    // The stand-in's log entries with that comment.
    int stored(const QString &comment)
    {
        int found = 0;
        for (int id = 1; id < service.nextId(); ++id)
            found += service.record("log_entries", id).value("comment").toString() == comment ? 1 : 0;
        return found;
    }
    QStringList sent(const QByteArray &method, const QString &prefix)
    {
        QStringList paths;
        for (const TestHttp::Request &request : service.server().requests()) {
            if (request.method == method && request.path.startsWith(prefix))
                paths << request.path;
        }
        return paths;
    }
};

// A model of the program as it starts: its journal in the folder (under the temporary one; none
// without a folder), the provider, capture 7 shown.
std::unique_ptr<LoggingModel> started(
    const QString &folder, const std::shared_ptr<Logging::LogDataProviderInterface> &provider)
{
    auto model = std::make_unique<LoggingModel>();
    model->impl()->shutdownWait = 200;
    if (!folder.isEmpty())
        model->impl()->setJournal(QDir(folder).filePath(QStringLiteral("journal")));
    model->setLogDataProviderInterface(provider);
    model->setSequences({loggingSequence("10:00:00:00", "11:00:00:00")});
    return model;
}

// Until the journal has read what earlier runs left and the model has taken it.
bool journalOpened(LoggingModel &model)
{
    return QTest::qWaitFor([&model] { return model.impl()->journalRead(); }, 10000);
}

// The child of crashedRunLeavesItsEntries: journals two entries and ends as a crash does.
int journalThenCrash(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    LogJournal journal(QString::fromLocal8Bit(argv[2]));
    journal.open();
    journal.write(QStringLiteral("one"), typed(QStringLiteral("typed before the crash")));
    journal.write(QStringLiteral("two"), typed(QStringLiteral("typed just before")));
    if (!journal.waitWritten(10000))
        return 3;
    ::kill(::getpid(), SIGKILL);
    return 4;
}

// A disk whose sync does not come back: once armed, the first sync of a file other than the
// gate's waits for good, and the program ends under it. Never freed, since the thread that waits
// outlives every other object.
struct HeldSync
{
    QSemaphore atGate;
    QSemaphore gateOpen;
    QSemaphore held;
    QSemaphore never;
    std::atomic<bool> gated {false};
    std::atomic<bool> holding {false};

    // Also holds the writer at the write of the gate's file, until gateOpen.
    LogJournal::Fault fault(const QString &gate = QString())
    {
        return [this, gate](const QString &step, const QString &name) {
            if (step == QLatin1String("write") && name == gate && !gated.exchange(true)) {
                atGate.release();
                gateOpen.tryAcquire(1, 30000);
            }
            if (step == QLatin1String("sync") && name != gate && !holding.exchange(true)) {
                held.release();
                never.acquire();
            }
            return 0;
        };
    }
};

// The child of writtenNotSyncedTaken: an entry kept, then its newer version, a new entry and
// more deletions written while the disk holds their sync; then the program is killed, or its
// journal closed, which waits for the disk a while and leaves it.
int journalHeldThenEnd(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QByteArray how = argv[3];
    auto journal = std::make_unique<LogJournal>(QString::fromLocal8Bit(argv[2]));
    journal->open();
    journal->write(QStringLiteral("changed"), typed(QStringLiteral("older words")));
    journal->writeDeletions({5}, {});
    if (!journal->waitWritten(10000))
        return 3;
    auto *const hold = new HeldSync;
    // The writer waits at the gate until the rest is handed over: one batch, all of it written
    // before its first sync.
    journal->setFault(hold->fault(QStringLiteral("gate.entry")));
    journal->write(QStringLiteral("gate"), typed(QStringLiteral("gate")));
    if (!hold->atGate.tryAcquire(1, 30000))
        return 5;
    journal->write(QStringLiteral("changed"), typed(QStringLiteral("newest words")));
    journal->write(QStringLiteral("new"), typed(QStringLiteral("typed, not synced")));
    journal->writeDeletions({5, 6}, {});
    hold->gateOpen.release();
    if (!hold->held.tryAcquire(1, 30000))
        return 6;
    if (how == "kill")
        ::kill(::getpid(), SIGKILL);
    journal.reset();
    return 0;
}

// The child of modelCloseWhileTheDiskIsBehind: the service out of reach, an entry typed, and the
// program closed while the disk holds the entry's sync.
int modelHeldThenClose(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const auto provider = std::make_shared<MemoryLogProvider>();
    provider->onWorker = true;
    for (int i = 0; i < 50; ++i)
        provider->script << MemoryLogProvider::Failure::Unreachable;
    auto model = started(QString::fromLocal8Bit(argv[2]), provider);
    if (!journalOpened(*model))
        return 3;
    auto *const hold = new HeldSync;
    model->impl()->journal()->setFault(hold->fault());
    model->addEntry(typed(QStringLiteral("typed before the close")), -1);
    if (!QTest::qWaitFor([hold] { return hold->held.tryAcquire(); }, 30000))
        return 4;
    model.reset();
    return 0;
}

// The permission bits of a folder; -1 when it cannot be read.
int folderMode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The files of a run left by hand: "name=what" (what: a version of one entry, "torn " and a
// version for one cut short, "other" for another entry, "bare" for one with no UUID, "deletions"
// and ids).
void leaveRun(const QDir &run, const QStringList &files, const QUuid &uuid)
{
    QVERIFY(run.mkpath(QStringLiteral(".")));
    for (const QString &file : files) {
        const QString name = file.section(QLatin1Char('='), 0, 0);
        QString what = file.section(QLatin1Char('='), 1);
        const bool torn = what.startsWith(QLatin1String("torn "));
        if (torn)
            what = what.mid(5);
        QByteArray bytes;
        if (what.startsWith(QLatin1String("deletions"))) {
            QList<int> ids;
            for (const QString &id : what.mid(10).split(QLatin1Char(','), Qt::SkipEmptyParts))
                ids << id.toInt();
            bytes = LogJournal::deletionsFile(ids, {});
        } else {
            LogListEntry entry = typed(what);
            if (what != QLatin1String("bare"))
                entry.data(7).setUuid(what == QLatin1String("other") ? QUuid::createUuid() : uuid);
            bytes = LogJournal::entryFile(entry);
        }
        if (torn)
            bytes.truncate(bytes.size() / 2);
        QFile out(run.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), qint64(bytes.size()));
    }
}

} // namespace

class TestLoggingJournal : public QObject
{
    Q_OBJECT

private slots:
    // What is written is what the next start gets: every field, id, mark, UUID and picture.
    void keepsWhatIsWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new, with picture and custom field") << "new";
        QTest::newRow("stored, change to send") << "stored, changed";
        QTest::newRow("ganged, one record renamed") << "ganged";
    }

    void keepsWhatIsWritten()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const LogListEntry written = entryOfKind(kind);
        {
            LogJournal journal(dir.path());
            journal.open();
            journal.write(QStringLiteral("key"), written);
            QVERIFY(journal.waitWritten(10000));
        }
        const Restored restored = restore(dir.path());
        QCOMPARE(restored.entries.size(), 1);
        QCOMPARE(restored.entries.first().key, QStringLiteral("key"));
        const LogListEntry &read = restored.entries.first().entry;
        QCOMPARE(read.captureIDs(), written.captureIDs());
        for (int captureID : written.captureIDs()) {
            const Qorm::LogEntryData &want = written.data(captureID);
            const Qorm::LogEntryData &got = read.data(captureID);
            QCOMPARE(got.databaseEntryID(), want.databaseEntryID());
            QCOMPARE(got.uuid(), want.uuid());
            QCOMPARE(got.comment(), want.comment());
            QCOMPARE(got.name(), want.name());
            QCOMPARE(got.rating(), want.rating());
            QCOMPARE(got.inTime(), want.inTime());
            QCOMPARE(got.outTime(), want.outTime());
            QCOMPARE(got.customData(), want.customData());
            QCOMPARE(got.dirty(), want.dirty());
            QCOMPARE(got.thumbnail().convertToFormat(QImage::Format_RGB32),
                want.thumbnail().convertToFormat(QImage::Format_RGB32));
        }
    }

    // Removed entries and the latest write of each key: the journal holds only what is unsent,
    // and a run that leaves nothing leaves no folder.
    void holdsOnlyWhatIsUnsent()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        {
            LogJournal journal(folder);
            journal.open();
            LogListEntry entry = typed(QStringLiteral("first words"));
            journal.write(QStringLiteral("a"), entry);
            entry.setComments(QStringLiteral("last words"));
            journal.write(QStringLiteral("a"), entry);
            journal.write(QStringLiteral("b"), typed(QStringLiteral("stored meanwhile")));
            journal.remove(QStringLiteral("b"));
            QVERIFY(journal.waitWritten(10000));
        }
        std::unique_ptr<LogJournal> second;
        const Restored restored = restore(folder, &second);
        QCOMPARE(restored.entries.size(), 1);
        QCOMPARE(restored.entries.first().entry.comments(), QStringLiteral("last words"));
        second->remove(restored.entries.first().key);
        QVERIFY(second->waitWritten(10000));
        second.reset();
        QVERIFY(!QFileInfo::exists(folder));
    }

    void deletionsKept()
    {
        QTemporaryDir dir;
        const QUuid uuid = QUuid::createUuid();
        {
            LogJournal journal(dir.path());
            journal.open();
            journal.writeDeletions({5, 6}, {uuid});
            QVERIFY(journal.waitWritten(10000));
        }
        std::unique_ptr<LogJournal> second;
        Restored restored = restore(dir.path(), &second);
        QCOMPARE(restored.databaseIDs, QList<int>({5, 6}));
        QCOMPARE(restored.uuids, QList<QUuid>({uuid}));
        second->writeDeletions({}, {});
        QVERIFY(second->waitWritten(10000));
        second.reset();
        restored = restore(dir.path());
        QVERIFY(restored.databaseIDs.isEmpty() && restored.uuids.isEmpty());
    }

    // A program logging now keeps its own entries; once it has ended, the next start takes them.
    void runningProgramKeepsItsOwn()
    {
        QTemporaryDir dir;
        std::unique_ptr<LogJournal> running;
        restore(dir.path(), &running);
        running->write(QStringLiteral("mine"), typed(QStringLiteral("the other program's")));
        QVERIFY(running->waitWritten(10000));

        QCOMPARE(restore(dir.path()).entries.size(), 0);
        running.reset();
        const Restored after = restore(dir.path());
        QCOMPARE(after.entries.size(), 1);
        QCOMPARE(after.entries.first().entry.comments(), QStringLiteral("the other program's"));
    }

    // A run killed right after its writes: its folder and lock stay, and the next start takes
    // its entries.
    void crashedRunLeavesItsEntries()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(CrashArgument), dir.path()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(runFolders(dir.path()).size(), 1);

        const Restored restored = restore(dir.path());
        QStringList comments;
        for (const LogJournal::Kept &kept : restored.entries)
            comments << kept.entry.comments();
        comments.sort();
        QCOMPARE(comments, QStringList({"typed before the crash", "typed just before"}));
        QCOMPARE(runFolders(dir.path()).size(), 1);
    }

    // Versions written while the disk held their sync (a changed entry, a new one, the
    // deletions), and the program killed, or closed before the disk took them: the next start
    // takes each, the newest version of each.
    void writtenNotSyncedTaken_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("killed") << "kill";
        QTest::newRow("closed while the disk is behind") << "close";
    }

    void writtenNotSyncedTaken()
    {
        QFETCH(QString, end);
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(HeldArgument), dir.path(), end});
        QVERIFY(child.waitForFinished(60000));
        if (end == "kill") {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }

        const Restored restored = restore(dir.path());
        QStringList byKey;
        for (const LogJournal::Kept &kept : restored.entries)
            byKey << kept.key + QLatin1Char('=') + kept.entry.comments();
        byKey.sort();
        const QStringList newest {"changed=newest words", "gate=gate", "new=typed, not synced"};
        QVERIFY2(byKey == newest, qPrintable(byKey.join(QLatin1String("; "))));
        QCOMPARE(restored.databaseIDs, QList<int>({5, 6}));
        QCOMPARE(restored.setAside, 0);
        // Taken for good: the start after finds the same.
        QCOMPARE(commentsOf(restore(dir.path())).size(), 3);
    }

    // The files a run left as it wrote them (a version renamed to its temporary name, not yet
    // into place) and as a power cut may leave them (that version torn): a whole one takes the
    // place of the one before, a torn one never does and is set aside; one that does not say
    // whose it is (the file being written, the temporaries of earlier versions) is its entry's
    // by the records it holds.
    void unrenamedVersionsTaken_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("comments");
        QTest::addColumn<QList<int>>("deletions");
        QTest::addColumn<int>("setAside");

        const QList<int> none;
        QTest::newRow("newer version") << QStringList {"k.entry=first", "k.entry.2.tmp=second"}
                                       << QStringList {"second"} << none << 0;
        QTest::newRow("newer version torn")
            << QStringList {"k.entry=first", "k.entry.2.tmp=torn second"} << QStringList {"first"} << none << 1;
        QTest::newRow("two newer, the last torn")
            << QStringList {"k.entry=first", "k.entry.2.tmp=second", "k.entry.3.tmp=torn third"}
            << QStringList {"second"} << none << 1;
        QTest::newRow("two newer, whole")
            << QStringList {"k.entry.3.tmp=third", "k.entry.2.tmp=second"} << QStringList {"third"} << none << 0;
        QTest::newRow("new entry") << QStringList {"k.entry=first", "n.entry.4.tmp=other"}
                                   << QStringList {"first", "other"} << none << 0;
        QTest::newRow("new entry torn") << QStringList {"n.entry.4.tmp=torn other"} << QStringList() << none << 1;
        QTest::newRow("earlier version's temporary, changed entry")
            << QStringList {"k.entry=first", "2.tmp=second"} << QStringList {"second"} << none << 0;
        QTest::newRow("earlier version's temporary, new entry")
            << QStringList {"k.entry=first", "3.tmp=other"} << QStringList {"first", "other"} << none << 0;
        QTest::newRow("earlier version's temporary, entry that names no record")
            << QStringList {"k.entry=first", "3.tmp=bare"} << QStringList {"first"} << none << 1;
        QTest::newRow("earlier version's temporary torn")
            << QStringList {"k.entry=first", "3.tmp=torn second"} << QStringList {"first"} << none << 1;
        QTest::newRow("file being written, whole")
            << QStringList {"k.entry=first", "k.entry.2.tmp=second", "write.tmp=third"} << QStringList {"third"} << none
            << 0;
        QTest::newRow("file being written, cut short")
            << QStringList {"k.entry=first", "write.tmp=torn third"} << QStringList {"first"} << none << 0;
        QTest::newRow("deletions") << QStringList {"deletions=deletions 5", "deletions.2.tmp=deletions 5,6"}
                                   << QStringList() << QList<int> {5, 6} << 0;
        QTest::newRow("deletions torn") << QStringList {"deletions=deletions 5", "deletions.2.tmp=torn deletions 5,6"}
                                        << QStringList() << QList<int> {5} << 1;
        QTest::newRow("earlier version's deletions")
            << QStringList {"deletions=deletions 5", "2.tmp=deletions 5,6"} << QStringList() << QList<int> {5, 6} << 0;
    }

    void unrenamedVersionsTaken()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, comments);
        QFETCH(QList<int>, deletions);
        QFETCH(int, setAside);
        QTemporaryDir dir;
        const QUuid uuid = QUuid::createUuid();
        leaveRun(QDir(dir.filePath(QStringLiteral("run-left"))), files, uuid);
        if (QTest::currentTestFailed())
            return;

        MessageCapture quiet;
        const Restored restored = restore(dir.path());
        QStringList found = commentsOf(restored);
        found.sort();
        QCOMPARE(found, comments);
        QCOMPARE(restored.databaseIDs, deletions);
        QCOMPARE(restored.setAside, setAside);
        // One entry under one key: the key it had, wherever its newest version was found.
        QStringList keys;
        for (const LogJournal::Kept &kept : restored.entries) {
            if (kept.entry.data(7).uuid() == uuid)
                keys << kept.key;
        }
        QCOMPARE(keys.size(), comments.filter(QRegularExpression("^(first|second|third)$")).size());
        if (!keys.isEmpty() && files.contains(QStringLiteral("k.entry=first")))
            QCOMPARE(keys.first(), QStringLiteral("k"));
        QVERIFY(!QDir(dir.filePath(QStringLiteral("run-left"))).exists());
        // Kept where the next start takes them again.
        found = commentsOf(restore(dir.path()));
        found.sort();
        QCOMPARE(found, comments);
    }

    // A file of the journal that is damaged is put aside, not taken, and the others are.
    void damagedFileSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut short") << "cut";
        QTest::newRow("a byte changed") << "byte";
        QTest::newRow("empty") << "empty";
        QTest::newRow("another file") << "other";
    }

    void damagedFileSetAside()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        QString runFolder;
        {
            LogJournal journal(dir.path());
            journal.open();
            journal.write(QStringLiteral("sound"), typed(QStringLiteral("sound")));
            journal.write(QStringLiteral("damaged"), typed(QStringLiteral("damaged")));
            QVERIFY(journal.waitWritten(10000));
            runFolder = journal.runFolder();
        }
        QFile file(QDir(runFolder).filePath(QStringLiteral("damaged.entry")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == "cut")
            bytes.chop(bytes.size() / 3);
        else if (damage == "byte")
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x20);
        else if (damage == "empty")
            bytes.clear();
        else
            bytes = "<?xml version=\"1.0\"?><log/>";
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();

        MessageCapture quiet;
        const Restored restored = restore(dir.path());
        QCOMPARE(restored.entries.size(), 1);
        QCOMPARE(restored.entries.first().entry.comments(), QStringLiteral("sound"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("unreadable"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(restored.setAside, 1);
        QCOMPARE(restored.asideFolder, dir.filePath(QStringLiteral("unreadable")));
        QVERIFY(quiet.warnings().join('\n').contains("unreadable file"));
        // For the user alone, as the journal's folder is.
        QCOMPARE(folderMode(dir.filePath(QStringLiteral("unreadable"))), 0700);
        QCOMPARE(folderMode(dir.path()), 0700);
    }

    // A sound file (its digest right) whose counts are larger than its bytes can hold: refused,
    // without an allocation of that size.
    void hugeCountsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("deletions by id") << "ids";
        QTest::newRow("deletions by UUID") << "uuids";
        QTest::newRow("an entry's marks") << "marks";
        QTest::newRow("an entry's custom marks") << "custom marks";
    }

    void hugeCountsRefused()
    {
        QFETCH(QString, file);
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_15);
        const quint32 huge = 0xffffffff;
        quint32 magic = 0x5a4c4a44; // the deletions file's
        if (file == "ids") {
            stream << huge << qint32(5);
        } else if (file == "uuids") {
            stream << quint32(0) << huge;
        } else {
            magic = 0x5a4c4a45; // an entry's
            stream << qint32(1) << QVariant(QVariantMap {{"comment", "x"}}) << qint32(-1) << qint32(7) << QString()
                   << qint32(0) << QUuid::createUuid();
            if (file == "marks")
                stream << huge;
            else
                stream << quint32(0) << huge;
        }
        QByteArray bytes;
        QDataStream framing(&bytes, QIODevice::WriteOnly);
        framing.setVersion(QDataStream::Qt_5_15);
        framing << magic << qint32(1) << payload << QCryptographicHash::hash(payload, QCryptographicHash::Md5);
        if (magic == 0x5a4c4a44) {
            QList<int> ids;
            QList<QUuid> uuids;
            QVERIFY(!LogJournal::readDeletionsFile(bytes, &ids, &uuids));
        } else {
            LogListEntry entry;
            QVERIFY(!LogJournal::readEntryFile(bytes, &entry));
        }
    }

    // The outbox file older versions wrote at the close: its entries are taken (as many as read
    // whole) and kept in the journal, and the file goes.
    void oldOutboxFileTaken_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("whole") << false << QStringList {"new one", "stored"};
        QTest::newRow("second entry cut") << true << QStringList {"new one"};
    }

    void oldOutboxFileTaken()
    {
        QFETCH(bool, damaged);
        QFETCH(QStringList, taken);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("unsent-log-entries"));
        QByteArray bytes = LogJournal::oldOutboxFile({entryOfKind("new"), entryOfKind("stored, changed")});
        if (damaged)
            bytes.chop(20);
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const QString folder = dir.filePath(QStringLiteral("journal"));
        const auto comments = [](const Restored &restored) {
            QStringList found;
            for (const LogJournal::Kept &kept : restored.entries)
                found << kept.entry.comments();
            found.sort();
            return found;
        };
        {
            MessageCapture quiet;
            QCOMPARE(comments(restore(folder, nullptr, old)), taken);
        }
        QVERIFY(!QFile::exists(old));
        // Kept in the journal now: the start after takes them from there.
        QCOMPARE(comments(restore(folder)), taken);
    }

    // A disk that refuses the writes (here the kernel's full device): the failure is told at once,
    // the writes are tried again, and once there is room nothing of what was handed over is lost.
    void fullDiskToldAndRetried()
    {
        QTemporaryDir dir;
        std::unique_ptr<LogJournal> journal;
        restore(dir.path(), &journal);
        journal->setRetryInterval(50);
        QSignalSpy told(journal.get(), &LogJournal::failureChanged);
        FullDisk full(journal->runFolder());
        QVERIFY(full.made);

        MessageCapture quiet;
        journal->write(QStringLiteral("a"), typed(QStringLiteral("typed on a full disk")));
        QVERIFY(told.wait(10000));
        QCOMPARE(told.first().first().toString(), qt_error_string(ENOSPC));
        QCOMPARE(journal->failure(), qt_error_string(ENOSPC));
        journal->write(QStringLiteral("b"), typed(QStringLiteral("and another")));
        QVERIFY(!journal->waitWritten(200));

        full.space();
        QTRY_COMPARE_WITH_TIMEOUT(told.last().first().toString(), QString(), 10000);
        QVERIFY(journal->waitWritten(10000));
        QVERIFY(journal->failure().isEmpty());
        journal.reset();
        QCOMPARE(restore(dir.path()).entries.size(), 2);
    }

    // A data folder too full for the words in the run's lock: the lock is the flock, and the
    // journal opens all the same; what the disk then does not take is said as it is (no space),
    // not as a lock it could not take.
    void lockWithoutRoomForItsWords()
    {
        QTemporaryDir dir;
        std::unique_ptr<LogJournal> journal;
        restore(dir.path(), &journal, {},
            [](const QString &step, const QString &) { return step == QLatin1String("lock") ? ENOSPC : 0; });
        QVERIFY(!journal->runFolder().isEmpty());
        QVERIFY(journal->failure().isEmpty());
        QSignalSpy told(journal.get(), &LogJournal::failureChanged);
        journal->setRetryInterval(50);
        FullDisk full(journal->runFolder());
        QVERIFY(full.made);
        MessageCapture quiet;
        journal->write(QStringLiteral("a"), typed(QStringLiteral("typed on a full disk")));
        QVERIFY(told.wait(10000));
        QCOMPARE(journal->failure(), qt_error_string(ENOSPC));
        full.space();
        QVERIFY(journal->waitWritten(10000));
        // A run that still holds its lock is not taken over.
        QVERIFY(restore(dir.path()).entries.isEmpty());
    }

    // A journal folder that takes no new folder (read-only, say): the failure is told once while
    // it stays the same and once more when it changes, however often the writes are tried, and
    // every try makes the run's one folder again, not a new one each time.
    void refusedFolderToldOnce()
    {
        QTemporaryDir dir;
        std::mutex mutex;
        int error = EACCES;
        QStringList tried;
        LogJournal journal(dir.path());
        journal.setRetryInterval(20);
        journal.setFault([&](const QString &step, const QString &name) {
            std::lock_guard<std::mutex> guard(mutex);
            if (step != QLatin1String("make"))
                return 0;
            tried << name;
            return error;
        });
        const auto triesSoFar = [&] {
            std::lock_guard<std::mutex> guard(mutex);
            return tried.size();
        };
        MessageCapture capture;
        journal.open();
        journal.write(QStringLiteral("a"), typed(QStringLiteral("typed while the folder refuses")));
        QTRY_VERIFY_WITH_TIMEOUT(triesSoFar() >= 8, 20000);
        const auto told = [&capture](int code) {
            return capture.warnings(QStringLiteral("zuredi.model.logging")).filter(qt_error_string(code)).size();
        };
        QCOMPARE(told(EACCES), 2); // the folder, and the entries it cannot keep
        {
            std::lock_guard<std::mutex> guard(mutex);
            error = ENOSPC;
        }
        const int before = triesSoFar();
        QTRY_VERIFY_WITH_TIMEOUT(triesSoFar() >= before + 8, 20000);
        QCOMPARE(told(EACCES), 2);
        QCOMPARE(told(ENOSPC), 2);
        {
            std::lock_guard<std::mutex> guard(mutex);
            const int tries = tried.size();
            QCOMPARE(tried.removeDuplicates(), tries - 1);
            QVERIFY(tried.first().startsWith(QLatin1String("run-")));
            error = 0;
        }
        QVERIFY(journal.waitWritten(10000));
        QCOMPARE(journal.runFolder(), dir.filePath(tried.first()));
    }

    // A batch whose write or sync fails while a later one already took the same key (a newer
    // version, the entry's removal, the deletions emptied) is not put back over what the later
    // one wrote.
    void failureNotPutBackOverNewer_data()
    {
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("kept");
        const QStringList newer {"beside", "held", "newer"};
        QTest::newRow("newer version, sync fails") << "newer"
                                                   << "sync" << newer;
        QTest::newRow("newer version, write fails") << "newer"
                                                    << "write" << newer;
        QTest::newRow("removal, sync fails") << "removal"
                                             << "sync" << QStringList {"beside", "held"};
        QTest::newRow("deletions emptied, sync fails") << "deletions"
                                                       << "sync" << QStringList {"beside", "held"};
        QTest::newRow("deletions emptied, write fails") << "deletions"
                                                        << "write" << QStringList {"beside", "held"};
    }

    void failureNotPutBackOverNewer()
    {
        QFETCH(QString, later);
        QFETCH(QString, step);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        std::unique_ptr<LogJournal> journal;
        restore(dir.path(), &journal);
        journal->setRetryInterval(50);
        const QString name = later == "deletions" ? QStringLiteral("deletions") : QStringLiteral("a.entry");
        // The sync of an earlier batch waits until the later one is taken: the older version's
        // failure comes back only then, its step failing once.
        QSemaphore holding;
        QSemaphore olderTaken;
        QSemaphore laterTaken;
        std::atomic<bool> held {false};
        std::atomic<bool> olderWritten {false};
        std::atomic<bool> failed {false};
        journal->setFault([&](const QString &at, const QString &file) {
            const bool write = at == QLatin1String("write");
            if (file == QLatin1String("z.entry") && !write && !held.exchange(true)) {
                holding.release();
                laterTaken.tryAcquire(1, 10000);
            }
            if (file == QLatin1String("b.entry") && write)
                laterTaken.release();
            if (file == name && write && !olderWritten.exchange(true))
                olderTaken.release();
            return file == name && at == step && !failed.exchange(true) ? EIO : 0;
        });

        MessageCapture quiet;
        journal->write(QStringLiteral("z"), typed(QStringLiteral("held")));
        QVERIFY(holding.tryAcquire(1, 10000));
        if (later == "deletions")
            journal->writeDeletions({5}, {});
        else
            journal->write(QStringLiteral("a"), typed(QStringLiteral("older")));
        QVERIFY(olderTaken.tryAcquire(1, 10000));
        if (later == "newer")
            journal->write(QStringLiteral("a"), typed(QStringLiteral("newer")));
        else if (later == "removal")
            journal->remove(QStringLiteral("a"));
        else
            journal->writeDeletions({}, {});
        journal->write(QStringLiteral("b"), typed(QStringLiteral("beside")));
        QVERIFY(journal->waitWritten(10000));
        QVERIFY(failed);
        QTRY_VERIFY(journal->failure().isEmpty());
        journal->setFault({});
        journal.reset();

        const Restored restored = restore(dir.path());
        QStringList comments = commentsOf(restored);
        comments.sort();
        QCOMPARE(comments, kept);
        QCOMPARE(restored.databaseIDs, QList<int>());
    }

    // A new version takes the place of the one before only once it is synced: while it is being
    // synced the one before is in place, and a sync that fails leaves that one whole.
    void updateSyncedBeforeItReplaces_data()
    {
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<QString>("restored");
        QTest::newRow("synced") << false << "second";
        QTest::newRow("sync fails") << true << "first";
    }

    void updateSyncedBeforeItReplaces()
    {
        QFETCH(bool, syncFails);
        QFETCH(QString, restored);
        QTemporaryDir dir;
        std::unique_ptr<LogJournal> journal;
        restore(dir.path(), &journal);
        journal->write(QStringLiteral("a"), typed(QStringLiteral("first")));
        QVERIFY(journal->waitWritten(10000));
        const QString runFolder = journal->runFolder();

        QMutex seenMutex;
        QStringList seen;
        journal->setFault([&](const QString &step, const QString &file) {
            if (step != QLatin1String("sync") || file != QLatin1String("a.entry"))
                return 0;
            QMutexLocker lock(&seenMutex);
            seen << filesIn(runFolder).keys();
            return syncFails ? EIO : 0;
        });
        MessageCapture quiet;
        journal->write(QStringLiteral("a"), typed(QStringLiteral("second")));
        QCOMPARE(journal->waitWritten(syncFails ? 300 : 10000), !syncFails);
        // The close tries once more, and fails the same way.
        journal.reset();
        {
            QMutexLocker lock(&seenMutex);
            QVERIFY(!seen.isEmpty());
            QCOMPARE(seen.first(), QStringLiteral("first"));
        }
        QCOMPARE(commentsOf(restore(dir.path())), QStringList {restored});
    }

    // An ended run's deletions stay in its folder until this run has its own copy of them: a
    // copy that cannot be written leaves them for the next start.
    void endedRunsDeletionsKeptUntilCopied()
    {
        QTemporaryDir dir;
        const QUuid uuid = QUuid::createUuid();
        {
            LogJournal journal(dir.path());
            journal.open();
            journal.writeDeletions({5, 6}, {uuid});
            QVERIFY(journal.waitWritten(10000));
        }
        {
            MessageCapture quiet;
            const Restored refused = restore(dir.path(), nullptr, {}, refusing(QStringLiteral("deletions")));
            QCOMPARE(refused.databaseIDs, QList<int>({5, 6}));
        }
        const Restored restored = restore(dir.path());
        QCOMPARE(restored.databaseIDs, QList<int>({5, 6}));
        QCOMPARE(restored.uuids, QList<QUuid>({uuid}));
    }

    // The entries of an old outbox file are taken all together or not at all: one that cannot be
    // written leaves the file for the next start, which takes each entry once.
    void oldOutboxNotTakenTwice()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("unsent-log-entries"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(LogJournal::oldOutboxFile({entryOfKind("new"), entryOfKind("stored, changed")}));
        file.close();
        const QString folder = dir.filePath(QStringLiteral("journal"));
        int writes = 0;
        const LogJournal::Fault secondRefused = [&writes](const QString &step, const QString &) {
            return step == QLatin1String("write") && ++writes == 2 ? ENOSPC : 0;
        };
        {
            MessageCapture quiet;
            QCOMPARE(restore(folder, nullptr, old, secondRefused).entries.size(), 0);
        }
        QVERIFY(QFile::exists(old));
        MessageCapture quiet;
        QStringList comments = commentsOf(restore(folder, nullptr, old));
        comments.sort();
        QCOMPARE(comments, QStringList({"new one", "stored"}));
        QVERIFY(!QFile::exists(old));
        QCOMPARE(restore(folder).entries.size(), 2);
    }

    // A FIFO where the start reads a file (the outbox of older versions, an ended run's lock or
    // deletions) is neither waited on nor read: the start restores what there is, and the FIFO
    // is left, or set aside as a file that does not read.
    void fifoNotWaitedOn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("old outbox file") << "outbox";
        QTest::newRow("an ended run's lock") << "lock";
        QTest::newRow("an ended run's deletions") << "deletions";
    }

    void fifoNotWaitedOn()
    {
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        const QDir run(QDir(folder).filePath(QStringLiteral("run-ended")));
        leaveRun(run, {QStringLiteral("k.entry=left")}, QUuid::createUuid());
        const QString old = dir.filePath(QStringLiteral("unsent-log-entries"));
        const QString at = where == "outbox" ? old : run.filePath(where);
        // Nobody holds the lock's FIFO, so that an open of it waits; the others are held with
        // bytes waiting, so that a read takes some.
        TestFifo fifo(at, where == "lock" ? TestFifo::Left : TestFifo::Held);
        QVERIFY(fifo.made());

        MessageCapture quiet;
        const Restored restored = restore(folder, nullptr, where == "outbox" ? old : QString());
        QVERIFY(restored.came);
        QCOMPARE(commentsOf(restored), QStringList {"left"});
        if (where == "outbox") {
            QVERIFY(QFileInfo(old).exists());
            QVERIFY2(quiet.warnings().join('\n').contains("not a regular file"), qPrintable(quiet.all().join('\n')));
        }
        if (where != "lock")
            QVERIFY2(fifo.untouched(), "the FIFO was read");
    }

    // A run that crashed while it had the PID this start has (as in a container, where a program
    // started again often gets the same one): its lock names a living process, ours, but nobody
    // holds it, and its entries are taken.
    void crashedRunWithOurPidTaken()
    {
        QTemporaryDir dir;
        const QDir run(dir.filePath(QStringLiteral("run-crashed")));
        QVERIFY(run.mkpath(QStringLiteral(".")));
        QFile entry(run.filePath(QStringLiteral("k.entry")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(LogJournal::entryFile(typed(QStringLiteral("left by our PID"))));
        entry.close();
        // The words of a lock this program takes, left behind as a crash leaves them.
        QByteArray words;
        {
            QLockFile ours(dir.filePath(QStringLiteral("ours")));
            QVERIFY(ours.tryLock(0));
            QFile lock(dir.filePath(QStringLiteral("ours")));
            QVERIFY(lock.open(QIODevice::ReadOnly));
            words = lock.readAll();
        }
        QVERIFY(words.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        QFile left(run.filePath(QStringLiteral("lock")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(words);
        left.close();

        const Restored restored = restore(dir.path());
        QCOMPARE(commentsOf(restored), QStringList {"left by our PID"});
        QVERIFY(!run.exists());
    }

    // The model keeps each entry from the moment it is made, with every change the table shows,
    // and drops it once the service has it.
    void entryKeptFromTheStart()
    {
        QTemporaryDir dir;
        QSemaphore gate;
        const auto provider = std::make_shared<MemoryLogProvider>();
        provider->onWorker = true;
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        const QString runFolder = model->impl()->journal()->runFolder();

        provider->gate = &gate;
        const int id = model->addEntry(typed(QStringLiteral("typed")), -1);
        QTRY_VERIFY(filesIn(runFolder).contains("typed"));
        QVERIFY(!filesIn(runFolder).value("typed").data(7).uuid().isNull());
        QVERIFY(model->setData(model->indexForEntry(id, Logging::ColumnComment), "and more", Qt::EditRole));
        QTRY_VERIFY(filesIn(runFolder).contains("and more"));
        QCOMPARE(filesIn(runFolder).size(), 1);

        gate.release(100);
        QVERIFY(flushed(*model));
        QTRY_VERIFY(filesIn(runFolder).isEmpty());
        QCOMPARE(provider->stored.size(), 1);
        provider->gate = nullptr;
        model.reset();
        QCOMPARE(runFolders(dir.filePath(QStringLiteral("journal"))), QStringList());
    }

    // The program closed while the disk holds the sync of an entry just typed: the close waits
    // for the disk only so long, and the next start sends the entry.
    void modelCloseWhileTheDiskIsBehind()
    {
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(ModelHeldArgument), dir.path()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        const auto provider = std::make_shared<MemoryLogProvider>();
        provider->onWorker = true;
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        QVERIFY(flushed(*model));
        QCOMPARE(provider->stored.size(), 1);
        QCOMPARE(provider->stored.first().comment(), QStringLiteral("typed before the close"));
        QCOMPARE(model->unsent().count, 0);
    }

    // What a close leaves unsent (a service out of reach) the next start sends, once: new
    // entries, changes of stored ones, ganged ones and deletions.
    void nextStartSendsWhatWasLeft_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("new entry") << "new" << QStringList {"add 7"};
        QTest::newRow("change of a stored one") << "change" << QStringList {"update 100"};
        QTest::newRow("ganged rename") << "ganged" << QStringList {"update 100", "update 101"};
        QTest::newRow("deletion") << "deletion" << QStringList {"delete 100"};
    }

    void nextStartSendsWhatWasLeft()
    {
        QFETCH(QString, left);
        QFETCH(QStringList, calls);
        QTemporaryDir dir;
        const auto provider = std::make_shared<MemoryLogProvider>();
        provider->onWorker = true;
        {
            MessageCapture quiet;
            auto model = started(dir.path(), provider);
            if (left == "ganged") {
                Qorm::SequencePtr ganged(new Qorm::Sequence(QList<int> {7, 9}, Qorm::Sequence::SEQUENCE_LOGGING));
                model->setSequences({ganged});
            }
            QVERIFY(flushed(*model));
            const int id = model->addEntry(typed(QStringLiteral("left")), -1);
            if (left != "new")
                QVERIFY(flushed(*model));
            // The service out of reach from now on, to the end of the run.
            for (int i = 0; i < 20; ++i)
                provider->script << MemoryLogProvider::Failure::Unreachable;
            if (left == "change")
                QVERIFY(model->setData(model->indexForEntry(id, Logging::ColumnRating), 2, Qt::EditRole));
            else if (left == "ganged")
                QVERIFY(model->setData(model->indexForEntry(id, Logging::ColumnName), "renamed", Qt::EditRole));
            else if (left == "deletion")
                QVERIFY(model->removeEntry(id));
            QVERIFY(flushed(*model));
            QVERIFY(model->unsent().count > 0);
        }
        provider->script.clear();
        provider->takeCalls();

        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        QVERIFY(flushed(*model));
        QStringList made = provider->takeCalls();
        made.removeAll(QStringLiteral("entries 7"));
        made.removeAll(QStringLiteral("entries 9"));
        QCOMPARE(made, calls);
        QCOMPARE(model->unsent().count, 0);
        QVERIFY(flushed(*model));
        QCOMPARE(provider->takeCalls(), QStringList());
        if (left == "new")
            QCOMPARE(provider->stored.size(), 1);
        if (left == "deletion")
            QVERIFY(provider->stored.isEmpty());
    }

    // A create whose answer never came back (the program closed while it was out, the service
    // silent, or a time-out) is found by the record's UUID before it is sent again: the service
    // holds exactly one record for the entry, whatever the timing of close, answer and restart.
    void lostAnswerNotStoredTwice_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<int>("posts");

        QTest::newRow("answered after the close") << "held" << 1;
        QTest::newRow("never reached the service") << "silent" << 2;
        QTest::newRow("answered after a time-out") << "timeout" << 1;
    }

    void lostAnswerNotStoredTwice()
    {
        QFETCH(QString, loss);
        QFETCH(int, posts);
        const QString comment = QStringLiteral("typed once");
        QTemporaryDir dir;
        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        {
            auto model = started(dir.path(), provider);
            QVERIFY(flushed(*model));
            model->addEntry(typed(comment), -1);
            if (loss == "timeout") {
                // Stored at once, answered after the client gave up.
                standIn.client->setTimeout(1);
                standIn.service.setReplyDelay(1500);
                QVERIFY(flushed(*model));
                QCOMPARE(standIn.stored(comment), 1);
                QCOMPARE(model->unsent().count, 1);
                standIn.service.setReplyDelay(0);
                standIn.client->setTimeout(60);
                // The next flush of the same run finds it.
                QVERIFY(flushed(*model));
            } else {
                if (loss == "held")
                    standIn.service.holdNext("POST", "/log_entries");
                else
                    standIn.service.setSilent(true);
                model->impl()->onTimeout();
                QTRY_COMPARE(standIn.sent("POST", "/log_entries").size(), 1);
                model.reset();
                // The close did not wait for the answer.
                if (loss == "held")
                    QVERIFY(standIn.service.heldWaiting());
                standIn.service.releaseHeld();
                standIn.service.setSilent(false);
                QTRY_COMPARE(standIn.stored(comment), loss == "held" ? 1 : 0);
            }
        }
        if (loss != "timeout") {
            auto model = started(dir.path(), provider);
            QVERIFY(journalOpened(*model));
            QVERIFY(flushed(*model));
            QCOMPARE(model->unsent().count, 0);
            QTRY_COMPARE(model->rowCount(), 1);
        }
        QCOMPARE(standIn.stored(comment), 1);
        QCOMPARE(standIn.sent("POST", "/log_entries").size(), posts);
        QVERIFY(
            !standIn.sent("GET", "/log_entries/").filter(QRegularExpression("^/log_entries/[0-9a-f-]{36}$")).isEmpty());
    }

    // An entry deleted while its create was out, and the program closed before the answer: the
    // next start deletes what the create stored, by the record's UUID.
    void deletedWhileItsCreateWasOut()
    {
        QTemporaryDir dir;
        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        {
            auto model = started(dir.path(), provider);
            QVERIFY(flushed(*model));
            const int id = model->addEntry(typed(QStringLiteral("taken back")), -1);
            standIn.service.holdNext("POST", "/log_entries");
            model->impl()->onTimeout();
            QTRY_VERIFY(standIn.service.heldWaiting());
            QVERIFY(model->removeEntry(id));
            model.reset();
            standIn.service.releaseHeld();
            QTRY_COMPARE(standIn.stored(QStringLiteral("taken back")), 1);
        }
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        QVERIFY(flushed(*model));
        QCOMPARE(standIn.stored(QStringLiteral("taken back")), 0);
        QCOMPARE(standIn.sent("DELETE", "/log_entries/").size(), 1);
        QCOMPARE(model->unsent().count, 0);
    }

    // The requests of a typed entry with its picture: the record, then the picture; no read-back.
    // A change made while the create is out is sent after it with only what changed (no second
    // upload of the picture).
    void requestsPerEntry_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("typed at once") << false << QStringList {"POST /log_entries", "POST /thumbnail/log_entry/1"};
        QTest::newRow("changed while its create was out")
            << true << QStringList {"POST /log_entries", "POST /thumbnail/log_entry/1", "PUT /log_entries/1"};
    }

    void requestsPerEntry()
    {
        QFETCH(bool, changedMeanwhile);
        QFETCH(QStringList, requests);
        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        const auto shown = started(QString(), provider);
        LoggingModel &model = *shown;
        QVERIFY(flushed(model));
        const int id = model.addEntry(typed(QStringLiteral("typed")), -1);
        QVERIFY(model.setData(model.indexForEntry(id, Logging::ColumnThumb), picture(Qt::green), Qt::EditRole));
        standIn.service.server().clearRequests();
        if (changedMeanwhile) {
            standIn.service.holdNext("POST", "/log_entries");
            model.impl()->onTimeout();
            QTRY_VERIFY(standIn.service.heldWaiting());
            QVERIFY(model.setData(model.indexForEntry(id, Logging::ColumnComment), "said later", Qt::EditRole));
            standIn.service.releaseHeld();
        }
        QVERIFY(flushed(model));
        QVERIFY(flushed(model));
        QStringList made;
        for (const TestHttp::Request &request : standIn.service.server().requests())
            made << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        QCOMPARE(made, requests);
        const QVariantMap stored = standIn.service.record("log_entries", 1);
        QCOMPARE(stored.value("comment").toString(), changedMeanwhile ? "said later" : "typed");
        QVERIFY(!stored.value("thumbnail").toString().isEmpty());
        if (changedMeanwhile) {
            const QVariantMap body = JSON::JSONToVariant(standIn.service.server().requests().last().body).toMap();
            QVERIFY2(!body.contains("thumbnail") && !body.contains("in_time") && !body.contains("name"),
                qPrintable(QStringList(body.keys()).join(',')));
            QCOMPARE(body.value("comment").toString(), QStringLiteral("said later"));
        }
        QVERIFY(!model.entry(id)->needsUpdate());
        model.setLogDataProviderInterface(nullptr);
    }

    // What the window is told while entries wait, and that it clears once they are stored.
    void unsentTold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("detail");

        QTest::newRow("slow") << "slow" << int(LoggingModel::Unsent::Slow) << QString();
        QTest::newRow("unavailable") << "503" << int(LoggingModel::Unsent::Unreachable) << "HTTP 503";
        QTest::newRow("refused") << "400" << int(LoggingModel::Unsent::Refused) << "HTTP 400";
        QTest::newRow("connection refused")
            << "closed" << int(LoggingModel::Unsent::Unreachable) << qt_error_string(ECONNREFUSED);
    }

    void unsentTold()
    {
        QFETCH(QString, fault);
        QFETCH(int, reason);
        QFETCH(QString, detail);
        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        const auto shown = started(QString(), provider);
        LoggingModel &model = *shown;
        model.impl()->slowAfter = 50;
        QVERIFY(flushed(model));
        QSignalSpy changed(&model, &LoggingModel::unsentChanged);

        model.addEntry(typed(QStringLiteral("waits")), -1);
        QTRY_COMPARE(model.unsent().count, 1);
        QCOMPARE(model.unsent().reason, LoggingModel::Unsent::Sending);
        QVERIFY(!model.unsent().worthTelling());
        if (fault == "slow")
            standIn.service.holdNext("POST", "/log_entries");
        else if (fault == "closed")
            standIn.service.server().setRefusing(true);
        else
            standIn.service.failNext("POST", "/log_entries", fault.toInt());
        model.impl()->onTimeout();
        QTRY_COMPARE(int(model.unsent().reason), reason);
        QVERIFY(model.unsent().worthTelling());
        QCOMPARE(model.unsent().count, 1);
        QVERIFY2(model.unsent().detail.contains(detail), qPrintable(model.unsent().detail));
        QVERIFY(changed.count() >= 2);

        standIn.service.releaseHeld();
        standIn.service.server().setRefusing(false);
        QVERIFY(flushed(model));
        QTRY_COMPARE(model.unsent().count, 0);
        QCOMPARE(model.unsent().reason, LoggingModel::Unsent::None);
        QVERIFY(!model.unsent().worthTelling());
        QCOMPARE(standIn.stored(QStringLiteral("waits")), 1);
        model.setLogDataProviderInterface(nullptr);
    }

    // A journal that cannot write is told at once; the entry still goes to the service, and once
    // there is room what is unsent is kept again.
    void journalFailureTold()
    {
        QTemporaryDir dir;
        QSemaphore gate;
        const auto provider = std::make_shared<MemoryLogProvider>();
        provider->onWorker = true;
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        model->impl()->journal()->setRetryInterval(50);
        const QString runFolder = model->impl()->journal()->runFolder();
        FullDisk full(runFolder);
        QVERIFY(full.made);

        MessageCapture quiet;
        provider->gate = &gate;
        model->addEntry(typed(QStringLiteral("on a full disk")), -1);
        QTRY_COMPARE(model->unsent().notKept, qt_error_string(ENOSPC));
        QVERIFY(!model->unsent().kept);
        QVERIFY(model->unsent().worthTelling());

        full.space();
        QTRY_VERIFY(model->unsent().notKept.isEmpty());
        QVERIFY(model->unsent().kept);
        QVERIFY(filesIn(runFolder).contains("on a full disk"));
        gate.release(100);
        QVERIFY(flushed(*model));
        QTRY_COMPARE(model->unsent().count, 0);
        QCOMPARE(provider->stored.size(), 1);
        provider->gate = nullptr;
    }

    // While the disk refuses the journal's writes, what it kept before still counts as kept:
    // entries on it as they are, one there only as it was before its latest change, and one new
    // since, which is on it not at all. Once there is room all of them are kept as they are.
    void whatTheDiskKeptIsCounted()
    {
        QTemporaryDir dir;
        const auto provider = std::make_shared<MemoryLogProvider>();
        for (int i = 0; i < 1000; ++i)
            provider->script << MemoryLogProvider::Failure::Unreachable;
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        model->impl()->journal()->setRetryInterval(50);
        const QString runFolder = model->impl()->journal()->runFolder();
        MessageCapture quiet;
        int changed = -1;
        for (const char *comment : {"kept one", "kept two", "changed"}) {
            const int id = model->addEntry(typed(QLatin1String(comment)), -1);
            if (qstrcmp(comment, "changed") == 0)
                changed = id;
        }
        QTRY_COMPARE(filesIn(runFolder).size(), 3);
        QTRY_COMPARE(model->unsent().count, 3);
        QVERIFY(model->unsent().kept);

        FullDisk full(runFolder);
        QVERIFY(full.made);
        QVERIFY(model->setData(
            model->indexForEntry(changed, Logging::ColumnComment), QStringLiteral("changed again"), Qt::EditRole));
        model->addEntry(typed(QStringLiteral("new on a full disk")), -1);
        QTRY_COMPARE(model->unsent().notKept, qt_error_string(ENOSPC));
        QTRY_COMPARE(model->unsent().count, 4);
        const LoggingModel::Unsent unsent = model->unsent();
        QVERIFY(!unsent.kept);
        QCOMPARE(unsent.keptWhole, 2);
        QCOMPARE(unsent.keptEarlier, 1);
        // What the next start would find.
        QCOMPARE(filesIn(runFolder).keys(), (QStringList {"changed", "kept one", "kept two"}));

        full.space();
        QTRY_VERIFY(model->unsent().notKept.isEmpty());
        QVERIFY(model->unsent().kept);
        QTRY_COMPARE(
            filesIn(runFolder).keys(), (QStringList {"changed again", "kept one", "kept two", "new on a full disk"}));
        provider->script.clear();
    }

    // What a close leaves is sent at the next start in the order it was typed, also for
    // entries at one in point.
    void nextStartSendsInTypedOrder()
    {
        QTemporaryDir dir;
        const auto provider = std::make_shared<MemoryLogProvider>();
        provider->onWorker = true;
        QStringList typedNames;
        {
            MessageCapture quiet;
            auto model = started(dir.path(), provider);
            QVERIFY(flushed(*model));
            for (int i = 0; i < 50; ++i)
                provider->script << MemoryLogProvider::Failure::Unreachable;
            for (int i = 1; i <= 20; ++i) {
                typedNames << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
                model->addEntry(LogListEntry(QList<int> {7}, QImage(), typedNames.last(), tc("10:01:00:00"),
                                    tc("10:02:00:00"), QString(), 3),
                    -1);
            }
            QVERIFY(flushed(*model));
            QCOMPARE(model->unsent().count, 20);
        }
        provider->script.clear();
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        QVERIFY(flushed(*model));
        QStringList sent;
        for (const Qorm::LogEntryData &record : qAsConst(provider->stored))
            sent << record.name();
        QCOMPARE(sent, typedNames);
    }

    // Files of the journal that cannot be read are told to the window, with where they are;
    // deletions still to send are counted apart.
    void setAsideAndDeletionsTold()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("journal"));
        QString runFolder;
        {
            LogJournal journal(folder);
            journal.open();
            journal.write(LogJournal::newKey(), typed(QStringLiteral("sound")));
            journal.write(LogJournal::newKey(), typed(QStringLiteral("damaged")));
            journal.writeDeletions({100}, {});
            QVERIFY(journal.waitWritten(10000));
            runFolder = journal.runFolder();
        }
        for (const QString &name : QDir(runFolder).entryList({QStringLiteral("*.entry")}, QDir::Files)) {
            QFile file(QDir(runFolder).filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            LogListEntry entry;
            if (LogJournal::readEntryFile(file.readAll(), &entry) && entry.comments() == QLatin1String("damaged"))
                file.resize(10);
        }
        MessageCapture quiet;
        const auto provider = std::make_shared<MemoryLogProvider>();
        for (int i = 0; i < 20; ++i)
            provider->script << MemoryLogProvider::Failure::Unreachable;
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        QTRY_COMPARE(model->unsent().setAside, 1);
        QCOMPARE(model->unsent().setAsideFolder, QDir(folder).filePath(QStringLiteral("unreadable")));
        QTRY_COMPARE(model->unsent().count, 2);
        QCOMPARE(model->unsent().deletions, 1);
        model->setLogDataProviderInterface(nullptr);
    }

    // The look-up before a create is sent again: a record stored already is taken (and the
    // picture it is still waiting for sent), one the service does not have is created, and an
    // answer that names no record is no answer: the look-up is tried again, nothing is created.
    void lookUpBeforeCreatingAgain_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QStringList>("posts");
        QTest::addColumn<int>("unsent");

        const QStringList picture {"POST /thumbnail/log_entry/1"};
        QTest::newRow("stored, picture never came") << "stored" << picture << 0;
        QTest::newRow("stored, picture pending") << "pending" << picture << 0;
        QTest::newRow("stored with its picture") << "picture" << QStringList() << 0;
        QTest::newRow("not stored") << "none" << QStringList {"POST /log_entries", "POST /thumbnail/log_entry/1"} << 0;
        QTest::newRow("answer of null") << "null" << QStringList() << 1;
        QTest::newRow("answer of a text") << "text" << QStringList() << 1;
        QTest::newRow("answer of 0") << "zero" << QStringList() << 1;
    }

    void lookUpBeforeCreatingAgain()
    {
        QFETCH(QString, service);
        QFETCH(QStringList, posts);
        QFETCH(int, unsent);
        QTemporaryDir dir;
        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        // An entry whose create was out when its run ended.
        const QUuid uuid = QUuid::createUuid();
        LogListEntry entry = typed(QStringLiteral("typed once"));
        entry.data(7).setUuid(uuid);
        entry.setThumbnail(picture(Qt::red));
        {
            LogJournal journal(dir.filePath(QStringLiteral("journal")));
            journal.open();
            journal.write(LogJournal::newKey(), entry);
            QVERIFY(journal.waitWritten(10000));
        }
        const QString stripped = uuid.toString(QUuid::WithoutBraces);
        if (service == "stored" || service == "pending" || service == "picture") {
            QVariantMap record {{"log_entry_uuid", stripped}, {"capture_id", 7}, {"comment", "typed once"}};
            if (service == "pending")
                record.insert("thumbnail", Qorm::PendingThumbnailID);
            else if (service == "picture")
                record.insert("thumbnail", "stored-picture");
            standIn.service.put("log_entries", 1, record);
        }
        const QMap<QString, TestMetadata::OddReply> odd {{"null", TestMetadata::OddReply::JsonNull},
            {"text", TestMetadata::OddReply::Text}, {"zero", TestMetadata::OddReply::BareZero}};
        if (odd.contains(service))
            standIn.service.server().route("GET", "/log_entries/*", TestMetadata::oddReply(odd.value(service)));

        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        auto model = started(dir.path(), provider);
        QVERIFY(journalOpened(*model));
        QVERIFY(flushed(*model));
        QVERIFY(flushed(*model));
        QVERIFY(!standIn.sent("GET", "/log_entries/" + stripped).isEmpty());
        QStringList made;
        for (const TestHttp::Request &request : standIn.service.server().requests()) {
            if (request.method == "POST")
                made << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        }
        QCOMPARE(made, posts);
        QCOMPARE(model->unsent().count, unsent);
        if (unsent == 0) {
            QCOMPARE(standIn.stored(QStringLiteral("typed once")), 1);
            QVERIFY(!standIn.service.record("log_entries", 1).value("thumbnail").toString().isEmpty());
        } else {
            QCOMPARE(model->unsent().reason, LoggingModel::Unsent::Unreachable);
        }
        model->setLogDataProviderInterface(nullptr);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], CrashArgument) == 0)
        return journalThenCrash(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], HeldArgument) == 0)
        return journalHeldThenEnd(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ModelHeldArgument) == 0)
        return modelHeldThenClose(argc, argv);
    QGuiApplication application(argc, argv);
    TestLoggingJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loggingjournal.moc"
