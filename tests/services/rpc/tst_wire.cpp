/*
 * Tests the RPC pieces that need no connection: cutting a byte stream into frames, handing out
 * packet ids, and raising exceptions by name. Frame tests feed hex bytes to a FrameReader through
 * readInPieces(), which returns the frames as describe() writes them, so that rows compare as
 * plain text. Id tests start a counter at a chosen last id, mostly close to the wrap, and one
 * shares it among threads. Exception tests throw from a row's function or through factoryOfTwo(),
 * then check type, reason and, for the factory, the logged warning.
 */
#include "MessageCapture.h"
#include "TestRpcServer.h"

#include "services/rpc/Exception.h"
#include "services/rpc/FrameReader.h"
#include "services/rpc/PacketIds.h"

#include <QSet>
#include <QThread>
#include <QtTest>

#include <functional>
#include <typeinfo>

// Lets a test column hold a function; QTest stores column values by their registered meta type.
Q_DECLARE_METATYPE(std::function<void()>)

using QRPC::FrameReader;
using TestRpc::fromHex;

class TestWire : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void badLengthStopsTheReader();
    void clearStartsAfresh();
    void packetIds_data();
    void packetIds();
    void packetIdsAcrossThreads();
    void exceptionTexts_data();
    void exceptionTexts();
    void factory_data();
    void factory();
};

namespace {

// "id:payload-hex", "id:null" for a null payload, "id:" for an empty one.
QString describe(const QRPC::Frame &frame)
{
    // Asks isNull() and not isEmpty(), which is true of both: length -1 on the wire gives a null
    // payload, length 0 an empty one.
    return QStringLiteral("%1:%2").arg(frame.id).arg(
        frame.payload.isNull() ? QStringLiteral("null") : QString::fromLatin1(frame.payload.toHex()));
}

// Feeds the bytes in pieces of the size (0: whole) and takes every frame it can after each.
QStringList readInPieces(FrameReader &reader, const QByteArray &bytes, int piece, FrameReader::Result &last)
{
    QStringList frames;
    last = FrameReader::NeedMore;
    // At least 1, so that the loop still advances when there are no bytes. Empty input gets one
    // round, which lets next() be asked on an empty reader.
    const int step = piece > 0 ? piece : qMax(1, bytes.size());
    for (int at = 0; at < bytes.size() || (bytes.isEmpty() && at == 0); at += step) {
        reader.append(bytes.mid(at, step));
        QRPC::Frame frame;
        // One piece may complete several frames, so the reader is drained before more is added.
        // The result that ends this loop, NeedMore or BadLength, is what the caller finds in last.
        while ((last = reader.next(frame)) == FrameReader::FrameTaken)
            frames << describe(frame);
        if (last == FrameReader::BadLength || bytes.isEmpty())
            break;
    }
    return frames;
}

} // namespace

void TestWire::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("frames");
    // Bytes the reader still holds once every whole frame has been taken.
    QTest::addColumn<int>("pending");

    QTest::newRow("nothing") << QByteArray() << QStringList() << 0;
    // One byte short of the 8-byte header: a 4-byte id, then a 4-byte length, both with the high
    // byte first.
    QTest::newRow("header cut short") << fromHex("00000001 000000") << QStringList() << 7;
    QTest::newRow("one reply") << fromHex("00000007 00000002 0000") << QStringList {"7:0000"} << 0;
    QTest::newRow("length 0: an empty payload, 8 bytes")
        << fromHex("00000003 00000000 00000004 00000001 ab") << QStringList {"3:", "4:ab"} << 0;
    QTest::newRow("length 0xFFFFFFFF: a null payload, 8 bytes")
        << fromHex("00000005 ffffffff 00000000 00000004 00000002") << QStringList {"5:null", "0:00000002"} << 0;
    // The header stays pending along with the payload's start: 8 + 2 = 10 bytes.
    QTest::newRow("payload cut short waits") << fromHex("00000009 00000004 0102") << QStringList() << 10;
    QTest::newRow("signals and replies mixed")
        << fromHex("00000000 00000004 00000001  00000002 00000006 0000 00000001  00000000 00000004 00000002")
        << QStringList {"0:00000001", "2:000000000001", "0:00000002"} << 0;
    // The first 9 bytes leave as a frame; the second header and one of its two payload bytes
    // remain, again 9.
    QTest::newRow("whole frame then part of the next")
        << fromHex("00000001 00000001 ff 00000002 00000002 aa") << QStringList {"1:ff"} << 9;
    // Ids are signed: 0x80000000 reads as -2147483648 and 0xffffffff as -1.
    QTest::newRow("negative packet ids are ids")
        << fromHex("80000000 00000001 01 ffffffff 00000000") << QStringList {"-2147483648:01", "-1:"} << 0;
}

void TestWire::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, frames);
    QFETCH(int, pending);
    // The cuts must not change the outcome: whole, byte by byte, across the fields (3), exactly
    // after a first header (8) and one byte into its payload (9). A new reader each time keeps
    // leftovers out.
    for (const int piece : {0, 1, 3, 8, 9}) {
        FrameReader reader;
        FrameReader::Result last;
        QCOMPARE(readInPieces(reader, bytes, piece, last), frames);
        QCOMPARE(last, FrameReader::NeedMore);
        QCOMPARE(reader.pending(), pending);
    }
}

void TestWire::badLengthStopsTheReader()
{
    // A negative length other than -1, or one above the largest frame, cannot be framed past:
    // the reader takes nothing more until cleared, whatever follows.
    const struct
    {
        // Appended to a good frame. The first case goes on with a well-formed header, which must
        // not be read as a frame.
        const char *hex;
        // What badLength() reports, as a signed number: fffffffe is -2.
        qint32 length;
    } cases[] = {
        {"00000001 fffffffe 00000002 00000000", -2},
        {"00000001 80000000", qint32(0x80000000)},
        {"00000001 7fffffff", 0x7fffffff},
        {"00000001 04000001", 0x04000001},
    };
    for (const auto &bad : cases) {
        for (const int piece : {0, 1, 5}) {
            FrameReader reader;
            FrameReader::Result last;
            const QStringList frames
                = readInPieces(reader, fromHex("00000000 00000004 00000001") + fromHex(bad.hex), piece, last);
            // The good frame ahead of the bad header is still delivered.
            QCOMPARE(frames, QStringList {"0:00000001"});
            QCOMPARE(last, FrameReader::BadLength);
            QCOMPARE(reader.badLength(), bad.length);
            QRPC::Frame frame;
            // Asking again must give the same answer, not resume at the bytes behind the bad
            // header.
            QCOMPARE(reader.next(frame), FrameReader::BadLength);
        }
    }
    // The largest frame is still one.
    FrameReader reader;
    // Only the header is given: NeedMore shows that the length was accepted and the payload is
    // awaited, without building one of that size.
    reader.append(TestRpc::header(1, quint32(FrameReader::maximumPayloadSize)));
    QRPC::Frame frame;
    QCOMPARE(reader.next(frame), FrameReader::NeedMore);
}

void TestWire::clearStartsAfresh()
{
    FrameReader reader;
    // Length fffffff0 is -16; the two bytes behind it are there for clear() to drop.
    reader.append(fromHex("00000001 fffffff0 0000"));
    QRPC::Frame frame;
    QCOMPARE(reader.next(frame), FrameReader::BadLength);
    reader.clear();
    QCOMPARE(reader.pending(), 0);
    // A whole frame taken now shows that clear() lifted the error state as well as emptying the
    // buffer.
    reader.append(fromHex("00000002 00000001 7f"));
    QCOMPARE(reader.next(frame), FrameReader::FrameTaken);
    QCOMPARE(describe(frame), QStringLiteral("2:7f"));
}

void TestWire::packetIds_data()
{
    // The id taken as handed out last, so the counter goes on with the one after it.
    QTest::addColumn<quint32>("last");
    QTest::addColumn<QList<qint32>>("ids");

    QTest::newRow("from 1") << quint32(0) << QList<qint32> {1, 2, 3};
    // 0x7fffffff is followed by 0x80000000, the lowest negative id; the count runs on through the
    // unsigned range.
    QTest::newRow("into the negative ids") << quint32(0x7ffffffe) << QList<qint32> {0x7fffffff, qint32(0x80000000)};
    // After 0xfffffffe comes 0xffffffff, which is -1; the next step would be 0, the id the signal
    // frames above carry, so 1 follows.
    QTest::newRow("wrap skips 0") << quint32(0xfffffffe) << QList<qint32> {-1, 1, 2};
    QTest::newRow("last at the top") << quint32(0xffffffff) << QList<qint32> {1, 2};
}

void TestWire::packetIds()
{
    QFETCH(quint32, last);
    QFETCH(QList<qint32>, ids);
    QRPC::PacketIdCounter counter(last);
    QList<qint32> taken;
    for (int i = 0; i < ids.size(); ++i)
        taken << counter.next();
    QCOMPARE(taken, ids);
}

void TestWire::packetIdsAcrossThreads()
{
    // Connections of several threads (the connection tests run in their own) share the counter:
    // no id is handed out twice, and 0 never, also across the wrap.
    QRPC::PacketIdCounter counter(0xffffffff - 20000);
    // 40000 ids in all, starting 20000 below the top: half are taken before the wrap and half
    // after it.
    const int threads = 4;
    const int each = 10000;
    // Sized before the threads start and never resized; each thread appends to its own list, so
    // the counter is the one thing they contend for.
    QVector<QList<qint32>> taken(threads);
    QList<QThread *> running;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        running << QThread::create([&counter, &taken, t] {
            for (int i = 0; i < each; ++i)
                taken[t] << counter.next();
        });
        running.last()->start();
    }
    QSet<qint32> seen;
    for (int t = 0; t < threads; ++t) {
        // A list may be read only once the thread filling it has ended.
        QVERIFY(running.at(t)->wait(60000));
        delete running.at(t);
        for (const qint32 id : qAsConst(taken.at(t)))
            seen.insert(id);
    }
    // The set drops duplicates, so a full 40000 entries means that no id came twice.
    QCOMPARE(seen.size(), threads * each);
    QVERIFY(!seen.contains(0));
}

void TestWire::exceptionTexts_data()
{
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");

    // The per cent sign shows that a reason is carried as it stands, not taken for a format.
    const QString why = QStringLiteral("went wrong: 50% of 2");
    // The text is captured by copy: the function runs in exceptionTexts(), after this method and
    // its locals are gone.
    QTest::newRow("not connected") << std::function<void()>([why] { throw QRPC::NotConnectedException(why); })
                                   << "QRPC::NotConnectedException" << why;
    QTest::newRow("time-out") << std::function<void()>([why] { throw QRPC::TimeoutException(why); })
                              << "QRPC::TimeoutException" << why;
    QTest::newRow("already connected") << std::function<void()>([why] { throw QRPC::AlreadyConnectedException(why); })
                                       << "QRPC::AlreadyConnectedException" << why;
    QTest::newRow("connect failed") << std::function<void()>([why] { throw QRPC::ConnectFailedException(why); })
                                    << "QRPC::ConnectFailedException" << why;
    QTest::newRow("lost connection") << std::function<void()>([why] { throw QRPC::LostConnectionException(why); })
                                     << "QRPC::LostConnectionException" << why;
    QTest::newRow("failed write") << std::function<void()>([why] { throw QRPC::FailedWriteException(why); })
                                  << "QRPC::FailedWriteException" << why;
    QTest::newRow("malformed reply") << std::function<void()>([why] { throw QRPC::MalformedReplyException(why); })
                                     << "QRPC::MalformedReplyException" << why;
    // This type takes two texts and joins them into its reason: "Odd: went wrong: 50% of 2".
    QTest::newRow("unknown: name, colon, message")
        << std::function<void()>([why] { throw QRPC::UnknownExceptionException(QStringLiteral("Odd"), why); })
        << "QRPC::UnknownExceptionException" << QStringLiteral("Odd: ") + why;
}

void TestWire::exceptionTexts()
{
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    // Catching by reference to the common base checks that each type derives from it and still
    // reports its own name there.
    try {
        raise();
        QFAIL("nothing thrown");
    } catch (const QRPC::OrbException &exception) {
        QCOMPARE(exception.type(), type);
        QCOMPARE(exception.reason(), reason);
        QCOMPARE(exception.message(), type + QStringLiteral(": ") + reason);
    }
}

namespace {

// Stand for the exceptions an interface declares; type() gives their bare names, whereas the
// transport's carry "QRPC::".
QRPC_INTERFACE_EXCEPTION(FirstException)
QRPC_INTERFACE_EXCEPTION(SecondException)

[[noreturn]] void factoryOfTwo(const QString &name, const QString &message)
{
    // The table maps each declared name to a function that throws its type. An unlisted name has
    // to end in a throw as well, since factoryOfTwo() is marked as never returning.
    QRPC::raiseNamed(name, message,
        {{"FirstException", &QRPC::raiseAs<FirstException>}, {"SecondException", &QRPC::raiseAs<SecondException>}});
}

} // namespace

void TestWire::factory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("warned");

    const QString message = QStringLiteral("the message");
    QTest::newRow("own first") << "FirstException"
                               << "FirstException" << message << false;
    QTest::newRow("own second") << "SecondException"
                                << "SecondException" << message << false;
    // Not in the factory's table, yet raised as its own type and without a warning: these
    // transport names are known to raiseNamed() itself.
    QTest::newRow("not connected") << "QRPC::NotConnectedException"
                                   << "QRPC::NotConnectedException" << message << false;
    QTest::newRow("server's time-out") << "QRPC::TimeoutException"
                                       << "QRPC::TimeoutException" << message << false;
    QTest::newRow("already connected") << "QRPC::AlreadyConnectedException"
                                       << "QRPC::AlreadyConnectedException" << message << false;
    QTest::newRow("connect failed") << "QRPC::ConnectFailedException"
                                    << "QRPC::ConnectFailedException" << message << false;
    QTest::newRow("lost connection") << "QRPC::LostConnectionException"
                                     << "QRPC::LostConnectionException" << message << false;
    // What any other name turns into. The name moves into the reason, ahead of the message, so
    // that it is not lost.
    const QString unknown = QStringLiteral("QRPC::UnknownExceptionException");
    QTest::newRow("orb exception is the client's")
        << "QRPC::OrbException" << unknown << "QRPC::OrbException: the message" << true;
    QTest::newRow("failed write is the client's")
        << "QRPC::FailedWriteException" << unknown << "QRPC::FailedWriteException: the message" << true;
    QTest::newRow("unknown is the client's")
        << "QRPC::UnknownExceptionException" << unknown << "QRPC::UnknownExceptionException: the message" << true;
    // Names match by exact case and, as the rows below show, with their full prefix.
    QTest::newRow("letter case differs") << "firstexception" << unknown << "firstexception: the message" << true;
    QTest::newRow("transport name in other case")
        << "qrpc::TimeoutException" << unknown << "qrpc::TimeoutException: the message" << true;
    QTest::newRow("bare transport name") << "TimeoutException" << unknown << "TimeoutException: the message" << true;
    QTest::newRow("empty name") << "" << unknown << ": the message" << true;
}

void TestWire::factory()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    QFETCH(bool, warned);
    // Made before the throw, so that a warning logged on the way is caught.
    MessageCapture capture;
    try {
        factoryOfTwo(name, QStringLiteral("the message"));
    } catch (const QRPC::Exception &exception) {
        QCOMPARE(exception.type(), type);
        QCOMPARE(exception.reason(), reason);
    }
    // A known name must log nothing at all, hence the empty list. The empty name leaves two spaces
    // in the text: "Exception  was not declared".
    const QStringList expected = warned
        ? QStringList {QStringLiteral("Exception %1 was not declared in the vomre file").arg(name)}
        : QStringList();
    QCOMPARE(capture.warnings(), expected);
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
