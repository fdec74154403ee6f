/*
 * Drives the general reader from opening through reading and seeking to its audio-only mode, using
 * a scripted container and a scripted decoder. Each video packet carries a tag that the decoder
 * writes into the picture it puts out, and audio is a ramp of known values, so a test can tell
 * exactly which packet and which sample set reached a frame. Container, decoder and data streams
 * log the calls made to them, which lets tests check how a result was reached as well as the
 * result. The decoder script and the makers are shared by all tests and are reset by init(); a
 * test must change the script before the decoder is made.
 */
#include "media/readers/GeneralReader.h"

#include "media/pictures/OwnedPicture.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/FrameStream.h"
#include "media/readers/GeneralAudioFrameStream.h"
#include "media/readers/UncompressedAudioStream.h"
#include "util/core/QormError.h"

#include "FakeContainer.h"
#include "FakeDecoders.h"
#include "MessageCapture.h"

#include <QtTest>

#include <algorithm>
#include <climits>

#include <memory>

using Media::FrameFormat;
using Media::VideoEncoding;

// QTest tables keep their cells as QVariant, which needs these types declared.
Q_DECLARE_METATYPE(Maybe<Media::AspectRatio>)
Q_DECLARE_METATYPE(Media::AudioEncoding)
Q_DECLARE_METATYPE(Media::VideoEncoding::Type)

namespace {

// What the test decoder does; the maker copies it into every decoder it makes.
struct DecoderScript
{
    // 2 means ready, 1 asks for set-up packets, and failingOpenings() uses 0 for a refusal.
    int initializeResult = 2;
    // The decoder throws as it starts, as one whose picture cannot be laid out does.
    bool initializeThrows = false;
    // Packets of set-up data wanted before the decoder is ready.
    int initPacketsWanted = 0;
    // The set-up packets are decoded as any others.
    bool decodesInitializationData = false;
    // Pictures come out this many packets after their packet; each flush releases one.
    int delay = 0;
    // Packets the decoder drops (a dropped frame, no picture) or fails on, by tag.
    QSet<int> droppedTags;
    // A failing packet ends the decode call with DecodeFailed, while a dropped one succeeds and
    // adds to the count of dropped frames.
    QSet<int> failTags;
    // Packets tagged with their display frame, stored out of that order: pictures come out in
    // tag order. After a seek, packets tagged below the first one decoded are the leading
    // pictures of its open GOP: dropped without a word, or put out as copies of that first one.
    bool reorder = false;
    bool putsOutLeading = false;
    // With the type unknown the reader must settle the frame type of raw essence itself; see
    // rawEssencePictures().
    Media::FrameType frameType = Media::FrameTypeUnknown;
    // Tells the reader what the decoder delivers. Left empty, it stands for a decoder that does
    // not say; rawEssenceSizing() covers both cases.
    VideoEncoding outputEncoding;
    Media::StreamMetadata metadata;
    bool acceptsPreferredSize = false;
};

// Every packet's first byte tags it; the decoder writes the tag of the packet it decodes into
// the first byte of its one picture buffer, reused frame after frame as a real decoder's is.
class TaggedDecoder : public Media::VideoDecoder
{
public:
    // The script is copied, so changing the shared one later has no effect on a decoder already
    // made. preferences() relies on this to give its second decoder another answer.
    TaggedDecoder(const VideoEncoding &encoding, const DecoderScript &script)
        : Media::VideoDecoder(encoding)
        , m_script(script)
    {
        setDecoderOutputEncoding(script.outputEncoding);
    }

    // A throw comes before anything else. A wish for set-up packets turns "ready" into 1, but does
    // not cover up a scripted refusal: with initializeResult 0 the answer stays 0 however many
    // packets are wanted.
    int initialize() override
    {
        if (m_script.initializeThrows)
            Exceptions::throwError(QStringLiteral("TaggedDecoder: cannot lay out the picture"), __LINE__, "test");
        if (m_script.initializeResult == 2 && m_script.initPacketsWanted > 0)
            return 1;
        return m_script.initializeResult;
    }
    // Logs the packet, and decodes it as well when the script says so. The result of take() is not
    // returned: a picture that becomes ready stays in the decoder and is handed out by the first
    // frame() call after opening.
    int initializeWithData(Mem::ConstSection data, int &) override
    {
        initPackets << tag(data);
        if (m_script.decodesInitializationData)
            take(tag(data));
        return initPackets.size() >= m_script.initPacketsWanted ? 2 : 1;
    }
    bool decodesInitializationData() const override { return m_script.decodesInitializationData; }
    // The tag is logged in "fed" before the outcome is decided, so the log also holds packets that
    // fail or are dropped. Set-up packets go to "initPackets" instead, which lets tests tell
    // priming from decoding.
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override
    {
        const int packet = tag(data);
        fed << packet;
        if (m_script.failTags.contains(packet)) {
            bytesUsed = 0;
            return DecodeFailed;
        }
        if (m_script.droppedTags.contains(packet)) {
            // The whole packet counts as used whatever bytesUsed says.
            bytesUsed = 0;
            ++framesDropped;
            return DecodeUsedWhole;
        }
        bytesUsed = data.size();
        return take(packet);
    }
    // Queues the packet's picture and releases the front one once more than "delay" pictures wait.
    // With a delay of 1, packet 0 gives DecodeTaken; packet 1 makes the queue {0, 1}, so picture 0
    // becomes ready and 1 keeps waiting.
    int take(int packet)
    {
        if (!m_script.reorder) {
            m_queue << packet;
        } else {
            // The first packet after a start or a seek sets the limit below which tags count as
            // leading pictures.
            if (m_firstTag < 0)
                m_firstTag = packet;
            if (packet >= m_firstTag || m_script.putsOutLeading) {
                // With first tag 4, packet 3 is either skipped or queued as another 4. The sorted
                // insertion gives display order: packets 0, 2, 1 with a delay of 1 come out as 0,
                // then 1, while 2 waits.
                const int shown = qMax(packet, m_firstTag);
                m_queue.insert(std::lower_bound(m_queue.begin(), m_queue.end(), shown), shown);
            }
        }
        // A ready picture is not replaced. It stays until frame() takes it, and later pictures
        // wait in the queue.
        if (m_ready < 0 && m_queue.size() > m_script.delay)
            m_ready = m_queue.takeFirst();
        return m_ready >= 0 ? DecodeFrameReady : DecodeTaken;
    }
    // Moves at most one picture from the queue, and none while one is still ready. It returns true
    // even with an empty queue, so haveFrame() is what tells the caller that nothing is left.
    bool flush() override
    {
        if (m_ready < 0 && !m_queue.isEmpty())
            m_ready = m_queue.takeFirst();
        return true;
    }
    bool haveFrame() const override { return m_ready >= 0; }
    // Hands out the ready picture once and then forgets it. All pictures share one buffer, so a
    // picture kept past the next call shows the later tag.
    Media::Picture frame() override
    {
        if (m_ready < 0)
            return Media::Picture();
        // The buffer is laid out at the first picture, in the size the encoding states, and kept
        // for the decoder's lifetime.
        if (m_buffer.picture().isNull())
            m_buffer = Media::OwnedPicture(FrameFormat::PackingUYVY422, FrameFormat::DominanceProgressive,
                FrameFormat::PhysicalDominanceUndefined, encoding().geometry(), Media::ColorTable());
        m_buffer.picture().yPlane().line(0).quint8Ptr()[0] = quint8(m_ready);
        m_ready = -1;
        return m_buffer.picture();
    }
    // Drops the waiting and the ready pictures, as they belong to the place left behind, and
    // forgets the first tag so that the next packet sets it anew. The logs are kept, so a test
    // sees packets from before and after the seek in one list.
    void notifySeeked() override
    {
        ++seekNotices;
        m_queue.clear();
        m_ready = -1;
        m_firstTag = -1;
    }
    bool putsOutLeadingPictures() const override { return m_script.putsOutLeading; }
    Media::FrameType frameType(Mem::ConstSection) const override { return m_script.frameType; }
    // The flags depend on the packet, so a test can tell whose flags were attached: packet 1 gives
    // 0x101.
    Media::HeaderFlags headerFlags(Mem::ConstSection packet) const override { return 0x100 + tag(packet); }
    Media::StreamMetadata streamMetadata() const override { return m_script.metadata; }
    bool setPreferredSize(Media::DecimationFactor) override { return m_script.acceptsPreferredSize; }

    // Empty data has the tag -1, which no packet byte can give.
    static int tag(Mem::ConstSection data) { return data.size() > 0 ? data.constQuint8Ptr()[0] : -1; }

    QList<int> initPackets;
    // Tags of the packets passed to decodeSomeData(), in order, over all seeks.
    QList<int> fed;
    int seekNotices = 0;

private:
    DecoderScript m_script;
    QList<int> m_queue;
    // Tag of the picture the next frame() call returns; -1 when there is none.
    int m_ready = -1;
    // Tag of the first packet since the last seek, used in reorder mode; -1 until one arrives.
    int m_firstTag = -1;
    Media::OwnedPicture m_buffer;
};

// Read at the moment a decoder is made, not when the makers are registered. Tests may therefore
// change it after init(), up to the point where the reader makes its decoder.
DecoderScript script;
// Points at the newest decoder and does not own it. Tests look at it while the clip it was made
// for is still alive.
TaggedDecoder *lastDecoder = nullptr;
int decodersMade = 0;

// Puts the tagged decoder into each video row, so the choice of row plays no part here. For audio
// just the 16-bit little-endian row gets a maker; a test that needs other audio encodings decoded
// has to fill their rows itself.
void registerMakers()
{
    Media::DecoderSelection::clear();
    for (int row = 0; row < Media::DecoderSelection::VideoRowCount; ++row) {
        Media::DecoderSelection::setVideoMaker(Media::DecoderSelection::VideoRow(row),
            [](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
                ++decodersMade;
                lastDecoder = new TaggedDecoder(request.encoding, script);
                return lastDecoder;
            });
    }
    Media::DecoderSelection::setAudioMaker(Media::DecoderSelection::Pcm16LittleEndianRow,
        [](const Media::AudioDecoderRequest &request) -> Media::AudioDecoder * {
            return new Fakes::FakeAudioDecoder(request.sampleRate, request.channelCount);
        });
}

// Counts how often it is read and returns empty data, as the tests ask just whether and from which
// stream data is fetched.
class FakeDataStream : public Media::DataStream
{
public:
    int frameCount() override { return 0; }
    int pos() override { return 0; }
    Media::Data getData() override
    {
        ++reads;
        return Media::Data();
    }
    int reads = 0;
};

// The shared fake container with what these tests script on top: GOP starts that may be
// unknown, a variable rate, a stated aspect ratio, data streams, and a log of the seeks.
class ScriptedContainer : public Fakes::FakeContainer
{
public:
    // An empty list means that each frame starts its own GOP. Otherwise the list must be in
    // ascending order, as the last start not after the frame wins: {0, 8, 16} gives 8 for frame
    // 10. With {4, 12}, frame 1 has no start, and the empty answer marks an incomplete GOP.
    Maybe<int> gopStartToDecode(int frame) const override
    {
        if (gopStarts.isEmpty())
            return frame;
        Maybe<int> start;
        for (int candidate : gopStarts) {
            if (candidate <= frame)
                start = candidate;
        }
        return start;
    }
    // Logged before it is carried out, so a seek that fails is in the list too.
    bool seek(int frame) override
    {
        seeks << frame;
        return Fakes::FakeContainer::seek(frame);
    }
    // With {3: 4}, the pictures decoded from GOP start 3 are first shown at frame 4; a start
    // without an entry is shown at itself.
    int firstShownFrame(int gopStart) override { return shownFrom.value(gopStart, gopStart); }
    // The position is logged in sample sets, even when the seek is then refused.
    bool seekAudio(long long sampleSet) override
    {
        audioSeeks << sampleSet;
        if (!audioSeekable)
            return false;
        // Audio in packets of audioPacketSize sample sets moves to the packet holding the set.
        return audioPacketSize <= 0 || Fakes::FakeContainer::seekAudio(sampleSet / audioPacketSize);
    }
    // Keeps what was forwarded and answers as scripted, so a test can check the value and the
    // returned answer separately.
    bool setExternalReader(void *reader) override
    {
        externalReader = reader;
        return forwardAnswer;
    }
    bool setPreferredVideoQuality(Media::Quality quality) override
    {
        preferredQuality = quality;
        return forwardAnswer;
    }
    bool vfr() const override { return variableRate; }
    Media::FrameRate avgFrameRate() override { return averageRate; }
    Maybe<Media::AspectRatio> displayAspectRatio() const override { return aspectRatio; }
    Media::Timecode startTimecode() const override { return timecode; }
    Media::AudioEncoding audioEncoding() const override { return audio; }
    int dataStreamCount() const override { return int(m_dataStreams.size()); }
    // An index out of range gives null instead of reading past the vector.
    Media::DataStream *dataStream(int index) override
    {
        return index >= 0 && index < dataStreamCount() ? m_dataStreams[size_t(index)].get() : nullptr;
    }
    // True tells the reader that the container now delivers another picture size, for which it
    // makes a new decoder.
    bool setPreferredVideoSize(Media::DecimationFactor) override { return sizeChanges; }
    // The container owns the stream. The returned pointer stays valid when more are added, because
    // the vector moves the owning pointers and not the streams.
    FakeDataStream *addDataStream()
    {
        m_dataStreams.emplace_back(new FakeDataStream);
        return m_dataStreams.back().get();
    }

    QList<int> seeks;
    // Where the pictures decoded from a GOP start are first shown, when not at the start.
    QMap<int, int> shownFrom;
    QList<long long> audioSeeks;
    // False stands for a container that cannot place its audio apart from its video.
    bool audioSeekable = true;
    // At 0, seekAudio() reports success without moving the fake stream, which is enough for tests
    // that look at the log. A test that checks the samples after a seek sets the packet size: 100
    // sends sample set 1000 to packet 10.
    int audioPacketSize = 0;
    void *externalReader = nullptr;
    Maybe<Media::Quality> preferredQuality;
    bool forwardAnswer = false;
    bool variableRate = false;
    // Used together with variableRate; left unset it stands for a container that knows no average.
    Media::FrameRate averageRate;
    Maybe<Media::AspectRatio> aspectRatio;
    Media::Timecode timecode;
    // What the container states as its audio encoding. It is separate from the encoding of its
    // streams, so a test can have it claim AC-3 while the stream holds plain PCM.
    Media::AudioEncoding audio = Media::AudioEncoding::pcm16LittleEndian();
    bool sizeChanges = false;

private:
    std::vector<std::unique_ptr<FakeDataStream>> m_dataStreams;
};

// The defaults describe a small 8-bit picture without a stated dominance or aspect ratio; each
// test overrides what it is about. The geometry also decides the size of the tagged decoder's
// buffer.
VideoEncoding encoding(VideoEncoding::Type type, int width = 64, int height = 32,
    FrameFormat::PixelPacking packing = FrameFormat::PackingUYVY422,
    const Maybe<FrameFormat::Dominance> &dominance = Maybe<FrameFormat::Dominance>(),
    const Maybe<Media::AspectRatio> &ratio = Maybe<Media::AspectRatio>())
{
    return VideoEncoding(Media::VideoEncodingId::VideoEncodingId(9000), type, QStringLiteral("test"),
        QStringLiteral("test"), Media::FrameGeometry::simple(width, height), packing, dominance, Media::FourCC(),
        Maybe<Media::BitRate>(), ratio);
}

// Audio whose sample set n carries the value n mod 256, in packets of the given size.
QList<QByteArray> audioRamp(int sampleSets, int packetSize)
{
    // A sample set is one byte, whatever the channel count. 1000 sets in packets of 150 give six
    // full packets and a last one of 100.
    QList<QByteArray> packets;
    for (int start = 0; start < sampleSets; start += packetSize) {
        QByteArray packet;
        for (int n = start; n < qMin(sampleSets, start + packetSize); ++n)
            packet.append(char(n % 256));
        packets << packet;
    }
    return packets;
}

int sampleValue(const Media::InterleavedAudio &audio, int sampleSet)
{
    // The fake audio decoder puts the packet's byte into the upper half of a 16-bit sample, so
    // shifting by eight gives back n mod 256. Sample set 300 reads as 44.
    return quint8(quint16(audio.getSample(sampleSet, 0)) >> 8);
}

int tagOf(const Media::Frame &frame)
{
    // A null frame gives -1, so a list of tags can show a failed read in its place, as in {0, -1}.
    return frame.isNull() ? -1 : frame.picture().yPlane().line(0).constQuint8Ptr()[0];
}

// A clip of tagged video packets (packet n tagged n) and, when asked, one stream of ramp audio.
struct Clip
{
    // The reader is built but not opened, so a test can still change the container, the packets
    // and the reader's options before it calls initialize().
    explicit Clip(int frames, const VideoEncoding &videoEncoding = encoding(VideoEncoding::TypeAvidUncompressed),
        int audioRate = 0, const Media::FrameRate &rate = Media::FrameRate(25, 1, false))
        : container(new ScriptedContainer)
    {
        container->frames = frames;
        container->rate = rate;
        container->encoding = videoEncoding;
        video = container->addVideoStream();
        for (int n = 0; n < frames; ++n)
            video->packets << QByteArray(4, char(n));
        if (audioRate > 0) {
            audio = container->addAudioStream(Media::AudioEncoding::pcm16LittleEndian(), 1, audioRate);
            // Four seconds of audio. At 2500 Hz and 25 fps a frame takes 100 sample sets, so
            // packets of 150 do not line up with frames and the reader has to carry samples over
            // from one frame to the next.
            audio->packets = audioRamp(audioRate * 4, 150);
        }
        reader.reset(new Media::GeneralReader(container));
    }

    // Keeps reading after a null frame. A failed read does not move the position, so the entries
    // after a -1 may be further tries at the same frame.
    QList<int> readTags(int count)
    {
        QList<int> tags;
        for (int n = 0; n < count; ++n)
            tags << tagOf(reader->getFrame());
        return tags;
    }

    // Given to the reader, which works on it from then on; the tests do not delete it.
    ScriptedContainer *container;
    Fakes::FakeVideoStream *video = nullptr;
    Fakes::FakeAudioStream *audio = nullptr;
    std::unique_ptr<Media::GeneralReader> reader;
};

// Both ends are included: range(0, 5) has six values.
QList<int> range(int first, int last)
{
    QList<int> values;
    for (int n = first; n <= last; ++n)
        values << n;
    return values;
}

} // namespace

// The first group of tests covers opening and options, the second reading and seeking. init() runs
// before each test and each data row, so each one starts with a fresh script and fresh makers.
class TestGeneralReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void initializeHandsOptionsToContainer();
    void videoClipHasStreamsAndStartsAtZero();
    void clipWithoutVideo();
    void twoVideoStreamsUseTheFirst();
    void failingOpenings_data();
    void failingOpenings();
    void priming_data();
    void priming();
    void openingDecodesOnFromPriming_data();
    void openingDecodesOnFromPriming();
    void essenceTimecode_data();
    void essenceTimecode();
    void aspectRatioChoice_data();
    void aspectRatioChoice();
    void rawEssenceSizing_data();
    void rawEssenceSizing();
    void rawEssencePictures();
    void lostRawEssencePacketFailsFrame();
    void preferences();
    void forwardsToContainer_data();
    void forwardsToContainer();

    void framesInOrder();
    void seeks_data();
    void seeks();
    void seeksIntoReorderedGops_data();
    void seeksIntoReorderedGops();
    void seekDiscardsAudioOfSkippedFrames();
    void audioInStepAfterSeeks_data();
    void audioInStepAfterSeeks();
    void decoderHoldsPicturesUntilFlush();
    void videoDataEndingEarly();
    void sonyProxyIsWalkedOnOpening();
    void audioClearedAfterSeek_data();
    void audioClearedAfterSeek();
    void variableRateReseeks_data();
    void variableRateReseeks();
    void audioPerFrame_data();
    void audioPerFrame();
    void audioSwitches_data();
    void audioSwitches();
    void dolbyDecoderOutputEncoding_data();
    void dolbyDecoderOutputEncoding();
    void dataOfFirstDataStream();
    void frameStreamAnswers();
    void audioFrameStream();
    void audioFrameStreamSeekByFrame();
};

// Without the reset, a delay or a failing tag scripted by one test would reach the decoders of the
// next.
void TestGeneralReader::init()
{
    script = DecoderScript();
    lastDecoder = nullptr;
    decodersMade = 0;
    registerMakers();
}

void TestGeneralReader::cleanupTestCase()
{
    Media::DecoderSelection::clear();
}

void TestGeneralReader::initializeHandsOptionsToContainer()
{
    Clip clip(3);
    // The options are set before opening, as it is initialize() that passes them to the container.
    // The checks below ask the container, not the reader.
    clip.reader->setAllowUnsafe(true);
    clip.reader->setAllowUnindexed(true);
    clip.reader->setAssumeLongGop(true);
    clip.reader->setProduceAnyRawDecodedAudio(true);
    // Accepted before opening; preferences() shows the same call being refused afterwards.
    QVERIFY(clip.reader->setPreferredVideoBitDepth(Media::BitDepth10));
    QVERIFY(clip.reader->initialize());
    QVERIFY(clip.container->allowUnsafe());
    QVERIFY(clip.container->allowUnindexed());
    QVERIFY(clip.container->assumeLongGop());
    QVERIFY(clip.container->produceRawDecodedAudio());
    QCOMPARE(clip.container->preferredVideoBitDepth(), Media::BitDepth10);
    QCOMPARE(clip.reader->clipName(), QStringLiteral("fake clip"));
}

void TestGeneralReader::videoClipHasStreamsAndStartsAtZero()
{
    Clip clip(5, encoding(VideoEncoding::TypeAvidUncompressed), 2500);
    QVERIFY(clip.reader->initialize());
    QVERIFY(clip.reader->frameStream());
    QVERIFY(clip.reader->outVideoStream());
    QVERIFY(clip.reader->outAudioStream());
    QCOMPARE(clip.reader->pos(), 0);
    QCOMPARE(clip.reader->frameCount(), 5);
    QCOMPARE(clip.reader->frameStream()->frameCount(), 5);
    QVERIFY(clip.reader->videoStreamInfo().isPresent());
    QCOMPARE(clip.reader->audioStreamInfos().size(), 1);
    QCOMPARE(clip.reader->audioStreamInfos().first().sampleRate(), 2500);
    QCOMPARE(clip.reader->audioEncoding(), Media::AudioEncoding::pcm16LittleEndian());
}

// Without video the reader still opens, but it has no frame stream until createAudioFrameStream()
// installs one. Frame count and position are then 0, and seeking is refused even for frame 0.
void TestGeneralReader::clipWithoutVideo()
{
    auto *container = new ScriptedContainer;
    container->rate = Media::FrameRate(25, 1, false);
    Fakes::FakeAudioStream *audio = container->addAudioStream(Media::AudioEncoding::pcm16LittleEndian(), 1, 2500);
    audio->packets = audioRamp(1000, 150);
    Media::GeneralReader reader(container);
    QVERIFY(reader.initialize());
    QVERIFY(!reader.frameStream());
    QVERIFY(!reader.outVideoStream());
    QCOMPARE(reader.frameCount(), 0);
    QCOMPARE(reader.pos(), 0);
    QVERIFY(!reader.seek(0));

    MessageCapture capture;
    // The warning names position -1, although pos() answers 0 for a reader without video.
    QVERIFY(reader.getFrame().isNull());
    QVERIFY(capture.contains(QStringLiteral("Media::GeneralReader::getFrame: bad position (pos -1 out of 0 frames)")));

    QVERIFY(reader.createAudioFrameStream());
    QVERIFY(dynamic_cast<Media::GeneralAudioFrameStream *>(reader.frameStream()));
    QCOMPARE(reader.pos(), 0);
}

void TestGeneralReader::twoVideoStreamsUseTheFirst()
{
    Clip clip(3);
    Fakes::FakeVideoStream *second = clip.container->addVideoStream();
    // The second stream has tags of its own, 77 to 79, so a frame taken from it could not be
    // mistaken for one of the first.
    second->packets << QByteArray(4, char(77)) << QByteArray(4, char(78)) << QByteArray(4, char(79));
    MessageCapture capture;
    QVERIFY(clip.reader->initialize());
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("GeneralReader: more than one video stream - using first")), 1);
    QCOMPARE(clip.reader->videoStream(), static_cast<Media::VideoStream *>(clip.video));
    QCOMPARE(clip.readTags(3), QList<int>({0, 1, 2}));
}

// The number picks the step of opening that is made to fail; failingOpenings() does the scripting.
// An empty warning means that the text is not checked for that row.
void TestGeneralReader::failingOpenings_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("warning");
    QTest::newRow("container") << 0 << QString();
    QTest::newRow("no decoder") << 1 << QStringLiteral("Media::GeneralReader: can't handle encoding type");
    QTest::newRow("decoder refuses") << 2 << QStringLiteral("GeneralReader: Decoder initialization failed after 0");
    QTest::newRow("incomplete encoding") << 3 << QStringLiteral("GeneralReader: didn't get a complete encoding");
    QTest::newRow("first seek") << 4 << QString();
    QTest::newRow("decoder throws")
        << 5 << QStringLiteral("GeneralReader: the decoder cannot start: TaggedDecoder: cannot lay out the picture");
}

// Each failure is set up after the clip is built and before initialize(), since the encoding is
// read and the decoder made while opening. A throw from the decoder must come back as a plain
// false with a warning and not leave initialize().
void TestGeneralReader::failingOpenings()
{
    QFETCH(int, failure);
    QFETCH(QString, warning);
    Clip clip(3);
    if (failure == 0)
        clip.container->initializeResult = false;
    if (failure == 1)
        clip.container->encoding = encoding(VideoEncoding::TypeUnknown);
    if (failure == 2)
        script.initializeResult = 0;
    if (failure == 5)
        script.initializeThrows = true;
    if (failure == 3)
        clip.container->encoding = encoding(VideoEncoding::TypeAvidUncompressed, 64, 32, FrameFormat::PackingInvalid);
    if (failure == 4) {
        // Frame 0 lies before the first GOP start, and the packet to pass over is missing.
        clip.container->gopStarts = {1};
        clip.video->failAt << 0;
    }

    MessageCapture capture;
    QVERIFY(!clip.reader->initialize());
    if (!warning.isEmpty())
        QVERIFY2(capture.mentions(warning), qPrintable(capture.all().join('\n')));
    if (failure == 4) {
        // The frame stream was installed before the first seek failed.
        QVERIFY(clip.reader->frameStream());
        QVERIFY(capture.mentions(QStringLiteral("Media::GeneralReader::dropVideoData: no data")));
    }
}

// Shows the difference between two ways of running out of set-up packets. At the end of the file
// the reader goes on with what it has: 3 of 5 packets, opened with a warning. A read that fails
// earlier, at packet 2 of 5 frames, makes the opening fail.
void TestGeneralReader::priming_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("packetsWanted");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QList<int>>("initPackets");
    QTest::addColumn<QString>("warning");

    QTest::newRow("ready at once") << 4 << 0 << -1 << true << QList<int>() << QString();
    QTest::newRow("two packets") << 4 << 2 << -1 << true << QList<int>({0, 1}) << QString();
    QTest::newRow("ends at the end of the file")
        << 3 << 5 << -1 << true << QList<int>({0, 1, 2})
        << QStringLiteral("GeneralReader: reached end of file when reading initialization data for the decoder; "
                          "encoding might be incomplete");
    QTest::newRow("ends before the end of the file")
        << 5 << 5 << 2 << false << QList<int>({0, 1})
        << QStringLiteral("GeneralReader: couldn't read initialization data for the decoder");
}

void TestGeneralReader::priming()
{
    QFETCH(int, frames);
    QFETCH(int, packetsWanted);
    QFETCH(int, failAt);
    QFETCH(bool, opens);
    QFETCH(QList<int>, initPackets);
    QFETCH(QString, warning);

    script.initPacketsWanted = packetsWanted;
    Clip clip(frames);
    if (failAt >= 0)
        clip.video->failAt << failAt;
    MessageCapture capture;
    QCOMPARE(clip.reader->initialize(), opens);
    // The decoder was made in each of these cases, the failing one included, so its log can be
    // read.
    QVERIFY(lastDecoder);
    QCOMPARE(lastDecoder->initPackets, initPackets);
    if (!warning.isEmpty())
        QVERIFY2(capture.contains(warning), qPrintable(capture.all().join('\n')));
    if (opens) {
        // The number in the message counts the set-up packets really read, not those wanted.
        QVERIFY(capture.mentions(
            QStringLiteral("GeneralReader: Decoder init succeeded after %1 frames").arg(initPackets.size())));
        // The set-up packets are read again as frames.
        QCOMPARE(tagOf(clip.reader->getFrame()), 0);
    } else {
        QVERIFY(capture.contains(
            QStringLiteral("GeneralReader: Decoder initialization failed after %1").arg(initPackets.size())));
    }
}

// A decoder that has decoded the set-up packets can simply carry on, with no seek notice and
// packets 2 to 5 still to come. Each of the other rows breaks one condition for that, and the
// reader then goes back to the start: one notice, and packets 0 to 5 all fed.
void TestGeneralReader::openingDecodesOnFromPriming_data()
{
    QTest::addColumn<bool>("decodesPriming");
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<bool>("audioSeekable");
    QTest::addColumn<bool>("packetsKept");
    QTest::addColumn<int>("seekNotices");
    QTest::addColumn<QList<int>>("fed");

    // Priming takes packets 0 and 1; pictures come one packet late.
    QTest::newRow("decoded on from the priming packets") << true << 0 << true << true << 0 << range(2, 5);
    QTest::newRow("priming not decoded") << false << 0 << true << true << 1 << range(0, 5);
    // Frame 0 is not the first picture decoded from packet 0: decoding starts over.
    QTest::newRow("first picture shown later") << true << 1 << true << true << 1 << range(0, 5);
    // The container moves its audio only with its video: it seeks to the start.
    QTest::newRow("audio placed only by a seek") << true << 0 << false << true << 1 << range(0, 5);
    // The stream let go of packet 0 after priming: the seek reads it again.
    QTest::newRow("first packet let go") << true << 0 << true << false << 1 << range(0, 5);
}

// In the first row priming leaves picture 0 ready and picture 1 queued. Going back would then
// decode both packets twice, and not going back in the other rows would lose pictures or leave the
// audio unplaced.
void TestGeneralReader::openingDecodesOnFromPriming()
{
    QFETCH(bool, decodesPriming);
    QFETCH(int, firstShown);
    QFETCH(bool, audioSeekable);
    QFETCH(bool, packetsKept);
    QFETCH(int, seekNotices);
    QFETCH(QList<int>, fed);

    script.initPacketsWanted = 2;
    script.delay = 1;
    script.decodesInitializationData = decodesPriming;
    Clip clip(6, encoding(VideoEncoding::TypeAvidUncompressed), 2500);
    if (firstShown > 0)
        clip.container->shownFrom.insert(0, firstShown);
    clip.container->audioSeekable = audioSeekable;
    // With a limit of 1 the stream keeps its newest packet, so packet 0 is gone once packet 1 has
    // been read.
    if (!packetsKept)
        clip.video->buffer.setPacketCountLimit(1);
    QVERIFY(clip.reader->initialize());
    // The limit is lifted again after opening, so that it affects the priming alone and not the
    // frames read below.
    clip.video->buffer.setPacketCountLimit(INT_MAX);
    QCOMPARE(lastDecoder->initPackets, QList<int>({0, 1}));
    QCOMPARE(lastDecoder->seekNotices, seekNotices);
    QCOMPARE(clip.reader->pos(), 0);
    // However the video was started, the audio must have been sent to its beginning last.
    QCOMPARE(clip.container->audioSeeks.last(), 0LL);
    // With a delay of 1 the sixth picture comes out by a flush, as no seventh packet follows.
    QCOMPARE(clip.readTags(6), range(0, 5));
    // No packet goes to the decoder twice without a seek between.
    QCOMPARE(lastDecoder->fed, fed);
}

// The essence's timecode is preferred. If it has no rate it borrows the container's, and if that
// is missing too the container's own timecode is used.
void TestGeneralReader::essenceTimecode_data()
{
    QTest::addColumn<bool>("hasTimecode");
    QTest::addColumn<Media::FrameRate>("essenceRate");
    QTest::addColumn<Media::FrameRate>("containerRate");
    QTest::addColumn<QString>("expected");

    const Media::FrameRate rate25(25, 1, false);
    QTest::newRow("none: the container's") << false << rate25 << rate25 << QStringLiteral("01:00:00:00");
    QTest::newRow("the essence's") << true << rate25 << rate25 << QStringLiteral("10:11:12:13");
    QTest::newRow("without a rate: the container's rate")
        << true << Media::FrameRate() << rate25 << QStringLiteral("10:11:12:13");
    QTest::newRow("null even then: the container's")
        << true << Media::FrameRate() << Media::FrameRate() << QStringLiteral("01:00:00:00");
}

void TestGeneralReader::essenceTimecode()
{
    QFETCH(bool, hasTimecode);
    QFETCH(Media::FrameRate, essenceRate);
    QFETCH(Media::FrameRate, containerRate);
    QFETCH(QString, expected);

    script.metadata.hasTimecode = hasTimecode;
    script.metadata.timecode = Media::Timecode(10, 11, 12, 13, Media::FrameRate(25, 1, false));
    // The timecode is made with a real rate and the rate replaced afterwards, so the digits stay
    // the same in each row, also where the rate is null.
    script.metadata.timecode.setFrameRate(essenceRate);
    Clip clip(2, encoding(VideoEncoding::TypeAvidUncompressed), 0, containerRate);
    clip.container->timecode = Media::Timecode(1, 0, 0, 0, Media::FrameRate(25, 1, false));
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->startTimecode().toString(Media::Timecode::FormatColon), expected);
    QCOMPARE(clip.reader->startTimecode().isNull(), false);
    // The first frame number follows the timecode chosen. At 25 fps, 01:00:00:00 is frame 90000
    // and 10:11:12:13 is 36672 × 25 + 13 = 916813.
    QCOMPARE(clip.reader->frameStream()->firstFrame(), int(clip.reader->startTimecode().totalFrames()));
}

// The container's ratio wins, with one exception: 16:9 essence of 720 × 486 or 720 × 576 in a
// container that says 4:3. The HD row and the row with the ratios swapped mark the limits of that
// exception. A container that states none gives none, even when the encoding has a ratio.
void TestGeneralReader::aspectRatioChoice_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Maybe<Media::AspectRatio>>("encodingRatio");
    QTest::addColumn<Maybe<Media::AspectRatio>>("containerRatio");
    QTest::addColumn<Maybe<Media::AspectRatio>>("expected");

    const Media::AspectRatio wide(Media::AspectRatio::Display16_9);
    const Media::AspectRatio narrow(Media::AspectRatio::Display4_3);
    const Maybe<Media::AspectRatio> none;
    QTest::newRow("NTSC 16:9 essence in a 4:3 container") << 720 << 486 << Maybe(wide) << Maybe(narrow) << Maybe(wide);
    QTest::newRow("PAL 16:9 essence in a 4:3 container") << 720 << 576 << Maybe(wide) << Maybe(narrow) << Maybe(wide);
    QTest::newRow("HD 16:9 essence in a 4:3 container")
        << 1920 << 1080 << Maybe(wide) << Maybe(narrow) << Maybe(narrow);
    QTest::newRow("PAL 4:3 essence in a 16:9 container") << 720 << 576 << Maybe(narrow) << Maybe(wide) << Maybe(wide);
    QTest::newRow("container states none") << 720 << 576 << Maybe(wide) << none << none;
}

void TestGeneralReader::aspectRatioChoice()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Maybe<Media::AspectRatio>, encodingRatio);
    QFETCH(Maybe<Media::AspectRatio>, containerRatio);
    QFETCH(Maybe<Media::AspectRatio>, expected);

    Clip clip(2,
        encoding(VideoEncoding::TypeAvidUncompressed, width, height, FrameFormat::PackingUYVY422,
            Maybe<FrameFormat::Dominance>(), encodingRatio));
    clip.container->aspectRatio = containerRatio;
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->displayAspectRatio(), expected);
    // The frame stream must report the ratio the reader chose, not the one stated by the encoding.
    QCOMPARE(clip.reader->frameStream()->displayAspectRatio(), expected);
}

// Expected sizes in bytes. 3840 × 2160 is 8294400 pixels, which fits into 8388608 at one byte
// each; 10-bit output doubles the figure to 16777216. 1920 × 1080 is 2073600 pixels and gets
// 2097152, or 4194304 for 10-bit. The smaller picture without an output encoding gets the 8-bit HD
// figure. Zero means that no raw essence is delivered, because the essence is uncompressed or was
// not asked for.
void TestGeneralReader::rawEssenceSizing_data()
{
    QTest::addColumn<VideoEncoding>("videoEncoding");
    QTest::addColumn<VideoEncoding>("outputEncoding");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("expected");

    const VideoEncoding tenBit = encoding(VideoEncoding::TypeAvidUncompressed, 64, 32, FrameFormat::PackingYUV422P10);
    const VideoEncoding eightBit = encoding(VideoEncoding::TypeAvidUncompressed);
    QTest::newRow("Ultra HD 10-bit") << encoding(VideoEncoding::TypeHEVC, 3840, 2160) << tenBit << true << 16777216;
    QTest::newRow("Ultra HD 8-bit") << encoding(VideoEncoding::TypeProRes, 3840, 2160) << eightBit << true << 8388608;
    QTest::newRow("HD 8-bit") << encoding(VideoEncoding::TypeJfif, 1920, 1080) << eightBit << true << 2097152;
    QTest::newRow("HD 10-bit") << encoding(VideoEncoding::TypeDNxHD, 1920, 1080) << tenBit << true << 4194304;
    QTest::newRow("no output encoding") << encoding(VideoEncoding::TypeDV, 720, 576) << VideoEncoding() << true
                                        << 2097152;
    QTest::newRow("uncompressed") << encoding(VideoEncoding::TypeAvidUncompressed, 1920, 1080) << eightBit << true << 0;
    QTest::newRow("not asked for") << encoding(VideoEncoding::TypeJfif, 1920, 1080) << eightBit << false << 0;
}

void TestGeneralReader::rawEssenceSizing()
{
    QFETCH(VideoEncoding, videoEncoding);
    QFETCH(VideoEncoding, outputEncoding);
    QFETCH(bool, asked);
    QFETCH(int, expected);

    // Has to be set before the reader is opened, since the decoder takes over its output encoding
    // when it is made.
    script.outputEncoding = outputEncoding;
    Clip clip(2, videoEncoding);
    clip.reader->setProduceAnyRawVideoEssence(asked);
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->maxRawVideoEssenceSize(), expected);
    QCOMPARE(clip.reader->producesRawVideoEssence(), expected > 0);
    QCOMPARE(clip.reader->frameStream()->maxRawVideoEssenceSize(), expected);
    QCOMPARE(clip.reader->frameStream()->producesRawVideoEssence(), expected > 0);
    QCOMPARE(clip.reader->frameStream()->producesRawAudioEssence(), false);
    // The frame itself must agree with the size announced: a raw picture is attached exactly where
    // the size is above zero.
    const Media::Frame frame = clip.reader->getFrame();
    QCOMPARE(frame.rawEssencePicture().isNull(), expected == 0);
}

void TestGeneralReader::rawEssencePictures()
{
    script.frameType = Media::FrameTypeUnknown;
    Clip clip(3, encoding(VideoEncoding::TypeJfif));
    QVERIFY(clip.reader->initialize());
    // The first frame is skipped so that the packet checked is number 1. Packet 0 has all bytes
    // zero and would look the same as data never filled in.
    clip.reader->getFrame();
    const Media::Frame frame = clip.reader->getFrame();
    const Media::EncodedPicture raw = frame.rawEssencePicture();
    QCOMPARE(raw.data().copyToByteArray(), QByteArray(4, char(1)));
    QCOMPARE(raw.frameType(), Media::FrameTypeI);
    QCOMPARE(raw.headerFlags(), 0x101);

    // When the decoder does know the type, its answer is kept. A second clip is needed because the
    // first clip's decoder holds a copy of the old script.
    script.frameType = Media::FrameTypeP;
    Clip other(3, encoding(VideoEncoding::TypeJfif));
    QVERIFY(other.reader->initialize());
    QCOMPARE(other.reader->getFrame().rawEssencePicture().frameType(), Media::FrameTypeP);
}

// Picture 0 comes out after packet 1 has been fed, and by then the stream has let go of packet 0.
// The frame would have a picture but no raw essence, so the whole frame fails and the position
// stays at 0.
void TestGeneralReader::lostRawEssencePacketFailsFrame()
{
    // The decoder answers a packet late, and the stream keeps only the newest packet.
    script.delay = 1;
    Clip clip(4, encoding(VideoEncoding::TypeJfif));
    clip.video->buffer.setPacketCountLimit(1);
    QVERIFY(clip.reader->initialize());
    MessageCapture capture;
    const Media::Frame frame = clip.reader->getFrame();
    QVERIFY(frame.isNull());
    QVERIFY(capture.contains(QStringLiteral("Media::GeneralReader: have lost encoded packet (pos = 0)")));
    QVERIFY(capture.contains(QStringLiteral("Media::GeneralReader::getFrame: no raw essence picture (pos = 0)")));
    QCOMPARE(clip.reader->pos(), 0);
}

// Bit depth has to be chosen before opening: afterwards the call is refused and the old value
// stays. Picture size may still change later, and the answer is that of the decoder in use after
// the change.
void TestGeneralReader::preferences()
{
    script.acceptsPreferredSize = true;
    Clip clip(3);
    QVERIFY(clip.reader->initialize());
    QCOMPARE(decodersMade, 1);
    QVERIFY(!clip.reader->setPreferredVideoBitDepth(Media::BitDepth10));
    QCOMPARE(clip.reader->preferredVideoBitDepth(), Media::BitDepth8);

    // The container keeps its size: the decoder stays and answers.
    QVERIFY(clip.reader->setPreferredVideoSize(Media::DecimationHalf));
    QCOMPARE(decodersMade, 1);

    // The container changes size: a new decoder is made and primed from frame 0.
    clip.container->sizeChanges = true;
    // Changes the script for the second decoder alone; the first one has its own copy. The false
    // below therefore comes from the new decoder.
    script.acceptsPreferredSize = false;
    clip.container->seeks.clear();
    QVERIFY(!clip.reader->setPreferredVideoSize(Media::DecimationHalf));
    QCOMPARE(decodersMade, 2);
    QCOMPARE(clip.container->seeks, QList<int>({0}));
    // Reading must work again after the exchange, including a seek that the new decoder has not
    // seen before.
    QVERIFY(clip.reader->seek(2));
    QCOMPARE(tagOf(clip.reader->getFrame()), 2);
}

void TestGeneralReader::forwardsToContainer_data()
{
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<bool>("containerAnswer");

    QTest::newRow("container accepts") << true << true;
    QTest::newRow("container refuses") << true << false;
    QTest::newRow("no container") << false << false;
}

// Both calls must return the container's answer as it is. Without a container the reader answers
// false and must not reach for one.
void TestGeneralReader::forwardsToContainer()
{
    QFETCH(bool, withContainer);
    QFETCH(bool, containerAnswer);

    ScriptedContainer *container = withContainer ? new ScriptedContainer : nullptr;
    if (container)
        container->forwardAnswer = containerAnswer;
    Media::GeneralReader reader(container);
    int external = 0;
    QCOMPARE(reader.setExternalReader(&external), containerAnswer);
    QCOMPARE(reader.setPreferredVideoQuality(Media::QualityLow), containerAnswer);
    if (container) {
        QCOMPARE(container->externalReader, static_cast<void *>(&external));
        QVERIFY(container->preferredQuality.isPresent());
        QCOMPARE(container->preferredQuality.value(), Media::QualityLow);
    }
}

void TestGeneralReader::framesInOrder()
{
    Clip clip(4);
    QVERIFY(clip.reader->initialize());
    // Opening seeks as well; clearing the log leaves just what the reading causes.
    clip.container->seeks.clear();
    QCOMPARE(clip.readTags(4), QList<int>({0, 1, 2, 3}));
    QCOMPARE(clip.reader->pos(), 4);
    // Reading in order never seeks the container.
    QCOMPARE(clip.container->seeks, QList<int>());

    MessageCapture capture;
    // One past the last frame: the read fails with a warning and leaves the position at 4, so
    // repeating it changes nothing.
    QVERIFY(clip.reader->getFrame().isNull());
    QVERIFY(capture.contains(QStringLiteral("Media::GeneralReader::getFrame: bad position (pos 4 out of 4 frames)")));
    QCOMPARE(clip.reader->pos(), 4);
}

// "containerSeeks" is what the container is asked for and "tags" what is read after the seek. For
// target 10 the container goes to GOP start 8, pictures 8 and 9 are decoded and discarded, and 10
// comes out. A failAt of -1 means no missing packet.
void TestGeneralReader::seeks_data()
{
    QTest::addColumn<QList<int>>("gopStarts");
    QTest::addColumn<QSet<int>>("droppedTags");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("seeks");
    QTest::addColumn<QList<int>>("containerSeeks");
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QString>("warning");

    const QList<int> gops = {0, 8, 16};
    const QSet<int> none;
    QTest::newRow("GOP 8 then seek 10") << gops << none << -1 << 10 << true << QList<int>({8}) << QList<int>({10, 11})
                                        << QString();
    QTest::newRow("GOP start itself") << gops << none << -1 << 16 << true << QList<int>({16}) << QList<int>({16, 17})
                                      << QString();
    // For target 11 three pictures have to go: 8, 9 and 10. The decoder drops 9 itself, and the
    // reader has to count that as one of the three, or it would discard 11 too.
    QTest::newRow("decoder drops a frame while discarding")
        << gops << QSet<int>({9}) << -1 << 11 << true << QList<int>({8}) << QList<int>({11, 12}) << QString();
    // Frames before the next GOP start cannot be decoded: they show its first picture.
    QTest::newRow("incomplete GOP")
        << QList<int>({4, 12}) << none << -1 << 1 << true << QList<int>({1}) << QList<int>({4, 4, 4, 4, 5, 6})
        << QStringLiteral("Media::GeneralReader::seek: frame 1 is in incomplete gop, will insert duplicates");
    QTest::newRow("incomplete GOP, last frame before the GOP start")
        << QList<int>({4, 12}) << none << -1 << 3 << true << QList<int>({3}) << QList<int>({4, 4, 5})
        << QStringLiteral("Media::GeneralReader::seek: frame 3 is in incomplete gop, will insert duplicates");
    // Frame 0 lies in the incomplete GOP too, so reading from it again shows frame 4.
    QTest::newRow("incomplete GOP without the data")
        << QList<int>({4, 12}) << none << 2 << 1 << false << QList<int>({1}) << QList<int>({4, 4})
        << QStringLiteral("Media::GeneralReader::dropVideoData: no data");
    // The last frame can be sought and read; the -1 is the read after it.
    QTest::newRow("end of the data") << gops << none << -1 << 19 << true << QList<int>({16}) << QList<int>({19, -1})
                                     << QStringLiteral(
                                            "Media::GeneralReader::getFrame: bad position (pos 20 out of 20 frames)");
    QTest::newRow("past the end") << gops << none << -1 << 20 << false << QList<int>() << QList<int>({0, 1})
                                  << QStringLiteral("GeneralReader::seek: out of range 20 20");
    QTest::newRow("before the start") << gops << none << -1 << -1 << false << QList<int>() << QList<int>({0, 1})
                                      << QStringLiteral("GeneralReader::seek: out of range -1 20");
    // A seek to where the reader already stands succeeds without touching the container or the
    // decoder.
    QTest::newRow("current position") << gops << none << -1 << 0 << true << QList<int>() << QList<int>({0, 1})
                                      << QString();
}

// Runs one seek and checks its traces: the container's log, the position, the notice to the
// decoder and the frames that follow. A refused seek must leave the position at 0.
void TestGeneralReader::seeks()
{
    QFETCH(QList<int>, gopStarts);
    QFETCH(QSet<int>, droppedTags);
    QFETCH(int, failAt);
    QFETCH(int, target);
    QFETCH(bool, seeks);
    QFETCH(QList<int>, containerSeeks);
    QFETCH(QList<int>, tags);
    QFETCH(QString, warning);

    script.droppedTags = droppedTags;
    // The clip ends four frames after the last GOP start: 20 frames for {0, 8, 16} and 16 for {4,
    // 12}.
    const int frames = gopStarts.last() + 4;
    Clip clip(frames);
    clip.container->gopStarts = gopStarts;
    QVERIFY(clip.reader->initialize());
    // Set after opening, so that the missing packet is met by the seek under test and not by the
    // opening one.
    if (failAt >= 0)
        clip.video->failAt << failAt;
    clip.container->seeks.clear();
    const int noticesBefore = lastDecoder->seekNotices;

    MessageCapture capture;
    QCOMPARE(clip.reader->seek(target), seeks);
    QCOMPARE(clip.container->seeks, containerSeeks);
    QCOMPARE(clip.reader->pos(), seeks ? target : 0);
    // The decoder is told exactly once of a seek that moved the container. It is not told when the
    // target was out of range, was the current position, or could not be reached.
    QCOMPARE(lastDecoder->seekNotices - noticesBefore, seeks && !containerSeeks.isEmpty() ? 1 : 0);
    if (!seeks && failAt >= 0) {
        // A failed seek leaves the reader where it was; a seek back brings it in order again.
        clip.video->failAt.clear();
        // The position is still 0, so seek(0) alone would be taken as "already there" and would
        // not move the container back. Going by way of frame 1 forces a real seek.
        QVERIFY(clip.reader->seek(1));
        QVERIFY(clip.reader->seek(0));
    }
    QCOMPARE(clip.readTags(tags.size()), tags);
    if (!warning.isEmpty())
        QVERIFY2(capture.contains(warning), qPrintable(capture.all().join('\n')));
}

// Two container seeks mean that the GOP start found first was an open one and decoding went back
// to the GOP before. For target 9 that is 7, then 3: the pictures from 3 are shown from frame 4
// on, so 4 to 8 are discarded and 9 is next.
void TestGeneralReader::seeksIntoReorderedGops_data()
{
    QTest::addColumn<QList<int>>("gopStarts");
    QTest::addColumn<bool>("putsOutLeading");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("containerSeeks");
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QString>("warning");

    // Stored at 3 and 7, the key frames of frames 4 and 8 open their GOPs: frames 3 and 7 are
    // stored after them.
    const QList<int> gops {0, 3, 7};
    QTest::newRow("first GOP") << gops << false << 2 << QList<int>({0}) << QList<int>({2, 3}) << QString();
    QTest::newRow("key frame of an open GOP")
        << gops << false << 4 << QList<int>({3, 0}) << QList<int>({4, 5}) << QString();
    QTest::newRow("shown before its key frame")
        << gops << false << 3 << QList<int>({3, 0}) << QList<int>({3, 4}) << QString();
    QTest::newRow("middle of a later GOP")
        << gops << false << 9 << QList<int>({7, 3}) << QList<int>({9, 10}) << QString();
    QTest::newRow("last frame") << gops << false << 11 << QList<int>({7, 3}) << QList<int>({11}) << QString();
    // Here leading packet 3 comes out as a second picture 4, so one picture more has to be
    // discarded before frame 9. The reader learns this from putsOutLeadingPictures().
    QTest::newRow("decoder puts out stand-ins for leading pictures")
        << gops << true << 9 << QList<int>({7, 3}) << QList<int>({9, 10}) << QString();
    QTest::newRow("stand-ins, shown before its key frame")
        << gops << true << 7 << QList<int>({7, 3}) << QList<int>({7, 8}) << QString();
    // Without the GOP before, an open GOP's frames from its key frame on still decode.
    QTest::newRow("open GOP without a GOP before")
        << QList<int>({3, 7}) << false << 5 << QList<int>({3}) << QList<int>({5, 6}) << QString();
    QTest::newRow("shown before a key frame without a GOP before")
        << QList<int>({3, 7}) << false << 3 << QList<int>({3}) << QList<int>({4, 5})
        << QStringLiteral("Media::GeneralReader::seek: no GOP before 3 to decode frame 3 from, showing frame 4");
}

// Pictures stored out of display order: the discard count starts where the GOP start's
// pictures are shown, and open GOPs are decoded from the GOP before.
void TestGeneralReader::seeksIntoReorderedGops()
{
    QFETCH(QList<int>, gopStarts);
    QFETCH(bool, putsOutLeading);
    QFETCH(int, target);
    QFETCH(QList<int>, containerSeeks);
    QFETCH(QList<int>, tags);
    QFETCH(QString, warning);

    script.reorder = true;
    script.putsOutLeading = putsOutLeading;
    // A delay of one packet is enough to restore display order for the packets below, where each
    // late picture is stored directly after the one shown next.
    script.delay = 1;
    Clip clip(12);
    clip.video->packets.clear();
    // Packets in storage order. Packet 3 holds frame 4 and packet 7 holds frame 8, which is what
    // shownFrom states for GOP starts 3 and 7.
    for (int tag : {0, 2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 11})
        clip.video->packets << QByteArray(4, char(tag));
    clip.container->gopStarts = gopStarts;
    clip.container->shownFrom = {{3, 4}, {7, 8}};
    QVERIFY(clip.reader->initialize());
    clip.container->seeks.clear();

    MessageCapture capture;
    QVERIFY(clip.reader->seek(target));
    QCOMPARE(clip.container->seeks, containerSeeks);
    // The position is the frame asked for, also in the row where an earlier picture cannot be
    // decoded and a later one is shown.
    QCOMPARE(clip.reader->pos(), target);
    QCOMPARE(clip.readTags(tags.size()), tags);
    if (!warning.isEmpty())
        QVERIFY2(capture.contains(warning), qPrintable(capture.all().join('\n')));
    else
        QVERIFY2(!capture.mentions(QStringLiteral("Media::GeneralReader::seek: no GOP before")),
            qPrintable(capture.all().join('\n')));
}

void TestGeneralReader::seekDiscardsAudioOfSkippedFrames()
{
    // 25 fps at 2500 Hz: 100 sample sets a frame. A container that cannot place its audio
    // leaves it where it is on a seek, so the first frame after a seek to 10 from GOP start 8
    // starts two frames in.
    Clip clip(20, encoding(VideoEncoding::TypeAvidUncompressed), 2500);
    clip.container->gopStarts = {0, 8, 16};
    clip.container->audioSeekable = false;
    QVERIFY(clip.reader->initialize());
    QVERIFY(clip.reader->seek(10));
    const Media::Frame frame = clip.reader->getFrame();
    QCOMPARE(tagOf(frame), 10);
    // Three packets for one frame delivered: 8 and 9 are decoded for the sake of frame 10 and
    // thrown away.
    QCOMPARE(lastDecoder->fed, QList<int>({8, 9, 10}));
    QCOMPARE(frame.audio().sampleSetCount(), 100);
    // The audio was still at sample set 0. Discarding frames 8 and 9 also discards their 2 × 100
    // sample sets, so frame 10 begins with the value 200.
    QCOMPARE(sampleValue(frame.audio(), 0), 200);
    QCOMPARE(sampleValue(frame.audio(), 99), (299 % 256));
}

// The frames are visited in the order listed. Neighbours such as 0, 1 or 10, 11 are read on
// without a seek; the others jump forwards and backwards.
void TestGeneralReader::audioInStepAfterSeeks_data()
{
    QTest::addColumn<QList<int>>("gopStarts");
    QTest::addColumn<QList<int>>("frames");

    QTest::newRow("every frame starts a GOP") << QList<int>() << QList<int>({0, 1, 5, 2, 19, 3});
    QTest::newRow("GOP 8 then seek 10") << QList<int>({0, 8, 16}) << QList<int>({0, 10, 11, 3, 17});
    QTest::newRow("incomplete GOP") << QList<int>({4, 12}) << QList<int>({4, 1, 13, 2});
}

void TestGeneralReader::audioInStepAfterSeeks()
{
    QFETCH(QList<int>, gopStarts);
    QFETCH(QList<int>, frames);

    // 25 fps at 2500 Hz, audio in packets of one frame, which the container places by packet.
    Clip clip(20, encoding(VideoEncoding::TypeAvidUncompressed), 2500);
    // One packet per frame, 20 frames in all, so placing the audio by packet puts it exactly at
    // the start of the frame.
    clip.audio->packets = audioRamp(2000, 100);
    clip.container->audioPacketSize = 100;
    clip.container->gopStarts = gopStarts;
    QVERIFY(clip.reader->initialize());
    for (int frame : frames) {
        // A seek to the current position does not reach the container and would leave the log
        // empty, so frames next in order are just read.
        if (frame != clip.reader->pos()) {
            clip.container->audioSeeks.clear();
            QVERIFY(clip.reader->seek(frame));
            // The audio goes to the frame sought, whichever GOP start the video went to.
            QCOMPARE(clip.container->audioSeeks, QList<long long>({frame * 100LL}));
        }
        const Media::Frame delivered = clip.reader->getFrame();
        QVERIFY(!delivered.isNull());
        QCOMPARE(delivered.audio().sampleSetCount(), 100);
        QCOMPARE(sampleValue(delivered.audio(), 0), frame * 100 % 256);
        QCOMPARE(sampleValue(delivered.audio(), 99), (frame * 100 + 99) % 256);
    }
}

// With a delay of 2, picture 0 needs packets 0 to 2. After packet 4 pictures 3 and 4 are still
// inside the decoder, and the reader has to flush once for each of them.
void TestGeneralReader::decoderHoldsPicturesUntilFlush()
{
    script.delay = 2;
    Clip clip(5);
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.readTags(5), range(0, 4));
    QCOMPARE(clip.reader->pos(), 5);
}

void TestGeneralReader::videoDataEndingEarly()
{
    Clip clip(5);
    // The container still announces five frames, so position 3 is within range and it is the
    // missing packet that makes the read fail.
    clip.video->packets = clip.video->packets.mid(0, 3);
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.readTags(3), range(0, 2));
    MessageCapture capture;
    QVERIFY(clip.reader->getFrame().isNull());
    QVERIFY(capture.contains(QStringLiteral("Media::GeneralReader::getPicture: error decoding frame")));
    QVERIFY(capture.contains(QStringLiteral("Media::GeneralReader::getFrame: no picture (pos = 3)")));
    QCOMPARE(clip.reader->pos(), 3);

    // A packet the decoder refuses fails the frame the same way.
    script.failTags = {1};
    // A new clip, since the tag to fail on is copied into the decoder when it is made. The capture
    // above is still active and collects this clip's warnings too.
    Clip refused(3);
    QVERIFY(refused.reader->initialize());
    QCOMPARE(refused.readTags(2), QList<int>({0, -1}));
    QVERIFY(
        capture.contains(QStringLiteral("Media::GeneralReader::feedOrFlushDecoder: error feeding packet to decoder")));
}

// For this encoding, opening visits frames 8, 3 and 6 of the nine and feeds the decoder one packet
// at each stop. The reader must end at the start again, so that the first frames read are 0 and 1.
void TestGeneralReader::sonyProxyIsWalkedOnOpening()
{
    Clip clip(9, encoding(VideoEncoding::TypeSonyMpeg4Proxy));
    QVERIFY(clip.reader->initialize());
    // Priming at 0, the walk, then the opening seek (already at 0).
    QCOMPARE(clip.container->seeks, QList<int>({0, 8, 3, 6, 0}));
    QCOMPARE(lastDecoder->fed, QList<int>({8, 3, 6}));
    QCOMPARE(clip.readTags(2), QList<int>({0, 1}));
}

// "cleared" says whether samples decoded before the seek are thrown away. The "plain" row without
// a placed audio is the one that keeps them; each other row differs from it in one respect that
// calls for a clear.
void TestGeneralReader::audioClearedAfterSeek_data()
{
    QTest::addColumn<VideoEncoding::Type>("videoType");
    QTest::addColumn<Media::AudioEncoding>("containerAudio");
    QTest::addColumn<bool>("variableRate");
    QTest::addColumn<bool>("audioSeekable");
    QTest::addColumn<bool>("cleared");

    // Audio the container places at the frame sought always starts afresh; audio it cannot
    // place is cleared only where the decoders' samples cannot carry on.
    const Media::AudioEncoding pcm = Media::AudioEncoding::pcm16LittleEndian();
    const VideoEncoding::Type avid = VideoEncoding::TypeAvidUncompressed;
    QTest::newRow("plain, audio placed") << avid << pcm << false << true << true;
    QTest::newRow("plain") << avid << pcm << false << false << false;
    QTest::newRow("AC-3") << avid << Media::AudioEncoding::ac3() << false << false << true;
    QTest::newRow("E-AC-3") << avid << Media::AudioEncoding::eac3() << false << false << true;
    QTest::newRow("Sony proxy") << VideoEncoding::TypeSonyMpeg4Proxy << pcm << false << false << true;
    QTest::newRow("variable rate") << avid << pcm << true << false << true;
}

// Frame 0 uses sample sets 0 to 99 of the first packet and leaves 100 to 149 in the decoder. After
// a clear the next samples come from the second packet, so the value is 150; without one they go
// on at 100. Each frame starts its own GOP here, so the seek to 3 skips no audio by itself.
void TestGeneralReader::audioClearedAfterSeek()
{
    QFETCH(VideoEncoding::Type, videoType);
    QFETCH(Media::AudioEncoding, containerAudio);
    QFETCH(bool, variableRate);
    QFETCH(bool, audioSeekable);
    QFETCH(bool, cleared);

    // Audio packets of 150 sample sets: after one frame of 100 the decoder holds 50 more,
    // which a clear drops.
    Clip clip(6, encoding(videoType), 2500);
    clip.container->audio = containerAudio;
    clip.container->variableRate = variableRate;
    clip.container->audioSeekable = audioSeekable;
    QVERIFY(clip.reader->initialize());
    clip.reader->getFrame();
    QVERIFY(clip.reader->seek(3));
    const Media::Frame frame = clip.reader->getFrame();
    QCOMPARE(tagOf(frame), 3);
    QCOMPARE(sampleValue(frame.audio(), 0), cleared ? 150 : 100);
}

// The extra audio seeks are expected only for a variable rate with a usable average that differs
// from the nominal rate. The null and zero averages must not be used for dividing.
void TestGeneralReader::variableRateReseeks_data()
{
    QTest::addColumn<bool>("variableRate");
    QTest::addColumn<Media::FrameRate>("averageRate");
    QTest::addColumn<QList<long long>>("audioSeeks");

    const Media::FrameRate rate20(20, 1, false);
    // Each second of audio at 2500 Hz (25 frames of 100 sample sets) the audio goes back to
    // whole seconds times 2500 × 25 / 20 = 3125 sample sets.
    QTest::newRow("average differs") << true << rate20 << QList<long long>({3125, 6250});
    QTest::newRow("average equals") << true << Media::FrameRate(25, 1, false) << QList<long long>();
    QTest::newRow("no average") << true << Media::FrameRate() << QList<long long>();
    QTest::newRow("zero average") << true << Media::FrameRate(0, 1, false) << QList<long long>();
    QTest::newRow("constant rate") << false << rate20 << QList<long long>();
}

void TestGeneralReader::variableRateReseeks()
{
    QFETCH(bool, variableRate);
    QFETCH(Media::FrameRate, averageRate);
    QFETCH(QList<long long>, audioSeeks);

    // 60 frames are enough to pass the starts of seconds 1 and 2, at frames 25 and 50.
    Clip clip(60, encoding(VideoEncoding::TypeAvidUncompressed), 2500);
    clip.container->variableRate = variableRate;
    clip.container->averageRate = averageRate;
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->vfr(), variableRate);
    QCOMPARE(clip.reader->frameStream()->vfr(), variableRate);
    // The opening seek puts the audio at frame 0.
    QCOMPARE(clip.container->audioSeeks, QList<long long>({0}));
    clip.container->audioSeeks.clear();
    for (int n = 0; n < 25; ++n)
        QCOMPARE(clip.reader->getFrame().audio().sampleSetCount(), 100);
    QCOMPARE(clip.container->audioSeeks, QList<long long>());
    // Frame 25 goes back to 1 × 3125 and frame 50 to 2 × 3125. The loop has to include frame 50,
    // or the second seek would not be seen.
    for (int n = 25; n < 51; ++n)
        QCOMPARE(clip.reader->getFrame().audio().sampleSetCount(), 100);
    QCOMPARE(clip.container->audioSeeks, audioSeeks);

    // A seek starts counting again from the second the frame lies in.
    if (!audioSeeks.isEmpty()) {
        clip.container->audioSeeks.clear();
        QVERIFY(clip.reader->seek(30));
        // The seek itself places the audio at the nominal rate, 30 × 100 sample sets; the average
        // rate comes in again at the next whole second.
        QCOMPARE(clip.container->audioSeeks, QList<long long>({3000}));
        clip.container->audioSeeks.clear();
        for (int n = 30; n < 50; ++n)
            clip.reader->getFrame();
        QCOMPARE(clip.container->audioSeeks, QList<long long>());
        // This is frame 50, the start of second 2, hence 2 × 3125 = 6250.
        clip.reader->getFrame();
        QCOMPARE(clip.container->audioSeeks, QList<long long>({6250}));
    }
}

// A frame's count is the difference between two rounded-up starts. At 29.97 fps a frame lasts
// 1601.6 sample sets, so the starts are 0, 1602, 3204, 4805, 6407 and 8008, which gives 1602,
// 1602, 1601, 1602, 1601 and then repeats. At 24 fps and 44.1 kHz, 1837.5 gives 1838 and 1837 in
// turn.
void TestGeneralReader::audioPerFrame_data()
{
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("29.97 at 48 kHz") << Media::FrameRate(30000, 1001, false) << 48000
                                     << QList<int>({1602, 1602, 1601, 1602, 1601, 1602, 1602, 1601, 1602, 1601});
    QTest::newRow("25 at 48 kHz") << Media::FrameRate(25, 1, false) << 48000 << QVector<int>(10, 1920).toList();
    QTest::newRow("24 at 44.1 kHz") << Media::FrameRate(24, 1, false) << 44100
                                    << QList<int>({1838, 1837, 1838, 1837, 1838, 1837, 1838, 1837, 1838, 1837});
}

void TestGeneralReader::audioPerFrame()
{
    QFETCH(Media::FrameRate, rate);
    QFETCH(int, sampleRate);
    QFETCH(QList<int>, counts);

    Clip clip(counts.size(), encoding(VideoEncoding::TypeAvidUncompressed), sampleRate, rate);
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->frameStream()->outputAudioSpec().frequency(), sampleRate);
    QList<int> delivered;
    int next = 0;
    bool continuous = true;
    for (int n = 0; n < counts.size(); ++n) {
        const Media::InterleavedAudio audio = clip.reader->getFrame().audio();
        delivered << audio.sampleSetCount();
        // The counts alone would not show a gap or an overlap. Comparing the first sample of each
        // frame with the running total proves that the blocks join.
        continuous = continuous && sampleValue(audio, 0) == next % 256;
        next += audio.sampleSetCount();
    }
    QCOMPARE(delivered, counts);
    QVERIFY(continuous);

    // Read for its audio alone at the same rate, the clip is cut the same way.
    auto *container = new ScriptedContainer;
    Fakes::FakeAudioStream *audio = container->addAudioStream(Media::AudioEncoding::pcm16LittleEndian(), 1, sampleRate);
    audio->packets = audioRamp(sampleRate, 1000);
    Media::GeneralReader reader(container);
    QVERIFY(reader.initialize());
    QVERIFY(reader.createAudioFrameStream());
    auto *stream = static_cast<Media::GeneralAudioFrameStream *>(reader.frameStream());
    // The audio-only stream has no video to take a rate from, so the rate has to be set before the
    // first getAudio().
    stream->setFrameRate(rate);
    delivered.clear();
    for (int n = 0; n < counts.size(); ++n)
        delivered << stream->getAudio().sampleSetCount();
    QCOMPARE(delivered, counts);
    QCOMPARE(reader.pos(), 0); // no video decoder
}

// Counts are sample sets per frame. Switching audio off also stops raw decoded audio, even when
// that was asked for separately.
void TestGeneralReader::audioSwitches_data()
{
    QTest::addColumn<bool>("anyAudio");
    QTest::addColumn<bool>("rawDecoded");
    QTest::addColumn<int>("audioCount");
    QTest::addColumn<int>("rawDecodedCount");

    QTest::newRow("audio") << true << false << 100 << 0;
    QTest::newRow("audio and raw decoded audio") << true << true << 100 << 100;
    QTest::newRow("no audio") << false << false << 0 << 0;
    QTest::newRow("no audio at all, raw or not") << false << true << 0 << 0;
}

void TestGeneralReader::audioSwitches()
{
    QFETCH(bool, anyAudio);
    QFETCH(bool, rawDecoded);
    QFETCH(int, audioCount);
    QFETCH(int, rawDecodedCount);

    Clip clip(3, encoding(VideoEncoding::TypeAvidUncompressed), 2500);
    clip.reader->setProduceAnyAudio(anyAudio);
    clip.reader->setProduceAnyRawDecodedAudio(rawDecoded);
    QVERIFY(clip.reader->initialize());
    // Reports the switch, not the outcome: in the last row it is true although no raw samples
    // arrive.
    QCOMPARE(clip.reader->frameStream()->producesRawDecodedAudio(), rawDecoded);
    for (int n = 0; n < 2; ++n) {
        const Media::Frame frame = clip.reader->getFrame();
        QCOMPARE(tagOf(frame), n);
        QCOMPARE(frame.audio().sampleSetCount(), audioCount);
        QCOMPARE(frame.rawDecodedAudio().sampleSetCount(), rawDecodedCount);
        // Raw audio essence is expected in none of the rows, whichever switches are on.
        QCOMPARE(frame.rawAudioEssence().sampleSetCount(), 0);
        if (audioCount > 0)
            QCOMPARE(sampleValue(frame.audio(), 0), n * 100);
    }
}

// Raw decoded output changes the encoding just for the Dolby formats, where the decoder delivers
// PCM in place of the essence. A PCM stream keeps its own encoding, here 24-bit, although the fake
// decoder works in 16-bit.
void TestGeneralReader::dolbyDecoderOutputEncoding_data()
{
    QTest::addColumn<Media::AudioEncoding>("essence");
    QTest::addColumn<bool>("rawDecoded");
    QTest::addColumn<Media::AudioEncoding>("expected");

    const Media::AudioEncoding pcm = Media::AudioEncoding::pcm16LittleEndian();
    QTest::newRow("AC-3") << Media::AudioEncoding::ac3() << false << Media::AudioEncoding::ac3();
    QTest::newRow("AC-3 raw decoded") << Media::AudioEncoding::ac3() << true << pcm;
    QTest::newRow("E-AC-3 raw decoded") << Media::AudioEncoding::eac3() << true << pcm;
    QTest::newRow("PCM raw decoded") << Media::AudioEncoding::pcm24LittleEndian() << true
                                     << Media::AudioEncoding::pcm24LittleEndian();
}

void TestGeneralReader::dolbyDecoderOutputEncoding()
{
    QFETCH(Media::AudioEncoding, essence);
    QFETCH(bool, rawDecoded);
    QFETCH(Media::AudioEncoding, expected);

    // Every audio decoder is the fake one, which delivers raw samples as 16-bit PCM.
    for (int row = 0; row < Media::DecoderSelection::AudioRowCount; ++row) {
        Media::DecoderSelection::setAudioMaker(Media::DecoderSelection::AudioRow(row),
            [](const Media::AudioDecoderRequest &request) -> Media::AudioDecoder * {
                return new Fakes::FakeAudioDecoder(request.sampleRate, request.channelCount);
            });
    }
    Clip clip(2);
    clip.container->addAudioStream(essence, 2)->packets = audioRamp(4000, 1000);
    clip.reader->setProduceAnyRawDecodedAudio(rawDecoded);
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->frameStream()->audioEssenceEncoding(), essence);
    QCOMPARE(clip.reader->frameStream()->audioDecoderOutputEncoding(), expected);
}

// Data is fetched once for each frame read, from the first data stream alone, although both
// streams are listed in the infos.
void TestGeneralReader::dataOfFirstDataStream()
{
    Clip clip(3);
    FakeDataStream *first = clip.container->addDataStream();
    FakeDataStream *second = clip.container->addDataStream();
    QVERIFY(clip.reader->initialize());
    QCOMPARE(clip.reader->dataStreamInfos().size(), 2);
    QVERIFY(clip.reader->frameStream()->hasAncData());
    clip.reader->getFrame();
    clip.reader->getFrame();
    QCOMPARE(first->reads, 2);
    QCOMPARE(second->reads, 0);

    // This switch also works on an open reader: the next frame is read without asking the data
    // stream.
    clip.reader->setProduceAnyData(false);
    clip.reader->getFrame();
    QCOMPARE(first->reads, 2);

    Clip withoutData(2);
    QVERIFY(withoutData.reader->initialize());
    QVERIFY(!withoutData.reader->frameStream()->hasAncData());
}

// The frame stream must give the reader's own answers, and seeking or reading through it moves the
// reader as well.
void TestGeneralReader::frameStreamAnswers()
{
    Clip clip(7,
        encoding(VideoEncoding::TypeJfif, 64, 32, FrameFormat::PackingUYVY422,
            Maybe<FrameFormat::Dominance>(FrameFormat::DominanceTopFieldFirst)));
    clip.container->gopStarts = {0, 4};
    clip.reader->setProduceAnyRawDecodedVideo(true);
    QVERIFY(clip.reader->initialize());
    Media::FrameStream *stream = clip.reader->frameStream();
    QCOMPARE(stream->dominance(), FrameFormat::DominanceTopFieldFirst);
    QCOMPARE(stream->rate(), Media::FrameRate(25, 1, false));
    QCOMPARE(stream->geometry(), Media::FrameGeometry::simple(64, 32));
    // With GOP starts {0, 4}, decoding frame 6 begins at 4, and the first start at or after frame
    // 1 is 4 as well.
    QCOMPARE(stream->gopStartToDecode(6), 4);
    QCOMPARE(stream->gopStartAtOrAfter(1), 4);
    QVERIFY(stream->producesRawDecodedVideo());
    QVERIFY(!stream->producesRawDecodedAudio());
    QCOMPARE(stream->videoEssenceEncoding().type(), VideoEncoding::TypeJfif);
    // Without audio: null specifications and the unknown encoding.
    QVERIFY(stream->outputAudioSpec().isNull());
    QVERIFY(stream->outputRawDecodedAudioSpec().isNull());
    QCOMPARE(stream->audioEssenceEncoding(), Media::AudioEncoding::unknown());
    QVERIFY(stream->ancEssenceEncoding().isNull());
    // Frame 5 lies inside the GOP that starts at 4, so the stream's seek has to discard a picture
    // just as the reader's does.
    QVERIFY(stream->seek(5));
    QCOMPARE(stream->pos(), 5);
    QCOMPARE(tagOf(stream->getFrame()), 5);
    QCOMPARE(stream->pos(), 6);
    // The picture stream reads on without moving the position.
    QCOMPARE(clip.reader->outVideoStream()->getPicture().yPlane().line(0).constQuint8Ptr()[0], quint8(6));
    QCOMPARE(clip.reader->outVideoStream()->pos(), 6);

    // An encoding that states no dominance is reported as progressive.
    Clip progressive(2);
    QVERIFY(progressive.reader->initialize());
    QCOMPARE(progressive.reader->frameStream()->dominance(), FrameFormat::DominanceProgressive);
}

// An audio-only stream cannot cut blocks or find a frame before it knows the frame rate: until
// then getAudio() returns null with a warning and seek() is refused. Frame count and position are
// -1 here, and each frame counts as its own GOP start.
void TestGeneralReader::audioFrameStream()
{
    auto *container = new ScriptedContainer;
    Fakes::FakeAudioStream *audio = container->addAudioStream(Media::AudioEncoding::pcm16LittleEndian(), 2, 48000);
    audio->packets = audioRamp(48000, 1000);
    Media::GeneralReader reader(container);
    QVERIFY(reader.initialize());
    QVERIFY(reader.createAudioFrameStream());
    auto *stream = static_cast<Media::GeneralAudioFrameStream *>(reader.frameStream());

    MessageCapture capture;
    QVERIFY(stream->getAudio().isNull());
    QVERIFY(capture.contains(QStringLiteral("GeneralAudioFrameStream::getAudio - no frame rate has been set")));
    QVERIFY(!stream->seek(3));

    QCOMPARE(stream->firstFrame(), 0);
    QCOMPARE(stream->frameCount(), -1);
    QCOMPARE(stream->pos(), -1);
    QCOMPARE(stream->gopStartToDecode(7), 7);
    QCOMPARE(stream->gopStartAtOrAfter(7), 7);
    QVERIFY(!stream->hasAncData());
    QVERIFY(!stream->vfr());
    QCOMPARE(stream->dominance(), FrameFormat::DominanceProgressive);
    QVERIFY(stream->geometry().isNull());
    QCOMPARE(stream->outputAudioSpec().channelCount(), 2);
    QCOMPARE(stream->audioEssenceEncoding(), Media::AudioEncoding::pcm16LittleEndian());

    stream->setFrameRate(Media::FrameRate(25, 1, false));
    QCOMPARE(stream->rate(), Media::FrameRate(25, 1, false));
    // 48000 / 25 = 1920 sample sets a block. The blocks must join: they start at 0, 1920 and 3840,
    // with the values 0, 128 and 0.
    for (int n = 0; n < 3; ++n) {
        const Media::InterleavedAudio block = stream->getAudio();
        QCOMPARE(block.sampleSetCount(), 1920);
        QCOMPARE(sampleValue(block, 0), (n * 1920) % 256);
    }
    // Frames need video.
    QVERIFY(stream->getFrame().isNull());
}

// Seeking by frame has to use the same rounded-up starts as reading in order, or the blocks after
// a seek would differ in length from those read straight through.
void TestGeneralReader::audioFrameStreamSeekByFrame()
{
    auto *container = new ScriptedContainer;
    Fakes::FakeAudioStream *audio = container->addAudioStream(Media::AudioEncoding::pcm16LittleEndian(), 1, 48000);
    audio->packets = audioRamp(48000, 1000);
    Media::GeneralReader reader(container);
    QVERIFY(reader.initialize());
    QVERIFY(reader.createAudioFrameStream());
    auto *stream = static_cast<Media::GeneralAudioFrameStream *>(reader.frameStream());
    stream->setFrameRate(Media::FrameRate(30000, 1001, false));
    QCOMPARE(stream->getAudio().sampleSetCount(), 1602);

    // Frame 12 at 30000/1001 starts at sample set ⌈12 × 48000 × 1001 / 30000⌉ = 19220, and
    // carries frame 12's count (1601), not the count of the frame that came next before.
    QVERIFY(stream->seek(12));
    QCOMPARE(container->audioSeeks, QList<long long>({19220}));
    // Frame 13 starts at ⌈20820.8⌉ = 20821, so frame 12 has 20821 - 19220 = 1601 sample sets.
    // Frame 14 starts at 22423, which gives the 1602 of the next block.
    QCOMPARE(stream->getAudio().sampleSetCount(), 1601);
    QCOMPARE(stream->getAudio().sampleSetCount(), 1602);
    // A negative frame is refused even though a rate is set.
    QVERIFY(!stream->seek(-1));
}

QTEST_GUILESS_MAIN(TestGeneralReader)
#include "tst_generalreader.moc"
