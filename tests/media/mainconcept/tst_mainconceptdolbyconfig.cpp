/*
 * Checks how a Dolby audio configuration takes its values from application settings and from a
 * JSON-style map. Each test flattens the object into a list of ints with one helper and compares
 * it with an expected list, so position in the list identifies the field. The settings tests write
 * to the memory store of the shared Settings instance, which is emptied again after every test
 * function and data row.
 */
#include "media/mainconcept/MainConceptDolbyAudioConfig.h"
#include "util/settings/Settings.h"

#include <QtTest>

using Media::MainConceptDolbyAudioConfig;

namespace {

// The fields in table order, as ints.
QList<int> fieldsOf(const MainConceptDolbyAudioConfig &config)
{
    // The order here must match every expected list below; a field inserted in the middle shifts
    // all later positions. The flag becomes 1 or 0 so that it fits in the same list.
    return {config.outputWordSize, config.outputMode, config.outputLfe, config.outputNumChannels,
        config.stereoOutputMode, config.compressionMode, config.dynamicRangeScaleLow, config.dynamicRangeScaleHigh,
        config.errorConcealFlag ? 1 : 0, config.errorConcealBlockRepeats};
}

// State of a fresh object: the error conceal flag starts as true, hence the 1 in the ninth place.
const QList<int> constructed {0, 0, -1, 0, 0, -1, -1, -1, 1, -1};

// These keys cover the fourth to tenth fields. A test that sets another key must add it here, or
// its value stays in the store for later tests.
const QStringList keys {"dolby/output-num-channels", "dolby/stereo-output-mode", "dolby/compression-mode",
    "dolby/dynamic-range-scale-low", "dolby/dynamic-range-scale-hi", "dolby/error-conceal-flag",
    "dolby/error-conceal-block-repeats"};

} // namespace

class TestMainConceptDolbyConfig : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void constructedAndCleared();
    void fromSettings_data();
    void fromSettings();
    void withoutSettings();
    void fromJSON_data();
    void fromJSON();
    void mapOverSettings();
};

// Qt Test calls this after each test function and each data row. Without it, the row with 300
// channels would still see the compression mode 3 set by the row before.
void TestMainConceptDolbyConfig::cleanup()
{
    for (const QString &key : keys)
        Settings::instance()->setValue(Settings::Key(key), QVariant(), Settings::MemoryStore);
}

void TestMainConceptDolbyConfig::constructedAndCleared()
{
    MainConceptDolbyAudioConfig config;
    QCOMPARE(fieldsOf(config), constructed);
    config.fromJSON(QVariantMap {{"output_mode", 7}, {"error_conceal_flag", false}});
    // Proves that the map changed something; otherwise a clear() that does nothing could pass.
    QVERIFY(fieldsOf(config) != constructed);
    config.clear();
    QCOMPARE(fieldsOf(config), constructed);
}

void TestMainConceptDolbyConfig::fromSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QList<int>>("fields");

    QTest::newRow("defaults") << QVariantMap() << constructed;
    QTest::newRow("every key") << QVariantMap {{"dolby/output-num-channels", 6}, {"dolby/stereo-output-mode", 2},
        {"dolby/compression-mode", 3}, {"dolby/dynamic-range-scale-low", 20}, {"dolby/dynamic-range-scale-hi", 80},
        {"dolby/error-conceal-flag", false}, {"dolby/error-conceal-block-repeats", 5}}
                               << QList<int> {0, 0, -1, 6, 2, 3, 20, 80, 0, 5};
    // 300 is 256 + 44, so 44 remains.
    QTest::newRow("300 channels keep the low 8 bits")
        << QVariantMap {{"dolby/output-num-channels", 300}} << QList<int> {0, 0, -1, 44, 0, -1, -1, -1, 1, -1};
    QTest::newRow("values as text") << QVariantMap {{"dolby/compression-mode", "2"},
        {"dolby/error-conceal-flag", "false"}}
                                    << QList<int> {0, 0, -1, 0, 0, 2, -1, -1, 0, -1};
    // -130 + 256 = 126, so the stored count turns positive.
    QTest::newRow("a repeat count below -128 wraps")
        << QVariantMap {{"dolby/error-conceal-block-repeats", -130}} << QList<int> {0, 0, -1, 0, 0, -1, -1, -1, 1, 126};
}

void TestMainConceptDolbyConfig::fromSettings()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QList<int>, fields);

    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        Settings::instance()->setValue(Settings::Key(it.key()), it.value(), Settings::MemoryStore);
    MainConceptDolbyAudioConfig config;
    // What the map set before is forgotten.
    config.fromJSON(QVariantMap {{"output_word_size", 4}, {"output_lfe", 1}});
    // Word size and LFE have no entry in keys, so only a reset inside fromSettings can take them
    // from 4 and 1 back to 0 and -1.
    QCOMPARE(fieldsOf(config.fromSettings(Settings::instance())), fields);
}

void TestMainConceptDolbyConfig::withoutSettings()
{
    Settings::instance()->setValue(Settings::Key("dolby/compression-mode"), 2, Settings::MemoryStore);
    MainConceptDolbyAudioConfig config;
    config.fromJSON(QVariantMap {{"compression_mode", 1}});
    // With a null pointer the result is the constructed state: neither the 2 in the store nor the
    // 1 from the map survives.
    QCOMPARE(fieldsOf(config.fromSettings(nullptr)), constructed);
}

void TestMainConceptDolbyConfig::fromJSON_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QList<int>>("fields");

    QTest::newRow("empty") << QVariantMap() << constructed;
    QTest::newRow("every key") << QVariantMap {{"output_word_size", 2}, {"output_mode", 7}, {"output_lfe", 1},
        {"output_num_channels", 2}, {"stereo_output_mode", 1}, {"compression_mode", 0}, {"dynamic_range_scale_low", 10},
        {"dynamic_range_scale_hi", 90}, {"error_conceal_flag", false}, {"error_conceal_block_repeats", 0}}
                               << QList<int> {2, 7, 1, 2, 1, 0, 10, 90, 0, 0};
    // The low scale stays at -1, since a key absent from the map leaves its field alone.
    QTest::newRow("high scale alone") << QVariantMap {{"dynamic_range_scale_hi", 50}}
                                      << QList<int> {0, 0, -1, 0, 0, -1, -1, 50, 1, -1};
    QTest::newRow("keys of the decoder itself are not fields")
        << QVariantMap {{"produce_raw_decoded_audio", true}, {"byte_order", 1}} << constructed;
    // 258 - 256 = 2, while 129 becomes 129 - 256 = -127 because the output mode is signed.
    QTest::newRow("8-bit fields keep the low 8 bits") << QVariantMap {{"output_num_channels", 258},
        {"output_mode", 129}} << QList<int> {0, -127, -1, 2, 0, -1, -1, -1, 1, -1};
}

void TestMainConceptDolbyConfig::fromJSON()
{
    QFETCH(QVariantMap, map);
    QFETCH(QList<int>, fields);

    MainConceptDolbyAudioConfig config;
    QCOMPARE(fieldsOf(config.fromJSON(map)), fields);
}

// A map with the high scale only leaves the low scale at its setting.
void TestMainConceptDolbyConfig::mapOverSettings()
{
    Settings::instance()->setValue(Settings::Key("dolby/dynamic-range-scale-low"), 30, Settings::MemoryStore);
    Settings::instance()->setValue(Settings::Key("dolby/dynamic-range-scale-hi"), 70, Settings::MemoryStore);
    MainConceptDolbyAudioConfig config;
    // The checks read config itself, so fromSettings must return a reference to it; with a copy,
    // the high scale would remain 70.
    config.fromSettings(Settings::instance()).fromJSON(QVariantMap {{"dynamic_range_scale_hi", 50}});
    QCOMPARE(config.dynamicRangeScaleLow, 30);
    QCOMPARE(config.dynamicRangeScaleHigh, 50);
}

QTEST_GUILESS_MAIN(TestMainConceptDolbyConfig)
#include "tst_mainconceptdolbyconfig.moc"
