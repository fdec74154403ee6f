// Sony custom MXF: the GOP-wise video and audio streams over a scripted packet reader, then the
// KLV writer's MPEG-4 proxy files (GOPs of 50 at 25 frames per second, of 60 at 30000/1001, and
// one starting 10 frames in) through both routes the program takes to them. The writer fills
// every element of GOP g with the byte g + component.
#include "media/ffmpeg/AvFormatContainer.h"
#include "media/mxf/OpSonyCustomKlvPacketReader.h"
#include "media/mxfcontainers/MxfSonyCustomVideoStream.h"
#include "media/mxfcontainers/OpSonyCustomAudioStream.h"
#include "media/mxfcontainers/OpSonyCustomContainer.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"

#include "MemoryUrlOpener.h"
#include "MessageCapture.h"
#include "MxfContainerFiles.h"
#include "ScriptedPacketReader.h"

#include <QtTest>

using namespace MxfContainerFiles;
using MxfContainersTest::ScriptedPacketReader;

namespace {

// The GOP a stream reads next: the reader's last packet asked for.
int packetRead(Media::Stream *stream, ScriptedPacketReader &reader)
{
    // Both streams of a test share one reader, so the list is emptied first; otherwise the packet
    // asked for by the other stream could be taken for this one's. The result is -1 when the
    // stream asked for nothing, which keeps that case apart from packet 0.
    reader.packetsAsked.clear();
    stream->getData();
    return reader.packetsAsked.isEmpty() ? -1 : reader.packetsAsked.last();
}

} // namespace

// Each slot whose name ends in _data fills the rows for the slot of the same name, which then runs
// once per row. The slots from gopLength to gopStarts build the streams by hand and need no file,
// while proxyFiles and routes go through the factories and depend on what initTestCase registered.
class TestMxfSonyCustom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void gopLength_data();
    void gopLength();
    void seeksToTheGopPacket_data();
    void seeksToTheGopPacket();
    void gopStarts_data();
    void gopStarts();
    void proxyFiles_data();
    void proxyFiles();
    void indexedFileStillReadsByGops();
    void routes();
};

void TestMxfSonyCustom::initTestCase()
{
    // The factories are filled before the first Container::create or Reader::create; the slots
    // that open files by type find their containers there.
    Media::registerMediaReading();
    installPictureDecoders();
}

void TestMxfSonyCustom::cleanupTestCase()
{
    // Registration is state of the program and not of this object, so it is undone here.
    Media::ContainerFactory::clear();
    Media::DecoderSelection::clear();
}

void TestMxfSonyCustom::gopLength_data()
{
    QTest::addColumn<Media::VideoEncoding>("encoding");
    QTest::addColumn<int>("gop");
    QTest::addColumn<int>("warnings");

    // 25 frames per second gives 50 and 30000/1001 gives 60. An encoding that is neither proxy
    // falls back to 50 without a warning.
    QTest::newRow("PAL proxy") << Media::VideoEncoding::sonympeg4Proxy25() << 50 << 0;
    QTest::newRow("NTSC proxy") << Media::VideoEncoding::sonympeg4Proxy2997() << 60 << 0;
    QTest::newRow("another encoding") << Media::VideoEncoding::dnx36mbit1080p25() << 50 << 0;
    // Each of the two comparisons warns.
    QTest::newRow("an incomplete encoding") << Media::VideoEncoding::sonympeg4Proxy() << 50 << 2;
}

// The video and the audio stream agree on the frames of a GOP packet.
void TestMxfSonyCustom::gopLength()
{
    QFETCH(Media::VideoEncoding, encoding);
    QFETCH(int, gop);
    QFETCH(int, warnings);

    // 300 frames are a whole number of GOPs at both lengths: six of 50 or five of 60.
    ScriptedPacketReader reader(300);
    // The capture starts before the video stream exists, so a warning counts whether the
    // constructor or gopLength() raises it. The audio stream is built after the count is checked,
    // so its own comparisons do not add to it.
    MessageCapture capture;
    const Media::MxfSonyCustomVideoStream video(&reader, 0, encoding);
    QCOMPARE(video.gopLength(), gop);
    QCOMPARE(capture.warnings().count("Encoding::exactlyEquals on incomplete encodings"), warnings);
    // The audio stream is given the video encoding as its last argument. Nothing else differs
    // between the rows, so its GOP length has to follow from the picture's encoding and not from
    // the sound's.
    const Media::OpSonyCustomAudioStream audio(&reader, 1, 1, 48000, Media::AudioEncoding::aLaw(), encoding);
    QCOMPARE(audio.gopLength(), gop);
}

void TestMxfSonyCustom::seeksToTheGopPacket_data()
{
    QTest::addColumn<Media::VideoEncoding>("encoding");
    QTest::addColumn<unsigned int>("offset");
    QTest::addColumn<int>("frame");
    // -1: refused.
    QTest::addColumn<int>("packet");

    // The packet is (frame + offset) / GOP length, in whole numbers. With offset 10, frame 40 is
    // essence frame 50 and so packet 1, and NTSC frame 130 lies in packet 130 / 60 = 2. A seek is
    // accepted while frame + offset lies from 0 to 299: at offset 10, frame -10 still reaches
    // packet 0, while -11 and 290 fall just outside on either side.
    const Media::VideoEncoding pal = Media::VideoEncoding::sonympeg4Proxy25();
    QTest::newRow("frame 0") << pal << 0u << 0 << 0;
    QTest::newRow("frame 49") << pal << 0u << 49 << 0;
    QTest::newRow("frame 50") << pal << 0u << 50 << 1;
    QTest::newRow("the last frame") << pal << 0u << 299 << 5;
    QTest::newRow("the frame count") << pal << 0u << 300 << -1;
    QTest::newRow("offset 10, frame 40") << pal << 10u << 40 << 1;
    QTest::newRow("offset 10, frame -10") << pal << 10u << -10 << 0;
    QTest::newRow("offset 10, frame -11") << pal << 10u << -11 << -1;
    QTest::newRow("offset 10, frame 290") << pal << 10u << 290 << -1;
    QTest::newRow("NTSC frame 130") << Media::VideoEncoding::sonympeg4Proxy2997() << 0u << 130 << 2;
}

void TestMxfSonyCustom::seeksToTheGopPacket()
{
    QFETCH(Media::VideoEncoding, encoding);
    QFETCH(unsigned int, offset);
    QFETCH(int, frame);
    QFETCH(int, packet);

    ScriptedPacketReader reader(300);
    Media::MxfSonyCustomVideoStream video(&reader, 0, encoding);
    Media::OpSonyCustomAudioStream audio(&reader, 1, 1, 48000, Media::AudioEncoding::aLaw(), encoding);
    // Both streams get the same offset before the first seek, since it decides which essence frame
    // a frame number means.
    video.setMxfOffset(offset);
    audio.setMxfOffset(offset);
    // Somewhere else first, so that a refused seek shows it changed nothing.
    QVERIFY(video.mxfSeek(100 - int(offset)));
    // Subtracting the offset makes the start essence frame 100 in every row, which is packet 2 at
    // 50 frames and packet 1 at 60. No accepted row expects the packet it started from, so a seek
    // that returned true without moving would fail as well.
    QVERIFY(audio.seek(100 - int(offset)));
    const int before = 100 / video.gopLength();
    QCOMPARE(video.mxfSeek(frame), packet >= 0);
    QCOMPARE(audio.seek(frame), packet >= 0);
    QCOMPARE(packetRead(&video, reader), packet >= 0 ? packet : before);
    QCOMPARE(packetRead(&audio, reader), packet >= 0 ? packet : before);
    // Frames still count frames; the position counts GOP packets.
    QCOMPARE(video.frameCount(), 300 - int(offset));
}

void TestMxfSonyCustom::gopStarts_data()
{
    QTest::addColumn<Media::VideoEncoding>("encoding");
    QTest::addColumn<unsigned int>("offset");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("start");

    // The start is (frame + offset) / GOP length * GOP length - offset. With offset 10, frame 45
    // is essence frame 55, whose GOP starts at 50, so the result is 40. Frame 30 lies in the first
    // GOP, which starts ten frames before frame 0, so -10 is a proper answer there. Frame -7 with
    // no offset gives 0 and not -50.
    const Media::VideoEncoding ntsc = Media::VideoEncoding::sonympeg4Proxy2997();
    const Media::VideoEncoding pal = Media::VideoEncoding::sonympeg4Proxy25();
    QTest::newRow("GOP 60, frame 73") << ntsc << 0u << 73 << 60;
    QTest::newRow("GOP 60, frame 59") << ntsc << 0u << 59 << 0;
    QTest::newRow("GOP 50, offset 10, frame 45") << pal << 10u << 45 << 40;
    QTest::newRow("GOP 50, offset 10, frame 30") << pal << 10u << 30 << -10;
    QTest::newRow("before the first frame") << pal << 0u << -7 << 0;
}

void TestMxfSonyCustom::gopStarts()
{
    QFETCH(Media::VideoEncoding, encoding);
    QFETCH(unsigned int, offset);
    QFETCH(int, frame);
    QFETCH(int, start);

    ScriptedPacketReader reader(300, true);
    Media::MxfSonyCustomVideoStream video(&reader, 0, encoding);
    video.setMxfOffset(offset);
    QCOMPARE(video.gopStartToDecode(frame), Maybe<int>(start));
    // The stream offers no codec context, even after it has been asked for a GOP start.
    QVERIFY(!video.avCodecContext());
}

void TestMxfSonyCustom::proxyFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Media::VideoEncoding>("encoding");
    QTest::addColumn<int>("gop");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("packet");

    // The expected packet counts from the start of the essence, not from frame 0 of the clip: 124
    // / 50 = 2 and 130 / 60 = 2, but in the file that starts 10 frames in, frame 40 is (40 + 10) /
    // 50 = 1.
    QTest::newRow("PAL, frame 124") << "mxf_klv_sony_proxy_25" << Media::VideoEncoding::sonympeg4Proxy25() << 50 << 124
                                    << 2;
    QTest::newRow("PAL, frame 50") << "mxf_klv_sony_proxy_25" << Media::VideoEncoding::sonympeg4Proxy25() << 50 << 50
                                   << 1;
    QTest::newRow("NTSC, frame 130") << "mxf_klv_sony_proxy_2997" << Media::VideoEncoding::sonympeg4Proxy2997() << 60
                                     << 130 << 2;
    // The sound starts with the picture, 10 frames into the essence.
    QTest::newRow("PAL from frame 10, frame 40")
        << "mxf_klv_sony_proxy_start_offset" << Media::VideoEncoding::sonympeg4Proxy25() << 50 << 40 << 1;
}

// The writer's files through the factory's MXF row: the proxy encoding, A-law sound, and video
// and sound at the same GOP after a seek.
void TestMxfSonyCustom::proxyFiles()
{
    QFETCH(QString, name);
    QFETCH(Media::VideoEncoding, encoding);
    QFETCH(int, gop);
    QFETCH(int, frame);
    QFETCH(int, packet);

    const QJsonObject expected = MxfMediaFiles::json(name + ".expected.json");
    // A missing key reads as 0, so a description without a start offset means a file that starts
    // at its first frame.
    const int startOffset = expected.value("start_offset").toInt();
    Media::ClipFiles files = clip(name + ".mxf");
    // The type is set by hand because the file's content would be recognised as Sony custom, and
    // the factory would then choose FFmpeg's container, as routes shows.
    files.setContainerType(Util::FileType::mxf());
    std::unique_ptr<Media::Container> made(Media::Container::create(files));
    // This pointer only looks at the object; made keeps ownership to the end of the test.
    auto *container = dynamic_cast<Media::OpSonyCustomContainer *>(made.get());
    QVERIFY(container);
    QVERIFY(container->initialize());
    QVERIFY(dynamic_cast<Mxf::OpSonyCustomKlvPacketReader *>(container->packetReader()));
    QVERIFY(container->videoEncoding().exactlyEquals(encoding));
    QCOMPARE(container->startOffset(), (long long)startOffset);
    QCOMPARE(
        container->startTimecode().toString(Media::Timecode::FormatColon), expected.value("start_timecode").toString());
    // The duration in the description covers the whole essence, so the frames ahead of the start
    // offset are taken off.
    QCOMPARE(container->frameCount(), expected.value("duration").toInt() - startOffset);

    auto *video = dynamic_cast<Media::MxfSonyCustomVideoStream *>(container->videoStream(0));
    QVERIFY(video);
    QCOMPARE(video->gopLength(), gop);
    QCOMPARE(video->mxfOffset(), (unsigned int)startOffset);
    QCOMPARE(container->audioStreamCount(), 1);
    auto *audio = dynamic_cast<Media::OpSonyCustomAudioStream *>(container->audioStream(0));
    QVERIFY(audio);
    QCOMPARE(audio->encoding(), Media::AudioEncoding::aLaw());
    QCOMPARE(audio->gopLength(), gop);
    QCOMPARE(audio->mxfOffset(), (unsigned int)startOffset);
    QCOMPARE(audio->channelCount(), 1);
    QCOMPARE(audio->sampleRate(), 48000);

    QVERIFY(container->seek(frame));
    // The position is the GOP packet less the start offset, so it can be negative after a good
    // seek: packet 1 with offset 10 gives -9.
    QCOMPARE(video->pos(), packet - startOffset);
    const QJsonArray groups = expected.value("groups").toArray();
    const Mem::ConstSection picture = video->getData();
    // The description lists the elements of each GOP; the picture is the first, and the second
    // entry of an element is its length.
    QCOMPARE(picture.size(), groups.at(packet).toArray().at(0).toArray().at(1).toInt());
    QCOMPARE(firstByte(picture), packet);
    // The sound is component 1, so its bytes are one above the picture's: for GOP 2 the picture
    // holds 2 and the sound 3. The audio stream was not moved by itself, which shows that the
    // container's seek carries both streams.
    QCOMPARE(firstByte(audio->getData()), packet + 1);
    // For frame 124 this is 100. For frame 40 with offset 10 it is 50 / 50 * 50 - 10 = 40, so that
    // frame starts its own GOP.
    QCOMPARE(container->gopStartToDecode(frame), Maybe<int>((frame + startOffset) / gop * gop - startOffset));
    // The frame count is one past the last frame and has to be refused.
    QVERIFY(!container->seek(container->frameCount()));
}

void TestMxfSonyCustom::indexedFileStillReadsByGops()
{
    // An indexed OP1a file that names the Sony custom pattern.
    QByteArray bytes = MxfMediaFiles::bytes("mxf_klv_op1a_origins.mxf");
    // Both labels are 16 bytes long, so the file keeps its size and every offset stored in it
    // stays true. The replacement changes each place where the label occurs, not just the first.
    bytes.replace(QByteArray::fromHex("060e2b34040101010d01020101010900"),
        QByteArray::fromHex("060e2b34040101010d01020140010000"));
    auto *opener = new Fakes::MemoryUrlOpener;
    const QUrl memory(QStringLiteral("file:///memory/indexed.mxf"));
    opener->serve(memory, bytes);
    // The opener is a setting shared by all containers, so it has to be put back before routes
    // opens files from disk.
    Media::Container::setUrlOpener(opener);
    Media::ClipFiles files;
    files.setPrimary(memory);
    // Going straight to MxfContainer leaves the factory out, so no container type has to be set.
    std::unique_ptr<Media::Container> made(Media::MxfContainer::create(files));
    auto *container = dynamic_cast<Media::OpSonyCustomContainer *>(made.get());
    QVERIFY(container);
    // The result is left unchecked, because the test is only about which packet reader the
    // container picked.
    container->initialize();
    QVERIFY(dynamic_cast<Mxf::OpSonyCustomKlvPacketReader *>(container->packetReader()));
    // The container goes before its opener is replaced, so it does not outlive the opener it was
    // working with.
    made.reset();
    Media::Container::setUrlOpener(new Media::UrlOpener);
}

// A Sony custom file told by its content reaches FFmpeg's row, which this program does not
// build; the same file typed by its name only as MXF reaches the MXF row and its container.
void TestMxfSonyCustom::routes()
{
    const QString path = MxfMediaFiles::path("mxf_klv_sony_proxy_25.mxf");
    QCOMPARE(Util::FileType::fromPathOrContent(path), Util::FileType::mxfopsonycustom());
    QCOMPARE(Util::FileType::fromUrl(QUrl::fromLocalFile(path)), Util::FileType::mxf());

    // Told apart by their content, the files go to FFmpeg's container.
    Media::ClipFiles byContent = clip("mxf_klv_sony_proxy_25.mxf");
    // The temporary pointer lives until the whole expression has been evaluated, so the cast looks
    // at a container that still exists.
    QVERIFY(dynamic_cast<Media::AvFormatContainer *>(
        std::unique_ptr<Media::Container>(Media::Container::create(byContent)).get()));

    // A copy with only the type changed, so the type alone accounts for the different container.
    Media::ClipFiles byName = byContent;
    byName.setContainerType(Util::FileType::fromUrl(byContent.primary()));
    std::unique_ptr<Media::Container> container(Media::Container::create(byName));
    QVERIFY(dynamic_cast<Media::OpSonyCustomContainer *>(container.get()));
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(byName));
    QVERIFY(reader->initialize());
    // Only the kind of encoding is compared here; proxyFiles checks the exact one.
    QCOMPARE(reader->videoStreamInfo().value().encoding().type(), Media::VideoEncoding::TypeSonyMpeg4Proxy);
    QCOMPARE(reader->audioStreamInfos().size(), 1);
    QCOMPARE(reader->audioStreamInfos().first().encoding(), Media::AudioEncoding::aLaw());
    // The writer's essence is not real MPEG-4, so FFmpeg finds no picture format in it.
    QVERIFY(!std::unique_ptr<Media::Reader>(Media::Reader::create(byContent))->initialize());
}

QTEST_GUILESS_MAIN(TestMxfSonyCustom)
#include "tst_sonycustom.moc"
