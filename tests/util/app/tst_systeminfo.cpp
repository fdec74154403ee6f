/*
 * Checks what SystemInfo reports about the machine it runs on. Facts read from text files are
 * tested against small files written to a temporary folder and handed over through
 * SystemInfo::Paths, so those results do not depend on the host. The remaining facts are asked of
 * the shared instance and compared with QSysInfo or /proc/meminfo, or pinned to constants. The
 * expected texts are those of a Linux system. In the tables, empty file content means the file
 * does not exist, and an empty expectation means a fallback that the test works out at run time.
 */
#include "util/app/SystemInfo.h"

#include "MessageCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void osVersion_data();
    void osVersion();
    void computerName_data();
    void computerName();
    void computerNameOfBadFile();
    void systemFacts();
    void memoryAgreesWithProcMeminfo();
    void fixedAnswers();
    void processorCount_data();
    void processorCount();

private:
    QString write(const QString &name, const QByteArray &content);
    // Removed with its contents when the test object is destroyed. Files stay between rows, so a
    // test must point at a name that is never written when it wants a missing file.
    QTemporaryDir m_folder;
};

void TestSystemInfo::initTestCase()
{
    // If this fails, Qt Test skips the test functions, which would otherwise write to a folder
    // that does not exist.
    QVERIFY(m_folder.isValid());
}

QString TestSystemInfo::write(const QString &name, const QByteArray &content)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    // Truncating matters because rows reuse file names: the tail of a longer earlier file would
    // otherwise remain. QVERIFY cannot be used in a function that returns a value, so a failure
    // ends the program through qFatal.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestSystemInfo::osVersion_data()
{
    QTest::addColumn<QByteArray>("first"); // empty: the file is missing
    QTest::addColumn<QByteArray>("second"); // likewise
    QTest::addColumn<QString>("expected"); // empty: the kernel's name and release

    // PRETTY_NAME is preferred even though NAME comes earlier in the file.
    QTest::newRow("pretty name") << QByteArray(
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
                                 << QByteArray() << "Debian GNU/Linux 12 (bookworm)";
    // Without PRETTY_NAME the result is NAME and VERSION_ID joined by a space. Single quotes are
    // stripped like double ones, and the comment line is skipped.
    QTest::newRow("name and version") << QByteArray("# comment\nNAME='Fedora Linux'\nVERSION_ID=39\n") << QByteArray()
                                      << "Fedora Linux 39";
    QTest::newRow("second file when the first is missing")
        << QByteArray() << QByteArray("PRETTY_NAME=\"Arch Linux\"") << "Arch Linux";
    QTest::newRow("first file wins") << QByteArray("PRETTY_NAME=Alpine") << QByteArray("PRETTY_NAME=Other") << "Alpine";
    QTest::newRow("no files") << QByteArray() << QByteArray() << "";
    // A first file that exists but names nothing still ends the search. The second file is not
    // consulted, and the kernel text is used.
    QTest::newRow("nothing useful") << QByteArray("ID=debian\n") << QByteArray("PRETTY_NAME=Other") << "";
}

void TestSystemInfo::osVersion()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, expected);

    SystemInfo::Paths paths;
    // Both entries start out as names that are never written, so the host's own files cannot
    // affect the result.
    paths.osRelease
        = QStringList {m_folder.filePath(QStringLiteral("missing-1")), m_folder.filePath(QStringLiteral("missing-2"))};
    if (!first.isEmpty())
        paths.osRelease[0] = write(QStringLiteral("os-release-1"), first);
    if (!second.isEmpty())
        paths.osRelease[1] = write(QStringLiteral("os-release-2"), second);
    // The fallback depends on the running kernel, so the table cannot hold it.
    if (expected.isEmpty())
        expected = QStringLiteral("Linux ") + QSysInfo::kernelVersion();

    MessageCapture capture;
    QCOMPARE(SystemInfo(paths).osVersion(), expected);
    QVERIFY(capture.all().isEmpty());
}

void TestSystemInfo::computerName_data()
{
    QTest::addColumn<QByteArray>("machineInfo"); // empty: the file is missing
    QTest::addColumn<QString>("expected"); // empty: the host name

    QTest::newRow("pretty host name") << QByteArray("PRETTY_HOSTNAME=\"Edit Suite 3\"\nICON_NAME=computer\n")
                                      << "Edit Suite 3";
    QTest::newRow("escapes in double quotes")
        << QByteArray("PRETTY_HOSTNAME=\"Bob\\\"s \\\\ Mac\"\n") << "Bob\"s \\ Mac";
    // Blanks around the line are ignored and just the outer pair of quotes is removed, so the two
    // quotes in the middle stay as they are.
    QTest::newRow("single quotes, comments, blanks")
        << QByteArray("# set by hostnamectl\n\n  PRETTY_HOSTNAME='Dana''s box'  \n") << "Dana''s box";
    QTest::newRow("unquoted") << QByteArray("PRETTY_HOSTNAME=suite-4") << "suite-4";
    // Three UTF-8 bytes a character: the whole name, however long.
    QTest::newRow("three-byte characters")
        << QByteArray("PRETTY_HOSTNAME=\"編集室のコンピューター\"") << QString::fromUtf8("編集室のコンピューター");
    QTest::newRow("no pretty host name") << QByteArray("ICON_NAME=computer-laptop\n") << "";
    // A key with no value is treated like a missing key.
    QTest::newRow("empty pretty host name") << QByteArray("PRETTY_HOSTNAME=\n") << "";
    QTest::newRow("no file") << QByteArray() << "";
}

void TestSystemInfo::computerName()
{
    QFETCH(QByteArray, machineInfo);
    QFETCH(QString, expected);

    SystemInfo::Paths paths;
    paths.machineInfo = machineInfo.isEmpty() ? m_folder.filePath(QStringLiteral("no-machine-info"))
                                              : write(QStringLiteral("machine-info"), machineInfo);
    const SystemInfo info(paths);
    // The host name varies by machine, so it is taken from the same object.
    if (expected.isEmpty())
        expected = info.hostName();
    MessageCapture capture;
    QCOMPARE(info.computerName(), expected);
    QVERIFY(capture.all().isEmpty());
}

void TestSystemInfo::computerNameOfBadFile()
{
    SystemInfo::Paths paths;
    // The bytes ff and fe never occur in UTF-8. The name is not repaired or cut: the host name
    // replaces it whole, with one warning that gives the path.
    paths.machineInfo
        = write(QStringLiteral("machine-info-bad"), QByteArray("PRETTY_HOSTNAME=\"bad \xff\xfe name\"\n"));
    const SystemInfo info(paths);
    MessageCapture capture;
    QCOMPARE(info.computerName(), info.hostName());
    QCOMPARE(capture.texts(QtWarningMsg),
        QStringList {QStringLiteral("SystemInfo: not valid UTF-8: \"%1\"").arg(paths.machineInfo)});
}

void TestSystemInfo::systemFacts()
{
    SystemInfo *info = SystemInfo::instance();
    QCOMPARE(SystemInfo::instance(), info);
    QVERIFY(!info->hostName().isEmpty());
    QCOMPARE(info->hostName(), QSysInfo::machineHostName());
    QCOMPARE(info->kernel(), QStringLiteral("Linux ") + QSysInfo::kernelVersion());
    // Fixed text followed by a single word without spaces, for example "X11; Linux x86_64".
    QVERIFY2(QRegularExpression(QStringLiteral("^X11; Linux \\S+$")).match(info->osUserAgent()).hasMatch(),
        qPrintable(info->osUserAgent()));
    QVERIFY(!info->osVersion().isEmpty());
    QVERIFY(info->physicalCpuCoreCount() >= 1);
}

void TestSystemInfo::memoryAgreesWithProcMeminfo()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        QSKIP("no /proc/meminfo");
    // -1 marks a line that was not found. Zero would not do for swap, since a machine without swap
    // really reports 0.
    qint64 total = -1;
    qint64 swap = -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        // simplified() reduces the padding to single spaces: "MemTotal:   16384 kB" splits into
        // "MemTotal:", "16384" and "kB". The unit is 1024 bytes, so this gives 16777216.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields.at(0) == "MemTotal:")
            total = fields.at(1).toLongLong() * 1024;
        else if (fields.size() >= 2 && fields.at(0) == "SwapTotal:")
            swap = fields.at(1).toLongLong() * 1024;
    }
    QVERIFY(total > 0);
    QCOMPARE(SystemInfo::instance()->totalRAM(), total);
    QCOMPARE(SystemInfo::instance()->totalSwap(), swap);
}

void TestSystemInfo::fixedAnswers()
{
    const SystemInfo *info = SystemInfo::instance();
    MessageCapture capture;
    QCOMPARE(info->usedRAM(), qint64(0x80000000LL));
    QCOMPARE(info->usedSwap(), qint64(0x80000000LL));
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    QCOMPARE(capture.texts(QtWarningMsg),
        (QStringList {"SystemInfo::usedRAM: implement me", "SystemInfo::usedSwap: implement me"}));
    QCOMPARE(info->cpuCount(), quint8(0));
    QCOMPARE(info->logicalCpuCoreCount(), quint8(0));
    QCOMPARE(info->processRAM(), qint64(0));
    QVERIFY(info->cpuModel().isEmpty());
    QVERIFY(info->motherboard().isEmpty());
    QCOMPARE(info->cpuMHz(), 0.0);
}

// The rule is: take the available count if it is at least 1, else the configured count, else 1,
// and never more than 255.
void TestSystemInfo::processorCount_data()
{
    QTest::addColumn<long>("available");
    QTest::addColumn<long>("configured");
    QTest::addColumn<int>("expected");

    QTest::newRow("available") << 8L << 16L << 8;
    QTest::newRow("configured when none available") << 0L << 4L << 4;
    QTest::newRow("configured when unknown") << -1L << 2L << 2;
    QTest::newRow("never 0") << 0L << 0L << 1;
    QTest::newRow("errors") << -1L << -1L << 1;
    // Cut down to 8 bits, 256 would become 0 and, in the next row, 300 would become 300 - 256 =
    // 44. Both must stop at 255.
    QTest::newRow("256 is not 0") << 256L << 256L << 255;
    QTest::newRow("300 is not 44") << 300L << 0L << 255;
    QTest::newRow("255") << 255L << 512L << 255;
}

void TestSystemInfo::processorCount()
{
    QFETCH(long, available);
    QFETCH(long, configured);
    QFETCH(int, expected);
    // The cast gives both sides the same type, which QCOMPARE requires, and makes a failure print
    // as a number.
    QCOMPARE(int(SystemInfo::processorCount(available, configured)), expected);
}

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
