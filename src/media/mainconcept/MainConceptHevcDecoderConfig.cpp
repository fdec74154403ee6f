#include "media/mainconcept/MainConceptHevcDecoderConfig.h"
#include "LibraryLogging.h"

#include "media/core/FourCC.h"
#include "util/settings/Settings.h"

#include <QDebug>

namespace Media {

namespace {

QVariant option(const char *name, const QVariant &fallback)
{
    Settings *settings = Settings::instance();
    if (!settings)
        return fallback;
    Settings::Key key("hevc");
    key += Settings::Key(name);
    return settings->value(key, fallback);
}

template<class T>
void checkRange(T value, T lowest, T highest, const char *name)
{
    if (value < lowest || value > highest)
        qCWarning(lcLibrary).noquote() << QStringLiteral(
            "MainConceptHevcDecoderConfig::initialize: invalid value for '%1' parameter")
                                              .arg(QLatin1String(name));
}

} // namespace

MainConceptHevcDecoderConfig::MainConceptHevcDecoderConfig() = default;

MainConceptHevcDecoderConfig::~MainConceptHevcDecoderConfig() = default;

QMap<QString, int> &MainConceptHevcDecoderConfig::enumerateDecodingToolsets()
{
    static QMap<QString, int> modes;
    return modes;
}

bool MainConceptHevcDecoderConfig::initialize()
{
    const QString fourccText = option("fourcc", QStringLiteral("I444")).toString();
    fourcc = fourccText.isEmpty() ? 0 : FourCC(fourccText).toLong();
    skip = option("skip", 0).toInt();
    checkRange(skip, 0, 4, "skip");
    parseFrames = option("parse-frames", true).toBool();
    smpMode = option("smp", -1).toInt();
    checkRange(smpMode, -1, 2, "smp");
    previewMode = uint8_t(option("preview-mode", 0u).toUInt());
    checkRange(previewMode, uint8_t(0), uint8_t(4), "preview-mode");
    cpuNum = option("cpu-num", 0).toInt();
    checkRange(cpuNum, -1, 255, "threads");
    quiet = option("quiet", true).toBool();
    progress = option("progress", false).toBool();
    md5 = option("md5", false).toBool();
    md5Frame = option("md5-frame", false).toBool();
    maxTemporalLayer = option("max-temporal-layer", 6u).toUInt();
    checkRange(maxTemporalLayer, 0u, 6u, "max-temporal-layer");
    nodeSet = option("nodeset", qlonglong(-1)).toLongLong();
    printSeiTypes = option("print-sei-types", false).toBool();
    useCallbacks = option("use-callbacks", false).toBool();
    asyncInputOutput = option("async-input-output", false).toBool();
    fullRangeMode = uint8_t(option("video-full-range-mode", 3u).toUInt());
    checkRange(fullRangeMode, uint8_t(0), uint8_t(6), "video-full-range-mode");
    hwAcceleration = option("hw-acceleration", QString()).toString();
    hwAdapter = option("hw-adapter", -1).toInt();
    checkRange(hwAdapter, -1, 255, "hw-adapter");
    deinterlacingMode = option("deinterlacing-mode", 0).toInt();
    checkRange(deinterlacingMode, 0, 4, "deinterlacing-mode");
    useNativeFrameSize = option("use-native-frame-size", false).toBool();
    debugProfile = option("debug-profile", false).toBool();

    if (!hwAcceleration.isEmpty()) {
        const QMap<QString, int> &modes = enumerateDecodingToolsets();
        const auto found = modes.constFind(hwAcceleration);
        if (found != modes.constEnd())
            hwAccelerationMode = found.value();
        else
            qCWarning(lcLibrary) << "MainConceptHevcDecoderConfig: unknown hardware acceleration mode"
                                 << hwAcceleration;
    }

    if (progress) {
        verbose = false;
        md5Frame = false;
    } else {
        verbose = !quiet;
        if (quiet)
            md5Frame = false;
    }

    if (asyncInputOutput && !useCallbacks) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoderConfig: option async_intput_output should be set only if "
                                "use_callbacks option is set";
        asyncInputOutput = false;
    }

    if (md5) {
        runningMd5 = Md5State();
        runningMd5.state[0] = 0x67452301;
        runningMd5.state[1] = 0xefcdab89;
        runningMd5.state[2] = 0x98badcfe;
        runningMd5.state[3] = 0x10325476;
    }

    hwActive = hwAccelerationMode > 0 && fourcc == 0;
    conversion = fullRangeMode != 3 || fourcc != 0 || deinterlacingMode > 0;
    if (conversion && fourcc == 0)
        qCWarning(lcLibrary) << "MainConceptHevcDecoderConfig: using colorspace conversion! Speed not the best";
    return true;
}

} // namespace Media
