/*
 * Checks the kit's readers of MPEG audio, ADTS and AC-3 frame headers, and its writer of AAC
 * configuration bytes, against known bit patterns and files made by ffmpeg. Small builders pack
 * header fields into bytes, data tables pair those bytes with expected fields, and the test slots
 * compare what the reader returns. Refusal tables break one rule of a header at a time where they
 * can, and check that a failed read leaves the header struct alone. The file tests step from frame
 * to frame by the size each header gives, so a wrong size shows up as lost sync or a wrong end
 * offset.
 */
#include "media/codeckit/Ac3Header.h"
#include "media/codeckit/AdtsHeader.h"
#include "media/codeckit/MpegAudioHeader.h"

#include "AudioPackets.h"
#include "TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Media::CodecKit;

namespace {

// The arguments are the raw codes of the bit fields, not their meanings: version 3 is MPEG-1, 2 is
// MPEG-2 and 0 is MPEG-2.5, while layer 3 is Layer I, 2 is Layer II and 1 is Layer III. Reserved
// codes go through unchecked, which the refusal rows need.
QByteArray mpegHeader(
    int version, int layer, bool crc, int bitRate, int sampleRate, bool padding, int mode, int emphasis = 0)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(0xFF);
    // The last bit is a "no CRC" flag, hence the inversion. Version 3, layer 1 without CRC gives
    // 0xE0 | 0x18 | 0x02 | 1 = 0xFB.
    bytes[1] = char(0xE0 | (version << 3) | (layer << 1) | (crc ? 0 : 1));
    bytes[2] = char((bitRate << 4) | (sampleRate << 2) | (padding ? 2 : 0));
    bytes[3] = char((mode << 6) | emphasis);
    return bytes;
}

// Profile is the AAC object type minus one, and sampleRate is an index into the standard rate
// table. With a CRC the header grows from 7 to 9 bytes; the two CRC bytes stay zero.
QByteArray adtsHeader(int profile, int sampleRate, int configuration, int frameBytes, bool crc, int blocks = 1,
    int layer = 0, bool mpeg2 = false)
{
    QByteArray bytes(crc ? 9 : 7, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xF0 | (mpeg2 ? 8 : 0) | (layer << 1) | (crc ? 0 : 1));
    bytes[2] = char((profile << 6) | (sampleRate << 2) | (configuration >> 2));
    // The 13-bit frame length is spread over three bytes as 2, 8 and 3 bits. A length of 371 gives
    // 0 here, then 46 (0x2E), then 3 in the top bits of byte 5.
    bytes[3] = char(((configuration & 3) << 6) | (frameBytes >> 11));
    bytes[4] = char(frameBytes >> 3);
    // The low five bits here and the top six of the next byte form the buffer fullness, all ones,
    // which stands for a variable bit rate.
    bytes[5] = char(((frameBytes & 7) << 5) | 0x1F);
    // The block count is stored minus one in two bits, so blocks must be 1 to 4.
    bytes[6] = char(0xFC | (blocks - 1));
    return bytes;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes += char(value);
    return bytes;
}

// The pointer borrows the array's storage, so a temporary passed here is good only until the end
// of the full expression that holds the call.
const uint8_t *data(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

// Every field of a header as one comparable list.
QList<int> fieldsOf(const Ac3Header &h)
{
    // The order must match the expected lists in ac3Files_data value for value. Flags become 0 or
    // 1. Frame size, samples per frame and stream type are left out, as ac3Files checks them on
    // their own.
    return {h.bitstreamId, h.enhanced, h.sampleRate, h.channelMode, h.lfe, h.channels, h.blocks, h.bitRate,
        h.bitstreamMode, h.copyright, h.originalBitstream, h.surroundMode, h.surroundExMode, h.headphoneMode,
        h.productionInfo, h.roomType, h.mixingLevel, h.converterType, h.sourceSampleRateCode};
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the two names
// must be kept in step.
class TestAudioFrameHeaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mpegAudio_data();
    void mpegAudio();
    void mpegAudioRefused_data();
    void mpegAudioRefused();
    void mpegAudioFilesAreTiled_data();
    void mpegAudioFilesAreTiled();
    void adts_data();
    void adts();
    void adtsRefused_data();
    void adtsRefused();
    void audioSpecificConfig_data();
    void audioSpecificConfig();
    void ac3Files_data();
    void ac3Files();
    void ac3Refused_data();
    void ac3Refused();

private:
    // Holds the encoded files of the tiling tests and is removed with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// Qt Test calls this before the other slots, and a failure here keeps them from running without a
// directory.
void TestAudioFrameHeaders::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestAudioFrameHeaders::mpegAudio_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("fields"); // version, layer, rate, bit rate, channels, samples, bytes, crc

    // 144 * 128000 / 44100 is 417.96, rounded down to 417 bytes; the padded row below adds one
    // byte.
    QTest::newRow("MPEG-1 layer 3") << mpegHeader(3, 1, false, 9, 0, false, 1)
                                    << QList<int> {1, 3, 44100, 128000, 2, 1152, 417, 0};
    QTest::newRow("padded") << mpegHeader(3, 1, false, 9, 0, true, 1)
                            << QList<int> {1, 3, 44100, 128000, 2, 1152, 418, 0};
    QTest::newRow("MPEG-1 layer 2 with CRC")
        << mpegHeader(3, 2, true, 10, 1, false, 0) << QList<int> {1, 2, 48000, 192000, 2, 1152, 576, 1};
    QTest::newRow("MPEG-1 layer 1") << mpegHeader(3, 3, false, 12, 2, true, 2)
                                    << QList<int> {1, 1, 32000, 384000, 2, 384, 580, 0};
    // Layer III has 576 samples a frame below MPEG-1, so the factor halves: 72 * 64000 / 22050
    // gives 208. Layer II in the next row keeps 1152.
    QTest::newRow("MPEG-2 layer 3 mono") << mpegHeader(2, 1, false, 8, 0, false, 3)
                                         << QList<int> {2, 3, 22050, 64000, 1, 576, 208, 0};
    QTest::newRow("MPEG-2 layer 2") << mpegHeader(2, 2, false, 14, 1, false, 0)
                                    << QList<int> {2, 2, 24000, 160000, 2, 1152, 960, 0};
    // The version code in the bits is 0, but the reader reports MPEG-2.5 as version 3.
    QTest::newRow("MPEG-2.5 layer 3") << mpegHeader(0, 1, false, 1, 2, false, 3)
                                      << QList<int> {3, 3, 8000, 8000, 1, 576, 72, 0};
}

void TestAudioFrameHeaders::mpegAudio()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, fields);

    MpegAudioHeader h;
    QVERIFY(readMpegAudioHeader(data(bytes), size_t(bytes.size()), &h));
    QCOMPARE(
        (QList<int> {h.version, h.layer, h.sampleRate, h.bitRate, h.channels, h.samplesPerFrame, h.frameBytes, h.crc}),
        fields);
}

void TestAudioFrameHeaders::mpegAudioRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("free format") << mpegHeader(3, 1, false, 0, 0, false, 0);
    QTest::newRow("bit rate 15") << mpegHeader(3, 1, false, 15, 0, false, 0);
    QTest::newRow("sample rate 3") << mpegHeader(3, 1, false, 9, 3, false, 0);
    QTest::newRow("reserved version") << mpegHeader(1, 1, false, 9, 0, false, 0);
    QTest::newRow("reserved layer") << mpegHeader(3, 0, false, 9, 0, false, 0);
    QTest::newRow("reserved emphasis") << mpegHeader(3, 1, false, 9, 0, false, 0, 2);
    // The MPEG-1 Layer III header FF FB 90 40 with the top bit of its second byte cleared, so only
    // the sync is broken.
    QTest::newRow("no sync") << bytesOf({0xFF, 0x7B, 0x90, 0x40});
    QTest::newRow("three bytes") << mpegHeader(3, 1, false, 9, 0, false, 0).left(3);
    // ADTS shares the first eleven sync bits but has zero layer bits, which MPEG audio reserves;
    // that keeps the two formats apart.
    QTest::newRow("ADTS") << adtsHeader(1, 3, 2, 371, false);
}

void TestAudioFrameHeaders::mpegAudioRefused()
{
    QFETCH(QByteArray, bytes);
    MpegAudioHeader h;
    // A value no reader would set, so the last check proves that a refused header leaves the
    // struct untouched.
    h.layer = 9;
    QVERIFY(!readMpegAudioHeader(data(bytes), size_t(bytes.size()), &h));
    QCOMPARE(h.layer, 9);
}

void TestAudioFrameHeaders::mpegAudioFilesAreTiled_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("layer");

    // At 44.1 kHz the frame size is not a whole number of bytes, so the encoder pads some frames
    // and sizes vary within the file.
    QTest::newRow("MP2 at 44.1 kHz, padded frames") << QStringList {"-c:a", "mp2", "-ar", "44100", "-f", "mp2"} << 2;
    // The extra options leave out the Xing information frame and the ID3v2 tag; a tag would put
    // bytes that are no frame header at offset 0.
    QTest::newRow("MP3 at 32 kHz") << QStringList {"-c:a", "libmp3lame", "-ar", "32000", "-write_xing", "0",
        "-id3v2_version", "0"} << 3;
    QTest::newRow("MP3 at 16 kHz") << QStringList {"-c:a", "libmp3lame", "-ar", "16000", "-write_xing", "0",
        "-id3v2_version", "0"} << 3;
}

// The frames of files made by ffmpeg follow one another exactly.
void TestAudioFrameHeaders::mpegAudioFilesAreTiled()
{
    QFETCH(QStringList, options);
    QFETCH(int, layer);

    const QString path = m_dir.filePath(QStringLiteral("tiled.%1").arg(layer == 2 ? "mp2" : "mp3"));
    QVERIFY(AudioTestMedia::make(AudioTestMedia::tones(2, 0.5), options, path));
    const QByteArray file = readFile(path);
    size_t offset = 0;
    int frames = 0;
    while (offset < size_t(file.size())) {
        MpegAudioHeader h;
        QVERIFY2(readMpegAudioHeader(data(file) + offset, size_t(file.size()) - offset, &h),
            qPrintable(QString::number(offset)));
        QCOMPARE(h.layer, layer);
        // A size that is too small or too large makes the next read miss the sync, or ends the
        // loop past the file's end, which the offset comparison catches.
        offset += size_t(h.frameBytes);
        ++frames;
    }
    QCOMPARE(offset, size_t(file.size()));
    // An empty file would pass the offset comparison with 0 equal to 0, so a minimum number of
    // frames is needed too.
    QVERIFY(frames > 10);
}

void TestAudioFrameHeaders::adts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("fields"); // object type, rate, configuration, channels, bytes, header, blocks

    QTest::newRow("AAC LC stereo") << adtsHeader(1, 3, 2, 371, false) << QList<int> {2, 48000, 2, 2, 371, 7, 1};
    QTest::newRow("with CRC") << adtsHeader(1, 4, 1, 200, true) << QList<int> {2, 44100, 1, 1, 200, 9, 1};
    // Channel configuration 7 means eight channels; configurations 1 to 6 equal their channel
    // count.
    QTest::newRow("7.1") << adtsHeader(1, 3, 7, 1500, false) << QList<int> {2, 48000, 7, 8, 1500, 7, 1};
    // Configuration 0 leaves the channel layout to the frame's own data, so the reader accepts the
    // header and reports 0 channels.
    QTest::newRow("channels in the frame") << adtsHeader(0, 11, 0, 100, false) << QList<int> {1, 8000, 0, 0, 100, 7, 1};
    // 8191 sets all 13 length bits, which checks that the three pieces are joined without loss.
    QTest::newRow("four blocks, longest frame")
        << adtsHeader(3, 12, 6, 8191, false, 4) << QList<int> {4, 7350, 6, 6, 8191, 7, 4};
}

void TestAudioFrameHeaders::adts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, fields);

    AdtsHeader h;
    QVERIFY(readAdtsHeader(data(bytes), size_t(bytes.size()), &h));
    QCOMPARE((QList<int> {h.objectType, h.sampleRate, h.channelConfiguration, h.channels, h.frameBytes, h.headerBytes,
                 h.rawDataBlocks}),
        fields);
    QVERIFY(!h.mpeg2);
    // The table rows are all built as MPEG-4, so the MPEG-2 flag is tried here, reusing the same
    // struct to see it change from false to true.
    QVERIFY(readAdtsHeader(data(adtsHeader(1, 3, 2, 371, false, 1, 0, true)), 7, &h));
    QVERIFY(h.mpeg2);
}

void TestAudioFrameHeaders::adtsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("layer 1") << adtsHeader(1, 3, 2, 371, false, 1, 1);
    QTest::newRow("reserved rate") << adtsHeader(1, 13, 2, 371, false);
    QTest::newRow("forbidden rate") << adtsHeader(1, 15, 2, 371, false);
    // With a CRC the header alone takes 9 bytes, so a frame length of 8 cannot be right.
    QTest::newRow("shorter than its header") << adtsHeader(1, 3, 2, 8, true);
    QTest::newRow("six bytes") << adtsHeader(1, 3, 2, 371, false).left(6);
    // Three zero bytes bring the input to the seven of an ADTS header, so it is not refused merely
    // for being short.
    QTest::newRow("MPEG audio") << mpegHeader(3, 1, false, 9, 0, false, 0) + QByteArray(3, '\0');
}

void TestAudioFrameHeaders::adtsRefused()
{
    QFETCH(QByteArray, bytes);
    AdtsHeader h;
    QVERIFY(!readAdtsHeader(data(bytes), size_t(bytes.size()), &h));
    QCOMPARE(h.frameBytes, 0);
}

void TestAudioFrameHeaders::audioSpecificConfig_data()
{
    QTest::addColumn<int>("objectType");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("config");

    // Five bits of object type, four of rate index, four of channel configuration and three zeros:
    // 00010 0011 0010 000 is 0x11 0x90.
    QTest::newRow("LC 48 kHz stereo") << 2 << 48000 << 2 << bytesOf({0x11, 0x90});
    QTest::newRow("LC 44.1 kHz mono") << 2 << 44100 << 1 << bytesOf({0x12, 0x08});
    QTest::newRow("LC 48 kHz 5.1") << 2 << 48000 << 6 << bytesOf({0x11, 0xB0});
    QTest::newRow("LC 48 kHz 7.1") << 2 << 48000 << 8 << bytesOf({0x11, 0xB8});
    // 50000 is not in the rate table, so index 15 is written and the rate follows in 24 bits
    // (0x00C350), which makes five bytes instead of two.
    QTest::newRow("a rate without an index") << 2 << 50000 << 2 << bytesOf({0x17, 0x80, 0x61, 0xA8, 0x10});
    // An empty result is how the writer refuses: seven channels match no configuration it writes,
    // though eight map to configuration 7.
    QTest::newRow("7 channels") << 2 << 48000 << 7 << QByteArray();
    QTest::newRow("no channels") << 2 << 48000 << 0 << QByteArray();
    QTest::newRow("no rate") << 2 << 0 << 2 << QByteArray();
}

void TestAudioFrameHeaders::audioSpecificConfig()
{
    QFETCH(int, objectType);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(QByteArray, config);

    // The qualified name is needed, because inside this slot the plain name finds the slot itself,
    // which takes no arguments.
    const std::vector<uint8_t> made = Media::CodecKit::audioSpecificConfig(objectType, sampleRate, channels);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(made.data()), int(made.size())), config);
}

void TestAudioFrameHeaders::ac3Files_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("options");
    // bsid, E-AC-3, rate, acmod, LFE, channels, blocks, bit rate, bsmod, copyright, original,
    // dsurmod, dsurexmod, dheadphonmod, production info, room type, mixing level, converter,
    // source rate code.
    QTest::addColumn<QList<int>>("fields");

    QTest::newRow("AC-3 2.0") << 2 << QStringList {"-c:a", "ac3", "-b:a", "192k"}
                              << QList<int> {8, 0, 48000, 2, 0, 2, 6, 192000, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1};
    // The mixing level is stored as an offset from 80 dB, so 100 is read back as 20, and likewise
    // 90 as 10 and 111 as 31 in the E-AC-3 rows.
    QTest::newRow("AC-3 5.1 with production information")
        << 6
        << QStringList {"-c:a", "ac3", "-b:a", "448k", "-room_type", "1", "-mixing_level", "100", "-copyright", "1",
               "-original", "0"}
        << QList<int> {8, 0, 48000, 7, 1, 6, 6, 448000, 0, 1, 0, 0, 0, 0, 1, 1, 20, 0, -1};
    // The alternate syntax shows as bit-stream id 6 instead of 8 and carries the headphone mode
    // and converter type expected here.
    QTest::newRow("AC-3 alternate syntax")
        << 2
        << QStringList {"-c:a", "ac3", "-b:a", "192k", "-dsur_mode", "2", "-dheadphone_mode", "2", "-ad_conv_type", "1"}
        << QList<int> {6, 0, 48000, 2, 0, 2, 6, 192000, 0, 0, 1, 2, 0, 2, 0, 0, 0, 1, -1};
    QTest::newRow("AC-3 at 44.1 kHz") << 2 << QStringList {"-c:a", "ac3", "-ar", "44100", "-b:a", "192k"}
                                      << QList<int> {8, 0, 44100, 2, 0, 2, 6, 192000, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1};
    QTest::newRow("AC-3 mono at 32 kHz") << 1 << QStringList {"-c:a", "ac3", "-ar", "32000", "-b:a", "96k"}
                                         << QList<int> {
                                                8, 0, 32000, 1, 0, 1, 6, 96000, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1};
    // Without informational metadata there is no source rate code, so -1 is expected; the two rows
    // below carry it and expect 0.
    QTest::newRow("E-AC-3 5.1") << 6 << QStringList {"-c:a", "eac3", "-b:a", "384k"}
                                << QList<int> {16, 1, 48000, 7, 1, 6, 6, 384000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
    QTest::newRow("E-AC-3 with informational metadata")
        << 2
        << QStringList {"-c:a", "eac3", "-b:a", "128k", "-dsur_mode", "1", "-dheadphone_mode", "1", "-room_type", "2",
               "-mixing_level", "90", "-copyright", "1"}
        << QList<int> {16, 1, 48000, 2, 0, 2, 6, 128000, 0, 1, 1, 1, 0, 1, 1, 2, 10, 0, 0};
    QTest::newRow("E-AC-3 with mixing and informational metadata")
        << 6
        << QStringList {"-c:a", "eac3", "-b:a", "384k", "-dmix_mode", "2", "-ltrt_cmixlev", "0.595", "-loro_surmixlev",
               "0.5", "-dsurex_mode", "2", "-room_type", "1", "-mixing_level", "111", "-ad_conv_type", "1"}
        << QList<int> {16, 1, 48000, 7, 1, 6, 6, 384000, 0, 0, 1, 0, 2, 0, 1, 1, 31, 1, 0};
}

// Files made by ffmpeg, read frame after frame: the frames tile the file and each header
// carries what ffmpeg was told to write.
void TestAudioFrameHeaders::ac3Files()
{
    QFETCH(int, channels);
    QFETCH(QStringList, options);
    QFETCH(QList<int>, fields);

    const QString path = m_dir.filePath("frames.ac3");
    // The eac3 format is tried only when making the file as ac3 fails, so one table serves both
    // codecs.
    QVERIFY(AudioTestMedia::make(AudioTestMedia::tones(channels, 0.3), options + QStringList {"-f", "ac3"}, path)
        || AudioTestMedia::make(AudioTestMedia::tones(channels, 0.3), options + QStringList {"-f", "eac3"}, path));
    const QByteArray file = readFile(path);
    size_t offset = 0;
    int frames = 0;
    while (offset < size_t(file.size())) {
        Ac3Header h;
        QVERIFY2(
            readAc3Header(data(file) + offset, size_t(file.size()) - offset, &h), qPrintable(QString::number(offset)));
        QCOMPARE(fieldsOf(h), fields);
        // Each audio block holds 256 samples, so six blocks give 1536.
        QCOMPARE(h.samplesPerFrame, 256 * h.blocks);
        QCOMPARE(h.streamType, Ac3Header::Independent);
        offset += size_t(h.frameBytes);
        ++frames;
    }
    QCOMPARE(offset, size_t(file.size()));
    QVERIFY(frames > 5);
}

void TestAudioFrameHeaders::ac3Refused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Pads the six leading bytes to 64, so those rows are refused for their field values and not
    // for a short input.
    const QByteArray tail(58, '\0');
    QTest::newRow("no sync") << bytesOf({0x0B, 0x78, 0, 0, 0x1E, 0x40}) + tail;
    // The id sits in the top five bits of the sixth byte; 17 is one above the 16 that E-AC-3 uses.
    QTest::newRow("bit-stream id 17") << bytesOf({0x0B, 0x77, 0, 0, 0x1E, 17 << 3}) + tail;
    // 0xDE is rate code 3 in the top two bits and frame size code 30 below; the next row has rate
    // code 0 and size code 38, one past the last valid code, 37.
    QTest::newRow("AC-3 reserved rate") << bytesOf({0x0B, 0x77, 0, 0, 0xDE, 0x40}) + tail;
    QTest::newRow("AC-3 frame size code 38") << bytesOf({0x0B, 0x77, 0, 0, 0x26, 0x40}) + tail;
    QTest::newRow("E-AC-3 stream type 3") << bytesOf({0x0B, 0x77, 0xC0, 0xFF, 0x3F, 0x80}) + tail;
    // Rate code 3 in E-AC-3 points to a second two-bit code for the halved rates, and 0xF7 sets
    // that one to its reserved value 3 as well.
    QTest::newRow("E-AC-3 reserved reduced rate") << bytesOf({0x0B, 0x77, 0x00, 0xFF, 0xF7, 0x80}) + tail;
    // The size field counts 16-bit words minus one, so 1 means a frame of 4 bytes, less than the
    // header itself.
    QTest::newRow("E-AC-3 frame too short") << bytesOf({0x0B, 0x77, 0x00, 0x01, 0x3F, 0x80}) + tail;
    QTest::newRow("AC-3 cut in its header") << bytesOf({0x0B, 0x77, 0, 0, 0x1E, 0x40, 0xE1});
    // Ends just before the byte with the bit-stream id, so the reader cannot even tell AC-3 from
    // E-AC-3.
    QTest::newRow("five bytes") << bytesOf({0x0B, 0x77, 0, 0, 0x1E});
}

void TestAudioFrameHeaders::ac3Refused()
{
    QFETCH(QByteArray, bytes);
    Ac3Header h;
    QVERIFY(!readAc3Header(data(bytes), size_t(bytes.size()), &h));
    // Relies on a fresh Ac3Header having a frame size of 0, which a refused read must not change.
    QCOMPARE(h.frameBytes, 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAudioFrameHeaders)
#include "tst_audioframeheaders.moc"
