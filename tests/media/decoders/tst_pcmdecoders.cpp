/*
 * Checks the PCM audio decoders: conversion to 16-bit samples, the raw output, and packets or
 * requests that do not fit. Table rows carry a Factory, so one test body serves many decoder
 * classes; each decoder is initialized, fed a packet and then drained. Expected samples are
 * written out by hand, and for A-law and mu-law libavcodec supplies a second reference for all 256
 * codes. The later tests use decoders directly to pin down incomplete sample sets, shortfalls,
 * calls before initialize() and clear().
 */
#include "media/decoders/EightBitAudioDecoder.h"
#include "media/decoders/RawAudioDecoder.h"

#include "AvDecoder.h"
#include "DecoderTestSupport.h"
#include "MessageCapture.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<Media::AudioDecoder *(int, int)>;

// Hides the concrete class behind one signature, rate first and then channels. The caller owns the
// new decoder; the tests put it in a unique_ptr.
template<typename T>
Factory make()
{
    return [](int rate, int channels) { return new T(rate, channels); };
}

// Shifting the word fixes the byte order whatever the host uses: 1.5 is 0x3FC00000, so big-endian
// gives 3F C0 00 00 and little-endian 00 00 C0 3F.
QByteArray floatBytes(const QList<float> &values, bool bigEndian)
{
    QByteArray bytes;
    for (float value : values) {
        quint32 word;
        // memcpy takes over the bit pattern; reading the float through an integer pointer would be
        // undefined behaviour.
        memcpy(&word, &value, 4);
        for (int i = 0; i < 4; ++i)
            bytes.append(char(bigEndian ? word >> (24 - 8 * i) : word >> (8 * i)));
    }
    return bytes;
}

// Little-endian only, lowest byte first: 1.5 is 0x3FF8000000000000 and ends in F8 3F.
QByteArray doubleBytes(const QList<double> &values)
{
    QByteArray bytes;
    for (double value : values) {
        quint64 word;
        memcpy(&word, &value, 8);
        for (int i = 0; i < 8; ++i)
            bytes.append(char(word >> (8 * i)));
    }
    return bytes;
}

// Uses a new decoder for each call, so no pending bytes carry over. With one channel, a sample set
// is a single sample.
QVector<qint16> decodeMono(const Factory &factory, const QByteArray &bytes)
{
    std::unique_ptr<Media::AudioDecoder> decoder(factory(48000, 1));
    decoder->initialize();
    // The Packet is a temporary and is destroyed at the end of this statement, before drain() asks
    // for the samples.
    decoder->decodeData(Packet(bytes).section());
    return drain(*decoder).samples;
}

} // namespace

// Lets QFETCH and addColumn carry a Factory in a QVariant; it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Factory)

class TestPcmDecoders : public QObject
{
    Q_OBJECT

private slots:
    void anchors_data();
    void anchors();
    void g711AgainstLibavcodec_data();
    void g711AgainstLibavcodec();
    void rawOutputIsStreamBytes_data();
    void rawOutputIsStreamBytes();
    void strayBytesBeginNextSet();
    void shortfallLeavesBufferUntouched();
    void nothingBeforeInitialize();
    void clearDropsPending();
};

void TestPcmDecoders::anchors_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<qint16>>("expected");

    // The middle code 0x80 means silence, and the distance from it is multiplied by 256: 0xFF
    // gives 127 * 256 = 32512. The lengths are explicit because the literals contain zero bytes.
    QTest::newRow("8-bit unsigned") << make<Media::EightBitUnsignedAudioDecoder>() << QByteArray("\x00\x80\xFF", 3)
                                    << QVector<qint16> {-32768, 0, 32512};
    QTest::newRow("8-bit signed") << make<Media::EightBitSignedAudioDecoder>() << QByteArray("\x80\x00\x7F", 3)
                                  << QVector<qint16> {-32768, 0, 32512};
    // A-law has no code for zero: 0x55 and 0xD5 are the smallest values, -8 and 8, while 0x2A and
    // 0xAA are the two extremes.
    QTest::newRow("a-law") << make<Media::ALawAudioDecoder>() << QByteArray("\x00\x55\xD5\x80\x2A\xAA", 6)
                           << QVector<qint16> {-5504, -8, 8, 5504, -32256, 32256};
    // Mu-law has two codes for zero, 0x7F and 0xFF, and a clear top bit means negative.
    QTest::newRow("mu-law") << make<Media::MuLawAudioDecoder>() << QByteArray("\x00\x7E\x7F\xFF\x80", 5)
                            << QVector<qint16> {-32124, -8, 0, 0, 32124};
    QTest::newRow("16-bit little-endian") << make<Media::LittleEndian16BitAudioDecoder>()
                                          << QByteArray("\x34\x12\x00\x80", 4) << QVector<qint16> {0x1234, -32768};
    QTest::newRow("16-bit big-endian") << make<Media::BigEndian16BitAudioDecoder>() << QByteArray("\x12\x34\x80\x00", 4)
                                       << QVector<qint16> {0x1234, -32768};
    // From here on the wider integers keep their top 16 bits: 0x123456 becomes 0x1234.
    QTest::newRow("24-bit little-endian")
        << make<Media::LittleEndian24BitAudioDecoder>() << QByteArray("\x56\x34\x12", 3) << QVector<qint16> {0x1234};
    QTest::newRow("24-bit big-endian") << make<Media::BigEndian24BitAudioDecoder>() << QByteArray("\x12\x34\x56", 3)
                                       << QVector<qint16> {0x1234};
    QTest::newRow("32-bit little-endian") << make<Media::LittleEndian32BitAudioDecoder>()
                                          << QByteArray("\x78\x56\x34\x12", 4) << QVector<qint16> {0x1234};
    QTest::newRow("32-bit big-endian") << make<Media::BigEndian32BitAudioDecoder>() << QByteArray("\x12\x34\x56\x78", 4)
                                       << QVector<qint16> {0x1234};
    // The top bit is set here, so the result has to come out negative: 0x9234 as a qint16 is
    // -28108.
    QTest::newRow("64-bit little-endian")
        << make<Media::LittleEndian64BitAudioDecoder>() << QByteArray("\xF0\xDE\xBC\x9A\x78\x56\x34\x92", 8)
        << QVector<qint16> {qint16(0x9234)};
    QTest::newRow("64-bit big-endian") << make<Media::BigEndian64BitAudioDecoder>()
                                       << QByteArray("\x92\x34\x56\x78\x9A\xBC\xDE\xF0", 8)
                                       << QVector<qint16> {qint16(0x9234)};
    // The scale is 32767 and fractions are cut towards zero: 0.5 gives 16383.5 and so 16383, -0.25
    // gives -8191.75 and so -8191. Values beyond full scale are clamped, as 1.5 shows, and NaN
    // becomes 0.
    const QList<float> floats = {1.5f, -1.0f, 0.5f, std::nanf(""), -0.25f};
    const QVector<qint16> floatResults = {32767, -32767, 16383, 0, -8191};
    QTest::newRow("32-bit float little-endian")
        << make<Media::LittleEndian32BitFloatAudioDecoder>() << floatBytes(floats, false) << floatResults;
    QTest::newRow("32-bit float big-endian")
        << make<Media::BigEndian32BitFloatAudioDecoder>() << floatBytes(floats, true) << floatResults;
    QTest::newRow("64-bit float little-endian") << make<Media::LittleEndian64BitFloatAudioDecoder>()
                                                << doubleBytes({1.5, -1.0, 0.5, std::nan(""), -0.25}) << floatResults;
}

void TestPcmDecoders::anchors()
{
    QFETCH(Factory, factory);
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<qint16>, expected);
    QCOMPARE(decodeMono(factory, bytes), expected);
}

void TestPcmDecoders::g711AgainstLibavcodec_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<int>("codec");
    QTest::newRow("a-law") << make<Media::ALawAudioDecoder>() << int(AV_CODEC_ID_PCM_ALAW);
    QTest::newRow("mu-law") << make<Media::MuLawAudioDecoder>() << int(AV_CODEC_ID_PCM_MULAW);
}

void TestPcmDecoders::g711AgainstLibavcodec()
{
    QFETCH(Factory, factory);
    QFETCH(int, codec);
    QByteArray allCodes;
    for (int code = 0; code < 256; ++code)
        allCodes.append(char(code));
    // The rate differs from the 48000 in decodeMono(), which does not matter because each code is
    // converted on its own.
    AvDecoder reference(AVCodecID(codec), 8000, 1);
    QVERIFY(reference.isOpen());
    const QVector<qint16> expected = reference.decode(allCodes);
    QCOMPARE(expected.size(), 256);
    const QVector<qint16> decoded = decodeMono(factory, allCodes);
    for (int code = 0; code < 256; ++code)
        QVERIFY2(decoded.at(code) == expected.at(code), qPrintable(QString("code %1").arg(code)));
}

void TestPcmDecoders::rawOutputIsStreamBytes_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QByteArray>("bytes");
    // The packets hold whole stereo sets, so nothing is left over: two sets of 2 bytes here, two
    // of 6 in the next row and one of 16 in the last.
    QTest::newRow("mu-law") << make<Media::MuLawAudioDecoder>() << QByteArray("\x01\x02\x03\x04", 4);
    QTest::newRow("24-bit big-endian") << make<Media::BigEndian24BitAudioDecoder>() << QByteArray("abcdefghijkl");
    QTest::newRow("64-bit float") << make<Media::LittleEndian64BitFloatAudioDecoder>() << doubleBytes({0.1, 0.2});
}

void TestPcmDecoders::rawOutputIsStreamBytes()
{
    QFETCH(Factory, factory);
    QFETCH(QByteArray, bytes);
    std::unique_ptr<Media::AudioDecoder> decoder(factory(48000, 2));
    decoder->initialize();
    QCOMPARE(decoder->decodeData(Packet(bytes).section()), bytes.size());
    QCOMPARE(drain(*decoder).raw, bytes);
}

// A stereo set of 16-bit samples takes 4 bytes, so a packet of 5 gives one set and leaves a 00.
// The next packet, 03 00 04, completes it to 00 03 00 04, which is samples 3 and 4. Losing the
// stray byte would shift everything that follows.
void TestPcmDecoders::strayBytesBeginNextSet()
{
    MessageCapture capture;
    Media::BigEndian16BitAudioDecoder decoder(48000, 2);
    decoder.initialize();
    // The stray byte counts as consumed, so the caller must not send it again.
    QCOMPARE(decoder.decodeData(Packet(QByteArray("\x00\x01\x00\x02\x00", 5)).section()), 5);
    QCOMPARE(capture.warnings(), QStringList {"UncompressedAudioDecoder: packet size 5 not a multiple of 4"});
    // Counts sets, not single samples: one set holds both channels.
    QCOMPARE(decoder.samplesAvailableCount(), 1);
    QCOMPARE(drain(decoder).samples, (QVector<qint16> {1, 2}));
    decoder.decodeData(Packet(QByteArray("\x03\x00\x04", 3)).section());
    QCOMPARE(drain(decoder).samples, (QVector<qint16> {3, 4}));
}

void TestPcmDecoders::shortfallLeavesBufferUntouched()
{
    MessageCapture capture;
    Media::LittleEndian16BitAudioDecoder decoder(48000, 1);
    decoder.initialize();
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes.append(char(i)).append('\0');
    decoder.decodeData(Packet(bytes).section());
    Media::OwnedInterleavedAudio out(decoder.outSpec(), 100);
    // The marker -5 cannot be mistaken for decoded audio, whose samples run from 0 to 39.
    for (int i = 0; i < 100; ++i)
        out.audioRef().setSample(i, 0, -5);
    decoder.takeSamples(out.audio(), Media::InterleavedAudio());
    QCOMPARE(capture.warnings(), QStringList {"RawAudioDecoder: too many samples requested"});
    // The 40 samples there are get delivered; only the places from index 40 on keep the marker.
    QCOMPARE(out.audio().getSample(39, 0), qint16(39));
    QCOMPARE(out.audio().getSample(40, 0), qint16(-5));
    QCOMPARE(out.audio().getSample(99, 0), qint16(-5));
    QCOMPARE(decoder.samplesAvailableCount(), 0);

    Media::MuLawAudioDecoder eightBit(48000, 1);
    eightBit.initialize();
    // 0x7F decodes to 0, so the marker at index 3, the first place without audio, stays
    // distinguishable.
    eightBit.decodeData(Packet(QByteArray(3, '\x7F')).section());
    Media::OwnedInterleavedAudio more(eightBit.outSpec(), 5);
    more.audioRef().setSample(3, 0, -5);
    eightBit.takeSamples(more.audio(), Media::InterleavedAudio());
    // The capture still holds the first decoder's warning, so this looks for one message and does
    // not compare the whole list.
    QVERIFY(capture.contains("EightBitAudioDecoder: too many samples requested"));
    QCOMPARE(more.audio().getSample(3, 0), qint16(-5));
}

void TestPcmDecoders::nothingBeforeInitialize()
{
    Media::LittleEndian24BitAudioDecoder decoder(48000, 2);
    // These 12 bytes are two whole sets, so the refusal comes from the missing initialize() and
    // not from the size.
    QCOMPARE(decoder.decodeData(Packet(QByteArray(12, 'x')).section()), 0);
    QCOMPARE(decoder.samplesAvailableCount(), 0);
    // The format is known from the constructor alone: 3 bytes for each of 2 channels make a set of
    // 6.
    QCOMPARE(decoder.outRawSpec(), Media::AudioSpec(Media::AudioPacking::le24(), 48000, 2));
    QCOMPARE(decoder.bytesInSampleSet(), 6);
}

void TestPcmDecoders::clearDropsPending()
{
    Media::ALawAudioDecoder decoder(8000, 1);
    decoder.initialize();
    decoder.decodeData(Packet(QByteArray(10, 'x')).section());
    // In mono A-law the 10 bytes are 10 complete sets, none of which may survive the call.
    decoder.clear();
    QCOMPARE(decoder.samplesAvailableCount(), 0);
}

QTEST_GUILESS_MAIN(TestPcmDecoders)
#include "tst_pcmdecoders.moc"
