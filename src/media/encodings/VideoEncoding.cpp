/*
 * Builds encodings, answers questions about them, guards changes to them and moves them through
 * data streams. The longer constructors delegate to the shorter ones, so the common fields are set
 * in one place. The guarded setters share one order of checks: null first, then the overwrite
 * rule, then the assignment. Reading from a stream relies on both the catalogue and setGeometry():
 * the id selects a catalogue copy, and the geometry read either completes that copy or must agree
 * with it.
 */
#include "media/encodings/VideoEncoding.h"
#include "LibraryLogging.h"

#include "media/core/FrameRate.h"

#include <QDataStream>
#include <QDebug>
#include <QRect>

namespace Media {

VideoEncoding::VideoEncoding() = default;

VideoEncoding::VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName,
    const QString &userName, const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance,
    const FourCC &fourcc, const Maybe<BitRate> &bitRate)
    : m_id(id)
    , m_type(type)
    , m_internalName(internalName)
    , m_userName(userName)
    , m_geometry(geometry)
    , m_pixelPacking(packing)
    , m_dominance(dominance)
    , m_fourcc(fourcc)
    , m_fourcc25(fourcc)
    , m_fourcc2997(fourcc)
    , m_bitRate(bitRate)
{
}

VideoEncoding::VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName,
    const QString &userName, const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance,
    const FourCC &fourcc, const Maybe<BitRate> &bitRate, const Maybe<AspectRatio> &displayAspectRatio)
    : VideoEncoding(id, type, internalName, userName, geometry, packing, dominance, fourcc, bitRate)
{
    // A delegating constructor cannot initialise members itself, so the extra value is assigned in
    // the body.
    m_displayAspectRatio = displayAspectRatio;
}

VideoEncoding::VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName,
    const QString &userName, const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance,
    const Maybe<PhysicalDominance> &physicalDominance, const FourCC &fourcc, const Maybe<BitRate> &bitRate)
    : VideoEncoding(id, type, internalName, userName, geometry, packing, dominance, fourcc, bitRate)
{
    m_physicalDominance = physicalDominance;
}

VideoEncoding::VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName,
    const QString &userName, const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance,
    const Maybe<PhysicalDominance> &physicalDominance, const FourCC &fourcc, const Maybe<BitRate> &bitRate,
    ColorRange colorRange)
    : VideoEncoding(id, type, internalName, userName, geometry, packing, dominance, physicalDominance, fourcc, bitRate)
{
    m_colorRange = colorRange;
}

bool VideoEncoding::isComplete() const
{
    // Bit rate, dominance and FourCC are not required, so a complete encoding may still lack them.
    return m_type != TypeNull && !m_geometry.isNull() && m_pixelPacking != FrameFormat::PackingInvalid;
}

FrameSize VideoEncoding::encodedSize() const
{
    return m_geometry.fullSize();
}

FrameSize VideoEncoding::displaySize() const
{
    return m_geometry.displaySize();
}

QRect VideoEncoding::displayRect() const
{
    const FrameSize size = displaySize();
    // QRect takes a position and a size: a 1920x1080 display with top 8 covers rows 8 to 1087.
    return QRect(0, m_geometry.displayTop(), size.width(), size.height());
}

Maybe<AspectRatio> VideoEncoding::displayAspectRatio() const
{
    if (m_displayAspectRatio.isPresent() && m_displayAspectRatio.value().isValid())
        return m_displayAspectRatio;
    const FrameSize size = displaySize();
    const AspectRatio preferred = AspectRatio::preferredDisplayAspectRatioFromSize(size.width(), size.height());
    if (preferred.isValid())
        return preferred;
    // Nothing valid was found, so this is either absent or an invalid ratio; callers have to check
    // both.
    return m_displayAspectRatio;
}

FourCC VideoEncoding::fourcc(const FrameRate &rate) const
{
    if (rate == FrameRate(25, 1, false))
        return m_fourcc25;
    if (rate.numerator() == 30000 && rate.denominator() == 1001)
        return m_fourcc2997;
    // Other rates end here, 24/1 and 30/1 among them.
    return m_fourcc;
}

bool VideoEncoding::exactlyEquals(const VideoEncoding &other) const
{
    if (!isComplete() || !other.isComplete()) {
        qCWarning(lcLibrary) << "Encoding::exactlyEquals on incomplete encodings";
        return false;
    }
    // Names, packing, dominance and bit rate are not compared, so copies that differ only in those
    // still match.
    return m_id == other.m_id && m_geometry == other.m_geometry;
}

bool VideoEncoding::isNoPredefinedFrameSizeAllowed() const
{
    return m_type == TypeProRes || m_type == TypeH264 || m_type == TypeDNxHR || m_type == TypeHEVC;
}

bool VideoEncoding::supportsHigherBitDepth(BitDepth &depth) const
{
    // The AVC-Intra entry is matched by id, so sharing its type is not enough to qualify.
    if (m_type == TypeProRes || m_type == TypeH264 || m_type == TypeHEVC
        || m_id == VideoEncodingId::AvcIntraHigh422Unconstrained) {
        depth = BitDepth10;
        return true;
    }
    // depth is left untouched here, so the caller must not read it unless the result is true.
    return false;
}

bool VideoEncoding::setPreferredBitDepth(BitDepth depth)
{
    BitDepth supported = BitDepth8;
    // Only a request for 10 bits gets further. Asking for 8 returns false and changes nothing, so
    // this cannot switch an encoding back.
    if (depth != BitDepth10 || !supportsHigherBitDepth(supported))
        return false;
    // Assigned directly, because setPixelPacking() without force would refuse to replace a packing
    // that is already set.
    m_pixelPacking = FrameFormat::PackingYUV422P10;
    return true;
}

void VideoEncoding::setGeometry(const FrameGeometry &geometry, bool force)
{
    // Tested before force is looked at, so force cannot give a null encoding a geometry.
    if (isNull()) {
        qCWarning(lcLibrary) << "Media::Encoding: will not set geometry on null";
        return;
    }
    if (!force && !m_geometry.isNull()) {
        qCWarning(lcLibrary) << "Media::Encoding: will not overwrite geometry for" << m_internalName;
        return;
    }
    m_geometry = geometry;
}

void VideoEncoding::setPixelPacking(PixelPacking packing, bool force)
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Media::Encoding: will not set pixel packing on null";
        return;
    }
    if (!force && m_pixelPacking != FrameFormat::PackingInvalid) {
        qCWarning(lcLibrary) << "Media::Encoding: will not overwrite pixel packing for" << m_internalName;
        return;
    }
    m_pixelPacking = packing;
}

void VideoEncoding::setDominance(Dominance dominance, bool force)
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Media::Encoding: will not set dominance on null";
        return;
    }
    if (!force && m_dominance.isPresent() && m_dominance.value() != dominance) {
        qCWarning(lcLibrary) << "Media::Encoding: will not overwrite dominance for" << m_internalName;
        return;
    }
    m_dominance.set(dominance);
}

void VideoEncoding::setPhysicalDominance(PhysicalDominance dominance, bool force)
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Media::Encoding: will not set dominance on null";
        return;
    }
    if (!force && m_physicalDominance.isPresent() && m_physicalDominance.value() != dominance) {
        qCWarning(lcLibrary) << "Media::Encoding: will not overwrite physical dominance for" << m_internalName;
        return;
    }
    m_physicalDominance.set(dominance);
}

QDataStream &operator<<(QDataStream &stream, const VideoEncoding &encoding)
{
    // The cast fixes the id at 32 bits, matching the qint32 that operator>> reads; the order of
    // the two values must match as well.
    stream << qint32(encoding.intId()) << encoding.geometry();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, VideoEncoding &encoding)
{
    qint32 id = 0;
    FrameGeometry geometry;
    // Read into locals first, so the catalogue is consulted only once the stream status is known
    // to be good.
    stream >> id >> geometry;
    // A short or failed read leaves defaults behind that would pass for a real encoding.
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcLibrary) << "VideoEncoding: truncated or unreadable encoding in stream, status" << stream.status();
        encoding = VideoEncoding();
        return stream;
    }

    encoding = VideoEncoding::fromIntId(id);
    if (!encoding.isNull()) {
        if (encoding.geometry().isNull() || encoding.pixelPacking() == FrameFormat::PackingInvalid) {
            // Encodings without a fixed frame size get theirs from the stream here; no force is
            // needed while the geometry is null.
            encoding.setGeometry(geometry);
        } else if (geometry != encoding.geometry()) {
            // The catalogue fixes this geometry, so a different one in the stream contradicts the
            // id and the result becomes null.
            qCWarning(lcLibrary) << "unexpected encoding geometry from stream" << encoding.userName();
            encoding = VideoEncoding();
        }
    } else if (id != 0) {
        // An id of 0 yields the null encoding without a warning; other ids that the catalogue
        // lacks are reported.
        qCWarning(lcLibrary) << "unknown encoding from stream";
    }
    return stream;
}

QDebug operator<<(QDebug debug, const VideoEncoding &encoding)
{
    debug << encoding.internalName() << encoding.geometry()
          << FrameFormat::pixelPackingAsString(encoding.pixelPacking());
    return debug;
}

} // namespace Media
