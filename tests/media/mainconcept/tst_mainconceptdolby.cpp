/*
 * Tests the decoders for AC-3 and E-AC-3 audio: a worker that drives the kit, and the Dolby
 * decoder that runs one or two such workers. Some tests encode short tones, decode them with the
 * real kit and expect the same bytes as ffmpeg gives. Others replace the kit with a scripted one
 * to check requests, statuses and failures that real streams do not produce on demand.
 * Configuration comes from a settings store shared by the whole process and from a map given to
 * the decoder; the store is reset after every test. Decoding goes through initialize(), then
 * packets, then taking the samples.
 */
#include "media/mainconcept/MainConceptAc3AudioDecoder.h"
#include "media/mainconcept/MainConceptDolbyAudioDecoder.h"
#include "util/settings/Settings.h"

#include "AudioTestMedia.h"
#include "MessageCapture.h"
#include "ScriptedAudioKit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>

using namespace Media;
using AudioTestMedia::decodeAll;
using AudioTestMedia::readPackets;
using AudioTestMedia::reference;

// AudioPacking is used as a column type, which requires it to be known to QVariant.
Q_DECLARE_METATYPE(Media::AudioPacking)

namespace {

// The settings that cleanup() resets. A test that sets another key must add it here, or its value
// will reach the tests that run after it.
const QStringList dolbyKeys {"dolby/output-num-channels", "dolby/stereo-output-mode", "dolby/compression-mode",
    "dolby/dynamic-range-scale-low", "dolby/dynamic-range-scale-hi", "dolby/error-conceal-flag",
    "dolby/error-conceal-block-repeats"};

// Writes to the memory store of the one settings instance, so the values are seen by decoders
// created afterwards in the same process.
void setSettings(const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        Settings::instance()->setValue(Settings::Key(it.key()), it.value(), Settings::MemoryStore);
}

// A worker over a scripted kit.
class ScriptedWorker : public MainConceptAc3AudioDecoder
{
public:
    // The kit is borrowed and must outlive the worker. A null kit stands for a stream that cannot
    // be opened, and the owner may be null as well.
    ScriptedWorker(ScriptedAudioKit *kit, const AudioSpec &spec, const QVariant &config = QVariant(),
        MainConceptDolbyAudioDecoder *owner = nullptr)
        : MainConceptAc3AudioDecoder(owner, spec, config)
        , m_kit(kit)
    {
    }

protected:
    // This depends on m_kit, which is set only after the base constructor has finished, so the
    // stream can be opened no earlier than in a later call such as initialize().
    CodecKit::bufstream *openInAudioStream() override { return m_kit ? &m_kit->record : nullptr; }

private:
    ScriptedAudioKit *m_kit;
};

// Scripted kits, which outlive the decoder whose workers run over them.
struct DolbyKits
{
    // A deque does not move its elements when it grows at the end, so the address of a kit held by
    // a worker stays good.
    std::deque<ScriptedAudioKit> kits;
    DolbyKits()
    {
        kits.emplace_back(true);
        kits.emplace_back(true);
    }
    ScriptedAudioKit &operator[](size_t i) { return kits[i]; }
};

// A Dolby decoder whose workers run over the scripted kits, one per worker in turn.
class ScriptedDolbyDecoder : public MainConceptDolbyAudioDecoder
{
public:
    ScriptedDolbyDecoder(const QVariant &config, DolbyKits &kits)
        : MainConceptDolbyAudioDecoder(48000, 2, config)
        , kits(kits)
    {
    }

    DolbyKits &kits;

protected:
    // The first worker made gets the first kit, the second one the next. Should more workers be
    // asked for than there are kits, they get none and fail to open.
    MainConceptAc3AudioDecoder *createWorker(const AudioSpec &spec, const QVariant &config) override
    {
        ScriptedAudioKit *kit = m_made < kits.kits.size() ? &kits[m_made] : nullptr;
        ++m_made;
        return new ScriptedWorker(kit, spec, config, this);
    }

private:
    size_t m_made = 0;
};

// Wraps the bytes without copying them. The caller supplies the holder, so both it and the array
// must stay alive and unchanged in size while the section is in use.
Mem::ConstSection sectionOf(QByteArray &bytes, Mem::BlockRef &holder)
{
    holder = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    return holder.constSection();
}

} // namespace

class TestMainConceptDolby : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void againstFfmpeg_data();
    void againstFfmpeg();
    void rawOutputs_data();
    void rawOutputs();
    void workerPackings_data();
    void workerPackings();
    void wordSizeOfPacking_data();
    void wordSizeOfPacking();
    void unsupportedPackingIsLabelledAsWritten();
    void headerCorrectsChannels_data();
    void headerCorrectsChannels();
    void settingsReachTheKit_data();
    void settingsReachTheKit();
    void twoChannelsForceStereoMode();
    void blockHoldsAFrame_data();
    void blockHoldsAFrame();
    void failuresStayFinal_data();
    void failuresStayFinal();
    void passWithoutProgressIsAParseError();
    void initializeWithDataResults();
    void clearRestartsTheFrameParser();
    void clearedDecoderDecodesOn();
    void truncatedAndCorruptedFrames_data();
    void truncatedAndCorruptedFrames();
    void headerInformationIsLogged();
    void dolbyWorkers_data();
    void dolbyWorkers();
    void secondWorkerThatFailsToStart();
    void workersThatDisagreeWarn();
    void samplesNobodyTakesAreDropped();
    void outSpecBeforeStart();

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestMainConceptDolby::initTestCase()
{
    QVERIFY(m_dir.isValid());
    using AudioTestMedia::make;
    using AudioTestMedia::tones;
    QVERIFY(make(tones(2, 0.5), {"-c:a", "ac3", "-b:a", "192k"}, file("stereo.ac3")));
    // Room type and mixing level are set so that the header holds values other than zero, which
    // the test of the logged header looks for.
    QVERIFY(make(tones(6, 0.5), {"-c:a", "ac3", "-b:a", "448k", "-room_type", "1", "-mixing_level", "100"},
        file("surround.ac3")));
    QVERIFY(make(tones(6, 0.5), {"-c:a", "eac3", "-b:a", "384k"}, file("surround.eac3")));
}

// QtTest calls this after each data row too, so no row sees the settings of the one before. An
// invalid QVariant takes the place of each value.
void TestMainConceptDolby::cleanup()
{
    for (const QString &key : dolbyKeys)
        Settings::instance()->setValue(Settings::Key(key), QVariant(), Settings::MemoryStore);
}

void TestMainConceptDolby::againstFfmpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<QStringList>("ffmpegOptions");
    QTest::addColumn<int>("channels");

    QTest::newRow("AC-3 2.0") << "stereo.ac3" << QVariantMap() << QVariantMap() << QStringList() << 2;
    QTest::newRow("AC-3 5.1") << "surround.ac3" << QVariantMap() << QVariantMap() << QStringList() << 6;
    QTest::newRow("E-AC-3 5.1") << "surround.eac3" << QVariantMap() << QVariantMap() << QStringList() << 6;
    // Keys in the map use underscores and have no group, unlike those of the store. Here the map
    // asks for 2 channels, and the 5.1 stream must be mixed as ffmpeg does it.
    QTest::newRow("AC-3 5.1 to stereo") << "surround.ac3" << QVariantMap() << QVariantMap {{"output_num_channels", 2}}
                                        << QStringList {"-downmix", "stereo"} << 2;
    QTest::newRow("E-AC-3 5.1 to mono") << "surround.eac3" << QVariantMap {{"dolby/output-num-channels", 1}}
                                        << QVariantMap() << QStringList {"-downmix", "mono"} << 1;
    // The scales are percentages: 50 corresponds to a factor of 0.5 for ffmpeg.
    QTest::newRow("cut scale") << "surround.ac3" << QVariantMap {{"dolby/dynamic-range-scale-hi", 50}} << QVariantMap()
                               << QStringList {"-drc_scale", "0.5"} << 6;
    // With only the low scale given, it serves for both directions: 25 matches a single factor of
    // 0.25.
    QTest::newRow("boost scale alone") << "surround.eac3" << QVariantMap()
                                       << QVariantMap {{"dynamic_range_scale_low", 25}}
                                       << QStringList {"-drc_scale", "0.25"} << 6;
    // Both scales are given, 10 as the low and 0 as the high one, and the result matches a factor
    // of 0. The high scale wins, and 0 counts as a value, not as unset.
    QTest::newRow("cut scale over boost scale")
        << "stereo.ac3" << QVariantMap {{"dolby/dynamic-range-scale-low", 10}}
        << QVariantMap {{"dynamic_range_scale_hi", 0}} << QStringList {"-drc_scale", "0"} << 2;
    QTest::newRow("RF mode") << "surround.ac3" << QVariantMap {{"dolby/compression-mode", 3}} << QVariantMap()
                             << QStringList {"-heavy_compr", "1"} << 6;
}

void TestMainConceptDolby::againstFfmpeg()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, settings);
    QFETCH(QVariantMap, config);
    QFETCH(QStringList, ffmpegOptions);
    QFETCH(int, channels);

    setSettings(settings);
    const auto packets = readPackets(file(name));
    // Without this check a file that could not be read would make the later comparisons fail for a
    // less obvious reason.
    QVERIFY(!packets->packets.isEmpty());
    MainConceptDolbyAudioDecoder decoder(packets->sampleRate, packets->channels, config);
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, packets->packets);
    // 2 means that a frame header has been read and the output format is final. Until then
    // outSpec() holds what the decoder was made for.
    QCOMPARE(decoded.initialized, 2);
    QCOMPARE(decoder.outSpec(), AudioSpec(AudioPacking::le16(), 48000, channels));
    const QByteArray expected = reference(file(name), "s16le", ffmpegOptions);
    QVERIFY(!expected.isEmpty());
    // The sizes are compared first because they give a readable message. The next check then wants
    // every byte equal, not merely a similar sound.
    QCOMPARE(decoded.out.size(), expected.size());
    QVERIFY(decoded.out == expected);
    QCOMPARE(decoded.packetsRefused, 0);
}

void TestMainConceptDolby::rawOutputs_data()
{
    QTest::addColumn<int>("sampleSize");
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<QString>("format");

    QTest::newRow("16-bit big-endian") << 16 << 1 << "s16be";
    QTest::newRow("24-bit") << 24 << 0 << "s24le";
    QTest::newRow("32-bit") << 32 << 0 << "s32le";
}

void TestMainConceptDolby::rawOutputs()
{
    QFETCH(int, sampleSize);
    QFETCH(int, byteOrder);
    QFETCH(QString, format);

    const auto packets = readPackets(file("surround.ac3"));
    // Any of these packings differs from the normal 16-bit little-endian output, so the decoder
    // needs a second worker to write the raw one.
    const QVariantMap config {
        {"produce_raw_decoded_audio", true}, {"output_sample_size", sampleSize}, {"byte_order", byteOrder}};
    MainConceptDolbyAudioDecoder decoder(packets->sampleRate, packets->channels, config);
    // The last argument asks for the raw output along with the normal one. The same packets must
    // yield both.
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, packets->packets, true);
    QCOMPARE(decoder.workerCount(), 2);
    QCOMPARE(decoder.outRawSpec(), AudioSpec(AudioPacking(sampleSize, AudioPacking::ByteOrder(byteOrder)), 48000, 6));
    // The normal output has to stay 16-bit little-endian whatever the raw packing is.
    QVERIFY(decoded.out == reference(file("surround.ac3"), "s16le"));
    const QByteArray expected = reference(file("surround.ac3"), format);
    QCOMPARE(decoded.raw.size(), expected.size());
    QVERIFY(decoded.raw == expected);
}

void TestMainConceptDolby::workerPackings_data()
{
    QTest::addColumn<AudioPacking>("packing");
    QTest::addColumn<int>("wordSize");
    QTest::addColumn<QString>("format");

    QTest::newRow("16-bit little-endian") << AudioPacking::le16() << 0 << "s16le";
    QTest::newRow("16-bit big-endian") << AudioPacking::be16() << 1 << "s16be";
    QTest::newRow("24-bit") << AudioPacking::le24() << 8 << "s24le";
    QTest::newRow("32-bit") << AudioPacking::le32() << 16 << "s32le";
    QTest::newRow("32-bit float") << AudioPacking::le32float() << 2 << "f32le";
    QTest::newRow("64-bit float") << AudioPacking::le64float() << 4 << "f64le";
}

// Each worker writes exactly the packing its output names.
void TestMainConceptDolby::workerPackings()
{
    QFETCH(AudioPacking, packing);
    QFETCH(int, wordSize);
    QFETCH(QString, format);

    const auto packets = readPackets(file("surround.eac3"));
    // A worker can run without an owner. The packing in its spec decides which word it asks the
    // kit for.
    MainConceptAc3AudioDecoder worker(nullptr, AudioSpec(packing, 48000, 6), QVariant());
    const AudioTestMedia::Decoded decoded = decodeAll(worker, packets->packets);
    QCOMPARE(decoded.initialized, 2);
    QCOMPARE(int(worker.kitSettings().outputWordSize), wordSize);
    QCOMPARE(worker.outSpec(), AudioSpec(packing, 48000, 6));
    const QByteArray expected = reference(file("surround.eac3"), format);
    QCOMPARE(decoded.out.size(), expected.size());
    QVERIFY(decoded.out == expected);
}

void TestMainConceptDolby::wordSizeOfPacking_data()
{
    QTest::addColumn<AudioPacking>("packing");
    QTest::addColumn<int>("wordSize");

    QTest::newRow("le16") << AudioPacking::le16() << 0;
    QTest::newRow("be16") << AudioPacking::be16() << 1;
    QTest::newRow("le24") << AudioPacking::le24() << 8;
    QTest::newRow("le32") << AudioPacking::le32() << 16;
    QTest::newRow("le32float") << AudioPacking::le32float() << 2;
    QTest::newRow("le64float") << AudioPacking::le64float() << 4;
    // -1 marks a packing for which there is no word: 24-bit big-endian, 24 bits in 32, big-endian
    // float and 64-bit integer.
    QTest::newRow("be24") << AudioPacking::be24() << -1;
    QTest::newRow("le24in32") << AudioPacking::le24in32() << -1;
    QTest::newRow("be32float") << AudioPacking::be32float() << -1;
    QTest::newRow("le64") << AudioPacking::le64() << -1;
}

void TestMainConceptDolby::wordSizeOfPacking()
{
    QFETCH(AudioPacking, packing);
    QFETCH(int, wordSize);

    QCOMPARE(MainConceptAc3AudioDecoder::wordSizeOfPacking(packing), wordSize);
    // The way back is checked for supported packings only, since -1 does not stand for any
    // packing.
    if (wordSize >= 0)
        QCOMPARE(MainConceptAc3AudioDecoder::packingOfWordSize(wordSize), packing);
}

// A packing the kit cannot write keeps the kit's word; the output is then labelled with what
// the kit writes.
void TestMainConceptDolby::unsupportedPackingIsLabelledAsWritten()
{
    const auto packets = readPackets(file("stereo.ac3"));
    MessageCapture capture;
    MainConceptAc3AudioDecoder worker(nullptr, AudioSpec(AudioPacking::be24(), 48000, 2), QVariant());
    const AudioTestMedia::Decoded decoded = decodeAll(worker, packets->packets);
    QCOMPARE(decoded.initialized, 2);
    // The word stays at 0, which is 16-bit little-endian in the table of packings, and so the
    // output is relabelled as that below.
    QCOMPARE(int(worker.kitSettings().outputWordSize), 0);
    QVERIFY(capture.mentions("MainConceptDolbyAudioDecoder: outSpec audio packing"));
    QVERIFY(capture.mentions("is not supported by the decoder"));
    // The second warning comes once a header has been read and the real packing is known. The
    // first one is about the request itself.
    QVERIFY(capture.mentions("MainConceptAc3AudioDecoder: audio packing found in header doesn't match the expected "
                             "packing:\n\tfound:"));
    QCOMPARE(worker.outSpec(), AudioSpec(AudioPacking::le16(), 48000, 2));
    QVERIFY(decoded.out == reference(file("stereo.ac3"), "s16le"));
}

void TestMainConceptDolby::headerCorrectsChannels_data()
{
    QTest::addColumn<int>("outputChannels");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("warned");

    // 0 leaves the number of channels to the stream, so the output follows the header to 6 without
    // a warning.
    QTest::newRow("output channels as the stream") << 0 << 6 << false;
    // The same 6 channels come out, but this time the setting asks for them in a decoder made for
    // 2, and the difference is reported.
    QTest::newRow("output channels set") << 6 << 6 << true;
    QTest::newRow("downmixed to what the decoder was made for") << 2 << 2 << false;
}

// A stream whose header carries 6 channels in a decoder made for 2.
void TestMainConceptDolby::headerCorrectsChannels()
{
    QFETCH(int, outputChannels);
    QFETCH(int, channels);
    QFETCH(bool, warned);

    setSettings({{"dolby/output-num-channels", outputChannels}});
    const auto packets = readPackets(file("surround.ac3"));
    MessageCapture capture;
    MainConceptDolbyAudioDecoder decoder(48000, 2, QVariant());
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, packets->packets);
    QCOMPARE(decoded.initialized, 2);
    QCOMPARE(decoder.outSpec().channelCount(), channels);
    // Keeps the number given to the constructor. The correction shows only in the output spec.
    QCOMPARE(decoder.channelsInStream(), 2);
    QCOMPARE(capture.mentions("audio spec found in header doesn't match the expected spec"), warned);
    QCOMPARE(decoded.out.size() % (2 * channels), 0);
    // Each frame has 1536 samples per channel of 2 bytes each. With 6 channels a set takes 12
    // bytes, so one packet must give 18432 bytes.
    QCOMPARE(decoded.out.size() / (2 * channels), packets->packets.size() * 1536);
}

void TestMainConceptDolby::settingsReachTheKit_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("warning");

    const QString invalid = "MainConceptAc3AudioDecoder::parseInit: the setting '%1' is invalid (%2); ";
    const QString defaultUsed = "; a default value will be used";
    // 9 lies outside 0 to 8, so the field keeps the kit's value, which is 0 in the cleared record.
    QTest::newRow("output channels 9") << QVariantMap {{"dolby/output-num-channels", 9}} << QVariantMap() << "channels"
                                       << 0
                                       << invalid.arg("output-num-channels").arg(9)
            + "must be between 0 and 8; a proper default value will be used";
    // Only the low byte of the setting is used: 300 is 256 + 44, so the warning speaks of 44. A
    // value such as 258 would pass as 2 by the same rule.
    QTest::newRow("output channels 300 keep the low 8 bits")
        << QVariantMap {{"dolby/output-num-channels", 300}} << QVariantMap() << "channels" << 0
        << invalid.arg("output-num-channels").arg(44) + "must be between 0 and 8; a proper default value will be used";
    // Both sources name the number of channels. The map is applied after the store, so its 1
    // replaces the 6.
    QTest::newRow("output channels from the map") << QVariantMap {{"dolby/output-num-channels", 6}}
                                                  << QVariantMap {{"output_num_channels", 1}} << "channels" << 1 << "";
    QTest::newRow("compression mode 7") << QVariantMap {{"dolby/compression-mode", 7}} << QVariantMap() << "compression"
                                        << 0
                                        << invalid.arg("compression-mode").arg(7)
            + "must be either -1 (auto), 0 (analog dialnorm), 1 (digital dialnorm), 2 (line out mode) or 3 (RF mode)"
            + defaultUsed;
    QTest::newRow("compression mode 2") << QVariantMap {{"dolby/compression-mode", 2}} << QVariantMap() << "compression"
                                        << 2 << "";
    // The two scales are checked as one number, 100 times the low plus the high: 30 and 50 give
    // 3050. The sources are merged key by key, so the map does not hide the low scale of the
    // store.
    QTest::newRow("high scale from the map, low from the settings")
        << QVariantMap {{"dolby/dynamic-range-scale-low", 30}} << QVariantMap {{"dynamic_range_scale_hi", 50}}
        << "scales" << 3050 << "";
    // The refused 150 leaves the low scale at 0, while the high one, not configured, is written as
    // -1 for automatic: 100 * 0 - 1 = -1.
    QTest::newRow("low scale 150") << QVariantMap {{"dolby/dynamic-range-scale-low", 150}} << QVariantMap() << "scales"
                                   << -1
                                   << invalid.arg("dynamic-range-scale-low").arg(150)
            + "must be either -1 (auto), or between 0 and 100; a default value will be used";
    // The reverse case: the low scale is -1 by default and the refused high one stays 0, so 100 *
    // -1 + 0 = -100.
    QTest::newRow("high scale -5") << QVariantMap() << QVariantMap {{"dynamic_range_scale_hi", -5}} << "scales" << -100
                                   << invalid.arg("dynamic-range-scale-hi").arg(-5)
            + "must be either -1 (auto), or between 0 and 100; a default value will be used";
    QTest::newRow("concealment off") << QVariantMap {{"dolby/error-conceal-flag", false}} << QVariantMap() << "conceal"
                                     << 0 << "";
    QTest::newRow("concealment from the map") << QVariantMap {{"dolby/error-conceal-flag", false}}
                                              << QVariantMap {{"error_conceal_flag", true}} << "conceal" << 1 << "";
    // -1 and 0 have meanings of their own, so the first value refused below them is -2.
    QTest::newRow("block repeats -2") << QVariantMap {{"dolby/error-conceal-block-repeats", -2}} << QVariantMap()
                                      << "repeats" << 0
                                      << invalid.arg("error-conceal-block-repeats").arg(-2)
            + "must be either -1 (repeat as many times as required), 0 (mute) or the specific num ber of blocks "
              "that will be repeated"
            + defaultUsed;
    QTest::newRow("block repeats 4") << QVariantMap {{"dolby/error-conceal-block-repeats", 4}} << QVariantMap()
                                     << "repeats" << 4 << "";
    QTest::newRow("stereo mode 3") << QVariantMap {{"dolby/stereo-output-mode", 3}} << QVariantMap() << "stereo" << 0
                                   << invalid.arg("stereo-output-mode").arg(3)
            + "must be either 0 (auto detect), 1 (2/0 Lt, Rt) or 2 (Lt, Rt)" + defaultUsed;
    QTest::newRow("stereo mode 2") << QVariantMap {{"dolby/stereo-output-mode", 2}} << QVariantMap() << "stereo" << 2
                                   << "";
}

// The settings store, then the map, onto the kit's record; a field keeps the kit's value when
// the configured one is out of range. The scripted kit starts from a cleared record.
void TestMainConceptDolby::settingsReachTheKit()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QVariantMap, config);
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, warning);

    setSettings(settings);
    ScriptedAudioKit kit(true);
    // Clears the kit's defaults, so a field that the decoder leaves alone reads as 0 and can be
    // told from one it has written.
    std::memset(static_cast<void *>(&kit.settings), 0, sizeof kit.settings);
    MessageCapture capture;
    ScriptedWorker worker(&kit, AudioSpec(AudioPacking::le16(), 48000, 2), config);
    QCOMPARE(worker.initialize(), 1);
    QCOMPARE(kit.count(CodecKit::AuxSetDdpSettings), 1);
    // The settings must be written before the options are parsed, and these two requests come last
    // in the set-up.
    QCOMPARE(kit.requests.mid(kit.requests.size() - 2),
        (QList<uint32_t> {CodecKit::AuxSetDdpSettings, CodecKit::AuxParseOptions}));
    const CodecKit::DdpSettings &written = kit.written;
    // Copied out of the packed record first.
    const int low = written.dynamicRangeScaleLow;
    const int high = written.dynamicRangeScaleHigh;
    // A name that is missing from this map reads as 0, so the names in the rows must match these
    // keys exactly.
    const QMap<QString, int> fields {{"channels", int(written.outputChannels)},
        {"compression", int(written.compressionMode)}, {"scales", 100 * low + high},
        {"conceal", int(written.errorConceal)}, {"repeats", int(written.errorConcealBlockRepeats)},
        {"stereo", int(written.stereoOutputMode)}};
    QCOMPARE(fields.value(field), value);
    QCOMPARE(int(written.outputWordSize), 0);
    // Rows without a warning demand that no setting was refused. The others look for the full text
    // among all the warnings.
    if (warning.isEmpty())
        QCOMPARE(capture.count(QtWarningMsg, "MainConceptAc3AudioDecoder::parseInit"), 0);
    else
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
    QVERIFY(capture.mentions("MainConceptAc3AudioDecoder:: PARSE_SETTINGS:\n\toutput_word_size = "
                             "DDP_OPT_SI_PCM_SAMPLES { 16-bit platform endianess } (0)"));
}

void TestMainConceptDolby::twoChannelsForceStereoMode()
{
    setSettings({{"dolby/output-num-channels", 2}});
    ScriptedAudioKit kit(true);
    ScriptedWorker worker(&kit, AudioSpec(AudioPacking::le16(), 48000, 6));
    QCOMPARE(worker.initialize(), 1);
    // The spec says 6 channels and the setting 2. The setting decides, and it also fixes the
    // output mode at 2 and switches the LFE channel off, neither of which was configured.
    QCOMPARE(int(kit.written.outputChannels), 2);
    QCOMPARE(int(kit.written.outputMode), 2);
    QCOMPARE(int(kit.written.outputLfe), 0);
}

void TestMainConceptDolby::blockHoldsAFrame_data()
{
    QTest::addColumn<AudioPacking>("packing");
    QTest::addColumn<int>("size");

    // 0xC000 is 49152 bytes. A 16-bit frame of 8 channels needs 1536 * 8 * 2 = 24576, so this
    // block has room for two; for 32-bit samples the same size holds exactly one.
    QTest::newRow("16-bit") << AudioPacking::le16() << 0xC000;
    QTest::newRow("32-bit float") << AudioPacking::le32float() << 1536 * 8 * 4;
    QTest::newRow("64-bit float") << AudioPacking::le64float() << 1536 * 8 * 8;
}

// One frame of the most channels fits into the output block.
void TestMainConceptDolby::blockHoldsAFrame()
{
    QFETCH(AudioPacking, packing);
    QFETCH(int, size);

    // Made for 2 channels, yet the block is sized for 8, because the header may turn out to carry
    // more channels than expected.
    MainConceptAc3AudioDecoder worker(nullptr, AudioSpec(packing, 48000, 2), QVariant());
    QCOMPARE(worker.outputBlockSize(), size);
}

// The columns tell where the failure strikes. Opening the stream and writing the settings happen
// in initialize(), which then returns 0; the remaining rows get past it and fail on the first
// packet.
void TestMainConceptDolby::failuresStayFinal_data()
{
    QTest::addColumn<bool>("noKit");
    QTest::addColumn<uint32_t>("refused");
    QTest::addColumn<uint32_t>("parseState");
    QTest::addColumn<int>("initialized");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no kit") << true << 0u << 0u << 0 << "MainConceptAc3AudioDecoder: failed to open stream";
    QTest::newRow("settings refused") << false << uint32_t(CodecKit::AuxSetDdpSettings) << 0u << 0
                                      << "MainConceptAc3AudioDecoder: PARSE_INIT failed";
    QTest::newRow("no header record") << false << uint32_t(CodecKit::AuxAudioHeader) << 0u << 1
                                      << "MainConceptAc3AudioDecoder: didn't get AC3 frame header";
    QTest::newRow("frame parser refused") << false << uint32_t(CodecKit::AuxParseAudioHeader) << 0u << 1
                                          << "MainConceptAc3AudioDecoder: initFrameParser failed";
    QTest::newRow("output space refused")
        << false << uint32_t(CodecKit::AuxParseFrames) << 0u << 1 << "MainConceptAc3AudioDecoder: PARSE_FRAMES failed";
    QTest::newRow("parse error") << false << 0u << uint32_t(CodecKit::PARSE_ERR_FLAG) << 1
                                 << "MainConceptAc3AudioDecoder: parse frame failed";
}

void TestMainConceptDolby::failuresStayFinal()
{
    QFETCH(bool, noKit);
    QFETCH(uint32_t, refused);
    QFETCH(uint32_t, parseState);
    QFETCH(int, initialized);
    QFETCH(QString, warning);

    ScriptedAudioKit kit(true);
    if (refused)
        kit.statuses.insert(refused, 7);
    kit.state = parseState;
    MessageCapture capture;
    ScriptedWorker worker(noKit ? nullptr : &kit, AudioSpec(AudioPacking::le16(), 48000, 2));
    QCOMPARE(worker.initialize(), initialized);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    // A refused request ends the call with 0 bytes used. With a parse error the kit has already
    // taken the packet, so 100 is returned although the worker has failed.
    if (initialized)
        QCOMPARE(worker.decodeData(sectionOf(packet, holder)), parseState ? 100 : 0);
    // State 3 is the failed state, which neither clear() nor more data leaves.
    QCOMPARE(worker.state(), 3);
    QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
    // The counts are noted so that the checks below can show that a failed worker does not call
    // the kit any more.
    const int copies = kit.copies;
    const int requests = kit.requests.size();
    worker.clear();
    QCOMPARE(worker.state(), 3);
    QCOMPARE(worker.decodeData(sectionOf(packet, holder)), 0);
    QCOMPARE(kit.copies, copies);
    QCOMPARE(kit.requests.size(), requests);
    QCOMPARE(worker.samplesAvailableCount(), 0);
}

// A kit that takes nothing, writes nothing and says nothing is not asked again and again.
void TestMainConceptDolby::passWithoutProgressIsAParseError()
{
    ScriptedAudioKit kit(true);
    kit.takes = 0;
    MessageCapture capture;
    ScriptedWorker worker(&kit, AudioSpec(AudioPacking::le16(), 48000, 2));
    QCOMPARE(worker.initialize(), 1);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    // Starts at -1, so the 0 expected below must have been written by the call.
    int used = -1;
    QCOMPARE(worker.initializeWithData(sectionOf(packet, holder), used), 0);
    QCOMPARE(used, 0);
    // One copy is enough to see that there is no progress. Were the worker to try again with the
    // same bytes, this call would never return.
    QCOMPARE(kit.copies, 1);
    QCOMPARE(worker.state(), 3);
    QVERIFY(capture.warnings().contains("MainConceptAc3AudioDecoder: parse frame failed"));
}

// 1 while the kit takes bytes without finishing a frame, 2 from the frame that completes the
// header on, 0 when it takes nothing.
void TestMainConceptDolby::initializeWithDataResults()
{
    ScriptedAudioKit kit(true);
    ScriptedWorker worker(&kit, AudioSpec(AudioPacking::le16(), 48000, 2));
    QCOMPARE(worker.initialize(), 1);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    int used = 0;
    QCOMPARE(worker.initializeWithData(sectionOf(packet, holder), used), 1);
    QCOMPARE(used, 100);
    QCOMPARE(worker.state(), 1);
    // A whole frame: four stereo sample sets.
    kit.pcm = QByteArray(16, '\1');
    kit.state = CodecKit::PARSE_DONE_FLAG;
    QCOMPARE(worker.initializeWithData(sectionOf(packet, holder), used), 2);
    QCOMPARE(worker.samplesAvailableCount(), 4);
    // The kit now takes 40 of the 100 bytes. The count used must say so, because the caller has to
    // offer the other 60 again.
    kit.takesByCopy = {40};
    QCOMPARE(worker.initializeWithData(sectionOf(packet, holder), used), 2);
    QCOMPARE(used, 40);
    // Each pass tells the kit the space; the first start never restarts the parser.
    QCOMPARE(kit.count(CodecKit::AuxParseFrames), 3);
    // The header is asked for once, with the first frame. Restarting the frame parser belongs to
    // the path after clear().
    QCOMPARE(kit.count(CodecKit::AuxParseAudioHeader), 1);
    QCOMPARE(kit.count(CodecKit::AuxInitFrameParser), 0);
    kit.pcm.clear();
    kit.state = 0;
    kit.takesByCopy = {0};
    kit.takes = 0;
    QCOMPARE(worker.initializeWithData(sectionOf(packet, holder), used), 0);
    QCOMPARE(used, 0);
}

void TestMainConceptDolby::clearRestartsTheFrameParser()
{
    ScriptedAudioKit kit(true);
    kit.pcm = QByteArray(16, '\1');
    kit.state = CodecKit::PARSE_DONE_FLAG;
    ScriptedWorker worker(&kit, AudioSpec(AudioPacking::le16(), 48000, 2));
    QCOMPARE(worker.initialize(), 1);
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    QCOMPARE(worker.decodeData(sectionOf(packet, holder)), 100);
    // After the first frame the worker is in state 1. clear() puts it back to 0, and the next
    // packet takes it to 2 instead, so a restart can be told from the first start.
    QCOMPARE(worker.state(), 1);
    QCOMPARE(worker.samplesAvailableCount(), 4);
    worker.clear();
    QCOMPARE(worker.state(), 0);
    QCOMPARE(worker.samplesAvailableCount(), 0);
    QCOMPARE(worker.decodeData(sectionOf(packet, holder)), 100);
    QCOMPARE(worker.state(), 2);
    // The restart uses a request of its own, sent once. The two header requests stay at one each,
    // so the format learnt before clear() is kept.
    QCOMPARE(kit.count(CodecKit::AuxInitFrameParser), 1);
    QCOMPARE(kit.count(CodecKit::AuxParseAudioHeader), 1);
    QCOMPARE(kit.count(CodecKit::AuxAudioHeader), 1);
}

// After a seek, decoding goes on from the packet given, sounding as a decoder started there.
void TestMainConceptDolby::clearedDecoderDecodesOn()
{
    const auto packets = readPackets(file("surround.ac3"));
    QVERIFY(packets->packets.size() > 10);
    MainConceptDolbyAudioDecoder decoder(48000, 6, QVariant());
    // Decodes three packets to give the decoder a history, which clear() must remove in full.
    QCOMPARE(decodeAll(decoder, packets->packets.mid(0, 3)).initialized, 2);
    decoder.clear();
    QCOMPARE(decoder.samplesAvailableCount(), 0);
    QByteArray out;
    // Goes on at packet 6 and leaves out 3 to 5, as a seek would. Any overlap kept from packet 2
    // would alter the first samples.
    for (int i = 6; i < packets->packets.size(); ++i) {
        QByteArray packet = packets->packets.at(i);
        Mem::BlockRef holder;
        QCOMPARE(decoder.decodeData(sectionOf(packet, holder)), packet.size());
        out += AudioTestMedia::takeAll(decoder, nullptr);
    }
    MainConceptDolbyAudioDecoder fresh(48000, 6, QVariant());
    const AudioTestMedia::Decoded expected = decodeAll(fresh, packets->packets.mid(6));
    QCOMPARE(out.size(), expected.out.size());
    QVERIFY(out == expected.out);
}

void TestMainConceptDolby::truncatedAndCorruptedFrames_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("conceal");
    // The number is relative unless the decoder fails: -1 means one frame fewer than there are
    // packets. For a failing row it is the number of frames that come out before the end.
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("failed");

    QTest::newRow("last frame cut short") << "cut" << true << -1 << false;
    QTest::newRow("frame damaged, concealed") << "damage" << true << 0 << false;
    // Packet 5 is damaged and nothing hides the error, so only frames 0 to 4 come out and the
    // worker stays failed.
    QTest::newRow("frame damaged, not concealed") << "damage" << false << 5 << true;
    QTest::newRow("garbage between frames") << "garbage" << true << 0 << false;
}

void TestMainConceptDolby::truncatedAndCorruptedFrames()
{
    QFETCH(QString, damage);
    QFETCH(bool, conceal);
    QFETCH(int, frames);
    QFETCH(bool, failed);

    setSettings({{"dolby/error-conceal-flag", conceal}});
    const auto packets = readPackets(file("stereo.ac3"));
    QList<QByteArray> damaged = packets->packets;
    if (damage == "cut") {
        damaged.last().chop(damaged.last().size() / 2);
    } else if (damage == "damage") {
        // The first 100 bytes and the last two are left alone, so the frame is still found and its
        // header can be read. Between them every seventh byte is changed, and an exclusive or with
        // a value other than 0 never leaves a byte as it was.
        for (int i = 100; i < damaged[5].size() - 2; i += 7)
            damaged[5][i] = char(damaged[5][i] ^ 0x5A);
    } else {
        // The garbage begins with the two bytes of an AC-3 sync word, so the parser has to reject
        // it and find the next real frame. No frame is lost and none is added.
        damaged.insert(4, QByteArray("\x0b\x77 not a frame at all", 20) + QByteArray(300, '\x13'));
    }
    MessageCapture capture;
    MainConceptDolbyAudioDecoder decoder(48000, 2, QVariant());
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, damaged);
    QCOMPARE(decoded.initialized, 2);
    // With 20 packets the cut row expects 19 frames, and the concealed and garbage rows expect 20.
    // The failing row ignores this number.
    const int expectedFrames = packets->packets.size() + (frames < 0 ? frames : 0);
    const int frameBytes = 1536 * 2 * 2;
    QCOMPARE(decoded.out.size(), (failed ? frames : expectedFrames) * frameBytes);
    QCOMPARE(decoder.worker(0)->state() == 3, failed);
    QCOMPARE(capture.warnings().contains("MainConceptAc3AudioDecoder: parse frame failed"), failed);
    // The frames before the damage are as ffmpeg decodes them.
    const QByteArray expected = reference(file("stereo.ac3"), "s16le");
    // Four frames are compared since the garbage is put in at packet 4, the earliest place that
    // any row touches.
    QVERIFY(decoded.out.left(4 * frameBytes) == expected.left(4 * frameBytes));
}

void TestMainConceptDolby::headerInformationIsLogged()
{
    const auto packets = readPackets(file("surround.ac3"));
    MessageCapture capture;
    MainConceptDolbyAudioDecoder decoder(48000, 6, QVariant());
    QCOMPARE(decodeAll(decoder, packets->packets.mid(0, 2)).initialized, 2);
    QVERIFY(
        capture.mentions("MainConceptAc3AudioDecoder: AC3 header:\n\tsample rate code:48 kHz (0)\n\taudio "
                         "rate:48000\n\tchannel mode:DDP_AUDIOMODE_3_2 {  (L,C,R,l,r) 5 channels total } (7)\n\tLFE "
                         "channel:1\n\tsample size:16"));
    // The frame size follows from the bit rate: 1536 samples at 48 kHz last 0.032 s, and 448000
    // bits per second make 14336 bits, or 1792 bytes.
    QVERIFY(capture.mentions("\n\tchannels:6\n\tsamples in frame:1536\n\tbytes in frame:1792"));
    // The header stores the mixing level as the amount above 80 dB, so the 100 given to the
    // encoder is logged as 20.
    QVERIFY(capture.mentions("\n\t              room type:1\n\t              mixing level:20"));
}

void TestMainConceptDolby::dolbyWorkers_data()
{
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<int>("workers");
    QTest::addColumn<AudioPacking>("rawPacking");

    QTest::newRow("empty map") << QVariantMap() << 1 << AudioPacking::le16();
    // The raw output asked for equals the normal one, so one worker serves both and nothing is
    // decoded twice.
    QTest::newRow("raw as the normal output")
        << QVariantMap {{"produce_raw_decoded_audio", true}, {"output_sample_size", 16}, {"byte_order", 0}} << 1
        << AudioPacking::le16();
    QTest::newRow("raw without a packing")
        << QVariantMap {{"produce_raw_decoded_audio", true}} << 1 << AudioPacking::le16();
    // The sample size has no effect unless raw output is switched on.
    QTest::newRow("raw not asked for") << QVariantMap {{"produce_raw_decoded_audio", false}, {"output_sample_size", 24}}
                                       << 1 << AudioPacking::le16();
    QTest::newRow("raw big-endian") << QVariantMap {{"produce_raw_decoded_audio", true}, {"output_sample_size", 16},
        {"byte_order", 1}} << 2 << AudioPacking::be16();
    QTest::newRow("raw 24-bit") << QVariantMap {{"produce_raw_decoded_audio", true}, {"output_sample_size", 24}} << 2
                                << AudioPacking::le24();
}

void TestMainConceptDolby::dolbyWorkers()
{
    QFETCH(QVariantMap, config);
    QFETCH(int, workers);
    QFETCH(AudioPacking, rawPacking);

    DolbyKits kits;
    ScriptedDolbyDecoder decoder(config, kits);
    QCOMPARE(decoder.initialize(), 1);
    QVERIFY(decoder.isInitialized());
    QCOMPARE(decoder.workerCount(), workers);
    QCOMPARE(decoder.outSpec(), AudioSpec(AudioPacking::le16(), 48000, 2));
    QCOMPARE(decoder.outRawSpec(), AudioSpec(rawPacking, 48000, 2));
    // The first worker always writes the normal output, so its word is 0 in every row. Only the
    // second one follows the raw packing.
    QCOMPARE(int(decoder.kits[0].written.outputWordSize), 0);
    if (workers == 2) {
        QCOMPARE(int(decoder.kits[1].written.outputWordSize),
            MainConceptAc3AudioDecoder::wordSizeOfPacking(rawPacking) < 0
                ? 0
                : MainConceptAc3AudioDecoder::wordSizeOfPacking(rawPacking));
        QCOMPARE(decoder.worker(0)->owner(), &decoder);
    }
    QCOMPARE(decoder.config(), config);
}

void TestMainConceptDolby::secondWorkerThatFailsToStart()
{
    const QVariantMap config {{"produce_raw_decoded_audio", true}, {"byte_order", 1}};
    DolbyKits kits;
    ScriptedDolbyDecoder decoder(config, kits);
    // Refuses the settings of the second worker only, while the first one starts normally.
    decoder.kits[1].statuses.insert(CodecKit::AuxSetDdpSettings, 1);
    // The result is 0, but the decoder still counts as initialized. The second worker is dropped,
    // and the raw spec falls back to that of the normal output.
    QCOMPARE(decoder.initialize(), 0);
    QVERIFY(decoder.isInitialized());
    QCOMPARE(decoder.workerCount(), 1);
    QCOMPARE(decoder.outRawSpec(), decoder.outSpec());
}

void TestMainConceptDolby::workersThatDisagreeWarn()
{
    const QVariantMap config {{"produce_raw_decoded_audio", true}, {"byte_order", 1}};
    DolbyKits kits;
    ScriptedDolbyDecoder decoder(config, kits);
    QCOMPARE(decoder.initialize(), 1);
    // The first worker takes 60 bytes and gives no samples; the second takes 50 and finishes a
    // frame on each call. They therefore differ in bytes used, in result and in sample count.
    decoder.kits[0].takes = 60;
    decoder.kits[1].takes = 50;
    decoder.kits[1].pcm = QByteArray(8, '\1');
    decoder.kits[1].state = CodecKit::PARSE_DONE_FLAG;
    MessageCapture capture;
    QByteArray packet(100, 'x');
    Mem::BlockRef holder;
    int used = 0;
    // Where the two disagree the answer of the second worker is returned: 2 instead of 1, and 50
    // bytes instead of 60.
    QCOMPARE(decoder.initializeWithData(sectionOf(packet, holder), used), 2);
    QCOMPARE(used, 50);
    QCOMPARE(decoder.decodeData(sectionOf(packet, holder)), 50);
    // Each of the two calls gave the second worker 8 bytes, which is 2 stereo sets, so 4 are
    // available there and none in the first.
    QCOMPARE(decoder.samplesAvailableCount(), 4);
    const QString second = "MainConceptDolbyAudioDecoder:%1() second internal decoder doesn't return the same %2 as "
                           "the first one. Warning!!";
    // The warnings are compared in order, and the last one comes from samplesAvailableCount(), so
    // that call has to be made before this check.
    QCOMPARE(capture.warnings(),
        (QStringList {second.arg("initializeWithData", "bytes consumed"), second.arg("initializeWithData", "result"),
            second.arg("decodeData", "result"), second.arg("samplesAvailableCount", "result")}));
}

// Asked without a raw buffer, the second worker drops what the first delivers, rather than
// keeping every sample it decodes.
void TestMainConceptDolby::samplesNobodyTakesAreDropped()
{
    const auto packets = readPackets(file("stereo.ac3"));
    const QVariantMap config {{"produce_raw_decoded_audio", true}, {"byte_order", 1}};
    MainConceptDolbyAudioDecoder decoder(48000, 2, config);
    const AudioTestMedia::Decoded decoded = decodeAll(decoder, packets->packets, false);
    QCOMPARE(decoder.workerCount(), 2);
    // One stereo frame takes 1536 * 4 = 6144 bytes, and the normal output must be complete
    // although the raw one is thrown away.
    QCOMPARE(decoded.out.size(), packets->packets.size() * 1536 * 4);
    QCOMPARE(decoder.worker(1)->samplesAvailableCount(), 0);
    QCOMPARE(decoder.samplesAvailableCount(), 0);
}

void TestMainConceptDolby::outSpecBeforeStart()
{
    MainConceptDolbyAudioDecoder decoder(44100, 6, QVariant());
    // Before initialize() the spec comes from the constructor arguments alone, with 16-bit
    // little-endian as the packing.
    QCOMPARE(decoder.outSpec(), AudioSpec(AudioPacking::le16(), 44100, 6));
    QCOMPARE(decoder.outRawSpec(), decoder.outSpec());
    // Without workers there is nobody to take data, so the decoder reports 0 bytes used.
    QCOMPARE(decoder.decodeData(Mem::ConstSection()), 0);
    QCOMPARE(decoder.samplesAvailableCount(), 0);
    decoder.setConfig(QVariantMap {{"output_num_channels", 2}});
    QCOMPARE(decoder.config(), (QVariantMap {{"output_num_channels", 2}}));
}

QTEST_GUILESS_MAIN(TestMainConceptDolby)
#include "tst_mainconceptdolby.moc"
