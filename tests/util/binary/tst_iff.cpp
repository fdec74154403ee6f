/*
 * Checks how IFF and RIFF files are walked, using files built in memory by chunk(), which can also
 * write false size fields or leave out a pad byte. A file goes into a BufferDevice, Iff
 * (big-endian, FORM) or Riff (little-endian, RIFF) opens the top-level chunk as a container, and
 * nextChunk() hands out its chunks until it gives a null one. A null chunk can mean a normal end
 * or damage, so the tests compare the captured messages too. Expected offsets count from the start
 * of the file, where the top-level header takes 8 bytes and the type id 4.
 */
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "util/binary/Iff.h"
#include "util/binary/Riff.h"

#include <QtTest>

using namespace Binary;

class TestIff : public QObject
{
    Q_OBJECT

private slots:
    void aiffLayout();
    void wavLayout();
    void riffSizeHoldingTheFileSize();
    void zeroSizeWhileRecording_data();
    void zeroSizeWhileRecording();
    void staleContainerSize();
    void chunkPastTheEndOfTheFile_data();
    void chunkPastTheEndOfTheFile();
    void oddSizes();
    void oddLastChunkWithoutPad();
    void truncatedHeader();
    void wrongTopLevelType();
    void twoTopLevelChunks();
    void noTopLevelChunk_data();
    void noTopLevelChunk();
    void chunkTooShortForAContainer();
    void contentsAreIndependent();
};

namespace {

QByteArray sizeBytes(quint32 size, Reader::ByteOrder order)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        const int shift = order == Reader::BigEndian ? 24 - 8 * i : 8 * i;
        bytes[i] = char((size >> shift) & 0xff);
    }
    return bytes;
}

// A chunk with its size field (the content's size unless given) and a pad byte after odd contents.
QByteArray chunk(
    const QByteArray &type, const QByteArray &content, Reader::ByteOrder order, qint64 sizeField = -1, bool pad = true)
{
    // A negative sizeField means the true size. It is 64 bits wide so that -1 and the largest
    // 32-bit size, 4294967295, can both be passed. The header and the pad byte are not counted in
    // the size, and padding goes by the real content, not by the field.
    const quint32 size = sizeField < 0 ? quint32(content.size()) : quint32(sizeField);
    QByteArray bytes = type + sizeBytes(size, order) + content;
    if (pad && content.size() % 2 == 1)
        bytes.append('\0');
    return bytes;
}

QByteArray aiffFile()
{
    const auto be = Reader::BigEndian;
    // 18 bytes of content. With the FORM header and AIFF taking 12 bytes and this chunk's header
    // 8, it starts at offset 20 and ends at 38.
    const QByteArray comm = chunk("COMM", QByteArray::fromHex("0002 00000010 0010 400eac44000000000000"), be);
    // 11 bytes, so chunk() adds a pad byte; the content starts at 38 + 8 = 46.
    const QByteArray ssnd = chunk("SSND", QByteArray::fromHex("00000000 00000000 010203"), be);
    return chunk("FORM", "AIFF" + comm + ssnd, be);
}

QByteArray wavContent(const QByteArray &data, qint64 dataSizeField = -1)
{
    const auto le = Reader::LittleEndian;
    // 16 bytes of content, from offset 20 to 36 in the file, which puts the content of the data
    // chunk at 44.
    const QByteArray fmt = chunk("fmt ", QByteArray::fromHex("0100 0200 80bb0000 00ee0200 0400 1000"), le);
    return "WAVE" + fmt + chunk("data", data, le, dataSizeField);
}

// The chunks of a container, each as its type and its whole content.
QList<QPair<QByteArray, QByteArray>> walk(IffContainer container)
{
    QList<QPair<QByteArray, QByteArray>> chunks;
    // The container came in by value, so this moves a copy that goes on from where the caller's
    // container stands: walk(form) after one nextChunk() gives the chunks from the second on.
    for (IffChunk c = container.nextChunk(); !c.isNull(); c = container.nextChunk()) {
        Reader contents = c.contents();
        chunks.append(qMakePair(c.type(), contents.readBytes(contents.size())));
    }
    return chunks;
}

using Chunks = QList<QPair<QByteArray, QByteArray>>;

} // namespace

void TestIff::aiffLayout()
{
    BufferDevice device(aiffFile());
    MessageCapture capture;
    IffContainer form = Iff(Reader::bigEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(form.typeId(), QByteArray("AIFF"));

    const IffChunk comm = form.nextChunk();
    QCOMPARE(comm.type(), QByteArray("COMM"));
    Reader contents = comm.contents();
    QCOMPARE(contents.section(), Section(20, 18));
    QCOMPARE(contents.readUint16().value(), quint16(2));
    QCOMPARE(contents.readUint32().value(), quint32(16));
    QCOMPARE(contents.readUint16().value(), quint16(16));

    const IffChunk ssnd = form.nextChunk();
    QCOMPARE(ssnd.type(), QByteArray("SSND"));
    QCOMPARE(ssnd.contents().section(), Section(46, 11));
    QVERIFY(form.nextChunk().isNull());
    QVERIFY(form.nextChunk().isNull());
    QCOMPARE(capture.all(), QStringList());
}

void TestIff::wavLayout()
{
    const auto le = Reader::LittleEndian;
    const QByteArray info = chunk("LIST", "INFO" + chunk("INAM", "take 1", le) + chunk("ISFT", "rec", le), le);
    BufferDevice device(chunk("RIFF", wavContent("abcdefgh") + info, le));
    MessageCapture capture;
    IffContainer wave = Riff(Reader::littleEndian(&device.buffer)).rootContainer(true);
    QCOMPARE(wave.typeId(), QByteArray("WAVE"));

    const IffChunk fmt = wave.nextChunk();
    QCOMPARE(fmt.type(), QByteArray("fmt "));
    Reader format = fmt.contents();
    QCOMPARE(format.readUint16().value(), quint16(1));
    QCOMPARE(format.readUint16().value(), quint16(2));
    QCOMPARE(format.readUint32().value(), quint32(48000));

    const IffChunk data = wave.nextChunk();
    QCOMPARE(data.type(), QByteArray("data"));
    QCOMPARE(data.contents().section(), Section(44, 8));

    // A nested container, odd-sized chunk and pad byte included.
    const IffChunk list = wave.nextChunk();
    QCOMPARE(list.type(), QByteArray("LIST"));
    const IffContainer infoList = list.asContainer(false);
    QCOMPARE(infoList.typeId(), QByteArray("INFO"));
    QCOMPARE(walk(infoList), (Chunks {{"INAM", "take 1"}, {"ISFT", "rec"}}));
    QVERIFY(wave.nextChunk().isNull());
    QCOMPARE(capture.all(), QStringList());
}

void TestIff::riffSizeHoldingTheFileSize()
{
    const QByteArray content = wavContent("abcd");
    // wavContent gives 4 + 24 + 12 = 40 bytes here, and the size field says 48, the length of the
    // whole file. The reader has to take that as 40, and without a message.
    BufferDevice device(chunk("RIFF", content, Reader::LittleEndian, content.size() + 8));
    MessageCapture capture;
    // A container with an empty type id over the whole file gives access to the top-level chunk
    // itself, which rootContainer() opens at once.
    IffContainer top(QByteArray(), Reader::littleEndian(&device.buffer), false);
    const IffChunk riff = top.nextChunk();
    QCOMPARE(riff.contents().size(), qint64(content.size()));

    IffContainer wave = Riff(Reader::littleEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(walk(wave).size(), 2);
    QCOMPARE(capture.all(), QStringList());
}

void TestIff::zeroSizeWhileRecording_data()
{
    QTest::addColumn<bool>("zeroSizeExtendsToEnd");
    QTest::newRow("WAV reader") << true;
    QTest::newRow("AIFF reader") << false;
}

void TestIff::zeroSizeWhileRecording()
{
    QFETCH(bool, zeroSizeExtendsToEnd);

    const QByteArray samples = QByteArray::fromHex("0102030405060708");
    // The size field of data is 0, but the RIFF size is right and covers the 8 sample bytes, so
    // the flag decides where data ends.
    BufferDevice device(chunk("RIFF", wavContent(samples, 0), Reader::LittleEndian));
    IffContainer wave = Riff(Reader::littleEndian(&device.buffer)).rootContainer(zeroSizeExtendsToEnd);
    QCOMPARE(wave.nextChunk().type(), QByteArray("fmt "));

    MessageCapture capture;
    const IffChunk data = wave.nextChunk();
    QCOMPARE(data.type(), QByteArray("data"));
    QCOMPARE(capture.warnings(), QStringList {"IffContainer: chunk size is 0 for 'data'. left 8 after 44"});
    capture.clear();
    if (zeroSizeExtendsToEnd) {
        QCOMPARE(data.contents().section(), Section(44, 8));
        QVERIFY(wave.nextChunk().isNull());
        QCOMPARE(capture.all(), QStringList());
    } else {
        // Empty content; the walk goes on with the bytes after the header, here the samples.
        QCOMPARE(data.contents().section(), Section(44, 0));
        QVERIFY(wave.nextChunk().isNull());
        // The 8 sample bytes are taken as a header: 01 02 03 04 as the type and 05 06 07 08,
        // little-endian, as the size 0x08070605 = 134678021.
        QCOMPARE(capture.warnings().first(),
            QStringLiteral("IffContainer: chunk size 134678021 is past end of this section. left 0 after 52"));
    }
}

void TestIff::staleContainerSize()
{
    const auto le = Reader::LittleEndian;
    // The top-level size was written before the last chunk grew.
    const QByteArray content = wavContent("abcdefgh");
    // The content has 44 bytes but the field says 40, so the container ends at 48. The data chunk
    // runs from 44 to 52: 4 of its 8 bytes lie past the container, though still inside the file,
    // and the chunk is given whole.
    BufferDevice device(chunk("RIFF", content, le, content.size() - 4));
    MessageCapture capture;
    IffContainer wave = Riff(Reader::littleEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(wave.nextChunk().type(), QByteArray("fmt "));
    const IffChunk data = wave.nextChunk();
    QCOMPARE(data.type(), QByteArray("data"));
    QCOMPARE(data.contents().section(), Section(44, 8));
    QVERIFY(wave.nextChunk().isNull());
    // The first warning comes from looking for a second top-level chunk in the bytes past the stale size.
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Reader: at end of section", "IffContainer: chunk size 8 is past end of this section. left 4 after 44"}));
}

void TestIff::chunkPastTheEndOfTheFile_data()
{
    QTest::addColumn<qint64>("sizeField");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("debug");

    // The data header ends at 44 and 8 bytes follow it. 12 are claimed, so the container would
    // have to grow by 4, but the file ends at 52, hence the debug message.
    QTest::newRow("a little") << qint64(12)
                              << "IffContainer: chunk size 12 is past end of this section. left 8 after 44"
                              << "Binary::Reader::can't expand by 4  - insufficient data";
    QTest::newRow("largest size field") << qint64(
        0xffffffffLL) << "IffContainer: chunk size 4294967295 is past end of this section. left 8 after 44"
                                        << "Binary::Reader::can't expand by 4294967287  - insufficient data";
}

void TestIff::chunkPastTheEndOfTheFile()
{
    QFETCH(qint64, sizeField);
    QFETCH(QString, warning);
    QFETCH(QString, debug);

    BufferDevice device(chunk("RIFF", wavContent("abcdefgh", sizeField), Reader::LittleEndian));
    IffContainer wave = Riff(Reader::littleEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(wave.nextChunk().type(), QByteArray("fmt "));
    MessageCapture capture;
    // Unlike with a stale container size, the file has nothing to grow into, so the chunk is
    // dropped whole instead of being cut to the 8 bytes present.
    QVERIFY(wave.nextChunk().isNull());
    QCOMPARE(capture.warnings(), QStringList {warning});
    QCOMPARE(capture.debugs(), QStringList {debug});
}

void TestIff::oddSizes()
{
    const auto be = Reader::BigEndian;
    BufferDevice device(
        chunk("FORM", "AIFF" + chunk("ANNO", "odd", be) + chunk("NAME", "x", be) + chunk("AUTH", "ab", be), be));
    MessageCapture capture;
    // A pad byte that was not skipped would shift the next header by one: after the content of
    // ANNO, the type would be read as a zero byte and NAM.
    QCOMPARE(walk(Iff(Reader::bigEndian(&device.buffer)).rootContainer(false)),
        (Chunks {{"ANNO", "odd"}, {"NAME", "x"}, {"AUTH", "ab"}}));
    QCOMPARE(capture.all(), QStringList());
}

// Writers that leave off the last pad byte lose nothing: the chunk itself is whole.
void TestIff::oddLastChunkWithoutPad()
{
    const auto be = Reader::BigEndian;
    // Neither the inner chunk nor the odd-sized FORM is followed by its pad byte.
    BufferDevice device(
        chunk("FORM", "AIFF" + chunk("NAME", "ab", be) + chunk("ANNO", "odd", be, -1, false), be, -1, false));
    MessageCapture capture;
    QCOMPARE(
        walk(Iff(Reader::bigEndian(&device.buffer)).rootContainer(false)), (Chunks {{"NAME", "ab"}, {"ANNO", "odd"}}));
    // FORM holds 4 + 10 + 11 = 25 bytes, which is odd too. Its warning comes first, because the
    // top-level chunk is read before the walk reaches ANNO.
    QCOMPARE(capture.warnings(),
        (QStringList {"IffContainer: no pad byte after odd-sized chunk \"FORM\"",
            "IffContainer: no pad byte after odd-sized chunk \"ANNO\""}));

    // Inside a container that ends earlier than the file, the pad byte is not taken from beyond it.
    const QByteArray list = chunk("LIST", "INFO" + chunk("ISFT", "rec", be, -1, false), be);
    // LIST holds 15 bytes, so a pad byte of its own follows it, right behind the unpadded ISFT.
    // That byte belongs to LIST: ISFT has to report its pad as absent, and form has to step over
    // the byte to find NAME.
    BufferDevice nested(chunk("FORM", "AIFF" + list + chunk("NAME", "ab", be), be));
    capture.clear();
    IffContainer form = Iff(Reader::bigEndian(&nested.buffer)).rootContainer(false);
    const IffChunk listChunk = form.nextChunk();
    QCOMPARE(walk(listChunk.asContainer(false)), (Chunks {{"ISFT", "rec"}}));
    QCOMPARE(walk(form), (Chunks {{"NAME", "ab"}}));
    QCOMPARE(capture.warnings(), QStringList {"IffContainer: no pad byte after odd-sized chunk \"ISFT\""});
}

void TestIff::truncatedHeader()
{
    const auto be = Reader::BigEndian;
    BufferDevice device(chunk("FORM", "AIFF" + chunk("NAME", "ab", be) + "ANNO\x00\x00", be));
    MessageCapture capture;
    // The last header ends before its size field is whole. That ends the walk with one warning,
    // and NAME, read before it, is kept.
    QCOMPARE(walk(Iff(Reader::bigEndian(&device.buffer)).rootContainer(false)), (Chunks {{"NAME", "ab"}}));
    QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});
}

void TestIff::wrongTopLevelType()
{
    // The size is written big-endian, as Iff reads it, so the type is the one thing wrong; the
    // warning shows both types in hex.
    BufferDevice device(chunk("RIFF", wavContent("ab"), Reader::BigEndian));
    MessageCapture capture;
    IffContainer container = Iff(Reader::bigEndian(&device.buffer)).rootContainer(true);
    QCOMPARE(capture.warnings(), QStringList {"IffBase: top-level type was \"52494646\" not \"464f524d\""});
    // A failed open gives a container that can still be asked: its type id is empty and its first
    // chunk null.
    QVERIFY(container.typeId().isEmpty());
    QVERIFY(container.nextChunk().isNull());
}

void TestIff::twoTopLevelChunks()
{
    const auto be = Reader::BigEndian;
    // Both chunks are whole and of the expected type. The first is used, and the warning comes
    // while rootContainer() runs, before a walk.
    BufferDevice device(aiffFile() + chunk("FORM", "AIFC", be));
    MessageCapture capture;
    IffContainer form = Iff(Reader::bigEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(capture.warnings(), QStringList {"IffBase: ignoring top-level chunks after first"});
    QCOMPARE(form.typeId(), QByteArray("AIFF"));
    QCOMPARE(walk(form).size(), 2);
}

void TestIff::noTopLevelChunk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("empty file") << QByteArray() << QStringList {"IffBase: no top-level chunk found"};
    // Three bytes cannot hold a 4-byte type, so the failed read adds a warning of its own; an
    // empty file gives just the final one.
    QTest::newRow("three bytes") << QByteArray("FOR")
                                 << QStringList {"Reader::readBytes - not enough bytes in section want 4 at 0 end 3",
                                        "IffBase: no top-level chunk found"};
}

void TestIff::noTopLevelChunk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, warnings);

    BufferDevice device(bytes);
    MessageCapture capture;
    IffContainer container = Iff(Reader::bigEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(capture.warnings(), warnings);
    QVERIFY(container.typeId().isEmpty());
    QVERIFY(container.nextChunk().isNull());
}

void TestIff::chunkTooShortForAContainer()
{
    BufferDevice device(chunk("FORM", "AI", Reader::BigEndian));
    MessageCapture capture;
    IffContainer container = Iff(Reader::bigEndian(&device.buffer)).rootContainer(false);
    QCOMPARE(capture.warnings(),
        (QStringList {"Reader::readBytes - not enough bytes in section want 4 at 8 end 10",
            "IffChunk::asContainer: didn't get a type id"}));
    QVERIFY(container.typeId().isEmpty());
    QVERIFY(container.nextChunk().isNull());
}

void TestIff::contentsAreIndependent()
{
    BufferDevice device(aiffFile());
    IffContainer form = Iff(Reader::bigEndian(&device.buffer)).rootContainer(false);
    const IffChunk comm = form.nextChunk();
    Reader contents = comm.contents();
    QVERIFY(contents.skipBytes(6));
    // Another copy starts at the content's start; the container goes on at the next chunk.
    QCOMPARE(comm.contents().absolutePos(), qint64(20));
    QCOMPARE(form.nextChunk().type(), QByteArray("SSND"));
    // form has moved the shared device since this reader was last used; the reader still goes on
    // at offset 26, where 00 10 gives 16.
    QCOMPARE(contents.readUint16().value(), quint16(16));
}

QTEST_GUILESS_MAIN(TestIff)
#include "tst_iff.moc"
