#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Media {

// The options of the HEVC decoder, read once from the settings group "hevc": the parameters it
// sends to the kit, the output FourCC, the diagnostic switches and the flags derived from them.
// Besides the options it holds the decoder's MD5 results.
class MainConceptHevcDecoderConfig
{
public:
    // RFC 1321 state, kept open over every picture of a stream.
    struct Md5State
    {
        uint32_t state[4] = {0, 0, 0, 0};
        uint64_t bitCount = 0;
        uint8_t buffer[64] = {};

        // The initial state words and no bits.
        void start();
        void add(const uint8_t *data, size_t size);
        // The digest of everything added so far (16 bytes); the state stays open.
        QByteArray digest() const;
    };

    MainConceptHevcDecoderConfig();
    ~MainConceptHevcDecoderConfig();

    // Reads every option, warning about values outside their ranges (kept as read), and derives
    // the flags; true.
    bool initialize();

    // Hardware acceleration modes by name; none are defined here, so it stays empty.
    static QMap<QString, int> &enumerateDecodingToolsets();

    uint32_t parseOptions = 16;
    int32_t smpMode = -1;
    int32_t hwAccelerationMode = 0;
    int32_t deinterlacingMode = 0;
    QString hwAcceleration;
    int32_t hwAdapter = -1;
    uint8_t previewMode = 0;
    int64_t nodeSet = -1;
    int32_t cpuNum = 0;
    int32_t skip = 0;
    uint32_t maxTemporalLayer = 6;
    uint8_t fullRangeMode = 3;
    uint32_t fourcc = 0;
    bool useCallbacks = false;
    bool asyncInputOutput = false;
    bool quiet = true;
    bool progress = false;
    bool verbose = false;
    bool printSeiTypes = false;
    bool parseFrames = true;
    bool hwActive = false;
    bool conversion = false;
    bool useNativeFrameSize = false;
    bool debugProfile = false;
    bool md5 = false;
    bool md5Frame = false;
    bool md5PlaneMatches[3] = {false, false, false};
    bool md5HashPresent = false;
    Md5State runningMd5;
};

} // namespace Media
