// The window the MOV container reads its movie through: every read at every place gives the
// device's bytes, steps back inside a window read nothing again, streams far apart keep a
// window each, and a growing file is seen growing.
#include "media/movcontainers/MovReadAheadDevice.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

// A buffer that counts the reads that reach it.
class CountingBuffer : public QBuffer
{
public:
    int reads = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        ++reads;
        return QBuffer::readData(data, maxSize);
    }
};

const int Window = Media::MovReadAheadDevice::WindowSize;

} // namespace

class TestMovReadAheadDevice : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void stepsBackInsideTheWindow();
    void streamsFarApart_data();
    void streamsFarApart();
    void growingFile();
};

void TestMovReadAheadDevice::reads_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");

    const int file = 3 * Window + 1000;
    QTest::newRow("from the start") << qint64(0) << 100 << 100;
    QTest::newRow("across a window's end") << qint64(Window - 10) << 100 << 100;
    QTest::newRow("three quarters of a window") << qint64(Window + 9) << Window * 3 / 4 << Window * 3 / 4;
    QTest::newRow("from inside the window to past its end") << qint64(2 * Window + 117) << Window - 1 << Window - 1;
    QTest::newRow("a window's size") << qint64(5) << Window << Window;
    QTest::newRow("more than a window") << qint64(7) << 2 * Window + 3 << 2 * Window + 3;
    QTest::newRow("up to the end") << qint64(file - 50) << 50 << 50;
    QTest::newRow("past the end") << qint64(file - 50) << 80 << 50;
    QTest::newRow("at the end") << qint64(file) << 10 << 0;
    QTest::newRow("beyond the end") << qint64(file + 10) << 10 << 0;
}

void TestMovReadAheadDevice::reads()
{
    QFETCH(qint64, at);
    QFETCH(int, size);
    QFETCH(int, expected);

    const QByteArray bytes = pattern(3 * Window + 1000);
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    QVERIFY(buffer->open(QIODevice::ReadOnly));
    Media::MovReadAheadDevice device(buffer);
    QVERIFY(device.isOpen());
    QCOMPARE(device.size(), qint64(bytes.size()));
    // A read elsewhere first, so that the window stands somewhere else.
    QVERIFY(device.seek(2 * Window + 17));
    QCOMPARE(device.read(3), bytes.mid(2 * Window + 17, 3));
    QVERIFY(device.seek(at));
    const QByteArray got = device.read(size);
    QCOMPARE(got.size(), expected);
    QCOMPARE(got, bytes.mid(int(at), expected));
    QCOMPARE(device.pos(), at + expected);
}

// Sound a little before the picture, then the next picture: one read of the device.
void TestMovReadAheadDevice::stepsBackInsideTheWindow()
{
    const QByteArray bytes = pattern(2 * Window);
    auto *buffer = new CountingBuffer;
    buffer->setData(bytes);
    QVERIFY(buffer->open(QIODevice::ReadOnly));
    Media::MovReadAheadDevice device(buffer);
    for (qint64 at : {qint64(4000), qint64(100), qint64(9000), qint64(5000), qint64(4000)}) {
        QVERIFY(device.seek(at));
        QCOMPARE(device.read(900), bytes.mid(int(at), 900));
    }
    QCOMPARE(buffer->reads, 1);
    QVERIFY(!device.seek(-1));
}

void TestMovReadAheadDevice::streamsFarApart_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<int>("deviceReads");

    const int rounds = 40;
    QTest::newRow("picture and sound") << 2 << 2;
    QTest::newRow("as many streams as windows")
        << Media::MovReadAheadDevice::Windows << Media::MovReadAheadDevice::Windows;
    // One more than the windows: each read finds its window taken by another stream.
    QTest::newRow("more streams than windows")
        << Media::MovReadAheadDevice::Windows + 1 << rounds * (Media::MovReadAheadDevice::Windows + 1);
}

// Streams whose samples lie windows apart, taken in turn, each moving forward: every read gives
// the device's bytes, and each stream's window is read once while there are windows enough.
void TestMovReadAheadDevice::streamsFarApart()
{
    QFETCH(int, streams);
    QFETCH(int, deviceReads);

    const QByteArray bytes = pattern((2 * streams + 1) * Window);
    auto *buffer = new CountingBuffer;
    buffer->setData(bytes);
    QVERIFY(buffer->open(QIODevice::ReadOnly));
    Media::MovReadAheadDevice device(buffer);
    for (int round = 0; round < 40; ++round) {
        for (int stream = 0; stream < streams; ++stream) {
            const qint64 at = qint64(2 * stream + 1) * Window + round * 900;
            QVERIFY(device.seek(at));
            QCOMPARE(device.read(700), bytes.mid(int(at), 700));
        }
    }
    QCOMPARE(buffer->reads, deviceReads);
}

// A proxy still being written: bytes appended after a window was read short are read then.
void TestMovReadAheadDevice::growingFile()
{
    const QByteArray bytes = pattern(5000);
    auto *buffer = new QBuffer;
    buffer->setData(bytes.left(3000));
    QVERIFY(buffer->open(QIODevice::ReadOnly));
    Media::MovReadAheadDevice device(buffer);
    QVERIFY(device.seek(2000));
    QCOMPARE(device.read(2000), bytes.mid(2000, 1000));
    buffer->buffer().append(bytes.mid(3000));
    QCOMPARE(device.size(), qint64(5000));
    QVERIFY(device.seek(2500));
    QCOMPARE(device.read(2000), bytes.mid(2500, 2000));
}

QTEST_GUILESS_MAIN(TestMovReadAheadDevice)
#include "tst_readaheaddevice.moc"
