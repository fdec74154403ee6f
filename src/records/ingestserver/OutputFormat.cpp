/*
 * Describes the formats a recording can be written in, and selects among them. A format is built
 * from either a video or an audio encoding; frameFormat derives the picture properties from it,
 * and the height and scan filters judge by that result. JSON and the binary stream both carry a
 * format in full, but JSON adds derived values for its readers that fromJSON ignores.
 * matchingFormat finds the entry of a list that corresponds to a given format, even if its format
 * id differs.
 */
#include "records/ingestserver/OutputFormat.h"

#include "LibraryLogging.h"
#include "util/core/StreamableMetaType.h"

#include <QDataStream>
#include <QDebug>
#include <QRegularExpression>
#include <QVariantMap>

namespace Ingest {

namespace {

const int metaTypesRegistered = [] {
    registerStreamableMetaType<OutputFormat>("Ingest::OutputFormat");
    return 0;
}();

const QString pluginIdKey = QStringLiteral("plugin_id");
const QString formatIdKey = QStringLiteral("format_id");
const QString displayNameKey = QStringLiteral("display_name");
const QString videoEncodingKey = QStringLiteral("video_encoding");
const QString videoEncodingNameKey = QStringLiteral("video_encoding_name");
const QString audioEncodingKey = QStringLiteral("audio_encoding");
const QString rateKey = QStringLiteral("rate");
const QString proxyKey = QStringLiteral("proxy");
const QString videoEncodingTypeKey = QStringLiteral("video_encoding_type");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString dominanceKey = QStringLiteral("dominance");
const QString userVisibleKey = QStringLiteral("user_visible");
const QString zdwKey = QStringLiteral("zdw");
const QString rewrapPseudoFormatKey = QStringLiteral("is_rewrap_pseudo_format");
const QString canRewrapToKey = QStringLiteral("can_rewrap_to");
const QString wrapperKey = QStringLiteral("wrapper");

// Frames without a size: audio formats and the rewrap pseudo-format.
bool hasNoSize(const Media::FrameSize &size)
{
    // Both sides must be missing; a size with just one of them set still counts as a size.
    return size.width() <= 0 && size.height() <= 0;
}

// The common loop of the filters: keep returns true for a format that stays. The result holds
// copies in the order of the input, which is left as it was.
template<typename Keep>
QList<OutputFormat> kept(const QList<OutputFormat> &formats, Keep keep)
{
    QList<OutputFormat> result;
    for (const OutputFormat &format : formats) {
        if (keep(format))
            result.append(format);
    }
    return result;
}

} // namespace

OutputFormat::OutputFormat(const QString &pluginID, const QString &formatID, const QString &username,
    const Media::VideoEncoding &encoding, const Media::FrameRate &rate, bool proxy, bool userVisible, bool supportsZDW,
    bool isRewrapPseudoFormat, bool canRewrapTo, Qorm::Wrapper wrapper)
    : m_pluginID(pluginID)
    , m_formatID(formatID)
    , m_username(username)
    , m_encoding(encoding)
    , m_rate(rate)
    , m_proxy(proxy)
    , m_userVisible(userVisible)
    , m_supportsZDW(supportsZDW)
    , m_isRewrapPseudoFormat(isRewrapPseudoFormat)
    , m_canRewrapTo(canRewrapTo)
    , m_wrapper(wrapper)
{
}

// Takes no frame rate and leaves the video encoding unset, so frameFormat has no encoding to take
// a size or dominance from.
OutputFormat::OutputFormat(const QString &pluginID, const QString &formatID, const QString &username,
    const Media::AudioEncoding &audioEncoding, bool proxy, bool userVisible, bool supportsZDW,
    bool isRewrapPseudoFormat, bool canRewrapTo, Qorm::Wrapper wrapper)
    : m_pluginID(pluginID)
    , m_formatID(formatID)
    , m_username(username)
    , m_audioEncoding(audioEncoding)
    , m_proxy(proxy)
    , m_userVisible(userVisible)
    , m_supportsZDW(supportsZDW)
    , m_isRewrapPseudoFormat(isRewrapPseudoFormat)
    , m_canRewrapTo(canRewrapTo)
    , m_wrapper(wrapper)
{
}

// The flag wins over the encoding: a rewrap pseudo-format gets an empty picture description even
// if it has a video encoding.
Media::FrameFormat OutputFormat::frameFormat() const
{
    return m_isRewrapPseudoFormat ? rewrapFrameFormat() : normalFrameFormat();
}

// The frame rate is the one real value here. The 0 by 0 size is what lets the height filters keep
// the pseudo-format at any limit.
Media::FrameFormat OutputFormat::rewrapFrameFormat() const
{
    Media::FrameFormat format;
    format.setSize(Media::FrameSize(0, 0));
    format.setDominance(Media::FrameFormat::DominanceUndefined);
    format.setPixelPacking(Media::FrameFormat::PackingInvalid);
    format.setFrameRate(m_rate);
    return format;
}

Media::FrameFormat OutputFormat::normalFrameFormat() const
{
    Media::FrameFormat format;
    // Without a video encoding the size, dominance and packing stay as FrameFormat creates them,
    // and just the rate is filled in.
    if (!m_encoding.isNull()) {
        format.setSize(m_encoding.displaySize());
        const auto dominance = m_encoding.dominance();
        // An encoding may have no dominance, so its value is taken after the presence test and
        // undefined stands in otherwise.
        format.setDominance(dominance.isPresent() ? dominance.value() : Media::FrameFormat::DominanceUndefined);
        format.setPixelPacking(m_encoding.pixelPacking());
    }
    format.setFrameRate(m_rate);
    return format;
}

// The order of the tests matters: a hidden format is refused even if it is audio, and audio is
// accepted before any rate is compared. For video the rate alone decides, not size or dominance. A
// 25 fps format suits a 25 fps source and not a 30 fps one; a format with the default rate suits
// every source.
bool OutputFormat::isSuitable(const Media::FrameFormat &sourceFormat) const
{
    if (!m_userVisible)
        return false;
    if (isAudioOnly())
        return true;
    return m_rate == sourceFormat.frameRate() || m_rate == Media::FrameRate();
}

int OutputFormat::maxAudioChannels() const
{
    // The lower limit can apply to the two MXF wrappers alone; every other wrapper gets 24 without
    // a look at the name.
    if (m_wrapper != Qorm::MXF && m_wrapper != Qorm::MXFOpAtom)
        return 24;
    // Finds a ratio anywhere in the display name, so the limit depends on how the format is named.
    // In "4:2:2" the part "4:2" already matches, which gives 8 channels; a name without such a
    // ratio gives 24. Being static, the expression is built once, on the first MXF call.
    static const QRegularExpression sampling(QStringLiteral("[0-9]{1,2}:[0-9]{1,2}"));
    return sampling.match(m_username).hasMatch() ? 8 : 24;
}

QVariant OutputFormat::toJSON() const
{
    QVariantMap map;
    map.insert(pluginIdKey, m_pluginID);
    map.insert(formatIdKey, m_formatID);
    map.insert(displayNameKey, m_username);
    // The integer id is what fromJSON restores the video encoding from. The encoding's name, type,
    // width, height and dominance are output only, so editing them in the JSON changes nothing on
    // reading.
    map.insert(videoEncodingKey, m_encoding.intId());
    map.insert(videoEncodingNameKey, m_encoding.internalName());
    map.insert(audioEncodingKey, m_audioEncoding.internalName());
    map.insert(rateKey, m_rate.toRationalString());
    map.insert(proxyKey, m_proxy);
    if (!m_encoding.isNull()) {
        map.insert(videoEncodingTypeKey, Media::VideoEncoding::typeToString(m_encoding.type()));
        const Media::FrameGeometry geometry = m_encoding.geometry();
        if (!geometry.isNull()) {
            // This is the full size, whereas frameFormat and the height filters use the display
            // size, so the two heights need not agree.
            map.insert(widthKey, geometry.fullSize().width());
            map.insert(heightKey, geometry.fullSize().height());
        }
        const auto dominance = m_encoding.dominance();
        if (dominance.isPresent() && dominance.value() != Media::FrameFormat::DominanceUndefined)
            map.insert(dominanceKey, Media::FrameFormat::dominanceAsString(dominance.value()));
    }
    // Written only when false; fromJSON takes a missing key as visible.
    if (!m_userVisible)
        map.insert(userVisibleKey, false);
    map.insert(zdwKey, m_supportsZDW);
    map.insert(rewrapPseudoFormatKey, m_isRewrapPseudoFormat);
    map.insert(canRewrapToKey, m_canRewrapTo);
    map.insert(wrapperKey, Qorm::wrapperToName(m_wrapper));
    return map;
}

bool OutputFormat::fromJSON(const QVariant &value)
{
    // Nothing has to be cleared first, as each field is assigned below. Missing keys give empty
    // texts, an encoding id of 0 and false flags.
    const QVariantMap map = value.toMap();
    m_pluginID = map.value(pluginIdKey).toString();
    m_formatID = map.value(formatIdKey).toString();
    m_username = map.value(displayNameKey).toString();
    m_encoding = Media::VideoEncoding::fromIntId(map.value(videoEncodingKey).toInt());
    m_audioEncoding = Media::AudioEncoding::fromInternalName(map.value(audioEncodingKey).toString());
    m_rate = Media::FrameRate::fromRationalString(map.value(rateKey).toString());
    m_proxy = map.value(proxyKey).toBool();
    // A plain toBool would turn the missing key into false and hide each visible format that
    // toJSON wrote.
    m_userVisible = map.contains(userVisibleKey) ? map.value(userVisibleKey).toBool() : true;
    m_supportsZDW = map.value(zdwKey).toBool();
    m_isRewrapPseudoFormat = map.value(rewrapPseudoFormatKey).toBool();
    m_canRewrapTo = map.value(canRewrapToKey).toBool();
    m_wrapper = Qorm::wrapperFromInternalName(map.value(wrapperKey).toString());
    return true;
}

QDataStream &OutputFormat::fromDataStream(QDataStream &stream)
{
    // Reads into a separate object and copies it over at the end, so a stream that breaks off
    // midway leaves this format unchanged instead of half filled. The order of the fields must
    // stay that of the write operator.
    OutputFormat read;
    qint32 wrapper = 0;
    stream >> read.m_pluginID >> read.m_formatID >> read.m_username >> read.m_encoding >> read.m_audioEncoding
        >> read.m_rate >> read.m_proxy >> read.m_userVisible >> read.m_supportsZDW >> read.m_isRewrapPseudoFormat
        >> read.m_canRewrapTo >> wrapper;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // The wrapper travels as a 32-bit number, so the numeric values of Qorm::Wrapper are part of
    // the stream format.
    read.m_wrapper = Qorm::Wrapper(wrapper);
    *this = read;
    if (!m_userVisible)
        qCDebug(lcLibrary) << "invisible:" << m_username;
    return stream;
}

// Goes through the whole list by ids before trying names, so an exact match at the end beats a
// name match at the start. Within a pass the first match wins. If neither pass finds one, the
// result is a default-constructed format.
OutputFormat OutputFormat::matchingFormat(const QList<OutputFormat> &formats, const OutputFormat &format)
{
    for (const OutputFormat &candidate : formats) {
        if (candidate.m_pluginID == format.m_pluginID && candidate.m_formatID == format.m_formatID)
            return candidate;
    }
    // The fallback for a format whose id is not in the list. The wrapper is compared too, so that
    // the same name in another wrapper is not taken for it.
    for (const OutputFormat &candidate : formats) {
        if (candidate.m_pluginID == format.m_pluginID && candidate.m_username == format.m_username
            && candidate.m_wrapper == format.m_wrapper)
            return candidate;
    }
    return OutputFormat();
}

// The limit itself stays: with 1080, a format of height 1080 is kept and one of 720 dropped.
// Formats without a size pass whatever the limit.
QList<OutputFormat> OutputFormat::filterOutCodecsLessThan(const QList<OutputFormat> &formats, int height)
{
    return kept(formats, [height](const OutputFormat &format) {
        const Media::FrameSize size = format.frameFormat().size();
        return hasNoSize(size) || size.height() >= height;
    });
}

// The mirror image, also inclusive: 720 keeps 720 and drops 1080. Applying both filters with the
// same height leaves that height and the formats without a size.
QList<OutputFormat> OutputFormat::filterOutCodecsGreaterThan(const QList<OutputFormat> &formats, int height)
{
    return kept(formats, [height](const OutputFormat &format) {
        const Media::FrameSize size = format.frameFormat().size();
        return hasNoSize(size) || size.height() <= height;
    });
}

// Drops what reports itself progressive instead of keeping what is interlaced. A format that
// reports neither thus passes both this filter and the one for interlaced formats.
QList<OutputFormat> OutputFormat::filterOutProgressiveCodecs(const QList<OutputFormat> &formats)
{
    return kept(formats, [](const OutputFormat &format) { return !format.frameFormat().isProgressive(); });
}

QList<OutputFormat> OutputFormat::filterOutInterlacedCodecs(const QList<OutputFormat> &formats)
{
    return kept(formats, [](const OutputFormat &format) { return !format.frameFormat().isInterlaced(); });
}

// Looks at the pseudo-format flag alone; canRewrapTo has no influence.
QList<OutputFormat> OutputFormat::filterOutRewrapCodecs(const QList<OutputFormat> &formats)
{
    return kept(formats, [](const OutputFormat &format) { return !format.isRewrapPseudoFormat(); });
}

// Writes twelve values that fromDataStream reads back by position, with no version or field names
// between them. A field added, removed or moved here needs the same change there, or the values
// after it are misread.
QDataStream &operator<<(QDataStream &stream, const OutputFormat &format)
{
    return stream << format.pluginID() << format.formatID() << format.username() << format.encoding()
                  << format.audioEncoding() << format.rate() << format.proxy() << format.userVisible()
                  << format.supportsZDW() << format.isRewrapPseudoFormat() << format.canRewrapTo()
                  << qint32(format.wrapper());
}

QDataStream &operator>>(QDataStream &stream, OutputFormat &format)
{
    // After a failed read the format still has its old contents, so the status of the stream has
    // to be checked to notice the failure.
    return format.fromDataStream(stream);
}

QDebug operator<<(QDebug debug, const OutputFormat &format)
{
    QDebugStateSaver saver(debug);
    return debug << "OutputFormat:" << format.pluginID() << Qorm::wrapperToName(format.wrapper()) << format.username()
                 << format.rate().toString() << format.formatID();
}

} // namespace Ingest
