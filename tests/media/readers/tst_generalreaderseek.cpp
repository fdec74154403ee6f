#include "media/readers/FrameStream.h"
#include "media/readers/GeneralReader.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"

#include "DecodedFrames.h"
#include "MediaTools.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Util::FileType)

using namespace Media;

namespace {

// 50 frames at 25 fps in GOPs of 12, made with pictures shown in another order than stored
// wherever the codec allows: two B pictures between references, and GOPs left open, so that the
// key frames of all but the first GOP are stored before pictures shown ahead of them.
struct Clip
{
    const char *name;
    QStringList options;
    Util::FileType (*type)();
    // MPEG-4 part 2 in MP4 is read only when unsafe encodings are allowed.
    bool unsafe = false;
    QString source = QStringLiteral("testsrc=size=64x64:rate=25");
};

// XDCAM HD: 1080 interlaced lines of MPEG-2 in MXF.
const QStringList xdcam {"-t", "2", "-c:v", "mpeg2video", "-pix_fmt", "yuv420p", "-flags", "+ilme+ildct", "-top", "1",
    "-b:v", "35M", "-g", "12", "-bf", "2", "-f", "mxf"};

const QList<Clip> &clips()
{
    static const QList<Clip> list {
        {"hevc-open-gop.mp4",
            {"-t", "2", "-c:v", "libx265", "-pix_fmt", "yuv420p", "-x265-params",
                "keyint=12:min-keyint=12:scenecut=0:open-gop=1:bframes=2:b-adapt=0:log-level=error"},
            Util::FileType::mp4},
        {"hevc-open-gop.mov",
            {"-t", "2", "-c:v", "libx265", "-pix_fmt", "yuv420p", "-x265-params",
                "keyint=12:min-keyint=12:scenecut=0:open-gop=1:bframes=3:b-pyramid=1:log-level=error"},
            Util::FileType::mov},
        {"h264-open-gop.mp4",
            {"-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "12", "-bf", "2", "-x264-params",
                "open-gop=1:scenecut=0:b-adapt=0"},
            Util::FileType::mp4},
        {"h264-closed-gop.mov",
            {"-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "12", "-bf", "3", "-x264-params",
                "scenecut=0:b-pyramid=normal"},
            Util::FileType::mov},
        {"mpeg4.mp4", {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "2"}, Util::FileType::mp4, true},
        {"mpeg4.avi", {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "2"}, Util::FileType::avi},
        {"mpeg4-closed-gop.avi",
            {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "2", "-flags", "+cgop", "-sc_threshold", "1000000000"},
            Util::FileType::avi},
        {"mpeg2.mov", {"-t", "2", "-c:v", "mpeg2video", "-g", "12", "-bf", "2"}, Util::FileType::mov},
        {"xdcam.mxf", xdcam, Util::FileType::mxfop1a, false, "testsrc=size=1920x1080:rate=25"},
    };
    return list;
}

// The pictures' luma, which every decoder here gives as it is coded whatever it makes of the
// chroma.
QByteArray lumaMd5(Picture picture)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    Plane &plane = picture.plane(0);
    for (int line = 0; line < plane.lineCount(); ++line)
        hash.addData(plane.line(line).constCharPtr(), plane.validBytesPerLine());
    return hash.result().toHex();
}

} // namespace

class TestGeneralReaderSeek : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seekShowsTheFrame_data();
    void seekShowsTheFrame();
    void framesInOrderFromTheOpen_data();
    void framesInOrderFromTheOpen();

private:
    std::unique_ptr<Reader> open(const QString &name, const Util::FileType &type, bool unsafe);
    QTemporaryDir m_dir;
};

std::unique_ptr<Reader> TestGeneralReaderSeek::open(const QString &name, const Util::FileType &type, bool unsafe)
{
    ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(m_dir.filePath(name)));
    files.setContainerType(type);
    std::unique_ptr<Reader> reader(Reader::create(files));
    if (!dynamic_cast<GeneralReader *>(reader.get()))
        return nullptr;
    reader->setAllowUnsafe(unsafe);
    if (!reader->initialize() || !reader->frameStream())
        return nullptr;
    return reader;
}

void TestGeneralReaderSeek::initTestCase()
{
    QVERIFY(m_dir.isValid());
    registerMediaReading();
    for (const Clip &clip : clips())
        QVERIFY2(
            TestMedia::makeMedia(ZUREDI_FFMPEG, {clip.source}, clip.options, m_dir.filePath(clip.name)), clip.name);
}

void TestGeneralReaderSeek::seekShowsTheFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<bool>("unsafe");
    for (const Clip &clip : clips())
        QTest::newRow(clip.name) << QString(clip.name) << clip.type() << clip.unsafe;
}

// Every frame a seek lands on is the picture ffmpeg decodes in that place, and so is the frame
// read next: key frames, the pictures shown before a key frame but stored after it, the middle of
// a GOP and the last frame, forwards and backwards.
void TestGeneralReaderSeek::seekShowsTheFrame()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(bool, unsafe);
    const QString path = m_dir.filePath(name);
    const std::unique_ptr<Reader> reader = open(name, type, unsafe);
    QVERIFY(reader);
    FrameStream *stream = reader->frameStream();

    const QList<QByteArray> md5s = TestMedia::frameMd5s(ZUREDI_FFMPEG, path, {"-vf", "extractplanes=y"});
    QCOMPARE(stream->frameCount(), md5s.size());
    const Frame first = stream->getFrame();
    QVERIFY(!first.isNull());
    QCOMPARE(first.picture().planes(), 3);
    QCOMPARE(lumaMd5(first.picture()), md5s.first());

    const int last = md5s.size() - 1;
    const QList<int> targets {12, 10, 11, 24, 13, 1, 23, 22, 30, last, 0, 35, 34, 25, 36, 2, 47};
    for (int frame : targets) {
        QVERIFY(stream->seek(frame));
        for (int shown = frame; shown <= qMin(frame + 1, last); ++shown) {
            const Frame delivered = stream->getFrame();
            QVERIFY2(
                !delivered.isNull(), qPrintable(QStringLiteral("frame %1 after a seek to %2").arg(shown).arg(frame)));
            const QByteArray md5 = lumaMd5(delivered.picture());
            QVERIFY2(md5 == md5s.at(shown),
                qPrintable(QStringLiteral("frame %1 after a seek to %2 shows frame %3")
                               .arg(shown)
                               .arg(frame)
                               .arg(md5s.indexOf(md5))));
        }
    }
}

void TestGeneralReaderSeek::framesInOrderFromTheOpen_data()
{
    seekShowsTheFrame_data();
}

// Read on from the open without a seek, every frame is the picture ffmpeg decodes in its place:
// none lost, repeated or out of turn where the decoder changes its threads.
void TestGeneralReaderSeek::framesInOrderFromTheOpen()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(bool, unsafe);
    const std::unique_ptr<Reader> reader = open(name, type, unsafe);
    QVERIFY(reader);
    FrameStream *stream = reader->frameStream();
    const QList<QByteArray> md5s
        = TestMedia::frameMd5s(ZUREDI_FFMPEG, m_dir.filePath(name), {"-vf", "extractplanes=y"});
    QCOMPARE(stream->frameCount(), md5s.size());
    for (int frame = 0; frame < md5s.size(); ++frame) {
        const Frame delivered = stream->getFrame();
        QVERIFY2(!delivered.isNull(), qPrintable(QStringLiteral("frame %1").arg(frame)));
        const QByteArray md5 = lumaMd5(delivered.picture());
        QVERIFY2(md5 == md5s.at(frame),
            qPrintable(QStringLiteral("frame %1 shows frame %2").arg(frame).arg(md5s.indexOf(md5))));
    }
}

QTEST_GUILESS_MAIN(TestGeneralReaderSeek)
#include "tst_generalreaderseek.moc"
