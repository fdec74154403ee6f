/*
 * Describes a video frame format (size, rate, field order, packing, display rectangle) and names
 * it by matching it against a registry of presets. Constructors fill the fields first and then
 * derive the name, which either takes over a preset's id and name or is built from height, scan
 * and rate. The registry is shared by the whole process and guarded by a mutex; lookups walk a
 * copy taken under the lock. The rest converts formats to and from JSON-style maps, data streams
 * and text. Setting a size resets the display rectangle, so the rectangle must be set after it.
 */
#include "media/core/FrameFormat.h"
#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace Media {

namespace {

// Runs during static initialisation, so a QVariant holding a FrameFormat can be streamed without a
// setup call.
const int frameFormatMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<FrameFormat>("Media::FrameFormat");
    return qRegisterMetaType<FrameFormat>("Media::FrameFormat");
}();

// Each preset must carry its own id. The constructor derives the name through
// matchWithPredefinedFormats(), which returns at once when an id is set; without one it would go
// to the registry and re-enter presets() while this list is still being built.
QList<FrameFormat> buildPresets()
{
    using F = FrameFormat;
    using R = FrameRate;
    const AspectRatio sd(AspectRatio::Display4_3);
    const AspectRatio hd(AspectRatio::Display16_9);
    const FrameSize pal = FrameSize::palSD();
    const FrameSize full = FrameSize::fullHD();
    const FrameSize hd720 = FrameSize::hd720();
    const FrameSize uhd = FrameSize::ultraHD();
    const F::Dominance p = F::DominanceProgressive;
    const F::PhysicalDominance none = F::PhysicalDominanceUndefined;
    const F::PixelPacking yuv = F::PackingYUV422;
    // Packing is the same for all presets, so it is fixed here. Progressive presets pass an
    // undefined physical dominance, which matchWithPredefinedFormats() takes care not to count as
    // a match.
    auto preset = [&](F::Id id, const char *name, F::Dominance dominance, F::PhysicalDominance physical,
                      R::Predefined rate, const FrameSize &size, const AspectRatio &ratio) {
        return F(id, QLatin1String(name), dominance, physical, rate, size.width(), size.height(), ratio, yuv);
    };
    const F::Dominance tff = F::DominanceTopFieldFirst;
    const F::PhysicalDominance ptff = F::PhysicalDominanceTopFieldFirst;
    return {
        preset(F::IdPal, "pal", tff, ptff, R::Rate25, pal, sd),
        preset(F::IdNtsc, "ntsc", F::DominanceBottomFieldFirst, F::PhysicalDominanceBottomFieldFirst, R::Rate30000_1001,
            FrameSize(FrameSize::ntscSD().width(), 486), sd),
        preset(F::Id1080i25, "1080i@25", tff, ptff, R::Rate25, full, hd),
        preset(F::Id1080i2997, "1080i@2997", tff, ptff, R::Rate30000_1001, full, hd),
        preset(F::Id1080i30, "1080i@30", tff, ptff, R::Rate30, full, hd),
        preset(F::Id720p2398, "720p@2398", p, none, R::Rate24000_1001, hd720, hd),
        preset(F::Id720p24, "720p@24", p, none, R::Rate24, hd720, hd),
        preset(F::Id720p25, "720p@25", p, none, R::Rate25, hd720, hd),
        preset(F::Id720p2997, "720p@2997", p, none, R::Rate30000_1001, hd720, hd),
        preset(F::Id720p30, "720p@30", p, none, R::Rate30, hd720, hd),
        preset(F::Id720p50, "720p@50", p, none, R::Rate50, hd720, hd),
        preset(F::Id720p5994, "720p@5994", p, none, R::Rate60000_1001, hd720, hd),
        preset(F::Id720p60, "720p@60", p, none, R::Rate60, hd720, hd),
        preset(F::Id1080p2398, "1080p@2398", p, none, R::Rate24000_1001, full, hd),
        preset(F::Id1080p24, "1080p@24", p, none, R::Rate24, full, hd),
        preset(F::Id1080p25, "1080p@25", p, none, R::Rate25, full, hd),
        preset(F::Id1080p2997, "1080p@2997", p, none, R::Rate30000_1001, full, hd),
        preset(F::Id1080p30, "1080p@30", p, none, R::Rate30, full, hd),
        preset(F::Id1080p50, "1080p@50", p, none, R::Rate50, full, hd),
        preset(F::Id1080p5994, "1080p@5994", p, none, R::Rate60000_1001, full, hd),
        preset(F::Id1080p60, "1080p@60", p, none, R::Rate60, full, hd),
        preset(F::Id2160p25, "2160p@25", p, none, R::Rate25, uhd, hd),
        preset(F::Id2160p2997, "2160p@2997", p, none, R::Rate30000_1001, uhd, hd),
        preset(F::Id2160p30, "2160p@30", p, none, R::Rate30, uhd, hd),
        preset(F::Id2160p50, "2160p@50", p, none, R::Rate50, uhd, hd),
        preset(F::Id2160p5994, "2160p@5994", p, none, R::Rate60000_1001, uhd, hd),
        preset(F::Id2160p60, "2160p@60", p, none, R::Rate60, uhd, hd),
    };
}

const QList<FrameFormat> &presets()
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static const QList<FrameFormat> list = buildPresets();
    return list;
}

// The presets are built when the program starts, before any lookup.
const bool presetsBuilt = !presets().isEmpty();

// The mutex must be held for each access to the map. Keys are the format ids, so there is one
// format per id and a walk goes in ascending id order.
struct Registry
{
    QMutex mutex;
    QMap<int, FrameFormat> formats;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// The caller must hold the mutex, as the name says; QMutex is not recursive by default, so locking
// again here would deadlock. Inserting replaces an entry with the same id and leaves other entries
// alone.
void fillLocked(Registry &r)
{
    for (const FrameFormat &preset : presets())
        r.formats.insert(preset.id(), preset);
}

// A copy of the filled registry, walked without the lock: the presets never change once filled.
QMap<int, FrameFormat> filledRegistry()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Only an empty map is filled here; initMap() writes the presets whatever the map holds.
    if (r.formats.isEmpty())
        fillLocked(r);
    // QMap is implicitly shared, so this copy is cheap, and a later add() detaches the registry's
    // map without disturbing a walk in progress.
    return r.formats;
}

// Both width and height must be listed, otherwise the result is null, which the caller has to
// test: 3840x2160 is "UHD", while 4096x2160 is "4K".
const char *sizeName(int width, int height)
{
    switch (width) {
    case 2048:
        return (height == 1024 || height == 1080 || height == 1152) ? "2K" : nullptr;
    case 3072:
        return (height == 1536 || height == 1728) ? "3K" : nullptr;
    case 3840:
        return height == 2160 ? "UHD" : nullptr;
    case 4096:
        return (height == 2048 || height == 2160 || height == 2304) ? "4K" : nullptr;
    case 4480:
        return height == 1920 ? "4o5" : nullptr;
    case 5120:
        return height == 2700 ? "4o5" : nullptr;
    case 7680:
        return height == 4320 ? "UHD8K" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

FrameFormat::FrameFormat() = default;

FrameFormat::FrameFormat(Dominance dominance, PhysicalDominance physicalDominance, FrameRate::Predefined rate,
    int width, int height, AspectRatio displayAspectRatio, PixelPacking packing)
{
    // The fields come first because the name is derived from them. An unset id is filled in when a
    // preset matches.
    initFields(dominance, physicalDominance, FrameRate(rate), width, height, displayAspectRatio, packing);
    updateInternalName();
}

FrameFormat::FrameFormat(Dominance dominance, PhysicalDominance physicalDominance, const FrameRate &rate, int width,
    int height, AspectRatio displayAspectRatio, PixelPacking packing)
{
    initFields(dominance, physicalDominance, rate, width, height, displayAspectRatio, packing);
    updateInternalName();
}

FrameFormat::FrameFormat(Id id, QString internalName, Dominance dominance, PhysicalDominance physicalDominance,
    FrameRate::Predefined rate, int width, int height, AspectRatio displayAspectRatio, PixelPacking packing)
{
    initFields(dominance, physicalDominance, FrameRate(rate), width, height, displayAspectRatio, packing);
    // Id and name are set before updateInternalName(), which then finds the id and keeps the given
    // name. If the fields are not valid, the name still becomes "invalid".
    m_id = id;
    m_internalName = internalName;
    updateInternalName();
}

// An unknown or ambiguous name logs a warning and gives a default-constructed format.
FrameFormat::FrameFormat(const QString &internalName)
{
    *this = fromInternalName(internalName);
}

void FrameFormat::initFields(Dominance dominance, PhysicalDominance physicalDominance, const FrameRate &rate, int width,
    int height, const AspectRatio &displayAspectRatio, PixelPacking packing)
{
    m_dominance = dominance;
    m_physicalDominance = physicalDominance;
    m_frameRate = rate;
    m_pixelPacking = packing;
    m_displayAspectRatio = displayAspectRatio;
    // Also sets the display rectangle to the whole picture.
    setSize(FrameSize(width, height));
}

FrameSize FrameFormat::size() const
{
    // A size with one term missing is reported as no size at all, so callers never see a width
    // without a height.
    if (m_width > 0 && m_height > 0)
        return FrameSize(m_width, m_height);
    return FrameSize();
}

void FrameFormat::setSize(FrameSize size)
{
    m_width = size.width();
    m_height = size.height();
    // QRect corners are inclusive: 1920x1080 runs from (0, 0) to (1919, 1079). An earlier display
    // rectangle is lost, so callers that want their own must set it afterwards.
    m_displayRect = QRect(QPoint(0, 0), QPoint(m_width - 1, m_height - 1));
}

void FrameFormat::moveDisplayRect(int x, int y)
{
    // The values are new positions, not offsets, and zero leaves that axis where it is. The
    // rectangle keeps its size.
    if (x != 0)
        m_displayRect.moveLeft(x);
    if (y != 0)
        m_displayRect.moveTop(y);
}

FrameSize FrameFormat::displaySize() const
{
    // The added 1 undoes the inclusive corners: 0 to 1919 is 1920 wide.
    return FrameSize(
        m_displayRect.right() - m_displayRect.left() + 1, m_displayRect.bottom() - m_displayRect.top() + 1);
}

bool FrameFormat::isValid() const
{
    // Dominance is not required, so a format with an undefined field order can still be valid.
    return m_width > 0 && m_height > 0 && !m_frameRate.isNull() && m_pixelPacking != PackingInvalid;
}

QString FrameFormat::dominanceAsString(Dominance dominance)
{
    switch (dominance) {
    case DominanceUndefined:
        return QStringLiteral("undefined");
    case DominanceProgressive:
        return QStringLiteral("progressive");
    case DominanceTopFieldFirst:
        return QStringLiteral("top field first");
    case DominanceBottomFieldFirst:
        return QStringLiteral("bottom field first");
    // Has no text of its own and shares "error" with unknown values; dominanceFromString() reads
    // that back as DominanceUndefined.
    case DominanceProgressiveUnnamed:
        break;
    }
    return QStringLiteral("error");
}

QString FrameFormat::physicalDominanceAsString(PhysicalDominance dominance)
{
    switch (dominance) {
    case PhysicalDominanceUndefined:
        return QStringLiteral("undefined");
    case PhysicalDominanceTopFieldFirst:
        return QStringLiteral("top field first");
    case PhysicalDominanceBottomFieldFirst:
        return QStringLiteral("bottom field first");
    }
    return QStringLiteral("error");
}

QString FrameFormat::orientationAsString(const Orientation &orientation)
{
    switch (orientation) {
    case NotRotated:
        return QStringLiteral("not_rotated");
    case Rotated90:
        return QStringLiteral("rotated_90");
    case Rotated180:
        return QStringLiteral("rotated_180");
    case Rotated270:
        return QStringLiteral("rotated_270");
    }
    return QStringLiteral("error");
}

FrameFormat::Dominance FrameFormat::dominanceFromString(QString text)
{
    // Matches the exact texts of dominanceAsString(), case included. Anything else, an empty
    // string too, is undefined and gives no warning.
    if (text == QLatin1String("progressive"))
        return DominanceProgressive;
    if (text == QLatin1String("top field first"))
        return DominanceTopFieldFirst;
    if (text == QLatin1String("bottom field first"))
        return DominanceBottomFieldFirst;
    return DominanceUndefined;
}

FrameFormat::PhysicalDominance FrameFormat::physicalDominanceFromString(QString text)
{
    if (text == QLatin1String("top field first"))
        return PhysicalDominanceTopFieldFirst;
    if (text == QLatin1String("bottom field first"))
        return PhysicalDominanceBottomFieldFirst;
    return PhysicalDominanceUndefined;
}

FrameFormat::Orientation FrameFormat::orientationFromString(const QString &text)
{
    // Unknown text falls back to NotRotated, so "error" from orientationAsString() is read as not
    // rotated.
    if (text == QLatin1String("rotated_90"))
        return Rotated90;
    if (text == QLatin1String("rotated_180"))
        return Rotated180;
    if (text == QLatin1String("rotated_270"))
        return Rotated270;
    return NotRotated;
}

void FrameFormat::initMap()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Puts the presets back over entries that add() stored under the same ids; entries with other
    // ids stay.
    fillLocked(r);
}

void FrameFormat::add(FrameFormat format)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Replaces a format already stored under this id, a preset included. Lookups that already took
    // their copy do not see the change.
    r.formats.insert(format.id(), format);
}

FrameFormat FrameFormat::fromId(Id id)
{
    QList<FrameFormat> found;
    // The copy returned by filledRegistry() lives until the loop ends, and the lock is already
    // released, so logging below does not hold up other threads.
    for (const FrameFormat &format : filledRegistry()) {
        if (format.id() == id)
            found << format;
    }
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty())
        qCWarning(lcLibrary) << "FrameFormat::fromId: can't find" << int(id);
    else
        qCWarning(lcLibrary) << "FrameFormat::fromId: multiple entries for" << int(id);
    return FrameFormat();
}

FrameFormat FrameFormat::fromInternalName(const QString &name)
{
    // Names, unlike ids, are not keys, so formats added under different ids can share one. All
    // matches are collected and an ambiguous name is refused instead of taking the first. The
    // comparison is exact, as in "1080i@2997".
    QList<FrameFormat> found;
    for (const FrameFormat &format : filledRegistry()) {
        if (format.internalName() == name)
            found << format;
    }
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty())
        qCWarning(lcLibrary) << "FrameFormat::fromInternalName: can't find" << name;
    else
        qCWarning(lcLibrary) << "FrameFormat::fromInternalName: multiple entries for" << name;
    return FrameFormat();
}

QStringList FrameFormat::getAllInternalNames()
{
    QStringList names;
    for (const FrameFormat &format : filledRegistry())
        names << format.internalName();
    // The walk gives id order; this sorts as text, so "2160p@25" comes before "720p@24".
    std::sort(names.begin(), names.end());
    return names;
}

bool FrameFormat::matchWithPredefinedFormats()
{
    // A format that already has an id counts as matched, and its fields are not compared again.
    // This is also what keeps the presets from looking themselves up while they are built.
    if (m_id != IdNone)
        return true;
    for (const FrameFormat &preset : filledRegistry()) {
        // Size and rate must be equal. Packing and display aspect ratio are not compared.
        if (preset.m_width != m_width || preset.m_height != m_height || preset.m_frameRate != m_frameRate)
            continue;
        // One known field order in agreement is enough, but undefined never counts. Take 1920x1080
        // at 25, top field first, with undefined physical dominance: it matches "1080i@25" by
        // dominance, and without the undefined check it would also match "1080p@25", whose
        // physical dominance is undefined.
        const bool dominanceMatches = m_dominance != DominanceUndefined && m_dominance == preset.m_dominance;
        const bool physicalMatches
            = m_physicalDominance != PhysicalDominanceUndefined && m_physicalDominance == preset.m_physicalDominance;
        if (dominanceMatches || physicalMatches) {
            // The first match in id order wins. Only name and id are taken over; the other fields
            // stay as they were.
            m_internalName = preset.m_internalName;
            m_id = preset.m_id;
            return true;
        }
    }
    return false;
}

void FrameFormat::updateInternalName()
{
    // An invalid format is named before any matching, so it cannot take over a preset's id here.
    if (!isValid()) {
        m_internalName = QStringLiteral("invalid");
        return;
    }
    if (matchWithPredefinedFormats())
        return;
    // The width is not part of the name, so a 1440x1080 format can end up with the same name as a
    // 1920x1080 preset while its id stays unset. The dot is removed to follow the preset names,
    // where 29.97 is written 2997.
    m_internalName = QString::number(m_height) + QLatin1String(isProgressive() ? "p@" : "i@")
        + m_frameRate.toFpsString().remove(QLatin1Char('.'));
}

QString FrameFormat::toString() const
{
    if (!isValid())
        return QStringLiteral("Invalid");
    // Three ranges follow: above 1920 wide the name comes from sizeName(), from 721 to 1920 it
    // depends on the height alone, and 720 wide is tested for PAL and NTSC. Narrower pictures are
    // "Unknown".
    if (m_width > 720) {
        const QString scanAndRate = QLatin1String(isProgressive() ? "p" : "i") + m_frameRate.toFpsString();
        if (m_width > 1920) {
            const char *name = sizeName(m_width, m_height);
            return name ? QLatin1String(name) + scanAndRate : QStringLiteral("Unknown");
        }
        if (m_height == 1080 || m_height == 720)
            return QString::number(m_height) + scanAndRate;
        return QStringLiteral("Unknown");
    }
    // The rate decides together with the height. For NTSC the drop-frame flag is ignored, so both
    // drop and non-drop 30000/1001 are accepted.
    if (m_width == 720 && (m_height == 576 || m_height == 608) && m_frameRate == FrameRate(25, 1, false))
        return QStringLiteral("PAL");
    if (m_width == 720 && (m_height == 480 || m_height == 486 || m_height == 512)
        && m_frameRate.compareIgnoringDropFrameFlag(FrameRate(30000, 1001, false)))
        return QStringLiteral("NTSC");
    return QStringLiteral("Unknown");
}

QVariant FrameFormat::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("dominance"), dominanceAsString(m_dominance));
    map.insert(QStringLiteral("physical_dominance"), physicalDominanceAsString(m_physicalDominance));
    map.insert(QStringLiteral("pixel_packing"), pixelPackingAsString(m_pixelPacking));
    map.insert(QStringLiteral("frame_rate"), m_frameRate.toRationalString());
    map.insert(QStringLiteral("width"), m_width);
    map.insert(QStringLiteral("height"), m_height);
    // Written as left, top, width and height, not as two corners: a full HD picture gives
    // "0,0,1920,1080". fromJSON() passes the four numbers to QRect in that order.
    map.insert(QStringLiteral("display_rect"),
        QStringLiteral("%1,%2,%3,%4")
            .arg(m_displayRect.left())
            .arg(m_displayRect.top())
            .arg(m_displayRect.right() - m_displayRect.left() + 1)
            .arg(m_displayRect.bottom() - m_displayRect.top() + 1));
    if (!m_internalName.isEmpty())
        map.insert(QStringLiteral("internal_name"), m_internalName);
    return map;
}

FrameFormat FrameFormat::fromJSON(const QVariant &json)
{
    // A value that is not a map gives an empty one. Missing keys then read as empty text or 0,
    // which yields undefined dominances and a format that is not valid.
    const QVariantMap map = json.toMap();
    FrameFormat format;
    format.m_dominance = dominanceFromString(map.value(QStringLiteral("dominance")).toString());
    format.m_physicalDominance
        = physicalDominanceFromString(map.value(QStringLiteral("physical_dominance")).toString());
    format.m_pixelPacking = pixelPackingFromString(map.value(QStringLiteral("pixel_packing")).toString());
    format.m_frameRate = FrameRate::fromRationalString(map.value(QStringLiteral("frame_rate")).toString());
    // Width and height are set directly and not through setSize(), so the display rectangle comes
    // only from its own key below.
    format.m_width = map.value(QStringLiteral("width")).toInt();
    format.m_height = map.value(QStringLiteral("height")).toInt();
    const QStringList rect = map.value(QStringLiteral("display_rect")).toString().split(QLatin1Char(','));
    // Without exactly four parts the rectangle keeps its default.
    if (rect.size() == 4)
        format.m_displayRect = QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt());
    // A stored name is kept as it is and no preset is looked up, so the id stays at its default.
    // Only without a name is one derived, and this must come last because it needs size, rate and
    // dominance.
    if (map.contains(QStringLiteral("internal_name")))
        format.m_internalName = map.value(QStringLiteral("internal_name")).toString();
    else
        format.updateInternalName();
    return format;
}

bool FrameFormat::operator==(const FrameFormat &other) const
{
    // Physical dominance, display rectangle, aspect ratio, name and id do not count. Sizes go
    // through size(), so two formats without a usable size compare equal there, whatever their raw
    // terms.
    return size() == other.size() && m_dominance == other.m_dominance && m_pixelPacking == other.m_pixelPacking
        && m_frameRate == other.m_frameRate;
}

QDataStream &operator<<(QDataStream &stream, const FrameFormat &format)
{
    const FrameSize size = format.size();
    // The leading 1 marks the form that includes the display rectangle. operator>> depends on this
    // marker and on the field order, so both must change together.
    stream << qint32(1) << qint32(size.width()) << qint32(size.height()) << format.displayRect() << format.frameRate()
           << qint8(format.dominance()) << qint8(format.pixelPacking());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FrameFormat &format)
{
    qint32 first = 0;
    stream >> first;
    // In the form without a marker the first number is already the width, followed directly by the
    // height and no rectangle. A first value of 1 is therefore always taken as the marker, never
    // as a width.
    qint32 width = first;
    qint32 height = 0;
    QRect rect;
    FrameRate rate;
    quint8 dominance = 0;
    quint8 packing = 0;
    const bool versioned = first == 1;
    if (versioned)
        stream >> width >> height >> rect;
    else
        stream >> height;
    // Both forms end with these three fields. Dominance and packing are one byte each, the same
    // width as they are written.
    stream >> rate >> dominance >> packing;
    format.setFrameRate(rate);
    format.setDominance(FrameFormat::Dominance(dominance));
    format.setPixelPacking(FrameFormat::PixelPacking(packing));
    // Only a size the format can report is taken: a width without a height would leave a display
    // rectangle that the written form no longer explains.
    if (width > 0 && height > 0)
        format.setSize(FrameSize(width, height));
    // Spans in 64 bits: a rectangle from outside may be wider than an int can count, and is then
    // no display rectangle either.
    const auto span = [](int first, int last) { return qint64(last) - first + 1; };
    // A rectangle that was never read is QRect(), from 0 to -1, and spans 0. The widest possible
    // one spans 4294967296, which needs the 64 bits.
    const qint64 rectWidth = span(rect.left(), rect.right());
    const qint64 rectHeight = span(rect.top(), rect.bottom());
    // Has to follow setSize(), which resets the rectangle to the whole picture. That reset is also
    // what remains for the form without a marker and for a rectangle rejected here.
    if (versioned && rectWidth >= 2 && rectHeight >= 2 && rectWidth <= std::numeric_limits<int>::max()
        && rectHeight <= std::numeric_limits<int>::max())
        format.setDisplayRect(rect);
    return stream;
}

QDebug operator<<(QDebug debug, const FrameFormat &format)
{
    const FrameSize size = format.size();
    const FrameSize shown = format.displaySize();
    QString rate;
    // The temporary QDebug writes the rate into the string and is flushed when it is destroyed at
    // the end of this statement, so the text is complete before it is used below. It may leave
    // spaces at the ends, hence trimmed().
    QDebug(&rate) << format.frameRate();
    // Restores the caller's spacing and quoting, which the next statement turns off.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "FrameFormat: " << static_cast<const void *>(&format) << '\n'
                              << QStringLiteral("size:        (%1, %2)").arg(size.width()).arg(size.height()) << '\n'
                              << QStringLiteral("display: (%1) (%2, %3)")
                                     .arg(format.displayRect().top())
                                     .arg(shown.width())
                                     .arg(shown.height())
                              << '\n'
                              << FrameFormat::dominanceAsString(format.dominance()) << '\n'
                              << FrameFormat::pixelPackingAsString(format.pixelPacking()) << '\n'
                              << rate.trimmed();
    return debug;
}

QDebug operator<<(QDebug debug, const FrameFormat::Dominance &dominance)
{
    // Prints the text instead of the enum's number.
    debug << FrameFormat::dominanceAsString(dominance);
    return debug;
}

} // namespace Media
