/*
 * Fills one set of decoding options from two sources. fromSettings starts from the cleared values,
 * so it has to run before fromJSON, which lays the keys of a map over whatever is there. Both
 * return the object itself, so the calls can be chained.
 */
#include "media/mainconcept/MainConceptDolbyAudioConfig.h"

#include "util/settings/Settings.h"

#include <QVariantMap>

#include <type_traits>

namespace Media {

MainConceptDolbyAudioConfig::MainConceptDolbyAudioConfig()
{
    clear();
}

MainConceptDolbyAudioConfig::~MainConceptDolbyAudioConfig() = default;

void MainConceptDolbyAudioConfig::clear()
{
    outputWordSize = 0;
    outputMode = 0;
    outputLfe = -1;
    outputNumChannels = 0;
    stereoOutputMode = 0;
    compressionMode = -1;
    dynamicRangeScaleLow = -1;
    dynamicRangeScaleHigh = -1;
    errorConcealFlag = true;
    errorConcealBlockRepeats = -1;
}

MainConceptDolbyAudioConfig &MainConceptDolbyAudioConfig::fromSettings(Settings *settings)
{
    // Without this, the word size, output mode and LFE would keep old values, since no setting is
    // read for them below.
    clear();
    if (!settings)
        return *this;
    auto integer
        = [settings](const char *key, int fallback) { return settings->value(Settings::Key(key), fallback).toInt(); };
    outputNumChannels = uint8_t(integer("dolby/output-num-channels", 0));
    stereoOutputMode = uint8_t(integer("dolby/stereo-output-mode", 0));
    compressionMode = int8_t(integer("dolby/compression-mode", -1));
    dynamicRangeScaleLow = integer("dolby/dynamic-range-scale-low", -1);
    dynamicRangeScaleHigh = integer("dolby/dynamic-range-scale-hi", -1);
    errorConcealFlag = settings->value(Settings::Key("dolby/error-conceal-flag"), true).toBool();
    errorConcealBlockRepeats = int8_t(integer("dolby/error-conceal-block-repeats", -1));
    return *this;
}

MainConceptDolbyAudioConfig &MainConceptDolbyAudioConfig::fromJSON(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    // The cast takes the field's own type, so one lambda serves 8-bit and 32-bit fields: 300 for
    // the unsigned channel count becomes 44. A present value that does not convert to a number
    // stores 0 and does not leave the field as it was.
    auto read = [&map](const char *key, auto &field) {
        const auto found = map.constFind(QLatin1String(key));
        if (found != map.constEnd())
            field = static_cast<std::remove_reference_t<decltype(field)>>(found->toInt());
    };
    read("output_word_size", outputWordSize);
    read("output_mode", outputMode);
    read("output_lfe", outputLfe);
    read("output_num_channels", outputNumChannels);
    read("stereo_output_mode", stereoOutputMode);
    read("compression_mode", compressionMode);
    read("dynamic_range_scale_low", dynamicRangeScaleLow);
    read("dynamic_range_scale_hi", dynamicRangeScaleHigh);
    // Read apart from the integers, because toInt would turn the text "true" into 0.
    const auto conceal = map.constFind(QStringLiteral("error_conceal_flag"));
    if (conceal != map.constEnd())
        errorConcealFlag = conceal->toBool();
    read("error_conceal_block_repeats", errorConcealBlockRepeats);
    return *this;
}

} // namespace Media
