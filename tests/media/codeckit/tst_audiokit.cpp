/*
 * Runs four audio decoder kits through their common bufstream interface and compares the PCM they
 * write with what ffmpeg decodes. A kit is created with a callback record, set up by auxInfo
 * requests, fed through copyBytes and then released; start and runThrough cover the middle of that
 * path. The kit keeps the address of the output record given with AuxParseFrames, so that same
 * record is refilled before a call and holds the written size after it. The encoded media files in
 * a temporary folder are the only state the tests share. Further tests hold the kits to refusing
 * bad settings, unknown requests and streams that cannot be described.
 */
#include "media/codeckit/AudioKit.h"

#include "AudioPackets.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace Media::CodecKit;

namespace {

// In create and start the default branch stands for Ddp, so a kit added here needs a case of its
// own in both.
enum Kit { Aac, Mpeg, Wma, Ddp };

// A callback record that keeps the messages it is given.
struct Messages
{
    CallbackRecord record;
    QStringList errors;
    QStringList warnings;

    Messages()
    {
        // The context points back at this object, so a Messages has to stay at its address while a
        // kit may report through it; a copy would still send its messages to the original.
        record.context = this;
        record.errorMessage = error;
        record.warningMessage = warning;
    }

    // Expands the printf arguments into at most 511 bytes and a terminating zero; vsnprintf cuts
    // longer messages short. The va_list is used up here, and the function that started it also
    // ends it.
    static QString text(const char *format, va_list arguments)
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        return QString::fromUtf8(text);
    }
    static void error(void *context, const char *format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        static_cast<Messages *>(context)->errors << text(format, arguments);
        va_end(arguments);
    }
    static void warning(void *context, const char *format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        static_cast<Messages *>(context)->warnings << text(format, arguments);
        va_end(arguments);
    }
};

// The frame parser record as the AAC decoder fills it.
AacFrameParser aacParser(int sampleRate, int channels)
{
    AacFrameParser parser;
    // Every byte is set first, so a field not assigned below reaches the kit as all ones, not as
    // an accidental zero.
    std::memset(&parser, 0xFF, sizeof parser);
    parser.objectType = 2;
    parser.detectAdts = 1;
    parser.sampleRate = sampleRate;
    parser.channels = channels;
    parser.bytesPerSample = 2;
    parser.interleaved = 1;
    return parser;
}

// Returns null when there is no callback record. Otherwise the caller owns the kit and gives it
// back through release.
bufstream *create(Kit kit, const CallbackRecord *callbacks)
{
    switch (kit) {
    case Aac:
        return createDecoderAAC(callbacks, 0, nullptr);
    case Mpeg:
        return createDecoderMpegAudio(callbacks, 0, nullptr);
    case Wma:
        return open_WMAin_Audio_stream_ex(callbacks, 0, nullptr);
    default:
        return createDecoderDDP(callbacks, 0, nullptr);
    }
}

// Zero means that the kit accepted the request, any other value that it refused. Left at their
// defaults, info and size send a request without a record, which some requests accept and
// AuxParseFrames refuses.
uint32_t request(bufstream *kit, uint32_t id, void *info = nullptr, uint32_t size = 0)
{
    return kit->auxInfo(kit, 0, id, info, size);
}

// The kit pointer is not to be used after free, so done comes first, and a header obtained from
// the kit has to be read before this call.
void release(bufstream *kit)
{
    kit->done(kit, 0);
    kit->free(kit);
}

// The kit writes to one of these records long after start has returned, so a Started must neither
// move nor end before its kit is released. Ddp uses ddpOutput, the other three use output.
struct Started
{
    bufstream *kit = nullptr;
    AudioOutput output;
    DdpOutput ddpOutput;
};

// Starts a kit as its decoder does, for 16-bit output.
bool start(Kit kind, Started &s, const CallbackRecord *callbacks, const AudioTestMedia::Packets &packets)
{
    s.kit = create(kind, callbacks);
    if (!s.kit)
        return false;
    // The requests are chained with &&, so the first refusal ends the setup. Each chain closes
    // with AuxParseFrames, which hands over the output record.
    switch (kind) {
    case Aac: {
        // This record ends with the block, unlike s.output, which is needed for every later
        // copyBytes.
        AacFrameParser parser = aacParser(packets.sampleRate, packets.channels);
        return request(s.kit, AuxParseInit) == 0 && request(s.kit, AuxInitFrameParser, &parser, sizeof parser) == 0
            && request(s.kit, AuxParseFrames, &s.output, sizeof s.output) == 0;
    }
    case Mpeg: {
        MpegAudioSettings settings;
        return request(s.kit, AuxParseInit, &settings, sizeof settings) == 0 && request(s.kit, AuxParseAudioHeader) == 0
            && request(s.kit, AuxInitFrameParser) == 0
            && request(s.kit, AuxParseFrames, &s.output, sizeof s.output) == 0;
    }
    case Wma: {
        // WMA packets do not describe their own stream, so the parameters come from the codec
        // context and go in with AuxParseInit.
        auto parameters = std::make_unique<WmaParameters>();
        describeWmaStream(packets.context, parameters.get());
        return request(s.kit, AuxParseInit, parameters.get(), sizeof *parameters) == 0
            && request(s.kit, AuxInitFrameParser) == 0
            && request(s.kit, AuxParseFrames, &s.output, sizeof s.output) == 0;
    }
    default:
        return request(s.kit, AuxParseAudioHeader) == 0
            && request(s.kit, AuxParseFrames, &s.ddpOutput, sizeof s.ddpOutput) == 0;
    }
}

constexpr char Canary = '\x5C';

// Feeds every packet into an output space of the size, gathering what the kit writes; false
// when the kit writes past the space or stops taking bytes without writing.
bool runThrough(Kit kind, Started &s, const QList<QByteArray> &packets, int space, QByteArray *pcm)
{
    // The last 64 bytes lie past the space the kit is told about: with a space of 1000 the buffer
    // has 1064 bytes, and bytes 1000 to 1063 must still be Canary after each call.
    QByteArray buffer(space + 64, Canary);
    for (const QByteArray &packet : packets) {
        QByteArray rest = packet;
        while (!rest.isEmpty()) {
            uint8_t *bytes = reinterpret_cast<uint8_t *>(buffer.data());
            // The kit replaces the size with the number of bytes written, so both records are set
            // again for each call; otherwise the next call would take the last result for its
            // space.
            s.output = AudioOutput {bytes, uint32_t(space), 0};
            s.ddpOutput = DdpOutput {bytes, uint64_t(space)};
            const uint32_t taken
                = s.kit->copyBytes(s.kit, reinterpret_cast<uint8_t *>(rest.data()), uint32_t(rest.size()));
            const uint32_t state = request(s.kit, kind == Ddp ? AuxCleanParseState : AuxParseState);
            const size_t written = kind == Ddp ? size_t(s.ddpOutput.size) : size_t(s.output.size);
            if (written > size_t(space) || buffer.mid(space) != QByteArray(64, Canary))
                return false;
            // Samples from the other three kits count only when the parse state has
            // PARSE_DONE_FLAG. Ddp is asked by another request and is exempt from this check.
            if (written > 0 && !(state & PARSE_DONE_FLAG) && kind != Ddp)
                return false;
            *pcm += buffer.left(int(written));
            // If a kit claims more bytes than it wrote, the surplus is now Canary and not samples
            // of the previous pass, so the comparison with ffmpeg's output can find it.
            buffer.fill(Canary);
            // Taking nothing is fine while samples still come out, as with a frame larger than the
            // space. With neither, the loop would offer the same bytes forever.
            if (taken == 0 && written == 0)
                return false;
            rest = rest.mid(int(taken));
        }
    }
    return true;
}

} // namespace

// Lets the enum travel through QTest columns and QFETCH. The macro belongs at global scope, hence
// its place after the unnamed namespace.
Q_DECLARE_METATYPE(Kit)

class TestAudioKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputNeverPastItsSpace_data();
    void outputNeverPastItsSpace();
    void ddpSettingsAreChecked_data();
    void ddpSettingsAreChecked();
    void ddpHeaderAndProductionInformation();
    void noRecordNoDecoder();
    void unknownRequestsAreRefused_data();
    void unknownRequestsAreRefused();
    void rawAacThatCannotBeDescribed();
    void wmaWithoutItsStream();
    void endOfDataTakesNothing();

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // The folder and the encoded files in it are removed with the test object.
    QTemporaryDir m_dir;
};

// Qt Test runs this slot first and skips the others if it fails, so they can rely on the four
// files. The room type and mixing level given to the AC-3 encoder are read back in
// ddpHeaderAndProductionInformation.
void TestAudioKit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    using AudioTestMedia::make;
    using AudioTestMedia::tones;
    QVERIFY(make(tones(6, 0.3), {"-c:a", "ac3", "-room_type", "1", "-mixing_level", "100"}, file("surround.ac3")));
    QVERIFY(make(tones(2, 0.3), {"-c:a", "mp2", "-f", "mp2"}, file("stereo.mp2")));
    QVERIFY(make(tones(2, 0.3), {"-c:a", "aac"}, file("stereo.aac")));
    QVERIFY(make(tones(2, 0.5), {"-c:a", "wmav2", "-b:a", "128k"}, file("stereo.wma")));
}

void TestAudioKit::outputNeverPastItsSpace_data()
{
    QTest::addColumn<Kit>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("space");

    // The sizes lie on both sides of a decoded frame. An AC-3 frame of 1536 samples in six 16-bit
    // channels has 18432 bytes and fits whole only into 20000; a stereo AAC frame of 1024 samples
    // has 4096 bytes and fills the middle size exactly.
    for (int space : {1000, 4096, 20000}) {
        QTest::addRow("AC-3 into %d bytes", space) << Ddp << "surround.ac3" << space;
        QTest::addRow("MP2 into %d bytes", space) << Mpeg << "stereo.mp2" << space;
        QTest::addRow("AAC into %d bytes", space) << Aac << "stereo.aac" << space;
        QTest::addRow("WMA into %d bytes", space) << Wma << "stereo.wma" << space;
    }
}

// However small the space, the kit writes into it only, in whole sample sets, and what it
// writes over the copies is what ffmpeg decodes.
void TestAudioKit::outputNeverPastItsSpace()
{
    QFETCH(Kit, kind);
    QFETCH(QString, name);
    QFETCH(int, space);

    const auto packets = AudioTestMedia::readPackets(file(name));
    QVERIFY(!packets->packets.isEmpty());
    Messages messages;
    Started s;
    QVERIFY(start(kind, s, &messages.record, *packets));
    QByteArray pcm;
    const bool ran = runThrough(kind, s, packets->packets, space, &pcm);
    // Released before the result is checked, because a failing QVERIFY returns at once.
    release(s.kit);
    QVERIFY(ran);
    const QByteArray expected = AudioTestMedia::reference(file(name), "s16le", {}, kind == Wma);
    QVERIFY(pcm.size() > 0);
    // The kit is not told that the data has ended and may hold back its last samples, so pcm is
    // compared with the start of the reference only. An empty pcm would match too, which the check
    // above rules out.
    QVERIFY(pcm.size() <= expected.size());
    // A set is one 16-bit sample for each channel. With six channels it has 12 bytes, so 1000
    // bytes hold 83 sets and 4 bytes that must stay unused.
    QCOMPARE(pcm.size() % (2 * packets->channels), 0);
    QVERIFY(pcm == expected.left(pcm.size()));
    QVERIFY(messages.errors.isEmpty());
}

void TestAudioKit::ddpSettingsAreChecked_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");

    // The order is tied to the switch in ddpSettingsAreChecked: Word is case 0, Repeats is case
    // 11, and Decorrelator, 12, takes the default branch.
    enum { Word, Mode, Lfe, Channels, Compression, Stereo, DualMono, Low, High, Scale, Conceal, Repeats, Decorrelator };
    QTest::newRow("word size 2") << int(Word) << 2 << true;
    QTest::newRow("word size 3") << int(Word) << 3 << false;
    QTest::newRow("output mode 27") << int(Mode) << 27 << true;
    QTest::newRow("output mode 28") << int(Mode) << 28 << false;
    QTest::newRow("output mode -3") << int(Mode) << -3 << false;
    QTest::newRow("LFE 2") << int(Lfe) << 2 << false;
    QTest::newRow("8 channels") << int(Channels) << 8 << true;
    QTest::newRow("9 channels") << int(Channels) << 9 << false;
    QTest::newRow("compression 4") << int(Compression) << 4 << false;
    QTest::newRow("stereo mode 3") << int(Stereo) << 3 << false;
    QTest::newRow("dual mono mode 3") << int(DualMono) << 3 << true;
    QTest::newRow("dual mono mode 4") << int(DualMono) << 4 << false;
    QTest::newRow("low scale 100") << int(Low) << 100 << true;
    QTest::newRow("low scale 101") << int(Low) << 101 << false;
    QTest::newRow("high scale -2") << int(High) << -2 << false;
    QTest::newRow("scale factor 7") << int(Scale) << 7 << true;
    QTest::newRow("scale factor -2") << int(Scale) << -2 << false;
    QTest::newRow("concealment 2") << int(Conceal) << 2 << false;
    QTest::newRow("block repeats -2") << int(Repeats) << -2 << false;
    QTest::newRow("decorrelator 3") << int(Decorrelator) << 3 << false;
}

// Changes one field of the default settings, offers the record to the kit and reads it back. An
// accepted record must return byte for byte, while a refused one must leave the defaults in force
// and cause one error message.
void TestAudioKit::ddpSettingsAreChecked()
{
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(bool, accepted);

    Messages messages;
    bufstream *kit = createDecoderDDP(&messages.record, 0, nullptr);
    QVERIFY(kit);
    DdpSettings settings;
    // Gives padding a known value, since the whole record is compared as bytes below.
    std::memset(static_cast<void *>(&settings), 0x77, sizeof settings);
    QCOMPARE(request(kit, AuxGetDdpSettings, &settings, sizeof settings), 0u);
    const QByteArray defaults(reinterpret_cast<const char *>(&settings), int(sizeof settings));
    QCOMPARE(int(settings.outputWordSize), 0);
    QCOMPARE(int(settings.errorConceal), 1);
    switch (field) {
    case 0:
        settings.outputWordSize = int8_t(value);
        break;
    case 1:
        settings.outputMode = value;
        break;
    case 2:
        settings.outputLfe = value;
        break;
    case 3:
        settings.outputChannels = uint8_t(value);
        break;
    case 4:
        settings.compressionMode = value;
        break;
    case 5:
        settings.stereoOutputMode = uint8_t(value);
        break;
    case 6:
        settings.dualMonoMode = uint8_t(value);
        break;
    case 7:
        settings.dynamicRangeScaleLow = value;
        break;
    case 8:
        settings.dynamicRangeScaleHigh = value;
        break;
    case 9:
        settings.pcmScaleFactor = value;
        break;
    case 10:
        settings.errorConceal = uint8_t(value);
        break;
    case 11:
        settings.errorConcealBlockRepeats = int8_t(value);
        break;
    default:
        settings.decorrelatorMode = value;
        break;
    }
    const QByteArray asked(reinterpret_cast<const char *>(&settings), int(sizeof settings));
    QCOMPARE(request(kit, AuxSetDdpSettings, &settings, sizeof settings) == 0, accepted);
    // The record still holds the offered value here, so after a refusal the kit has to write the
    // old one over it: for word size 3 the field goes from 0 to 3 and back to 0.
    QCOMPARE(request(kit, AuxGetDdpSettings, &settings, sizeof settings), 0u);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&settings), int(sizeof settings)), accepted ? asked : defaults);
    QCOMPARE(messages.errors.size(), accepted ? 0 : 1);
    // A good record with a wrong size is refused too. This comes after the error count, so a
    // message about it cannot disturb that.
    QVERIFY(request(kit, AuxSetDdpSettings, &settings, 100) != 0);
    release(kit);
}

void TestAudioKit::ddpHeaderAndProductionInformation()
{
    const auto packets = AudioTestMedia::readPackets(file("surround.ac3"));
    Messages messages;
    Started s;
    QVERIFY(start(Ddp, s, &messages.record, *packets));
    DdpProductionInfo info;
    // Production information comes with a decoded frame, so the request is refused until one has
    // gone through.
    QVERIFY(request(s.kit, AuxProductionInfo, &info, sizeof info) != 0);
    // The request fills in a pointer, which is why the size passed is that of a pointer. It is
    // fetched before the first frame and read after it.
    const DdpHeader *header = nullptr;
    QCOMPARE(request(s.kit, AuxAudioHeader, &header, sizeof header), 0u);
    QVERIFY(header);
    QByteArray pcm;
    QVERIFY(runThrough(Ddp, s, packets->packets.mid(0, 1), 100000, &pcm));
    QCOMPARE(pcm.size(), 1536 * 6 * 2);
    QCOMPARE(request(s.kit, AuxProductionInfo, &info, sizeof info), 0u);
    QCOMPARE(int(info.productionInfoExists), 1);
    QCOMPARE(int(info.roomType), 1);
    // AC-3 stores the mixing level as an offset from 80 dB, so the 100 given to the encoder reads
    // as 20.
    QCOMPARE(int(info.mixingLevel), 20);
    QCOMPARE(int(info.sourceSampleRateCode), -1);
    const QList<int> fields {header->bitstreamId, header->sampleRateCode, header->channelMode, header->lfe,
        header->sampleRate, header->sampleSize, header->bytesPerSample, header->channels, header->samplesInFrame,
        header->bytesInFrame, header->bitRate};
    // The values agree with one another: 448000 bits per second over 1536 samples at 48000 Hz make
    // 14336 bits, a frame of 1792 bytes.
    QCOMPARE(fields, (QList<int> {8, 0, 7, 1, 48000, 16, 2, 6, 1536, packets->packets.first().size(), 448000}));
    release(s.kit);
}

void TestAudioKit::noRecordNoDecoder()
{
    for (Kit kind : {Aac, Mpeg, Wma, Ddp})
        QVERIFY(!create(kind, nullptr));
}

void TestAudioKit::unknownRequestsAreRefused_data()
{
    QTest::addColumn<Kit>("kind");
    QTest::newRow("AAC") << Aac;
    QTest::newRow("MPEG audio") << Mpeg;
    QTest::newRow("WMA") << Wma;
    QTest::newRow("Dolby") << Ddp;
}

// Requests the kit does not know, and known ones without their record, are refused.
void TestAudioKit::unknownRequestsAreRefused()
{
    QFETCH(Kit, kind);
    Messages messages;
    bufstream *kit = create(kind, &messages.record);
    QVERIFY(kit);
    QVERIFY(request(kit, 0x12345) != 0);
    QVERIFY(request(kit, AuxParseFrames) != 0);
    // The Dolby kit gives out its header pointer before any frame is decoded, so only the other
    // kits have to refuse here.
    if (kind != Ddp) {
        const AudioHeader *header = nullptr;
        // No header is read yet.
        QVERIFY(request(kit, AuxAudioHeader, &header, sizeof header) != 0);
        QVERIFY(!header);
    }
    release(kit);
}

// The record with 7 channels is accepted, but no samples come of it. The kit still takes all 200
// bytes of each call, writes nothing, and reports the error once for the three calls.
void TestAudioKit::rawAacThatCannotBeDescribed()
{
    Messages messages;
    bufstream *kit = createDecoderAAC(&messages.record, 0, nullptr);
    AacFrameParser parser = aacParser(48000, 7);
    QCOMPARE(request(kit, AuxInitFrameParser, &parser, sizeof parser), 0u);
    AudioOutput output;
    QByteArray buffer(1000, '\0');
    QCOMPARE(request(kit, AuxParseFrames, &output, sizeof output), 0u);
    // Bytes of 0x21 hold no ADTS sync word, which begins with 0xFF, so the parser record is all
    // that describes this stream.
    QByteArray frame(200, '\x21');
    for (int i = 0; i < 3; ++i) {
        output = AudioOutput {reinterpret_cast<uint8_t *>(buffer.data()), 1000, 0};
        QCOMPARE(kit->copyBytes(kit, reinterpret_cast<uint8_t *>(frame.data()), 200), 200u);
        QCOMPARE(output.size, 0u);
    }
    QCOMPARE(messages.errors.size(), 1);
    parser.bytesPerSample = 4;
    QVERIFY(request(kit, AuxInitFrameParser, &parser, sizeof parser) != 0);
    QVERIFY(request(kit, AuxInitFrameParser) != 0);
    release(kit);
}

void TestAudioKit::wmaWithoutItsStream()
{
    Messages messages;
    bufstream *kit = open_WMAin_Audio_stream_ex(&messages.record, 0, nullptr);
    auto parameters = std::make_unique<WmaParameters>();
    QVERIFY(!describeWmaStream(nullptr, parameters.get()));
    QVERIFY(request(kit, AuxParseInit, parameters.get(), sizeof *parameters) != 0);
    QVERIFY(request(kit, AuxInitFrameParser) != 0);
    // Both requests fail for want of a stream, yet they leave one error between them.
    QCOMPARE(messages.errors.size(), 1);
    AVCodecContext *context = avcodec_alloc_context3(nullptr);
    context->codec_id = AV_CODEC_ID_MP3;
    QVERIFY(!describeWmaStream(context, parameters.get()));
    context->codec_id = AV_CODEC_ID_WMAV2;
    context->extradata_size = 4000;
    // Taken from av_mallocz because avcodec_free_context releases the extradata along with the
    // context; libavcodec expects the padding behind it.
    context->extradata = static_cast<uint8_t *>(av_mallocz(4000 + AV_INPUT_BUFFER_PADDING_SIZE));
    QVERIFY(!describeWmaStream(context, parameters.get()));
    QCOMPARE(parameters->codec, int32_t(WmaNone));
    avcodec_free_context(&context);
    release(kit);
}

void TestAudioKit::endOfDataTakesNothing()
{
    // These kits do not go through start: the first copyBytes meets a kit without any setup, the
    // second one with an output record only. A null pointer with size 0 must give 0 both times.
    for (Kit kind : {Aac, Mpeg, Wma, Ddp}) {
        Messages messages;
        bufstream *kit = create(kind, &messages.record);
        QCOMPARE(kit->copyBytes(kit, nullptr, 0), 0u);
        // With an output space, the size the user set is replaced by what was written: nothing.
        QByteArray space(64, Canary);
        AudioOutput output {reinterpret_cast<uint8_t *>(space.data()), uint32_t(space.size()), 0};
        DdpOutput ddpOutput {reinterpret_cast<uint8_t *>(space.data()), uint64_t(space.size())};
        if (kind == Ddp)
            QCOMPARE(request(kit, AuxParseFrames, &ddpOutput, sizeof ddpOutput), 0u);
        else
            QCOMPARE(request(kit, AuxParseFrames, &output, sizeof output), 0u);
        QCOMPARE(kit->copyBytes(kit, nullptr, 0), 0u);
        QCOMPARE(kind == Ddp ? quint64(ddpOutput.size) : quint64(output.size), quint64(0));
        QCOMPARE(space, QByteArray(64, Canary));
        release(kit);
    }
}

QTEST_GUILESS_MAIN(TestAudioKit)
#include "tst_audiokit.moc"
