/*
 * Feeds SingleBlockAudioStream from in-memory files whose samples hold their own sample set
 * number, so the first two bytes of a block tell which set it starts at. The tests drive the
 * stream by hand: getData() shows the bytes waiting, and consumeData() drops bytes from their
 * front. Between them they cover reading to the end in blocks, a refused first seek, partial
 * consumption, seeking with data still buffered, and a file shorter than its stated length.
 */
#include "media/readers/SingleBlockAudioStream.h"

#include "MessageCapture.h"

#include <QBuffer>
#include <QtTest>

namespace {

const int headerBytes = 44;

// A WAV-like file: a header, then stereo 16-bit sample sets whose samples hold their set number.
QByteArray stereoFile(int sets)
{
    QByteArray bytes(headerBytes, 'h');
    for (int i = 0; i < sets; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            // Low byte first, to suit the pcm16LittleEndian() streams below and firstSet(). Set
            // 300 becomes 0x2C 0x01 in both channels; numbers wrap at 65536.
            bytes.append(char(i & 0xFF));
            bytes.append(char((i >> 8) & 0xFF));
        }
    }
    return bytes;
}

int firstSet(const Mem::ConstSection &section)
{
    // An empty or one-byte section gives -1, which no set number can equal, as those lie between 0
    // and 65535.
    return section.size() >= 2 ? section.constUcharPtr()[0] | (section.constUcharPtr()[1] << 8) : -1;
}

// A device that refuses to be positioned past its end, as a pipe or a short file would.
class BoundedBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // The size test comes first, so a position past the end fails here without reaching QBuffer.
    bool seek(qint64 pos) override { return pos <= size() && QBuffer::seek(pos); }
};

} // namespace

class TestSingleBlockAudioStream : public QObject
{
    Q_OBJECT

private slots:
    void readsInPieces();
    void failedInitialSeek();
    void consumingLeavesRest();
    void seekRepositions();
    void shortRead();
};

void TestSingleBlockAudioStream::readsInPieces()
{
    QByteArray file = stereoFile(25000);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    Media::SingleBlockAudioStream stream(
        Media::AudioEncoding::pcm16LittleEndian(), 48000, 2, 25000, &device, headerBytes);
    QCOMPARE(stream.bytesPerSampleSet(), 4);
    QCOMPARE(stream.sampleSetCount().value(), 25000LL);
    QCOMPARE(stream.channelCountInStream(), 2);
    QVERIFY(!stream.avCodecContext());

    QList<int> reads;
    QList<int> starts;
    // An empty section ends the loop. The whole block has to be consumed each time, since
    // getData() would otherwise hand out the same bytes again.
    for (Mem::ConstSection data = stream.getData(); data.size() > 0; data = stream.getData()) {
        reads << data.size() / 4;
        starts << firstSet(data);
        stream.consumeData(data.size());
    }
    // A block holds at most 10000 sample sets, so 25000 sets arrive as two full blocks and a rest
    // of 5000.
    QCOMPARE(reads, (QList<int> {10000, 10000, 5000}));
    QCOMPARE(starts, (QList<int> {0, 10000, 20000 & 0xFFFF}));
    QVERIFY(stream.getData().size() == 0);
}

void TestSingleBlockAudioStream::failedInitialSeek()
{
    MessageCapture capture;
    QByteArray file = stereoFile(10);
    BoundedBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    // The data offset of 1000 lies past the file's 44 + 10 * 4 = 84 bytes, so the device refuses
    // the constructor's seek.
    Media::SingleBlockAudioStream stream(Media::AudioEncoding::pcm16LittleEndian(), 48000, 2, 10, &device, 1000);
    // The message gives the sample set asked for, 0, and not the byte offset.
    QCOMPARE(capture.warnings(), QStringList {"SingleBlockAudioStream: failed to seek to 0"});
    QCOMPARE(stream.position(), -1LL);
    QVERIFY(stream.getData().size() == 0);
}

void TestSingleBlockAudioStream::consumingLeavesRest()
{
    QByteArray file = stereoFile(100);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    Media::SingleBlockAudioStream stream(
        Media::AudioEncoding::pcm16LittleEndian(), 48000, 2, 100, &device, headerBytes);
    QCOMPARE(stream.getData().size(), 400);
    // 40 bytes are 10 sets of 4 bytes, so 360 bytes stay and set 10 is now the first.
    stream.consumeData(40);
    // Taken after the first read; an unchanged position below shows that the second getData() was
    // served from the buffer.
    const qint64 devicePos = device.pos();
    const Mem::ConstSection rest = stream.getData();
    QCOMPARE(rest.size(), 360);
    QCOMPARE(firstSet(rest), 10);
    QCOMPARE(device.pos(), devicePos);
}

void TestSingleBlockAudioStream::seekRepositions()
{
    QByteArray file = stereoFile(30000);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    Media::SingleBlockAudioStream stream(
        Media::AudioEncoding::pcm16LittleEndian(), 48000, 2, 30000, &device, headerBytes);
    stream.getData();
    // Leaves 9975 of the 10000 buffered sets unread, so that the seek has something to discard.
    stream.consumeData(100);
    // What was buffered belongs to the old position and must not come back after the seek.
    QVERIFY(stream.seek(25000));
    Mem::ConstSection data = stream.getData();
    QCOMPARE(data.size(), 5000 * 4);
    QCOMPARE(firstSet(data), 25000 & 0xFFFF);
    stream.consumeData(data.size());
    QVERIFY(stream.getData().size() == 0);

    QVERIFY(stream.seek(0));
    QCOMPARE(firstSet(stream.getData()), 0);
    // Nothing was consumed since the call before, so this is still the full block from set 0.
    QCOMPARE(stream.getData().size(), 10000 * 4);
}

void TestSingleBlockAudioStream::shortRead()
{
    MessageCapture capture;
    // 50 sets are 200 bytes, while the 80 sets announced below would need 320.
    QByteArray file = stereoFile(50);
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    // The header claims more sample sets than the file holds.
    Media::SingleBlockAudioStream stream(Media::AudioEncoding::pcm16LittleEndian(), 48000, 2, 80, &device, headerBytes);
    // A short read gives an empty section and a warning, although 200 bytes were read.
    QVERIFY(stream.getData().size() == 0);
    QVERIFY(capture.mentions("SingleBlockAudioStream::failed to read at"));
    // The bytes that did arrive come with the next call.
    QCOMPARE(stream.getData().size(), 200);
}

QTEST_GUILESS_MAIN(TestSingleBlockAudioStream)
#include "tst_singleblockaudiostream.moc"
