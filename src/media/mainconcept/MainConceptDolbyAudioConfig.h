#pragma once

#include <QVariant>

#include <cstdint>

class Settings;

namespace Media {

// The Dolby decoding options the AC-3 workers give the kit, from the settings under "dolby/"
// and from the configuration map of the Dolby audio decoder. Integers keep the width of their
// field (an 8-bit field keeps the low 8 bits); the kit's settings check says what is valid.
class MainConceptDolbyAudioConfig
{
public:
    MainConceptDolbyAudioConfig();
    virtual ~MainConceptDolbyAudioConfig();

    void clear();
    // Back to the constructed values, then the settings' values (with their defaults) when
    // there are settings.
    MainConceptDolbyAudioConfig &fromSettings(Settings *settings);
    // The map's keys that are present replace their fields; the others stay.
    MainConceptDolbyAudioConfig &fromJSON(const QVariant &map);

    // Kept, but not given to the kit: the word size follows the output packing, and the mode
    // and LFE are set only for two-channel output.
    int8_t outputWordSize;
    int8_t outputMode;
    int8_t outputLfe;
    uint8_t outputNumChannels;
    uint8_t stereoOutputMode;
    int8_t compressionMode;
    int32_t dynamicRangeScaleLow;
    int32_t dynamicRangeScaleHigh;
    bool errorConcealFlag;
    int8_t errorConcealBlockRepeats;
};

} // namespace Media
