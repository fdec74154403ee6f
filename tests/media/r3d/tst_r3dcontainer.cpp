#include "media/r3d/R3dContainer.h"
#include "media/r3d/R3dDecoder.h"
#include "media/r3d/R3dReader.h"

#include "FakeR3dDecoder.h"
#include "MessageCapture.h"
#include "R3dClipFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using Values = QMap<QString, QString>;

namespace {

Media::ClipFiles filesFor(const QString &path)
{
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(path);
    return files;
}

QByteArray bytesOf(const Mem::ConstSection &section)
{
    return QByteArray(section.constCharPtr(), section.size());
}

quint32 bigEndian32(const Mem::ConstSection &section, int offset)
{
    const uchar *p = section.constUcharPtr() + offset;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// The frame number the fake library writes into the first pixel.
int frameNumberOf(const Mem::ConstSection &packet)
{
    const uchar *p = packet.constUcharPtr();
    return p[0] | p[1] << 8;
}

} // namespace

class TestR3dContainer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void encodingFromRedCode_data();
    void encodingFromRedCode();
    void clipValues();
    void aspectAndTimecode_data();
    void aspectAndTimecode();
    void decimationResizesTheFrames();
    void videoSeek_data();
    void videoSeek();
    void frameThatFailsToDecode();
    void audioBlocksFollowEachOther();
    void audioSeeks_data();
    void audioSeeks();
    void audioAtTheLargestCount();
    void proxyOpensThroughALink();
    void proxyWithoutTemporaryFolder();
    void decoderCopiesFrames();

private:
    QString clip(const Values &values);

    std::unique_ptr<QTemporaryDir> m_temp;
    int m_clips = 0;
};

void TestR3dContainer::init()
{
    fake_r3d_reset();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

QString TestR3dContainer::clip(const Values &values)
{
    const QString path = m_temp->filePath(QStringLiteral("A001_C%1.R3D").arg(m_clips++));
    writeFakeClip(path, values);
    return path;
}

void TestR3dContainer::encodingFromRedCode_data()
{
    QTest::addColumn<QString>("redCode");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("warning");

    using E = Media::VideoEncoding;
    QTest::newRow("13:1") << "REDCODE 13:1" << E::r3d13to1().intId() << "";
    QTest::newRow("3:1") << "REDCODE 3:1" << E::r3d3to1().intId() << "";
    QTest::newRow("8:1") << "REDCODE 8:1" << E::r3d8to1().intId() << "";
    QTest::newRow("10:1") << "10:1" << E::r3d10to1().intId() << "";
    QTest::newRow("18:1") << "REDCODE 18:1" << E::r3d18to1().intId() << "";
    QTest::newRow("9:1") << "REDCODE 9:1" << E::r3d9to1().intId() << "";
    QTest::newRow("HQ") << "REDCODE HQ" << E::r3d().intId() << "Read REDCODE: REDCODE HQ";
    QTest::newRow("2:1 is none of them") << "REDCODE 2:1" << E::r3d().intId() << "Read REDCODE: REDCODE 2:1";
    QTest::newRow("absent") << "" << E::r3d().intId() << "No REDCODE read from file";
}

void TestR3dContainer::encodingFromRedCode()
{
    QFETCH(QString, redCode);
    QFETCH(int, id);
    QFETCH(QString, warning);

    Values values {{"width", "4096"}, {"height", "2160"}, {"frames", "2"}};
    if (!redCode.isEmpty())
        values.insert("meta.redcode", "s:" + redCode);
    Media::R3dContainer container(filesFor(clip(values)));
    MessageCapture capture;
    QVERIFY(container.initialize());
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    const Media::VideoEncoding encoding = container.videoEncoding();
    QCOMPARE(encoding.intId(), id);
    QCOMPARE(encoding.geometry(), Media::FrameGeometry::simple(4096, 2160));
}

void TestR3dContainer::clipValues()
{
    Media::R3dContainer container(
        filesFor(clip({{"width", "64"}, {"height", "32"}, {"frames", "12"}, {"channels", "2"}, {"samples", "1000"},
            {"meta.samplerate", "i:48000"}, {"meta.framerate_numerator", "i:48"}, {"meta.framerate_denominator", "i:2"},
            {"meta.gmt_date", "s:20240102"}, {"meta.gmt_time", "s:030405"}, {"meta.iso", "i:800"}})));
    QVERIFY(container.initialize());
    QCOMPARE(container.videoStreamCount(), 1);
    QCOMPARE(container.audioStreamCount(), 1);
    QCOMPARE(container.dataStreamCount(), 0);
    QVERIFY(!container.dataStream(0));
    QVERIFY(!container.videoStream(1));
    QCOMPARE(container.frameCount(), 12);
    QCOMPARE(container.pos(), 0);
    QCOMPARE(container.frameRate(), Media::FrameRate(24, 1, false));
    QCOMPARE(container.audioEncoding(), Media::AudioEncoding::pcm32BigEndian());
    const QDateTime created(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QCOMPARE(container.creationTime(), created);
    QCOMPARE(container.modificationTime(), created);
    QCOMPARE(container.importSettings().value("iso").toUInt(), 800u);
    QVERIFY(container.clipName().isEmpty());
    QCOMPARE(container.gopStartToDecode(5).value(), 5);
    QCOMPARE(container.gopStartAtOrAfter(5), 5);

    Media::AudioStream *audio = container.audioStream(0);
    QCOMPARE(audio->channelCount(), 2);
    QCOMPARE(audio->channelCountInStream(), 2);
    QCOMPARE(audio->sampleRate(), 48000);
    QCOMPARE(audio->sampleSetCount().value(), 1000LL);
    QCOMPARE(audio->containerPos().file(), QUrl::fromLocalFile(container.files().primary().toLocalFile()));
}

void TestR3dContainer::aspectAndTimecode_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<Media::AspectRatio>("aspect");
    QTest::addColumn<Media::Timecode>("timecode");

    const Media::FrameRate rate24(24, 1, false);
    QTest::newRow("no aspect, 01:00:00:00 at 24")
        << Values {{"timecode", "01:00:00:00"}, {"meta.framerate_numerator", "i:24"},
               {"meta.framerate_denominator", "i:1"}}
        << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << Media::Timecode(1, 0, 0, 0, rate24);
    QTest::newRow("2.39, 23.976") << Values {{"timecode", "10:20:30:12"}, {"meta.framerate_numerator", "i:24000"},
        {"meta.framerate_denominator", "i:1001"}, {"meta.clip_aspect_ratio_numerator", "f:2.39"},
        {"meta.clip_aspect_ratio_denominator", "f:1"}}
                                  << Media::AspectRatio(239, 100, Media::AspectRatio::Display)
                                  << Media::Timecode(10, 20, 30, 12, Media::FrameRate(24000, 1001, false));
    QTest::newRow("no timecode") << Values {{"meta.framerate_numerator", "i:25"}}
                                 << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << Media::Timecode();
}

void TestR3dContainer::aspectAndTimecode()
{
    QFETCH(Values, values);
    QFETCH(Media::AspectRatio, aspect);
    QFETCH(Media::Timecode, timecode);
    values.insert("width", "16");
    Media::R3dContainer container(filesFor(clip(values)));
    QVERIFY(container.initialize());
    QCOMPARE(container.displayAspectRatio().value(), aspect);
    const Media::Timecode start = container.startTimecode();
    QCOMPARE(start.isNull(), timecode.isNull());
    if (!timecode.isNull()) {
        QCOMPARE(start, timecode);
        QCOMPARE(start.frameRate(), timecode.frameRate());
    }
}

// A new decimation resizes the encodings and the packets; the answer tells whether the size
// changed, also when going back to full size.
void TestR3dContainer::decimationResizesTheFrames()
{
    Media::R3dContainer container(filesFor(clip({{"width", "4096"}, {"height", "2160"}, {"frames", "3"}})));
    QVERIFY(container.initialize());
    QVERIFY(container.setPreferredVideoSize(Media::DecimationHalf));
    QCOMPARE(container.videoEncoding().geometry(), Media::FrameGeometry::simple(2048, 1080));
    QCOMPARE(container.videoStream(0)->getData().size(), 2048 * 3 * 1080);
    QVERIFY(!container.setPreferredVideoSize(Media::DecimationHalf));
    QVERIFY(container.setPreferredVideoSize(Media::DecimationFull));
    QCOMPARE(container.videoEncoding().geometry(), Media::FrameGeometry::simple(4096, 2160));
    QVERIFY(container.setPreferredVideoQuality(Media::QualityLow));
    QVERIFY(!container.setPreferredVideoQuality(Media::QualityLow));
}

void TestR3dContainer::videoSeek_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("ok");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 9 << true;
    QTest::newRow("the frame count") << 10 << false;
    QTest::newRow("before the first") << -1 << false;
}

void TestR3dContainer::videoSeek()
{
    QFETCH(int, frame);
    QFETCH(bool, ok);
    Media::R3dContainer container(filesFor(clip({{"width", "16"}, {"height", "8"}, {"frames", "10"}})));
    QVERIFY(container.initialize());
    Media::VideoStream *stream = container.videoStream(0);
    QCOMPARE(frameNumberOf(stream->getData()), 0);
    QVERIFY(container.seek(4));

    QCOMPARE(container.seek(frame), ok);
    const int expected = ok ? frame : 4;
    QCOMPARE(container.pos(), expected);
    const Mem::ConstSection packet = stream->getData();
    QCOMPARE(packet.size(), 16 * 8 * 3);
    QCOMPARE(frameNumberOf(packet), expected);
    QCOMPARE(bytesOf(stream->getPacketByIndex(expected)), bytesOf(packet));
    stream->consumeData(packet.size());
    if (expected == 9)
        QCOMPARE(stream->getData().size(), 0);
    else
        QCOMPARE(frameNumberOf(stream->getData()), expected + 1);
}

void TestR3dContainer::frameThatFailsToDecode()
{
    Media::R3dContainer container(
        filesFor(clip({{"width", "16"}, {"height", "8"}, {"frames", "5"}, {"failframes", "2"}})));
    QVERIFY(container.initialize());
    Media::VideoStream *stream = container.videoStream(0);
    for (int frame = 0; frame < 2; ++frame)
        stream->consumeData(stream->getData().size());
    MessageCapture capture;
    QCOMPARE(stream->getData().size(), 0);
    QCOMPARE(capture.warnings(), QStringList {"R3dVideoStream: failed to read packet 2"});
    QCOMPARE(container.pos(), 2);
}

// Six channels: 43,690 sample sets a block, 1,048,560 bytes a packet; the data end with the
// clip's last sample set.
void TestR3dContainer::audioBlocksFollowEachOther()
{
    Media::R3dContainer container(filesFor(clip({{"channels", "6"}, {"samples", "100000"}})));
    QVERIFY(container.initialize());
    Media::AudioStream *stream = container.audioStream(0);
    long long next = 0;
    for (int block = 0; block < 3; ++block) {
        const Mem::ConstSection packet = stream->getData();
        const int sets = int(qMin(43690LL, 100000 - next));
        QCOMPARE(packet.size(), sets * 6 * 4);
        QCOMPARE(bigEndian32(packet, 0), quint32(next * 256));
        QCOMPARE(bigEndian32(packet, packet.size() - 4), quint32((next + sets - 1) * 256 + 5));
        // Consumed in two parts: the rest of the packet comes first.
        stream->consumeData(24);
        QCOMPARE(bigEndian32(stream->getData(), 0), quint32((next + 1) * 256));
        stream->consumeData(packet.size() - 24);
        next += sets;
    }
    QCOMPARE(next, 100000LL);
    QCOMPARE(stream->getData().size(), 0);
}

// A clip whose SDK claims more sample sets than a count holds: reading its last block ends at
// the largest count.
void TestR3dContainer::audioAtTheLargestCount()
{
    const long long largest = std::numeric_limits<long long>::max();
    Media::R3dContainer container(filesFor(
        clip({{"channels", "6"}, {"samples", QString::number(std::numeric_limits<unsigned long long>::max())}})));
    QVERIFY(container.initialize());
    Media::AudioStream *stream = container.audioStream(0);
    QVERIFY(container.seekAudio(largest - 10));
    const Mem::ConstSection packet = stream->getData();
    QVERIFY(packet.size() > 0);
    stream->consumeData(packet.size());
    QCOMPARE(stream->getData().size(), 0);
}

void TestR3dContainer::audioSeeks_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::addColumn<long long>("target");
    QTest::addColumn<long long>("firstSample");

    // 24000/1001 at 48 kHz: frame n starts at sample set ceil(n * 2002).
    QTest::newRow("frame 10") << true << 10LL << 20020LL;
    QTest::newRow("frame inside the second block") << true << 30LL << 60060LL;
    QTest::newRow("frame past the audio") << true << 60LL << 100000LL;
    QTest::newRow("sample set inside a block") << false << 50000LL << 50000LL;
    QTest::newRow("block boundary") << false << 43690LL << 43690LL;
    QTest::newRow("last sample set") << false << 99999LL << 99999LL;
    QTest::newRow("past the end") << false << 200000LL << 100000LL;
    QTest::newRow("before the start") << false << -5LL << 0LL;
}

// Audio resumes exactly at the sample set asked for, also inside a block, after packets were
// read ahead.
void TestR3dContainer::audioSeeks()
{
    QFETCH(bool, byFrame);
    QFETCH(long long, target);
    QFETCH(long long, firstSample);

    Media::R3dContainer container(filesFor(clip({{"width", "16"}, {"height", "8"}, {"frames", "100"}, {"channels", "6"},
        {"samples", "100000"}, {"meta.samplerate", "i:48000"}, {"meta.framerate_numerator", "i:24000"},
        {"meta.framerate_denominator", "i:1001"}})));
    QVERIFY(container.initialize());
    Media::AudioStream *stream = container.audioStream(0);
    QVERIFY(stream->getData().size() > 0);

    QVERIFY(byFrame ? container.seek(int(target)) : container.seekAudio(target));
    const Mem::ConstSection packet = stream->getData();
    if (firstSample >= 100000) {
        QCOMPARE(packet.size(), 0);
        return;
    }
    QCOMPARE(bigEndian32(packet, 0), quint32(firstSample * 256));
    // The packet runs to the end of its block or of the clip, and the next one follows on.
    const long long blockEnd = qMin((firstSample / 43690 + 1) * 43690, 100000LL);
    QCOMPARE(packet.size(), int(blockEnd - firstSample) * 24);
    stream->consumeData(packet.size());
    const Mem::ConstSection following = stream->getData();
    if (blockEnd == 100000)
        QCOMPARE(following.size(), 0);
    else
        QCOMPARE(bigEndian32(following, 0), quint32(blockEnd * 256));
}

void TestR3dContainer::proxyOpensThroughALink()
{
    const QString path = clip({{"width", "16"}, {"height", "8"}, {"frames", "2"}});
    Media::R3dProxyContainer container(filesFor(path));
    QVERIFY(container.isLinked());
    const QString linked = container.files().primary().toLocalFile();
    QVERIFY(linked != path);
    QCOMPARE(QFileInfo(linked).fileName(), QFileInfo(path).fileName());
    QCOMPARE(QFileInfo(linked).symLinkTarget(), path);
    QVERIFY(container.initialize());
    QCOMPARE(container.frameCount(), 2);
}

void TestR3dContainer::proxyWithoutTemporaryFolder()
{
    const QString path = clip({{"width", "16"}, {"height", "8"}, {"frames", "2"}});
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray saved = qgetenv("TMPDIR");
    // Nobody, not even root, makes folders in /proc.
    qputenv("TMPDIR", "/proc");
    MessageCapture capture;
    Media::R3dProxyContainer container(filesFor(path));
    if (hadTemp)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");
    QVERIFY2(!container.isLinked(), qPrintable(container.path()));
    QVERIFY(capture.mentions("LinkFile error"));
    QCOMPARE(container.files().primary().toLocalFile(), path);
    QVERIFY(container.initialize());
    QCOMPARE(container.frameCount(), 2);
}

void TestR3dContainer::decoderCopiesFrames()
{
    Media::R3dContainer container(filesFor(clip({{"width", "18"}, {"height", "8"}, {"frames", "3"}})));
    QVERIFY(container.initialize());
    Media::R3dDecoder decoder(container.videoEncoding());
    QCOMPARE(decoder.initialize(), 2);
    QVERIFY(decoder.setPreferredSize(Media::DecimationHalf));
    Media::VideoStream *stream = container.videoStream(0);

    int used = 0;
    int dropped = 7;
    const Mem::ConstSection packet = stream->getData();
    QCOMPARE(decoder.decodeSomeData(packet, used, dropped), 2);
    QCOMPARE(used, packet.size());
    QCOMPARE(dropped, 7);
    QVERIFY(decoder.haveFrame());
    const Media::Picture picture = decoder.frame();
    QVERIFY(!decoder.haveFrame());
    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingBGR);
    QCOMPARE(picture.geometry(), Media::FrameGeometry::simple(18, 8));
    const Media::Plane &plane = picture.plane(0);
    for (int line = 0; line < 8; ++line)
        QCOMPARE(bytesOf(plane.line(line)), bytesOf(packet.subsection(line * 54, 54)));

    // A packet of another size gives no picture, not the previous one again.
    MessageCapture capture;
    QByteArray wrong(100, 'x');
    const Mem::BlockRef wrongBlock = Mem::BlockRef::unowned(wrong.data(), wrong.size());
    QCOMPARE(decoder.decodeSomeData(wrongBlock.constSection(), used, dropped), 0);
    QCOMPARE(used, 100);
    QVERIFY(!decoder.haveFrame());
    QCOMPARE(capture.count(QtWarningMsg, "R3dDecoder: packet of 100 bytes"), 1);

    QCOMPARE(decoder.decodeSomeData(packet, used, dropped), 2);
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());
    QVERIFY(decoder.flush());
}

QTEST_GUILESS_MAIN(TestR3dContainer)
#include "tst_r3dcontainer.moc"
