/*
 * Checks the disk-backed block layer against real temporary folders and a fake layer below it. The
 * name tests pin the block file format in both directions; the other tests put files in a folder,
 * or let reads create them, and compare what is served, what lies on disk, what the fake was asked
 * for and what was logged. The layer does its folder work in its constructor: it makes the folder,
 * reads the files found there and removes those it refuses. Files to be found, and the capture of
 * warnings, therefore have to be in place before a layer is built. Every test uses folders of its
 * own, so no state passes from one to the next.
 */
#include "playback/cache/FileLayer.h"

#include "FakeLayers.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Cache;
using CacheTests::FakeBottom;
using CacheTests::fileA;
using CacheTests::fileB;
using CacheTests::patterned;

namespace {

// The braced text form of the id, which is the form block file names carry; the unbraced form is
// refused by the parser.
const QString idA = fileA.toString();

// A file layer over a bottom layer of 1000-byte blocks, in a folder of its own; bound as
// auto &[folder, bottom, layer] = stack.
struct FileStack
{
    // The limit is the number of blocks the layer may hold. Block size 1000 is given to both
    // layers, so block n covers bytes n * 1000 to n * 1000 + 999 in each.
    explicit FileStack(int limit)
        : bottom(1000)
        , layer(QDir(folder.path()), 1000, limit)
    {
        layer.setLowerLayer(&bottom);
    }

    // Declaration order matters: the folder must exist before the layer is built on its path, and
    // members are destroyed in reverse, so the layer goes first, then the layer it points to, then
    // the folder with its files.
    QTemporaryDir folder;
    FakeBottom bottom;
    FileLayer layer;
};

// A block file's name, written by hand as the format says.
QString nameOf(const QString &time, const QString &id, const QString &offset, const QString &size,
    const QString &version = QStringLiteral("0000000000000000"))
{
    // All fields come in as text, so that a test can also write malformed ones, such as a time of
    // seven digits. The default version is zero in its full sixteen digits.
    return QStringLiteral("dududerir-%1-%2-%3-%4-%5").arg(time, id, offset, size, version);
}

// The name earlier releases gave a block file, without a version.
QString unversionedNameOf(const QString &time, const QString &id, const QString &offset, const QString &size)
{
    return QStringLiteral("dududerir-%1-%2-%3-%4").arg(time, id, offset, size);
}

// Lower-case hexadecimal, padded with zeros on the left: hex(1024, 8) is 00000400. The digit count
// is a minimum, so a larger value is written out in full rather than cut.
QString hex(qint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

QStringList filesIn(const QString &path)
{
    // QDir::Files leaves out directories, which blockThatCannotBeWrittenIsServedNotKept counts on:
    // the folder it plants under a block's name is not in this list.
    QStringList names = QDir(path).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class TestFileLayer : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void parseFilename_data();
    void parseFilename();
    void startupScan_data();
    void startupScan();
    void restartServesFromDisk();
    void evictionDeletesFiles();
    void blockFileGoneBehindTheLayer_data();
    void blockFileGoneBehindTheLayer();
    void blockThatCannotBeWrittenIsServedNotKept();
    void clearDeletesOnlyThatFile();
    void missingFolderIsMade();
    void folderThatCannotBeMade();
};

void TestFileLayer::names_data()
{
    // QtTest checks each value's type against its column when the row is added, hence the LL
    // suffixes and quint64() casts in the rows.
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint64>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readBack");
    QTest::newRow("block 3 of 1 MiB blocks") << 0x2aLL << 0x300000LL << 0x100000 << quint64(0)
                                             << nameOf("0000002a", idA, "0000000000300000", "00100000") << true;
    QTest::newRow("a short last block") << 0LL << 0x500000LL << 0x1234 << quint64(0)
                                        << nameOf("00000000", idA, "0000000000500000", "00001234") << true;
    QTest::newRow("a version") << 0x2aLL << 0LL << 16 << quint64(0xfedcba9876543210ULL)
                               << nameOf("0000002a", idA, "0000000000000000", "00000010", "fedcba9876543210") << true;
    // Eight digits is a minimum when writing, but the exact width when reading. A time of
    // 0x123456789 therefore gives a nine-digit field that parseFilename refuses.
    QTest::newRow("a time of nine digits") << 0x123456789LL << 0LL << 16 << quint64(0)
                                           << nameOf("123456789", idA, "0000000000000000", "00000010") << false;
}

void TestFileLayer::names()
{
    QFETCH(qint64, time);
    QFETCH(qint64, offset);
    QFETCH(int, size);
    QFETCH(quint64, version);
    QFETCH(QString, name);
    QFETCH(bool, readBack);
    QCOMPARE(FileLayer::filenameFor(time, fileA, offset, size, version), name);
    // The starting values differ from what the rows expect, so a parse that reports success
    // without filling in a field fails the comparisons below.
    qint64 parsedTime = -1;
    QUuid parsedId;
    qint64 parsedOffset = -1;
    int parsedSize = -1;
    FileVersion parsedVersion = 1;
    QCOMPARE(FileLayer::parseFilename(name, parsedTime, parsedId, parsedOffset, parsedSize, parsedVersion), readBack);
    // After a refused name the output arguments are not looked at; callers can count on them only
    // when the result is true.
    if (readBack) {
        QCOMPARE(parsedTime, time);
        QCOMPARE(parsedId, fileA);
        QCOMPARE(parsedOffset, offset);
        QCOMPARE(parsedSize, size);
        QCOMPARE(parsedVersion, version);
    }
}

void TestFileLayer::parseFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("recognised");
    // Offset of block 3 with blocks of 1 MiB, in sixteen digits. Unless a row says otherwise, its
    // name is well formed, so that one deviation at a time decides the result.
    const QString offset = "0000000000300000";
    QTest::newRow("lower case") << nameOf("0000002a", idA, offset, "00100000") << true;
    QTest::newRow("upper-case digits") << nameOf("0000002A", idA.toUpper(), offset.toUpper(), "00100000") << true;
    QTest::newRow("a time of 7 digits") << nameOf("000002a", idA, offset, "00100000") << false;
    QTest::newRow("an unbraced file id") << nameOf("0000002a", fileA.toString(QUuid::WithoutBraces), offset, "00100000")
                                         << false;
    // Dropping the first zero leaves the value at 0x300000 and changes only the width, so it is
    // the digit count that gets the name refused.
    QTest::newRow("an offset of 15 digits") << nameOf("0000002a", idA, offset.mid(1), "00100000") << false;
    // The pattern has to match up to the end of the name; a valid name with something appended is
    // not a block file.
    QTest::newRow("characters after the version") << nameOf("0000002a", idA, offset, "00100000") + ".tmp" << false;
    QTest::newRow("without a version") << unversionedNameOf("0000002a", idA, offset, "00100000") << false;
    QTest::newRow("a version of 15 digits") << nameOf("0000002a", idA, offset, "00100000", "000000000000000") << false;
    // Hexadecimal digits may be in either case, but the prefix has to match exactly.
    QTest::newRow("another prefix case") << nameOf("0000002a", idA, offset, "00100000").replace(0, 1, "D") << false;
    QTest::newRow("not hexadecimal") << nameOf("0000002g", idA, offset, "00100000") << false;
    QTest::newRow("another file") << "notes.txt" << false;
}

void TestFileLayer::parseFilename()
{
    QFETCH(QString, name);
    QFETCH(bool, recognised);
    qint64 time = -1;
    QUuid id;
    qint64 offset = -1;
    int size = -1;
    FileVersion version = 1;
    QCOMPARE(FileLayer::parseFilename(name, time, id, offset, size, version), recognised);
    // Every recognised row spells the same block, so one set of expected values serves them all:
    // 0x2a is the time, 0x300000 the offset and 0x100000 the size.
    if (recognised) {
        QCOMPARE(version, FileVersion(0));
        QCOMPARE(time, 0x2aLL);
        QCOMPARE(id, fileA);
        QCOMPARE(offset, 0x300000LL);
        QCOMPARE(size, 0x100000);
    }
}

void TestFileLayer::startupScan_data()
{
    QTest::addColumn<QStringList>("names"); // files in the folder before the layer starts
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("kept"); // names "#n" stand for names[n]
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("heldCount");
    // An empty list means the order is not checked, not that nothing is held; heldCount covers
    // that.
    QTest::addColumn<QList<int>>("held"); // block indexes, least recently used first (when given)
    QTest::addColumn<QStringList>("warnings"); // in any order; "#" stands for a file's name

    // Names from the layer's own writer, with version 0. Names that it would never write are built
    // with nameOf or unversionedNameOf instead.
    const auto name = [](qint64 time, const QUuid &id, qint64 offset, int size) {
        return FileLayer::filenameFor(time, id, offset, size, 0);
    };
    QTest::newRow("a block file") << QStringList {name(0x2a, fileA, 3 * 1024, 1024)} << QList<int> {1024} << 1024 << 10
                                  << QStringList {"#0"} << 1 << 1 << QList<int> {3} << QStringList();
    // Times 9, 3 and 5 belong to blocks 0, 1 and 2. Sorted by time that is 3, 5, 9, so the blocks
    // come out as 1, 2, 0. The 100-byte file shows that a block shorter than the block size is
    // accepted.
    QTest::newRow("kept in the order of their times")
        << QStringList {name(9, fileA, 0, 1024), name(3, fileA, 1024, 1024), name(5, fileA, 2048, 100)}
        << QList<int> {1024, 1024, 100} << 1024 << 10 << QStringList {"#0", "#1", "#2"} << 3 << 3
        << QList<int> {1, 2, 0} << QStringList();
    // A name that does not parse may belong to someone else, so the file stays on disk and is only
    // reported; this differs from a block file that parses but is unusable, which is deleted.
    QTest::newRow("other names are left alone")
        << QStringList {"notes.txt", nameOf("000002a", idA, hex(0, 16), hex(1024, 8)),
               nameOf("0000002a", fileA.toString(QUuid::WithoutBraces), hex(0, 16), hex(1024, 8))}
        << QList<int> {5, 1024, 1024} << 1024 << 10 << QStringList {"#0", "#1", "#2"} << 3 << 0 << QList<int>()
        << repeated(3, "Cache::FileLayer: ignoring file #");
    QTest::newRow("an earlier release's block file, without a version")
        << QStringList {unversionedNameOf("0000002a", idA, hex(0, 16), hex(1024, 8))} << QList<int> {1024} << 1024 << 10
        << QStringList() << 0 << 0 << QList<int>()
        << QStringList {"Cache::FileLayer: block without a version - removing #"};
    QTest::newRow("a length other than its name's")
        << QStringList {name(1, fileA, 0, 1024)} << QList<int> {1000} << 1024 << 10 << QStringList() << 0 << 0
        << QList<int>()
        << QStringList {"Cache::FileLayer: size didn't match size in name #", "Cache::FileLayer: removing file #"};
    QTest::newRow("larger than a block") << QStringList {name(1, fileA, 0, 2048)} << QList<int> {2048} << 1024 << 10
                                         << QStringList() << 0 << 0 << QList<int>()
                                         << QStringList {"Cache::FileLayer: size too big - removing #",
                                                "Cache::FileLayer: removing file #"};
    // Offset 100 is not a multiple of 1024, so no block index can stand for it.
    QTest::newRow("off a block boundary")
        << QStringList {name(1, fileA, 100, 1024)} << QList<int> {1024} << 1024 << 10 << QStringList() << 0 << 0
        << QList<int>()
        << QStringList {"Cache::FileLayer: does not start on a block boundary #", "Cache::FileLayer: removing file #"};
    // One block can have only one file. The row checks that one of the two is left but not which,
    // since that would depend on the order of the scan.
    QTest::newRow("two files of one block")
        << QStringList {name(1, fileA, 0, 1024), name(2, fileA, 0, 1024)} << QList<int> {1024, 1024} << 1024 << 10
        << QStringList() << 1 << 1 << QList<int> {0}
        << QStringList {"Cache::FileLayer: block not accepted - removing #"};
    // The time is the block's place in the order of use, so two blocks cannot share one, even when
    // they belong to different files. Both have index 0, so the expected list holds whichever is
    // accepted.
    QTest::newRow("two blocks of one time")
        << QStringList {name(1, fileA, 0, 1024), name(1, fileB, 0, 1024)} << QList<int> {1024, 1024} << 1024 << 10
        << QStringList() << 1 << 1 << QList<int> {0}
        << QStringList {"Cache::FileLayer: block not accepted - removing #"};
    // Five good files with a limit of 3: two are deleted without a warning, as this is ordinary
    // eviction and not a damaged folder.
    QTest::newRow("more files than the limit") << QStringList {name(1, fileA, 0, 1024), name(2, fileA, 1024, 1024),
        name(3, fileA, 2048, 1024), name(4, fileA, 3072, 1024), name(5, fileA, 4096, 1024)}
                                               << QList<int> {1024, 1024, 1024, 1024, 1024} << 1024 << 3
                                               << QStringList() << 3 << 3 << QList<int>() << QStringList();
    // A folder left by a run with blocks of 2048 bytes. The two full blocks are too big for 1024,
    // but the 300-byte one fits and starts at 4096, a multiple of 1024, so it lives on as block
    // 4096 / 1024 = 4.
    QTest::newRow("blocks of a larger block size")
        << QStringList {name(1, fileA, 0, 2048), name(2, fileA, 2048, 2048), name(3, fileA, 4096, 300)}
        << QList<int> {2048, 2048, 300} << 1024 << 10 << QStringList {"#2"} << 1 << 1 << QList<int> {4}
        << QStringList {"Cache::FileLayer: size too big - removing #", "Cache::FileLayer: removing file #",
               "Cache::FileLayer: size too big - removing #", "Cache::FileLayer: removing file #"};
}

void TestFileLayer::startupScan()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, lengths);
    QFETCH(int, blockSize);
    QFETCH(int, limit);
    QFETCH(QStringList, kept);
    QFETCH(int, remaining);
    QFETCH(int, heldCount);
    QFETCH(QList<int>, held);
    QFETCH(QStringList, warnings);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(writeFile(folder.filePath(names.at(i)), QByteArray(lengths.at(i), 'b')));

    // The capture has to start before the layer is built, because the scan logs from the
    // constructor.
    MessageCapture capture;
    FileLayer layer(QDir(folder.path()), blockSize, limit);
    QStringList logged = capture.warnings();
    // Temporary names would make the expected texts unwieldy, so each quoted file name is
    // replaced, quotes included, by a bare #.
    for (QString &warning : logged) {
        for (const QString &name : names)
            warning.replace(QLatin1Char('"') + name + QLatin1Char('"'), QStringLiteral("#"));
    }
    // The order in which the folder is read is not part of the contract, so both lists are sorted
    // before they are compared.
    logged.sort();
    warnings.sort();
    QCOMPARE(logged, warnings);

    const QStringList after = filesIn(folder.path());
    QCOMPARE(after.size(), remaining);
    for (const QString &which : kept)
        QVERIFY2(after.contains(names.at(which.mid(1).toInt())), qPrintable(which));
    // The count and the list are two views of the same blocks and have to agree, whatever the scan
    // removed.
    QCOMPARE(layer.lruBlockCount(), heldCount);
    QCOMPARE(layer.heldBlocks().size(), heldCount);
    if (!held.isEmpty()) {
        QList<int> indexes;
        for (const FileBlock &block : layer.heldBlocks())
            indexes << block.index;
        QCOMPARE(indexes, held);
    }
    QVERIFY(layer.assertClassInvariant());
}

void TestFileLayer::restartServesFromDisk()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FakeBottom bottom(1000);
    bottom.setFile(fileA, patterned(2500));
    {
        // The inner scope ends this layer before the second one scans the folder, as a restart
        // would. 2500 bytes in blocks of 1000 make three files, the last of 500 bytes.
        FileLayer layer(QDir(folder.path()), 1000, 10);
        layer.setLowerLayer(&bottom);
        QCOMPARE(layer.getSection(FileSection(fileA, 0, 2500)), patterned(2500));
    }
    QCOMPARE(filesIn(folder.path()).size(), 3);
    bottom.clearAsked();
    FileLayer again(QDir(folder.path()), 1000, 10);
    again.setLowerLayer(&bottom);
    // Bytes 300 to 2299 touch all three blocks, so a single file not taken over by the new layer
    // would show up as a request to the bottom layer.
    QCOMPARE(again.getSection(FileSection(fileA, 300, 2000)), patterned(2500).mid(300, 2000));
    QVERIFY(bottom.asked().isEmpty());
    // The clock goes on after the times found: a new block is the newest.
    bottom.setFile(fileB, patterned(10));
    QVERIFY(!again.getSection(FileSection(fileB, 0, 10)).isEmpty());
    QCOMPARE(again.heldBlocks().last(), FileBlock(fileB, 0));
}

void TestFileLayer::evictionDeletesFiles()
{
    FileStack stack(2);
    auto &[folder, bottom, layer] = stack;
    QVERIFY(folder.isValid());
    bottom.setFile(fileA, patterned(3000));
    // Reading blocks 0, 1 and 2 in order with room for two pushes out block 0, the least recently
    // used, and its file with it.
    QCOMPARE(layer.getSection(FileSection(fileA, 0, 3000)), patterned(3000));
    const QStringList files = filesIn(folder.path());
    QCOMPARE(files.size(), 2);
    // The dash on both sides ties the match to the offset field. A version of zeros ends the name
    // and has no dash after it.
    for (const QString &file : files)
        QVERIFY2(!file.contains(QStringLiteral("-0000000000000000-")), qPrintable(file));
}

void TestFileLayer::blockFileGoneBehindTheLayer_data()
{
    QTest::addColumn<bool>("truncated"); // else deleted
    QTest::addColumn<QString>("warning");
    QTest::newRow("deleted") << false << "Cache::FileLayer - couldn't open file for reading";
    QTest::newRow("cut short") << true << "Cache::FileLayer - got wrong amount from file";
}

void TestFileLayer::blockFileGoneBehindTheLayer()
{
    QFETCH(bool, truncated);
    QFETCH(QString, warning);
    FileStack stack(10);
    auto &[folder, bottom, layer] = stack;
    QVERIFY(folder.isValid());
    bottom.setFile(fileA, patterned(1500));
    QCOMPARE(layer.getSection(FileSection(fileA, 1000, 500)), patterned(1500).mid(1000));
    // Only block 1 was read, so the folder holds a single file, with bytes 1000 to 1499.
    const QString file = folder.filePath(filesIn(folder.path()).value(0));
    if (truncated)
        QVERIFY(writeFile(file, "short"));
    else
        QVERIFY(QFile::remove(file));

    bottom.clearAsked();
    MessageCapture capture;
    QCOMPARE(layer.getSection(FileSection(fileA, 1000, 500)), patterned(1500).mid(1000));
    // The lost file costs one warning and one more request below; the reader gets its bytes all
    // the same.
    QCOMPARE(bottom.askedIndexes(), QList<int> {1});
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().value(0).startsWith(warning), qPrintable(capture.warnings().value(0)));
    // A fresh file in place of the lost one, and nothing left behind.
    QCOMPARE(filesIn(folder.path()).size(), 1);
    QCOMPARE(readFile(folder.filePath(filesIn(folder.path()).value(0))), patterned(1500).mid(1000));
}

void TestFileLayer::blockThatCannotBeWrittenIsServedNotKept()
{
    FileStack stack(10);
    auto &[folder, bottom, layer] = stack;
    QVERIFY(folder.isValid());
    bottom.setFile(fileA, patterned(1000));
    // A folder where the first block's file (written at time 0) is to go.
    const QString blocked = FileLayer::filenameFor(0, fileA, 0, 1000, 0);
    QVERIFY(QDir(folder.path()).mkdir(blocked));

    MessageCapture capture;
    QCOMPARE(layer.getSection(FileSection(fileA, 0, 1000)), patterned(1000));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().value(0).startsWith("Cache::FileLayer - couldn't open file for writing"));
    // Not kept: the next read asks below again, and that one is written.
    QCOMPARE(layer.getSection(FileSection(fileA, 0, 1000)), patterned(1000));
    // The list stands in parentheses because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(bottom.askedIndexes(), (QList<int> {0, 0}));
    QCOMPARE(filesIn(folder.path()).size(), 1);
    QCOMPARE(layer.getSection(FileSection(fileA, 0, 1000)), patterned(1000));
    // The third read adds no request, which shows that the second block was kept after its write
    // succeeded.
    QCOMPARE(bottom.askedIndexes(), (QList<int> {0, 0}));
    QVERIFY(layer.assertClassInvariant());
}

void TestFileLayer::clearDeletesOnlyThatFile()
{
    FileStack stack(10);
    auto &[folder, bottom, layer] = stack;
    QVERIFY(folder.isValid());
    bottom.setFile(fileA, patterned(2000));
    bottom.setFile(fileB, patterned(1500));
    QVERIFY(!layer.getSection(FileSection(fileA, 0, 2000)).isEmpty());
    QVERIFY(!layer.getSection(FileSection(fileB, 0, 1500)).isEmpty());
    QCOMPARE(filesIn(folder.path()).size(), 4);

    MessageCapture capture;
    // File A has two blocks and file B has two, the second of 500 bytes. Clearing A must leave B's
    // files and B's place in the order of use as they were.
    layer.clear(fileA);
    QVERIFY(capture.warnings().isEmpty());
    const QStringList left = filesIn(folder.path());
    QCOMPARE(left.size(), 2);
    for (const QString &name : left)
        QVERIFY2(name.contains(fileB.toString()), qPrintable(name));
    QCOMPARE(layer.heldBlocks(), (QList<FileBlock> {FileBlock(fileB, 0), FileBlock(fileB, 1)}));
}

void TestFileLayer::missingFolderIsMade()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = root.filePath("proxy-cache");
    // Building the layer is enough to make the folder; no block has to be written first.
    FileLayer layer(QDir(path), 1000, 10);
    QVERIFY(QFileInfo(path).isDir());
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the file type bits that stat reports along with the permissions. Only the
    // owner may read, write or enter the folder.
    QCOMPARE(int(status.st_mode & 0777), 0700);
}

void TestFileLayer::folderThatCannotBeMade()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Two levels missing (only one is made), and a file in the folder's place.
    for (const QString &path : {root.filePath("a/b"), root.filePath("file")}) {
        // In the first round this file plays no part; in the second it occupies the very path the
        // layer wants for its folder.
        QVERIFY(writeFile(root.filePath("file"), "x"));
        MessageCapture capture;
        FakeBottom bottom(1000);
        bottom.setFile(fileA, patterned(1000));
        FileLayer layer(QDir(path), 1000, 10);
        layer.setLowerLayer(&bottom);
        QCOMPARE(capture.warnings(),
            QStringList {QStringLiteral("Cache::FileLayer - could not make cache dir \"%1\"").arg(path)});
        // Still usable: blocks are served, and each write fails with a warning.
        QCOMPARE(layer.getSection(FileSection(fileA, 0, 1000)), patterned(1000));
        // The capture still holds the constructor's warning, and the one block read adds one
        // failed write: 1 + 1 = 2.
        QCOMPARE(capture.warnings().size(), 2);
    }
}

// Runs the private slots under a QCoreApplication, so no display is needed. The .moc include that
// follows is required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFileLayer)
#include "tst_filelayer.moc"
