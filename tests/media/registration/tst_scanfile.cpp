/*
 * Runs the media scanner over small clips made on the spot and checks what it reports: tracks,
 * encoding, frame count, rate, start frame, thumbnail and the errors it throws. Private helpers
 * build a PNG sequence, a fake R3D file or a raw folder inside one temporary directory, and the
 * resulting file list goes straight to scan. Media reading is registered once before the tests,
 * the fake R3D state is reset before each one, and the global probe and decoder hooks are cleared
 * after each one because some tests replace them. Apart from the logging check, the tests are data
 * driven, with their rows in the matching _data slot.
 */
#include "media/readers/DecoderSelection.h"
#include "media/readers/ScanFile.h"
#include "media/registration/MediaReading.h"
#include "util/core/QormError.h"

#include "FakeR3dDecoder.h"
#include "MediaClips.h"
#include "MessageCapture.h"
#include "TaggingDecoder.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace MediaClips;

// Qt Test stores column values in QVariant, so each type used in addColumn or QFETCH must be known
// to the meta-type system. The macro has to stand at global scope, ahead of the first use of the
// type.
Q_DECLARE_METATYPE(Media::FrameFormat::Dominance)
Q_DECLARE_METATYPE(Media::FrameFormat::PixelPacking)
Q_DECLARE_METATYPE(Util::FileType)

namespace {

using Mode = Media::IMetadataProvider::ScanMode;

// The text of the exception a scan throws; empty when it throws none.
QString scanFailure(const Media::ScanFile &scanner, const Media::ClipFiles &files, Mode mode)
{
    try {
        scanner.scan(files, mode);
    } catch (const Exceptions::QormError &error) {
        // Only QormError becomes text. Another exception type passes through and fails the test,
        // and a scan that succeeds yields an empty string, which cannot match an expected message.
        return QString::fromUtf8(error.what());
    }
    return QString();
}

QRgb centreOf(const QImage &image)
{
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declared order. A slot
// ending in _data supplies the rows for the slot of the same name, so the two must be renamed
// together.
class TestScanFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void quickScanOfVideo_data();
    void quickScanOfVideo();
    void thumbnailFrame_data();
    void thumbnailFrame();
    void dominanceAndPictureFormat_data();
    void dominanceAndPictureFormat();
    void colourRangeFromFFmpeg_data();
    void colourRangeFromFFmpeg();
    void audioOnlyClip_data();
    void audioOnlyClip();
    void fullScanCountsFramesThatDecode_data();
    void fullScanCountsFramesThatDecode();
    void failures_data();
    void failures();
    void loggingCategory();

private:
    Media::ClipFiles pngSequence(int frames);
    Media::ClipFiles r3dClip(const QMap<QString, QString> &values);
    Media::ClipFiles rawFolder(Media::FrameFormat::Dominance pictureDominance, bool encodingHasDominance);

    // Holds every clip the tests create and deletes the lot when the test object is destroyed.
    QTemporaryDir m_dir;
    // Number worked into each clip name and raised after use, so a later row never meets files
    // left by an earlier one.
    int m_clips = 0;
};

// Runs once. A failed QVERIFY here stops the whole test case, so no test writes into a directory
// that does not exist.
void TestScanFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Media::registerMediaReading();
}

void TestScanFile::init()
{
    // Fake decoder settings are global, so without this reset one test could affect the next.
    fake_r3d_reset();
}

// Qt Test calls this after each row, also when a check in the test has returned early, so the
// hooks are cleared here and not at the end of the tests.
void TestScanFile::cleanup()
{
    // The probe set in colourRangeFromFFmpeg refers to a local list of that test and must not be
    // called once the test has returned.
    Media::ScanFile::setColorRangeProbe(nullptr);
    // Takes back the decoder maker that rawFolder puts in this row.
    Media::DecoderSelection::setVideoMaker(Media::DecoderSelection::H264Row, Media::VideoDecoderMaker());
}

// Makes the frames in a folder of their own and returns the list for frame 0, which stands for the
// sequence. If the frames cannot be written, the list is empty; quickScanOfVideo checks for that
// before it scans.
Media::ClipFiles TestScanFile::pngSequence(int frames)
{
    const QString folder = m_dir.filePath(QStringLiteral("png_%1").arg(m_clips++));
    if (!makeSequence(folder, "png", "png", frames))
        return Media::ClipFiles();
    return clipFiles(framePath(folder, 0, "png"), Util::FileType::png());
}

Media::ClipFiles TestScanFile::r3dClip(const QMap<QString, QString> &values)
{
    // The number is padded to three digits with zeros: a counter of 7 gives A001_C007.R3D.
    const QString path = m_dir.filePath(QStringLiteral("A001_C%1.R3D").arg(m_clips++, 3, 10, QChar('0')));
    writeFakeClip(path, values);
    return clipFiles(path, Util::FileType::r3d());
}

// A raw folder read by the tagging decoder: its pictures are 6x2 "bgra" with the given
// dominance, while the encoding it reports says 4x2 "yuv444p" and (if asked) top field first.
Media::ClipFiles TestScanFile::rawFolder(Media::FrameFormat::Dominance pictureDominance, bool encodingHasDominance)
{
    // The maker runs later, during the scan, when this method has already returned. It therefore
    // captures the two arguments by value.
    Media::DecoderSelection::setVideoMaker(
        Media::DecoderSelection::H264Row, [=](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
            Media::VideoEncoding encoding = request.encoding;
            // Width 4 here against 6 in the decoder's pictures lets a test tell which of the two
            // sources the scanner used.
            encoding.setGeometry(Media::FrameGeometry::simple(4, 2), true);
            encoding.setPixelPacking(Media::FrameFormat::PackingYUV444P, true);
            if (encodingHasDominance)
                encoding.setDominance(Media::FrameFormat::DominanceTopFieldFirst, true);
            // The dominance given for the pictures is passed apart from the encoding, so the
            // encoding can lack one while the pictures have it.
            return new TaggingDecoder(encoding, Media::FrameGeometry::simple(6, 2), pictureDominance);
        });
    const QString path = makeRawFolder(m_dir.filePath(QStringLiteral("clip_%1.qorm-raw-dir").arg(m_clips++)), 4);
    return clipFiles(path, Util::FileType::qormRawDir());
}

void TestScanFile::quickScanOfVideo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("PNG sequence") << "png";
    QTest::newRow("R3D") << "r3d";
}

void TestScanFile::quickScanOfVideo()
{
    QFETCH(QString, kind);
    Media::ClipFiles files;
    int frames = 0;
    if (kind == "png") {
        frames = 5;
        files = pngSequence(frames);
    } else {
        frames = 12;
        // The fake clip takes its properties as text. One hour at 25 frames per second is what the
        // start frame check below relies on.
        files = r3dClip({{"width", "16"}, {"height", "8"}, {"frames", "12"}, {"meta.framerate_numerator", "i:25"},
            {"meta.framerate_denominator", "i:1"}, {"timecode", "01:00:00:00"}});
    }
    QVERIFY(!files.primary().isEmpty());

    Media::ScanFile scanner(false, 0, false);
    // Scanning through the base class reference checks that the scanner works as a metadata
    // provider, not just under its own type.
    const Media::IMetadataProvider &provider = scanner;
    const Media::FileDataResult result = provider.scan(files, Media::IMetadataProvider::QuickScan);
    QCOMPARE(result.videoTracks.size(), 1);
    QVERIFY(!result.videoTracks.first().encoding().isNull());
    QCOMPARE(result.frameCount, frames);
    QVERIFY(!result.frameRate.isNull());
    QVERIFY(!result.thumbnail.isNull());
    if (kind == "png") {
        // Each frame has its own colour, so this shows that the thumbnail is the first frame and
        // not merely some picture.
        QVERIFY(nearColour(centreOf(result.thumbnail), frameColour(0)));
        QCOMPARE(result.startFrame, 0);
    } else {
        QCOMPARE(result.frameRate, Media::FrameRate(25, 1, false));
        // The timecode 01:00:00:00 becomes a frame number: 3600 seconds times 25 is 90000.
        QCOMPARE(result.startFrame, 25 * 3600);
    }
    QVERIFY(result.audioTracks.isEmpty());
}

void TestScanFile::thumbnailFrame_data()
{
    QTest::addColumn<int>("thumbnailFrame");
    QTest::addColumn<int>("shownFrame");
    QTest::addColumn<QString>("warning");
    QTest::newRow("none asked") << 0 << 0 << QString();
    QTest::newRow("frame 3") << 3 << 3 << QString();
    // Six frames are numbered 0 to 5, so the seek to 10 fails. The scan goes on with frame 0 and
    // leaves a warning instead of throwing.
    QTest::newRow("frame 10 of 6") << 10 << 0 << "scan: thumbnail: seek failed";
}

void TestScanFile::thumbnailFrame()
{
    QFETCH(int, thumbnailFrame);
    QFETCH(int, shownFrame);
    QFETCH(QString, warning);
    const Media::ClipFiles files = pngSequence(6);
    Media::ScanFile scanner(false, thumbnailFrame, false);
    // Has to exist before the scan, or the thumbnail warning would be missed.
    MessageCapture capture;
    const Media::FileDataResult result = scanner.scan(files, Media::IMetadataProvider::QuickScan);
    QVERIFY(nearColour(centreOf(result.thumbnail), frameColour(shownFrame)));
    if (warning.isEmpty())
        QVERIFY(!capture.mentions("scan: thumbnail"));
    else
        QVERIFY(capture.warnings().contains(warning));
}

void TestScanFile::dominanceAndPictureFormat_data()
{
    using Media::FrameFormat;
    QTest::addColumn<FrameFormat::Dominance>("pictureDominance");
    QTest::addColumn<bool>("encodingHasDominance");
    QTest::addColumn<bool>("pictureFormat");
    QTest::addColumn<FrameFormat::Dominance>("dominance");
    QTest::addColumn<int>("width");
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    // Rows one and two differ only in whether the encoding has a dominance. If it does, it wins
    // over the picture's; if not, the picture fills the gap.
    QTest::newRow("dominance from the picture")
        << FrameFormat::DominanceBottomFieldFirst << false << false << FrameFormat::DominanceBottomFieldFirst << 4
        << FrameFormat::PackingYUV444P;
    QTest::newRow("encoding keeps its own") << FrameFormat::DominanceBottomFieldFirst << true << false
                                            << FrameFormat::DominanceTopFieldFirst << 4 << FrameFormat::PackingYUV444P;
    // With the flag set, width and packing come from the decoded picture (6, BGRA) and not from
    // the reported encoding (4, YUV444P).
    QTest::newRow("picture format flag") << FrameFormat::DominanceProgressive << false << true
                                         << FrameFormat::DominanceProgressive << 6 << FrameFormat::PackingBGRA;
}

void TestScanFile::dominanceAndPictureFormat()
{
    QFETCH(Media::FrameFormat::Dominance, pictureDominance);
    QFETCH(bool, encodingHasDominance);
    QFETCH(bool, pictureFormat);
    QFETCH(Media::FrameFormat::Dominance, dominance);
    QFETCH(int, width);
    QFETCH(Media::FrameFormat::PixelPacking, packing);
    const Media::ClipFiles files = rawFolder(pictureDominance, encodingHasDominance);
    Media::ScanFile scanner(false, 0, pictureFormat);
    const Media::FileDataResult result = scanner.scan(files, Media::IMetadataProvider::QuickScan);
    QCOMPARE(result.videoTracks.size(), 1);
    const Media::VideoEncoding encoding = result.videoTracks.first().encoding();
    // An absent dominance turns into DominanceUndefined, which no row expects, so it shows up as a
    // failure.
    QCOMPARE(encoding.dominance().valueOr(Media::FrameFormat::DominanceUndefined), dominance);
    QCOMPARE(encoding.geometry().fullSize().width(), width);
    QCOMPARE(encoding.pixelPacking(), packing);
    // The expected red value is the character code of 'A', 65. A difference of 2 either way is
    // accepted, so 63 to 67 pass.
    QVERIFY(qAbs(qRed(centreOf(result.thumbnail)) - int('A')) <= 2);
}

void TestScanFile::colourRangeFromFFmpeg_data()
{
    QTest::addColumn<bool>("useFFMpeg");
    QTest::addColumn<int>("range");
    QTest::newRow("not asked") << false << int(Media::VideoEncoding::ColorRangeUnspecified);
    // The raw folder's encoding is given no colour range, so a full range in the result can only
    // have come from the probe.
    QTest::newRow("asked") << true << int(Media::VideoEncoding::ColorRangeFull);
}

void TestScanFile::colourRangeFromFFmpeg()
{
    QFETCH(bool, useFFMpeg);
    QFETCH(int, range);
    const Media::ClipFiles files = rawFolder(Media::FrameFormat::DominanceProgressive, false);
    QStringList asked;
    Media::ScanFile::setColorRangeProbe([&asked](const QString &path) {
        asked << path;
        return Media::VideoEncoding::ColorRangeFull;
    });
    Media::ScanFile scanner(false, 0, false);
    scanner.setUseFFMpeg(useFFMpeg);
    QCOMPARE(scanner.useFFMpeg(), useFFMpeg);
    const Media::FileDataResult result = scanner.scan(files, Media::IMetadataProvider::QuickScan);
    QCOMPARE(int(result.videoTracks.first().encoding().colorRange()), range);
    // Comparing whole lists also checks the number of calls: exactly one with the local path when
    // asked, none otherwise.
    QCOMPARE(asked, useFFMpeg ? QStringList {files.primary().toLocalFile()} : QStringList());
}

void TestScanFile::audioOnlyClip_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<Util::FileType>("type");
    // The scan mode travels as int because ScanMode is not declared as a meta-type here; the test
    // casts it back.
    QTest::addColumn<int>("mode");
    QTest::newRow("WAV quick") << "wav" << Util::FileType::wav() << int(Media::IMetadataProvider::QuickScan);
    QTest::newRow("WAV full") << "wav" << Util::FileType::wav() << int(Media::IMetadataProvider::FullScan);
    QTest::newRow("AIFF quick") << "aiff" << Util::FileType::aiff() << int(Media::IMetadataProvider::QuickScan);
}

void TestScanFile::audioOnlyClip()
{
    QFETCH(QString, format);
    QFETCH(Util::FileType, type);
    QFETCH(int, mode);
    const QString path = m_dir.filePath(QStringLiteral("tone_%1.%2").arg(m_clips++).arg(format));
    QVERIFY(!makeSound(path, format, 2, 48000, 0.5).isEmpty());
    // A thumbnail frame and the picture format flag are given on purpose: with no video track they
    // must have no effect, and the thumbnail stays null.
    Media::ScanFile scanner(true, 5, true);
    QVERIFY(scanner.allowUnsafe());
    const Media::FileDataResult result = scanner.scan(clipFiles(path, type), Mode(mode));
    QVERIFY(result.videoTracks.isEmpty());
    // Without video the count stays at -1, meaning not known, even after a full scan.
    QCOMPARE(result.frameCount, -1);
    QVERIFY(result.frameRate.isNull());
    QVERIFY(result.thumbnail.isNull());
    QCOMPARE(result.audioTracks.size(), 1);
    QVERIFY(result.dataTracks.isEmpty());
    // Files without a creation time in them leave it unset.
    QVERIFY(result.isValid());
}

void TestScanFile::fullScanCountsFramesThatDecode_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("quickCount");
    QTest::addColumn<int>("fullCount");
    QTest::newRow("all decode") << "" << 10 << 10;
    // Frames 0 to 7 decode and 8 fails, so the full scan counts 8. The quick scan does not notice
    // and reports the clip's own figure of 10.
    QTest::newRow("last two fail") << "8,9" << 10 << 8;
    // The count ends at the first frame that fails, even when later ones would decode.
    QTest::newRow("one in the middle fails") << "4" << 10 << 4;
}

void TestScanFile::fullScanCountsFramesThatDecode()
{
    QFETCH(QString, failing);
    QFETCH(int, quickCount);
    QFETCH(int, fullCount);
    QMap<QString, QString> values {{"width", "16"}, {"height", "8"}, {"frames", "10"}};
    if (!failing.isEmpty())
        values.insert("failframes", failing);
    const Media::ClipFiles files = r3dClip(values);
    // Both scans read the same clip with a scanner of their own, so nothing from the first can
    // carry over into the second.
    Media::ScanFile quick(false, 0, false);
    QCOMPARE(quick.scan(files, Media::IMetadataProvider::QuickScan).frameCount, quickCount);
    Media::ScanFile full(false, 0, false);
    MessageCapture capture;
    const Media::FileDataResult result = full.scan(files, Media::IMetadataProvider::FullScan);
    QCOMPARE(result.frameCount, fullCount);
    QCOMPARE(result.videoTracks.size(), 1);
    QVERIFY(!result.thumbnail.isNull());
}

void TestScanFile::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown type") << "none" << 0 << "Problem initializing reader";
    QTest::newRow("missing file") << "missing" << 1 << "Problem initializing reader";
    QTest::newRow("first frame fails") << "first" << 0 << "Unable to get first frame";
    // The mode 2 is outside the modes scan accepts. The clip itself is good, so the mode alone
    // causes the error.
    QTest::newRow("unknown mode") << "png" << 2 << "Unknown scan mode";
}

void TestScanFile::failures()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(QString, message);
    Media::ClipFiles files;
    if (kind == "none")
        files = clipFiles(m_dir.filePath("clip.unknown"), Util::FileType());
    else if (kind == "missing")
        files = clipFiles(m_dir.filePath("missing.wav"), Util::FileType::wav());
    else if (kind == "first")
        files = r3dClip({{"width", "16"}, {"height", "8"}, {"frames", "3"}, {"failframes", "0"}});
    else
        files = pngSequence(2);

    Media::ScanFile scanner(false, 0, false);
    MessageCapture capture;
    const QString text = scanFailure(scanner, files, Mode(mode));
    // The text has the form "message at: place", ending in MediaScanFile. Only the two ends are
    // compared, which leaves the part between free to change.
    QVERIFY2(text.startsWith(message + " at: "), qPrintable(text));
    QVERIFY2(text.endsWith("MediaScanFile"), qPrintable(text));
    // Logged as a warning before it is thrown.
    QVERIFY(capture.warnings().contains(text));
}

void TestScanFile::loggingCategory()
{
    QCOMPARE(Media::ScanFile::getLoggingFilterRules(), QStringLiteral("media.scanFile"));
    QLoggingCategory category("media.scanFile");
    Q_UNUSED(category);
}

QTEST_GUILESS_MAIN(TestScanFile)
#include "tst_scanfile.moc"
