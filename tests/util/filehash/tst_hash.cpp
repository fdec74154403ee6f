/*
 * Checks the sampled and whole-file digests of Qorm::Hash against answers worked out
 * independently: expectedDigest() for the sampled forms, the md5sum tool for the whole-file one.
 * The sampling tests write generated bytes to a file, hash it through Hash, and compare with the
 * byte ranges named in the data table. Other tests pass in devices and paths that fail, and read
 * the warnings back through MessageCapture. The rest cover the versioned text form, ordering and
 * debug output. One temporary folder serves the whole test object, so files stay there from one
 * test to the next and their names must not clash.
 */
#include "util/filehash/Hash.h"

#include "MessageCapture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qorm;

namespace {

// Half-open: begin is included and end is not, so the length is end - begin. {2049, 4097} covers
// 2048 bytes, the last one at offset 4096.
struct Range
{
    qint64 begin;
    qint64 end;
};
using Ranges = QList<Range>;

// Content that differs in every block, so that a wrongly placed sample changes the digest.
QByteArray generatedBytes(qint64 size)
{
    // The contents start out undefined; the loop below sets every byte.
    QByteArray bytes(int(size), Qt::Uninitialized);
    // The seed is fixed, so two calls with the same size give the same bytes and a shorter result
    // is a prefix of a longer one. It must not be zero: the shifts and XORs below would then keep
    // the state at zero and fill the array with zeros.
    quint32 state = 2463534242u;
    for (int i = 0; i < bytes.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the low eight bits of the 32-bit state.
        bytes[i] = char(state);
    }
    return bytes;
}

// Replaces a file already at the path. A failed open and a short write both give false; the file
// is closed when the function returns.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The oracle: MD5 of the listed byte ranges of the file, then the size text when asked for.
QByteArray expectedDigest(const QString &path, const Ranges &ranges, bool withSize)
{
    QFile file(path);
    // An empty result cannot equal the digest of a valid Hash, so a file that does not open fails
    // the comparison in the caller.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const Range &range : ranges) {
        file.seek(range.begin);
        hash.addData(file.read(range.end - range.begin));
    }
    // The size goes in as decimal text after the samples: a file of 24577 bytes adds the five
    // characters 24577.
    if (withSize)
        hash.addData(QByteArray::number(file.size()));
    return hash.result().toHex();
}

// A file that was cut short after its size was taken: it reports more bytes than it gives.
class ShortReadDevice : public QIODevice
{
public:
    // Pass fewer bytes than reportedSize to get a device whose reads run dry before the size it
    // claims.
    ShortReadDevice(const QByteArray &bytes, qint64 reportedSize)
        : m_bytes(bytes)
        , m_reportedSize(reportedSize)
    {
    }
    // Being random access, the device can seek and its size() counts, so the code under test picks
    // its blocks from the reported size.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_reportedSize; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Past the held bytes this is 0, not negative. With 9000 bytes held, a read of 2048 at
        // 7952 gets 1048 bytes, and a further read gets none.
        const qint64 available = qMax<qint64>(0, m_bytes.size() - pos());
        const qint64 count = qMin(maxSize, available);
        memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_reportedSize;
};

// Both digests have the 32 characters that fromVersionedString() asks for. digestA sorts before
// digestB, which orderingAndDebugForm() relies on.
const QByteArray digestA("0123456789abcdef0123456789abcdef");
const QByteArray digestB("fedcba9876543210fedcba9876543210");
// MD5 of no input at all, which an empty file must give in each version.
const QByteArray md5OfNothing("d41d8cd98f00b204e9800998ecf8427e");

} // namespace

// addColumn() and QFETCH need these types known to the meta-type system. The macro has to stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(Qorm::Hash::Version)
Q_DECLARE_METATYPE(Qorm::Hash)

class TestHash : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void samplingAtTheSizesWhereItChanges_data();
    void samplingAtTheSizesWhereItChanges();
    void sparseFileOfSeveralGiB();
    void versionsNeverCompareEqual();

    void shortReadsFail_data();
    void shortReadsFail();
    void callersDeviceStaysOpen();
    void failuresToOpen();

    void wholeFileMatchesMd5sum();
    void wholeFileFailures();

    void versionedText_data();
    void versionedText();
    void refusedVersionedText_data();
    void refusedVersionedText();
    void orderingAndDebugForm();

private:
    // Created once with the test object and removed with it, not once per test.
    QTemporaryDir m_dir;
};

// Runs before each test function and before each data row; a failure here keeps that test from
// running.
void TestHash::init()
{
    QVERIFY(m_dir.isValid());
}

// Each version hashes the whole file up to a limit and samples above it: 4096 bytes for V0, 24576
// for V1, 98304 for V2. The rows sit at the limit and one byte past it, where an off-by-one error
// would show.
void TestHash::samplingAtTheSizesWhereItChanges_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Hash::Version>("version");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<bool>("withSize");

    for (Hash::Version version : {Hash::V0, Hash::V1, Hash::V2})
        QTest::addRow("empty v%d", int(version)) << qint64(0) << version << Ranges() << false;
    QTest::newRow("v0 4096 whole") << qint64(4096) << Hash::V0 << Ranges {{0, 4096}} << false;
    // V0 takes the first and last 2048 bytes and leaves the size out. At 4097 bytes the tail
    // starts at 4097 - 2048 = 2049, so the byte at 2048 is the single one not read.
    QTest::newRow("v0 4097 ends") << qint64(4097) << Hash::V0 << Ranges {{0, 2048}, {2049, 4097}} << false;
    QTest::newRow("v1 4097 whole") << qint64(4097) << Hash::V1 << Ranges {{0, 4097}} << false;
    QTest::newRow("v1 24576 whole") << qint64(24576) << Hash::V1 << Ranges {{0, 24576}} << false;
    // V1 takes 4096 bytes at the start, 4096 in the middle and 8192 at the end, then the size. The
    // middle starts at (24577 - 4096) / 2 = 10240, rounded down, and the tail at 24577 - 8192 =
    // 16385.
    QTest::newRow("v1 24577 sampled") << qint64(24577) << Hash::V1 << Ranges {{0, 4096}, {10240, 14336}, {16385, 24577}}
                                      << true;
    QTest::newRow("v2 24577 whole") << qint64(24577) << Hash::V2 << Ranges {{0, 24577}} << false;
    QTest::newRow("v2 98304 whole") << qint64(98304) << Hash::V2 << Ranges {{0, 98304}} << false;
    // V2 has the same layout with blocks four times as large: the middle starts at (98305 - 16384)
    // / 2 = 40960 and the tail at 98305 - 32768 = 65537.
    QTest::newRow("v2 98305 sampled") << qint64(98305) << Hash::V2
                                      << Ranges {{0, 16384}, {40960, 57344}, {65537, 98305}} << true;
    QTest::newRow("v1 98305 sampled") << qint64(98305) << Hash::V1 << Ranges {{0, 4096}, {47104, 51200}, {90113, 98305}}
                                      << true;
    QTest::newRow("v0 98305 ends") << qint64(98305) << Hash::V0 << Ranges {{0, 2048}, {96257, 98305}} << false;
}

// Hashes one generated content as a file and as bytes in memory, then flips single bytes in the
// memory copy to show which positions count.
void TestHash::samplingAtTheSizesWhereItChanges()
{
    QFETCH(qint64, size);
    QFETCH(Hash::Version, version);
    QFETCH(Ranges, ranges);
    QFETCH(bool, withSize);

    // Rows of equal size share a file name. That does no harm, as the bytes depend on the size
    // alone and the file is written again.
    const QString path = m_dir.filePath(QStringLiteral("media-%1.bin").arg(size));
    const QByteArray bytes = generatedBytes(size);
    QVERIFY(writeBytes(path, bytes));
    const QByteArray expected = expectedDigest(path, ranges, withSize);

    const Hash fromPath = Hash::digest(path, version);
    QVERIFY(fromPath.isValid());
    QCOMPARE(fromPath.version(), version);
    QCOMPARE(fromPath.digest(), expected);
    // Ties the oracle to a known constant, so that expectedDigest() and Hash cannot agree on a
    // wrong answer for empty input.
    if (size == 0)
        QCOMPARE(fromPath.digest(), md5OfNothing);
    // Bytes in memory hash as the same file does.
    QCOMPARE(Hash::digest(bytes, version), fromPath);
    // The samples decide: a byte between them changes nothing, one inside them everything.
    if (ranges.size() >= 2 && ranges.first().end < ranges.at(1).begin) {
        QByteArray changed = bytes;
        // The first byte after the head block, such as offset 2048 in the 4097-byte V0 row. It
        // shows that the head does not run one byte too far.
        const int between = int(ranges.first().end);
        // Inverting all bits guarantees a different value, whatever the byte was.
        changed[between] = char(~changed.at(between));
        QCOMPARE(Hash::digest(changed, version), fromPath);
    }
    if (!ranges.isEmpty()) {
        QByteArray changed = bytes;
        // The first byte of the last range, so a tail that started one byte late would be noticed.
        // In the whole-file rows this is byte 0.
        const int inside = int(ranges.last().begin);
        changed[inside] = char(~changed.at(inside));
        QVERIFY(Hash::digest(changed, version) != fromPath);
    }
}

void TestHash::sparseFileOfSeveralGiB()
{
    const QString path = m_dir.filePath(QStringLiteral("sparse.mxf"));
    // 5368721465 bytes, more than 32 bits can hold; the LL suffix makes the multiplication run in
    // 64 bits. The odd size also makes the middle offsets below round down.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 12345;
    {
        // The inner scope closes the file, which flushes the marks before the digests read them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Extends the file without writing its content, so on a file system with sparse files it
        // takes up little space.
        QVERIFY(file.resize(size));
        // Marks in each sampled block, so that the samples hold more than zeros.
        for (qint64 at : {qint64(100), (size - 16384) / 2 + 7, size - 10}) {
            QVERIFY(file.seek(at));
            QCOMPARE(file.write("mark"), qint64(4));
        }
    }
    // (5368721465 - 16384) / 2 = 2684352540, itself beyond the range of a signed 32-bit offset.
    const qint64 middle = (size - 16384) / 2;
    const QByteArray v2 = expectedDigest(path, {{0, 16384}, {middle, middle + 16384}, {size - 32768, size}}, true);
    QCOMPARE(Hash::digest(path, Hash::V2), Hash(Hash::V2, v2));
    // V1 has a smaller middle block, so it starts 6144 bytes later than the one of V2.
    const qint64 middleV1 = (size - 4096) / 2;
    const QByteArray v1 = expectedDigest(path, {{0, 4096}, {middleV1, middleV1 + 4096}, {size - 8192, size}}, true);
    QCOMPARE(Hash::digest(path, Hash::V1), Hash(Hash::V1, v1));
    QCOMPARE(
        Hash::digest(path, Hash::V0), Hash(Hash::V0, expectedDigest(path, {{0, 2048}, {size - 2048, size}}, false)));
}

void TestHash::versionsNeverCompareEqual()
{
    // 200000 bytes is above the limits of both V1 and V2, so both sample. At 98304 bytes or fewer
    // V2 would hash the whole content instead.
    const QByteArray bytes = generatedBytes(200000);
    const Hash v1 = Hash::digest(bytes, Hash::V1);
    const Hash v2 = Hash::digest(bytes, Hash::V2);
    QVERIFY(v1.isValid() && v2.isValid());
    QVERIFY(v1.digest() != v2.digest());
    // Equal digest text is not enough: the version takes part in the comparison.
    QVERIFY(Hash(Hash::V0, digestA) != Hash(Hash::V1, digestA));
    QVERIFY(Hash(Hash::V1, digestA) == Hash(Hash::V1, digestA));
}

// held is what the device can give and reported is what it claims. The small rows fail while the
// whole content is read, the others inside one chosen sample block.
void TestHash::shortReadsFail_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<Hash::Version>("version");

    QTest::newRow("v0 small") << 3000 << qint64(4000) << Hash::V0;
    // The tail runs from 7952 to 10000, so 1048 of its 2048 bytes are there.
    QTest::newRow("v0 last block") << 9000 << qint64(10000) << Hash::V0;
    QTest::newRow("v1 small") << 20000 << qint64(24000) << Hash::V1;
    // The tail starts at 100000 - 8192 = 91808 and gets 7192 of its 8192 bytes; the head and
    // middle blocks are complete.
    QTest::newRow("v1 last block") << 99000 << qint64(100000) << Hash::V1;
    // The head is complete, but the middle block runs from 41808 to 58192 and the device ends at
    // 45000, after 3192 of 16384 bytes.
    QTest::newRow("v2 middle block") << 45000 << qint64(100000) << Hash::V2;
    QTest::newRow("v2 last block") << 99000 << qint64(100000) << Hash::V2;
}

void TestHash::shortReadsFail()
{
    QFETCH(int, held);
    QFETCH(qint64, reported);
    QFETCH(Hash::Version, version);

    ShortReadDevice device(generatedBytes(held), reported);
    QVERIFY(device.open(QIODevice::ReadOnly));
    MessageCapture capture;
    QVERIFY(!Hash::digest(&device, version).isValid());
    // A failed read must not close a device that the caller opened.
    QVERIFY(device.isOpen());
    const QStringList warnings = capture.warnings();
    QVERIFY(warnings.contains(QStringLiteral("digest: i/o error - failed to read requested bytes")));
    // The warning names the size the device claimed, not the number of bytes it held.
    QVERIFY(warnings.contains(QStringLiteral("   size: %1").arg(reported)));

    // The whole-file checksum stops there too.
    QVERIFY(device.seek(0));
    // The result is empty rather than the checksum of the part that could be read.
    QVERIFY(Hash::digestWholeFile(&device).isEmpty());
    QVERIFY(capture.warnings().contains(QStringLiteral("digestWholeFile: i/o error")));
}

void TestHash::callersDeviceStaysOpen()
{
    // 5000 bytes is below the V2 limit, so the whole content counts and a start at position 1234
    // would change the digest.
    const QByteArray bytes = generatedBytes(5000);
    const Hash expected = Hash::digest(bytes, Hash::V2);

    QBuffer opened;
    opened.setData(bytes);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QVERIFY(opened.seek(1234));
    QCOMPARE(Hash::digest(&opened, Hash::V2), expected); // from the start, whatever the position
    QVERIFY(opened.isOpen());

    MessageCapture capture;
    // The cast makes a value outside the known versions. It has to be refused with one warning,
    // and the caller's device left open.
    QVERIFY(!Hash::digest(&opened, Hash::Version(8)).isValid());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("digest: unsupported hash version: 8")});
    QVERIFY(opened.isOpen());

    QBuffer closed;
    closed.setData(bytes);
    // A closed device is opened for the digest and closed again, so the caller finds it in the
    // state it was in.
    QCOMPARE(Hash::digest(&closed, Hash::V2), expected);
    QVERIFY(!closed.isOpen());
    // The refusal must not leave the device open either.
    QVERIFY(!Hash::digest(&closed, Hash::Version(3)).isValid());
    QVERIFY(!closed.isOpen());

    // The sampling functions want an open device.
    QBuffer notOpen;
    // Unlike Hash::digest(), these functions do not open the device themselves; they warn and
    // return an empty result.
    QVERIFY(digestV0(&notOpen).isEmpty());
    QVERIFY(digestV2(&notOpen).isEmpty());
    QVERIFY(capture.warnings().contains(QStringLiteral("digestV0: i/o error - device was not open")));
    QVERIFY(capture.warnings().contains(QStringLiteral("digest: i/o error - device was not open")));
}

void TestHash::failuresToOpen()
{
    MessageCapture capture;
    const QString missing = m_dir.filePath(QStringLiteral("missing.mov"));
    QVERIFY(!Hash::digest(missing, Hash::V2).isValid());
    // Comparing the whole list also proves that no second warning follows.
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("digest: file does not exist: \"%1\"").arg(missing)});

    // A folder exists but opens as no file.
    QVERIFY(!Hash::digest(m_dir.path(), Hash::V2).isValid());
    // The capture still holds the warning about the missing file, so this looks for one entry
    // instead of comparing the list.
    QVERIFY(capture.warnings().contains(QStringLiteral("digest: failed to open file for read")));
}

void TestHash::wholeFileMatchesMd5sum()
{
    const QString md5sum = QStandardPaths::findExecutable(QStringLiteral("md5sum"));
    if (md5sum.isEmpty())
        QSKIP("md5sum is not installed");
    // The sizes are empty, one byte either side of 65536 and 65536 itself, and 196625, which is
    // three times 65536 with 17 bytes left over.
    for (qint64 size : {qint64(0), qint64(65535), qint64(65536), qint64(65537), qint64(3 * 65536 + 17)}) {
        const QString path = m_dir.filePath(QStringLiteral("whole-%1.bin").arg(size));
        QVERIFY(writeBytes(path, generatedBytes(size)));
        QProcess process;
        process.start(md5sum, {path});
        QVERIFY(process.waitForFinished());
        // md5sum prints 32 hex digits and then the file name; only the digits are kept.
        const QByteArray expected = process.readAllStandardOutput().left(32);
        const QByteArray digest = Hash::digestWholeFile(path);
        // digestWholeFile() returns the 16 raw bytes, whereas Hash::digest() holds 32 hex
        // characters, hence the toHex() in the comparison.
        QCOMPARE(digest.size(), 16);
        QCOMPARE(digest.toHex(), expected);
    }
}

void TestHash::wholeFileFailures()
{
    MessageCapture capture;
    const QString missing = m_dir.filePath(QStringLiteral("missing.mov"));
    // Empty means failure and cannot be mistaken for an empty file, whose checksum still has 16
    // bytes.
    QVERIFY(Hash::digestWholeFile(missing).isEmpty());
    QVERIFY(capture.warnings().contains(QStringLiteral("digestWholeFile: failed to open \"%1\"").arg(missing)));
    QBuffer notOpen;
    QVERIFY(Hash::digestWholeFile(&notOpen).isEmpty());
    QVERIFY(capture.warnings().contains(QStringLiteral("digestWholeFile: i/o error - device was not open")));
}

// text is the input, hash what it must parse to, and written the form that comes back out. The two
// texts differ where the input is not in the form that toVersionedString() writes.
void TestHash::versionedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Hash>("hash");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("v0 bare") << digestA << Hash(Hash::V0, digestA) << digestA;
    // Version 0 is written without a prefix, so "0:" is accepted on input and dropped on output.
    QTest::newRow("v0 prefixed") << "0:" + digestA << Hash(Hash::V0, digestA) << digestA;
    QTest::newRow("v1") << "1:" + digestA << Hash(Hash::V1, digestA) << "1:" + digestA;
    QTest::newRow("v2") << "2:" + digestB << Hash(Hash::V2, digestB) << "2:" + digestB;
    // A prefix that is no number counts as version 0 and is not refused, unlike the number 3 or -1
    // in the refused rows.
    QTest::newRow("not a number is 0") << "x:" + digestA << Hash(Hash::V0, digestA) << digestA;
    // Only the length of the digest is tested.
    QTest::newRow("any characters") << QByteArray("2:") + QByteArray(32, '#') << Hash(Hash::V2, QByteArray(32, '#'))
                                    << QByteArray("2:") + QByteArray(32, '#');
}

void TestHash::versionedText()
{
    QFETCH(QByteArray, text);
    QFETCH(Hash, hash);
    QFETCH(QByteArray, written);

    const Hash parsed = Hash::fromVersionedString(text);
    QCOMPARE(parsed, hash);
    QCOMPARE(parsed.toVersionedString(), written);
    // The written form has to parse back to the same hash, also where it differs from the input.
    QCOMPARE(Hash::fromVersionedString(written), hash);
}

// Each row breaks one rule and names the exact warning for it, with the input quoted in the
// message.
void TestHash::refusedVersionedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("warning");

    QTest::newRow("empty") << QByteArray() << QStringLiteral("Qorm::Hash::fromVersionedString: invalid string: \"\"");
    QTest::newRow("short bare") << QByteArray("abc")
                                << QStringLiteral("Qorm::Hash::fromVersionedString: invalid string: \"abc\"");
    // Version and digest are both good here; the extra colon alone makes the text invalid.
    QTest::newRow("two colons") << "2:" + digestA + ":"
                                << QStringLiteral("Qorm::Hash::fromVersionedString: invalid string: \"2:%1:\"")
                                       .arg(QString::fromLatin1(digestA));
    QTest::newRow("version 3") << "3:" + digestA
                               << QStringLiteral("Qorm::Hash::fromVersionedString: unknown version: \"3:%1\"")
                                      .arg(QString::fromLatin1(digestA));
    // This one is a number, so it is refused as an unknown version instead of being read as 0.
    QTest::newRow("version -1") << "-1:" + digestA
                                << QStringLiteral("Qorm::Hash::fromVersionedString: unknown version: \"-1:%1\"")
                                       .arg(QString::fromLatin1(digestA));
    // One character more than the 32 allowed; the warning gives the length found.
    QTest::newRow("digest too long")
        << "1:" + digestA + "0"
        << QStringLiteral("Qorm::Hash::fromVersionedString: hash was: 33 long.  Expected 32 : \"1:%1\"")
               .arg(QString::fromLatin1(digestA + "0"));
}

void TestHash::refusedVersionedText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, warning);

    MessageCapture capture;
    const Hash parsed = Hash::fromVersionedString(text);
    QVERIFY(!parsed.isValid());
    QVERIFY(parsed.toVersionedString().isEmpty());
    // The full comparison demands one warning per refused text, with nothing after it.
    QCOMPARE(capture.warnings(), QStringList {warning});
}

void TestHash::orderingAndDebugForm()
{
    QVERIFY(!Hash().isValid());
    // A known version does not make a hash valid without a digest.
    QVERIFY(!Hash(Hash::V1, QByteArray()).isValid());
    // The version is compared before the digest: digestB sorts after digestA, yet the V0 hash
    // comes first.
    QVERIFY(Hash(Hash::V0, digestB) < Hash(Hash::V1, digestA));
    QVERIFY(Hash(Hash::V2, digestA) < Hash(Hash::V2, digestB));
    // A hash is not less than itself, as sorting and ordered containers require.
    QVERIFY(!(Hash(Hash::V2, digestA) < Hash(Hash::V2, digestA)));

    QString text;
    // The temporary QDebug ends with the statement, so text is complete on the next line. QDebug
    // puts a space after each item, which accounts for the one at the end of the expected text.
    QDebug(&text) << Hash(Hash::V1, digestA) << Hash();
    QCOMPARE(text, QStringLiteral("Hash 1:%1 Hash invalid ").arg(QString::fromLatin1(digestA)));
}

// Supplies a main() with a QCoreApplication and no GUI. The moc output is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestHash)
#include "tst_hash.moc"
