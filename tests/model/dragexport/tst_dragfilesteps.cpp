// The files of a drag as steps: read on workers and written on the GUI thread, a round at a
// time, their paths in the order the one-call form gives them (what follows a written step after
// it, what stands in for a missing one in its place), a file read once more when its write asks
// for it, nothing once the drag has ended, and the files let go on the GUI thread.
#include "ReleaseGate.h"

#include "model/dragexport/DragFileSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// What the fake files did, in order, and on which thread.
struct Log
{
    QMutex mutex;
    QStringList events;
    bool readOnGuiThread = false;
    bool wroteOffGuiThread = false;

    void add(const QString &event)
    {
        QMutexLocker lock(&mutex);
        events << event;
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
};

// A file named by its step: written when told to, else absent; "again" ones fail their first
// write and ask to be read once more.
class FakeFile : public PendingDragFile
{
public:
    FakeFile(const QString &name, bool writes, bool again, const QString &folder, Log *log)
        : m_name(name)
        , m_makes(writes)
        , m_again(again)
        , m_folder(folder)
        , m_log(log)
    {
    }
    void read() override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            m_log->readOnGuiThread = true;
        m_log->add(QStringLiteral("read ") + m_name);
    }
    QFileInfo write() override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            m_log->wroteOffGuiThread = true;
        m_log->add(QStringLiteral("write ") + m_name);
        if (m_again && m_writes++ == 0)
            return QFileInfo();
        if (!m_makes)
            return QFileInfo(QDir(m_folder).filePath(QStringLiteral("missing-") + m_name));
        const QString path = QDir(m_folder).filePath(m_name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(m_name.toUtf8());
        return QFileInfo(path);
    }
    bool readAgain() override { return m_again && m_writes == 1; }

private:
    const QString m_name;
    const bool m_makes;
    const bool m_again;
    int m_writes = 0;
    const QString m_folder;
    Log *m_log;
};

// A file whose read waits at the gate, and which notes the thread it goes on.
class HeldFile : public PendingDragFile
{
public:
    struct Seen
    {
        ReleaseGate gate;
        std::atomic<bool> gone {false};
        std::atomic<QThread *> goneOn {nullptr};
    };

    explicit HeldFile(std::shared_ptr<Seen> seen)
        : m_seen(std::move(seen))
    {
    }
    ~HeldFile() override
    {
        m_seen->goneOn = QThread::currentThread();
        m_seen->gone = true;
    }
    void read() override { m_seen->gate.pass(); }
    QFileInfo write() override { return QFileInfo(); }

private:
    const std::shared_ptr<Seen> m_seen;
};

} // namespace

class TestDragFileSteps : public QObject
{
    Q_OBJECT

private slots:
    void stepsInOrder_data();
    void stepsInOrder();
    void nothingOnceTheDragHasEnded();
    void fileLetGoOnTheGuiThread();

private:
    // "a" writes, "-a" writes nothing, "!a" writes on its second read; "a(b c)" is followed by b
    // and c when a is written, "a[b c]" has b and c in its place when it is not.
    QList<DragFileStep> parse(const QString &text, int *at);
    QList<DragFileStep> parse(const QString &text);

    QTemporaryDir m_dir;
    Log *m_log = nullptr;
};

QList<DragFileStep> TestDragFileSteps::parse(const QString &text)
{
    int at = 0;
    return parse(text, &at);
}

QList<DragFileStep> TestDragFileSteps::parse(const QString &text, int *at)
{
    QList<DragFileStep> steps;
    while (*at < text.size()) {
        const QChar c = text.at(*at);
        if (c == QLatin1Char(' ')) {
            ++*at;
            continue;
        }
        if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            ++*at;
            return steps;
        }
        bool writes = true;
        bool again = false;
        if (c == QLatin1Char('-') || c == QLatin1Char('!')) {
            writes = c != QLatin1Char('-');
            again = c == QLatin1Char('!');
            ++*at;
        }
        QString name;
        while (*at < text.size() && text.at(*at).isLetterOrNumber())
            name += text.at((*at)++);
        DragFileStep step;
        step.file = std::make_shared<FakeFile>(name, writes, again, m_dir.path(), m_log);
        QList<DragFileStep> after;
        QList<DragFileStep> instead;
        if (*at < text.size() && text.at(*at) == QLatin1Char('(')) {
            ++*at;
            after = parse(text, at);
        }
        if (*at < text.size() && text.at(*at) == QLatin1Char('[')) {
            ++*at;
            instead = parse(text, at);
        }
        if (!after.isEmpty() || !instead.isEmpty())
            step.next = [after, instead](bool written) { return written ? after : instead; };
        steps << step;
    }
    return steps;
}

void TestDragFileSteps::stepsInOrder_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("rounds");

    QTest::newRow("none") << "" << QStringList() << 0;
    QTest::newRow("each written") << "a b c" << QStringList {"a", "b", "c"} << 1;
    QTest::newRow("one missing, nothing in its place") << "a -b c" << QStringList {"a", "c"} << 1;
    QTest::newRow("a missing one's stand-ins in its place, before the next")
        << "-a[x y] b" << QStringList {"x", "y", "b"} << 2;
    QTest::newRow("what follows a written one, before the next") << "a(x) b" << QStringList {"a", "x", "b"} << 2;
    QTest::newRow("stand-ins of stand-ins") << "-a[-x[z] y] b" << QStringList {"z", "y", "b"} << 3;
    QTest::newRow("a written one's stand-ins are not made") << "a[x] b" << QStringList {"a", "b"} << 1;
    QTest::newRow("read once more, then written") << "!a b" << QStringList {"a", "b"} << 2;
}

void TestDragFileSteps::stepsInOrder()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, paths);
    QFETCH(int, rounds);
    QVERIFY(m_dir.isValid());
    Log log;
    m_log = &log;
    const auto names = [](const QStringList &list) {
        QStringList found;
        for (const QString &path : list)
            found << QFileInfo(path).fileName();
        return found;
    };

    // The one-call form: every file here, in turn.
    QCOMPARE(names(makeDragFiles(parse(steps))), paths);
    const QStringList oneCall = log.taken();

    log.events.clear();
    log.readOnGuiThread = false;
    PendingDragData context;
    QStringList given;
    int done = 0;
    writeDragFiles(&context, parse(steps), [&](const QStringList &written) {
        given = written;
        ++done;
    });
    QTRY_COMPARE(done, 1);
    QCOMPARE(names(given), paths);
    QVERIFY(!log.readOnGuiThread);
    QVERIFY(!log.wroteOffGuiThread);
    // The same files read and written, each read before its write; a round's reads before its
    // writes.
    QStringList events = log.taken();
    QStringList sortedEvents = events;
    QStringList sortedOneCall = oneCall;
    std::sort(sortedEvents.begin(), sortedEvents.end());
    std::sort(sortedOneCall.begin(), sortedOneCall.end());
    QCOMPARE(sortedEvents, sortedOneCall);
    int seenRounds = 0;
    bool writing = true;
    for (const QString &event : events) {
        const bool write = event.startsWith(QLatin1String("write"));
        if (!write && writing)
            ++seenRounds;
        writing = write;
    }
    QCOMPARE(seenRounds, rounds);
    m_log = nullptr;
}

// The drag's data goes while the files are read: nothing is written, and done() never comes.
void TestDragFileSteps::nothingOnceTheDragHasEnded()
{
    Log log;
    m_log = &log;
    auto context = std::make_unique<PendingDragData>();
    QSignalSpy gone(context.get(), &QObject::destroyed);
    int done = 0;
    writeDragFiles(context.get(), parse("a b"), [&](const QStringList &) { ++done; });
    context.reset();
    QCOMPARE(gone.count(), 1);
    // The worker's reads end in their own time; their results find no drag to write.
    QTRY_COMPARE(log.taken().size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(done, 0);
    for (const QString &event : log.taken())
        QVERIFY2(event.startsWith(QLatin1String("read")), qPrintable(event));
    m_log = nullptr;
}

// A drag that ends while its file is read leaves the worker the last reference to it: the file
// goes back to the GUI thread and is let go there (a log entry's clip file holds the clip, an
// object of that thread).
void TestDragFileSteps::fileLetGoOnTheGuiThread()
{
    const auto seen = std::make_shared<HeldFile::Seen>();
    seen->gate.hold();
    auto context = std::make_unique<PendingDragData>();
    {
        DragFileStep step;
        step.file = std::make_shared<HeldFile>(seen);
        startDragFiles(context.get(), {step});
    }
    QTRY_COMPARE(seen->gate.waiting(), 1);
    context.reset();
    QVERIFY(!seen->gone);
    seen->gate.release();
    QTRY_VERIFY(seen->gone);
    QCOMPARE(seen->goneOn.load(), QCoreApplication::instance()->thread());
}

QTEST_GUILESS_MAIN(TestDragFileSteps)
#include "tst_dragfilesteps.moc"
