#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"

#include <QMetaType>
#include <QRect>
#include <QString>

class QDataStream;
class QDebug;
class QStringList;
class QVariant;

namespace Media {

// The pictures of a video stream: size, shown rectangle, display aspect ratio, rate, field
// order and pixel packing, with an internal name that is either one of the 27 broadcast
// presets ("1080i@25") or derived from height, scan and rate. The data-stream form is the
// wire form of the ingest server's RPC calls and the JSON form that of ingest sources, so
// both are kept exactly as they are.
class FrameFormat
{
public:
    enum Dominance : int {
        DominanceUndefined = 0,
        DominanceProgressive = 1,
        // Counts as progressive but has no text form.
        DominanceProgressiveUnnamed = 2,
        DominanceTopFieldFirst = 3,
        DominanceBottomFieldFirst = 4
    };
    enum PhysicalDominance : int {
        PhysicalDominanceUndefined = 0,
        PhysicalDominanceTopFieldFirst = 1,
        PhysicalDominanceBottomFieldFirst = 2
    };
    enum Orientation : int { NotRotated = 0, Rotated90 = 1, Rotated180 = 2, Rotated270 = 3 };
    enum Id : int {
        IdPal = 0,
        IdNtsc = 1,
        Id1080i25 = 2,
        Id1080i2997 = 3,
        Id1080i30 = 4,
        Id720p2398 = 5,
        Id720p24 = 6,
        Id720p25 = 7,
        Id720p2997 = 8,
        Id720p30 = 9,
        Id720p50 = 10,
        Id720p5994 = 11,
        Id720p60 = 12,
        Id1080p2398 = 13,
        Id1080p24 = 14,
        Id1080p25 = 15,
        Id1080p2997 = 16,
        Id1080p30 = 17,
        Id1080p50 = 18,
        Id1080p5994 = 19,
        Id1080p60 = 20,
        Id2160p25 = 21,
        Id2160p2997 = 22,
        Id2160p30 = 23,
        Id2160p50 = 24,
        Id2160p5994 = 25,
        Id2160p60 = 26,
        // A format that is not a preset.
        IdNone = 28
    };
    // Memory layouts of samples. The numbers are stored and exchanged, so they are fixed.
    enum PixelPacking : int {
        PackingInvalid = 0,
        PackingYUV411 = 1,
        PackingYUV411P = 2,
        PackingYUV420 = 3,
        PackingYUV420P = 4,
        PackingYUV422 = 5,
        PackingYUV422_10 = 6,
        PackingYUVMatrox422_10 = 7,
        PackingYUV422P = 8,
        PackingYUV422P10 = 9,
        PackingYUV444 = 10,
        PackingYUV444P = 11,
        PackingYUV444P10 = 12,
        PackingYUV444P12 = 13,
        PackingRGB = 14,
        PackingRGB555LE = 15,
        PackingRGBA = 16,
        PackingRGBStudio = 17,
        PackingRGBAStudio = 18,
        PackingUYVY422 = 19,
        PackingUYVY10 = 20,
        PackingRGBAJA10 = 21,
        PackingARGB = 22,
        PackingBGRA = 23,
        PackingRGBPal8 = 24,
        PackingMono = 25,
        PackingBayer = 26,
        PackingBGR = 27,
        PackingUnnamed28 = 28, // 10-bit, no text form
        PackingARGB16 = 29,
        PackingRGB16 = 30,
        PackingRGB16P = 31,
        PackingRGB12P = 32,
        PackingYUV422_12 = 33,
        PackingYUV444_12 = 34,
        PackingYUV444_10 = 35,
        PackingYUV4444_FL32 = 36,
        PackingUnnamed37 = 37, // 10-bit, no text form
        PackingUnnamed38 = 38 // 12-bit, no text form
    };

    FrameFormat();
    FrameFormat(Dominance dominance, PhysicalDominance physicalDominance, FrameRate::Predefined rate, int width,
        int height, AspectRatio displayAspectRatio, PixelPacking packing);
    FrameFormat(Dominance dominance, PhysicalDominance physicalDominance, const FrameRate &rate, int width, int height,
        AspectRatio displayAspectRatio, PixelPacking packing);
    // A preset: id and name as given.
    FrameFormat(Id id, QString internalName, Dominance dominance, PhysicalDominance physicalDominance,
        FrameRate::Predefined rate, int width, int height, AspectRatio displayAspectRatio, PixelPacking packing);
    // The preset of that internal name (an invalid format, with a warning, when there is none).
    explicit FrameFormat(const QString &internalName);

    Id id() const { return m_id; }
    QString internalName() const { return m_internalName; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Dominance dominance() const { return m_dominance; }
    void setDominance(Dominance dominance) { m_dominance = dominance; }
    PhysicalDominance physicalDominance() const { return m_physicalDominance; }
    void setPhysicalDominance(PhysicalDominance dominance) { m_physicalDominance = dominance; }
    FrameRate frameRate() const { return m_frameRate; }
    void setFrameRate(const FrameRate &rate) { m_frameRate = rate; }
    PixelPacking pixelPacking() const { return m_pixelPacking; }
    void setPixelPacking(PixelPacking packing) { m_pixelPacking = packing; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    AspectRatio displayAspectRatio() const { return m_displayAspectRatio; }
    void setDisplayAspectRatio(const AspectRatio &ratio) { m_displayAspectRatio = ratio; }
    QRect displayRect() const { return m_displayRect; }
    void setDisplayRect(QRect rect) { m_displayRect = rect; }

    // The null size unless both dimensions are positive.
    FrameSize size() const;
    // Also resets the shown rectangle to the whole frame; the name is not derived again.
    void setSize(FrameSize size);
    // A zero argument leaves that axis where it is.
    void moveDisplayRect(int x, int y);
    FrameSize displaySize() const;

    bool isValid() const;
    bool isProgressive() const { return m_dominance == 1 || m_dominance == 2; }
    bool isInterlaced() const { return m_dominance == 3 || m_dominance == 4; }

    // Sizes of this format's frames in its pixel packing.
    int bitDepth() const;
    int planeCount() const;
    bool isPlanar() const;
    quint32 planeStorageSize(unsigned int plane) const;
    // The whole frame, for samples stored in sampleBits bits.
    quint32 storageSize(unsigned int sampleBits) const;

    static QString dominanceAsString(Dominance dominance);
    static QString physicalDominanceAsString(PhysicalDominance dominance);
    static QString orientationAsString(const Orientation &orientation);
    static Dominance dominanceFromString(QString text);
    static PhysicalDominance physicalDominanceFromString(QString text);
    static Orientation orientationFromString(const QString &text);

    static QString pixelPackingAsString(PixelPacking packing);
    static PixelPacking pixelPackingFromString(const QString &text);
    static int pixelPackingBitDepth(PixelPacking packing);

    // The preset registry, filled once on first use.
    static void initMap();
    static void add(FrameFormat format);
    static FrameFormat fromId(Id id);
    static FrameFormat fromInternalName(const QString &name);
    static QStringList getAllInternalNames();

    // Takes a preset's id and name when one has this size, rate and field order.
    bool matchWithPredefinedFormats();
    void updateInternalName();

    // The user text ("1080i25", "UHDp25", "PAL").
    QString toString() const;
    QVariant toJSON() const;
    static FrameFormat fromJSON(const QVariant &json);

    // Same size, dominance, packing and rate; names, ids and shown rectangles do not count.
    bool operator==(const FrameFormat &other) const;
    bool operator!=(const FrameFormat &other) const { return !(*this == other); }

private:
    void initFields(Dominance dominance, PhysicalDominance physicalDominance, const FrameRate &rate, int width,
        int height, const AspectRatio &displayAspectRatio, PixelPacking packing);

    Dominance m_dominance = DominanceUndefined;
    PhysicalDominance m_physicalDominance = PhysicalDominanceUndefined;
    FrameRate m_frameRate;
    PixelPacking m_pixelPacking = PackingInvalid;
    Id m_id = IdNone;
    int m_width = 0;
    int m_height = 0;
    Orientation m_orientation = NotRotated;
    AspectRatio m_displayAspectRatio;
    QRect m_displayRect;
    QString m_internalName;
};

QDataStream &operator<<(QDataStream &stream, const FrameFormat &format);
QDataStream &operator>>(QDataStream &stream, FrameFormat &format);
QDebug operator<<(QDebug debug, const FrameFormat &format);
QDebug operator<<(QDebug debug, const FrameFormat::Dominance &dominance);

} // namespace Media

Q_DECLARE_METATYPE(Media::FrameFormat)
