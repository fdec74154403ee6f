// A drag payload whose pictures are encoded apart: the bytes are those one QDataStream writes,
// whoever encodes which picture; the mime data offers the format at once, encodes on workers,
// lets a receiver that asks first encode the rest, and stops encoding when it goes.
#include "dragexport/PictureEncodes.h"

#include "model/dragexport/DragPayload.h"
#include "util/thread/BackgroundCall.h"

#include <QPainter>
#include <QSignalSpy>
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
    void receiverHelpedByWorkers();
    void endedDataStopsEncoding();
    void noPictureIsSetAtOnce();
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
    // The rest were encoded for the receiver, each once, by its helpers; asked again, nothing more.
    QCOMPARE(encodes.onGuiThread(), 0);
    QCOMPARE(encodes.elsewhere(), count);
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

void TestDragPayload::receiverBeforeWorkers()
{
    PictureEncodes encodes;
    encodes.holdWorkers();
    const QString layout = records(12);
    DeferredMimeData data;
    QSignalSpy encoded(&data, &DeferredMimeData::encoded);
    data.setPayload(Format, written(layout));
    QTRY_COMPARE(encodes.waiting(), 2);
    // The receiver waits for the workers and helpers of its own, held here past its wait; then it
    // has the pictures encoded as it asks, those they hold among them.
    QCOMPARE(data.data(Format).toHex(), streamed(layout).toHex());
    QCOMPARE(encodes.onGuiThread(), 12);
    QVERIFY(data.isEncoded(Format));
    const int held = encodes.waiting();
    QVERIFY(held > 2);
    encodes.releaseWorkers();
    QVERIFY(encoded.wait(60000));
    QCOMPARE(data.data(Format), streamed(layout));
    QCOMPARE(encodes.onGuiThread(), 12);
    Thread::backgroundPool()->waitForDone();
    // The held ones, which found nothing left after them.
    QCOMPARE(encodes.elsewhere(), held);
}

// A receiver that asks before the workers are done has the rest encoded by helpers while it
// waits, the window painting meanwhile: none on the GUI thread.
void TestDragPayload::receiverHelpedByWorkers()
{
    PictureEncodes encodes;
    const QString layout = records(12);
    DeferredMimeData data;
    data.setPayload(Format, written(layout));
    QVERIFY(!data.isEncoded(Format));
    QCOMPARE(data.data(Format).toHex(), streamed(layout).toHex());
    QCOMPARE(encodes.onGuiThread(), 0);
    QCOMPARE(encodes.elsewhere(), 12);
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

QTEST_MAIN(TestDragPayload)
#include "tst_dragpayload.moc"
