#include "media/r3d/R3dContainer.h"
#include "media/r3d/R3dReader.h"

#include "MessageCapture.h"
#include "R3dClipFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs where no decoder library lies beside the program.
class TestR3dMissingSdk : public QObject
{
    Q_OBJECT

private slots:
    void clipsAreUnreadable();
    void containerHasNoStreams();
    void libraryFolders_data();
    void libraryFolders();
};

void TestR3dMissingSdk::clipsAreUnreadable()
{
    QTemporaryDir temp;
    const QString path = temp.filePath("clip.R3D");
    QVERIFY(writeFakeClip(path, {{"width", "64"}, {"height", "32"}, {"frames", "3"}}));
    for (int attempt = 0; attempt < 2; ++attempt) {
        MessageCapture capture;
        R3d::Reader reader(path);
        QVERIFY(!reader.hasClip());
        QCOMPARE(reader.videoStreamCount(), 0);
        QCOMPARE(reader.audioStreamCount(), 0);
        QVERIFY(reader.getVideoFrame(0).isEmpty());
        QCOMPARE(R3d::SDK::s_instance->userCount(), 0);
        QCOMPARE(capture.warnings(), QStringList {"R3D::SDK - failed to initialise. error: 5"});
        QCOMPARE(capture.debugs().last(), QStringLiteral("R3DDecoderLibraryNotFound"));
    }
}

// The clip is unplayable: the container opens with no streams and says so in the log.
void TestR3dMissingSdk::containerHasNoStreams()
{
    QTemporaryDir temp;
    const QString path = temp.filePath("clip.R3D");
    QVERIFY(writeFakeClip(path, {{"width", "64"}, {"height", "32"}, {"frames", "3"}, {"channels", "2"}}));
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(path);
    Media::R3dContainer container(files);
    MessageCapture capture;
    QVERIFY(container.initialize());
    QCOMPARE(capture.warnings(), QStringList {"R3D::SDK - failed to initialise. error: 5"});
    QCOMPARE(container.videoStreamCount(), 0);
    QCOMPARE(container.audioStreamCount(), 0);
    QCOMPARE(container.frameCount(), 0);
    QCOMPARE(container.pos(), 0);
    QVERIFY(container.videoEncoding().isNull());
    QVERIFY(container.audioEncoding() == Media::AudioEncoding());
    QVERIFY(container.seek(0));
    QVERIFY(container.seekAudio(0));
    QCOMPARE(container.displayAspectRatio().value(), Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    QVERIFY(container.startTimecode().isNull());
}

void TestR3dMissingSdk::libraryFolders_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("status");
    QTest::newRow("no library") << "" << false << 5;
    QTest::newRow("relative folder") << "" << true << 15;
    QTest::newRow("not a library") << "garbage" << false << 10;
    QTest::newRow("a library without the entry") << "zlib" << false << 10;
}

void TestR3dMissingSdk::libraryFolders()
{
    QFETCH(QString, content);
    QFETCH(bool, relative);
    QFETCH(int, status);
    QTemporaryDir temp;
    const QString library = temp.filePath("libzuredi_r3d_decoder.so");
    if (content == "garbage")
        QVERIFY(writeFile(library, "not an ELF file"));
    if (content == "zlib")
        QVERIFY(QFile::copy("/lib/x86_64-linux-gnu/libz.so.1", library));
    const QString folder = relative ? QStringLiteral("lib") : temp.path();
    MessageCapture capture;
    QCOMPARE(R3DSDK::InitializeSdk(folder.toLatin1().constData(), 0), status);
    QCOMPARE(R3DSDK::InitializeSdk(nullptr, 0), int(R3DSDK::ISInvalidPath));
    R3DSDK::Clip clip("whatever");
    QCOMPARE(clip.Status(), R3DSDK::NotLoaded);
    QCOMPARE(clip.Width(), size_t(0));
}

QTEST_GUILESS_MAIN(TestR3dMissingSdk)
#include "tst_r3dmissingsdk.moc"
