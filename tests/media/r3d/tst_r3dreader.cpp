/*
 * Checks the clip reader against a fake decoder that takes its scenario from small text clips of
 * key and value pairs. A test builds such a clip with clip(), opens a reader on it and compares
 * what the reader reports, logs or returns with values worked out beforehand. The fake keeps
 * global counters and forced results, so init() resets them before a test or data row and
 * cleanup() checks afterwards that the SDK was released. Readers must therefore be gone by the
 * time the test function returns. The audio and frame tests rely on patterns the fake writes into
 * its output, which show exactly which frame or sample arrived.
 */
#include "media/r3d/R3dReader.h"

#include "FakeR3dDecoder.h"
#include "MessageCapture.h"
#include "R3dClipFiles.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

using Values = QMap<QString, QString>;

namespace {

// The decoded pixel at (x, y) as blue, green, red.
QByteArray pixel(const QByteArray &frame, int width, int x, int y)
{
    // Rows are packed without padding. In a 160 by 90 frame the pixel (159, 89) starts at (89 *
    // 160 + 159) * 3 = 43197 and ends with the buffer at 43200. Beyond the end mid() returns fewer
    // bytes, so a short frame fails the comparison rather than being read out of bounds.
    return frame.mid((y * width + x) * 3, 3);
}

// The array reference accepts exactly three values, and the explicit length keeps zero bytes that
// would otherwise end the string.
QByteArray bgr(const unsigned char (&colour)[3])
{
    return QByteArray(reinterpret_cast<const char *>(colour), 3);
}

// Assembling the value byte by byte makes the result independent of the host's byte order. The
// first bytes are widened to quint32 before the shift, since a byte of 128 or more shifted by 24
// would not fit a signed int. Nothing checks the offset here: the caller must have verified that
// four bytes follow it.
quint32 bigEndian32(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

} // namespace

class TestR3dReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void initialisationFailures_data();
    void initialisationFailures();
    void clipThatCannotBeOpened();
    void decimation_data();
    void decimation();
    void qualityChangesOnlyTheMode();
    void sizesWithoutAFrame_data();
    void sizesWithoutAFrame();
    void framesDecodeToBarsAndRamp();
    void decodeFailure();
    void metadataMap();
    void redCode_data();
    void redCode();
    void aspectRatio_data();
    void aspectRatio();
    void creationDate_data();
    void creationDate();
    void rateAndTimecode();
    void audioBlocks_data();
    void audioBlocks();
    void audioFailure();
    void userCountAcrossReaders();
    void userCountAcrossThreads();
    void alignedMalloc_data();
    void alignedMalloc();

private:
    QString clip(const Values &values);

    // Replaced by init() for the next test or data row, which deletes the previous directory with
    // its clips.
    std::unique_ptr<QTemporaryDir> m_temp;
    // Never reset, so clip names keep counting over the whole run.
    int m_clips = 0;
};

void TestR3dReader::init()
{
    // Qt Test calls this before every data row as well as before every plain test. Without the
    // reset, a forced failure or the counts of an earlier row would leak into the next one and
    // upset the comparison in cleanup().
    fake_r3d_reset();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

void TestR3dReader::cleanup()
{
    // Every reader is gone: the SDK is finalised as often as it was initialised.
    QCOMPARE(R3d::SDK::s_instance->userCount(), 0);
    // The counts start from zero in init(), so this balances only the work of the test just
    // finished. It runs after the test function has returned, when its local readers have already
    // been destroyed.
    QCOMPARE(fake_r3d_finalize_count(), fake_r3d_initialize_count());
}

// Writes the values to a new file and returns its path. The running number lets one test hold
// several clips at once without overwriting any.
QString TestR3dReader::clip(const Values &values)
{
    const QString path = m_temp->filePath(QStringLiteral("clip%1.R3D").arg(m_clips++));
    writeFakeClip(path, values);
    return path;
}

void TestR3dReader::initialisationFailures_data()
{
    QTest::addColumn<int>("libraryResult");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("name");

    // The position gives the error number, less one: code 6 reads names.at(5),
    // "LibraryVersionMismatch". Reordering the list would shift the expected names, and the texts
    // are compared with the log letter for letter.
    const QStringList names {"LibraryNotLoaded:", "R3DSDKLibraryNotFound", "RedCudaLibraryNotFound",
        "RedOpenCLLibraryNotFound", "R3DDecoderLibraryNotFound", "LibraryVersionMismatch", "InvalidR3DSDKLibrary",
        "InvalidRedCudaLibrary", "InvalidRedOpenCLLibrary", "InvalidR3DDecoderLibrary",
        "RedCudaLibraryInitializeFailed", "SRedOpenCLLibraryInitializeFailed", "R3DDecoderLibraryInitializeFailed",
        "R3DSDKLibraryInitializeFailed", "InvalidPath"};
    for (int code = 1; code <= 15; ++code)
        QTest::addRow("code %d", code) << code << 1 << code << names.at(code - 1);
    // One past the end of the names: the number must still be reported in the warning, but no line
    // with a name may follow.
    QTest::newRow("number without a name") << 16 << 1 << 16 << QString();
    // Here the library itself reports success with 0, and the interface version alone must lead to
    // error 6, with the same name as the row for code 6.
    QTest::newRow("interface of another version") << 0 << 2 << 6 << "LibraryVersionMismatch";
}

// A failed initialisation leaves the reader without a clip and the count alone, so that the
// next reader tries again.
void TestR3dReader::initialisationFailures()
{
    QFETCH(int, libraryResult);
    QFETCH(int, version);
    QFETCH(int, error);
    QFETCH(QString, name);

    // The clip is a good one with three frames, so the zeros and empty results below can only come
    // from the failed initialisation.
    const QString path = clip({{"width", "64"}, {"height", "32"}, {"frames", "3"}});
    fake_r3d_set_initialize_result(libraryResult);
    fake_r3d_set_interface_version(version);
    {
        // Must exist before the reader, because the messages checked below are logged while the
        // reader is being constructed.
        MessageCapture capture;
        R3d::Reader reader(path);
        QVERIFY(!reader.hasClip());
        QCOMPARE(reader.videoStreamCount(), 0);
        QCOMPARE(reader.videoFrameCount(), 0);
        QCOMPARE(reader.width(), 0);
        QVERIFY(reader.getVideoFrame(0).isEmpty());
        QVERIFY(reader.metaData().isEmpty());
        // The odd starting values show that frameRate() leaves its arguments alone when there is
        // no clip. With an open clip that has no rate it writes zeros instead, as
        // rateAndTimecode() checks.
        int num = -5, den = -5;
        reader.frameRate(num, den);
        QCOMPARE(num, -5);
        QCOMPARE(den, -5);
        QCOMPARE(R3d::SDK::s_instance->userCount(), 0);
        QCOMPARE(
            capture.warnings(), QStringList {QStringLiteral("R3D::SDK - failed to initialise. error: %1").arg(error)});
        QStringList debugs = capture.debugs();
        // The line with the path is always expected; a second one follows only if the error has a
        // name.
        QCOMPARE(debugs.size(), name.isEmpty() ? 1 : 2);
        QVERIFY(debugs.first().startsWith("R3D SDK - initialising with path"));
        QVERIFY(debugs.first().contains(QCoreApplication::applicationDirPath()));
        if (!name.isEmpty())
            QCOMPARE(debugs.last(), name);
    }
    // Lifts the forced result and version and sets the counters back, so the count of 1 below
    // belongs to the second reader alone. The block above has already destroyed the failed reader.
    fake_r3d_reset();
    R3d::Reader again(path);
    QVERIFY(again.hasClip());
    QCOMPARE(fake_r3d_initialize_count(), 1);
}

// Covers a file the decoder rejects with a status and a file that does not exist. Both must end in
// the same warning, with the path appended.
void TestR3dReader::clipThatCannotBeOpened()
{
    const QString path = clip({{"status", "7"}});
    const QString missing = m_temp->filePath("missing.R3D");
    for (const QString &file : {path, missing}) {
        MessageCapture capture;
        {
            R3d::Reader reader(file);
            QVERIFY(!reader.hasClip());
            QCOMPARE(reader.audioStreamCount(), 0);
            QCOMPARE(capture.warnings(), QStringList {"R3d reader failed to read " + file});
            // Unlike a failed initialisation, a failed clip still counts as a user: the SDK did
            // start, and this reader has to give it back when it is destroyed.
            QCOMPARE(R3d::SDK::s_instance->userCount(), 1);
        }
        QCOMPARE(R3d::SDK::s_instance->userCount(), 0);
    }
}

// The expected sizes follow from dividing first and then rounding up to an even number. The mode
// depends on the factor, and in these rows the quality matters only at half size, where medium and
// low share one mode. The last column is the factor the reader keeps, which can differ from the
// one asked for.
void TestR3dReader::decimation_data()
{
    QTest::addColumn<int>("clipWidth");
    QTest::addColumn<int>("clipHeight");
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<int>("stored");

    QTest::newRow("full") << 4096 << 2160 << 0 << 0 << 4096 << 2160 << 0x44465250u << 0;
    QTest::newRow("full, low quality") << 4096 << 2160 << 0 << 2 << 4096 << 2160 << 0x44465250u << 0;
    QTest::newRow("odd width rounds up") << 4095 << 2161 << 0 << 0 << 4096 << 2162 << 0x44465250u << 0;
    QTest::newRow("half") << 4096 << 2160 << 1 << 0 << 2048 << 1080 << 0x44485250u << 1;
    QTest::newRow("half, medium quality") << 4096 << 2160 << 1 << 1 << 2048 << 1080 << 0x44485247u << 1;
    QTest::newRow("half, low quality") << 4096 << 2160 << 1 << 2 << 2048 << 1080 << 0x44485247u << 1;
    // Shows the order of the steps: 4097 / 2 truncates to 2048, which is already even. Rounding up
    // first would give 4098 / 2 = 2049 and a different width.
    QTest::newRow("half of an odd width") << 4097 << 2160 << 1 << 0 << 2048 << 1080 << 0x44485250u << 1;
    QTest::newRow("quarter") << 4096 << 2160 << 2 << 0 << 1024 << 540 << 0x44515247u << 2;
    QTest::newRow("eighth") << 4096 << 2160 << 3 << 0 << 512 << 270 << 0x44455247u << 3;
    // 2160 / 16 = 135 is odd, so the height becomes 136.
    QTest::newRow("sixteenth") << 4096 << 2160 << 4 << 0 << 256 << 136 << 0x44535247u << 4;
    // Factors above the smallest size are held at 4, though the setter still returns the 7 it was
    // given.
    QTest::newRow("seven is sixteenth") << 4096 << 2160 << 7 << 0 << 256 << 136 << 0x44535247u << 4;
}

void TestR3dReader::decimation()
{
    QFETCH(int, clipWidth);
    QFETCH(int, clipHeight);
    QFETCH(int, factor);
    QFETCH(int, quality);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, mode);
    QFETCH(int, stored);

    R3d::Reader reader(
        clip({{"width", QString::number(clipWidth)}, {"height", QString::number(clipHeight)}, {"frames", "2"}}));
    QVERIFY(reader.hasClip());
    reader.setPreferredVideoQuality(Media::Quality(quality));
    // Starts as true so that the row with factor 0 proves the reader writes false, rather than
    // leaving the flag untouched.
    bool changed = true;
    QCOMPARE(int(reader.setPreferredVideoSize(Media::DecimationFactor(factor), changed)), factor);
    QCOMPARE(changed, factor != 0);
    QCOMPARE(int(reader.decimation()), stored);
    QCOMPARE(reader.width(), width);
    QCOMPARE(reader.height(), height);
    QCOMPARE(reader.decodeMode(), mode);

    const QByteArray frame = reader.getVideoFrame(1);
    // The buffer is exactly three bytes a pixel with no row padding, so a rounded width or height
    // has to show up here too.
    QCOMPARE(frame.size(), width * 3 * height);
    // Ties the mode the reader reports to the one it really handed to the decoder.
    QCOMPARE(fake_r3d_last_decode_mode(), mode);

    // Asking for the factor stored changes nothing.
    reader.setPreferredVideoSize(reader.decimation(), changed);
    QVERIFY(!changed);
}

// The sizes stay strings because they go into the clip text unchanged.
void TestR3dReader::sizesWithoutAFrame_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");

    // Two negative sides have a positive product, -64 * -64 * 3 = 12288, so a check of the total
    // size alone would let this row through.
    QTest::newRow("negative") << "-64"
                              << "-64";
    QTest::newRow("negative width") << "-64"
                                    << "64";
    // One below the largest int and already even, so rounding up to an even size leaves it as it
    // is and the trouble lies in the multiplication.
    QTest::newRow("largest both") << "2147483646"
                                  << "2147483646";
    QTest::newRow("largest width") << "2147483646"
                                   << "2";
    QTest::newRow("largest height") << "2"
                                    << "2147483646";
    // One row alone is too long here: 715827883 * 3 = 2147483649, two more than the largest int,
    // although the width itself fits.
    QTest::newRow("rows past an int") << "715827883"
                                      << "1";
}

// A clip may claim any size: one whose frame cannot be held gets no buffer and no frame.
void TestR3dReader::sizesWithoutAFrame()
{
    QFETCH(QString, width);
    QFETCH(QString, height);

    R3d::Reader reader(clip({{"width", width}, {"height", height}, {"frames", "1"}}));
    QVERIFY(reader.getVideoFrame(0).isEmpty());
}

// Runs at half size, where the quality does select another mode. The setter returns true only if
// the quality differs from the one held, hence false for the second request of low quality.
void TestR3dReader::qualityChangesOnlyTheMode()
{
    R3d::Reader reader(clip({{"width", "640"}, {"height", "360"}, {"frames", "1"}}));
    bool changed = false;
    reader.setPreferredVideoSize(Media::DecimationHalf, changed);
    QVERIFY(changed);
    QCOMPARE(reader.decodeMode(), R3d::Reader::modeHalfPremium);
    QVERIFY(reader.setPreferredVideoQuality(Media::QualityLow));
    QCOMPARE(reader.decodeMode(), R3d::Reader::modeHalfGood);
    QVERIFY(!reader.setPreferredVideoQuality(Media::QualityLow));
    QVERIFY(reader.setPreferredVideoQuality(Media::QualityHigh));
    QCOMPARE(reader.decodeMode(), R3d::Reader::modeHalfPremium);
    // Still 640 / 2 by 360 / 2 after the quality went down and up again.
    QCOMPARE(reader.getVideoFrame(0).size(), 320 * 3 * 180);
}

void TestR3dReader::framesDecodeToBarsAndRamp()
{
    R3d::Reader reader(clip({{"width", "160"}, {"height", "90"}, {"frames", "300"}}));
    const int w = reader.width();
    QCOMPARE(w, 160);
    QCOMPARE(reader.height(), 90);
    // A number above 255 is needed to fill both bytes of the frame number that the fake writes
    // into the first pixel: 258 = 1 * 256 + 2.
    const QByteArray frame = reader.getVideoFrame(258);
    QCOMPARE(frame.size(), 160 * 90 * 3);
    // Blue holds the low byte of the frame number and green the high byte, here 2 and 1. Red keeps
    // the colour of the bar.
    QCOMPARE(pixel(frame, w, 0, 0), QByteArray("\x02\x01", 2) + char(191));
    // Eight bars share 160 pixels, 20 each, and the sample is taken in the middle: bar 7 is read
    // at x = 150. This stays clear of the borders between bars and of the marked first pixel.
    for (int bar = 0; bar < 8; ++bar)
        QCOMPARE(pixel(frame, w, bar * 20 + 10, 20), bgr(FakeR3d::bars[bar]));
    // Further down the picture is a grey ramp, black at the left edge and white at the right. The
    // last pixel of the last row also proves that the frame is filled to its end.
    QCOMPARE(pixel(frame, w, 0, 60), QByteArray(3, '\0'));
    QCOMPARE(pixel(frame, w, 159, 89), QByteArray(3, '\xff'));
    // Each frame is a copy: the next decode does not change the first.
    const QByteArray other = reader.getVideoFrame(3);
    QCOMPARE(pixel(frame, w, 0, 0).left(2), QByteArray("\x02\x01", 2));
    // The length is given because the high byte of frame 3 is zero and would end the literal
    // early.
    QCOMPARE(pixel(other, w, 0, 0).left(2), QByteArray("\x03\x00", 2));
}

// Separates a frame the decoder fails on from frame numbers outside the clip. Both give an empty
// array, and the decoder's status must appear in the debug output.
void TestR3dReader::decodeFailure()
{
    R3d::Reader reader(clip({{"width", "32"}, {"height", "16"}, {"frames", "4"}, {"failframes", "2"}}));
    MessageCapture capture;
    QVERIFY(reader.getVideoFrame(2).isEmpty());
    QCOMPARE(capture.debugs(), QStringList {"R3D::Reader: decode error: 3"});
    QVERIFY(reader.getVideoFrame(-1).isEmpty());
    QVERIFY(reader.getVideoFrame(4).isEmpty());
    // The last valid frame still decodes, so neither the failure nor the bad numbers leave the
    // reader in a broken state.
    QCOMPARE(reader.getVideoFrame(3).size(), 32 * 16 * 3);
}

// The prefix of an item gives its type: i for an unsigned integer, s for a string, f for a float.
// An item of another type is dropped, and so is a key outside the reader's table, while table keys
// the clip lacks get no entry at all.
void TestR3dReader::metadataMap()
{
    QCOMPARE(R3d::Reader::metadataKeyCount, 106);
    R3d::Reader reader(
        clip({{"meta.iso", "i:800"}, {"meta.camera_model", "s:EPIC-W \xc3\xa9"}, {"meta.lens_aperture", "f:2.8"},
            {"meta.hdr_mode", "x:whatever"}, {"meta.not_in_the_table", "i:1"}, {"meta.sample_size", "i:24"}}));
    const QMap<QString, QVariant> map = reader.metaData();
    QCOMPARE(map.keys(), (QStringList {"camera_model", "iso", "lens_aperture", "sample_size"}));
    // The stored type is checked besides the value, since toUInt() would also convert a string or
    // a float and hide a wrong type.
    QCOMPARE(map["iso"].userType(), int(QMetaType::UInt));
    QCOMPARE(map["iso"].toUInt(), 800u);
    QCOMPARE(map["camera_model"].userType(), int(QMetaType::QString));
    // The two bytes at the end are one character in UTF-8; read as Latin-1 they would become two.
    QCOMPARE(map["camera_model"].toString(), QString::fromUtf8("EPIC-W \xc3\xa9"));
    QCOMPARE(map["lens_aperture"].userType(), int(QMetaType::Float));
    QCOMPARE(map["lens_aperture"].toFloat(), 2.8f);
    QCOMPARE(map["sample_size"].toUInt(), 24u);
}

void TestR3dReader::redCode_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::newRow("present") << "s:REDCODE 13:1"
                             << "REDCODE 13:1";
    QTest::newRow("absent") << ""
                            << "";
    // An integer item must not be turned into the text "8".
    QTest::newRow("not a string") << "i:8"
                                  << "";
}

void TestR3dReader::redCode()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    Values values {{"width", "8"}};
    // An empty cell means that the item is left out of the clip, not that it is present with an
    // empty value. The aspect ratio and date tests use the same convention.
    if (!item.isEmpty())
        values.insert("meta.redcode", item);
    R3d::Reader reader(clip(values));
    QCOMPARE(reader.redCode(), text);
}

// The clip stores two floats, and the reader returns whole numbers in lowest terms: 1.85 to 1 is
// 185 / 100, reduced by 5 to 37 / 20. Whatever cannot form a positive ratio must come back as 0
// and 0.
void TestR3dReader::aspectRatio_data()
{
    QTest::addColumn<QString>("numerator");
    QTest::addColumn<QString>("denominator");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::newRow("2.39 to 1") << "2.39"
                               << "1.0" << 239 << 100;
    QTest::newRow("16 to 9") << "16"
                             << "9" << 16 << 9;
    QTest::newRow("1.85 to 1") << "1.85"
                               << "1" << 37 << 20;
    QTest::newRow("denominator absent") << "2.39"
                                        << "" << 0 << 0;
    QTest::newRow("numerator absent") << ""
                                      << "1" << 0 << 0;
    QTest::newRow("zero") << "0"
                          << "1" << 0 << 0;
    QTest::newRow("negative") << "-2"
                              << "1" << 0 << 0;
    // Comparisons with NaN are false, so a test for values of zero or less would not catch this
    // one.
    QTest::newRow("not a number") << "nan"
                                  << "1" << 0 << 0;
    // Positive and finite, but far beyond what an int can hold.
    QTest::newRow("too large to scale") << "1e30"
                                        << "1" << 0 << 0;
}

void TestR3dReader::aspectRatio()
{
    QFETCH(QString, numerator);
    QFETCH(QString, denominator);
    QFETCH(int, num);
    QFETCH(int, den);
    Values values {{"width", "8"}};
    if (!numerator.isEmpty())
        values.insert("meta.clip_aspect_ratio_numerator", "f:" + numerator);
    if (!denominator.isEmpty())
        values.insert("meta.clip_aspect_ratio_denominator", "f:" + denominator);
    R3d::Reader reader(clip(values));
    // Neither an expected result nor zero, so the rows expecting 0 and 0 show that both values are
    // written.
    int n = -1, d = -1;
    reader.aspectRatio(n, d);
    QCOMPARE(n, num);
    QCOMPARE(d, den);
}

void TestR3dReader::creationDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("date and time") << "20231104"
                                   << "173005" << QDateTime(QDate(2023, 11, 4), QTime(17, 30, 5), Qt::UTC);
    // QDateTime takes midnight when the date is valid and the time is not, so a clip without a
    // time is expected at 00:00 UTC.
    QTest::newRow("no time") << "20231104"
                             << "" << QDateTime(QDate(2023, 11, 4), QTime(), Qt::UTC);
    // A time alone is not enough: the whole result has to be invalid.
    QTest::newRow("no date") << ""
                             << "173005" << QDateTime();
}

void TestR3dReader::creationDate()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QDateTime, expected);
    Values values {{"width", "8"}};
    if (!date.isEmpty())
        values.insert("meta.gmt_date", "s:" + date);
    if (!time.isEmpty())
        values.insert("meta.gmt_time", "s:" + time);
    R3d::Reader reader(clip(values));
    const QDateTime result = reader.creationDate();
    QCOMPARE(result.date(), expected.date());
    QCOMPARE(result.time().isValid(), expected.time().isValid());
    QCOMPARE(result.time(), expected.time());
    // The time zone matters only with a date; the invalid default value that stands for "no date"
    // is not in UTC.
    if (expected.date().isValid())
        QCOMPARE(result.timeSpec(), Qt::UTC);
}

void TestR3dReader::rateAndTimecode()
{
    R3d::Reader reader(clip({{"width", "8"}, {"timecode", "01:00:00:00"}, {"meta.framerate_numerator", "i:24000"},
        {"meta.framerate_denominator", "i:1001"}, {"meta.samplerate", "i:48000"}}));
    int num = 0, den = 0;
    reader.frameRate(num, den);
    QCOMPARE(num, 24000);
    QCOMPARE(den, 1001);
    QCOMPARE(reader.startTimecode(), QStringLiteral("01:00:00:00"));
    QCOMPARE(reader.sampleRate(), 48000);

    R3d::Reader bare(clip({{"width", "8"}}));
    QVERIFY(bare.startTimecode().isEmpty());
    // The variables still hold 24000 and 1001 from the first reader, so the zeros below prove that
    // a missing rate is written and not skipped.
    bare.frameRate(num, den);
    QCOMPARE(num, 0);
    QCOMPARE(den, 0);
}

// A block holds as many whole sample sets as fit into 262144 samples of four bytes. Six channels
// give 262144 / 6 = 43690, rounded down so that no set is split, and 100000 sets then make blocks
// of 43690, 43690 and 12620.
void TestR3dReader::audioBlocks_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<long long>("samples");
    QTest::addColumn<int>("perBlock");

    QTest::newRow("six channels") << 6 << 100000LL << 43690;
    QTest::newRow("stereo") << 2 << 300000LL << 131072;
    QTest::newRow("mono, less than a block") << 1 << 1000LL << 262144;
}

// Blocks follow each other without gap or overlap, the last one is short, and none lies past
// the clip's end.
void TestR3dReader::audioBlocks()
{
    QFETCH(int, channels);
    QFETCH(long long, samples);
    QFETCH(int, perBlock);

    R3d::Reader reader(clip({{"channels", QString::number(channels)}, {"samples", QString::number(samples)},
        {"meta.samplerate", "i:48000"}}));
    QCOMPARE(reader.audioStreamCount(), 1);
    QCOMPARE(reader.channelCount(), channels);
    QCOMPARE(reader.audioSampleCount(), samples);
    QCOMPARE(reader.sampleSetsPerBlock(), perBlock);

    long long next = 0;
    // Advances by the expected count and not by the size received, so a wrong block shows up at
    // once instead of shifting the ones after it.
    for (long long block = 0; next < samples; ++block) {
        const QByteArray bytes = reader.getAudioSamples(block);
        const long long count = qMin<long long>(perBlock, samples - next);
        // Must come before the samples are read: a failed comparison leaves the test, which keeps
        // the offsets below inside the array.
        QCOMPARE(bytes.size(), int(count) * channels * 4);
        // The fake stores set number * 256 + channel as a big-endian sample, so the first sample
        // of a block tells where in the clip it starts.
        QCOMPARE(bigEndian32(bytes, 0), quint32(next * 256));
        const int lastSet = int(count - 1);
        // The last channel of the last set. In the final block with six channels next is 87380 and
        // lastSet 12619, so the sample must be 99999 * 256 + 5 = 25599749.
        QCOMPARE(bigEndian32(bytes, (lastSet * channels + channels - 1) * 4),
            quint32((next + lastSet) * 256 + channels - 1));
        next += count;
    }
    // No row fills its last block, so this is the first number past the end: 100000 / 43690 + 1 =
    // 3, after blocks 0 to 2.
    QVERIFY(reader.getAudioSamples(samples / perBlock + 1).isEmpty());
    QVERIFY(reader.getAudioSamples(-1).isEmpty());
}

// The stream is still announced when its samples cannot be read, and the failure only gives an
// empty block. Unlike a failed video frame it leaves no message.
void TestR3dReader::audioFailure()
{
    R3d::Reader failing(clip({{"channels", "2"}, {"samples", "100"}, {"failaudio", "1"}}));
    QCOMPARE(failing.audioStreamCount(), 1);
    MessageCapture capture;
    QVERIFY(failing.getAudioSamples(0).isEmpty());
    QVERIFY(capture.all().isEmpty());

    // Samples without channels do not make a stream.
    R3d::Reader silent(clip({{"channels", "0"}, {"samples", "100"}}));
    QCOMPARE(silent.audioStreamCount(), 0);
    QVERIFY(silent.getAudioSamples(0).isEmpty());
}

// The SDK is shared: the first reader starts it, a second only raises the count, and the last one
// to go shuts it down. Once the count is back at zero, a new reader must start it again.
void TestR3dReader::userCountAcrossReaders()
{
    const QString path = clip({{"width", "8"}, {"height", "8"}, {"frames", "1"}});
    auto first = std::make_unique<R3d::Reader>(path);
    auto second = std::make_unique<R3d::Reader>(path);
    QCOMPARE(R3d::SDK::s_instance->userCount(), 2);
    QCOMPARE(fake_r3d_initialize_count(), 1);
    first.reset();
    QCOMPARE(fake_r3d_finalize_count(), 0);
    // The survivor still decodes after the other reader has gone, which an early shutdown would
    // prevent.
    QCOMPARE(second->getVideoFrame(0).size(), 8 * 8 * 3);
    second.reset();
    QCOMPARE(fake_r3d_finalize_count(), 1);
    QCOMPARE(R3d::SDK::s_instance->userCount(), 0);

    R3d::Reader third(path);
    QVERIFY(third.hasClip());
    QCOMPARE(fake_r3d_initialize_count(), 2);
}

void TestR3dReader::userCountAcrossThreads()
{
    const QString path = clip({{"width", "64"}, {"height", "32"}, {"frames", "8"}});
    struct Job
    {
        int frame = 0;
        int size = 0;
    };
    QVector<Job> jobs(64);
    for (int i = 0; i < jobs.size(); ++i)
        jobs[i].frame = i % 8;
    // Readers are created, used and destroyed on several threads, so the shared count rises and
    // falls concurrently. A job is touched by one thread only and needs no lock. Sizes are stored
    // and compared afterwards on the test's own thread, because a failed QCOMPARE inside the
    // lambda would return from the lambda alone.
    QtConcurrent::blockingMap(jobs, [&path](Job &job) {
        R3d::Reader reader(path);
        job.size = reader.getVideoFrame(job.frame).size();
    });
    for (const Job &job : jobs)
        QCOMPARE(job.size, 64 * 32 * 3);
    QCOMPARE(R3d::SDK::s_instance->userCount(), 0);
    // The exact number depends on how the threads overlap: whenever the count falls to zero
    // between two readers, the SDK starts anew. Only the lower bound and the balance with the
    // shutdowns are fixed.
    QVERIFY(fake_r3d_initialize_count() >= 1);
    QCOMPARE(fake_r3d_finalize_count(), fake_r3d_initialize_count());
    QCOMPARE(fake_r3d_open_clip_count(), 64);
}

void TestR3dReader::alignedMalloc_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("16") << 16;
    QTest::newRow("512") << 512;
    QTest::newRow("1") << 1;
}

void TestR3dReader::alignedMalloc()
{
    QFETCH(int, alignment);
    for (unsigned long size : {1UL, 100UL, 4096UL}) {
        // The argument works both ways: it passes the size in and comes back as the number of
        // bytes between the start of the allocation and the aligned address. The copy keeps the
        // size for the memset below.
        unsigned long skipped = size;
        void *block = R3d::AlignedMalloc(skipped, alignment);
        QVERIFY(block);
        QCOMPARE(reinterpret_cast<quintptr>(block) % alignment, quintptr(0));
        // With an alignment of 1 this leaves only zero, since every address already fits.
        QVERIFY(skipped < (unsigned long)alignment);
        // The whole size is writable behind the aligned start.
        memset(block, 0x5a, size);
        // free() needs the address malloc() returned, which lies the skipped bytes before the
        // aligned one.
        free(static_cast<char *>(block) - skipped);
    }
    // Adding room for the alignment to the largest size would wrap around, to 15 for an alignment
    // of 16, and a tiny block would be handed out. The call has to return null instead.
    unsigned long huge = ~0UL;
    QVERIFY(!R3d::AlignedMalloc(huge, 16));
}

// Needs no display, but still creates the QCoreApplication whose directory the initialisation test
// looks for in the log.
QTEST_GUILESS_MAIN(TestR3dReader)
#include "tst_r3dreader.moc"
