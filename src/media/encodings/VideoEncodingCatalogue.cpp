/*
 * Keeps one process-wide table of encodings by integer id and one of type names, and answers the
 * lookups made through VideoEncoding's static functions. The tables are filled on first use: a
 * lookup locks the catalogue's mutex, runs the matching ensure function, which calls back into a
 * VideoEncoding init function, and takes a copy of the map. Searching and sorting then work on
 * that copy with the lock released. The ensure and init functions take no lock themselves, so they
 * have to be called with the mutex held. Values added at run time go into the same map as the
 * built-in ones.
 */
#include "media/encodings/VideoEncodingCatalogue.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace Media {

namespace {

using Factory = VideoEncoding (*)();

// Every factory whose value the catalogue holds. Left out on purpose, since only decoders and
// container tables make them: miscDv100Codec, ndiUncompressedUyvy422, the generic planar and
// 12-bit uncompressed entries, sonympeg4Proxy25, sonympeg4Proxy2997, targa and jpeg2000.
const Factory registeredFactories[] = {
    &VideoEncoding::dv25Ntsc,
    &VideoEncoding::dv50Ntsc,
    &VideoEncoding::dv100Ntsc1080i,
    &VideoEncoding::dv100Ntsc720p,
    &VideoEncoding::dv100Ntsc1080p,
    &VideoEncoding::dv25PalConsumer,
    &VideoEncoding::dv25PalPro,
    &VideoEncoding::dv50Pal,
    &VideoEncoding::dv100Pal1080i,
    &VideoEncoding::dv100Pal720p,
    &VideoEncoding::dv100Pal1080p,
    &VideoEncoding::miscDvCodec,
    &VideoEncoding::miscDvhdCodec,
    &VideoEncoding::imx50Pal,
    &VideoEncoding::imx50Ntsc,
    &VideoEncoding::imx40Pal,
    &VideoEncoding::imx40Ntsc,
    &VideoEncoding::imx30Pal,
    &VideoEncoding::imx30Ntsc,
    &VideoEncoding::xdcamHdExSpCbr1080i,
    &VideoEncoding::xdcamHdExSpCbr1080p,
    &VideoEncoding::xdcamHdExSpCbr720p,
    &VideoEncoding::xdcamHdHqVbr1080i,
    &VideoEncoding::xdcamHdHqVbr1080p,
    &VideoEncoding::xdcamHd422Cbr1080i,
    &VideoEncoding::xdcamHd422Cbr1080p,
    &VideoEncoding::xdcamHd422Cbr720p,
    &VideoEncoding::xdcamExHqVbr1080i,
    &VideoEncoding::xdcamExHqVbr1080p,
    &VideoEncoding::xdcamExHqVbr720p,
    &VideoEncoding::mpeg2Generic420LongGopPalSd,
    &VideoEncoding::mpeg2Generic420LongGopNtscSd,
    &VideoEncoding::mpeg2Generic422LongGopPalSd,
    &VideoEncoding::mpeg2Generic422LongGopNtscSd,
    &VideoEncoding::mpeg2422ICbr1080i,
    &VideoEncoding::mpeg2422ICbr1080p,
    &VideoEncoding::mpeg2422ICbr720p,
    &VideoEncoding::miscMpeg2,
    &VideoEncoding::quicktimeUncompressedYUV,
    &VideoEncoding::quicktimeUncompressedUYVY,
    &VideoEncoding::quicktimeUncompressed10Bit,
    &VideoEncoding::quicktimeRaw24,
    &VideoEncoding::quicktimeRaw32,
    &VideoEncoding::quicktimeRleBlackWhite,
    &VideoEncoding::quicktimeRle4Gray,
    &VideoEncoding::quicktimeRle4Color,
    &VideoEncoding::quicktimeRle16Gray,
    &VideoEncoding::quicktimeRle16Color,
    &VideoEncoding::quicktimeRle256Gray,
    &VideoEncoding::quicktimeRle256Color,
    &VideoEncoding::quicktimeRleThousands,
    &VideoEncoding::quicktimeRleMillions,
    &VideoEncoding::quicktimeRleMillionsPlus,
    &VideoEncoding::ajaUncompressedRgb10Bit,
    &VideoEncoding::matroxUncompressed,
    &VideoEncoding::matroxUncompressed10Bit,
    &VideoEncoding::avidUncompressedPalSdInterlaced,
    &VideoEncoding::avidUncompressedPalSdProgressive,
    &VideoEncoding::avidUncompressedNtscSdInterlaced,
    &VideoEncoding::avidUncompressedNtscSdProgressive,
    &VideoEncoding::avidUncompressed720p,
    &VideoEncoding::avidUncompressed1080i,
    &VideoEncoding::avidUncompressed1080p,
    &VideoEncoding::avidUncompressed10BitPalSdInterlaced,
    &VideoEncoding::avidUncompressed10BitPalSdProgressive,
    &VideoEncoding::avidUncompressed10BitNtscSdInterlaced,
    &VideoEncoding::avidUncompressed10BitNtscSdProgressive,
    &VideoEncoding::avidUncompressed10Bit720p,
    &VideoEncoding::avidUncompressed10Bit1080i,
    &VideoEncoding::avidUncompressed10Bit1080p,
    &VideoEncoding::avidPacked10BitPalSdInterlaced,
    &VideoEncoding::avidPacked10BitPalSdProgressive,
    &VideoEncoding::avidPacked10BitNtscSdInterlaced,
    &VideoEncoding::avidPacked10BitNtscSdProgressive,
    &VideoEncoding::avidPacked10Bit720p,
    &VideoEncoding::avidPacked10Bit1080i,
    &VideoEncoding::avidPacked10Bit1080p,
    &VideoEncoding::jfif2To1SepNtsc,
    &VideoEncoding::jfif2To1SepPal,
    &VideoEncoding::jfif3To1SepNtsc,
    &VideoEncoding::jfif3To1SepPal,
    &VideoEncoding::jfif10To1SepNtsc,
    &VideoEncoding::jfif10To1SepPal,
    &VideoEncoding::jfif20To1SepNtsc,
    &VideoEncoding::jfif20To1SepPal,
    &VideoEncoding::jfif15To1Ntsc,
    &VideoEncoding::jfif15To1Pal,
    &VideoEncoding::jfif4To1Ntsc,
    &VideoEncoding::jfif4To1Pal,
    &VideoEncoding::jfif2To1Ntsc,
    &VideoEncoding::jfif2To1Pal,
    &VideoEncoding::jfif28To1Ntsc,
    &VideoEncoding::jfif28To1Pal,
    &VideoEncoding::jfif35To1Ntsc,
    &VideoEncoding::jfif35To1Pal,
    &VideoEncoding::jfif3To1Ntsc,
    &VideoEncoding::jfif3To1Pal,
    &VideoEncoding::jfif14To1Ntsc,
    &VideoEncoding::jfif14To1Pal,
    &VideoEncoding::avidProxy800kbitPal,
    &VideoEncoding::avidProxy1500kbitPal,
    &VideoEncoding::avidProxy800kbitNtsc,
    &VideoEncoding::avidProxy1500kbitNtsc,
    &VideoEncoding::avidProxy800kbit1080i5994,
    &VideoEncoding::avidProxy2000kbit1080i5994,
    &VideoEncoding::avidProxy800kbit1080i50,
    &VideoEncoding::avidProxy2000kbit1080i50,
    &VideoEncoding::avidProxy800kbit720p50,
    &VideoEncoding::avidProxy2000kbit720p50,
    &VideoEncoding::avidProxy800kbit720p5994,
    &VideoEncoding::avidProxy2000kbit720p5994,
    &VideoEncoding::avidProxy800kbit1080p23976,
    &VideoEncoding::avidProxy800kbit1080p25,
    &VideoEncoding::avidProxy800kbit1080p2997,
    &VideoEncoding::avidProxy800kbit720p23976,
    &VideoEncoding::avidProxy800kbit720p25,
    &VideoEncoding::avidProxy800kbit720p2997,
    &VideoEncoding::dnxhd,
    &VideoEncoding::dnx185mbit1080i50,
    &VideoEncoding::dnx120mbit1080i50,
    &VideoEncoding::dnx220mbit1080i60,
    &VideoEncoding::dnx145mbit1080i60,
    &VideoEncoding::dnx175mbit1080p23976,
    &VideoEncoding::dnx115mbit1080p23976,
    &VideoEncoding::dnx36mbit1080p23976,
    &VideoEncoding::dnx185mbit1080p25,
    &VideoEncoding::dnx120mbit1080p25,
    &VideoEncoding::dnx36mbit1080p25,
    &VideoEncoding::dnx220mbit1080p30,
    &VideoEncoding::dnx145mbit1080p30,
    &VideoEncoding::dnx45mbit1080p30,
    &VideoEncoding::dnx90mbit720p23976,
    &VideoEncoding::dnx60mbit720p23976,
    &VideoEncoding::dnx90mbit720p25,
    &VideoEncoding::dnx60mbit720p25,
    &VideoEncoding::dnx110mbit720p30,
    &VideoEncoding::dnx75mbit720p30,
    &VideoEncoding::dnx175mbit720p50,
    &VideoEncoding::dnx115mbit720p50,
    &VideoEncoding::dnx220mbit720p60,
    &VideoEncoding::dnx145mbit720p60,
    &VideoEncoding::dnx240mbit1080p50,
    &VideoEncoding::dnx75mbit1080p50,
    &VideoEncoding::dnx90mbit1080p60,
    &VideoEncoding::dnx185Xmbit1080i50,
    &VideoEncoding::dnx220Xmbit1080i60,
    &VideoEncoding::dnx175Xmbit1080p23976,
    &VideoEncoding::dnx185Xmbit1080p25,
    &VideoEncoding::dnx220Xmbit1080p30,
    &VideoEncoding::dnx90Xmbit720p23976,
    &VideoEncoding::dnx90Xmbit720p25,
    &VideoEncoding::dnx110Xmbit720p30,
    &VideoEncoding::dnx175Xmbit720p50,
    &VideoEncoding::dnx220Xmbit720p60,
    &VideoEncoding::dnx440mbit1080p60,
    &VideoEncoding::dnx440Xmbit1080p60,
    &VideoEncoding::dnx85mbitTr1080p25,
    &VideoEncoding::dnx100mbitTr1080p30,
    &VideoEncoding::dnx290mbit1080p60,
    &VideoEncoding::dnx165mbitTr1080p50,
    &VideoEncoding::dnx200mbitTr1080p60,
    &VideoEncoding::dnx80mbitTr1080p23976,
    &VideoEncoding::dnx85mbitTr1080i50,
    &VideoEncoding::dnx100mbitTr1080i60,
    &VideoEncoding::dnx100mbitTr720p60,
    &VideoEncoding::dnx85mbitTr720p50,
    &VideoEncoding::dnx50mbitTr720p30,
    &VideoEncoding::dnx45mbitTr720p25,
    &VideoEncoding::dnx40mbitTr720p23976,
    &VideoEncoding::dnx175Xmbit1080p24,
    &VideoEncoding::dnx220Xmbit1080p2997,
    &VideoEncoding::dnx110Xmbit720p2997,
    &VideoEncoding::dnx220Xmbit720p5994,
    &VideoEncoding::dnxhrLb,
    &VideoEncoding::dnxhrSq,
    &VideoEncoding::dnxhrHq,
    &VideoEncoding::dnxhrHqx_10,
    &VideoEncoding::dnxhr444_10,
    &VideoEncoding::dnxhrHqx_12,
    &VideoEncoding::dnxhr444_12,
    &VideoEncoding::avcIntra50Mbit1080i,
    &VideoEncoding::avcIntra50Mbit1080p,
    &VideoEncoding::avcIntra50Mbit720p,
    &VideoEncoding::avcIntra100Mbit1080i,
    &VideoEncoding::avcIntra100Mbit1080p,
    &VideoEncoding::avcIntra100Mbit720p,
    &VideoEncoding::avcIntraHigh422Unconstrained,
    &VideoEncoding::avcLong50Mbit1080i,
    &VideoEncoding::avcLong50Mbit1080p,
    &VideoEncoding::avcLongHigh420Unconstrained,
    &VideoEncoding::avcIntra444Unconstrained,
    &VideoEncoding::proResHq,
    &VideoEncoding::proResLt,
    &VideoEncoding::proResVanilla,
    &VideoEncoding::proResProxy,
    &VideoEncoding::proRes4444,
    &VideoEncoding::proRes4444XQ,
    &VideoEncoding::cineForm,
    &VideoEncoding::cineFormYuv422,
    &VideoEncoding::cineFormRgb444,
    &VideoEncoding::cineFormRgba444,
    &VideoEncoding::cineFormBayer,
    &VideoEncoding::mpeg4,
    &VideoEncoding::h264,
    &VideoEncoding::miscAvCodec,
    &VideoEncoding::miscWmvCodec,
    &VideoEncoding::mjpg,
    &VideoEncoding::jpegVideo,
    &VideoEncoding::mpeg1,
    &VideoEncoding::miscSVQ3Codec,
    &VideoEncoding::hevc,
    &VideoEncoding::sonympeg4Proxy,
    &VideoEncoding::sonyRAWSQ,
    &VideoEncoding::braw,
    &VideoEncoding::newtekSpeedHQ0,
    &VideoEncoding::newtekSpeedHQ1,
    &VideoEncoding::newtekSpeedHQ2,
    &VideoEncoding::newtekSpeedHQ3,
    &VideoEncoding::newtekSpeedHQ4,
    &VideoEncoding::newtekSpeedHQ5,
    &VideoEncoding::newtekSpeedHQ7,
    &VideoEncoding::newtekSpeedHQ9,
    &VideoEncoding::r3d,
    &VideoEncoding::r3d3to1,
    &VideoEncoding::r3d4to1,
    &VideoEncoding::r3d5to1,
    &VideoEncoding::r3d6to1,
    &VideoEncoding::r3d7to1,
    &VideoEncoding::r3d8to1,
    &VideoEncoding::r3d9to1,
    &VideoEncoding::r3d10to1,
    &VideoEncoding::r3d11to1,
    &VideoEncoding::r3d12to1,
    &VideoEncoding::r3d13to1,
    &VideoEncoding::r3d14to1,
    &VideoEncoding::r3d15to1,
    &VideoEncoding::r3d16to1,
    &VideoEncoding::r3d17to1,
    &VideoEncoding::r3d18to1,
    &VideoEncoding::cineon,
    &VideoEncoding::dpxRgb8,
    &VideoEncoding::dpxRgb10,
    &VideoEncoding::dpxRgb16,
    &VideoEncoding::dpxYuv10,
    &VideoEncoding::dng,
    &VideoEncoding::png,
    &VideoEncoding::bmp,
    &VideoEncoding::jpeg,
    &VideoEncoding::tiff,
    &VideoEncoding::arri4to3,
    &VideoEncoding::arri16to9,
    &VideoEncoding::arriOpenGate,
    &VideoEncoding::arriraw,
    &VideoEncoding::exr,
};

// One row of the table that initNameMap loads into the catalogue. The rows are plain constants, so
// no QString is created until the names are first needed.
struct TypeName
{
    // Becomes the map key, so each type should appear in one row; with two rows for a type, the
    // later text would replace the earlier one.
    VideoEncoding::Type type;
    // Read as Latin-1, so a text with characters beyond that set would come out garbled. The texts
    // must also differ from each other, since stringToType searches them in reverse.
    const char *text;
};

// Types without a text (Matrox, NDI, Sony MPEG-4 proxies, the generic uncompressed ones) are
// missing on purpose.
const TypeName typeNames[] = {
    {VideoEncoding::TypeNull, "Null"},
    {VideoEncoding::TypeUnknown, "Unknown"},
    {VideoEncoding::TypeAvidUncompressed, "Avid Uncompressed"},
    {VideoEncoding::TypeAvidPacked, "Avid Packed Codec"},
    {VideoEncoding::TypeAvid1to1x, "Avid 1:1x"},
    {VideoEncoding::TypeQuickTimeUncompressed, "QuickTime Uncompressed"},
    {VideoEncoding::TypeAjaUncompressed, "AJA Uncompressed"},
    {VideoEncoding::TypeJfif, "JFIF"},
    {VideoEncoding::TypeDV, "DV"},
    {VideoEncoding::TypeIMX, "IMX"},
    {VideoEncoding::TypeDNxHD, "DNxHD"},
    {VideoEncoding::TypeMpeg1, "Mpeg1"},
    {VideoEncoding::TypeXDCAM, "XDCAM"},
    {VideoEncoding::TypeAvcIntra, "AVC-Intra"},
    {VideoEncoding::TypeXAVC, "XAVC"},
    {VideoEncoding::TypeProRes, "ProRes"},
    {VideoEncoding::TypeMpeg4, "Mpeg4"},
    {VideoEncoding::TypeH264, "H.264"},
    {VideoEncoding::TypeRLE, "RLE"},
    {VideoEncoding::TypeWMV, "WMV"},
    {VideoEncoding::TypeMjpg, "Mjpg"},
    {VideoEncoding::TypeSVQ3, "SVQ3"},
    {VideoEncoding::TypeMiscAvCodec, "MiscAvCodec"},
    {VideoEncoding::TypeCineForm, "GoPro CineForm Codec"},
    {VideoEncoding::TypeR3D, "R3D"},
    {VideoEncoding::TypeAvidProxy, "Avid Proxy"},
    {VideoEncoding::TypeDNxHR, "DNxHR"},
    {VideoEncoding::TypeCineon, "Cineon"},
    {VideoEncoding::TypeDPX, "Digital Picture Exchange (DPX)"},
    {VideoEncoding::TypeDNG, "Digital Negative (DNG)"},
    {VideoEncoding::TypeOpenEXR, "OpenEXR"},
    {VideoEncoding::TypeArriRaw, "ArriRaw"},
    {VideoEncoding::TypeBMP, "BMP"},
    {VideoEncoding::TypePNG, "PNG"},
    {VideoEncoding::TypeJPEG, "JPEG"},
    {VideoEncoding::TypeJPEG2000, "JPEG 2000"},
    {VideoEncoding::TypeTIFF, "TIFF"},
    {VideoEncoding::TypeTarga, "Targa"},
    {VideoEncoding::TypeDNxHDx, "DNxHDx"},
    {VideoEncoding::TypeBlackmagicRaw, "Blackmagic RAW"},
    {VideoEncoding::TypeHEVC, "HEVC"},
    {VideoEncoding::TypeUncompressedRGB16, "Uncompressed RGB16"},
    {VideoEncoding::TypeNewtekSpeedHQ, "Newtek SpeedHQ"},
};

} // namespace

// Both the VideoEncoding functions and the init functions reach the tables through this one
// object.
VideoEncodingCatalogue &VideoEncodingCatalogue::instance()
{
    // A function-local static is built on the first call, and the language guarantees that this
    // happens once even when several threads arrive together. It also makes the catalogue usable
    // from other static initialisers, whatever order they run in.
    static VideoEncodingCatalogue catalogue;
    return catalogue;
}

// Call with the mutex held. Both the flag and the map are read and written without further
// protection, and two threads filling at once would corrupt the map.
void VideoEncodingCatalogue::ensureEncodings()
{
    // A flag rather than an emptiness test: a value added before the first lookup must not
    // stand in for the whole catalogue.
    if (!encodingsFilled)
        VideoEncoding::initMap();
}

// Needs the mutex as well.
void VideoEncodingCatalogue::ensureTypeNames()
{
    // Here emptiness is a sufficient test, because initNameMap inserts all rows in one go under
    // the lock: a map with any entry is a complete one. Inside this class the name means the
    // member map, not the constant array above.
    if (typeNames.isEmpty())
        VideoEncoding::initNameMap();
}

// Follows the same pattern as the type names and has the same need for the mutex.
void VideoEncodingCatalogue::ensureH264Table()
{
    // The fill is repeated on the next call for as long as the table stays empty.
    if (h264Table.isEmpty())
        VideoEncoding::initH264BitRateMap();
}

// Hands out a snapshot, so callers can iterate without holding the lock and a later add cannot
// invalidate their iterators.
QMap<int, VideoEncoding> VideoEncodingCatalogue::encodingsCopy()
{
    // Held across both the fill and the copy. The return value is constructed before the locker is
    // destroyed, so the copy too is made under the lock.
    QMutexLocker lock(&mutex);
    ensureEncodings();
    // QMap is implicitly shared, so this copies a reference and not some hundreds of entries. The
    // entries are duplicated only if one side is modified while the other still exists.
    return encodings;
}

// Works like encodingsCopy, but fills only the names, so converting a type to text does not build
// the encodings.
QMap<int, QString> VideoEncodingCatalogue::typeNamesCopy()
{
    QMutexLocker lock(&mutex);
    ensureTypeNames();
    return typeNames;
}

// Runs with the mutex already held by the caller. The factories therefore must not use the
// catalogue's lookups: a factory calling fromIntId would ask for the same mutex again, before the
// flag is set.
void VideoEncoding::initMap()
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    // Gives the null id an entry of its own, so lists of all encodings include the
    // default-constructed value.
    catalogue.encodings.insert(VideoEncodingId::Null, VideoEncoding());
    for (Factory factory : registeredFactories) {
        const VideoEncoding encoding = factory();
        // QMap::insert replaces an existing value, so if two factories returned the same id, the
        // later one in the array would win without any message.
        catalogue.encodings.insert(encoding.intId(), encoding);
    }
    // Set last, so that a fill cut short by an exception is not taken for a complete one and runs
    // again at the next lookup.
    catalogue.encodingsFilled = true;
}

// Registers a further encoding, or replaces the one that has the same id. Copies taken earlier do
// not change; lookups that start afterwards see the new value.
void VideoEncoding::add(VideoEncoding encoding)
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    QMutexLocker lock(&catalogue.mutex);
    // The built-in entries have to go in first. If they were filled after this insert, a factory
    // with the same id would overwrite the value being added.
    catalogue.ensureEncodings();
    catalogue.encodings.insert(encoding.intId(), encoding);
}

// An id that is not in the catalogue gives a default-constructed encoding without a warning,
// unlike the lookup by name.
VideoEncoding VideoEncoding::fromIntId(int id)
{
    return VideoEncodingCatalogue::instance().encodingsCopy().value(id);
}

// Searches linearly, as the map is keyed by id, and insists on exactly one match. The comparison
// is exact and case-sensitive: "ap_800_pal" finds the proxy, "AP_800_PAL" does not.
VideoEncoding VideoEncoding::fromInternalName(QString name)
{
    const QMap<int, VideoEncoding> encodings = VideoEncodingCatalogue::instance().encodingsCopy();
    // All matches are collected instead of stopping at the first, since that is how an ambiguous
    // name is noticed.
    QList<VideoEncoding> found;
    for (const VideoEncoding &encoding : encodings) {
        // A null and an empty name are equal.
        if (encoding.internalName() == name)
            found << encoding;
    }
    if (found.isEmpty()) {
        qCWarning(lcLibrary) << "Encoding::fromInternalName: can't find" << name;
        return VideoEncoding();
    }
    // An ambiguous name is refused instead of resolved by id order. Adding an encoding under a new
    // id but with an internal name already in use thus makes that name unresolvable for both; they
    // can still be reached by id.
    if (found.size() > 1) {
        qCWarning(lcLibrary) << "Encoding::fromInternalName: multiple entries for" << name;
        return VideoEncoding();
    }
    return found.first();
}

// The list is in ascending id order, which is the map's key order, and contains the null entry.
QList<VideoEncoding> VideoEncoding::getAllVideoEncoding()
{
    return VideoEncodingCatalogue::instance().encodingsCopy().values();
}

// One name per entry, with repeated names kept, so the list is as long as the catalogue.
QStringList VideoEncoding::getAllVideoEncodingInternalNames()
{
    QStringList names;
    const QMap<int, VideoEncoding> encodings = VideoEncodingCatalogue::instance().encodingsCopy();
    for (const VideoEncoding &encoding : encodings)
        names << encoding.internalName();
    // The map yields id order, hence the sort. It compares character codes and not numbers, so "10
    // to 1 ntsc" comes before "2 to 1 ntsc".
    std::sort(names.begin(), names.end());
    return names;
}

QList<QPair<QString, QString>> VideoEncoding::getAllVideoEncodingInternalNamesAndDisplayNames()
{
    QList<QPair<QString, QString>> names;
    const QMap<int, VideoEncoding> encodings = VideoEncodingCatalogue::instance().encodingsCopy();
    for (const VideoEncoding &encoding : encodings)
        names << qMakePair(encoding.internalName(), encoding.userName());
    // Pairs compare by internal name first and by user name only on a tie. The two "2:1" entries
    // are therefore ordered by "2 to 1 ntsc interlaced" and "2 to 1 pal interlaced".
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the type texts, not the types in use by some encoding: "Null" and "Unknown" are in the
// list, and types without a text are not.
QStringList VideoEncoding::getAllVideoEncodingTypes()
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    QMap<int, QString> typeNames;
    {
        // The mutex is taken once for all three steps, which is why the ensure functions are
        // called directly here and not through typeNamesCopy, which would lock it again. The inner
        // block ends the lock before the sorting.
        QMutexLocker lock(&catalogue.mutex);
        catalogue.ensureEncodings();
        catalogue.ensureTypeNames();
        catalogue.ensureH264Table();
        typeNames = catalogue.typeNames;
    }
    QStringList texts = typeNames.values();
    // Upper case sorts before lower case, so "DV" comes ahead of "Digital Negative (DNG)".
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Called through ensureTypeNames with the mutex held.
void VideoEncoding::initNameMap()
{
    VideoEncodingCatalogue &catalogue = VideoEncodingCatalogue::instance();
    // In this function the unqualified name is the constant array; the catalogue's map of the same
    // name is reached through the object.
    for (const TypeName &name : typeNames)
        catalogue.typeNames.insert(name.type, QString::fromLatin1(name.text));
}

// A type without a row gives a null QString and no warning, so callers that display the result
// have to allow for empty text.
QString VideoEncoding::typeToString(const Type &type)
{
    return VideoEncodingCatalogue::instance().typeNamesCopy().value(type);
}

// Reverse of typeToString, with an exact, case-sensitive match: "H.264" gives TypeH264, "h.264"
// gives TypeNull.
VideoEncoding::Type VideoEncoding::stringToType(const QString &text)
{
    // The local copy hides the constant array and keeps the iterators valid without the lock.
    const QMap<int, QString> typeNames = VideoEncodingCatalogue::instance().typeNamesCopy();
    for (auto it = typeNames.cbegin(); it != typeNames.cend(); ++it) {
        if (it.value() == text)
            return Type(it.key());
    }
    // Unknown text and the text "Null" give the same result, so a caller cannot tell a failed
    // conversion from the null type. A type without a text does not survive a round trip through
    // typeToString either and ends up here.
    return TypeNull;
}

} // namespace Media
