/*
 * Tests two decoders of AES3 audio, one for eight-channel elements and one for 302M pairs. Helpers
 * build packets by hand or with libavcodec's encoder, the decoder under test takes them through
 * decodeData(), and drain() collects the pending samples for comparison. Expected values come from
 * hand-worked bit patterns or from libavcodec's own decoder. Each test makes its own decoder, so
 * they share no state and can run in any order.
 */
#include "media/decoders/Aes3EightChannelDecoder.h"
#include "media/decoders/Aes3_302mDecoder.h"

#include "AvDecoder.h"
#include "DecoderTestSupport.h"
#include "MessageCapture.h"

#include <QtEndian>
#include <QtTest>

#include <memory>

// QTest::addColumn() and QFETCH carry values as meta types, so the spec column in
// eightChannelWordBits_data() needs this.
Q_DECLARE_METATYPE(Media::AudioSpec)

namespace {

// One D-10 eight-channel element: header byte, sample count, flags, then 8 words a set.
QByteArray element(int sampleCount, const QVector<quint32> &words, int sets)
{
    // sampleCount goes into the header while sets decides how many words follow, so a test can
    // make the two disagree.
    QByteArray bytes(4, '\0');
    bytes[0] = char(0x55);
    qToLittleEndian<quint16>(quint16(sampleCount), bytes.data() + 1);
    bytes[3] = char(0xFF);
    for (int i = 0; i < sets * 8; ++i) {
        char word[4];
        // The given words repeat until every set is full, so one word fills all channels alike. An
        // empty list gives zero words.
        qToLittleEndian<quint32>(words.isEmpty() ? 0 : words.at(i % words.size()), word);
        bytes.append(word, 4);
    }
    return bytes;
}

// 302M pairs written bit by bit as the standard puts them: each sample least significant bit
// first, then four zero bits, bits filling each byte from its most significant end.
QByteArray pack302m(const QVector<quint32> &samples, int bits)
{
    QByteArray bytes;
    int bitCount = 0;
    auto putBit = [&](int bit) {
        // A zero byte is added whenever a new one is begun, so putBit() only has to set the one
        // bits, and a last byte that is partly used ends in zeros.
        if (bitCount % 8 == 0)
            bytes.append('\0');
        if (bit)
            bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) | (0x80 >> (bitCount % 8)));
        ++bitCount;
    };
    // A pair takes 2 * (bits + 4) bits: 5 bytes at 16 bits, 6 at 20 and 7 at 24. An odd number of
    // samples ends halfway through a byte.
    for (quint32 sample : samples) {
        for (int b = 0; b < bits; ++b)
            putBit((sample >> b) & 1);
        for (int b = 0; b < 4; ++b)
            putBit(0);
    }
    return bytes;
}

// libavcodec's 302M encoder: whole packets with their 4-byte header.
QList<QByteArray> encode302m(int channels, int bits, const QVector<qint32> &samples, int setsPerPacket)
{
    QList<QByteArray> packets;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_S302M);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = 48000;
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt = bits == 16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
    // 20-bit and 24-bit samples both travel as S32, so this field is what tells the encoder which
    // depth to write.
    context->bits_per_raw_sample = bits;
    // libavcodec marks its 302M encoder as experimental and will not open it at the default
    // compliance level.
    context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (avcodec_open2(context, codec, nullptr) != 0) {
        avcodec_free_context(&context);
        return packets;
    }
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    const int totalSets = samples.size() / channels;
    for (int first = 0; first < totalSets; first += setsPerPacket) {
        // The last packet is shorter when the sets do not divide evenly. Sample count, format and
        // layout must be set before av_frame_get_buffer(), which sizes the buffer from them, and
        // av_frame_unref() clears them at the end of each round.
        frame->nb_samples = qMin(setsPerPacket, totalSets - first);
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        for (int i = 0; i < frame->nb_samples * channels; ++i) {
            // The 32-bit format holds its sample in the top bits, so a 20-bit value moves up by 12
            // and a 24-bit one by 8. The shift is done unsigned because the value may be negative.
            const qint32 value = samples.at(first * channels + i);
            if (bits == 16)
                reinterpret_cast<qint16 *>(frame->data[0])[i] = qint16(value);
            else
                reinterpret_cast<qint32 *>(frame->data[0])[i] = qint32(quint32(value) << (32 - bits));
        }
        if (avcodec_send_frame(context, frame) == 0) {
            while (avcodec_receive_packet(context, packet) == 0) {
                packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
                av_packet_unref(packet);
            }
        }
        av_frame_unref(frame);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return packets;
}

// Reproducible samples over the whole signed range of the depth.
QVector<qint32> noise(int count, int bits)
{
    QVector<qint32> samples;
    // A fixed seed gives the same sequence on every run, and the unsigned arithmetic wraps at 32
    // bits. Shifting the signed state right keeps the top bits and the sign, so 16 bits gives
    // -32768 to 32767.
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        samples << (qint32(state) >> (32 - bits));
    }
    return samples;
}

} // namespace

class TestAes3Decoders : public QObject
{
    Q_OBJECT

private slots:
    void eightChannelSampleCount_data();
    void eightChannelSampleCount();
    void eightChannelWordBits_data();
    void eightChannelWordBits();
    void eightChannelFewerChannels();
    void eightChannelRefusesMoreThanEight_data();
    void eightChannelRefusesMoreThanEight();
    void eightChannelShortPacket();
    void clearDropsPendingSamples();
    void s302mAgainstLibavcodec_data();
    void s302mAgainstLibavcodec();
    void s302mByHand_data();
    void s302mByHand();
    void s302mLargerPacketIsDecoded();
    void s302mTakenInParts_data();
    void s302mTakenInParts();
    void s302mRefusesOddDepths();
    void s302mRefusesDataBeforeInitialising_data();
    void s302mRefusesDataBeforeInitialising();
};

void TestAes3Decoders::eightChannelSampleCount_data()
{
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<int>("expected");
    // The packet holds 1920 sets in every row, so a header that claims one more cannot be met and
    // the whole packet gives no samples.
    QTest::newRow("1920 fit") << 1920 << 1920;
    QTest::newRow("1921 one too many") << 1921 << 0;
    QTest::newRow("none") << 0 << 0;
}

void TestAes3Decoders::eightChannelSampleCount()
{
    QFETCH(int, sampleCount);
    QFETCH(int, expected);
    MessageCapture capture;
    Media::Aes3_16BitEightChannelDecoder decoder(48000, 8);
    QCOMPARE(decoder.initialize(), 2);
    const QByteArray packet = element(sampleCount, {0x00010000}, 1920);
    // 1920 is 0x0780, stored low byte first. The other rows compare the bytes with themselves.
    QCOMPARE(packet.mid(1, 2), sampleCount == 1920 ? QByteArray("\x80\x07") : packet.mid(1, 2));
    // The packet counts as consumed even when its sample count is refused, and a count of zero is
    // accepted without a warning.
    QCOMPARE(decoder.decodeData(Packet(packet).section()), packet.size());
    QCOMPARE(decoder.samplesAvailableCount(), expected);
    QCOMPARE(capture.warnings().contains("Aes3_16BitEightChannelDecoder: sample count looks too big for packet size"),
        expected == 0 && sampleCount > 0);
    const Drained drained = drain(decoder);
    QCOMPARE(drained.samples.size(), expected * 8);
    if (expected > 0)
        QCOMPARE(drained.samples.first(), qint16(0x10));
}

void TestAes3Decoders::eightChannelWordBits_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<Media::AudioSpec>("rawSpec");
    const Media::AudioSpec le16(Media::AudioPacking::le16(), 48000, 1);
    const Media::AudioSpec le24(Media::AudioPacking::le24(), 48000, 1);
    // The test's word is 0x76543210 and its audio lies in bits 4 to 27, which hold 0x654321. 16
    // bits keeps the top part, 0x6543. 20 bits keeps 0x65432 and stores it as 0x654320 in three
    // bytes, low byte first. 24 bits keeps it all.
    QTest::newRow("16-bit") << 16 << QByteArray("\x43\x65", 2) << le16;
    QTest::newRow("20-bit") << 20 << QByteArray("\x20\x43\x65", 3) << le24;
    QTest::newRow("24-bit") << 24 << QByteArray("\x21\x43\x65", 3) << le24;
}

void TestAes3Decoders::eightChannelWordBits()
{
    QFETCH(int, depth);
    QFETCH(QByteArray, raw);
    QFETCH(Media::AudioSpec, rawSpec);
    std::unique_ptr<Media::AudioDecoder> decoder;
    if (depth == 16)
        decoder.reset(new Media::Aes3_16BitEightChannelDecoder(48000, 1));
    else if (depth == 20)
        decoder.reset(new Media::Aes3_20BitEightChannelDecoder(48000, 1));
    else
        decoder.reset(new Media::Aes3_24BitEightChannelDecoder(48000, 1));
    decoder->initialize();
    // The raw form written must be the one reported, or raw buffers sized from it overflow.
    QCOMPARE(decoder->outRawSpec(), rawSpec);
    QByteArray packet = element(1, {}, 1);
    // Overwrites the first word after the 4-byte header. The decoder has one channel, so the seven
    // zero words behind it must not show up in the output.
    packet.replace(4, 4, QByteArray("\x10\x32\x54\x76", 4));
    decoder->decodeData(Packet(packet).section());
    const Drained drained = drain(*decoder);
    QCOMPARE(drained.samples, QVector<qint16> {0x6543});
    QCOMPARE(drained.raw, raw);
}

void TestAes3Decoders::eightChannelFewerChannels()
{
    Media::Aes3_24BitEightChannelDecoder decoder(48000, 4);
    decoder.initialize();
    QVector<quint32> words;
    // Shifting by 12 puts the number where the 16-bit output is taken from, so word i reads as
    // sample i + 1.
    for (int i = 0; i < 8; ++i)
        words << (quint32(i + 1) << 12);
    decoder.decodeData(Packet(element(2, words, 2)).section());
    // A set always spans eight words, so the second set starts again at 1. A decoder that stepped
    // by its own four channels would give 5, 6, 7, 8 there.
    QCOMPARE(drain(decoder).samples, (QVector<qint16> {1, 2, 3, 4, 1, 2, 3, 4}));
}

void TestAes3Decoders::eightChannelRefusesMoreThanEight_data()
{
    QTest::addColumn<int>("channels");
    QTest::newRow("nine") << 9;
    QTest::newRow("sixteen") << 16;
    QTest::newRow("none") << 0;
}

void TestAes3Decoders::eightChannelRefusesMoreThanEight()
{
    QFETCH(int, channels);
    MessageCapture capture;
    Media::Aes3_24BitEightChannelDecoder decoder(48000, channels);
    QCOMPARE(decoder.initialize(), 0);
    QVERIFY(capture.mentions("Aes3_24BitEightChannelDecoder: a set holds 8 channels"));
    // After a refused initialize() nothing is consumed, unlike a bad packet given to a working
    // decoder, which is consumed whole.
    QCOMPARE(decoder.decodeData(Packet(element(4, {}, 4)).section()), 0);
    QCOMPARE(decoder.samplesAvailableCount(), 0);
}

void TestAes3Decoders::eightChannelShortPacket()
{
    MessageCapture capture;
    Media::Aes3_20BitEightChannelDecoder decoder(48000, 8);
    decoder.initialize();
    // Three bytes cannot even hold the 4-byte header. They are still reported as consumed, so a
    // caller moves past them.
    QCOMPARE(decoder.decodeData(Packet(QByteArray(3, 'x')).section()), 3);
    QCOMPARE(capture.warnings(), QStringList {"Aes3_20BitEightChannelDecoder: incoming packet too small"});
    QCOMPARE(decoder.samplesAvailableCount(), 0);
}

void TestAes3Decoders::clearDropsPendingSamples()
{
    // Samples from before a seek must not play after it.
    Media::Aes3_16BitEightChannelDecoder eight(48000, 8);
    eight.initialize();
    eight.decodeData(Packet(element(10, {}, 10)).section());
    eight.clear();
    QCOMPARE(eight.samplesAvailableCount(), 0);

    Media::Aes3_302mDecoder pairs(48000, 2, 24);
    pairs.initialize();
    pairs.decodeData(Packet(pack302m({1, 2, 3, 4}, 24)).section());
    // Four samples over two channels make two sets. Checking them first shows that clear() had
    // something to drop.
    QCOMPARE(pairs.samplesAvailableCount(), 2);
    pairs.clear();
    QCOMPARE(pairs.samplesAvailableCount(), 0);
}

void TestAes3Decoders::s302mAgainstLibavcodec_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    for (int bits : {16, 20, 24}) {
        for (int channels : {2, 4, 6, 8})
            QTest::addRow("%d channels %d bits", channels, bits) << channels << bits;
    }
}

void TestAes3Decoders::s302mAgainstLibavcodec()
{
    QFETCH(int, channels);
    QFETCH(int, bits);
    const int sets = 1920 * 3;
    // Three packets of 1920 sets each, so state carried from one packet to the next is tested as
    // well.
    const QList<QByteArray> packets = encode302m(channels, bits, noise(sets * channels, bits), 1920);
    QCOMPARE(packets.size(), 3);

    AvDecoder reference(AV_CODEC_ID_S302M, 48000, channels);
    QVERIFY(reference.isOpen());
    Media::Aes3_302mDecoder decoder(48000, channels, unsigned(bits));
    QCOMPARE(decoder.initialize(), 2);
    // 20-bit output is stored in three bytes just as 24-bit is.
    const int bytesPerSample = bits == 16 ? 2 : 3;
    for (const QByteArray &packet : packets) {
        const QVector<qint16> expected = reference.decode(packet);
        QCOMPARE(expected.size(), 1920 * channels);
        // libavcodec's packets begin with a 4-byte header that its decoder expects, while the
        // decoder under test takes only the pairs behind it.
        const QByteArray payload = packet.mid(4);
        QCOMPARE(decoder.decodeData(Packet(payload).section()), payload.size());
        QCOMPARE(decoder.samplesAvailableCount(), 1920);
        // Draining in each round is what keeps the available count at 1920 rather than growing
        // with every packet.
        const Drained drained = drain(decoder);
        QCOMPARE(drained.samples, expected);
        QCOMPARE(drained.raw.size(), 1920 * channels * bytesPerSample);
        // The raw samples carry the output in their top two bytes.
        for (int i = 0; i < expected.size(); i += 97) {
            // A step of 97 leaves a remainder of 1 for each channel count used here, so the checks
            // move on one channel at a time and reach them all.
            const auto *sample = reinterpret_cast<const uchar *>(drained.raw.constData()) + i * bytesPerSample;
            QCOMPARE(qint16(sample[bytesPerSample - 2] | (sample[bytesPerSample - 1] << 8)), expected.at(i));
        }
    }
}

void TestAes3Decoders::s302mByHand_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QVector<qint16>>("expected");
    // Written out by hand so that pack302m() is not its own witness. Sample 1 has only its lowest
    // bit set, which is sent first and gives 0x80. Sample 8 starts at bit 20 and has its fourth
    // bit set, which is bit 23, the last of the third byte: 0x01.
    QTest::newRow("16-bit pair") << QByteArray("\x80\x00\x01\x00\x00", 5) << 16 << QVector<qint16> {1, 8};
    // The 16-bit output is the top of the sample: 0x7FFFF >> 4 is 0x7FFF, and 0x80000 >> 4 is
    // 0x8000, or -32768.
    QTest::newRow("20-bit largest") << pack302m({0x7FFFF, 0x80000}, 20) << 20 << QVector<qint16> {0x7FFF, -32768};
    QTest::newRow("24-bit") << pack302m({0x123456, 0xFEDCBA}, 24) << 24 << QVector<qint16> {0x1234, qint16(0xFEDC)};
    // A 16-bit pair needs five bytes, so the two left over cannot form another. They still count
    // as consumed.
    QTest::newRow("trailing bytes ignored")
        << pack302m({5, 6}, 16) + QByteArray("\x01\x02", 2) << 16 << QVector<qint16> {5, 6};
}

void TestAes3Decoders::s302mByHand()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, bits);
    QFETCH(QVector<qint16>, expected);
    Media::Aes3_302mDecoder decoder(48000, 2, unsigned(bits));
    decoder.initialize();
    QCOMPARE(decoder.decodeData(Packet(payload).section()), payload.size());
    QCOMPARE(drain(decoder).samples, expected);
}

void TestAes3Decoders::s302mTakenInParts_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QVector<qint16>>("expected");
    QTest::newRow("16-bit") << 16 << QVector<qint16> {1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("20-bit") << 20 << QVector<qint16> {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, 0x7FFF};
    QTest::newRow("24-bit") << 24 << QVector<qint16> {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, -1};
}

void TestAes3Decoders::s302mTakenInParts()
{
    // One channel, so that takes of an odd number of samples leave half a pair behind.
    QFETCH(int, bits);
    QFETCH(QVector<qint16>, expected);
    QVector<quint32> samples;
    for (qint16 value : expected)
        samples << ((quint32(quint16(value)) << (bits - 16)) | ((1u << (bits - 16)) - 1));
    Media::Aes3_302mDecoder decoder(48000, 1, unsigned(bits));
    decoder.initialize();
    const QByteArray first = pack302m(samples.mid(0, 4), bits);
    const QByteArray second = pack302m(samples.mid(4), bits);
    QVector<qint16> taken;
    const auto take = [&](int sets) {
        Media::OwnedInterleavedAudio out(decoder.outSpec(), sets);
        // An empty second argument asks for the 16-bit samples alone, without the raw form.
        decoder.takeSamples(out.audio(), Media::InterleavedAudio());
        for (int i = 0; i < sets; ++i)
            taken << out.audio().getSample(i, 0);
    };
    QCOMPARE(decoder.decodeData(Packet(first).section()), first.size());
    // The first packet holds two pairs, so three samples end inside the second one. The sample
    // left over plus four new ones makes the five expected below, and take(1) must return the old
    // one before take(4) reaches the new packet.
    take(3);
    QCOMPARE(decoder.decodeData(Packet(second).section()), second.size());
    QCOMPARE(decoder.samplesAvailableCount(), 5);
    take(1);
    take(4);
    QCOMPARE(decoder.samplesAvailableCount(), 0);
    QCOMPARE(taken, expected);
}

void TestAes3Decoders::s302mLargerPacketIsDecoded()
{
    // A later packet larger than the first must not silence the stream.
    Media::Aes3_302mDecoder decoder(48000, 2, 16);
    decoder.initialize();
    // These two samples are left pending on purpose: when the larger packet arrives they must be
    // kept and come out ahead of its samples.
    QCOMPARE(decoder.decodeData(Packet(pack302m({1, 2}, 16)).section()), 5);
    // Ten bytes of pairs and one spare make 11, more than twice the first packet's 5.
    const QByteArray larger = pack302m({3, 4, 5, 6}, 16) + QByteArray(1, '\0');
    QCOMPARE(decoder.decodeData(Packet(larger).section()), larger.size());
    QCOMPARE(drain(decoder).samples, (QVector<qint16> {1, 2, 3, 4, 5, 6}));
    QCOMPARE(decoder.decodeData(Packet(pack302m({7, 8}, 16)).section()), 5);
    QCOMPARE(drain(decoder).samples, (QVector<qint16> {7, 8}));
}

void TestAes3Decoders::s302mRefusesOddDepths()
{
    MessageCapture capture;
    // The depths decoded elsewhere in these tests are 16, 20 and 24, and 18 stands for any other.
    // Zero channels is refused in the same way.
    Media::Aes3_302mDecoder decoder(48000, 2, 18);
    QCOMPARE(decoder.initialize(), 0);
    QVERIFY(capture.mentions("Aes3_302mDecoder: cannot decode"));
    Media::Aes3_302mDecoder noChannels(48000, 0, 16);
    QCOMPARE(noChannels.initialize(), 0);
}

// Data before initialize() (or after it refused the stream) are not decoded: nothing is
// consumed, a warning says why, and no samples appear.
void TestAes3Decoders::s302mRefusesDataBeforeInitialising_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("initialise");
    QTest::newRow("16 bits, never initialised") << 16 << false;
    QTest::newRow("24 bits, never initialised") << 24 << false;
    QTest::newRow("odd depth, refused") << 18 << true;
}

void TestAes3Decoders::s302mRefusesDataBeforeInitialising()
{
    QFETCH(int, bits);
    QFETCH(bool, initialise);
    Media::Aes3_302mDecoder decoder(48000, 2, unsigned(bits));
    MessageCapture capture;
    if (initialise)
        QCOMPARE(decoder.initialize(), 0);
    // The row with the odd depth gets 16-bit data, which makes no difference because the payload
    // must not be read.
    const QByteArray payload = pack302m({1, 2, 3, 4}, bits == 24 ? 24 : 16);
    QCOMPARE(decoder.decodeData(Packet(payload).section()), 0);
    QVERIFY(capture.mentions("Aes3_302mDecoder::decodeData: the decoder is not initialised"));
    QCOMPARE(decoder.samplesAvailableCount(), 0);
}

QTEST_GUILESS_MAIN(TestAes3Decoders)
#include "tst_aes3decoders.moc"
