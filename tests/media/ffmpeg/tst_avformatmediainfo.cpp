/*
 * Checks which colour range is read from media files, and that only local files which are media
 * themselves get opened. The first slot encodes small clips and stills into a temporary folder and
 * starts a server that answers 404; later slots name those files relative to the folder and count
 * server requests to show whether a fetch was tried. Warnings are captured and mostly compared as
 * exact lists, so an extra or missing message fails a row. The last two slots go through the media
 * registration instead, first to the scanner and then to the FFmpeg I/O layer.
 */
#include "media/ffmpeg/AvFormatMediaInfo.h"
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "media/readers/Reader.h"
#include "media/readers/ScanFile.h"
#include "media/registration/MediaReading.h"
#include "util/core/QormError.h"

#include "HttpMediaOpener.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavformat/avio.h>
}

using namespace Media;

namespace {

// Closes the expected warnings both for a file that did not open and for one that opened but holds
// no video, so it does not tell the two cases apart.
const QString unableToFind = QStringLiteral("Unable to find metadata property");

} // namespace

class TestAvFormatMediaInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void colourRange_data();
    void colourRange();
    void fromUrl();
    void playlistsAreRefused_data();
    void playlistsAreRefused();
    void quickScans_data();
    void quickScans();
    void readerOpenerReachesTheProtocolHandler();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TestHttp::Server m_server;
};

void TestAvFormatMediaInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);
    const QString video = QStringLiteral("testsrc=size=64x48:rate=25");
    const QStringList h264 {"-frames:v", "5", "-c:v", "libx264", "-pix_fmt", "yuv420p"};
    // Two H.264 clips that differ only in the range flag they carry, so a difference in the result
    // can come from nothing else.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video}, h264 + QStringList {"-color_range", "pc"}, path("range-pc.mkv")));
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video}, h264 + QStringList {"-color_range", "tv"}, path("range-tv.mkv")));
    // No range option is given here, which makes this the file for the unspecified case.
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {video}, {"-frames:v", "5", "-c:v", "mpeg4", "-pix_fmt", "yuv420p"}, path("range-unknown.avi")));
    // Two video streams with opposite flags, built in both orders. A reader that took the last
    // stream, or preferred one of the two ranges, would get one of the orders wrong.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video, video},
        {"-map", "0", "-map", "1", "-frames:v", "5", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-color_range:v:0", "pc",
            "-color_range:v:1", "tv"},
        path("two-videos-pc-tv.mkv")));
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video, video},
        {"-map", "0", "-map", "1", "-frames:v", "5", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-color_range:v:0", "tv",
            "-color_range:v:1", "pc"},
        path("two-videos-tv-pc.mkv")));
    QVERIFY(TestMedia::makeMedia(ffmpeg, {"sine=duration=1"}, {"-c:a", "pcm_s16le"}, path("audio-only.wav")));
    // 5000 equal bytes form no media header, so the file exists and can be read but has no format
    // to recognise.
    QVERIFY(writeFile(path("unreadable.bin"), QByteArray(5000, '\x07')));
    // Stills of both ranges, as image sequences.
    QVERIFY(QDir().mkpath(path("jpeg-pc")) && QDir().mkpath(path("jpeg-tv")) && QDir().mkpath(path("png")));
    // The numbering starts at 1, so five frames give frame_0001.jpg to frame_0005.jpg. The
    // yuvj420p pixel format is what makes these stills full range.
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {video}, {"-frames:v", "5", "-pix_fmt", "yuvj420p"}, path("jpeg-pc/frame_%04d.jpg")));
    // Legal-range YUV is outside the JPEG norm, and the encoder refuses it unless strictness is
    // lowered to -1.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video},
        {"-frames:v", "5", "-pix_fmt", "yuv420p", "-color_range", "tv", "-strict", "-1"},
        path("jpeg-tv/frame_%04d.jpg")));
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video}, {"-frames:v", "5"}, path("png/frame_%04d.png")));
    QVERIFY(m_server.start());
    // The catch-all route means a stray fetch is still answered and counted, but yields no media.
    m_server.route("*", "/*", TestHttp::Reply::text(404));
}

// In the range column 0 is unspecified, 1 is full and 2 is legal. FFmpeg's own enum has the last
// two the other way round, so its values can't be pasted in here. PATH in a warning is replaced by
// the file's full path in the test.
void TestAvFormatMediaInfo::colourRange_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("range");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("full range") << "range-pc.mkv" << 1 << QStringList();
    QTest::newRow("legal range") << "range-tv.mkv" << 2 << QStringList();
    QTest::newRow("unspecified") << "range-unknown.avi" << 0 << QStringList();
    QTest::newRow("first of two videos, full") << "two-videos-pc-tv.mkv" << 1 << QStringList();
    QTest::newRow("first of two videos, legal") << "two-videos-tv-pc.mkv" << 2 << QStringList();
    QTest::newRow("full-range JPEG") << "jpeg-pc/frame_0001.jpg" << 1 << QStringList();
    QTest::newRow("legal-range JPEG") << "jpeg-tv/frame_0001.jpg" << 2 << QStringList();
    // The file opens, so the message about opening is absent and only the missing video property
    // is reported.
    QTest::newRow("audio only") << "audio-only.wav" << 0 << QStringList {unableToFind};
    QTest::newRow("unreadable") << "unreadable.bin" << 0
                                << QStringList {"AvFormatMediaInfo::initFileInfo: Unable to open \"PATH\" to extract "
                                                "descriptive metadata.",
                                       unableToFind};
    QTest::newRow("missing") << "missing.mkv" << 0
                             << QStringList {"AvFormatMediaInfo::initFileInfo: Unable to open \"PATH\" to extract "
                                             "descriptive metadata.",
                                    unableToFind};
}

void TestAvFormatMediaInfo::colourRange()
{
    QFETCH(QString, file);
    QFETCH(int, range);
    QFETCH(QStringList, warnings);
    // Must exist before the object under test, because opening happens during construction and its
    // warnings would otherwise be missed.
    MessageCapture capture;
    const AvFormatMediaInfo info(path(file));
    QCOMPARE(info.colorRange(), range);
    QStringList expected;
    for (const QString &warning : warnings)
        expected << QString(warning).replace("PATH", path(file));
    QCOMPARE(capture.warnings(), expected);
}

void TestAvFormatMediaInfo::fromUrl()
{
    QCOMPARE(AvFormatMediaInfo(QUrl::fromLocalFile(path("range-tv.mkv"))).colorRange(), 2);
    // Only a local file is read: a path that is a URL is not fetched.
    MessageCapture capture;
    QCOMPARE(AvFormatMediaInfo(m_server.url("/range-pc.mkv")).colorRange(), 0);
    // The request log is not cleared first, so this relies on the slots that run earlier leaving
    // the server alone.
    QCOMPARE(m_server.requestCount(), 0);
    QVERIFY(capture.mentions(QStringLiteral("Unable to open")));
}

// The playlists point at range-pc.mkv, whose range is 1. Following the local entry would therefore
// show as 1 instead of 0, and following a remote one as a request on the server. The URLs can be
// built here because data functions run after initTestCase has started the server.
void TestAvFormatMediaInfo::playlistsAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    const QByteArray local = path("range-pc.mkv").toUtf8();
    const QByteArray remote = m_server.url("/range-pc.mkv").toUtf8();
    QTest::newRow("concat, file beside it")
        << "beside.ffconcat" << QByteArray("ffconcat version 1.0\nfile 'range-pc.mkv'\n");
    QTest::newRow("concat, URL") << "remote.ffconcat" << QByteArray("ffconcat version 1.0\nfile '" + remote + "'\n");
    // Shared head of the HLS rows; each row adds one segment and the end marker, which gives a
    // complete playlist.
    const QByteArray hls
        = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\n";
    QTest::newRow("HLS, file beside it") << "beside.m3u8" << QByteArray(hls + "range-pc.mkv\n#EXT-X-ENDLIST\n");
    QTest::newRow("HLS, local file") << "local.m3u8" << QByteArray(hls + local + "\n#EXT-X-ENDLIST\n");
    QTest::newRow("HLS, URL") << "remote.m3u8" << QByteArray(hls + remote + "\n#EXT-X-ENDLIST\n");
    // The suffix promises a video, so a check on the name alone would let this one through.
    QTest::newRow("HLS named as video") << "playlist.mkv" << QByteArray(hls + local + "\n#EXT-X-ENDLIST\n");
}

// A file from shared storage that FFmpeg would take as a playlist names other files or URLs: it
// is not opened, and what it names is never read.
void TestAvFormatMediaInfo::playlistsAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QVERIFY(writeFile(path(name), text));
    // The log is shared by the rows, so it is emptied to make the count below belong to this row.
    m_server.clearRequests();
    MessageCapture capture;
    QCOMPARE(AvFormatMediaInfo(path(name)).colorRange(), 0);
    QCOMPARE(m_server.requestCount(), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("AvFormatMediaInfo::initFileInfo: Unable to open \"%1\" to extract descriptive "
                                     "metadata.")
                          .arg(path(name)),
            unableToFind}));
}

void TestAvFormatMediaInfo::quickScans_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("useFFMpeg");
    QTest::addColumn<int>("range");
    QTest::newRow("full-range JPEG") << "jpeg-pc/frame_0001.jpg"
                                     << "jpg" << true << 1;
    QTest::newRow("legal-range JPEG") << "jpeg-tv/frame_0001.jpg"
                                      << "jpg" << true << 2;
    QTest::newRow("PNG") << "png/frame_0001.png"
                         << "png" << true << 1;
    // Same file as the legal-range row above, which gives 2. Getting 0 with FFmpeg switched off
    // shows that the range comes from the FFmpeg probe and not from the scanner itself.
    QTest::newRow("legal-range JPEG, FFmpeg not asked") << "jpeg-tv/frame_0001.jpg"
                                                        << "jpg" << false << 0;
}

// The probe the registration installs answers the scanner from the file's first frame.
void TestAvFormatMediaInfo::quickScans()
{
    QFETCH(QString, first);
    QFETCH(QString, suffix);
    QFETCH(bool, useFFMpeg);
    QFETCH(int, range);
    // Runs once per row and again in the next slot, so registration has to stand being repeated in
    // one process.
    registerMediaReading();
    ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path(first)));
    // Any suffix other than "png" is taken as JPEG, so a row for another still format needs a new
    // case here.
    files.setContainerType(suffix == QLatin1String("png") ? Util::FileType::png() : Util::FileType::jpeg());
    ScanFile scanner(false, 0, false);
    scanner.setUseFFMpeg(useFFMpeg);
    FileDataResult result;
    try {
        result = scanner.scan(files, IMetadataProvider::QuickScan);
    } catch (const Exceptions::QormError &error) {
        QFAIL(error.what());
    }
    // Checked before first() is called, which is not allowed on an empty list.
    QCOMPARE(result.videoTracks.size(), 1);
    QCOMPARE(int(result.videoTracks.first().encoding().colorRange()), range);
    // Only the first still is passed in, yet the count covers the sequence: the five frames
    // written by initTestCase.
    QCOMPARE(result.frameCount, 5);
}

// An opener set on Reader must also be the one the FFmpeg protocol handler uses, once registration
// has tied them together. The opener's list of asked URLs shows who was called, and the size and
// first byte show that the context reads what was served.
void TestAvFormatMediaInfo::readerOpenerReachesTheProtocolHandler()
{
    registerMediaReading();
    QVERIFY(writeFile(path("served.bin"), QByteArray(1000, 's')));
    const QString root = m_dir.path();
    TestMedia::serveFolder(m_server, root);
    auto *opener = new TestMedia::HttpUrlOpener;
    Reader::setUrlOpener(opener);
    const QUrl url = TestMedia::mediaUrl(m_server, root, "served.bin", true);
    AVIOContext *context = AvFormatProtocolHandler::newContext(url);
    QVERIFY(context);
    QCOMPARE(opener->asked, QList<QUrl> {url});
    QCOMPARE(avio_size(context), qint64(1000));
    QCOMPARE(avio_r8(context), int('s'));
    AvFormatProtocolHandler::freeContext(&context);
    // A later opener replaces it there too.
    auto *second = new TestMedia::HttpUrlOpener;
    // The first opener is not touched after this call; its list was checked above, while it was
    // still installed.
    Reader::setUrlOpener(second);
    context = AvFormatProtocolHandler::newContext(url);
    QVERIFY(context);
    QCOMPARE(second->asked, QList<QUrl> {url});
    AvFormatProtocolHandler::freeContext(&context);
    // Puts a plain opener back in place of the test's HTTP one.
    Reader::setUrlOpener(new UrlOpener);
}

QTEST_GUILESS_MAIN(TestAvFormatMediaInfo)
#include "tst_avformatmediainfo.moc"
