// Card files that are no regular files: a FIFO named like a clip's XML, its thumbnail or the
// card's own description is not read, and the read of the clip or of the card returns; the card
// as the camera wrote it still reads.

#include "CardTrees.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/Structure.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writePicture(const QString &root, const QString &relative, const char *format)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = QDir(root).filePath(relative);
    return QDir().mkpath(QFileInfo(path).path()) && picture.save(path, format);
}

// One clip on a card of the kind, with its sidecars, thumbnail and the card's description.
bool writeCard(const QString &kind, const QString &root)
{
    if (kind == QLatin1String("P2")) {
        return CardTrees::writeP2Clip(root, CardTrees::p2Clip("0001AB", "Interview", "060A2B34A1"))
            && writePicture(root, "CONTENTS/ICON/0001AB.BMP", "BMP");
    }
    if (kind == QLatin1String("XDCAM")) {
        return CardTrees::writeFiles(root, {"INDEX.XML", "Clip/C0001.MXF"})
            && CardTrees::writeFile(root, "Clip/C0001M01.XML", CardTrees::xdcamClipXml({}))
            && writePicture(root, "Thmbnl/C0001T01.jpg", "JPG");
    }
    if (kind == QLatin1String("GFCAM")) {
        return CardTrees::writeGFCAMClip(root, "ABCD", {}) && writePicture(root, "BIN001/PIC/ABCDTYPC.BMP", "BMP");
    }
    if (kind == QLatin1String("GoPro")) {
        return CardTrees::dcfCard(root, {{"100GOPRO", {"GOPR0001.MP4"}}})
            && CardTrees::writeFile(root, "MISC/version.txt", CardTrees::goProVersion("HERO2"));
    }
    return false;
}

// What the card tells of the clip, or of itself when no clip is named.
QString describe(const QString &root, const QString &video)
{
    const StructurePtr structure = DeviceType::structureForDir(QDir(root));
    if (video.isEmpty()) {
        const DeviceInfo info = structure->deviceInfo();
        return QStringLiteral("%1: %2 %3").arg(structure->getTypeName(), info.name, info.model);
    }
    const Media::FileDataResult result = structure->clipData(QDir(root).filePath(video));
    const QImage &picture = result.thumbnail;
    return QStringLiteral("%1: %2, %3 frames, %4")
        .arg(structure->getTypeName(), result.clipName.valueOr(QStringLiteral("no name")))
        .arg(result.frameCount)
        .arg(picture.isNull() ? QStringLiteral("no picture")
                              : QStringLiteral("%1x%2 picture").arg(picture.width()).arg(picture.height()));
}

// Reads on a thread of its own, as the scan does, so that a read that waits on the FIFO fails
// the case instead of holding the test. At the end the FIFO's write end is opened each time the
// read waits on it, so that the thread ends either way.
class Reading
{
public:
    Reading(const QString &root, const QString &video, const QString &fifo)
        : m_fifo(QFile::encodeName(fifo))
        , m_thread(QThread::create([this, root, video] {
            m_answer = describe(root, video);
            m_done = true;
        }))
    {
        m_thread->start();
    }
    ~Reading()
    {
        while (!m_thread->wait(100)) {
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    bool done() const { return m_done; }
    QString answer() const { return m_answer; }

private:
    QByteArray m_fifo;
    QString m_answer;
    std::atomic<bool> m_done {false};
    std::unique_ptr<QThread> m_thread;
};

} // namespace

class TestCardSpecialFiles : public QObject
{
    Q_OBJECT

private slots:
    void fifoInPlaceOfACardFile_data();
    void fifoInPlaceOfACardFile();
};

void TestCardSpecialFiles::fifoInPlaceOfACardFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("video"); // empty: the card's description is read
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("withFifo");

    const QString p2 = "CONTENTS/VIDEO/0001AB.MXF";
    QTest::newRow("P2 clip XML") << "P2" << p2 << "CONTENTS/CLIP/0001AB.XML"
                                 << "P2Structure: Interview, 25 frames, 8x6 picture"
                                 << "P2Structure: no name, -1 frames, no picture";
    QTest::newRow("P2 icon") << "P2" << p2 << "CONTENTS/ICON/0001AB.BMP"
                             << "P2Structure: Interview, 25 frames, 8x6 picture"
                             << "P2Structure: Interview, 25 frames, no picture";
    const QString xdcam = "Clip/C0001.MXF";
    QTest::newRow("XDCAM clip XML") << "XDCAM" << xdcam << "Clip/C0001M01.XML"
                                    << "XDCamStructure: Interview, 250 frames, 8x6 picture"
                                    << "XDCamStructure: no name, -1 frames, no picture";
    QTest::newRow("XDCAM thumbnail") << "XDCAM" << xdcam << "Thmbnl/C0001T01.jpg"
                                     << "XDCamStructure: Interview, 250 frames, 8x6 picture"
                                     << "XDCamStructure: Interview, 250 frames, no picture";
    const QString gfcam = "BIN001/VIDEO/ABCD0001.MXF";
    QTest::newRow("GFCAM clip XML") << "GFCAM" << gfcam << "BIN001/CLIPINF/CLIPABCD.XML"
                                    << "GFCAMStructure: Interview, 300 frames, 8x6 picture"
                                    << "GFCAMStructure: no name, -1 frames, no picture";
    QTest::newRow("GFCAM picture") << "GFCAM" << gfcam << "BIN001/PIC/ABCDTYPC.BMP"
                                   << "GFCAMStructure: Interview, 300 frames, 8x6 picture"
                                   << "GFCAMStructure: Interview, 300 frames, no picture";
    QTest::newRow("GoPro version file") << "GoPro" << QString() << "MISC/version.txt"
                                        << "GoProStructure: GoPro HERO2 "
                                        << "GoProStructure: GoPro ";
}

void TestCardSpecialFiles::fifoInPlaceOfACardFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, video);
    QFETCH(QString, planted);
    QFETCH(QString, written);
    QFETCH(QString, withFifo);

    QTemporaryDir dir;
    QVERIFY(writeCard(kind, dir.path()));
    QCOMPARE(describe(dir.path(), video), written);

    const QString fifo = dir.filePath(planted);
    QVERIFY(QFile::remove(fifo));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Reading reading(dir.path(), video, fifo);
    // Generous: a read that returns at all does so at once.
    QTRY_VERIFY_WITH_TIMEOUT(reading.done(), 10000);
    QCOMPARE(reading.answer(), withFifo);
}

QTEST_GUILESS_MAIN(TestCardSpecialFiles)
#include "tst_card_special_files.moc"
