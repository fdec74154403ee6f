// The audio output over openal-soft's null device, which plays in real time and sounds nothing:
// sources and buffer formats, auto-play and stop counts, the buffer pool, and failures made
// through the call seam.
#include "playback/audio/OpenAlPlayer.h"
#include "playback/audio/OpenAlSystem.h"
#include "playback/audio/UniversalAudioPlayer.h"

#include "media/audio/OwnedInterleavedAudio.h"

#include "MessageCapture.h"
#include "ScriptedOpenAl.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <memory>

using Media::AudioPacking;
using Media::AudioSpec;
using Media::OwnedInterleavedAudio;

// Lets QtTest carry AudioPacking as a data column. The macro must stand outside any namespace and
// before the type's first use in addColumn.
Q_DECLARE_METATYPE(Media::AudioPacking)

namespace {

// The logging category under which the player reports. Tests that compare its whole warning list
// pass it to MessageCapture, so that lines from other categories can't upset the comparison.
const QString playerCategory = QStringLiteral("openAlPlayer");

AudioSpec stereo48k()
{
    // Two channels fit one source, so a player with this spec takes one buffer for each block with
    // samples. The tests' pool arithmetic counts on that.
    return AudioSpec(AudioPacking::le16(), 48000, 2);
}

// 16-bit samples telling their channel and set apart: channel c of set s is 100 c + s % 50, with
// the sign of the set's parity.
qint16 sampleOf(int set, int channel)
{
    // Channel is counted from 0 here: sampleOf(57, 1) is 200 + 7, negated because 57 is odd, so
    // -207. Magnitudes of channel 0 lie in 100..149, of channel 1 in 200..249 and so on, so a
    // swapped channel can't pass for the right one. Values repeat after 50 sets.
    const int value = 100 * (channel + 1) + set % 50;
    return qint16(set % 2 ? -value : value);
}

// Makes a block filled with sampleOf's pattern in the given spec. The tests keep the result in a
// local and push the audio() taken from it, so the owner outlives the push.
OwnedInterleavedAudio block(const AudioSpec &spec, int sets)
{
    OwnedInterleavedAudio owned(spec, sets);
    for (int set = 0; set < sets; ++set) {
        for (int channel = 0; channel < spec.channelCount(); ++channel)
            owned.audioRef().setSample(set, channel, sampleOf(set, channel));
    }
    return owned;
}

qint16 uploadedSample(const ScriptedOpenAl::Upload &upload, int set, int channel)
{
    // Holds for the two formats these tests expect: whatever isn't stereo is read as mono.
    const int channels = upload.format == AL_FORMAT_STEREO16 ? 2 : 1;
    // The bytes are interleaved 16-bit samples, two bytes each. Set 57, channel 1 of a stereo
    // upload starts at byte 2 * (57 * 2 + 1) = 230.
    return qFromLittleEndian<qint16>(upload.bytes.constData() + 2 * (set * channels + channel));
}

} // namespace

// Each test function, and each data row of one, runs between init() and cleanup() with its own
// call script and system, so scripted failures and recorded uploads don't carry over from one to
// the next.
class TestOpenAlPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sourcesAndFormats_data();
    void sourcesAndFormats();
    void otherPackingsBecome16Bit_data();
    void otherPackingsBecome16Bit();
    void otherSpecsRefused();
    void universalPlayerFollowsTheSpec();
    void autoPlay_data();
    void autoPlay();
    void stopCounts();
    void stopDrainsUnstartedSources();
    void playedCountFollowsTheDevice();
    void sampleSetsBeforePlaying();
    void bufferPoolRetries_data();
    void bufferPoolRetries();
    void fewBuffersLeftWarn();
    void poolExhausted();
    void uploadFailure();
    void noDevice();

private:
    // Declared before m_system so that, even without cleanup(), the system is destroyed first,
    // while the scripted calls are still installed.
    std::unique_ptr<ScriptedOpenAl> m_al;
    std::unique_ptr<OpenAlSystem> m_system;
};

void TestOpenAlPlayer::initTestCase()
{
    // openal-soft's device that plays in real time into nothing.
    qputenv("ALSOFT_DRIVERS", "null");
    // Several tests look for messages below warning level, such as the free buffer counts, which
    // they could not find with the category's debug output off.
    QLoggingCategory::setFilterRules(QStringLiteral("openAlPlayer.debug=true"));
}

void TestOpenAlPlayer::init()
{
    // The constructor installs the script, so it has to come before the system, which opens its
    // device through it.
    m_al = std::make_unique<ScriptedOpenAl>();
    // noDevice has to set failOpenDevice before a system exists, so it makes its own.
    if (QString(QTest::currentTestFunction()) != "noDevice") {
        m_system = std::make_unique<OpenAlSystem>();
        QVERIFY(m_system->hasDevice());
    }
}

void TestOpenAlPlayer::cleanup()
{
    // The reverse of init(): the system goes while the scripted calls are installed, and then the
    // script's destructor takes them out.
    m_system.reset();
    m_al.reset();
}

// Channels are paired into stereo sources, and an odd last one gets a mono source. Five channels
// give 0 and 1, 2 and 3, then 4 alone: two stereo sources and one mono.
void TestOpenAlPlayer::sourcesAndFormats_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QList<int>>("formats"); // one buffer per source

    QTest::newRow("mono") << 1 << QList<int> {AL_FORMAT_MONO16};
    QTest::newRow("stereo") << 2 << QList<int> {AL_FORMAT_STEREO16};
    QTest::newRow("3 channels") << 3 << QList<int> {AL_FORMAT_STEREO16, AL_FORMAT_MONO16};
    QTest::newRow("5 channels") << 5 << QList<int> {AL_FORMAT_STEREO16, AL_FORMAT_STEREO16, AL_FORMAT_MONO16};
    QTest::newRow("5.1") << 6 << QList<int> {AL_FORMAT_STEREO16, AL_FORMAT_STEREO16, AL_FORMAT_STEREO16};
}

void TestOpenAlPlayer::sourcesAndFormats()
{
    QFETCH(int, channels);
    QFETCH(QList<int>, formats);
    const AudioSpec spec(AudioPacking::le16(), 48000, channels);
    OpenAlPlayer player(spec);
    // The sources exist after init(), before anything is pushed. The buffers are queued by push().
    QVERIFY(player.init());
    QCOMPARE(player.sourceCount(), formats.size());

    const OwnedInterleavedAudio audio = block(spec, 100);
    player.push(audio.audio());
    QCOMPARE(m_al->uploads.size(), formats.size());
    QCOMPARE(player.queuedBufferCount(), formats.size());
    // One push takes one buffer per source from the pool of 1024, so 5 channels leave 1021.
    QCOMPARE(player.freeBufferCount(), 1024 - formats.size());
    // Source i plays channels 2i and 2i + 1.
    for (int source = 0; source < formats.size(); ++source) {
        const ScriptedOpenAl::Upload &upload = m_al->uploads.at(source);
        QCOMPARE(int(upload.format), formats.at(source));
        QCOMPARE(upload.frequency, 48000);
        const int uploadChannels = upload.format == AL_FORMAT_STEREO16 ? 2 : 1;
        // 100 sets of two-byte samples: 400 bytes for a stereo source, 200 for a mono one.
        QCOMPARE(upload.bytes.size(), 100 * 2 * uploadChannels);
        // Sets 0 and 99 are the ends of the block, where a wrong length or offset would show. 1
        // and 57 are odd and so negative, which checks the sign.
        for (int set : {0, 1, 57, 99}) {
            for (int channel = 0; channel < uploadChannels; ++channel)
                QCOMPARE(uploadedSample(upload, set, channel), sampleOf(set, 2 * source + channel));
        }
    }
}

void TestOpenAlPlayer::otherPackingsBecome16Bit_data()
{
    QTest::addColumn<AudioPacking>("packing");
    QTest::newRow("24-bit") << AudioPacking::le24();
    QTest::newRow("24 in 32 bits") << AudioPacking::le24in32();
    QTest::newRow("big-endian 16-bit") << AudioPacking::be16();
    QTest::newRow("float") << AudioPacking::le32float();
    QTest::newRow("double") << AudioPacking::le64float();
}

// Whatever the packing of the input, the player has to upload 16-bit stereo. The samples start as
// 16-bit values, so the conversion has nothing to lose and the result can be compared with
// sampleOf directly.
void TestOpenAlPlayer::otherPackingsBecome16Bit()
{
    QFETCH(AudioPacking, packing);
    const AudioSpec spec(packing, 48000, 2);
    const int sets = 64;
    // The same 16-bit values written in the packing, by hand.
    OwnedInterleavedAudio audio(spec, sets);
    // Writing the bytes here, and not through block(), keeps the input independent of setSample. A
    // mistake shared by writing and reading a packing would otherwise cancel out.
    quint8 *bytes = static_cast<quint8 *>(audio.audioRef().data().startPtr());
    const int stored = packing.bytesPerStoredSample();
    for (int set = 0; set < sets; ++set) {
        for (int channel = 0; channel < 2; ++channel) {
            const qint16 value = sampleOf(set, channel);
            // Samples are interleaved and each takes its stored size, padding included: with 4
            // stored bytes, set 3, channel 1 is at byte (3 * 2 + 1) * 4 = 28.
            quint8 *at = bytes + (set * 2 + channel) * stored;
            if (packing == AudioPacking::le24()) {
                // Moves the value into the upper 16 of the 24 bits. -101 becomes -25856, written
                // low byte first as 00 9B FF.
                const qint32 wide = qint32(value) * 256;
                for (int byte = 0; byte < 3; ++byte)
                    at[byte] = quint8(wide >> (8 * byte));
            } else if (packing == AudioPacking::le24in32()) {
                // The 24 bits in the high bytes of the word.
                qToLittleEndian<qint32>(qint32(value) * 65536, at);
            } else if (packing == AudioPacking::be16()) {
                qToBigEndian<qint16>(value, at);
            } else if (packing == AudioPacking::le32float()) {
                // Full scale is 1.0, so 100 becomes 100 / 32768. Dividing by a power of two is
                // exact for these values, so no error comes in on this side.
                const float f = value / 32768.0f;
                std::memcpy(at, &f, 4);
            } else {
                const double d = value / 32768.0;
                std::memcpy(at, &d, 8);
            }
        }
    }
    OpenAlPlayer player(spec);
    QVERIFY(player.init());
    player.push(audio.audio());
    QCOMPARE(m_al->uploads.size(), 1);
    const ScriptedOpenAl::Upload &upload = m_al->uploads.first();
    QCOMPARE(int(upload.format), AL_FORMAT_STEREO16);
    // Two channels of two bytes make 4 bytes a set, whatever the input took.
    QCOMPARE(upload.bytes.size(), sets * 4);
    for (int set = 0; set < sets; ++set) {
        for (int channel = 0; channel < 2; ++channel) {
            const int difference = qAbs(uploadedSample(upload, set, channel) - sampleOf(set, channel));
            // One step of difference is allowed for the way a conversion scales and rounds:
            // multiplying by 32767 and cutting off the fraction, for example, turns 100 / 32768
            // into 99.
            QVERIFY2(difference <= 1, qPrintable(QString("set %1 channel %2").arg(set).arg(channel)));
        }
    }
}

void TestOpenAlPlayer::otherSpecsRefused()
{
    OpenAlPlayer player(stereo48k());
    QVERIFY(player.init());
    // Differs from the player's spec in the rate alone, which is enough for push() to refuse it.
    const OwnedInterleavedAudio other = block(AudioSpec(AudioPacking::le16(), 44100, 2), 100);
    MessageCapture capture;
    player.push(other.audio());
    QCOMPARE(capture.warnings(playerCategory).size(), 1);
    QVERIFY(capture.warnings(playerCategory).first().startsWith("push: can't accept audio"));
    QCOMPARE(player.queuedBufferCount(), 0);
    QVERIFY(m_al->uploads.isEmpty());
    // A spec without a format is accepted, so pushing null audio to a player is not an error.
    QVERIFY(player.accepts(AudioSpec()));
    QVERIFY(player.accepts(stereo48k()));
}

// The universal player picks an inner player by what is pushed: it keeps the current one while the
// spec stays the same and puts another in its place when the spec changes.
void TestOpenAlPlayer::universalPlayerFollowsTheSpec()
{
    std::unique_ptr<AudioPlayer> made(m_system->createUniversalPlayer());
    auto *player = dynamic_cast<UniversalAudioPlayer *>(made.get());
    QVERIFY(player);
    QVERIFY(player->init());
    // Before the first push no format is known, and both stop() and the played count have to
    // answer 0.
    QCOMPARE(player->stop(), 0);
    QCOMPARE(player->sampleSetsPlayed(), 0);

    const OwnedInterleavedAudio first = block(stereo48k(), 100);
    player->push(first.audio());
    auto *inner = dynamic_cast<OpenAlPlayer *>(player->innerPlayer());
    QVERIFY(inner);
    QCOMPARE(inner->spec(), stereo48k());
    player->push(first.audio());
    // The same spec again must keep the same inner player, or its queue would be lost. Both blocks
    // are then queued in it.
    QCOMPARE(player->innerPlayer(), inner);
    QCOMPARE(inner->queuedBufferCount(), 2);

    // Another rate: a new inner player takes it.
    const OwnedInterleavedAudio other = block(AudioSpec(AudioPacking::le16(), 44100, 2), 100);
    player->push(other.audio());
    // Read again because the push changed the inner player, and the earlier pointer must not be
    // used after that.
    inner = dynamic_cast<OpenAlPlayer *>(player->innerPlayer());
    QVERIFY(inner);
    QCOMPARE(inner->spec().frequency(), 44100);
    // Only the new block is counted: the two queued at 48000 don't move to the new player.
    QCOMPARE(inner->queuedBufferCount(), 1);
    QCOMPARE(m_al->uploads.last().frequency, 44100);

    // Audio without a format makes a silent player; the next real block a sounding one again.
    player->push(Media::InterleavedAudio());
    QVERIFY(dynamic_cast<NullAudioPlayer *>(player->innerPlayer()));
    player->push(first.audio());
    QVERIFY(dynamic_cast<OpenAlPlayer *>(player->innerPlayer()));
}

void TestOpenAlPlayer::autoPlay_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QList<bool>>("pushes"); // true: a block with samples, false: null audio
    QTest::addColumn<int>("startsAfter"); // pushes made when playback starts; 0: it does not

    QTest::newRow("at 1") << 1 << QList<bool> {true, true} << 1;
    QTest::newRow("at 3") << 3 << QList<bool> {true, true, true, true} << 3;
    // With a threshold of 2, pushes 2 and 4 are the ones with samples, so playback starts at the
    // fourth push.
    QTest::newRow("null audio does not count") << 2 << QList<bool> {false, true, false, true} << 4;
    QTest::newRow("not reached") << 3 << QList<bool> {true, true} << 0;
}

void TestOpenAlPlayer::autoPlay()
{
    QFETCH(int, at);
    QFETCH(QList<bool>, pushes);
    QFETCH(int, startsAfter);
    OpenAlPlayer player(stereo48k());
    QVERIFY(player.init());
    player.autoPlayAtPacketCount(at);
    // 4800 sets last 100 ms at 48000, so the audio queued at the start is still sounding when
    // sourcesPlaying() is checked after the loop.
    const OwnedInterleavedAudio audio = block(stereo48k(), 4800);
    int started = 0;
    for (int i = 0; i < pushes.size(); ++i) {
        player.push(pushes.at(i) ? audio.audio() : Media::InterleavedAudio());
        // Keeps the number of the first push after which a play call was seen. Later pushes don't
        // change it.
        if (!started && m_al->playCalls > 0)
            started = i + 1;
    }
    QCOMPARE(started, startsAfter);
    QCOMPARE(player.sourcesPlaying(), startsAfter > 0);
    player.stop();
}

void TestOpenAlPlayer::stopCounts()
{
    OpenAlPlayer player(stereo48k());
    QVERIFY(player.init());
    // Called with nothing queued. The pushes that follow belong to a player that is meant to be
    // playing, so stop() counts their samples, unlike in stopDrainsUnstartedSources.
    player.play();
    const OwnedInterleavedAudio audio = block(stereo48k(), 1000);
    for (int i = 0; i < 3; ++i)
        player.push(audio.audio());
    // Stopping finishes every queued block, heard or not.
    QCOMPARE(player.stop(), 3000);
    // stop() deletes the sources but keeps the buffers, which all return to the pool for the next
    // start.
    QCOMPARE(player.sourceCount(), 0);
    QCOMPARE(player.queuedBufferCount(), 0);
    QCOMPARE(player.freeBufferCount(), 1024);

    MessageCapture capture;
    // A second stop() has nothing to finish: it reports 0, not the earlier 3000, and leaves a
    // message.
    QCOMPARE(player.stop(), 0);
    QVERIFY(capture.contains("stop when already stopped"));

    // The next push makes the sources again; counting starts afresh.
    player.play();
    player.push(audio.audio());
    QCOMPARE(player.sourceCount(), 1);
    QCOMPARE(player.stop(), 1000);
}

void TestOpenAlPlayer::stopDrainsUnstartedSources()
{
    // Outlives the player in the inner block, so that messages from its destructor are captured
    // too.
    MessageCapture capture;
    {
        OpenAlPlayer player(AudioSpec(AudioPacking::le16(), 48000, 3));
        QVERIFY(player.init());
        const OwnedInterleavedAudio audio = block(player.spec(), 1000);
        for (int i = 0; i < 3; ++i)
            player.push(audio.audio());
        // Three channels need two sources, so three blocks take 3 * 2 = 6 buffers.
        QCOMPARE(player.freeBufferCount(), 1024 - 6);
        // Never started: nothing was played, but every buffer comes back.
        QCOMPARE(player.stop(), 0);
        QCOMPARE(player.freeBufferCount(), 1024);
        QCOMPARE(player.queuedBufferCount(), 0);
        player.push(audio.audio());
        QCOMPARE(player.queuedBufferCount(), 2);
        // Destroyed with buffers queued on sources that never played.
    }
    QVERIFY(!capture.mentions("Buffer and sample counts array is not empty"));
    // The two buffers still queued at destruction must be back in the pool before it is deleted.
    // Otherwise this line would say 1022.
    QVERIFY(capture.mentions("deleteBuffers: 1024 free buffers"));
    QCOMPARE(capture.warnings(playerCategory), QStringList());
}

void TestOpenAlPlayer::playedCountFollowsTheDevice()
{
    OpenAlPlayer player(stereo48k());
    QVERIFY(player.init());
    const OwnedInterleavedAudio audio = block(stereo48k(), 480);
    player.push(audio.audio());
    player.push(audio.audio());
    player.play();
    QVERIFY(player.sourcesPlaying());
    // The null device plays in real time: 20 ms, whole blocks at a time.
    QTRY_COMPARE(player.sampleSetsPlayed(), 960);
    QCOMPARE(player.queuedBufferCount(), 0);
    QCOMPARE(player.freeBufferCount(), 1024);
    // Ran dry: the next push starts it again.
    QTRY_VERIFY(!player.sourcesPlaying());
    // Compared as a difference because play() above has already made calls.
    const int plays = m_al->playCalls;
    player.push(audio.audio());
    QCOMPARE(m_al->playCalls, plays + 1);
    // Waits for the queued block to be heard instead of cutting it short, then does what stop()
    // does: the sources go and the buffers return.
    player.blockingPlayToFinishThenStop();
    QCOMPARE(player.sourceCount(), 0);
    QCOMPARE(player.freeBufferCount(), 1024);
}

void TestOpenAlPlayer::sampleSetsBeforePlaying()
{
    OpenAlPlayer player(stereo48k());
    QVERIFY(player.init());
    const OwnedInterleavedAudio audio = block(stereo48k(), 480);
    player.push(audio.audio());
    MessageCapture capture;
    // A block is queued but play() was not called, so the count is 0 and the question itself is
    // warned about.
    QCOMPARE(player.sampleSetsPlayed(), 0);
    QCOMPARE(capture.warnings(playerCategory), QStringList {"sampleSetsPlayed: when not playing"});
}

// The pool is asked for at full size twice, then in steps of 128 fewer from 896 down to 128, and
// last with 16. The rows stop that sequence at different points.
void TestOpenAlPlayer::bufferPoolRetries_data()
{
    QTest::addColumn<int>("failures"); // the first so many calls fail
    QTest::addColumn<int>("largest"); // calls for more names fail too
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("pool");

    QTest::newRow("first call made") << 0 << 1024 << QList<int> {1024} << 1024;
    QTest::newRow("second call made") << 1 << 1024 << QList<int> {1024, 1024} << 1024;
    // 1024 is more than 1000 and fails both times. 896 is the first count that passes.
    QTest::newRow("896 at most") << 0 << 1000 << QList<int> {1024, 1024, 896} << 896;
    QTest::newRow("only 16") << 0 << 16 << QList<int> {1024, 1024, 896, 768, 640, 512, 384, 256, 128, 16} << 16;
    QTest::newRow("none") << 0 << 0 << QList<int> {1024, 1024, 896, 768, 640, 512, 384, 256, 128, 16} << 0;
}

void TestOpenAlPlayer::bufferPoolRetries()
{
    QFETCH(int, failures);
    QFETCH(int, largest);
    QFETCH(QList<int>, counts);
    QFETCH(int, pool);
    int calls = 0;
    // Must be set before the player is made, because the player's constructor allocates the pool.
    // With failures 1 and largest 1024, call 0 fails and call 1 succeeds with the same count.
    m_al->failGenBuffers = [&](ALsizei count) { return calls++ < failures || count > largest; };
    MessageCapture capture;
    OpenAlPlayer player(stereo48k());
    QCOMPARE(QList<int>(m_al->genBuffersCounts.begin(), m_al->genBuffersCounts.end()), counts);
    QCOMPARE(player.freeBufferCount(), pool);
    const QStringList warnings = capture.warnings(playerCategory);
    // Each call after the first is announced by one retry warning, so ten calls give nine.
    QCOMPARE(
        warnings.filter(QRegularExpression("^initBufferPool: retry with \\d+ buffers$")).size(), counts.size() - 1);
    if (pool == 0) {
        QVERIFY(warnings.contains("initBufferPool: still failed, give up"));
        QVERIFY(warnings.contains("initBufferPool failed"));
        // Nothing to queue with: each push drops its samples.
        QVERIFY(player.init());
        const OwnedInterleavedAudio audio = block(stereo48k(), 100);
        player.push(audio.audio());
        QCOMPARE(player.queuedBufferCount(), 0);
        QVERIFY(capture.warnings(playerCategory).contains("getBuffer: no buffers available"));
    } else {
        QVERIFY(capture.contains(QString("initBufferPool: allocated %1 buffers").arg(pool)));
    }
}

void TestOpenAlPlayer::fewBuffersLeftWarn()
{
    // Makes the constructor's own attempts fail, so that the pool is empty and can then be filled
    // with exactly 21 buffers.
    m_al->failGenBuffers = [](ALsizei) { return true; };
    OpenAlPlayer player(stereo48k());
    m_al->failGenBuffers = nullptr;
    QVERIFY(player.initBufferPool(21));
    MessageCapture capture;
    unsigned int first = 0;
    QVERIFY(player.getBuffer(first));
    // OpenAL keeps the name 0 for "no buffer", so a real one differs from the value set here
    // before the call.
    QVERIFY(first != 0);
    QCOMPARE(capture.warnings(playerCategory), QStringList());
    QVERIFY(capture.contains("getBuffer: 20 free buffers"));
    unsigned int second = 0;
    QVERIFY(player.getBuffer(second));
    // The warning begins below 20: 21 - 1 = 20 is still an ordinary message, 21 - 2 = 19 is a
    // warning.
    QCOMPARE(capture.warnings(playerCategory), QStringList {"getBuffer: 19 free buffers"});
    std::vector<unsigned int> back {first, second};
    player.releaseBuffers(back);
    QCOMPARE(player.freeBufferCount(), 21);
}

void TestOpenAlPlayer::poolExhausted()
{
    // Every larger request fails, which leaves the smallest pool, 16 buffers, for two sources.
    m_al->failGenBuffers = [](ALsizei count) { return count > 16; };
    OpenAlPlayer player(AudioSpec(AudioPacking::le16(), 48000, 3));
    QVERIFY(player.init());
    QCOMPARE(player.freeBufferCount(), 16);
    const OwnedInterleavedAudio audio = block(player.spec(), 100);
    for (int i = 0; i < 7; ++i)
        player.push(audio.audio());
    // Without this stop() would count nothing, as the sources would never have started.
    player.play();
    MessageCapture capture;
    // 14 of 16 buffers taken: the next block fits, the one after has none for either source.
    player.push(audio.audio());
    QCOMPARE(player.queuedBufferCount(), 16);
    player.push(audio.audio());
    QVERIFY(capture.warnings(playerCategory)
                .contains("pushToOneSource: failed to get buffer for source#0; dropping samples"));
    QVERIFY(capture.warnings(playerCategory)
                .contains("pushToOneSource: failed to get buffer for source#1; dropping samples"));
    QCOMPARE(player.queuedBufferCount(), 16);
    // The block dropped is not counted.
    QCOMPARE(player.stop(), 800);
    QCOMPARE(player.freeBufferCount(), 16);
}

void TestOpenAlPlayer::uploadFailure()
{
    OpenAlPlayer player(stereo48k());
    QVERIFY(player.init());
    player.play();
    const OwnedInterleavedAudio audio = block(stereo48k(), 100);
    // The next upload fails with an out of memory error, and the one after it goes through.
    m_al->failBufferDataCalls = 1;
    MessageCapture capture;
    player.push(audio.audio());
    QCOMPARE(capture.warnings(playerCategory), QStringList {QString("error %1 in alBufferData").arg(AL_OUT_OF_MEMORY)});
    QCOMPARE(player.queuedBufferCount(), 0);
    // The buffer taken for it stays out of the pool.
    QCOMPARE(player.freeBufferCount(), 1023);
    player.push(audio.audio());
    QCOMPARE(player.queuedBufferCount(), 1);
    // Only the second block counts. The first never reached the queue.
    QCOMPARE(player.stop(), 100);
}

void TestOpenAlPlayer::noDevice()
{
    m_al->failOpenDevice = true;
    qint64 now = 0;
    // The back-off then depends on a number set here and not on elapsed time. The clock refers to
    // the local variable, so it has to be taken back before the function returns.
    RepeatedMessage::setClockForTesting([&now] { return now; });
    MessageCapture capture;
    OpenAlSystem system;
    QVERIFY(!system.hasDevice());
    QCOMPARE(capture.warnings(), QStringList {"OpenAlSystem: failed to open device"});

    // Every Play makes a player: silent at once, without a try of OpenAL's calls. The first says
    // why; the others are counted into a line after the back-off.
    for (int play = 1; play <= 4; ++play) {
        if (play == 4)
            now = RepeatedMessage::firstBackOffMs;
        std::unique_ptr<AudioPlayer> player(system.createPlayer(stereo48k()));
        QVERIFY(dynamic_cast<NullAudioPlayer *>(player.get()));
        QVERIFY(player->init());
        const OwnedInterleavedAudio audio = block(stereo48k(), 100);
        player->push(audio.audio());
        player->play();
        QCOMPARE(player->sampleSetsPlayed(), 0);
        QCOMPARE(player->stop(), 0);
    }
    RepeatedMessage::setClockForTesting({});
    QCOMPARE(capture.warnings(),
        QStringList({"OpenAlSystem: failed to open device", "OpenAlSystem: no device, playing without sound",
            "OpenAlSystem: no device, playing without sound (3 times since last logged)"}));
    // No buffer names were asked for, so no OpenAL player was made behind the silent ones.
    QVERIFY(m_al->genBuffersCounts.isEmpty());
    // A system without a device still registers as the instance, so callers that go through
    // instance() get silent players and not a null pointer.
    QCOMPARE(AudioSystem::instance(), &system);
}

// Runs with a QCoreApplication, without a window system. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOpenAlPlayer)
#include "tst_openalplayer.moc"
