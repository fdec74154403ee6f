/*
 * Checks the AAC, MPEG and WMA audio decoders in two ways. Real decoders run over files encoded
 * once at the start, and their PCM is set beside ffmpeg's own decoding of the same files. The same
 * classes over a ScriptedAudioKit show what they ask of the kit and how they act when it refuses.
 * With decodeAll, packets pass through initialize, then initializeWithData while the decoder
 * answers 1, then decodeData, and samples are taken after every packet call. Scripted tests call
 * these steps themselves, each with its own kit declared before the decoder, because the decoder
 * still calls the kit while being destroyed.
 */
#include "media/mainconcept/MainConceptAacAudioDecoder.h"
#include "media/mainconcept/MainConceptMpegAudioDecoder.h"
#include "media/mainconcept/MainConceptWmaAudioDecoder.h"

#include "AudioTestMedia.h"
#include "MessageCapture.h"
#include "ScriptedAudioKit.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace Media;
using AudioTestMedia::decodeAll;
using AudioTestMedia::readPackets;
using AudioTestMedia::reference;

namespace {

// Selects the decoder class and, in the tests, what differs by codec: the answer of initialize,
// the records sent to the kit and the length of a frame.
enum Kind { Aac, Mpeg, Wma };

// A decoder of the kind over a scripted kit (none when null).
template<typename Decoder>
class Scripted : public Decoder
{
public:
    // The base class is constructed before m_kit is set, and a virtual call from its constructor
    // would not reach the override below. The scheme therefore relies on the kit being opened
    // later, by initialize.
    template<typename... Arguments>
    Scripted(ScriptedAudioKit *kit, Arguments... arguments)
        : Decoder(arguments...)
        , m_kit(kit)
    {
    }

protected:
    // Hands out the record inside the kit, whose privateCell points back to the kit, so the kit
    // must stay at its address while the decoder uses it. A null kit plays the part of a stream
    // that cannot be opened.
    CodecKit::bufstream *openInAudioStream() override { return m_kit ? &m_kit->record : nullptr; }

private:
    // Not owned. It must outlive the decoder, whose destruction still calls the record's done and
    // free entries.
    ScriptedAudioKit *m_kit;
};

// Any codec context will do where the scripted kit stands in.
const AVCodecContext *someContext()
{
    // Made on the first call and shared by every scripted WMA decoder for the rest of the run. Its
    // codec_id is what records() finds again as WmaVersion2 in the stream block.
    static AVCodecContext *context = [] {
        AVCodecContext *made = avcodec_alloc_context3(nullptr);
        made->codec_id = AV_CODEC_ID_WMAV2;
        return made;
    }();
    return context;
}

// Builds a decoder whose kit answers as the test sets it. The rate and channels are what the
// decoder is told to expect; the kit's own header stays at 48000 Hz and 2 channels unless the test
// changes it.
std::unique_ptr<MainConceptAudioDecoder> scripted(Kind kind, ScriptedAudioKit *kit, int rate = 48000, int channels = 2)
{
    switch (kind) {
    case Aac:
        return std::make_unique<Scripted<MainConceptAacAudioDecoder>>(kit, rate, channels);
    case Mpeg:
        return std::make_unique<Scripted<MainConceptMpegAudioDecoder>>(kit, rate, channels);
    default:
        return std::make_unique<Scripted<MainConceptWmaAudioDecoder>>(kit, rate, channels, someContext());
    }
}

// Builds the decoder over its real kit. WMA also needs the codec context that was read with the
// packets; the other two are made from the rate and channels alone.
std::unique_ptr<MainConceptAudioDecoder> real(Kind kind, const AudioTestMedia::Packets &packets, int rate, int channels)
{
    switch (kind) {
    case Aac:
        return std::make_unique<MainConceptAacAudioDecoder>(rate, channels);
    case Mpeg:
        return std::make_unique<MainConceptMpegAudioDecoder>(rate, channels);
    default:
        return std::make_unique<MainConceptWmaAudioDecoder>(rate, channels, packets.context);
    }
}

// The section refers to the caller's bytes without copying them, so the array must be neither
// resized nor destroyed while the section is in use. The block reference goes into the caller's
// holder so that it is still there after this function returns. Calling data() on the non-const
// array first detaches it from any shared copy.
Mem::ConstSection sectionOf(QByteArray &bytes, Mem::BlockRef &holder)
{
    holder = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    return holder.constSection();
}

// Reads four bytes with no check of the length, so a test compares the record's size before
// reading its fields. The offset need not be aligned.
int32_t int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// As int32At, but eight bytes: the offset must leave that many before the end of the array.
int64_t int64At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint64>(bytes.constData() + offset);
}

} // namespace

// Lets Kind be stored in a QVariant, which addColumn and QFETCH need. It has to stand at global
// scope, after the enum and before the first use in a data function.
Q_DECLARE_METATYPE(Kind)

class TestMainConceptAudioDecoders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void againstFfmpeg_data();
    void againstFfmpeg();
    void headerDecidesTheOutput();
    void firstPacketIsKept();
    void adtsOfAnotherFormIsConverted();
    void wmaNeedsItsCodecContext();
    void records_data();
    void records();
    void frameIntoTheFifo();
    void failuresStayFinal_data();
    void failuresStayFinal();
    void wmaIgnoresTheParseInitAnswer();
    void clearKeepsTheKitGoing();
    void emptyPacketIsNoHeader();
    void truncatedAndCorruptedFrames_data();
    void truncatedAndCorruptedFrames();

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Deleted with its contents when the test object goes, so the encoded files last for all the
    // test functions.
    QTemporaryDir m_dir;
};

// Qt Test runs this once before the other functions and runs none of them if it fails, so they can
// rely on every file being there.
void TestMainConceptAudioDecoders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    using AudioTestMedia::make;
    using AudioTestMedia::tones;
    QVERIFY(make(tones(2, 0.5), {"-c:a", "mp2", "-b:a", "192k", "-f", "mp2"}, file("stereo.mp2")));
    QVERIFY(make(tones(2, 0.5), {"-c:a", "mp2", "-b:a", "128k", "-f", "mpeg"}, file("stereo.mpg")));
    QVERIFY(make(tones(1, 0.5), {"-c:a", "libmp3lame", "-ar", "44100", "-b:a", "96k"}, file("mono.mp3")));
    // 22050 Hz lies below the lowest MPEG-1 rate of 32 kHz, so this file holds MPEG-2 layer 3
    // frames.
    QVERIFY(make(tones(2, 0.5), {"-c:a", "libmp3lame", "-ar", "22050", "-b:a", "48k"}, file("low.mp3")));
    QVERIFY(make(tones(2, 0.5), {"-c:a", "aac", "-b:a", "128k"}, file("stereo.aac")));
    QVERIFY(make(tones(6, 0.5), {"-c:a", "aac", "-b:a", "256k"}, file("surround.aac")));
    // Encoded with the same options as stereo.aac. The container makes the difference: MP4 stores
    // the frames without the ADTS header that the .aac file puts before each one.
    QVERIFY(make(tones(2, 0.5), {"-c:a", "aac", "-b:a", "128k"}, file("stereo.mp4")));
    QVERIFY(make(tones(1, 0.5), {"-c:a", "aac", "-ar", "44100", "-b:a", "64k"}, file("mono.m4a")));
    QVERIFY(make(tones(2, 0.5), {"-c:a", "wmav2", "-b:a", "128k"}, file("stereo.wma")));
    QVERIFY(make(tones(1, 0.5), {"-c:a", "wmav1", "-ar", "44100", "-b:a", "64k"}, file("mono.wma")));
}

void TestMainConceptAudioDecoders::againstFfmpeg_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    // Sample sets, not bytes, that ffmpeg's output has at its end beyond the decoder's. For the
    // stereo WMA file 2048 sets are 2048 * 2 bytes * 2 channels = 8192 bytes.
    QTest::addColumn<int>("heldBack");

    QTest::newRow("MP2") << Mpeg << "stereo.mp2" << 0;
    QTest::newRow("MP2 in a program stream") << Mpeg << "stereo.mpg" << 0;
    QTest::newRow("MP3 mono") << Mpeg << "mono.mp3" << 0;
    QTest::newRow("MPEG-2 layer 3") << Mpeg << "low.mp3" << 0;
    QTest::newRow("AAC in ADTS") << Aac << "stereo.aac" << 0;
    QTest::newRow("AAC 5.1 in ADTS") << Aac << "surround.aac" << 0;
    QTest::newRow("raw AAC from MP4") << Aac << "stereo.mp4" << 0;
    QTest::newRow("raw AAC mono from MP4") << Aac << "mono.m4a" << 0;
    // libavcodec's WMA decoders skip their first frame's delay themselves, and keep the last
    // frame until told that the stream has ended, which an audio decoder never is.
    QTest::newRow("WMA v2 in ASF") << Wma << "stereo.wma" << 2048;
    QTest::newRow("WMA v1 in ASF") << Wma << "mono.wma" << 2048;
}

void TestMainConceptAudioDecoders::againstFfmpeg()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(int, heldBack);

    const auto packets = readPackets(file(name));
    QVERIFY(!packets->packets.isEmpty());
    auto decoder = real(kind, *packets, packets->sampleRate, packets->channels);
    const AudioTestMedia::Decoded decoded = decodeAll(*decoder, packets->packets);
    // 2 means ready. The MPEG decoder gets there from 1 through its first packet, which decodeAll
    // hands to initializeWithData.
    QCOMPARE(decoded.initialized, 2);
    QCOMPARE(decoder->outSpec(), AudioSpec(AudioPacking::le16(), packets->sampleRate, packets->channels));
    QCOMPARE(decoder->outRawSpec(), decoder->outSpec());
    const QByteArray expected = reference(file(name), "s16le", {}, kind == Wma);
    QVERIFY(!expected.isEmpty());
    // The exact length is checked first, since the comparison after it looks only at as many bytes
    // of the reference as were decoded and would also hold for output that stops too early.
    QCOMPARE(decoded.out.size(), expected.size() - heldBack * 2 * packets->channels);
    QVERIFY(decoded.out == expected.left(decoded.out.size()));
    QCOMPARE(decoded.packetsRefused, 0);
}

// An MPEG audio stream of 44.1 kHz mono in a decoder made for 48 kHz stereo: the output is
// what the stream holds.
void TestMainConceptAudioDecoders::headerDecidesTheOutput()
{
    const auto packets = readPackets(file("mono.mp3"));
    MessageCapture capture;
    MainConceptMpegAudioDecoder decoder(48000, 2);
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, packets->packets);
    QCOMPARE(decoded.initialized, 2);
    QVERIFY(capture.mentions("MainConceptAudioDecoder: audio spec found in header doesn't match the expected spec: "
                             "found:"));
    // The specification is read after decoding because the header replaces the one given to the
    // constructor. takeAll asks for it anew at each call, so its buffers already have the mono
    // form when the first samples come.
    QCOMPARE(decoder.outSpec(), AudioSpec(AudioPacking::le16(), 44100, 1));
    QCOMPARE(decoder.sampleRate(), 44100);
    QCOMPARE(decoder.channelsInStream(), 1);
    QVERIFY(decoded.out == reference(file("mono.mp3"), "s16le"));
}

// The packet that supplies the header is decoded as well: its whole frame of 1152 sample sets is
// waiting after initializeWithData, before any call of decodeData. Dropping it would shift all
// later output by one frame.
void TestMainConceptAudioDecoders::firstPacketIsKept()
{
    const auto packets = readPackets(file("stereo.mp2"));
    MainConceptMpegAudioDecoder decoder(48000, 2);
    QCOMPARE(decoder.initialize(), 1);
    QByteArray first = packets->packets.first();
    Mem::BlockRef holder;
    int used = 0;
    QCOMPARE(decoder.initializeWithData(sectionOf(first, holder), used), 2);
    QCOMPARE(used, first.size());
    QCOMPARE(decoder.samplesAvailableCount(), 1152);
    // 4000 sample sets of 2 channels at 2 bytes each, room for three whole frames of 4608 bytes.
    // With 6 channels records() expects 48000, the same number of sets.
    QCOMPARE(decoder.outputBufferSize(), 16000);
}

// ADTS frames say what they hold; the output stays what the decoder was made for.
void TestMainConceptAudioDecoders::adtsOfAnotherFormIsConverted()
{
    const auto packets = readPackets(file("stereo.aac"));
    MainConceptAacAudioDecoder decoder(48000, 1);
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, packets->packets);
    QCOMPARE(decoder.outSpec(), AudioSpec(AudioPacking::le16(), 48000, 1));
    // Each packet gives 1024 sample sets of one 16-bit channel, 2048 bytes. Stereo samples passed
    // on unconverted would give 4096, so the length shows that the mix to mono took place.
    QCOMPARE(decoded.out.size(), packets->packets.size() * 1024 * 2);
}

void TestMainConceptAudioDecoders::wmaNeedsItsCodecContext()
{
    MessageCapture capture;
    MainConceptWmaAudioDecoder decoder(44100, 2, nullptr);
    // The missing context is reported by initialize, not by the constructor. State 2 is final, so
    // the packet given afterwards is refused with 0 bytes used.
    QCOMPARE(decoder.initialize(), 0);
    QCOMPARE(decoder.state(), 2);
    QVERIFY(capture.mentions("MainConceptWmaAudioDecoder: the stream has no codec context"));
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    QCOMPARE(decoder.decodeData(sectionOf(packet, holder)), 0);
}

void TestMainConceptAudioDecoders::records_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("AAC") << Aac;
    QTest::newRow("MPEG audio") << Mpeg;
    QTest::newRow("WMA") << Wma;
}

// What each decoder hands its kit when it starts.
void TestMainConceptAudioDecoders::records()
{
    QFETCH(Kind, kind);

    ScriptedAudioKit kit;
    // 44100 and 6 differ from the defaults of 48000 and 2, so finding them in the records shows
    // that they come from the constructor's arguments.
    auto decoder = scripted(kind, &kit, 44100, 6);
    QCOMPARE(decoder->initialize(), kind == Mpeg ? 1 : 2);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    // The output space is requested only once a packet comes, and so is the AAC frame parser, so
    // the records cannot be read before this call. For MPEG audio, still at 1 here, decodeData
    // also does the header parsing.
    decoder->decodeData(sectionOf(packet, holder));
    const QByteArray init = kit.infos.value(CodecKit::AuxParseInit);
    const QByteArray parser = kit.infos.value(CodecKit::AuxInitFrameParser);
    QCOMPARE(kit.infos.value(CodecKit::AuxParseFrames).size(), 16);
    if (kind == Aac) {
        // A null array stands both for a request that never came and for one sent without a
        // record. AAC does send this request, as the "AAC parse init" row of the failures shows,
        // but with no record.
        QVERIFY(init.isNull());
        QCOMPARE(parser.size(), 128);
        QCOMPARE(int32At(parser, 0), 2);
        QCOMPARE(int32At(parser, 4), 1);
        QCOMPARE(int32At(parser, 8), 44100);
        QCOMPARE(int32At(parser, 12), 6);
        QCOMPARE(int32At(parser, 68), 2);
        QCOMPARE(int32At(parser, 72), 1);
        // Beyond the six fields checked above, the record is filled with 0xFF, which reads as -1
        // in a 32-bit field. Bytes 68 to 75 are skipped because two of those fields lie there.
        for (int i = 16; i < 128; ++i) {
            if (i < 68 || i >= 76)
                QCOMPARE(quint8(parser.at(i)), quint8(0xFF));
        }
        QCOMPARE(decoder->outputBufferSize(), 48000);
    } else if (kind == Mpeg) {
        QCOMPARE(init, QByteArray(72, '\0'));
        QVERIFY(parser.isNull());
        QCOMPARE(kit.count(CodecKit::AuxParseAudioHeader), 1);
        QCOMPARE(kit.count(CodecKit::AuxAudioHeader), 1);
    } else {
        // The 64-bit fields start on multiples of 8, so a 32-bit field before one is followed by
        // four bytes of padding. Those at 4, 28 and 44 are not looked at.
        QCOMPARE(init.size(), 4120);
        QCOMPARE(quint32(int32At(init, 0)), 0x20162u);
        QCOMPARE(int64At(init, 8), 44100);
        QCOMPARE(int64At(init, 16), 6003);
        QCOMPARE(quint32(int32At(init, 24)), 0x1008B6u);
        QCOMPARE(int64At(init, 32), 3);
        QCOMPARE(int32At(init, 40), 96);
        QCOMPARE(int64At(init, 48), 0);
        QCOMPARE(int32At(init, 1040), 1);
        // The stream block of the codec context.
        QCOMPARE(int32At(init, 1048), int32_t(CodecKit::WmaVersion2));
        QVERIFY(parser.isNull());
    }
}

// A stereo frame of 1,024 sample sets fills 4,096 of the 16,000 bytes.
void TestMainConceptAudioDecoders::frameIntoTheFifo()
{
    ScriptedAudioKit kit;
    // The scripted kit writes this at every copy, whatever the packet holds, so the packet's bytes
    // do not matter.
    kit.pcm = QByteArray(4096, '\x11');
    kit.state = CodecKit::PARSE_DONE_FLAG;
    auto decoder = scripted(Aac, &kit);
    QCOMPARE(decoder->outputBufferSize(), 16000);
    QCOMPARE(decoder->initialize(), 2);
    QByteArray packet(300, 'x');
    Mem::BlockRef holder;
    QCOMPARE(decoder->decodeData(sectionOf(packet, holder)), 300);
    QCOMPARE(decoder->samplesAvailableCount(), 1024);
    OwnedInterleavedAudio out(decoder->outSpec(), 1000);
    OwnedInterleavedAudio raw(decoder->outSpec(), 1000);
    // Filled beforehand with a value the kit never writes, so that the check below can tell that
    // takeSamples left the raw buffer alone. 1000 of the 1024 sets are taken, 4000 bytes, and 24
    // sets stay in the FIFO.
    raw.audio().data().fillWithChar('\x22');
    decoder->takeSamples(out.audio(), raw.audio());
    QCOMPARE(decoder->samplesAvailableCount(), 24);
    QVERIFY(out.audio().data().copyToByteArray() == QByteArray(4000, '\x11'));
    QVERIFY(raw.audio().data().copyToByteArray() == QByteArray(4000, '\x22'));
    // A remainder short of a sample set is left out.
    kit.pcm = QByteArray(4099, '\x11');
    // 4099 bytes are 1024 sets of 4 bytes and 3 over. If those 3 entered the FIFO, every later
    // sample would be out of step. The packet still counts as used up.
    QCOMPARE(decoder->decodeData(sectionOf(packet, holder)), 300);
    QCOMPARE(decoder->samplesAvailableCount(), 24 + 1024);
}

// Each row makes one step fail. refused is the request the kit answers with an error, 0 for none,
// and takes is how many bytes a copy accepts, -1 for all. initialized tells how far the decoder
// gets first: 0 fails in initialize, 1 while waiting for the header, 2 with the first packet after
// a complete start.
void TestMainConceptAudioDecoders::failuresStayFinal_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("noKit");
    QTest::addColumn<uint32_t>("refused");
    QTest::addColumn<int>("takes");
    QTest::addColumn<int>("initialized");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("warning");

    const QString prefix = "MainConceptAudioDecoder: ";
    QTest::newRow("no kit") << Aac << true << 0u << -1 << 0 << 0 << prefix + "failed to open stream";
    QTest::newRow("AAC parse init") << Aac << false << uint32_t(CodecKit::AuxParseInit) << -1 << 0 << 0
                                    << prefix + "PARSE_INIT failed";
    QTest::newRow("MPEG parse init") << Mpeg << false << uint32_t(CodecKit::AuxParseInit) << -1 << 0 << 0
                                     << prefix + "PARSE_INIT failed";
    QTest::newRow("AAC frame parser") << Aac << false << uint32_t(CodecKit::AuxInitFrameParser) << -1 << 2 << 0
                                      << prefix + "initFrameParser failed";
    QTest::newRow("WMA output space") << Wma << false << uint32_t(CodecKit::AuxParseFrames) << -1 << 2 << 0
                                      << prefix + "PARSE_FRAMES failed";
    QTest::newRow("MPEG header parsing") << Mpeg << false << uint32_t(CodecKit::AuxParseAudioHeader) << -1 << 1 << 0
                                         << prefix + "PARSE_AUD_HDR failed";
    // This row and the next give the same warning but differ in the bytes used. Here the kit takes
    // nothing, so 0. There it takes all 100 before the header turns out to be missing, and a
    // packet the kit has taken counts as used even though decoding ends.
    QTest::newRow("MPEG takes nothing") << Mpeg << false << 0u << 0 << 1 << 0 << prefix + "didn't get header";
    QTest::newRow("MPEG without header") << Mpeg << false << uint32_t(CodecKit::AuxAudioHeader) << -1 << 1 << 100
                                         << prefix + "didn't get header";
    QTest::newRow("MPEG frame parser") << Mpeg << false << uint32_t(CodecKit::AuxInitFrameParser) << -1 << 1 << 100
                                       << prefix + "initFrameParser failed";
    QTest::newRow("MPEG output space") << Mpeg << false << uint32_t(CodecKit::AuxParseFrames) << -1 << 1 << 100
                                       << prefix + "PARSE_FRAMES failed";
}

// Every kit failure is logged and ends decoding: later packets are not given to the kit and
// the FIFO keeps what it had.
void TestMainConceptAudioDecoders::failuresStayFinal()
{
    QFETCH(Kind, kind);
    QFETCH(bool, noKit);
    QFETCH(uint32_t, refused);
    QFETCH(int, takes);
    QFETCH(int, initialized);
    QFETCH(int, used);
    QFETCH(QString, warning);

    ScriptedAudioKit kit;
    if (refused)
        kit.statuses.insert(refused, 3);
    kit.takes = takes;
    MessageCapture capture;
    auto decoder = scripted(kind, noKit ? nullptr : &kit);
    QCOMPARE(decoder->initialize(), initialized);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    // After a failed initialize there is nothing more to provoke, so the packet is given just
    // once, in the check further down.
    if (initialized)
        QCOMPARE(decoder->decodeData(sectionOf(packet, holder)), used);
    QCOMPARE(decoder->state(), 2);
    // Comparing the whole list also shows that the failure is logged once and that no other
    // warning comes with it.
    QCOMPARE(capture.warnings(), QStringList {warning});
    // The counts are noted and the kit is then made to answer well again. A decoder that tried
    // once more would now get further and raise them, so unchanged counts show that the kit is not
    // asked at all.
    const int requests = kit.requests.size();
    const int copies = kit.copies;
    kit.statuses.clear();
    kit.takes = -1;
    QCOMPARE(decoder->decodeData(sectionOf(packet, holder)), 0);
    QCOMPARE(kit.requests.size(), requests);
    QCOMPARE(kit.copies, copies);
    QCOMPARE(decoder->samplesAvailableCount(), 0);
}

// The same refusal ends the AAC and MPEG decoders in initialize with 0. The WMA decoder goes on
// and reports that it is ready.
void TestMainConceptAudioDecoders::wmaIgnoresTheParseInitAnswer()
{
    ScriptedAudioKit kit;
    kit.statuses.insert(CodecKit::AuxParseInit, 5);
    auto decoder = scripted(Wma, &kit);
    QCOMPARE(decoder->initialize(), 2);
}

// Clearing empties the FIFO and leaves the kit as it was: the next packet goes on decoding.
void TestMainConceptAudioDecoders::clearKeepsTheKitGoing()
{
    ScriptedAudioKit kit;
    // 400 bytes are 100 stereo sample sets of 4 bytes.
    kit.pcm = QByteArray(400, '\1');
    kit.state = CodecKit::PARSE_DONE_FLAG;
    auto decoder = scripted(Aac, &kit);
    QCOMPARE(decoder->initialize(), 2);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    QCOMPARE(decoder->decodeData(sectionOf(packet, holder)), 100);
    QCOMPARE(decoder->samplesAvailableCount(), 100);
    const int requests = kit.requests.size();
    decoder->clear();
    QCOMPARE(decoder->samplesAvailableCount(), 0);
    QCOMPARE(kit.requests.size(), requests);
    QCOMPARE(decoder->decodeData(sectionOf(packet, holder)), 100);
    QCOMPARE(decoder->samplesAvailableCount(), 100);
    // One request each over both packets: the frame parser and the output space are set up with
    // the first packet and not again after clear. The kit keeps the pointer to the output record
    // from that one request, so the record has to stay where it is.
    QCOMPARE(kit.count(CodecKit::AuxInitFrameParser), 1);
    QCOMPARE(kit.count(CodecKit::AuxParseFrames), 1);
    // Destroyed by hand while the kit still exists, so that its closing calls can be examined.
    // doneAbort starts at -2, so 0 proves that done was called, and called without abort.
    decoder.reset();
    QCOMPARE(kit.doneAbort, 0);
    QVERIFY(kit.freed);
}

// Nothing to read is not a failure: the state stays 0 instead of the final 2 and the kit is not
// touched, so a later packet can still bring the header.
void TestMainConceptAudioDecoders::emptyPacketIsNoHeader()
{
    ScriptedAudioKit kit;
    auto decoder = scripted(Mpeg, &kit);
    QCOMPARE(decoder->initialize(), 1);
    QCOMPARE(decoder->decodeData(Mem::ConstSection()), 0);
    QCOMPARE(decoder->state(), 0);
    QCOMPARE(kit.copies, 0);
}

void TestMainConceptAudioDecoders::truncatedAndCorruptedFrames_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("damage");
    // Whole frames by which the output is shorter than ffmpeg's. -1 leaves the number open, and
    // then the output just must not be longer than the reference.
    QTest::addColumn<int>("lostFrames");

    QTest::newRow("MP2 cut short") << Mpeg << "stereo.mp2"
                                   << "cut" << 1;
    QTest::newRow("MP2 damaged") << Mpeg << "stereo.mp2"
                                 << "damage" << 0;
    QTest::newRow("MP2 garbage") << Mpeg << "stereo.mp2"
                                 << "garbage" << 0;
    QTest::newRow("ADTS cut short") << Aac << "stereo.aac"
                                    << "cut" << 1;
    QTest::newRow("ADTS garbage") << Aac << "stereo.aac"
                                  << "garbage" << 0;
    QTest::newRow("raw AAC damaged") << Aac << "stereo.mp4"
                                     << "damage" << -1;
    QTest::newRow("WMA cut short") << Wma << "stereo.wma"
                                   << "cut" << -1;
}

// Damaged data costs at most the frames it hits; what comes before it is as ffmpeg decodes it.
void TestMainConceptAudioDecoders::truncatedAndCorruptedFrames()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, damage);
    QFETCH(int, lostFrames);

    const auto packets = readPackets(file(name));
    // A copy, so the changes below leave the packets that were read as they are.
    QList<QByteArray> damaged = packets->packets;
    if (damage == "cut") {
        damaged.last().chop(damaged.last().size() / 2);
    } else if (damage == "damage") {
        // Every fifth byte is changed, starting at byte 8. In an MP2 packet that spares the 4-byte
        // header, so the frame keeps its form and its place in the output, and the row expects no
        // loss of length.
        for (int i = 8; i < damaged[5].size(); i += 5)
            damaged[5][i] = char(damaged[5][i] ^ 0x6B);
    } else {
        // The length 10 is given because the literal contains a zero byte, at which the array
        // would otherwise end. The first 12 bits are set like an ADTS sync word, so the packet
        // begins like a frame. It is put in after four good packets and must add nothing to the
        // output.
        damaged.insert(4, QByteArray("\xff\xf1\x00garbage", 10) + QByteArray(200, '\x7f'));
    }
    MessageCapture capture;
    auto decoder = real(kind, *packets, packets->sampleRate, packets->channels);
    const AudioTestMedia::Decoded decoded = decodeAll(*decoder, damaged);
    QCOMPARE(decoded.initialized, 2);
    const QByteArray expected = reference(file(name), "s16le", {}, kind == Wma);
    const int frameSets = kind == Mpeg ? 1152 : (kind == Aac ? 1024 : 2048);
    const int frameBytes = frameSets * 2 * packets->channels;
    // For the MP2 file cut short, one frame is 1152 * 2 * 2 = 4608 bytes, so the output must be
    // exactly that much shorter than the reference.
    if (lostFrames >= 0)
        QCOMPARE(decoded.out.size(), expected.size() - lostFrames * frameBytes);
    else
        QVERIFY(decoded.out.size() <= expected.size());
    // Packets with index 0 to 3 are untouched in every row but the cut ones, where the last packet
    // is hit, so the first two frames must match exactly. Later samples are not compared, because
    // AAC and WMA overlap neighbouring frames and damage can spread.
    QVERIFY(decoded.out.left(2 * frameBytes) == expected.left(2 * frameBytes));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included at the end
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMainConceptAudioDecoders)
#include "tst_mainconceptaudiodecoders.moc"
