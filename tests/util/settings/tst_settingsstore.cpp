#include "SettingsTestSupport.h"
#include "TestFifo.h"
#include "util/settings/SettingsStore.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds the writes of a store at the disk: the first `allowed` go through, each later one waits
// in its sync until allowed; the latch lets every write go when it ends.
class HeldDisk
{
public:
    ~HeldDisk() { allow(1 << 30); }

    SettingsStore::Sync sync()
    {
        return [this](const std::function<void()> &write) {
            std::unique_lock<std::mutex> guard(m_lock);
            const int number = ++m_started;
            m_change.notify_all();
            m_change.wait(guard, [&] { return number <= m_allowed; });
            guard.unlock();
            write();
        };
    }
    void allow(int writes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_allowed = writes;
        m_change.notify_all();
    }
    int started()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_started;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_change;
    int m_started = 0;
    int m_allowed = 0;
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the folder holds beside the file under names that begin with the file's (its lock file
// aside): a write's temporaries, files moved aside.
QStringList besideTheFile(const QString &file)
{
    const QFileInfo info(file);
    QStringList names = QDir(info.absolutePath())
                            .entryList({info.fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::System);
    names.removeAll(info.fileName() + QStringLiteral(".lock"));
    return names;
}

// Whether a reader waits in its open of the FIFO: a writer's open that does not wait finds one.
// That open lets the reader go on, to the FIFO's end.
bool readerWaitsOn(const QString &fifo)
{
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void valuesKeepTheirTypeInANewProcess_data();
    void valuesKeepTheirTypeInANewProcess();
    void fileIsReadableByItsOwnerOnly();
    void keysRemoveAndClear();
    void absentKeyIsInvalid();
    void linesEndWhereQSettingsEndsThem_data();
    void linesEndWhereQSettingsEndsThem();
    void unreadableText_data();
    void unreadableText();
    void typedValuesAreWalkedFirst_data();
    void typedValuesAreWalkedFirst();
    void valuesWrittenByQSettingsPass();
    void plainSecretsAreMarkedAtTheNextSave_data();
    void plainSecretsAreMarkedAtTheNextSave();
    void writesLeaveTheCallerAlone();
    void storeLeavingAHeldWriteFreesWhatItLeft();
    void changesDuringAWriteAreWrittenInOrder();
    void changesOfAHoldReachTheDiskTogether_data();
    void changesOfAHoldReachTheDiskTogether();
    void twoProcessesReadEachOthersChanges();
    void killedWriterLeavesAWholeFile();
    void refusedWriteIsToldAndTriedAgain();
    void lastingWriteCountsAsUnwritten();
    void writtenAsQSettingsWritesIt_data();
    void writtenAsQSettingsWritesIt();
    void failedStepKeepsTheOldFile_data();
    void failedStepKeepsTheOldFile();
    void writePastTheFileSizeLimitKeepsTheOldFile_data();
    void writePastTheFileSizeLimitKeepsTheOldFile();
    void heldWriteLeavesNoTemporary();
    void fifoPutAtAFileReadIsNeverOpened_data();
    void fifoPutAtAFileReadIsNeverOpened();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath("store/test.conf");
}

void TestSettingsStore::valuesKeepTheirTypeInANewProcess_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty list") << QVariant(QStringList());
    QTest::newRow("one-item list") << QVariant(QStringList {"only"});
    QTest::newRow("list of one empty text") << QVariant(QStringList {QString()});
    QTest::newRow("many-item list") << QVariant(QStringList {"a", "b, c", "d"});
    QTest::newRow("variant list") << QVariant(QVariantList {1, "x", true});
    QTest::newRow("empty variant list") << QVariant(QVariantList());
    QTest::newRow("key sequence") << QVariant::fromValue(QKeySequence(Qt::CTRL + Qt::Key_S));
    QTest::newRow("two-chord key sequence") << QVariant::fromValue(QKeySequence("Ctrl+K, Ctrl+D"));
    QTest::newRow("colour") << QVariant::fromValue(QColor(10, 20, 30, 40));
    QTest::newRow("size") << QVariant(QSize(1920, 1080));
    QTest::newRow("int") << QVariant(42);
    QTest::newRow("negative long long") << QVariant(Q_INT64_C(-5000000000));
    QTest::newRow("bool false") << QVariant(false);
    QTest::newRow("double") << QVariant(0.1);
    QTest::newRow("text") << QVariant(QStringLiteral("plain text"));
    QTest::newRow("text with comma") << QVariant(QStringLiteral("a, b"));
    QTest::newRow("text like a type tag") << QVariant(QStringLiteral("@Variant(x)"));
    QTest::newRow("marked text") << QVariant(QStringLiteral("#%@@c2VjcmV0"));
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2));
}

void TestSettingsStore::valuesKeepTheirTypeInANewProcess()
{
    QFETCH(QVariant, value);
    {
        SettingsStore store(m_file);
        store.set(QString(), "group/value", value);
        // The same process reads it back unchanged as well.
        const QVariant same = store.get(QString(), "group/value");
        QCOMPARE(same.userType(), value.userType());
        QCOMPARE(same, value);
        store.flush();
    }

    QString error;
    const QVariantMap read = readSettingsFileInChild(m_file, {"group/value"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariant got = read.value("group/value");
    QCOMPARE(QMetaType::typeName(got.userType()), QMetaType::typeName(value.userType()));
    QCOMPARE(got, value);
}

void TestSettingsStore::fileIsReadableByItsOwnerOnly()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    {
        // A file left by an earlier run with a wider mode.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nold=1\n");
    }
    QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    SettingsStore store(m_file);
    store.set(QString(), "password", "#%@@c2VjcmV0");
    store.flush();
    QCOMPARE(modeOf(m_file), 0600);

    // New files too.
    const QString other = m_dir->filePath("other.conf");
    {
        SettingsStore fresh(other);
        fresh.set(QString(), "a", "b");
    }
    QCOMPARE(modeOf(other), 0600);
}

void TestSettingsStore::keysRemoveAndClear()
{
    SettingsStore store(m_file);
    QCOMPARE(store.fileName(), m_file);
    store.set(QString(), "top", 1);
    store.set(QString(), "g/b", 1);
    store.set(QString(), "g/a", 2);
    store.set(QString(), "g/sub/x", 3);
    store.set(QString(), "only-groups/sub/y", 4);

    QStringList names;
    for (const Settings::Key &key : store.keys("g"))
        names << key.toString();
    names.sort();
    QCOMPARE(names, (QStringList {"a", "b"}));
    QVERIFY(store.keys("only-groups").isEmpty());
    QVERIFY(store.keys("missing").isEmpty());

    store.remove(QString(), "g");
    QVERIFY(!store.get(QString(), "g/a").isValid());
    QVERIFY(!store.get(QString(), "g/sub/x").isValid());
    QCOMPARE(store.get(QString(), "top"), QVariant(1));

    store.clear(QString());
    QVERIFY(!store.get(QString(), "top").isValid());
    QVERIFY(!store.get(QString(), "only-groups/sub/y").isValid());
}

void TestSettingsStore::absentKeyIsInvalid()
{
    SettingsStore store(m_file);
    QVERIFY(!store.get(QString(), "nothing/here").isValid());
    QVERIFY(!store.get(QString("root is ignored"), "nothing").isValid());
}

void TestSettingsStore::linesEndWhereQSettingsEndsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::newRow("empty") << QByteArray() << QList<QByteArray> {""};
    QTest::newRow("no line end") << QByteArray("a=1") << QList<QByteArray> {"a=1"};
    QTest::newRow("line feeds") << QByteArray("a\nb\n") << QList<QByteArray> {"a", "b", ""};
    QTest::newRow("carriage returns") << QByteArray("a\rb") << QList<QByteArray> {"a", "b"};
    QTest::newRow("both, one line end") << QByteArray("a\r\nb") << QList<QByteArray> {"a", "b"};
    QTest::newRow("line feed then carriage return: two") << QByteArray("a\n\rb") << QList<QByteArray> {"a", "", "b"};
    QTest::newRow("empty lines") << QByteArray("\n\r\n\r") << QList<QByteArray> {"", "", "", ""};
    QTest::newRow("NUL stays in its line")
        << QByteArray("a\0b\nc", 5) << QList<QByteArray> {QByteArray("a\0b", 3), "c"};
}

void TestSettingsStore::linesEndWhereQSettingsEndsThem()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QList<QByteArray> seen;
    SettingsStore::forEachLine(text, [&seen](const QByteArray &line) {
        seen << QByteArray(line.constData(), line.size()); // a copy: the line shares the text
        return true;
    });
    QCOMPARE(seen, lines);

    // Stopping after the first line.
    int visits = 0;
    SettingsStore::forEachLine(text, [&visits](const QByteArray &) { return ++visits < 1; });
    QCOMPARE(visits, 1);
}

void TestSettingsStore::unreadableText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("settings") << QByteArray("[General]\nversion=2023.1\nname=\"a\\\nb\"\n; note\n") << "";
    QTest::newRow("UTF-8 text") << QByteArray("[General]\nname=Gr\xc3\xbc\xc3\x9f\n") << "";
    QTest::newRow("quoted value goes on") << QByteArray("x=\"a\nno equals sign\"\n") << "";
    QTest::newRow("NUL") << QByteArray("x=1\n\0", 5) << "binary content";
    QTest::newRow("broken character") << QByteArray("x=\xff\n") << "not UTF-8 text";
    QTest::newRow("character cut by the line end") << QByteArray("x=\xc3\n\xa4y=1\n") << "not UTF-8 text";
    QTest::newRow("character cut by the end of the file") << QByteArray("x=\xc3") << "not UTF-8 text";
    QTest::newRow("no equals sign") << QByteArray("x=1\r\rjunk") << "no \"=\" on line 3";
    QTest::newRow("section not closed") << QByteArray("x=1\n[General") << "section not closed on line 2";
    QTest::newRow("no version") << QByteArray("[General]\nversion=\"nonsense\"") << "no version on line 2";
    QTest::newRow("version of another section") << QByteArray("[other]\nversion=nonsense") << "";
}

void TestSettingsStore::unreadableText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QCOMPARE(SettingsStore::unreadableReason(text), reason);
}

// Qt's INI reader hands every "@Variant(...)" and "@DateTime(...)" value, found as it splits and
// unescapes values, to Qt's QVariant reader, which trusts the counts in it. The check finds them
// the same way.
void TestSettingsStore::typedValuesAreWalkedFirst_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    const QString refused = QStringLiteral("a typed value that cannot be read safely on line %1");
    const QByteArray huge = typedText("@Variant(", QDataStream::Qt_4_0, writeHugeList);
    QTest::newRow("huge list") << "[General]\nname=1\nlist=" + huge + "\n" << refused.arg(3);
    QTest::newRow("at sign written as an escape") << "list=\\x40" + huge.mid(1) + "\n" << refused.arg(1);
    QTest::newRow("at sign written in octal") << "a=1\nlist=\\100" + huge.mid(1) + "\n" << refused.arg(2);
    QTest::newRow("element of a list") << "list=a, \"b,c\", " + huge + "\n" << refused.arg(1);
    QTest::newRow("quoted") << "list=\"" + huge + "\"\n" << refused.arg(1);
    QTest::newRow("spaces around it") << "list =   " + huge + "  \n" << refused.arg(1);
    QTest::newRow("date-time") << "when=" + typedText("@DateTime(", QDataStream::Qt_5_6, writeHugeList) + "\n"
                               << refused.arg(1);
    QTest::newRow("wrapped by the store") << "flag="
            + typedText("@Variant(", QDataStream::Qt_4_0,
                [](QDataStream &stream) {
                    stream << quint32(127) << "SettingsTypedValue";
                    writeHugeList(stream);
                })
            + "\n" << refused.arg(1);
    QTest::newRow("in a later section") << "[a]\nx=1\n[b]\ny=" + huge + "\n" << refused.arg(4);
    QTest::newRow("after a value continued on the next line") << "a=\"x\ny\"\nlist=" + huge + "\n" << refused.arg(3);
    // What Qt's reader does not take as a typed value is left alone.
    QTest::newRow("escaped at sign is text") << "x=@" + huge + "\n" << QString();
    QTest::newRow("not closed") << "x=" + huge.chopped(1) + "\n" << QString();
    QTest::newRow("inside a quoted text") << "x=\"a\n" + huge + "\"\n" << QString();
    QTest::newRow("after a semicolon: a comment") << "x=1;" + huge + "\n" << QString();
    QTest::newRow("small list") << "x=" + typedText("@Variant(", QDataStream::Qt_4_0, [](QDataStream &stream) {
        stream << QVariant(QVariantList {1, QStringLiteral("a")});
    }) + "\n" << QString();
}

void TestSettingsStore::typedValuesAreWalkedFirst()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QCOMPARE(SettingsStore::unsafeTypedValueReason(text), reason);
    QCOMPARE(SettingsStore::unreadableReason(text), reason);
}

// Typed values as the store writes them pass the walk, and read back as they were.
void TestSettingsStore::valuesWrittenByQSettingsPass()
{
    const QVariantMap values {{"flag", true}, {"count", 7}, {"ratio", 0.25}, {"names", QStringList {"a", "b,c"}},
        {"one", QStringList {"a"}}, {"none", QVariantList()}, {"mixed", QVariantList {1, "x", QVariantMap {{"k", 2}}}},
        {"when", QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC)}, {"text", "@Variant(not typed)"},
        {"colour", QColor(10, 20, 30, 40)}, {"keys", QVariant::fromValue(QKeySequence("Ctrl+K, Ctrl+D"))},
        {"size", QSize(1920, 1080)}, {"area", QRect(1, 2, 3, 4)}};
    {
        SettingsStore store(m_file);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.set(QString(), it.key(), it.value());
        store.flush();
    }
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("@Variant("));
    QCOMPARE(SettingsStore::unreadableReason(content), QString());
    SettingsStore store(m_file);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(store.get(QString(), it.key()), it.value());
}

// Secrets that a file holds in plain (written by hand, or by an older version) are written
// marked when the store next saves.
void TestSettingsStore::plainSecretsAreMarkedAtTheNextSave_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("marked"); // false: left as it was
    QTest::newRow("password") << QByteArray("[General]\npassword=hunter2\nname=ann\n") << "password" << true;
    QTest::newRow("flat credential in a group")
        << QByteArray("[space]\nsmb_pass=hunter2\n") << "space/smb_pass" << true;
    QTest::newRow("name written escaped") << QByteArray("pass%77ord=hunter2\n") << "password" << true;
    QTest::newRow("quoted") << QByteArray("amqp-password=\"hunter2\"\n") << "amqp-password" << true;
    QTest::newRow("already marked") << QByteArray("password=#%@@aHVudGVyMg==\n") << "password" << false;
    QTest::newRow("not a secret") << QByteArray("name=hunter2\n") << "name" << false;
}

void TestSettingsStore::plainSecretsAreMarkedAtTheNextSave()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(bool, marked);
    QVERIFY(writeTextFile(m_file, content));
    {
        SettingsStore store(m_file);
        store.flush();
    }
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QCOMPARE(saved.contains("hunter2"), !marked && !content.contains("#%@@"));
    SettingsStore store(m_file);
    const QString stored = store.get(QString(), key).toString();
    if (marked || content.contains("#%@@"))
        QCOMPARE(stored, QStringLiteral("#%@@") + QString::fromLatin1(QByteArray("hunter2").toBase64()));
    else
        QCOMPARE(stored, QStringLiteral("hunter2"));
}

// A change is read at once while the disk holds its write for as long as it likes, and the
// caller's thread goes on answering; changes made meanwhile go to the disk together after it.
void TestSettingsStore::writesLeaveTheCallerAlone()
{
    HeldDisk disk;
    SettingsStore store(m_file);
    store.setSync(disk.sync());
    store.set(QString(), "option/local", true);
    QCOMPARE(store.get(QString(), "option/local"), QVariant(true));
    QTRY_COMPARE(disk.started(), 1);

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QTRY_VERIFY(ticks >= 5);
    for (int k = 0; k <= 50; ++k)
        store.set(QString(), "option/count", k);
    store.flushSoon();
    QCOMPARE(store.get(QString(), "option/count"), QVariant(50));
    // Nothing is on disk yet, and a flush with a deadline says so when it passes.
    QVERIFY(!store.flushBefore(QDeadlineTimer(20)));
    QString error;
    QCOMPARE(readSettingsFileInChild(m_file, {"option/local"}, &error).value("option/local"), QVariant());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(disk.started(), 1);

    disk.allow(1 << 30);
    QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    // The fifty changes and the flushes went in one write or two, not one each.
    QVERIFY2(disk.started() <= 3, qPrintable(QString::number(disk.started())));
    const QVariantMap onDisk = readSettingsFileInChild(m_file, {"option/local", "option/count"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("option/local"), QVariant(true));
    QCOMPARE(onDisk.value("option/count"), QVariant(50));
    QCOMPARE(modeOf(m_file), 0600);
}

// What is changed while a write is under way reads as changed when that write ends (not as the
// file it read back), and is written next in the order it was made.
// A store destroyed while the disk holds its write leaves the write to its thread; once that
// ends, what the thread was left (its notifier too) is freed: the leak checker tells otherwise.
void TestSettingsStore::storeLeavingAHeldWriteFreesWhatItLeft()
{
    HeldDisk disk;
    auto store = std::make_unique<SettingsStore>(m_file);
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> left = token;
    store->setSync([sync = disk.sync(), token](const std::function<void()> &write) { sync(write); });
    token.reset();
    QObject watcher;
    store->watchWriting(&watcher, [] {});
    store->set(QString(), "option/held", "kept");
    QTRY_COMPARE(disk.started(), 1);
    store.reset();
    QVERIFY(!left.expired());

    disk.allow(1 << 30);
    QTRY_VERIFY(left.expired());
    QString error;
    QCOMPARE(readSettingsFileInChild(m_file, {"option/held"}, &error).value("option/held"), QVariant("kept"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSettingsStore::changesDuringAWriteAreWrittenInOrder()
{
    HeldDisk disk;
    SettingsStore store(m_file);
    store.setSync(disk.sync());
    disk.allow(1 << 30);
    store.set(QString(), "kept/first", "1");
    store.set(QString(), "gone/below", "1");
    store.flush();

    const int before = disk.started();
    disk.allow(before);
    store.set(QString(), "held", "written");
    QTRY_COMPARE(disk.started(), before + 1);
    store.set(QString(), "later/a", "1");
    store.remove(QString(), "later/a");
    store.set(QString(), "later/b", "2");
    store.remove(QString(), "gone");
    store.set(QString(), "gone/again", "3");
    // The held write goes through and the next is held: the reads are those of the changes.
    disk.allow(before + 1);
    QTRY_COMPARE(disk.started(), before + 2);
    QCOMPARE(store.get(QString(), "held"), QVariant("written"));
    QCOMPARE(store.get(QString(), "later/a"), QVariant());
    QCOMPARE(store.get(QString(), "later/b"), QVariant("2"));
    QCOMPARE(store.get(QString(), "gone/below"), QVariant());
    QCOMPARE(store.get(QString(), "gone/again"), QVariant("3"));
    QCOMPARE(store.keys("later").size(), 1);

    disk.allow(1 << 30);
    store.flush();
    QString error;
    const QVariantMap onDisk = readSettingsFileInChild(
        m_file, {"kept/first", "held", "later/a", "later/b", "gone/below", "gone/again"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("kept/first"), QVariant("1"));
    QCOMPARE(onDisk.value("held"), QVariant("written"));
    QCOMPARE(onDisk.value("later/a"), QVariant());
    QCOMPARE(onDisk.value("later/b"), QVariant("2"));
    QCOMPARE(onDisk.value("gone/below"), QVariant());
    QCOMPARE(onDisk.value("gone/again"), QVariant("3"));
}

// A file cleared and given back one of its keys during a hold (as the start's migration does)
// reads so at once, while the disk keeps the file as it was, also through a flush; the hold's
// end, or the store's, writes the changes together.
void TestSettingsStore::changesOfAHoldReachTheDiskTogether_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("hold released") << true;
    QTest::newRow("store ended during the hold") << false;
}

void TestSettingsStore::changesOfAHoldReachTheDiskTogether()
{
    QFETCH(bool, released);
    const QStringList keys {"kept", "dropped", "before", "version"};
    QString error;
    {
        SettingsStore store(m_file);
        store.set(QString(), "kept", "1");
        store.set(QString(), "dropped", "1");
        store.set(QString(), "version", "old");
        store.flush();
        store.set(QString(), "before", "1");

        store.hold();
        store.clear(QString());
        store.hold(); // holds nest
        store.set(QString(), "version", "new");
        store.release();
        QCOMPARE(store.get(QString(), "kept"), QVariant());
        QCOMPARE(store.get(QString(), "version"), QVariant("new"));
        // The flush writes the change made before the hold, and the reads stay those of the hold.
        store.flush();
        QCOMPARE(store.get(QString(), "kept"), QVariant());
        QCOMPARE(store.get(QString(), "before"), QVariant());
        QCOMPARE(store.get(QString(), "version"), QVariant("new"));
        const QVariantMap during = readSettingsFileInChild(m_file, keys, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(during, (QVariantMap {{"kept", "1"}, {"dropped", "1"}, {"before", "1"}, {"version", "old"}}));

        store.set(QString(), "kept", "1");
        if (released) {
            store.release();
            store.flush();
        }
    }
    const QVariantMap after = readSettingsFileInChild(m_file, keys, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(after, (QVariantMap {{"kept", "1"}, {"dropped", QVariant()}, {"before", QVariant()}, {"version", "new"}}));
}

// Two processes on one file see each other's changes as QSettings has them: the other's once
// a write of their own read the file in, and the file keeps both.
void TestSettingsStore::twoProcessesReadEachOthersChanges()
{
    SettingsStore store(m_file);
    store.set(QString(), "mine/first", "1");
    store.flush();
    QString error;
    QVariantMap seen = readSettingsFileInChild(m_file, {"+theirs/key=2", "mine/first"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(seen.value("mine/first"), QVariant("1"));

    store.set(QString(), "mine/second", "3");
    store.flush();
    QCOMPARE(store.get(QString(), "theirs/key"), QVariant("2"));
    QCOMPARE(store.get(QString(), "mine/first"), QVariant("1"));
    QCOMPARE(store.keys("theirs").size(), 1);
    seen = readSettingsFileInChild(m_file, {"theirs/key", "mine/first", "mine/second"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(seen.value("theirs/key"), QVariant("2"));
    QCOMPARE(seen.value("mine/second"), QVariant("3"));
}

// A process killed while it writes generation after generation leaves the file of one whole
// generation: the last written, or the one before it.
void TestSettingsStore::killedWriterLeavesAWholeFile()
{
    QProcess writer;
    writer.start(QStringLiteral(SETTINGS_FILE_READER), {m_file, "--generations"});
    QVERIFY(writer.waitForStarted());
    auto killed = qScopeGuard([&writer] {
        writer.kill();
        writer.waitForFinished();
    });
    QByteArray printed;
    while (printed.count('\n') < 4) {
        QVERIFY(writer.waitForReadyRead(60000));
        printed += writer.readAllStandardOutput();
    }
    writer.kill();
    QVERIFY(writer.waitForFinished());
    killed.dismiss();

    QStringList keys;
    for (int k = 0; k < 200; ++k)
        keys << QStringLiteral("generation/k%1").arg(k, 3, 10, QLatin1Char('0'));
    QString error;
    const QVariantMap onDisk = readSettingsFileInChild(m_file, keys, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString first = onDisk.value(keys.first()).toString();
    QVERIFY(first.endsWith(QString(2000, 'x')));
    const int generation = first.chopped(2000).toInt();
    QVERIFY2(generation >= 3, qPrintable(first.left(10)));
    for (const QString &key : qAsConst(keys))
        QCOMPARE(onDisk.value(key).toString(), first);
}

// A write the disk refuses (here the file's folder is a file): the store says how many changes
// wait and why, tells whoever watches, and a flush says they are not written, while reads answer
// with them; it tries again by itself, and once the folder is there they are on disk, and it says
// so.
void TestSettingsStore::refusedWriteIsToldAndTriedAgain()
{
    const QString folder = QFileInfo(m_file).absolutePath();
    QVERIFY(writeTextFile(folder, "in the folder's place"));
    SettingsStore store(m_file);
    QObject watcher;
    QList<int> told;
    store.watchWriting(&watcher, [&] { told << store.unwritten().count; });
    store.set(QString(), "option/a", 1);
    store.set(QString(), "option/b", "two");
    store.set(QString(), "option/a", 3);
    QVERIFY(!store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    QCOMPARE(store.unwritten().count, 2);
    QCOMPARE(store.unwritten().failure, folder + QStringLiteral(" is no folder"));
    QCOMPARE(store.get(QString(), "option/a"), QVariant(3));
    QTRY_COMPARE(told.value(told.size() - 1), 2);

    QVERIFY(QFile::remove(folder));
    QTRY_COMPARE(store.unwritten().count, 0);
    QVERIFY(store.unwritten().failure.isEmpty());
    QTRY_COMPARE(told.value(told.size() - 1), 0);
    QString error;
    const QVariantMap onDisk = readSettingsFileInChild(m_file, {"option/a", "option/b"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("option/a"), QVariant(3));
    QCOMPARE(onDisk.value("option/b"), QVariant("two"));
}

// A write the disk holds (a slow or hung home): once it has lasted SlowWriteMs on the store's
// clock, its changes and those waiting behind it count as not written, the program's own apart,
// and whoever watches hears of it; before, it counts as a write under way. Once the disk takes it,
// nothing is left.
void TestSettingsStore::lastingWriteCountsAsUnwritten()
{
    HeldDisk disk;
    SettingsStore store(m_file);
    store.setSync(disk.sync());
    auto now = std::make_shared<std::atomic<qint64>>(0);
    store.setClock(
        Thread::WatchClock([now] { return Thread::WatchClock::TimePoint(std::chrono::milliseconds(*now)); }));
    QObject watcher;
    QList<int> told;
    store.watchWriting(&watcher, [&] { told << store.unwritten().count; });

    store.set(QString(), "option/held", 1);
    QTRY_COMPARE(disk.started(), 1);
    store.setOwn(QString(), "launched", 5);
    store.set(QString(), "option/behind", "two");
    SettingsStore::Unwritten unwritten = store.unwritten();
    QCOMPARE(unwritten.count, 0);
    QVERIFY(unwritten.writing);
    QVERIFY(unwritten.failure.isEmpty());

    *now += SettingsStore::SlowWriteMs;
    QTRY_COMPARE(store.unwritten().count, 3);
    unwritten = store.unwritten();
    QCOMPARE(unwritten.own, 1);
    QCOMPARE(unwritten.users(), 2);
    QVERIFY(!unwritten.writing);
    QCOMPARE(unwritten.failure, QStringLiteral("a write to the disk has not finished"));
    QTRY_COMPARE(told.value(told.size() - 1), 3);
    // Behind a write that lasts, a change counts at once.
    store.set(QString(), "option/later", true);
    QCOMPARE(store.unwritten().count, 4);

    disk.allow(1 << 30);
    QTRY_COMPARE(store.unwritten().count, 0);
    QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    unwritten = store.unwritten();
    QCOMPARE(unwritten.count, 0);
    QVERIFY(unwritten.failure.isEmpty());
    QVERIFY(!unwritten.writing);
    QTRY_COMPARE(told.value(told.size() - 1), 0);
    QString error;
    const QVariantMap onDisk
        = readSettingsFileInChild(m_file, {"option/held", "launched", "option/behind", "option/later"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("option/held"), QVariant(1));
    QCOMPARE(onDisk.value("launched"), QVariant(5));
    QCOMPARE(onDisk.value("option/behind"), QVariant("two"));
    QCOMPARE(onDisk.value("option/later"), QVariant(true));
}

// The text the store writes is the one Qt's INI writer puts in a new file for the same values
// (compared as Latin-1 text, so that a difference shows).
void TestSettingsStore::writtenAsQSettingsWritesIt_data()
{
    QTest::addColumn<QVariantMap>("values");
    const auto one = [](const QString &key, const QVariant &value) { return QVariantMap {{key, value}}; };
    QTest::newRow("plain text") << one("a/text", "plain");
    QTest::newRow("spaces at the ends") << QVariantMap {{"a/lead", " lead"}, {"a/trail", "trail "}};
    QTest::newRow("separators") << QVariantMap {{"a/comma", "a,b"}, {"a/semicolon", "a;b"}, {"a/equals", "a=b"}};
    QTest::newRow("quotes and backslashes") << one("a/quote", "say \"hi\" \\ back");
    QTest::newRow("control characters, a digit after an escape")
        << one("a/control", QString("t\tn\nr\r\a\b\f\v") + QChar(1) + "1f");
    QTest::newRow("NUL") << one("a/nul", QString("x") + QChar(0) + "1y");
    QTest::newRow("beyond ASCII") << one("a/unicode", QString::fromUtf8("\xc3\xa9\xe4\xb8\xad ab"));
    QTest::newRow("at sign") << one("a/at", "@Variant(x)");
    QTest::newRow("bytes") << one("a/bytes", QByteArray("\x00\x01\xff(),", 7));
    QTest::newRow("numbers and truth") << QVariantMap {{"a/int", 42}, {"a/bool", true}, {"a/double", 0.1}};
    QTest::newRow("text lists") << QVariantMap {
        {"a/none", QStringList()}, {"a/one", QStringList {"one"}}, {"a/three", QStringList {"o ne", "@t,wo", ""}}};
    QTest::newRow("variant lists") << QVariantMap {
        {"a/none", QVariantList()}, {"a/one", QVariantList {5}}, {"a/two", QVariantList {5, "x"}}};
    QTest::newRow("geometry") << QVariantMap {
        {"a/rect", QRect(1, 2, 3, 4)}, {"a/size", QSize(5, 6)}, {"a/point", QPoint(-7, 8)}};
    QTest::newRow("date and time") << one("a/when", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QTest::newRow("colour and keys") << QVariantMap {
        {"a/colour", QColor(1, 2, 3)}, {"a/keys", QKeySequence("Ctrl+K, Ctrl+D")}};
    QTest::newRow("invalid") << one("a/invalid", QVariant());
    QTest::newRow("sections and names") << QVariantMap {{"top", "plain"}, {"General/x", "g"}, {"general", "lower"},
        {"a/b/c", "deep"}, {QString::fromUtf8("k e%y/\xc3\xbc\xe4\xb8\xad x"), "v"}, {"z", "last"}};
}

void TestSettingsStore::writtenAsQSettingsWritesIt()
{
    QFETCH(QVariantMap, values);
    const QString byQt = m_dir->filePath("qt.conf");
    {
        QSettings settings(byQt, QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QCOMPARE(QString::fromLatin1(SettingsStore::iniText(values)), QString::fromLatin1(bytesOf(byQt)));
}

// A step of a write that fails (the bytes cut short, the sync or the rename refused) leaves the
// old file as it was and no temporary beside it, says why, and is tried again until the disk
// takes it.
void TestSettingsStore::failedStepKeepsTheOldFile_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<int>("code");
    QTest::newRow("write cut short") << QByteArray("write") << EFBIG;
    QTest::newRow("full disk at the sync") << QByteArray("sync") << ENOSPC;
    QTest::newRow("rename refused") << QByteArray("rename") << EACCES;
}

void TestSettingsStore::failedStepKeepsTheOldFile()
{
    QFETCH(QByteArray, step);
    QFETCH(int, code);
    SettingsStore store(m_file);
    for (int k = 0; k < 5; ++k)
        store.set(QString(), QStringLiteral("group%1/value").arg(k), QString(40, QLatin1Char('a' + k)));
    QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    const QByteArray old = bytesOf(m_file);
    QVERIFY(old.contains("group4"));

    auto failing = std::make_shared<std::atomic<bool>>(true);
    store.setFault([=](const char *at) { return *failing && step == at ? code : 0; });
    store.set(QString(), "logging", true);
    QVERIFY(!store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    QCOMPARE(store.unwritten().count, 1);
    QCOMPARE(store.unwritten().failure, qt_error_string(code));
    QCOMPARE(bytesOf(m_file), old);
    QCOMPARE(besideTheFile(m_file), QStringList());
    QCOMPARE(store.get(QString(), "logging"), QVariant(true));

    *failing = false;
    QTRY_COMPARE(store.unwritten().count, 0);
    QString error;
    const QVariantMap onDisk = readSettingsFileInChild(m_file, {"logging", "group0/value", "group4/value"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("logging"), QVariant(true));
    QCOMPARE(onDisk.value("group0/value"), QVariant(QString(40, 'a')));
    QCOMPARE(onDisk.value("group4/value"), QVariant(QString(40, 'e')));
    QCOMPARE(besideTheFile(m_file), QStringList());
}

// In a process whose files may not grow past a size (ulimit -f), a write past it leaves the old
// file whole and says why, where Qt's writer cut the file at the limit and took it for written;
// once the limit is lifted the write goes through. The limit falls inside the new text, or below
// the old file already.
void TestSettingsStore::writePastTheFileSizeLimitKeepsTheOldFile_data()
{
    QTest::addColumn<int>("beyondTheOldFile");
    QTest::newRow("limit inside the new text") << 30;
    QTest::newRow("limit below the old file") << -30;
}

void TestSettingsStore::writePastTheFileSizeLimitKeepsTheOldFile()
{
    QFETCH(int, beyondTheOldFile);
    {
        SettingsStore store(m_file);
        store.set(QString(), "client-id", "{4c2b0b1e-0000-4000-8000-000000000001}");
        store.set(QString(), "admin/server", "admin.example.com");
        store.set(QString(), "logging", false);
        QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    }
    const QByteArray old = bytesOf(m_file);
    QProcess child;
    child.start(QStringLiteral(SETTINGS_FILE_READER),
        {m_file, "--capped", QString::number(old.size() + beyondTheOldFile), "+window/layout=" + QString(200, 'w')});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList said = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(said.value(0), QStringLiteral("first: ") + qt_error_string(EFBIG));
    QCOMPARE(said.value(1), QStringLiteral("kept: yes"));
    QCOMPARE(said.value(2), QStringLiteral("left: "));
    QCOMPARE(said.value(3), QStringLiteral("then: written"));
    QString error;
    const QVariantMap onDisk
        = readSettingsFileInChild(m_file, {"client-id", "admin/server", "logging", "window/layout"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("client-id"), QVariant("{4c2b0b1e-0000-4000-8000-000000000001}"));
    QCOMPARE(onDisk.value("admin/server"), QVariant("admin.example.com"));
    QCOMPARE(onDisk.value("logging"), QVariant(false));
    QCOMPARE(onDisk.value("window/layout"), QVariant(QString(200, 'w')));
}

// A store ended while the disk holds a write whose temporary has its name (before the rename)
// takes that temporary with it: none is left after the program, and the old file stays. The
// write left to the thread then fails and its thread ends.
void TestSettingsStore::heldWriteLeavesNoTemporary()
{
    {
        SettingsStore store(m_file);
        store.set(QString(), "kept", "old");
        QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    }
    const QByteArray old = bytesOf(m_file);
    HeldDisk disk;
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> left = token;
    auto store = std::make_unique<SettingsStore>(m_file);
    auto held = disk.sync();
    store->setFault([held, token](const char *step) {
        if (qstrcmp(step, "rename") == 0)
            held([] {});
        return 0;
    });
    token.reset();
    store->set(QString(), "kept", "new");
    QTRY_COMPARE(disk.started(), 1);
    QCOMPARE(besideTheFile(m_file).size(), 1);
    store.reset();
    QCOMPARE(besideTheFile(m_file), QStringList());
    QCOMPARE(bytesOf(m_file), old);

    disk.allow(1 << 30);
    QTRY_VERIFY(left.expired());
    QCOMPARE(bytesOf(m_file), old);
    QCOMPARE(besideTheFile(m_file), QStringList());
}

// A FIFO put mid-run where QSettings reads a file (the user's shared file of the organisation,
// the program's own, the system's) is never opened, where Qt's reader would wait on it at the
// next write for the rest of the run: it is moved aside as the start does (the system's is left,
// and no system settings are read), and the write goes through.
void TestSettingsStore::fifoPutAtAFileReadIsNeverOpened_data()
{
    QTest::addColumn<QString>("fifo"); // below the temporary folder
    QTest::addColumn<bool>("moved");
    QTest::newRow("the user's shared file") << "config/velmorant/qorm.conf" << true;
    QTest::newRow("the program's own file") << "config/velmorant/qorm/zuredi-fifo.conf" << true;
    QTest::newRow("the system's file of the program") << "system/qorm/zuredi-fifo.conf" << false;
}

void TestSettingsStore::fifoPutAtAFileReadIsNeverOpened()
{
    QFETCH(QString, fifo);
    QFETCH(bool, moved);
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", savedHome);
        SettingsStore::setSystemFolder(QStringLiteral("/etc/velmorant"));
    });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    SettingsStore::setSystemFolder(m_dir->filePath("system"));
    QVERIFY(QDir().mkpath(m_dir->filePath("system/qorm")));
    const QString own = m_dir->filePath("config/velmorant/qorm/zuredi-fifo.conf");
    const QString path = m_dir->filePath(fifo);

    SettingsStore store(QStringLiteral("qorm"), QStringLiteral("zuredi-fifo"));
    QCOMPARE(store.fileName(), own);
    store.set(QString(), "before", 1);
    QVERIFY(store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)));
    // In the file's place, for the program's own.
    QFile::remove(path);
    TestFifo placed(path, TestFifo::Left);
    QVERIFY(placed.made());

    store.set(QString(), "after", 2);
    std::atomic<bool> flushed {false};
    std::thread flusher([&] {
        store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever));
        flushed = true;
    });
    const auto joined = qScopeGuard([&] {
        // A reader that waits goes on once a writer opens the FIFO.
        while (!flushed)
            readerWaitsOn(path);
        flusher.join();
    });
    QTRY_VERIFY(flushed || readerWaitsOn(path));
    QVERIFY2(flushed, "the FIFO was opened");
    QCOMPARE(store.unwritten().count, 0);
    QString error;
    const QVariantMap onDisk = readSettingsFileInChild(own, {"after"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(onDisk.value("after"), QVariant(2));
    const QStringList aside
        = QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + ".unreadable-*"}, QDir::System);
    QCOMPARE(aside.size(), moved ? 1 : 0);
    struct stat status;
    const bool fifoThere = ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    QCOMPARE(fifoThere, !moved);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
