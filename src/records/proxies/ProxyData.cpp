/*
 * Describes a proxy preset, checks it and converts it to JSON, to a data stream and to text. The
 * name decides which sizes are offered and which frames the preset is chosen for, the type decides
 * the wrapper and the codecs, and the quality decides whether the bit rates are checked.
 * selectBest() picks a preset by name and hands it to conform(), which limits its decimation to
 * what suits the frame. Bit rates are optional values in which 0 becomes absent, and the setters,
 * the JSON reading and the stream all keep to that.
 */
#include "ProxyData.h"

#include "util/core/Helpers.h"
#include "util/files/FileSize.h"

#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>

namespace Qorm {

namespace {

// The initialiser is there for its side effect: it registers the type when the library is loaded,
// so that ProxyData can pass through queued signal connections and be found by this name.
const int metaTypeId = qRegisterMetaType<ProxyData>("Qorm::ProxyData");

// The spelling matters: sizes() and findByKey() compare these names exactly, while selectBest()
// ignores case.
const QString kSd = QStringLiteral("SD");
const QString kHd = QStringLiteral("HD");
const QString kUltraHd = QStringLiteral("Ultra HD");
const QString k8k = QStringLiteral("8k");

Maybe<quint64> presentUnlessZero(quint64 value)
{
    return value == 0 ? Maybe<quint64>() : Maybe<quint64>(value);
}

// A JSON number read as a signed 32-bit value and widened with its sign, as the services
// write it; 0 and values that are no number give none.
Maybe<quint64> bitRateFromJSON(const QVariant &value)
{
    // A negative number becomes huge: -1 turns into 18446744073709551615, which isValid() rejects
    // for video and audio alike.
    return presentUnlessZero(quint64(qint64(value.toInt())));
}

} // namespace

// In bits per second and inclusive; it applies to custom quality only.
const quint64 ProxyData::maximumVideoBitRate = 16000000;
// The two lists hold the same rates in the same order, so a new rate belongs in both. isValid()
// checks against this one.
const QList<int> ProxyData::supportedAACBitRates_bps {24000, 32000, 48000, 64000, 96000, 128000};
const QList<int> ProxyData::supportedAACBitRates_kbps {24, 32, 48, 64, 96, 128};

// H.264 is the codec that codecs() offers for every type, so the default fits whichever type is
// set later.
ProxyData::ProxyData()
    : m_videoCodec(Media::VideoEncoding::h264())
{
}

// 0 clears the rate; other values are stored unchecked and judged by isValid().
void ProxyData::setBitRate(quint64 bitRate)
{
    m_bitRate = presentUnlessZero(bitRate);
}

void ProxyData::setBitRateDefault(quint64 bitRate)
{
    m_bitRateDefault = presentUnlessZero(bitRate);
}

void ProxyData::setAudioBitRate(quint64 bitRate)
{
    m_audioBitRate = presentUnlessZero(bitRate);
}

// A type that is not set yet gives MP4, just as streaming does.
Wrapper ProxyData::wrapper() const
{
    return m_type == Media::ProxyTypeEditing ? QuickTime : MP4;
}

QList<Media::DecimationFactor> ProxyData::sizes() const
{
    QList<Media::DecimationFactor> sizes {Media::DecimationFull, Media::DecimationHalf};
    // SD gets two sizes, HD three, and every other name all five, an unknown or empty one
    // included.
    if (m_name != kSd)
        sizes << Media::DecimationQuarter;
    if (m_name != kSd && m_name != kHd)
        sizes << Media::DecimationEighth << Media::DecimationSixteenth;
    return sizes;
}

QList<Media::VideoEncoding> ProxyData::codecs() const
{
    QList<Media::VideoEncoding> codecs {Media::VideoEncoding::h264()};
    // Tests for streaming rather than for editing, so a type that is not set offers both codecs.
    if (m_type != Media::ProxyTypeStreaming)
        codecs << Media::VideoEncoding::proResProxy();
    return codecs;
}

bool ProxyData::isValid() const
{
    QString reason;
    return isValid(reason);
}

// Stops at the first failure, so the reason names one problem. On success the reason keeps
// whatever the caller passed in.
bool ProxyData::isValid(QString &reason) const
{
    if (m_name.isEmpty()) {
        reason = QStringLiteral("Empty name");
        return false;
    }
    if (m_type == Media::ProxyTypeNone) {
        reason = QStringLiteral("Unknown type");
        return false;
    }
    // Any other quality is accepted here without a look at the bit rates, even if they are set.
    if (m_quality != Media::QualityCustom)
        return true;
    if (m_bitRate.isAbsent()) {
        reason = QStringLiteral("Missing video bit rate (bitrate_bps)");
        return false;
    }
    // 16000000 passes and 16000001 fails.
    if (m_bitRate.value() < 1 || m_bitRate.value() > maximumVideoBitRate) {
        reason = QStringLiteral("Invalid video bit rate: %1 (0 < bitrate <= %2)")
                     .arg(m_bitRate.value())
                     .arg(maximumVideoBitRate);
        return false;
    }
    if (m_audioBitRate.isAbsent()) {
        reason = QStringLiteral("Missing audio bit rate (audio_bitrate_bps)");
        return false;
    }
    // The range is tested before the cast, which would wrap larger values: 4295031296 would turn
    // into 64000 and be found in the list.
    if (m_audioBitRate.value() > quint64(std::numeric_limits<int>::max())
        || !supportedAACBitRates_bps.contains(int(m_audioBitRate.value()))) {
        reason = QStringLiteral("Unsupported audio bit rate: %1 [%2]")
                     .arg(m_audioBitRate.value())
                     .arg(QListUtils::toCommaSeparatedList(supportedAACBitRates_bps));
        return false;
    }
    return true;
}

QVariant ProxyData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), m_name);
    map.insert(QStringLiteral("quality"), Media::stringFromQuality(m_quality));
    map.insert(QStringLiteral("size"), Media::stringFromDecimationFactor(m_size));
    // The lists of sizes and codecs are derived anew from the name and the type; fromJSON() does
    // not read them.
    QVariantList sizeTexts;
    for (Media::DecimationFactor size : sizes())
        sizeTexts << Media::stringFromDecimationFactor(size);
    map.insert(QStringLiteral("sizes"), sizeTexts);
    map.insert(QStringLiteral("codec"), m_videoCodec.internalName());
    QVariantList codecNames;
    for (const Media::VideoEncoding &codec : codecs())
        codecNames << codec.internalName();
    map.insert(QStringLiteral("codecs"), codecNames);
    // The exact number is written only for a rate that was set. The default appears as text alone,
    // which fromJSON() ignores, so a round trip does not turn a default into a chosen rate.
    if (m_bitRate.isPresent()) {
        map.insert(QStringLiteral("bitrate_bps"), QVariant::fromValue<qulonglong>(m_bitRate.value()));
        map.insert(QStringLiteral("bitrate"), bitRateText(m_bitRate.value()));
    } else if (m_bitRateDefault.isPresent()) {
        map.insert(QStringLiteral("bitrate"), bitRateText(m_bitRateDefault.value()));
    }
    if (m_audioBitRate.isPresent()) {
        map.insert(QStringLiteral("audio_bitrate_bps"), QVariant::fromValue<qulonglong>(m_audioBitRate.value()));
        map.insert(QStringLiteral("audio_bitrate"), bitRateText(m_audioBitRate.value()));
    }
    if (m_profile.isPresent())
        map.insert(QStringLiteral("profile"), m_profile.value());
    map.insert(QStringLiteral("key"), m_key);
    map.insert(QStringLiteral("type"), Media::stringFromProxyType(m_type));
    return map;
}

bool ProxyData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    auto has = [&](const char *key) { return map.contains(QString::fromLatin1(key)); };
    auto at = [&](const char *key) { return map.value(QString::fromLatin1(key)); };

    if (has("name"))
        m_name = at("name").toString();
    if (has("quality"))
        m_quality = Media::qualityFromString(at("quality").toString());
    if (has("size"))
        m_size = Media::decimationFactorFromString(at("size").toString());
    if (has("codec"))
        m_videoCodec = Media::VideoEncoding::fromInternalName(at("codec").toString());
    if (has("key"))
        m_key = at("key").toString();
    // An explicit type wins. Without one the key decides, which is why the key is read first:
    // "hd_editing" gives editing, and a key with neither word leaves the type as it was.
    if (has("type")) {
        m_type = Media::proxyTypeFromString(at("type").toString());
    } else if (m_key.contains(QLatin1String("streaming"))) {
        m_type = Media::ProxyTypeStreaming;
    } else if (m_key.contains(QLatin1String("editing"))) {
        m_type = Media::ProxyTypeEditing;
    }
    // Unlike the fields above, the rates do not survive a map that lacks them.
    m_bitRate.clear();
    m_audioBitRate.clear();
    // Depends on the quality read above: a map with a bitrate_bps of 4000000 but a quality other
    // than custom leaves the rate absent.
    if (m_quality == Media::QualityCustom) {
        if (has("bitrate_bps"))
            m_bitRate = bitRateFromJSON(at("bitrate_bps"));
        if (has("audio_bitrate_bps"))
            m_audioBitRate = bitRateFromJSON(at("audio_bitrate_bps"));
    }
    m_profile.clear();
    if (has("profile"))
        m_profile.set(at("profile").toString());
    return true;
}

// Type, codec, audio bit rate, key and profile do not count, so a streaming and an editing preset
// compare equal when name, quality, size and video bit rate agree.
bool ProxyData::operator==(const ProxyData &other) const
{
    return m_quality == other.m_quality && m_size == other.m_size && m_name == other.m_name
        && m_bitRate == other.m_bitRate;
}

ProxyData ProxyData::selectBest(const QList<ProxyData> &list, const Media::FrameSize &frameSize)
{
    ProxyData sd;
    ProxyData hd;
    ProxyData ultraHd;
    ProxyData eightK;
    // A later entry replaces an earlier one of the same name, so the last of two HD presets is
    // used.
    for (const ProxyData &entry : list) {
        if (entry.m_name.compare(kSd, Qt::CaseInsensitive) == 0)
            sd = entry;
        else if (entry.m_name.compare(kHd, Qt::CaseInsensitive) == 0)
            hd = entry;
        else if (entry.m_name.compare(kUltraHd, Qt::CaseInsensitive) == 0)
            ultraHd = entry;
        else if (entry.m_name.compare(k8k, Qt::CaseInsensitive) == 0)
            eightK = entry;
    }
    // SD is the fallback and is not checked for validity. If the list has no SD preset, this is a
    // default-constructed ProxyData.
    ProxyData choice = sd;
    // Runs from the largest preset down. A missing or invalid one does not end the search: the
    // next is taken if the frame size meets its test as well.
    if (frameSize.is4Kplus() && eightK.isValid())
        choice = eightK;
    else if (frameSize.isUltraHD() && ultraHd.isValid())
        choice = ultraHd;
    else if (frameSize.isHD() && hd.isValid())
        choice = hd;
    return conform(choice, frameSize);
}

// Frames that count as Ultra HD keep any size, HD frames go down to a quarter at most and smaller
// ones to a half, in line with what sizes() offers for HD and SD. The preset is passed by value,
// so the caller's list stays unchanged.
ProxyData ProxyData::conform(ProxyData variant, const Media::FrameSize &frameSize)
{
    if (frameSize.isUltraHD())
        return variant;
    if (frameSize.isHD()) {
        if (variant.m_size == Media::DecimationEighth || variant.m_size == Media::DecimationSixteenth) {
            variant.m_size = Media::DecimationQuarter;
            qCDebug(lcLibrary) << "conformed HD proxy to quarter size";
        }
        return variant;
    }
    if (variant.m_size == Media::DecimationQuarter || variant.m_size == Media::DecimationEighth
        || variant.m_size == Media::DecimationSixteenth) {
        variant.m_size = Media::DecimationHalf;
        qCDebug(lcLibrary) << "conformed HD proxy to half size";
    }
    return variant;
}

// Translates the key into a name and a type, "hd_editing" into HD and editing, and returns the
// first entry with both; the key stored in an entry is not consulted. An unknown key and a missing
// entry both give a default-constructed ProxyData, so callers should check the result with
// isValid().
ProxyData ProxyData::findByKey(const QList<ProxyData> &list, const QString &key)
{
    const QMap<QString, QPair<QString, Media::ProxyType>> keys = proxyDataKeyMap();
    const auto it = keys.constFind(key);
    if (it == keys.constEnd())
        return ProxyData();
    for (const ProxyData &entry : list) {
        if (entry.m_name == it.value().first && entry.m_type == it.value().second)
            return entry;
    }
    return ProxyData();
}

QList<ProxyData> ProxyData::filterByType(const QList<ProxyData> &list, Media::ProxyType type)
{
    QList<ProxyData> result;
    // No entry could pass anyway, since isValid() rejects a preset without a type.
    if (type == Media::ProxyTypeNone)
        return result;
    for (const ProxyData &entry : list) {
        if (entry.isValid() && entry.m_type == type)
            result << entry;
    }
    return result;
}

QString bitRateText(quint64 bitsPerSecond)
{
    QString text = FileSize::toString(bitsPerSecond, FileSize::Base1000, 2);
    text.replace(QLatin1String("MiB"), QLatin1String("Mbps"));
    text.replace(QLatin1String("KiB"), QLatin1String("Kbps"));
    // The order of these three matters. "2.00 Mbps" becomes "2. Mbps" and then "2 Mbps", and "1.50
    // Mbps" becomes "1.5 Mbps". The point goes last because it shields the whole number: in "10.
    // Mbps" the 0 is not followed by a space and stays.
    text.replace(QLatin1String("00 "), QLatin1String(" "));
    text.replace(QLatin1String("0 "), QLatin1String(" "));
    text.replace(QLatin1String(". "), QLatin1String(" "));
    return text;
}

// Built anew on each call, so keep the result when looking up several keys. A new preset name
// needs a streaming and an editing line here to be found by key.
QMap<QString, QPair<QString, Media::ProxyType>> proxyDataKeyMap()
{
    return {
        {QStringLiteral("sd_streaming"), {kSd, Media::ProxyTypeStreaming}},
        {QStringLiteral("hd_streaming"), {kHd, Media::ProxyTypeStreaming}},
        {QStringLiteral("ultra_hd_streaming"), {kUltraHd, Media::ProxyTypeStreaming}},
        {QStringLiteral("8k_streaming"), {k8k, Media::ProxyTypeStreaming}},
        {QStringLiteral("sd_editing"), {kSd, Media::ProxyTypeEditing}},
        {QStringLiteral("hd_editing"), {kHd, Media::ProxyTypeEditing}},
        {QStringLiteral("ultra_hd_editing"), {kUltraHd, Media::ProxyTypeEditing}},
        {QStringLiteral("8k_editing"), {k8k, Media::ProxyTypeEditing}},
    };
}

// The order and the integer widths form the stored layout, which carries no version; operator>>
// must change together with it. An absent bit rate travels as 0 and is absent again after reading.
QDataStream &operator<<(QDataStream &stream, const ProxyData &proxy)
{
    stream << proxy.name() << qint32(proxy.quality()) << qint32(proxy.size()) << qint64(proxy.bitRate().valueOr(0));
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ProxyData &proxy)
{
    QString name;
    qint32 quality = 0;
    qint32 size = 0;
    qint64 bitRate = 0;
    stream >> name >> quality >> size >> bitRate;
    // Fields outside the stream, such as type and codec, keep the values the target had. The
    // setters run whatever the stream's state, so callers learn of a short stream from its
    // status().
    proxy.setName(name);
    proxy.setQuality(Media::Quality(quality));
    proxy.setSize(Media::DecimationFactor(size));
    proxy.setBitRate(quint64(bitRate));
    return stream;
}

QDebug operator<<(QDebug debug, const ProxyData &proxy)
{
    // Restores the caller's formatting settings of the debug stream on return.
    QDebugStateSaver saver(debug);
    debug << "ProxyData: Name:" << proxy.name() << "Size:" << Media::stringFromDecimationFactor(proxy.size())
          << "quality:" << Media::stringFromQuality(proxy.quality());
    if (proxy.bitRate().isPresent())
        debug << "Bitrate:" << FileSize::toString(proxy.bitRate().value(), FileSize::Base1000, 2);
    if (proxy.audioBitRate().isPresent())
        debug << "Audio Bitrate:" << FileSize::toString(proxy.audioBitRate().value(), FileSize::Base1000, 2);
    return debug;
}

} // namespace Qorm
