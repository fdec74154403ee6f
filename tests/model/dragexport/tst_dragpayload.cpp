// A drag payload whose pictures are encoded apart: the bytes are those one QDataStream writes,
// whoever encodes which picture; the mime data offers the format at once, encodes on workers,
// lets a receiver that asks first encode the rest at once, waiting on nothing, tells once when
// the bytes are whole, whoever made them, and stops encoding when it goes. No format it offers
// other programs passes the bound, whatever its pictures hold.
#include "LoopWatch.h"
#include "ReleaseGate.h"
#include "dragexport/PictureEncodes.h"

#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragPayload.h"
#include "model/dragexport/FormatBound.h"
#include "util/thread/BackgroundCall.h"

#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

const QString Format = QStringLiteral("application/x-test.pictures");

// A picture of its own for each seed, in the kind named: "p" RGB32, "P" ARGB32 with a text key
// and a resolution, "g" grayscale, "x" indexed, "n" none.
QImage picture(QChar kind, int seed)
{
    if (kind == QLatin1Char('n'))
        return QImage();
    QImage image(16 + seed, 9, kind == QLatin1Char('P') ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(kind == QLatin1Char('P') ? qRgba(10 * seed, 200, 30, 128) : qRgb(10 * seed, 90, 250));
    {
        QPainter painter(&image);
        painter.fillRect(seed % 7, 2, 5, 3, Qt::black);
    }
    if (kind == QLatin1Char('P')) {
        image.setText(QStringLiteral("Description"), QStringLiteral("take %1").arg(seed));
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
    } else if (kind == QLatin1Char('g')) {
        image = image.convertToFormat(QImage::Format_Grayscale8);
    } else if (kind == QLatin1Char('x')) {
        image = image.convertToFormat(QImage::Format_Indexed8);
    }
    return image;
}

bool isPicture(QChar kind)
{
    return QStringLiteral("pPgxn").contains(kind);
}

// The layout's fields as one stream writes them: "i" a number, "s" a text, the rest pictures.
QByteArray streamed(const QString &layout)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (int i = 0; i < layout.size(); ++i) {
        const QChar kind = layout.at(i);
        if (kind == QLatin1Char('i'))
            out << qint32(1000 + i);
        else if (kind == QLatin1Char('s'))
            out << QStringLiteral("field %1").arg(i);
        else
            out << picture(kind, i);
    }
    return bytes;
}

std::shared_ptr<DragPayload> written(const QString &layout)
{
    DragPayload::Writer writer;
    for (int i = 0; i < layout.size(); ++i) {
        const QChar kind = layout.at(i);
        if (kind == QLatin1Char('i'))
            writer.stream() << qint32(1000 + i);
        else if (kind == QLatin1Char('s'))
            writer.stream() << QStringLiteral("field %1").arg(i);
        else
            writer.picture(picture(kind, i));
    }
    return writer.finish();
}

int encodedPictures(const QString &layout)
{
    int count = 0;
    for (QChar kind : layout)
        count += isPicture(kind) && kind != QLatin1Char('n') ? 1 : 0;
    return count;
}

// Many pictures, each in a record of its own.
QString records(int count)
{
    QString layout = QStringLiteral("i");
    for (int i = 0; i < count; ++i)
        layout += QStringLiteral("isp");
    return layout;
}

// Pixels no compression shrinks, each picture its own.
QImage noise(const QSize &size, QImage::Format format, quint32 seed)
{
    QImage image(size, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        random.fillRange(line, image.bytesPerLine() / 4);
    }
    return image;
}

// The pictures read back from bytes one stream wrote: numbers and pictures in turn.
QList<QImage> readPictures(const QByteArray &bytes, int count)
{
    QList<QImage> pictures;
    QDataStream in(bytes);
    for (int i = 0; i < count; ++i) {
        qint32 number = 0;
        QImage picture;
        in >> number >> picture;
        if (in.status() != QDataStream::Ok || number != i)
            return {};
        pictures << picture;
    }
    return pictures;
}

} // namespace

class TestDragPayload : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sameBytesAsOneStream_data();
    void sameBytesAsOneStream();
    void encodedOnWorkers();
    void receiverBeforeWorkers();
    void encodedOnceWhoeverEncodesLast_data();
    void encodedOnceWhoeverEncodesLast();
    void dragDeletedDuringARead();
    void endedDataStopsEncoding();
    void noPictureIsSetAtOnce();
    void picturesFitTheirShare_data();
    void picturesFitTheirShare();
    void fittedWithinAnyShare_data();
    void fittedWithinAnyShare();
    void formatsPastTheBoundWithheld_data();
    void formatsPastTheBoundWithheld();
    void plainDataKeptWithin();
};

void TestDragPayload::cleanup()
{
    // The workers of a test end within it.
    Thread::backgroundPool()->waitForDone();
}

void TestDragPayload::sameBytesAsOneStream_data()
{
    QTest::addColumn<QString>("layout");
    // How many pictures another thread encodes ahead, before the bytes are asked for.
    QTest::addColumn<int>("ahead");

    const QList<QPair<const char *, QString>> layouts {
        {"no picture", QStringLiteral("isis")},
        {"nothing", QString()},
        {"only missing pictures", QStringLiteral("inisn")},
        {"a picture first and last", QStringLiteral("pisP")},
        {"pictures side by side", QStringLiteral("ippPi")},
        {"every kind of picture", QStringLiteral("pisPngsxi")},
    };
    for (const auto &layout : layouts) {
        // None, some, or all of them.
        const int count = encodedPictures(layout.second);
        QList<int> aheads {0};
        if (count > 1)
            aheads << 1;
        if (count > 0)
            aheads << count;
        for (int ahead : aheads)
            QTest::addRow("%s, %d ahead", layout.first, ahead) << layout.second << ahead;
    }
}

void TestDragPayload::sameBytesAsOneStream()
{
    QFETCH(QString, layout);
    QFETCH(int, ahead);

    PictureEncodes encodes;
    const std::shared_ptr<DragPayload> payload = written(layout);
    const int count = encodedPictures(layout);
    QCOMPARE(payload->pictureCount(), count);
    QCOMPARE(payload->isWhole(), count == 0);
    // The workers' side: the pictures it takes until told to stop.
    std::thread worker([&payload, ahead] {
        int taken = 0;
        payload->encodeAhead([&taken, ahead] { return taken++ >= ahead; });
    });
    worker.join();
    QCOMPARE(encodes.elsewhere(), ahead);
    QCOMPARE(payload->isWhole(), ahead == count);

    const QByteArray expected = streamed(layout);
    QCOMPARE(payload->bytes().toHex(), expected.toHex());
    // The rest were encoded for the receiver, each once, where it asked; asked again, nothing more.
    QCOMPARE(encodes.onGuiThread(), count - ahead);
    QCOMPARE(encodes.elsewhere(), ahead);
    QVERIFY(payload->isWhole());
    QCOMPARE(payload->bytes(), expected);
    QCOMPARE(encodes.onGuiThread() + encodes.elsewhere(), count);
}

void TestDragPayload::encodedOnWorkers()
{
    PictureEncodes encodes;
    encodes.holdWorkers();
    const QString layout = records(12);
    DeferredMimeData data;
    QSignalSpy encoded(&data, &DeferredMimeData::encoded);
    data.setPayload(Format, written(layout));
    // Offered from the start, while no picture is encoded yet.
    QVERIFY(data.hasFormat(Format));
    QVERIFY(!data.isEncoded(Format));
    QCOMPARE(encodes.onGuiThread(), 0);
    encodes.releaseWorkers();
    QVERIFY(encoded.wait(60000));
    QCOMPARE(encoded.count(), 1);
    QCOMPARE(encoded.first().first().toString(), Format);
    QVERIFY(data.isEncoded(Format));
    QCOMPARE(data.data(Format).toHex(), streamed(layout).toHex());
    QCOMPARE(encodes.onGuiThread(), 0);
    QCOMPARE(encodes.elsewhere(), 12);
    QCOMPARE(data.formats(), QStringList {Format});
}

// A receiver that asks while the workers are held (a files service that does not answer) has
// the bytes at once, the pictures encoded where it asks, and runs no event loop meanwhile: what
// was posted before it runs after it.
void TestDragPayload::receiverBeforeWorkers()
{
    PictureEncodes encodes;
    encodes.holdWorkers();
    const QString layout = records(12);
    DeferredMimeData data;
    QSignalSpy encoded(&data, &DeferredMimeData::encoded);
    data.setPayload(Format, written(layout));
    QTRY_COMPARE(encodes.waiting(), 2);
    const LoopWatch watch;
    QCOMPARE(data.data(Format).toHex(), streamed(layout).toHex());
    QVERIFY(!watch.ranMeanwhile());
    QCOMPARE(encodes.onGuiThread(), 12);
    QVERIFY(data.isEncoded(Format));
    QCOMPARE(encodes.waiting(), 2);
    encodes.releaseWorkers();
    QVERIFY(encoded.wait(60000));
    QVERIFY(watch.ranMeanwhile());
    QCOMPARE(data.data(Format), streamed(layout));
    QCOMPARE(encodes.onGuiThread(), 12);
    Thread::backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(encoded.count(), 1);
    // The held ones, which found nothing left after them.
    QCOMPARE(encodes.elsewhere(), 2);
}

// The data hears once that the bytes are whole, whether one of its workers, a read on the GUI
// thread or another thread encoded the last picture, also when its own workers ended first.
void TestDragPayload::encodedOnceWhoeverEncodesLast_data()
{
    QTest::addColumn<QString>("last");
    QTest::newRow("a worker") << "worker";
    QTest::newRow("a read on the GUI thread") << "read";
    QTest::newRow("another thread, after the workers ended") << "other";
}

void TestDragPayload::encodedOnceWhoeverEncodesLast()
{
    QFETCH(QString, last);

    // Holds only the other thread, at its first picture.
    static thread_local bool other = false;
    const auto gate = std::make_shared<ReleaseGate>();
    gate->hold();
    DragPayload::setEncodeHookForTesting([gate] {
        if (other)
            gate->pass();
    });
    const auto unhook = qScopeGuard([gate] {
        DragPayload::setEncodeHookForTesting({});
        gate->release();
    });

    const QString layout = records(12);
    const std::shared_ptr<DragPayload> payload = written(layout);
    DeferredMimeData data;
    QSignalSpy encoded(&data, &DeferredMimeData::encoded);
    std::thread helper;
    const auto joined = qScopeGuard([gate, &helper] {
        gate->release();
        if (helper.joinable())
            helper.join();
    });
    if (last == QLatin1String("other")) {
        // It takes the first picture before the data has the payload (so before its workers
        // start), and holds it while they encode the rest and end.
        helper = std::thread([payload] {
            other = true;
            payload->encodeAhead({});
        });
        QTRY_COMPARE(gate->waiting(), 1);
    }
    data.setPayload(Format, payload);
    if (last == QLatin1String("read")) {
        QCOMPARE(data.data(Format), streamed(layout));
    } else if (last == QLatin1String("other")) {
        QCoreApplication::processEvents();
        Thread::backgroundPool()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!payload->isWhole());
        QCOMPARE(encoded.count(), 0);
        gate->release();
        helper.join();
    }
    QTRY_COMPARE_WITH_TIMEOUT(encoded.count(), 1, 60000);
    Thread::backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(encoded.count(), 1);
    QVERIFY(data.isEncoded(Format));
    QCOMPARE(data.data(Format), streamed(layout));
}

// Another program's read of a drag whose stored pictures have not come waits for none of them
// and runs no event loop: the drag deleted meanwhile (the target's end of the drop, the view
// gone) goes after the read, which has its bytes, each stored picture as its stand-in.
void TestDragPayload::dragDeletedDuringARead()
{
    PictureEncodes encodes;
    encodes.holdWorkers();
    auto *data = new PendingDragData;
    QPointer<PendingDragData> alive(data);
    DragPayload::Writer writer;
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    for (int i = 0; i < 8; ++i) {
        writer.stream() << qint32(i);
        writer.storedPicture(QStringLiteral("stored-%1.png").arg(i), picture(QLatin1Char('p'), i));
        out << qint32(i) << picture(QLatin1Char('p'), i);
    }
    data->setPayload(Format, writer.finish());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [data] { delete data; }, Qt::QueuedConnection);

    const QByteArray read = data->data(Format);
    QVERIFY(alive);
    QCOMPARE(read.toHex(), expected.toHex());
    QTRY_VERIFY(!alive);
    encodes.releaseWorkers();
}

void TestDragPayload::endedDataStopsEncoding()
{
    PictureEncodes encodes;
    encodes.holdWorkers();
    auto data = std::make_unique<DeferredMimeData>();
    data->setPayload(Format, written(records(40)));
    QTRY_COMPARE(encodes.waiting(), 2);
    data.reset();
    encodes.releaseWorkers();
    Thread::backgroundPool()->waitForDone();
    QCOMPARE(encodes.elsewhere(), 2);
    QCOMPARE(encodes.onGuiThread(), 0);
}

void TestDragPayload::noPictureIsSetAtOnce()
{
    PictureEncodes encodes;
    DeferredMimeData data;
    QSignalSpy encoded(&data, &DeferredMimeData::encoded);
    data.setPayload(Format, written(QStringLiteral("isn")));
    QVERIFY(data.isEncoded(Format));
    QCOMPARE(data.data(Format), streamed(QStringLiteral("isn")));
    QCoreApplication::processEvents();
    QCOMPARE(encoded.count(), 0);
    QCOMPARE(encodes.onGuiThread() + encodes.elsewhere(), 0);
}

// Many large pictures share the bound: each fits its share, scaled where it does not fit as it
// is, and the whole stays within the bound whatever the pixels hold; pictures that fit stay as
// they are.
void TestDragPayload::picturesFitTheirShare_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("asTheyAre");

    QTest::newRow("one drawing of 1024 x 1024") << 1 << QSize(1024, 1024) << int(QImage::Format_ARGB32) << true;
    QTest::newRow("60 drawings of 1024 x 1024") << 60 << QSize(1024, 1024) << int(QImage::Format_ARGB32) << false;
    QTest::newRow("8 drawings of 1024 x 1024") << 8 << QSize(1024, 1024) << int(QImage::Format_RGB32) << false;
    QTest::newRow("60 small pictures") << 60 << QSize(120, 68) << int(QImage::Format_ARGB32) << true;
    QTest::newRow("a wide strip") << 3 << QSize(20000, 40) << int(QImage::Format_ARGB32) << false;
    QTest::newRow("16 bits a channel") << 2 << QSize(1200, 900) << int(QImage::Format_RGBA64) << false;
}

void TestDragPayload::picturesFitTheirShare()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(bool, asTheyAre);

    DragPayload::Writer writer;
    QList<QImage> given;
    for (int i = 0; i < count; ++i) {
        given << noise(size, QImage::Format(format), quint32(i + 1));
        writer.stream() << qint32(i);
        writer.picture(given.last());
    }
    const std::shared_ptr<DragPayload> payload = writer.finish();
    QVERIFY(payload->fitsBound());
    const QByteArray bytes = payload->bytes();
    QVERIFY2(bytes.size() <= FormatBound::Bytes, qPrintable(QString::number(bytes.size())));
    const QList<QImage> read = readPictures(bytes, count);
    QCOMPARE(read.size(), count);
    for (int i = 0; i < count; ++i) {
        const QImage &picture = read.at(i);
        QVERIFY(!picture.isNull());
        if (asTheyAre) {
            QCOMPARE(picture.size(), size);
            QCOMPARE(
                picture.convertToFormat(QImage::Format_ARGB32), given.at(i).convertToFormat(QImage::Format_ARGB32));
            continue;
        }
        // Smaller, the proportions kept within a pixel, each its own.
        QVERIFY(picture.width() < size.width());
        QVERIFY(qAbs(picture.width() * size.height() - picture.height() * size.width())
            <= qMax(size.width(), size.height()));
        QCOMPARE(picture.size(), DragPayload::fitted(given.at(i), payload->pictureShare()).size());
        QVERIFY(i == 0 || picture != read.at(i - 1));
    }
    // A receiver of this process reads them as given.
    for (int i = 0; i < count; ++i)
        QCOMPARE(payload->picture(i), given.at(i));
}

// The stream form of a fitted picture stays within its share, whatever its size, depth and
// texts; one that fits as it is stays as it is; where not a pixel fits, none.
void TestDragPayload::fittedWithinAnyShare_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<qint64>("share");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("none");

    const QImage large = noise(QSize(900, 700), QImage::Format_ARGB32, 7);
    QImage texted = noise(QSize(64, 64), QImage::Format_RGB32, 8);
    // Text no compression shrinks much.
    QByteArray words(150000, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(words.data()), words.size() / 4);
    texted.setText(QStringLiteral("Comment"), QString::fromLatin1(words.toHex()));
    QImage indexed = noise(QSize(300, 300), QImage::Format_RGB32, 9).convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("fits as it is") << large << qint64(4 * 1024 * 1024) << true << false;
    QTest::newRow("scaled") << large << qint64(100000) << false << false;
    QTest::newRow("16 bits a channel, scaled")
        << noise(QSize(700, 700), QImage::Format_RGBA64, 3) << qint64(400000) << false << false;
    QTest::newRow("texts larger than the share") << texted << qint64(60000) << false << false;
    QTest::newRow("a palette") << indexed << qint64(50000) << false << false;
    QTest::newRow("a share of a few bytes") << large << qint64(1000) << false << true;
    QTest::newRow("no picture") << QImage() << qint64(1000) << true << true;
}

void TestDragPayload::fittedWithinAnyShare()
{
    QFETCH(QImage, image);
    QFETCH(qint64, share);
    QFETCH(bool, same);
    QFETCH(bool, none);

    const QImage fitted = DragPayload::fitted(image, share);
    QCOMPARE(fitted.isNull(), none);
    if (same)
        QCOMPARE(fitted, image);
    QByteArray stream;
    {
        QDataStream out(&stream, QIODevice::WriteOnly);
        out << fitted;
    }
    QVERIFY2(stream.size() <= share, qPrintable(QStringLiteral("%1 of %2").arg(stream.size()).arg(share)));
}

// A payload whose fixed bytes pass the bound, and any format set larger, are offered to no
// other program: not among the formats, no bytes; said once in the log and by the drag notice.
// Receivers of this process still find the payload.
void TestDragPayload::formatsPastTheBoundWithheld_data()
{
    QTest::addColumn<bool>("payload");
    QTest::newRow("a payload's text") << true;
    QTest::newRow("a format set at once") << false;
}

void TestDragPayload::formatsPastTheBoundWithheld()
{
    QFETCH(bool, payload);

    DragNotices *notices = DragNotices::instance();
    QSignalSpy told(notices, &DragNotices::changed);
    const QString small = QStringLiteral("application/x-test.small");
    // A name of its own: the notice says each once.
    const QString large = Format + (payload ? QStringLiteral(".payload") : QStringLiteral(".set"));
    DeferredMimeData data;
    data.setData(small, QByteArray("ids"));
    // Twice the bound's bytes in UTF-16.
    const QString text(int(FormatBound::Bytes), QLatin1Char('t'));
    std::shared_ptr<DragPayload> written;
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("Not offered to other programs: ") + QRegularExpression::escape(large)));
    if (payload) {
        DragPayload::Writer writer;
        writer.stream() << text;
        writer.picture(picture(QLatin1Char('p'), 1));
        written = writer.finish();
        QVERIFY(!written->fitsBound());
        data.setPayload(large, written);
    } else {
        data.setData(large, text.toUtf8() + text.toUtf8());
    }
    QCOMPARE(data.formats(), QStringList {small});
    QVERIFY(data.isWithheld(large));
    QVERIFY(data.data(large).isEmpty());
    QCOMPARE(data.hasFormat(large), payload);
    QCOMPARE(data.payload(large), written);
    QCOMPARE(data.data(small), QByteArray("ids"));
    QTRY_COMPARE(told.count(), 1);
    QVERIFY(notices->text().contains(large));
    // Once.
    QCOMPARE(data.formats(), QStringList {small});
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 1);
}

// Plain data of a drag or a copy loses each format past the bound, said as the payloads' are;
// the others stay.
void TestDragPayload::plainDataKeptWithin()
{
    DragNotices *notices = DragNotices::instance();
    const QString small = QStringLiteral("application/x-test.ids");
    const QString large = QStringLiteral("application/x-test.plain");
    QMimeData data;
    data.setData(small, QByteArray("ids"));
    data.setData(large, QByteArray(int(FormatBound::Bytes) + 1, 'x'));
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/kept.aaf"))});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Not offered to other programs: ") + large));
    FormatBound::keepWithin(&data);
    QCOMPARE(data.formats(), QStringList({small, QStringLiteral("text/uri-list")}));
    QCOMPARE(data.data(small), QByteArray("ids"));
    QTRY_VERIFY(notices->text().contains(large));
}

QTEST_MAIN(TestDragPayload)
#include "tst_dragpayload.moc"
