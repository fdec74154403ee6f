/*
 * Describes a video encoding as a copyable value and declares the catalogue and factories that
 * supply such values. A caller takes an encoding from a factory or looks it up by id or internal
 * name, completes its copy through the setters, then asks it for sizes, codes and rates. The type
 * decides whether an encoding is null and drives most capability checks, while the id decides
 * identity. Unset values are marked in two ways: by a null or invalid value for type, geometry and
 * packing, and by an empty Maybe for the optional properties.
 */
#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/FourCC.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameGeometry.h"
#include "media/encodings/BitDepth.h"
#include "media/encodings/BitRate.h"
#include "media/encodings/Quality.h"
#include "media/encodings/VideoEncodingId.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

// Forward declarations are enough here, since these types appear only as references or return
// types. Code that calls displayRect() or uses the operators has to include the matching Qt header
// itself.
class QDataStream;
class QDebug;
class QRect;

namespace Media {

// Used only by reference in this header, so a caller that builds a rate to pass in must include
// media/core/FrameRate.h.
class FrameRate;

// Everything the system knows about one video encoding: its catalogue id and kind, the names it
// is stored and shown under, the geometry and pixel packing of its pictures, field dominance,
// the four-character codes containers use for it, bit rate, bytes per frame, display aspect
// ratio, orientation and colour range.
//
// Values come from the static factories below, one per encoding, and from the catalogue, which
// hands out copies: a reader that completes an encoding with what it found in a stream changes
// only its own copy. Encodings are identified by id; there is no equality operator.
class VideoEncoding
{
public:
    // The kind of encoding, shared by many ids. A newly added type gets no special treatment until
    // it is also listed in isNoPredefinedFrameSizeAllowed() and supportsHigherBitDepth(), which
    // name the types they accept.
    enum Type : qint32 {
        // The default of m_type, so a default-constructed encoding is null and the guarded setters
        // refuse to change it.
        TypeNull = 0,
        // Not the same as null: an encoding of this type accepts the guarded setters, and counts
        // as complete once it has a geometry and a packing.
        TypeUnknown = 1,
        TypeAvidUncompressed = 2,
        TypeAvidPacked = 3,
        TypeAvid1to1x = 4,
        TypeQuickTimeUncompressed = 5,
        TypeAjaUncompressed = 6,
        TypeMatroxUncompressed = 7,
        TypeNdiUncompressed = 8,
        TypeJfif = 9,
        TypeDV = 10,
        TypeIMX = 11,
        TypeDNxHD = 12,
        TypeMpeg1 = 13,
        TypeXDCAM = 14,
        TypeAvcIntra = 15,
        TypeXAVC = 16,
        // Accepts any frame size and can be switched to 10 bits.
        TypeProRes = 17,
        TypeMpeg4 = 18,
        TypeH264 = 19,
        TypeRLE = 20,
        TypeWMV = 21,
        TypeUnused22 = 22,
        TypeUnused23 = 23,
        TypeMjpg = 24,
        TypeSVQ3 = 25,
        TypeMiscAvCodec = 26,
        TypeCineForm = 27,
        TypeR3D = 28,
        TypeAvidProxy = 29,
        // Accepts any frame size, but supportsHigherBitDepth() does not list this type, so
        // setPreferredBitDepth() leaves its packing alone.
        TypeDNxHR = 30,
        TypeCineon = 31,
        TypeDPX = 32,
        TypeDNG = 33,
        TypeOpenEXR = 34,
        TypeArriRaw = 35,
        TypeBMP = 36,
        TypePNG = 37,
        TypeJPEG = 38,
        TypeJPEG2000 = 39,
        TypeTIFF = 40,
        TypeTarga = 41,
        TypeSonyMpeg4Proxy = 42,
        TypeUncompressedYUV422 = 43,
        TypeUncompressedYUV444 = 44,
        TypeDNxHDx = 45,
        TypeBlackmagicRaw = 46,
        TypeHEVC = 47,
        TypeUncompressedYUV420 = 48,
        TypeUncompressedRGB16 = 49,
        TypeNewtekSpeedHQ = 50
    };
    // How probe results report it: "full" and "legal"; unspecified is left out.
    enum ColorRange : qint32 { ColorRangeUnspecified = 0, ColorRangeFull = 1, ColorRangeLegal = 2 };

    using Dominance = FrameFormat::Dominance;
    using PhysicalDominance = FrameFormat::PhysicalDominance;
    using PixelPacking = FrameFormat::PixelPacking;
    using Orientation = FrameFormat::Orientation;

    // The null encoding.
    VideoEncoding();
    // Each constructor puts its one FourCC into the general, 25 fps and 29.97 fps slots.
    VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName, const QString &userName,
        const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance, const FourCC &fourcc,
        const Maybe<BitRate> &bitRate);
    // Adds a display aspect ratio to the first form. An absent or invalid one is allowed:
    // displayAspectRatio() then tries to derive the ratio from the display size.
    VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName, const QString &userName,
        const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance, const FourCC &fourcc,
        const Maybe<BitRate> &bitRate, const Maybe<AspectRatio> &displayAspectRatio);
    // Told apart from the first form by the physical dominance that stands before the FourCC. No
    // display aspect ratio is stored, so it is derived unless setDisplayAspectRatio() is called
    // later.
    VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName, const QString &userName,
        const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance,
        const Maybe<PhysicalDominance> &physicalDominance, const FourCC &fourcc, const Maybe<BitRate> &bitRate);
    // The only constructor that takes a colour range; the others leave it unspecified until
    // setColorRange() is called.
    VideoEncoding(VideoEncodingId::VideoEncodingId id, Type type, const QString &internalName, const QString &userName,
        const FrameGeometry &geometry, PixelPacking packing, const Maybe<Dominance> &dominance,
        const Maybe<PhysicalDominance> &physicalDominance, const FourCC &fourcc, const Maybe<BitRate> &bitRate,
        ColorRange colorRange);

    // Null means type 0, whatever the id.
    bool isNull() const { return m_type == TypeNull; }
    // A type, a geometry and a pixel packing.
    bool isComplete() const;

    // The number that operator<< writes and operator>> looks up. Renumbering an id would make data
    // written earlier resolve to a different encoding or to none.
    int intId() const { return m_id; }
    Type type() const { return m_type; }
    // The name used in the setters' warnings and in debug output; it has no setter, unlike the
    // user name.
    QString internalName() const { return m_internalName; }
    QString userName() const { return m_userName; }
    // Returned by value, so editing the result does not change the encoding; a new geometry goes
    // in through setGeometry().
    FrameGeometry geometry() const { return m_geometry; }
    // PackingInvalid means that no packing has been set yet.
    PixelPacking pixelPacking() const { return m_pixelPacking; }
    // Absent when no dominance was given, so test isPresent() before taking the value.
    Maybe<Dominance> dominance() const { return m_dominance; }
    // Held apart from dominance(): setting one neither changes nor checks the other.
    Maybe<PhysicalDominance> physicalDominance() const { return m_physicalDominance; }
    Maybe<BitRate> bitRate() const { return m_bitRate; }
    // There is no public setter for this; only the class's own members can fill it in.
    Maybe<int> byteCount() const { return m_byteCount; }
    Maybe<Orientation> orientation() const { return m_orientation; }
    // Needs no Maybe, because ColorRangeUnspecified already stands for a range that is not known.
    ColorRange colorRange() const { return m_colorRange; }

    // Comes from the full size in the geometry, whereas displaySize() comes from its display size.
    // Use this one for the stored picture and the other for the part that is shown.
    FrameSize encodedSize() const;
    FrameSize displaySize() const;
    // Left edge 0, the geometry's display top, the display size.
    QRect displayRect() const;
    // The stored ratio when valid, else the one the display size implies when that is valid.
    Maybe<AspectRatio> displayAspectRatio() const;
    // The 25 fps code for exactly 25/1, the 29.97 code for 30000/1001 (either drop-frame flag),
    // else the general code.
    FourCC fourcc(const FrameRate &rate) const;

    // Ignores everything but the id: two copies of one ProRes encoding, one set to 1920x1080 and
    // the other to 1280x720, are equal here but not under exactlyEquals(). Two null encodings with
    // the default id are equal as well, and no warning is given.
    bool equalsWithoutSize(const VideoEncoding &other) const { return m_id == other.m_id; }
    // Same id and geometry; false, with a warning, unless both are complete.
    bool exactlyEquals(const VideoEncoding &other) const;

    // ProRes, H.264, DNxHR and HEVC streams come in any frame size.
    bool isNoPredefinedFrameSizeAllowed() const;
    // Sets depth to 10 for the encodings that can decode to 10 bits.
    bool supportsHigherBitDepth(BitDepth &depth) const;

    // Guarded setters: without force they fill only an unset value (dominances also accept
    // the value they already hold) and warn otherwise; they never touch the null encoding.
    void setGeometry(const FrameGeometry &geometry, bool force = false);
    // Unset means PackingInvalid. Unlike the dominances, passing the packing already held still
    // warns without force, although the value stays the same either way.
    void setPixelPacking(PixelPacking packing, bool force = false);
    // With a dominance already present, passing the same one goes through quietly, while a
    // different one is refused unless force is true.
    void setDominance(Dominance dominance, bool force = false);
    // Follows the same rule as setDominance(), but checks only the physical value already held.
    void setPhysicalDominance(PhysicalDominance dominance, bool force = false);

    // This setter and the five after it have no guard: they replace the old value without a
    // warning and work on a null encoding too. Renaming does not affect identity, which rests on
    // the id.
    void setUserName(const QString &name) { m_userName = name; }
    // Changes what isNull() reports. Setting TypeNull makes an encoding null though it keeps its
    // id, and any other type opens a null encoding to the guarded setters.
    void setType(Type type) { m_type = type; }
    void setColorRange(ColorRange range) { m_colorRange = range; }
    // Replaces any earlier rate, including one that calcBitRate() has set.
    void setBitRate(const BitRate &rate) { m_bitRate.set(rate); }
    // A valid ratio stored here takes precedence over the one derived from the display size. An
    // invalid one is stored too, but is returned only if no valid ratio can be derived.
    void setDisplayAspectRatio(const AspectRatio &ratio) { m_displayAspectRatio.set(ratio); }
    // No constructor takes an orientation, so it is absent until it is set here or by the class's
    // own members.
    void setOrientation(Orientation orientation) { m_orientation.set(orientation); }
    // Switches to 10-bit planar 4:2:2 where the encoding supports it and 10 bits are asked for.
    bool setPreferredBitDepth(BitDepth depth);

    // Bytes of one encoded frame for the fixed-size intra-frame encodings; 0 for the others.
    int frameEncodedSize(const FrameRate &rate) const;
    // Sets the H.264 bit rate from the defaults for this frame size and quality, scaled from
    // 25 fps to the given rate; false, leaving the bit rate alone, when there is none.
    bool calcBitRate(const FrameRate &rate, Quality quality);

    // The catalogue, filled from the registered factories before its first use.
    static void initMap();
    // Takes its argument by value, so the caller's object stays independent of what is done with
    // the parameter.
    static void add(VideoEncoding encoding);
    // operator>> passes in the id it has read and takes a null result to mean that the catalogue
    // has no such encoding. An encoding missing from the catalogue can therefore be written to a
    // stream but not read back.
    static VideoEncoding fromIntId(int id);
    // Looks up by the internal name rather than the user name, which setUserName() can change on
    // any copy.
    static VideoEncoding fromInternalName(QString name);
    static QList<VideoEncoding> getAllVideoEncoding();
    static QStringList getAllVideoEncodingInternalNames();
    static QList<QPair<QString, QString>> getAllVideoEncodingInternalNamesAndDisplayNames();
    static QStringList getAllVideoEncodingTypes();
    static void initNameMap();
    static QString typeToString(const Type &type);
    static Type stringToType(const QString &text);

    // H.264 default bit rates, at 25 fps: one per quality and a table per quality and frame size.
    static void initH264BitRateMap();
    // The rate is meant for 25 fps, whatever the frame rate of the material; calcBitRate() does
    // the scaling.
    static bool setH264DefaultBitRate(Quality quality, const BitRate &rate);
    static BitRate getH264DefaultBitRate(Quality quality);
    // The extra FrameSize selects this overload, which belongs to the table per quality and size,
    // not to the single rate per quality.
    static bool setH264DefaultBitRate(Quality quality, const FrameSize &size, const BitRate &rate);
    // Overrides from the settings "h264/<quality>-quality-bitrate" and
    // "h264/<SD|HD|UHD>/<quality>-quality-bitrate".
    static void initH264DefaultBitRates();

    // Factories, one per encoding; each call builds a new value.
    // DV and DVCPRO
    static VideoEncoding dv25Ntsc();
    static VideoEncoding dv50Ntsc();
    static VideoEncoding dv100Ntsc1080i();
    static VideoEncoding dv100Ntsc720p();
    static VideoEncoding dv100Ntsc1080p();
    static VideoEncoding dv25PalConsumer();
    static VideoEncoding dv25PalPro();
    static VideoEncoding dv50Pal();
    static VideoEncoding dv100Pal1080i();
    static VideoEncoding dv100Pal720p();
    static VideoEncoding dv100Pal1080p();
    static VideoEncoding miscDvCodec();
    static VideoEncoding miscDv100Codec();
    static VideoEncoding miscDvhdCodec();

    // IMX
    static VideoEncoding imx50Pal();
    static VideoEncoding imx50Ntsc();
    static VideoEncoding imx40Pal();
    static VideoEncoding imx40Ntsc();
    static VideoEncoding imx30Pal();
    static VideoEncoding imx30Ntsc();

    // XDCAM and MPEG-2
    static VideoEncoding xdcamHdExSpCbr1080i();
    static VideoEncoding xdcamHdExSpCbr1080p();
    static VideoEncoding xdcamHdExSpCbr720p();
    static VideoEncoding xdcamHdHqVbr1080i();
    static VideoEncoding xdcamHdHqVbr1080p();
    static VideoEncoding xdcamHd422Cbr1080i();
    static VideoEncoding xdcamHd422Cbr1080p();
    static VideoEncoding xdcamHd422Cbr720p();
    static VideoEncoding xdcamExHqVbr1080i();
    static VideoEncoding xdcamExHqVbr1080p();
    static VideoEncoding xdcamExHqVbr720p();
    static VideoEncoding mpeg2Generic420LongGopPalSd();
    static VideoEncoding mpeg2Generic420LongGopNtscSd();
    static VideoEncoding mpeg2Generic422LongGopPalSd();
    static VideoEncoding mpeg2Generic422LongGopNtscSd();
    static VideoEncoding mpeg2422ICbr1080i();
    static VideoEncoding mpeg2422ICbr1080p();
    static VideoEncoding mpeg2422ICbr720p();
    static VideoEncoding miscMpeg2();

    // uncompressed and run-length coded
    static VideoEncoding quicktimeUncompressedYUV();
    static VideoEncoding quicktimeUncompressedUYVY();
    static VideoEncoding quicktimeUncompressed10Bit();
    static VideoEncoding quicktimeRaw24();
    static VideoEncoding quicktimeRaw32();
    static VideoEncoding quicktimeRleBlackWhite();
    static VideoEncoding quicktimeRle4Gray();
    static VideoEncoding quicktimeRle4Color();
    static VideoEncoding quicktimeRle16Gray();
    static VideoEncoding quicktimeRle16Color();
    static VideoEncoding quicktimeRle256Gray();
    static VideoEncoding quicktimeRle256Color();
    static VideoEncoding quicktimeRleThousands();
    static VideoEncoding quicktimeRleMillions();
    static VideoEncoding quicktimeRleMillionsPlus();
    static VideoEncoding ajaUncompressedRgb10Bit();
    static VideoEncoding matroxUncompressed();
    static VideoEncoding matroxUncompressed10Bit();
    static VideoEncoding ndiUncompressedUyvy422();
    static VideoEncoding uncompressedYUV422TwelveBit();
    static VideoEncoding uncompressedYUV444TwelveBit();
    static VideoEncoding uncompressedYUV422();
    static VideoEncoding uncompressedYUV420Planar();
    static VideoEncoding uncompressedYUV422Planar();
    static VideoEncoding uncompressedYUV444Planar();
    static VideoEncoding uncompressedRGB16Planar();
    static VideoEncoding uncompressedYUV444TwelveBitPlanar();

    // Avid 1:1 and Avid packed
    static VideoEncoding avidUncompressedPalSdInterlaced();
    static VideoEncoding avidUncompressedPalSdProgressive();
    static VideoEncoding avidUncompressedNtscSdInterlaced();
    static VideoEncoding avidUncompressedNtscSdProgressive();
    static VideoEncoding avidUncompressed720p();
    static VideoEncoding avidUncompressed1080i();
    static VideoEncoding avidUncompressed1080p();
    static VideoEncoding avidUncompressed10BitPalSdInterlaced();
    static VideoEncoding avidUncompressed10BitPalSdProgressive();
    static VideoEncoding avidUncompressed10BitNtscSdInterlaced();
    static VideoEncoding avidUncompressed10BitNtscSdProgressive();
    static VideoEncoding avidUncompressed10Bit720p();
    static VideoEncoding avidUncompressed10Bit1080i();
    static VideoEncoding avidUncompressed10Bit1080p();
    static VideoEncoding avidPacked10BitPalSdInterlaced();
    static VideoEncoding avidPacked10BitPalSdProgressive();
    static VideoEncoding avidPacked10BitNtscSdInterlaced();
    static VideoEncoding avidPacked10BitNtscSdProgressive();
    static VideoEncoding avidPacked10Bit720p();
    static VideoEncoding avidPacked10Bit1080i();
    static VideoEncoding avidPacked10Bit1080p();

    // Avid JFIF
    static VideoEncoding jfif2To1SepNtsc();
    static VideoEncoding jfif2To1SepPal();
    static VideoEncoding jfif3To1SepNtsc();
    static VideoEncoding jfif3To1SepPal();
    static VideoEncoding jfif10To1SepNtsc();
    static VideoEncoding jfif10To1SepPal();
    static VideoEncoding jfif20To1SepNtsc();
    static VideoEncoding jfif20To1SepPal();
    static VideoEncoding jfif15To1Ntsc();
    static VideoEncoding jfif15To1Pal();
    static VideoEncoding jfif4To1Ntsc();
    static VideoEncoding jfif4To1Pal();
    static VideoEncoding jfif2To1Ntsc();
    static VideoEncoding jfif2To1Pal();
    static VideoEncoding jfif28To1Ntsc();
    static VideoEncoding jfif28To1Pal();
    static VideoEncoding jfif35To1Ntsc();
    static VideoEncoding jfif35To1Pal();
    static VideoEncoding jfif3To1Ntsc();
    static VideoEncoding jfif3To1Pal();
    static VideoEncoding jfif14To1Ntsc();
    static VideoEncoding jfif14To1Pal();

    // Avid H.264 proxies
    static VideoEncoding avidProxy800kbitPal();
    static VideoEncoding avidProxy1500kbitPal();
    static VideoEncoding avidProxy800kbitNtsc();
    static VideoEncoding avidProxy1500kbitNtsc();
    static VideoEncoding avidProxy800kbit1080i5994();
    static VideoEncoding avidProxy2000kbit1080i5994();
    static VideoEncoding avidProxy800kbit1080i50();
    static VideoEncoding avidProxy2000kbit1080i50();
    static VideoEncoding avidProxy800kbit720p50();
    static VideoEncoding avidProxy2000kbit720p50();
    static VideoEncoding avidProxy800kbit720p5994();
    static VideoEncoding avidProxy2000kbit720p5994();
    static VideoEncoding avidProxy800kbit1080p23976();
    static VideoEncoding avidProxy800kbit1080p25();
    static VideoEncoding avidProxy800kbit1080p2997();
    static VideoEncoding avidProxy800kbit720p23976();
    static VideoEncoding avidProxy800kbit720p25();
    static VideoEncoding avidProxy800kbit720p2997();

    // DNxHD and DNxHR
    static VideoEncoding dnxhd();
    static VideoEncoding dnx185mbit1080i50();
    static VideoEncoding dnx120mbit1080i50();
    static VideoEncoding dnx220mbit1080i60();
    static VideoEncoding dnx145mbit1080i60();
    static VideoEncoding dnx175mbit1080p23976();
    static VideoEncoding dnx115mbit1080p23976();
    static VideoEncoding dnx36mbit1080p23976();
    static VideoEncoding dnx185mbit1080p25();
    static VideoEncoding dnx120mbit1080p25();
    static VideoEncoding dnx36mbit1080p25();
    static VideoEncoding dnx220mbit1080p30();
    static VideoEncoding dnx145mbit1080p30();
    static VideoEncoding dnx45mbit1080p30();
    static VideoEncoding dnx90mbit720p23976();
    static VideoEncoding dnx60mbit720p23976();
    static VideoEncoding dnx90mbit720p25();
    static VideoEncoding dnx60mbit720p25();
    static VideoEncoding dnx110mbit720p30();
    static VideoEncoding dnx75mbit720p30();
    static VideoEncoding dnx175mbit720p50();
    static VideoEncoding dnx115mbit720p50();
    static VideoEncoding dnx220mbit720p60();
    static VideoEncoding dnx145mbit720p60();
    static VideoEncoding dnx240mbit1080p50();
    static VideoEncoding dnx75mbit1080p50();
    static VideoEncoding dnx90mbit1080p60();
    static VideoEncoding dnx185Xmbit1080i50();
    static VideoEncoding dnx220Xmbit1080i60();
    static VideoEncoding dnx175Xmbit1080p23976();
    static VideoEncoding dnx185Xmbit1080p25();
    static VideoEncoding dnx220Xmbit1080p30();
    static VideoEncoding dnx90Xmbit720p23976();
    static VideoEncoding dnx90Xmbit720p25();
    static VideoEncoding dnx110Xmbit720p30();
    static VideoEncoding dnx175Xmbit720p50();
    static VideoEncoding dnx220Xmbit720p60();
    static VideoEncoding dnx440mbit1080p60();
    static VideoEncoding dnx440Xmbit1080p60();
    static VideoEncoding dnx85mbitTr1080p25();
    static VideoEncoding dnx100mbitTr1080p30();
    static VideoEncoding dnx290mbit1080p60();
    static VideoEncoding dnx165mbitTr1080p50();
    static VideoEncoding dnx200mbitTr1080p60();
    static VideoEncoding dnx80mbitTr1080p23976();
    static VideoEncoding dnx85mbitTr1080i50();
    static VideoEncoding dnx100mbitTr1080i60();
    static VideoEncoding dnx100mbitTr720p60();
    static VideoEncoding dnx85mbitTr720p50();
    static VideoEncoding dnx50mbitTr720p30();
    static VideoEncoding dnx45mbitTr720p25();
    static VideoEncoding dnx40mbitTr720p23976();
    static VideoEncoding dnx175Xmbit1080p24();
    static VideoEncoding dnx220Xmbit1080p2997();
    static VideoEncoding dnx110Xmbit720p2997();
    static VideoEncoding dnx220Xmbit720p5994();
    static VideoEncoding dnxhrLb();
    static VideoEncoding dnxhrSq();
    static VideoEncoding dnxhrHq();
    // HQX and 4:4:4 each come as a 10-bit and a 12-bit encoding, which is why
    // dnxhrForCompressionId() needs a bit depth besides the compression id.
    static VideoEncoding dnxhrHqx_10();
    static VideoEncoding dnxhr444_10();
    static VideoEncoding dnxhrHqx_12();
    static VideoEncoding dnxhr444_12();
    // The DNxHR encoding a frame header names (compression id 1270 to 1274 and its bit depth);
    // null for any other id, and for 4:4:4 or HQX that are not 10 or 12 bits.
    static VideoEncoding dnxhrForCompressionId(int compressionId, int bitDepth);

    // AVC-Intra and AVC long GOP
    static VideoEncoding avcIntra50Mbit1080i();
    static VideoEncoding avcIntra50Mbit1080p();
    static VideoEncoding avcIntra50Mbit720p();
    static VideoEncoding avcIntra100Mbit1080i();
    static VideoEncoding avcIntra100Mbit1080p();
    static VideoEncoding avcIntra100Mbit720p();
    static VideoEncoding avcIntraHigh422Unconstrained();
    static VideoEncoding avcLong50Mbit1080i();
    static VideoEncoding avcLong50Mbit1080p();
    static VideoEncoding avcLongHigh420Unconstrained();
    static VideoEncoding avcIntra444Unconstrained();

    // ProRes
    static VideoEncoding proResHq();
    static VideoEncoding proResLt();
    static VideoEncoding proResVanilla();
    static VideoEncoding proResProxy();
    static VideoEncoding proRes4444();
    static VideoEncoding proRes4444XQ();

    // CineForm
    static VideoEncoding cineForm();
    static VideoEncoding cineFormYuv422();
    static VideoEncoding cineFormRgb444();
    static VideoEncoding cineFormRgba444();
    static VideoEncoding cineFormBayer();

    // other codecs
    static VideoEncoding mpeg4();
    static VideoEncoding h264();
    static VideoEncoding miscAvCodec();
    static VideoEncoding miscWmvCodec();
    static VideoEncoding mjpg();
    static VideoEncoding jpegVideo();
    static VideoEncoding mpeg1();
    static VideoEncoding miscSVQ3Codec();
    static VideoEncoding hevc();
    static VideoEncoding sonympeg4Proxy25();
    static VideoEncoding sonympeg4Proxy2997();
    static VideoEncoding sonympeg4Proxy();
    static VideoEncoding sonyRAWSQ();
    static VideoEncoding braw();
    static VideoEncoding newtekSpeedHQ0();
    static VideoEncoding newtekSpeedHQ1();
    static VideoEncoding newtekSpeedHQ2();
    static VideoEncoding newtekSpeedHQ3();
    static VideoEncoding newtekSpeedHQ4();
    static VideoEncoding newtekSpeedHQ5();
    static VideoEncoding newtekSpeedHQ7();
    static VideoEncoding newtekSpeedHQ9();

    // R3D
    static VideoEncoding r3d();
    static VideoEncoding r3d3to1();
    static VideoEncoding r3d4to1();
    static VideoEncoding r3d5to1();
    static VideoEncoding r3d6to1();
    static VideoEncoding r3d7to1();
    static VideoEncoding r3d8to1();
    static VideoEncoding r3d9to1();
    static VideoEncoding r3d10to1();
    static VideoEncoding r3d11to1();
    static VideoEncoding r3d12to1();
    static VideoEncoding r3d13to1();
    static VideoEncoding r3d14to1();
    static VideoEncoding r3d15to1();
    static VideoEncoding r3d16to1();
    static VideoEncoding r3d17to1();
    static VideoEncoding r3d18to1();

    // stills and image sequences
    static VideoEncoding cineon();
    static VideoEncoding dpxRgb8();
    static VideoEncoding dpxRgb10();
    static VideoEncoding dpxRgb16();
    static VideoEncoding dpxYuv10();
    static VideoEncoding dng();
    static VideoEncoding png();
    static VideoEncoding bmp();
    static VideoEncoding jpeg();
    static VideoEncoding tiff();
    static VideoEncoding targa();
    static VideoEncoding jpeg2000();
    static VideoEncoding arri4to3();
    static VideoEncoding arri16to9();
    static VideoEncoding arriOpenGate();
    static VideoEncoding arriraw();
    static VideoEncoding exr();

private:
    // Family helpers: each fixes what its family shares.
    static VideoEncoding dvEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        int width, int height, PixelPacking packing, Dominance dominance, FourCC fourcc, BitRate bitRate,
        AspectRatio aspectRatio);
    // Takes no picture size, unlike imxEncoding() below, which is told the size by its caller.
    static VideoEncoding palImxEncoding(
        VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, FourCC fourcc, BitRate bitRate);
    static VideoEncoding ntscImxEncoding(
        VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, FourCC fourcc, BitRate bitRate);
    // The size is passed in as a plain FrameSize here, where the Avid and JFIF helpers expect a
    // complete FrameGeometry.
    static VideoEncoding imxEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        const FrameSize &picture, FourCC fourcc, BitRate bitRate);
    // Takes separate codes for 25 and 29.97 fps. The constructors copy a single FourCC into all
    // three slots, so differing codes have to be stored in the members after construction. Bit
    // rate and aspect ratio are optional here.
    static VideoEncoding xdcamHdExMpeg2(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        int width, int height, PixelPacking packing, Dominance dominance, FourCC fourcc25, FourCC fourcc2997,
        Maybe<BitRate> bitRate, Maybe<AspectRatio> aspectRatio);
    // A descriptor whose frame size, bit rate and aspect ratio come from the stream.
    static VideoEncoding unsizedEncoding(VideoEncodingId::VideoEncodingId id, Type type, QString internalName,
        QString userName, PixelPacking packing, Maybe<Dominance> dominance, FourCC fourcc);
    // Neither a packing nor a FourCC nor a bit rate is passed in; callers vary only the id, names,
    // geometry, dominance and aspect ratio.
    static VideoEncoding avidUncompressed(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FrameGeometry geometry, Dominance dominance, AspectRatio aspectRatio);
    static VideoEncoding avidPacked(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FrameGeometry geometry, Dominance dominance, AspectRatio aspectRatio);
    // The general JFIF form, with geometry, dominance and aspect ratio all given by the caller.
    static VideoEncoding jfifEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FrameGeometry geometry, Dominance dominance, BitRate bitRate, AspectRatio aspectRatio);
    // The four helpers from here on take only id, names and bit rate; the picture properties that
    // jfifEncoding() asks for are not parameters.
    static VideoEncoding jfifNtscInterlaced(
        VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate);
    static VideoEncoding jfifPalInterlaced(
        VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate);
    static VideoEncoding jfifNtscProgressive(
        VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate);
    static VideoEncoding jfifPalProgressive(
        VideoEncodingId::VideoEncodingId id, QString internalName, QString userName, BitRate bitRate);
    // The rate is a plain number in megabits, not a BitRate as in the neighbouring helpers: 800
    // kbit/s is 0.8, and passing 800 would be a thousand times too much.
    static VideoEncoding avidProxyEncoding(VideoEncodingId::VideoEncodingId id, const QString &internalName,
        QString userName, const double &mbit, const FrameGeometry &geometry);
    // The three raster helpers share one parameter list, so a call with the wrong one still
    // compiles; the name alone selects the raster. Bit rate and byte count are separate arguments
    // and must be kept consistent by the caller.
    static VideoEncoding dnx1080i(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FourCC fourcc, BitRate bitRate, int byteCount, bool thinRaster, PixelPacking packing, Type type);
    static VideoEncoding dnx1080p(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FourCC fourcc, BitRate bitRate, int byteCount, bool thinRaster, PixelPacking packing, Type type);
    static VideoEncoding dnx720p(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FourCC fourcc, BitRate bitRate, int byteCount, bool thinRaster, PixelPacking packing, Type type);
    // Takes an explicit geometry and dominance in place of the thinRaster flag of the three
    // helpers above.
    static VideoEncoding dnxEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FourCC fourcc, BitRate bitRate, int byteCount, const FrameGeometry &geometry, Dominance dominance,
        PixelPacking packing, Type type);
    // Has no bit rate or FourCC parameter, but does take a byte count and a geometry.
    static VideoEncoding dnxhrEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FrameGeometry geometry, PixelPacking packing, Dominance dominance, int byteCount);
    // The type matters beyond labelling: TypeH264 allows any frame size and 10-bit decoding, while
    // TypeAvcIntra and TypeXAVC are not listed in either check.
    static VideoEncoding avcEncoding(VideoEncodingId::VideoEncodingId id, Type type, QString internalName,
        QString userName, int width, int height, PixelPacking packing, Dominance dominance, BitRate bitRate);
    // Has no size parameter; ProRes is among the types that isNoPredefinedFrameSizeAllowed()
    // accepts, so the geometry can be set per stream.
    static VideoEncoding proResEncoding(VideoEncodingId::VideoEncodingId id, QString internalName, QString userName,
        FourCC fourcc, PixelPacking packing);
    // Callers vary only the id, the internal name and the packing; no separate user name is
    // passed.
    static VideoEncoding cineFormEncoding(
        VideoEncodingId::VideoEncodingId id, const QString &internalName, PixelPacking packing);
    // No packing is passed in, so the R3D variants differ in their arguments only by id and names.
    static VideoEncoding r3dEncoding(
        VideoEncodingId::VideoEncodingId id, const QString &internalName, QString userName);
    // Here the type comes before the id, the reverse of the constructors. Both are distinct enums,
    // so swapping them fails to compile.
    static VideoEncoding imageEncoding(
        Type type, VideoEncodingId::VideoEncodingId id, const QString &internalName, QString userName);

    // The identity of the encoding, used by both comparisons and by the stream operators. It has
    // no setter, so completing a copy does not change what it is equal to.
    VideoEncodingId::VideoEncodingId m_id = VideoEncodingId::Null;
    // Alone decides isNull(); the id is not consulted.
    Type m_type = TypeNull;
    QString m_internalName;
    QString m_userName;
    // Null until known. While it is null, setGeometry() works without force and isComplete() is
    // false.
    FrameGeometry m_geometry;
    // PackingInvalid is the unset mark that setPixelPacking() and isComplete() test, so this
    // initialiser has to stay for a new encoding to accept a packing.
    PixelPacking m_pixelPacking = FrameFormat::PackingInvalid;
    // Empty means not known, which differs from holding any particular Dominance value.
    Maybe<Dominance> m_dominance;
    Maybe<PhysicalDominance> m_physicalDominance;
    // The fallback for rates without a slot of their own, such as 24/1 or 50/1.
    FourCC m_fourcc;
    // Returned only for a rate equal to 25/1 without drop-frame; 50/1 does not use it.
    FourCC m_fourcc25;
    // Returned for 30000/1001 only; a rate of exactly 30/1 gets the general code instead.
    FourCC m_fourcc2997;
    Maybe<BitRate> m_bitRate;
    Maybe<int> m_byteCount;
    // Used first when valid; otherwise displayAspectRatio() works the ratio out on each call, so a
    // later change of geometry is taken into account.
    Maybe<AspectRatio> m_displayAspectRatio;
    Maybe<Orientation> m_orientation;
    // Stays unspecified unless a constructor or setColorRange() supplies a range.
    ColorRange m_colorRange = ColorRangeUnspecified;
};

// The id and the geometry; reading takes everything else from this process's catalogue.
QDataStream &operator<<(QDataStream &stream, const VideoEncoding &encoding);
// Leaves a null encoding when the read fails, the id is unknown or the geometry contradicts the
// catalogue. Only the first of these shows in the stream status, so callers should test isNull()
// too. Changes such as a new user name, bit rate or packing do not survive the round trip.
QDataStream &operator>>(QDataStream &stream, VideoEncoding &encoding);
// Prints the internal name, the geometry and the packing as text, for logs only; nothing reads
// this form back.
QDebug operator<<(QDebug debug, const VideoEncoding &encoding);

} // namespace Media

// Lets a QVariant hold an encoding. The macro must stand outside the namespace with the qualified
// name, and it needs the public default constructor, copy constructor and destructor that the
// class has.
Q_DECLARE_METATYPE(Media::VideoEncoding)
