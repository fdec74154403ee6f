/*
 * Checks how ImageSeqDir decides whether a folder holds one numbered image sequence, either for a
 * given file type or for a type guessed from the files. Folder creates real empty files in a
 * temporary directory, the constructor under test scans them, and the tests then look at the
 * count, type, paths and captured debug lines. Since the constructor does the scan and reports its
 * reasons, a MessageCapture has to exist before the object is built. Accepted folders need enough
 * files, a large enough share of one format, and numbers that rise by one in name order.
 */
#include "media/clipfiles/ImageSeqDir.h"

#include "MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Media::ImageSeqDir;
using Util::FileType;

// Lets FileType be a column of the test tables. It must stand at global scope and ahead of the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Util::FileType)

namespace {

// Names of the form prefix + zero-padded number + "." + suffix, for first .. first + count - 1.
QStringList numbered(const QString &prefix, qint64 first, int count, const QString &suffix, int width = 5)
{
    QStringList names;
    // The counter is 64-bit so that rows can go past 2147483647. The width only pads and never
    // cuts: with width 1, the numbers 9 and 10 give "9" and "10".
    for (qint64 n = first; n < first + count; ++n)
        names << prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) + QLatin1Char('.') + suffix;
    return names;
}

// A scratch folder holding empty files with the given names and sub-folders with the given names.
class Folder
{
public:
    // QVERIFY works here because a constructor may use a plain return. A failed check leaves the
    // folder partly filled, with the failure recorded against the running test.
    explicit Folder(const QStringList &files, const QStringList &folders = {})
    {
        QVERIFY(m_dir.isValid());
        for (const QString &name : files) {
            // Opening for writing creates the file, and the QFile destructor closes it at the end
            // of each pass. The files stay empty, so results rest on names alone.
            QFile file(m_dir.filePath(name));
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
        }
        for (const QString &name : folders)
            QVERIFY(QDir(m_dir.path()).mkdir(name));
    }
    QDir dir() const { return QDir(m_dir.path()); }
    QString path(const QString &name) const { return QDir(m_dir.path()).absoluteFilePath(name); }

private:
    // The directory is deleted together with this object, so a Folder has to live as long as
    // something still reads from the disk.
    QTemporaryDir m_dir;
};

// Matches whole lines, so the counts and numbers inside a reason must be exactly right, including
// its leading " - ".
bool containsLine(const QStringList &lines, const QString &line)
{
    for (const QString &each : lines) {
        if (each == line)
            return true;
    }
    return false;
}

} // namespace

class TestImageSeqDir : public QObject
{
    Q_OBJECT

private slots:
    void givenType_data();
    void givenType();
    void suffixIsLiteral_data();
    void suffixIsLiteral();
    void firstMatchingSuffixWins();
    void callersNameFiltersIgnored();
    void pathForIndexOutOfRange();
    void guessedType_data();
    void guessedType();
    void missingOrEmptyFolder();
};

void TestImageSeqDir::givenType_data()
{
    // A count of 0 marks a folder that must be rejected; first and last are then empty and reason
    // holds the exact debug line. For accepted rows reason is empty.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<FileType>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("reason");

    const QStringList none;
    const FileType dpx = FileType::dpx();
    const FileType tiff = FileType::tiff();

    // Five files are the minimum for a given type; the next row has four and fails.
    QTest::newRow("five images") << numbered("a", 1, 5, "dpx") << none << dpx << 5 << "a00001.dpx"
                                 << "a00005.dpx" << QString();
    QTest::newRow("four images") << numbered("a", 1, 4, "dpx") << none << dpx << 0 << QString() << QString()
                                 << " - only 4 files.  too short to be an image sequence";
    // This row and the next fit a limit of nine tenths of the files, rounded down. For 12 files
    // that is 10.8, cut to 10, so ten images pass; for 13 it is 11.7, cut to 11, so ten are too
    // few.
    QTest::newRow("ten of twelve") << numbered("a", 1, 10, "dpx") + QStringList {"notes.txt", "cover.jpg"} << none
                                   << dpx << 10 << "a00001.dpx"
                                   << "a00010.dpx" << QString();
    QTest::newRow("ten of thirteen") << numbered("a", 1, 10, "dpx") + QStringList {"notes.txt", "cover.jpg", "x.wav"}
                                     << none << dpx << 0 << QString() << QString()
                                     << " - only 10 of 13 were the same format - not an image sequence folder";
    // One hidden file and one sub-folder even carry the right suffix. Counting them, or the other
    // hidden names, would change the number of images or the share of the format.
    QTest::newRow("hidden files and folders do not count")
        << numbered("a", 1, 5, "dpx") + QStringList {".DS_Store", "._a00001.dpx", ".hidden.txt"}
        << QStringList {"extra.dpx", "sub1", "sub2"} << dpx << 5 << "a00001.dpx"
        << "a00005.dpx" << QString();
    // Files are taken in name order, where '.' sorts before '0': "f1.tif" is followed by
    // "f10.tif", hence the jump from 1 to 10.
    QTest::newRow("not zero-padded") << numbered("f", 1, 12, "tif", 1) << none << tiff << 0 << QString() << QString()
                                     << " - break in image sequence.  went from 1 to 10";
    // A sequence may start at any number; only the step between neighbours matters. The next two
    // rows start at 0 and 86400.
    QTest::newRow("starts at 1000") << numbered("a", 1000, 6, "dpx") << none << dpx << 6 << "a01000.dpx"
                                    << "a01005.dpx" << QString();
    QTest::newRow("starts at 0") << numbered("a", 0, 5, "dpx", 4) << none << dpx << 5 << "a0000.dpx"
                                 << "a0004.dpx" << QString();
    QTest::newRow("starts at 86400") << numbered("tc_", 86400, 5, "dpx", 7) << none << dpx << 5 << "tc_0086400.dpx"
                                     << "tc_0086404.dpx" << QString();
    QTest::newRow("gap in the middle") << numbered("a", 1, 4, "dpx") + numbered("a", 6, 4, "dpx") << none << dpx << 0
                                       << QString() << QString() << " - break in image sequence.  went from 4 to 6";
    // The reason speaks of numbers and not of the changed prefix: after a00005 comes b00001, a
    // step from 5 to 1.
    QTest::newRow("two sequences") << numbered("a", 1, 5, "dpx") + numbered("b", 1, 5, "dpx") << none << dpx << 0
                                   << QString() << QString() << " - break in image sequence.  went from 5 to 1";
    QTest::newRow("repeated number") << numbered("a", 1, 5, "dpx") + QStringList {"b00005.dpx"} << none << dpx << 0
                                     << QString() << QString() << " - break in image sequence.  went from 5 to 5";
    // A name without a number counts as 0, and "cover.dpx" sorts last, so the step goes from 5 to
    // 0.
    QTest::newRow("name without digits") << numbered("a", 1, 5, "dpx") + QStringList {"cover.dpx"} << none << dpx << 0
                                         << QString() << QString() << " - break in image sequence.  went from 5 to 0";
    QTest::newRow("upper-case suffix") << numbered("A", 1, 5, "DPX", 4) << none << dpx << 5 << "A0001.DPX"
                                       << "A0005.DPX" << QString();
    QTest::newRow("mixed-case suffixes") << QStringList {"a0001.dpx", "a0002.DPX", "a0003.Dpx", "a0004.dPx",
        "a0005.dpx"} << none << dpx << 5 << "a0001.dpx"
                                         << "a0005.dpx" << QString();
    // 'A' has a lower character code than 'a', so "A0002.dpx" comes first and is followed by
    // number 1.
    QTest::newRow("mixed-case prefixes sort by code")
        << QStringList {"a0001.dpx", "A0002.dpx", "a0003.dpx", "a0004.dpx", "a0005.dpx"} << none << dpx << 0
        << QString() << QString() << " - break in image sequence.  went from 2 to 1";
    // Only the digits right before the suffix count; the 2 and the 10 in the prefix stay the same
    // in each file and would look like a repeated number.
    QTest::newRow("digits in the prefix")
        << numbered("take2_shot10_", 1, 5, "dpx", 4) << none << dpx << 5 << "take2_shot10_0001.dpx"
        << "take2_shot10_0005.dpx" << QString();
    QTest::newRow("odd names") << numbered("shot (1) [v2] +x $^ ", 1, 5, "dpx", 3) << none << dpx << 5
                               << "shot (1) [v2] +x $^ 001.dpx"
                               << "shot (1) [v2] +x $^ 005.dpx" << QString();
    QTest::newRow("unicode names") << numbered(QString::fromUtf8("Ünïcödé-"), 1, 5, "dpx", 3) << none << dpx << 5
                                   << QString::fromUtf8("Ünïcödé-001.dpx") << QString::fromUtf8("Ünïcödé-005.dpx")
                                   << QString();
    // The part ahead of the number may contain a newline, so matching must not stop at the end of
    // a line.
    QTest::newRow("line break in names") << numbered("two\nlines.", 1, 5, "dpx", 3) << none << dpx << 5
                                         << "two\nlines.001.dpx"
                                         << "two\nlines.005.dpx" << QString();
    QTest::newRow("dots before the number")
        << numbered("clip.v2.", 7, 5, "dpx", 3) << none << dpx << 5 << "clip.v2.007.dpx"
        << "clip.v2.011.dpx" << QString();
    // Runs from 2147483643 to 2147483647, the last value an int can hold.
    QTest::newRow("up to the largest int")
        << numbered("a", 2147483643LL, 5, "dpx", 10) << none << dpx << 5 << "a2147483643.dpx"
        << "a2147483647.dpx" << QString();
    // The fifth file is number 2147483648, which no longer fits an int and is read as 0, so the
    // break is reported after 2147483647.
    QTest::newRow("number beyond int") << numbered("a", 2147483644LL, 5, "dpx", 10) << none << dpx << 0 << QString()
                                       << QString() << " - break in image sequence.  went from 2147483647 to 0";
}

void TestImageSeqDir::givenType()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(FileType, type);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, reason);

    const Folder folder(files, folders);
    // Must come before the constructor below, which writes the lines being checked.
    MessageCapture capture;
    const ImageSeqDir seq(type, folder.dir());
    const QStringList lines = capture.debugs();

    QCOMPARE(seq.imageCount(), count);
    QCOMPARE(seq.isValid(), count > 0);
    QVERIFY(!lines.isEmpty());
    // The first line names the folder and the suffix, whether or not the folder is accepted.
    QCOMPARE(lines.first(),
        QStringLiteral("ImageSeqDir: \"%1\" \"%2\"").arg(folder.dir().absolutePath(), type.standardSuffix()));
    // An accepted folder logs nothing beyond that first line. A rejected one also loses the type
    // it was given and adds a line with the reason.
    if (count > 0) {
        QCOMPARE(seq.fileType(), type);
        QCOMPARE(seq.pathForIndex(0), folder.path(first));
        QCOMPARE(seq.pathForIndex(count - 1), folder.path(last));
        QCOMPARE(lines.size(), 1);
    } else {
        QVERIFY(seq.fileType().isNull());
        QVERIFY2(containsLine(lines, reason), qPrintable(lines.join(QLatin1Char('|'))));
    }
    QVERIFY(capture.warnings().isEmpty());
}

void TestImageSeqDir::suffixIsLiteral_data()
{
    // The suffix belongs to the type, while filesSuffix is what the files on disk carry. Where the
    // two differ, wildcard or set syntax would match "dpx" and wrongly give five images.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filesSuffix");
    QTest::addColumn<int>("count");

    // Pattern or wildcard syntax in a suffix must neither break nor widen the match.
    QTest::newRow("closing parenthesis") << "dpx)"
                                         << "dpx)" << 5;
    QTest::newRow("plus") << "+"
                          << "+" << 5;
    QTest::newRow("c++") << "c++"
                         << "c++" << 5;
    QTest::newRow("question mark is no wildcard") << "dp?"
                                                  << "dpx" << 0;
    QTest::newRow("star is no wildcard") << "d*"
                                         << "dpx" << 0;
    QTest::newRow("brackets are no set") << "[dx]px"
                                         << "dpx" << 0;
    QTest::newRow("brackets literally") << "[dx]px"
                                        << "[dx]px" << 5;
}

void TestImageSeqDir::suffixIsLiteral()
{
    QFETCH(QString, suffix);
    QFETCH(QString, filesSuffix);
    QFETCH(int, count);

    const FileType type = FileType::fromSuffix(suffix);
    // Checked first, so that a count of 0 further down comes from the matching and not from a null
    // type.
    QVERIFY(!type.isNull());
    const Folder folder(numbered("a", 1, 5, filesSuffix, 4));
    const ImageSeqDir seq(type, folder.dir());
    QCOMPARE(seq.imageCount(), count);
    if (count > 0)
        QCOMPARE(seq.pathForIndex(4), folder.path("a0005." + filesSuffix));
}

// The type's suffixes are tried in order; the first that lists any file is the only one used.
void TestImageSeqDir::firstMatchingSuffixWins()
{
    // The rest of this test relies on "tiff" being tried before "tif".
    QVERIFY(FileType::tiff().knownSuffixes().indexOf("tiff") < FileType::tiff().knownSuffixes().indexOf("tif"));

    // The one ".tif" file alone would be too few; the ".tiff" files are the sequence.
    const Folder both(numbered("a", 1, 1, "tif", 4) + numbered("a", 2, 10, "tiff", 4));
    const ImageSeqDir seq(FileType::tiff(), both.dir());
    // Taking both suffixes together would give 11 images starting at "a0001.tif". Instead the
    // single .tif file counts only as another file in the folder, and ten of eleven is enough.
    QCOMPARE(seq.imageCount(), 10);
    QCOMPARE(seq.pathForIndex(0), both.path("a0002.tiff"));

    // With no .tiff file present, the search moves on to the next suffix.
    const Folder tifOnly(numbered("a", 1, 5, "tif", 4));
    QCOMPARE(ImageSeqDir(FileType::tiff(), tifOnly.dir()).imageCount(), 5);
}

void TestImageSeqDir::callersNameFiltersIgnored()
{
    // Five of seven files are images, too few for the share rule. If the filter set below were
    // kept, the scan would see five of five and accept the folder.
    const Folder folder(numbered("a", 1, 5, "dpx") + QStringList {"x.txt", "y.txt"});
    QDir dir = folder.dir();
    dir.setNameFilters({"*.dpx"});
    // The 9/10 rule counts every file of the folder, whatever filter the caller left on it.
    QVERIFY(!ImageSeqDir(FileType::dpx(), dir).isValid());
}

void TestImageSeqDir::pathForIndexOutOfRange()
{
    const Folder folder(numbered("a", 1, 5, "dpx"));
    const ImageSeqDir seq(FileType::dpx(), folder.dir());
    QVERIFY(seq.isValid());

    // One below the first index, one past the last, and the largest int.
    for (int index : {-1, 5, 2147483647}) {
        // A new capture for each index keeps the warnings of earlier passes out of the comparison.
        MessageCapture capture;
        QCOMPARE(seq.pathForIndex(index), QString());
        QCOMPARE(capture.warnings(), QStringList {QStringLiteral("ImageSeqDir:: index out of range %1").arg(index)});
    }

    // Three files are too few, so the sequence is empty and even index 0 is out of range. The
    // temporary Folder is gone after this statement, which is fine because the scan ran inside the
    // constructor.
    const ImageSeqDir invalid(FileType::dpx(), Folder(numbered("a", 1, 3, "dpx")).dir());
    MessageCapture capture;
    QCOMPARE(invalid.pathForIndex(0), QString());
    QCOMPARE(capture.warnings().size(), 1);
}

void TestImageSeqDir::guessedType_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<FileType>("expected");
    // An empty reason means that no particular debug line is checked for that row, even when the
    // folder is rejected.
    QTest::addColumn<QString>("reason");

    // Guessing needs at least nine numbered images; the row with eight is rejected.
    QTest::newRow("nine images") << numbered("a", 1, 9, "dpx") << FileType::dpx() << QString();
    QTest::newRow("jpg suffix gives the jpeg type") << numbered("img", 1, 12, "jpg") << FileType::jpeg() << QString();
    QTest::newRow("eight images") << numbered("a", 1, 8, "dpx") << FileType() << QString();
    QTest::newRow("four images") << numbered("a", 1, 4, "dpx") << FileType() << QString();
    QTest::newRow("numbered sound files") << numbered("a", 1, 10, "wav") << FileType() << QString();
    // Nine tenths of 12 files, rounded down, is 10, so nine images are enough for the guess but
    // then fail the share rule.
    QTest::newRow("too many others") << numbered("a", 1, 9, "dpx") + QStringList {"notes.txt", "readme", "x"}
                                     << FileType()
                                     << " - only 9 of 12 were the same format - not an image sequence folder";
    // In "a.1" the digit is the suffix and the name before it has no number, so nine such files
    // give no sequence.
    QTest::newRow("numbers after the last dot do not count")
        << QStringList {"a.1", "a.2", "a.3", "a.4", "a.5", "a.6", "a.7", "a.8", "a.9"} << FileType() << QString();
    // The numbers run 1 to 4 and then 6 to 11: ten files are plenty for a guess, but the gap still
    // rejects the folder.
    QTest::newRow("guessed type still checked") << numbered("a", 1, 4, "dpx") + numbered("a", 6, 6, "dpx") << FileType()
                                                << " - break in image sequence.  went from 4 to 6";
    QTest::newRow("hidden files do not count")
        << numbered("a", 1, 9, "dpx") + QStringList {".a1.txt", ".b2.txt"} << FileType::dpx() << QString();
}

void TestImageSeqDir::guessedType()
{
    QFETCH(QStringList, files);
    QFETCH(FileType, expected);
    QFETCH(QString, reason);

    const Folder folder(files);
    MessageCapture capture;
    const ImageSeqDir seq(folder.dir());
    QCOMPARE(seq.isValid(), !expected.isNull());
    QCOMPARE(seq.fileType(), expected);
    // Compared apart from equality so that a null type is told from a non-null one, however
    // operator== treats them.
    QCOMPARE(seq.fileType().isNull(), expected.isNull());
    if (!reason.isEmpty())
        QVERIFY2(containsLine(capture.debugs(), reason), qPrintable(capture.debugs().join(QLatin1Char('|'))));
}

void TestImageSeqDir::missingOrEmptyFolder()
{
    QTemporaryDir temp;
    // The path is only named and never created, so this folder does not exist, while temp.path()
    // exists and is empty.
    const QDir missing(temp.filePath("nowhere"));
    QVERIFY(!ImageSeqDir(missing).isValid());
    QVERIFY(!ImageSeqDir(FileType::dpx(), missing).isValid());
    QVERIFY(!ImageSeqDir(QDir(temp.path())).isValid());
    QVERIFY(!ImageSeqDir(FileType(), QDir(temp.path())).isValid());

    // A guessed type needs nine numbered files; the given type only five.
    const Folder six(numbered("a", 1, 6, "dpx"));
    // The same six files are rejected when the type is guessed and accepted when it is given.
    QVERIFY(!ImageSeqDir(six.dir()).isValid());
    QVERIFY(ImageSeqDir(FileType::dpx(), six.dir()).isValid());
}

QTEST_GUILESS_MAIN(TestImageSeqDir)
#include "tst_imageseqdir.moc"
