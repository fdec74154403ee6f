#include "HostileSvg.h"
#include "MessageCapture.h"
#include "OffGuiThread.h"
#include "TestHelpers.h"

#include "util/images/SvgChild.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SANITIZED_CHILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED_CHILD 1
#endif

namespace {

// Where no sanitizer runs in the child, the kernel holds its data to the memory bound.
#ifdef SANITIZED_CHILD
const bool dataLimited = false;
#else
const bool dataLimited = true;
#endif

QByteArray square(int side, const QByteArray &content)
{
    const QByteArray size = QByteArray::number(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size + "\">" + content
        + "</svg>";
}

// Thin lines across the whole picture, each nearly upright: within every early measure, but
// Qt's rasterizer takes seconds of CPU time over them.
QByteArray spinning()
{
    QByteArray lines;
    for (int i = 0; i < 8000; ++i) {
        lines += "<line x1=\"" + QByteArray::number(i % 1024) + "\" y1=\"0\" x2=\""
            + QByteArray::number(1023 - i % 1024) + "\" y2=\"1024\" stroke=\"black\" stroke-width=\"0.5\"/>";
    }
    return square(1024, "<g transform=\"skewX(0.001)\">" + lines + "</g>");
}

// A picture of 8192 x 8192 pixels: 256 MiB the child holds while drawing it.
QByteArray growing()
{
    return square(8192, "<rect width=\"8192\" height=\"8192\" fill=\"blue\"/>");
}

QByteArray plainIcon()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\" width=\"48\" height=\"48\">"
           "<defs><radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
           "<stop offset=\"1\" stop-color=\"#36c\"/></radialGradient></defs>"
           "<rect width=\"48\" height=\"48\" rx=\"6\" fill=\"url(#g)\" stroke=\"#124\"/>"
           "<path d=\"M8 40 C 8 20, 20 8, 40 8 L 40 40 Z\" fill=\"#fc0\" fill-opacity=\"0.7\" "
           "stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"3 1\"/>"
           "<circle cx=\"24\" cy=\"24\" r=\"10\" fill=\"none\" stroke=\"red\" stroke-width=\"3\"/></svg>";
}

// Qt's own drawing of the document, in this process, as its image reader draws it.
QImage qtsOwn(const QByteArray &bytes, const QSize &fitWithin = QSize())
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    const QSize declared = reader.size();
    if (fitWithin.isValid() && (declared.width() > fitWithin.width() || declared.height() > fitWithin.height()))
        reader.setScaledSize(declared.scaled(fitWithin, Qt::KeepAspectRatio));
    return reader.read();
}

QByteArray header(quint32 kind, quint32 width, quint32 height, quint32 format, quint64 count)
{
    QByteArray out("ZSVR");
    for (const quint32 value : {kind, width, height, format}) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        out.append(bytes, 4);
    }
    char bytes[8];
    qToLittleEndian(count, bytes);
    return out.append(bytes, 8);
}

// How much resident memory the largest child reaped so far took.
qint64 childrenPeak()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The processes this one started that are not reaped yet (running or ended), from /proc.
QStringList ownChildren()
{
    QStringList found;
    const QString own = QString::number(getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == own.toLatin1())
            found << entry + " " + line.left(line.lastIndexOf(')') + 1) + " " + fields.at(0);
    }
    return found;
}

// The CPU time of all children reaped so far, in milliseconds.
qint64 childrenCpuMs()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

class TestSvgChild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void drawnAsQtDrawsIt_data();
    void drawnAsQtDrawsIt();
    void killedAtEachLimit_data();
    void killedAtEachLimit();
    void everyReadEndsWithinItsBounds_data();
    void everyReadEndsWithinItsBounds();
    void earlyRefusalsCostLessThanDrawing_data();
    void earlyRefusalsCostLessThanDrawing();
    void missingProgramRefusesEverySvg_data();
    void missingProgramRefusesEverySvg();
    void fewChildrenAtATime();
    void childrenAreKilledAtClose_data();
    void childrenAreKilledAtClose();
    void readsWaitingAreRefusedAtClose();
    void pictureIsHeldOnce();
    void replyIsTakenOnlyWhole_data();
    void replyIsTakenOnlyWhole();
    void requestIsAnswered();

private:
    QString script(const QString &name, const QByteArray &body);

    QTemporaryDir m_dir;
    QString m_program;
    SvgChild::Limits m_usual;
};

void TestSvgChild::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = SvgChild::program();
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
    m_usual = SvgChild::limits();
}

void TestSvgChild::cleanup()
{
    SvgChild::reopen();
    SvgChild::setProgram(QString());
    SvgChild::setLimits(m_usual);
}

QString TestSvgChild::script(const QString &name, const QByteArray &body)
{
    const QString path = m_dir.filePath(name);
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n"))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Plain pictures come as Qt draws them, pixel for pixel, but drawn by a child.
void TestSvgChild::drawnAsQtDrawsIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("thumbnail");
    QTest::newRow("an icon") << plainIcon() << false;
    QTest::newRow("an icon with text")
        << QByteArray(plainIcon()).replace("</svg>", "<text x=\"4\" y=\"46\" font-size=\"8\">Zuredi</text></svg>")
        << false;
    // What Qt's reader is given is the document written again: text runs, entities, the
    // document type's defaults, prefixes and style sheets come as Qt reads them from the original.
    QTest::newRow("text in runs")
        << QByteArray(plainIcon())
               .replace("</svg>",
                   "<text x=\"2\" y=\"20\" font-size=\"9\">Zu<!-- a -->re<![CDATA[di]]> &amp; <?pi x?>"
                   "<tspan fill=\"red\"> &lt;log&gt;</tspan>  <title>t</title> ok </text>"
                   "<text x=\"2\" y=\"40\" font-size=\"9\" xml:space=\"preserve\">a \t b&#13;&#10;c  d</text></svg>")
        << false;
    // Qt reads each run of a style sheet as a sheet of its own.
    QTest::newRow("a style sheet in runs") << square(8,
        "<style>rect { fi<!-- a -->ll: red } circle { fill: <![CDATA[green]]> }</style>"
        "<rect width=\"8\" height=\"4\"/><circle cx=\"4\" cy=\"6\" r=\"2\"/>")
                                           << false;
    QTest::newRow("a document type, prefixes and a style sheet") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE svg [<!ENTITY ns "
        "\"http://www.w3.org/2000/svg\"><!ENTITY blue \"#00f\"><!ATTLIST svg:rect fill CDATA "
        "\"green\">]>\n<!-- made by hand -->\n<svg:svg xmlns:svg=\"&ns;\" width=\"60\" height=\"40\">"
        "<svg:style type=\"text/css\"><![CDATA[ .a { fill: &blue; } ]]> .b { stroke: red }</svg:style>"
        "<svg:rect width=\"30\" height=\"40\"/><svg:rect class=\"a b\" x=\"30\" width=\"30\" "
        "height=\"20\" stroke-width=\"3\"/>\n  <svg:text x=\"2\" y=\"38\" font-size=\"9\">\xe9t\xe9"
        "</svg:text></svg:svg>\n<!-- end -->\n") << false;
    QTest::newRow("a picture as a thumbnail, drawn smaller") << square(
        2000, "<circle cx=\"1000\" cy=\"1000\" r=\"900\" fill=\"green\" stroke=\"black\" stroke-width=\"40\"/>")
                                                             << true;
}

void TestSvgChild::drawnAsQtDrawsIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, thumbnail);
    MessageCapture capture;
    SvgChild::resetMostRunning();
    const QSize fit = thumbnail ? QSize(UtilImage::ThumbnailDecodeSide, UtilImage::ThumbnailDecodeSide) : QSize();
    const QImage drawn = thumbnail ? OffGuiThread::readThumbnail(bytes) : OffGuiThread::readImage(bytes);
    const QImage own = qtsOwn(bytes, fit);
    QVERIFY(!own.isNull());
    QCOMPARE(drawn.size(), own.size());
    QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32), own.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(SvgChild::mostRunning(), 1);
    QCOMPARE(capture.warnings().filter("picture refused"), QStringList());
}

// A child is killed at whichever limit it reaches first; each limit here is the one reached.
void TestSvgChild::killedAtEachLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("program"); // empty: the real one
    QTest::addColumn<int>("cpuSeconds");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<qint64>("residentBytes");
    QTest::addColumn<QString>("refused");
    // What stopped it (UtilImage::NotDrawn): a limit the document reached, which it would reach
    // again; what says nothing of the document, which a later read may not meet; or the child's
    // own fault.
    QTest::addColumn<int>("notDrawn");
    const qint64 ample = qint64(4) << 30;
    const int overLimit = int(UtilImage::NotDrawn::DrawingLimit);
    const int stopped = int(UtilImage::NotDrawn::Stopped);
    const int childsFault = int(UtilImage::NotDrawn::No);
    QTest::newRow("a document that spins") << spinning() << "" << 1 << 60000 << ample
                                           << "the SVG drawing program reached its CPU time limit of 1 s" << overLimit;
    // The kernel refuses the picture's memory at once where it can, so that the child never
    // holds more than its bound; elsewhere the caller kills it soon after it outgrows it.
    QTest::newRow("a document that grows")
        << growing() << "" << 60 << 60000 << qint64(160) * 1024 * 1024
        << (dataLimited ? "the SVG drawing program reached its memory limit of 160 MiB"
                        : "the SVG drawing program outgrew its memory limit of 160 MiB")
        << overLimit;
    // Its CPU time spent, a child that takes no notice of SIGXCPU is killed by the kernel.
    QTest::newRow("a document that spins past SIGXCPU")
        << plainIcon() << "ulimit -S -t 1; ulimit -H -t 2; trap '' XCPU; while :; do :; done" << 1 << 60000 << ample
        << "the SVG drawing program was killed" << overLimit;
    // A deadline passes while a loaded machine runs others, a kill comes from the system.
    QTest::newRow("a child that stops answering")
        << plainIcon() << "exec sleep 120" << 60 << 1000 << ample
        << "the SVG drawing program did not answer within its deadline of 1000 ms" << stopped;
    QTest::newRow("a child killed from outside")
        << plainIcon() << "kill -KILL $$" << 60 << 60000 << ample << "the SVG drawing program was killed" << stopped;
    // Ended from outside by any other signal; perl sets the signal's default first, which a
    // shell cannot where it was ignored when the test started.
    for (const auto &ended : {qMakePair(QStringLiteral("TERM"), 15), qMakePair(QStringLiteral("INT"), 2),
             qMakePair(QStringLiteral("HUP"), 1), qMakePair(QStringLiteral("QUIT"), 3)}) {
        const QString program
            = QStringLiteral("ulimit -c 0; exec perl -e '$SIG{%1} = \"DEFAULT\"; kill \"%1\", $$; sleep 60'")
                  .arg(ended.first);
        QTest::addRow("a child ended from outside by SIG%s", qPrintable(ended.first))
            << plainIcon() << program << 60 << 60000 << ample
            << QStringLiteral("the SVG drawing program was ended by signal %1").arg(ended.second) << stopped;
    }
    // What runs in its place fails before the program has begun (a wrapper, the loader).
    QTest::newRow("a wrapper that fails")
        << plainIcon() << "exit 1" << 60 << 60000 << ample << "the SVG drawing program ended with status 1" << stopped;
    QTest::newRow("a loader that finds no program") << plainIcon() << "exit 127" << 60 << 60000 << ample
                                                    << "the SVG drawing program ended with status 127" << stopped;
    QTest::newRow("a child that writes no picture")
        << plainIcon() << "cat >/dev/null; echo this is no picture, nor any reply" << 60 << 60000 << ample
        << "the SVG drawing program wrote no reply" << childsFault;
    QTest::newRow("a child that dies") << plainIcon() << "kill -SEGV $$" << 60 << 60000 << ample
                                       << "the SVG drawing program died of signal 11" << childsFault;
    // The rest of the document is not written to a child that is gone.
    QTest::newRow("a child that dies before reading a large document")
        << QByteArray(plainIcon()).replace("</svg>", QByteArray(8 << 20, ' ') + "</svg>") << "kill -SEGV $$" << 60
        << 60000 << ample << "the SVG drawing program died of signal 11" << childsFault;
}

void TestSvgChild::killedAtEachLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, program);
    QFETCH(int, cpuSeconds);
    QFETCH(int, deadlineMs);
    QFETCH(qint64, residentBytes);
    QFETCH(QString, refused);
    QFETCH(int, notDrawn);
    if (!program.isEmpty())
        SvgChild::setProgram(script("child.sh", program.toUtf8()));
    SvgChild::Limits limits = m_usual;
    limits.cpuSeconds = cpuSeconds;
    limits.deadlineMs = deadlineMs;
    limits.residentBytes = residentBytes;
    SvgChild::setLimits(limits);
    MessageCapture capture;
    const qint64 peakBefore = childrenPeak();
    UtilImage::NotDrawn stoppedBy = UtilImage::NotDrawn::No;
    QVERIFY(OffGuiThread::readImage(bytes, QByteArray(), QSize(), QSize(), &stoppedBy).isNull());
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(
        warnings.first().startsWith("UtilImage::readImage: picture refused: " + refused), qPrintable(warnings.first()));
    QCOMPARE(int(stoppedBy), notDrawn);
    QCOMPARE(SvgChild::running(), 0);
    // Held by the kernel, the child never had more data than its bound, besides its program's
    // own code (unless one reaped before had more).
    const qint64 code = qint64(48) << 20;
    if (dataLimited && peakBefore <= residentBytes + code)
        QVERIFY2(childrenPeak() <= residentBytes + code, qPrintable(QString::number(childrenPeak())));
}

// Whatever the document holds, each way of reading a picture ends within the child's limits:
// its CPU time (2 s), its deadline (3 s of the time it could run, so on an idle core 3 s in all,
// and never more than four times that) and its memory (352 MiB); with the caller's margin 4 s
// and 400 MiB.
void TestSvgChild::everyReadEndsWithinItsBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("program");
    // The bound a refusal must name, where one must stop the child (empty: drawn or refused).
    QTest::addColumn<QString>("stoppedBy");
    QTest::newRow("a document that spins") << spinning() << ""
                                           << "";
    QTest::newRow("the largest picture taken") << QByteArray(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16384\" "
        "height=\"4096\"><rect width=\"16384\" height=\"4096\" "
        "fill=\"blue\"/></svg>") << ""
                                               << "";
    QTest::newRow("a child that stops answering") << plainIcon() << "exec sleep 120"
                                                  << "within its deadline";
}

void TestSvgChild::everyReadEndsWithinItsBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, program);
    QFETCH(QString, stoppedBy);
    if (!program.isEmpty())
        SvgChild::setProgram(script("child.sh", program.toUtf8()));
    const QString path = m_dir.filePath("picture.svg");
    QVERIFY(writeFile(path, bytes));
    const qint64 margin = 1000;
    MessageCapture capture;
    for (int way = 0; way < 3; ++way) {
        const int told = capture.warnings().size();
        const qint64 cpuBefore = childrenCpuMs();
        const QImage image = way == 0 ? OffGuiThread::readImage(bytes)
            : way == 1                ? OffGuiThread::readImageFile(path)
                                      : OffGuiThread::readThumbnail(bytes);
        // Drawn or refused, but within the bounds.
        const qint64 cpu = childrenCpuMs() - cpuBefore;
        QVERIFY2(cpu <= m_usual.cpuSeconds * 1000 + margin, qPrintable(QString::number(cpu)));
        QVERIFY(image.isNull() || image.width() >= 1024);
        // A child that never answers is killed at its deadline, not waited out (the time each
        // way takes is in bench_util_svg_child).
        if (!stoppedBy.isEmpty()) {
            const QStringList said = capture.warnings().mid(told);
            QVERIFY(image.isNull());
            QVERIFY2(!said.isEmpty() && said.last().contains(stoppedBy), qPrintable(said.join('\n')));
        }
    }
    QVERIFY2(childrenPeak() <= m_usual.residentBytes + (qint64(48) << 20), qPrintable(QString::number(childrenPeak())));
}

// What is weighed before drawing costs less than the drawing: each of these took the weighing
// far beyond the child's CPU time, while Qt draws them at once (or, for numbers run together,
// keeps each number Qt's parser starts).
void TestSvgChild::earlyRefusalsCostLessThanDrawing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refused"); // empty: drawn
    QTest::newRow("30000 elements sharing one id, each used")
        << HostileSvg::blueUnder("<defs>" + QByteArray("<g id=\"a\"/>").repeated(30000) + "</defs>"
               + QByteArray("<use xlink:href=\"#a\"/>").repeated(30000))
        << "";
    QTest::newRow("a dash pattern of 1000000 entries on 5000 strokes") << HostileSvg::blueUnder(
        "<g stroke=\"black\" stroke-width=\"0.1\" stroke-dasharray=\"" + QByteArray("1 ").repeated(1000000) + "\">"
        + QByteArray("<path d=\"M0 0 L4 3\"/>").repeated(5000) + "</g>")
                                                                       << "";
    QTest::newRow("4400000 numbers run together")
        << HostileSvg::blueUnder("<defs><polygon points=\"" + QByteArray(".1").repeated(4400000) + "\"/></defs>")
        << "an SVG of more than 4194304 numbers";
}

void TestSvgChild::earlyRefusalsCostLessThanDrawing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refused);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes);
    const QStringList warnings
        = refused.isEmpty() ? QStringList() : QStringList {"UtilImage::readImage: picture refused: " + refused};
    QCOMPARE(capture.warnings().filter("picture refused"), warnings);
    QCOMPARE(image.isNull() ? QSize() : image.size(), refused.isEmpty() ? QSize(4, 3) : QSize());
}

// Without a program to draw them, SVGs are refused, the reason said once; none is drawn here.
void TestSvgChild::missingProgramRefusesEverySvg_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("refused");
    QTest::newRow("missing") << "missing"
                             << "no SVG drawing program at ";
    QTest::newRow("not a program") << "not a program"
                                   << "the SVG drawing program ";
}

void TestSvgChild::missingProgramRefusesEverySvg()
{
    QFETCH(QString, program);
    QFETCH(QString, refused);
    const QString path = m_dir.filePath(program);
    if (program == "not a program") {
        QVERIFY(writeFile(path, QByteArray(64, 'x')));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SvgChild::setProgram(path);
    MessageCapture capture;
    for (int i = 0; i < 3; ++i)
        QVERIFY(OffGuiThread::readImage(plainIcon()).isNull());
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(
        warnings.first().startsWith("UtilImage::readImage: picture refused: " + refused), qPrintable(warnings.first()));
    QVERIFY(warnings.first().contains(path));
    // Other pictures read as ever.
    QVERIFY(!OffGuiThread::readImage(UtilImage::imageToByteArray(QImage(4, 3, QImage::Format_RGB32))).isNull());
}

// Many pictures at once: a few children run, the others wait for them, all are drawn.
void TestSvgChild::fewChildrenAtATime()
{
    // Each child takes a while, so that they overlap.
    SvgChild::setProgram(script("slow.sh", "sleep 0.3\nexec '" + QFile::encodeName(m_program) + "' \"$@\""));
    SvgChild::resetMostRunning();
    const int pictures = 3 * SvgChild::mostAtOnce() + 1;
    std::vector<QImage> drawn(static_cast<size_t>(pictures));
    std::vector<std::thread> threads;
    for (int i = 0; i < pictures; ++i)
        threads.emplace_back([&drawn, i] { drawn[size_t(i)] = UtilImage::readThumbnail(plainIcon()); });
    for (std::thread &thread : threads)
        thread.join();
    for (const QImage &image : drawn)
        QCOMPARE(image.size(), QSize(48, 48));
    QCOMPARE(SvgChild::mostRunning(), SvgChild::mostAtOnce());
    QVERIFY(SvgChild::mostAtOnce() >= 1 && SvgChild::mostAtOnce() <= 4);
    QCOMPARE(SvgChild::running(), 0);
}

// Children still drawing when the program closes are killed; their callers are given nothing.
void TestSvgChild::childrenAreKilledAtClose_data()
{
    QTest::addColumn<bool>("quitting");
    QTest::newRow("killed") << false;
    QTest::newRow("the application quitting") << true;
}

void TestSvgChild::childrenAreKilledAtClose()
{
    QFETCH(bool, quitting);
    SvgChild::setProgram(script("hang.sh", "exec sleep 120"));
    SvgChild::Limits limits = m_usual;
    limits.deadlineMs = 120000;
    SvgChild::setLimits(limits);
    MessageCapture capture;
    std::atomic<bool> done {false};
    QImage image(1, 1, QImage::Format_RGB32);
    std::thread reading([&] {
        image = UtilImage::readImage(plainIcon());
        done = true;
    });
    // Also when a check fails: the read ends before the thread goes.
    const auto ended = qScopeGuard([&reading] {
        SvgChild::killAll();
        if (reading.joinable())
            reading.join();
    });
    QTRY_COMPARE(SvgChild::running(), 1);
    if (quitting)
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    else
        SvgChild::killAll(); // what the process's exit does
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
    QVERIFY(image.isNull());
    QCOMPARE(capture.warnings().filter("the SVG drawing program was killed").size(), 1);
    QCOMPARE(SvgChild::running(), 0);
}

// A close closes the queue: the children running are killed, the reads waiting for one are
// refused at once, and no child starts after it; none is left, running or unreaped.
void TestSvgChild::readsWaitingAreRefusedAtClose()
{
    // Each child says it started, then never answers.
    const QString started = m_dir.filePath("started");
    QFile::remove(started);
    SvgChild::setProgram(script("counted.sh", "echo started >> '" + QFile::encodeName(started) + "'\nexec sleep 120"));
    SvgChild::Limits limits = m_usual;
    limits.deadlineMs = 120000;
    SvgChild::setLimits(limits);
    MessageCapture capture;
    const int reads = 3 * SvgChild::mostAtOnce();
    std::atomic<int> done {0};
    std::vector<QImage> drawn(static_cast<size_t>(reads), QImage(1, 1, QImage::Format_RGB32));
    std::vector<std::thread> threads;
    for (int i = 0; i < reads; ++i) {
        threads.emplace_back([&drawn, &done, i] {
            drawn[size_t(i)] = UtilImage::readImage(plainIcon());
            ++done;
        });
    }
    // Also when a check fails: every read ends before its thread goes.
    const auto ended = qScopeGuard([&threads, &done, reads] {
        while (done.load() < reads) {
            SvgChild::killAll();
            QTest::qWait(20);
        }
        for (std::thread &thread : threads)
            thread.join();
    });
    const auto startedChildren = [&started] {
        QFile counted(started);
        return counted.open(QIODevice::ReadOnly) ? int(counted.readAll().count("started")) : 0;
    };
    QTRY_COMPARE(startedChildren(), SvgChild::mostAtOnce());
    QCOMPARE(SvgChild::running(), SvgChild::mostAtOnce());
    SvgChild::killAll();
    QTRY_COMPARE_WITH_TIMEOUT(done.load(), reads, 30000);
    for (const QImage &image : drawn)
        QVERIFY(image.isNull());
    QCOMPARE(capture.warnings().filter("the SVG drawing program was killed").size(), SvgChild::mostAtOnce());
    QCOMPARE(
        capture.warnings().filter("the program is closing: no SVG is drawn").size(), reads - SvgChild::mostAtOnce());
    QCOMPARE(SvgChild::running(), 0);
    QCOMPARE(ownChildren(), QStringList());
    QCOMPARE(startedChildren(), SvgChild::mostAtOnce());
    // And a read after the close is refused at once.
    capture.clear();
    QVERIFY(OffGuiThread::readImage(plainIcon()).isNull());
    QCOMPARE(capture.warnings(),
        QStringList {"UtilImage::readImage: picture refused: the program is closing: no SVG "
                     "is drawn"});
}

// A large picture is held about once while the caller takes it: the child hands back the pages
// it has written. A filter between them stops passing the reply on a little before its end and
// looks at how much the child holds then.
void TestSvgChild::pictureIsHeldOnce()
{
    const qint64 picture = qint64(8192) * 8192 * 4;
    const qint64 passed = picture - (qint64(32) << 20);
    const QString resident = m_dir.filePath("resident");
    const QString fifo = m_dir.filePath("reply");
    QFile::remove(resident);
    QFile::remove(fifo);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray q = "'";
    // A job in the background reads nothing unless given its input by another name.
    SvgChild::setProgram(script("filtered.sh",
        "exec 3<&0\n" + q + QFile::encodeName(m_program) + q + " \"$@\" <&3 > " + q + QFile::encodeName(fifo) + q
            + " &\nchild=$!\n{ dd bs=65536 count=" + QByteArray::number(passed / 65536)
            + " iflag=fullblock status=none; grep VmRSS /proc/$child/status > " + q + QFile::encodeName(resident) + q
            + "; cat; } < " + q + QFile::encodeName(fifo) + q + "\nwait $child"));
    SvgChild::Limits limits = m_usual;
    limits.residentBytes = 2 * picture;
    limits.deadlineMs = 60000;
    SvgChild::setLimits(limits);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(growing());
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(image.size(), QSize(8192, 8192));
    QCOMPARE(image.pixelColor(8000, 8000), QColor(Qt::blue));
    QFile said(resident);
    QVERIFY(said.open(QIODevice::ReadOnly));
    // "VmRSS:    123456 kB"
    const QList<QByteArray> fields = said.readAll().simplified().split(' ');
    QCOMPARE(fields.size(), 3);
    const qint64 held = fields.at(1).toLongLong() * 1024;
    // What is left to write, and what the child holds besides, well under the whole picture.
    QVERIFY2(held < picture / 2, qPrintable(QString::number(held)));
}

// The caller's reader of a reply takes only a whole picture of the size its header announces.
void TestSvgChild::replyIsTakenOnlyWhole_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QSize>("fitWithin");
    QTest::addColumn<QSize>("size"); // invalid: none
    QTest::addColumn<QString>("refused");
    const quint32 argb = QImage::Format_ARGB32_Premultiplied;
    const QByteArray pixels(4 * 3 * 4, '\x7f');
    QTest::newRow("a whole picture") << header(0, 4, 3, argb, 48) + pixels << QSize() << QSize(4, 3) << "";
    QTest::newRow("cut short") << header(0, 4, 3, argb, 48) + pixels.left(47) << QSize() << QSize()
                               << "the SVG drawing program wrote a reply cut short";
    QTest::newRow("a header cut short") << header(0, 4, 3, argb, 48).left(20) << QSize() << QSize()
                                        << "the SVG drawing program wrote a reply cut short";
    QTest::newRow("more than announced") << header(0, 4, 3, argb, 48) + pixels + "x" << QSize() << QSize()
                                         << "the SVG drawing program wrote more than it announced";
    QTest::newRow("bytes not those of its size") << header(0, 4, 3, argb, 47) + pixels.left(47) << QSize() << QSize()
                                                 << "the SVG drawing program announced 47 bytes for a picture of 4 x 3";
    QTest::newRow("a side beyond the cap") << header(0, 16385, 1, argb, 16385 * 4) << QSize() << QSize()
                                           << "the SVG drawing program announced a picture of 16385 x 1 out of bounds";
    QTest::newRow("more bytes than the cap")
        << header(0, 16384, 16384, argb, quint64(16384) * 16384 * 4) << QSize() << QSize()
        << "the SVG drawing program announced a picture of 16384 x 16384 out of "
           "bounds";
    QTest::newRow("larger than the box") << header(0, 40, 3, argb, 480) << QSize(20, 20) << QSize()
                                         << "the SVG drawing program announced a picture of 40 x 3 out of bounds";
    QTest::newRow("no size") << header(0, 0, 3, argb, 0) << QSize() << QSize()
                             << "the SVG drawing program announced a picture of 0 x 3 out of bounds";
    QTest::newRow("a format not taken") << header(0, 4, 3, QImage::Format_Mono, 48) + pixels << QSize() << QSize()
                                        << "the SVG drawing program announced a picture of 4 x 3 out of bounds";
    QTest::newRow("no reply") << QByteArray(40, 'x') << QSize() << QSize() << "the SVG drawing program wrote no reply";
    QTest::newRow("nothing") << QByteArray() << QSize() << QSize() << "the SVG drawing program wrote a reply cut short";
    QTest::newRow("a refusal") << header(1, 0, 0, 0, 6) + "reason" << QSize() << QSize() << "reason";
    QTest::newRow("a refusal beyond its bound") << header(1, 0, 0, 0, 5000) + QByteArray(5000, 'r') << QSize()
                                                << QSize() << "the SVG drawing program wrote a refusal out of bounds";
    QTest::newRow("a kind unknown") << header(7, 4, 3, argb, 48) + pixels << QSize() << QSize()
                                    << "the SVG drawing program wrote a reply of no kind known";
    QTest::newRow("nothing drawn") << header(2, 0, 0, 0, 0) << QSize() << QSize() << "";
}

void TestSvgChild::replyIsTakenOnlyWhole()
{
    QFETCH(QByteArray, reply);
    QFETCH(QSize, fitWithin);
    QFETCH(QSize, size);
    QFETCH(QString, refused);
    // Byte by byte and whole: the same.
    for (const int piece : {1, int(reply.size())}) {
        SvgChild::ReplyReader reader(fitWithin, QSize());
        for (int at = 0; at < reply.size(); at += piece)
            reader.feed(reply.constData() + at, std::min(piece, int(reply.size()) - at));
        const SvgChild::Drawn drawn = reader.result();
        QCOMPARE(drawn.refused, refused);
        QCOMPARE(drawn.image.isNull() ? QSize() : drawn.image.size(), size);
    }
}

// The child's own work, as its program does it: the reply to a request is the picture the
// document draws, or the reason it is refused.
void TestSvgChild::requestIsAnswered()
{
    const auto answered = [](const QByteArray &request) {
        const QByteArray reply = SvgChild::answer(request);
        SvgChild::ReplyReader reader {QSize(), QSize()};
        reader.feed(reply.constData(), reply.size());
        return reader.result();
    };
    const SvgChild::Drawn drawn = answered(SvgChild::request(plainIcon(), QSize(), QSize()));
    QCOMPARE(
        drawn.image.convertToFormat(QImage::Format_ARGB32), qtsOwn(plainIcon()).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(
        answered(SvgChild::request(plainIcon(), QSize(), QSize(10, 10))).refused, "larger than 10 x 10 QSize(48, 48)");
    QCOMPARE(answered("ZSV").refused, "no request to draw an SVG");
    QCOMPARE(answered(SvgChild::request("<svg><image href=\"/dev/zero\"/>", QSize(), QSize())).refused,
        "an SVG that does not read as XML: Premature end of document.");
}

QTEST_MAIN(TestSvgChild)
#include "tst_svgchild.moc"
