/*
 * Checks MXF labels, the registry of their names, the predicates and ordering of keys, and the
 * frame layout values against expectations written out by hand. The table in labels() feeds two
 * tests: one calls every factory and compares bytes and name, the other compares the whole
 * registry with the named rows. The data-driven tests come in pairs, where the slot ending in
 * _data adds the rows and its partner runs once per row. initTestCase has to be the first user of
 * the registry, because the warnings it stores are checked later. Messages count as results too,
 * so a capture is created before the call whose output is compared.
 */
#include "media/mxf/EncodingKeys.h"
#include "media/mxf/FrameLayout.h"
#include "media/mxf/Key.h"

#include "MessageCapture.h"
#include "MxfTestSupport.h"

#include <QtTest>

using Mxf::EncodingKeys;
using Mxf::FrameLayout;
using Mxf::Key;
using MxfTest::debugText;
using MxfTest::hex;

using KeyFactory = Key (*)();
// QTest::addColumn and QFETCH carry values in a type-erased form, so both the function pointer and
// Key must be declared as metatypes before the first _data slot uses them. The macro has to stand
// at global scope, outside the unnamed namespace below, and the alias gives it a plain type name
// to work with.
Q_DECLARE_METATYPE(KeyFactory)
Q_DECLARE_METATYPE(Mxf::Key)

namespace {

// Expected name of a key that the registry doesn't hold. It stands in for the null name of a Label
// row, and a null key gives the same text, so the two cases can't be told apart by name.
const QString unknown = QStringLiteral("[unknown]");

// Builds a key from hex text, for byte patterns that have no factory. The text must give exactly
// 16 bytes, that is 32 hex digits: any other length yields a null key and a warning, and a row
// meant to test one changed byte would then test a null key instead.
Key keyOf(const char *text)
{
    return Key::fromSixteenByteArray(hex(text));
}

// The names of the predicates that hold for a key.
QStringList predicatesOf(const Key &key)
{
    // The order of this list is part of the expected results, since the string lists are compared
    // element by element. A row such as {"isLocalSet", "isSystemItemMetadata"} matches because the
    // first stands above the second here. A new predicate can go anywhere, but the rows of
    // predicates_data for which it holds must name it at the same place.
    const QList<QPair<const char *, bool (Key::*)() const>> predicates = {
        {"isLocalSet", &Key::isLocalSet},
        {"isSystemItemMetadata", &Key::isSystemItemMetadata},
        {"isEssenceDictionary", &Key::isEssenceDictionary},
        {"isPictureEssence", &Key::isPictureEssence},
        {"isSoundEssence", &Key::isSoundEssence},
        {"isDataEssence", &Key::isDataEssence},
        {"isVideoDescriptor", &Key::isVideoDescriptor},
        {"isAudioDescriptor", &Key::isAudioDescriptor},
        {"isDataDescriptor", &Key::isDataDescriptor},
        {"isPrimer", &Key::isPrimer},
        {"isPictureDataDef", &Key::isPictureDataDef},
        {"isSoundDataDef", &Key::isSoundDataDef},
        {"isTimecodeDataDef", &Key::isTimecodeDataDef},
        {"isKnownDataDef", &Key::isKnownDataDef},
        {"isHeader", &Key::isHeader},
        {"isBody", &Key::isBody},
        {"isFooter", &Key::isFooter},
        {"isPartition", &Key::isPartition},
    };
    QStringList names;
    // Every predicate is called for every key, so a row also proves that the predicates it doesn't
    // name are false. A predicate that becomes too wide fails rows that were written for other
    // groups.
    for (const auto &predicate : predicates) {
        // The inner parentheses are needed: a call binds tighter than .*, so without them the
        // compiler would try to call predicate.second itself.
        if ((key.*predicate.second)())
            names << QString::fromLatin1(predicate.first);
    }
    // The list is empty when nothing holds, which is the expected outcome for a null key and for
    // many near misses.
    return names;
}

// Every label factory with the bytes and the name (none: not registered) that the label tables
// give, written out whole.
struct Label
{
    // Becomes the name of the data row, so a failure report points at the factory. It isn't
    // compared with anything.
    const char *factoryName;
    // A plain function pointer, which is why static functions of both Key and EncodingKeys fit in
    // the same column. A member function that needs an object would not convert.
    KeyFactory factory;
    // 32 lower-case hex digits. The case matters, because factories() compares this text directly
    // with the result of toHexString().
    const char *bytes;
    // A null pointer means that the registry must not hold the key. The text "[unknown]" is not
    // written here, since registryHoldsExactlyTheNamedLabels uses the null pointer to leave the
    // row out of its expected map.
    const char *name;
};

// Gives access to the one expected table, which both the factory test and the registry test walk
// through. Adding a factory takes a row here, and a row with a name also changes the count of 173
// checked in registryHoldsExactlyTheNamedLabels.
const QList<Label> &labels()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The bytes are spelled out in full rather than derived from a factory, otherwise
    // an error in the factory would appear on both sides of the comparison. Several keys may share
    // a name: the three DNxHR LB rows differ in byte 8, with 0a, 0d and 01. The reverse must not
    // happen, because two named rows with equal bytes would collapse into one map entry. Six rows
    // have no name, among them Key::invalid(), which still carries 16 bytes and is not a null key.
    static const QList<Label> table = {
        {"openIncompleteHeader", &Key::openIncompleteHeader, "060e2b34020501010d01020101020100",
            "open incomplete header"},
        {"closedIncompleteHeader", &Key::closedIncompleteHeader, "060e2b34020501010d01020101020200",
            "closed incomplete header"},
        {"openCompleteHeader", &Key::openCompleteHeader, "060e2b34020501010d01020101020300", "open complete header"},
        {"closedCompleteHeader", &Key::closedCompleteHeader, "060e2b34020501010d01020101020400",
            "closed complete header"},
        {"openIncompleteBody", &Key::openIncompleteBody, "060e2b34020501010d01020101030100", "open incomplete body"},
        {"closedIncompleteBody", &Key::closedIncompleteBody, "060e2b34020501010d01020101030200",
            "closed incomplete body"},
        {"openCompleteBody", &Key::openCompleteBody, "060e2b34020501010d01020101030300", "open complete body"},
        {"closedCompleteBody", &Key::closedCompleteBody, "060e2b34020501010d01020101030400", "closed complete body"},
        {"openIncompleteFooter", &Key::openIncompleteFooter, "060e2b34020501010d01020101040100",
            "open incomplete footer"},
        {"closedIncompleteFooter", &Key::closedIncompleteFooter, "060e2b34020501010d01020101040200",
            "closed incomplete footer"},
        {"openCompleteFooter", &Key::openCompleteFooter, "060e2b34020501010d01020101040300", "open complete footer"},
        {"closedCompleteFooter", &Key::closedCompleteFooter, "060e2b34020501010d01020101040400",
            "closed complete footer"},
        {"primer", &Key::primer, "060e2b34020501010d01020101050100", "primer"},
        {"randomIndexPack", &Key::randomIndexPack, "060e2b34020501010d01020101110100", "randomIndexPack"},
        {"preface", &Key::preface, "060e2b34025301010d01010101012f00", "preface"},
        {"essenceDescription", &Key::essenceDescription, "060e2b34025301010d01010101013200", nullptr},
        {"identification", &Key::identification, "060e2b34025301010d01010101013000", "identification"},
        {"importCategory", &Key::importCategory, "060e2b34025301010d01010101013f00", nullptr},
        {"contentStorage", &Key::contentStorage, "060e2b34025301010d01010101011800", "contentStorage"},
        {"multipleDescriptor", &Key::multipleDescriptor, "060e2b34025301010d01010101014400", "multipleDescriptor"},
        {"essenceContainerData", &Key::essenceContainerData, "060e2b34025301010d01010101012300",
            "essenceContainerData"},
        {"cdciEssenceDescriptor", &Key::cdciEssenceDescriptor, "060e2b34025301010d01010101012800",
            "cdciEssenceDescriptor"},
        {"materialPackage", &Key::materialPackage, "060e2b34025301010d01010101013600", "materialPackage"},
        {"rgbaVideoDescriptor", &Key::rgbaVideoDescriptor, "060e2b34025301010d01010101012900", "rgbaVideoDescriptor"},
        {"sourcePackage", &Key::sourcePackage, "060e2b34025301010d01010101013700", "sourcePackage"},
        {"mpeg2VideoDescriptor", &Key::mpeg2VideoDescriptor, "060e2b34025301010d01010101015100",
            "mpeg2VideoDescriptor"},
        {"track", &Key::track, "060e2b34025301010d01010101013b00", "track"},
        {"genericAudioDescriptor", &Key::genericAudioDescriptor, "060e2b34025301010d01010101014200",
            "genericAudioDescriptor"},
        {"sequence", &Key::sequence, "060e2b34025301010d01010101010f00", "sequence"},
        {"aes3AudioDescriptor", &Key::aes3AudioDescriptor, "060e2b34025301010d01010101014700", "aes3AudioDescriptor"},
        {"timecodeComponent", &Key::timecodeComponent, "060e2b34025301010d01010101011400", "timecodeComponent"},
        {"waveAudioDescriptor", &Key::waveAudioDescriptor, "060e2b34025301010d01010101014800", "waveAudioDescriptor"},
        {"sourceClip", &Key::sourceClip, "060e2b34025301010d01010101011100", "sourceClip"},
        {"ancDataDescriptor", &Key::ancDataDescriptor, "060e2b34025301010d01010101015c00", "ancDataDescriptor"},
        {"indexTableSegment", &Key::indexTableSegment, "060e2b34025301010d01020101100100", "indexTableSegment"},
        {"arriVideoDescriptor", &Key::arriVideoDescriptor, "060e2b340253010d0f01010101010100", "arriVideoDescriptor"},
        {"arriColorProcessingMetadataLocalSet", &Key::arriColorProcessingMetadataLocalSet,
            "060e2b340213010d0f01040201010100", "arriColorProcessingMetadataLocalSet"},
        {"klvFill", &Key::klvFill, "060e2b34010101010301021001000000", "klvFill"},
        {"qormEssenceDictionary", &Key::qormEssenceDictionary, "060e2b34010201010e04030115010101",
            "qormEssenceDictionary"},
        {"anotherQormEssenceDictionary", &Key::anotherQormEssenceDictionary, "060e2b34010201010e04030118010201",
            "anotherQormEssenceDictionary"},
        {"avidOrP2VideoEssenceDictionary", &Key::avidOrP2VideoEssenceDictionary, "060e2b34010201010d01030118010201",
            "avidOrP2VideoEssenceDictionary"},
        {"p2AudioEssenceDictionary", &Key::p2AudioEssenceDictionary, "060e2b34010201010d01030116010401",
            "p2AudioEssenceDictionary"},
        {"avidAudioEssenceDictionary", &Key::avidAudioEssenceDictionary, "060e2b34010201010d01030116010201",
            "avidAudioEssenceDictionary"},
        {"xdcamHdVideoEssenceDictionary", &Key::xdcamHdVideoEssenceDictionary, "060e2b34010201010d01030115010500",
            "xdcamHdVideoEssenceDictionary"},
        {"xdcamVideoEssenceDictionary", &Key::xdcamVideoEssenceDictionary, "060e2b34010201010d01030118010100",
            "xdcamVideoEssenceDictionary"},
        {"xdcamImxVideoEssenceDictionary", &Key::xdcamImxVideoEssenceDictionary, "060e2b34010201010d01030105010100",
            "xdcamImxVideoEssenceDictionary"},
        {"timecodeTrack12mInactive", &Key::timecodeTrack12mInactive, "060e2b34040101010103020101000000",
            "timecodeTrack12mInactive"},
        {"pictureEssenceTrack", &Key::pictureEssenceTrack, "060e2b34040101010103020201000000", "pictureEssenceTrack"},
        {"timecodeTrack12mActive", &Key::timecodeTrack12mActive, "060e2b34040101010103020102000000",
            "timecodeTrack12mActive"},
        {"soundEssenceTrack", &Key::soundEssenceTrack, "060e2b34040101010103020202000000", "soundEssenceTrack"},
        {"timecodeTrack309m", &Key::timecodeTrack309m, "060e2b34040101010103020103000000", "timecodeTrack309m"},
        {"dataEssenceTrack", &Key::dataEssenceTrack, "060e2b34040101010103020203000000", "dataEssenceTrack"},
        {"descriptiveMetadataTrack", &Key::descriptiveMetadataTrack, "060e2b34040101010103020110000000",
            "descriptiveMetadataTrack"},
        {"legacyPictureEssenceTrack", &Key::legacyPictureEssenceTrack, "807d006008143e6f6f3c8ce16cef11d2",
            "legacyPictureEssenceTrack"},
        {"legacySoundEssenceTrack", &Key::legacySoundEssenceTrack, "807d006008143e6f78e1ebe16cef11d2",
            "legacySoundEssenceTrack"},
        {"legacyTimecodeTrack", &Key::legacyTimecodeTrack, "807f006008143e6f7f275e8177e511d2", "legacyTimecodeTrack"},
        {"anotherPictureEssenceTrack", &Key::anotherPictureEssenceTrack, "6760f556044811df8a74b31b54dc4861",
            "anotherPictureEssenceTrack"},
        {"anotherSoundEssenceTrack", &Key::anotherSoundEssenceTrack, "6760f61e044811df8a7483c382e7da40",
            "anotherSoundEssenceTrack"},
        {"anotherTimecodeTrack", &Key::anotherTimecodeTrack, "6760f934044811df8a74164081c23164",
            "anotherTimecodeTrack"},
        {"aafObjectModelRoot", &Key::aafObjectModelRoot, "8053080036210804b3b398a51c9011d4", "aafObjectModelRoot"},
        {"aafObjectDirectory", &Key::aafObjectDirectory, "9613b38a87348746f10296f056e04d2a", "aafObjectDirectory"},
        {"avidResolutionId", &Key::avidResolutionId, "a024006094eb75cbce2aca4d51ab11d3", "avidResolutionId"},
        {"aafImageSize", &Key::aafImageSize, "a024006094eb75cbce2aca4f51ab11d3", "aafImageSize"},
        {"aafFrameSampleSize", &Key::aafFrameSampleSize, "a024006094eb75cbce2aca5051ab11d3", "aafFrameSampleSize"},
        {"invalid", &Key::invalid, "aabbccdd94eb75cbce2aca4f51ab11d3", nullptr},
        {"avid20_1n", &EncodingKeys::avid20_1n, "060e2b34040101010e04020102010101", "JFIF 20:1 NTSC"},
        {"avid20_1p", &EncodingKeys::avid20_1p, "060e2b34040101010e04020102010102", "JFIF 20:1 PAL"},
        {"avid10_1n", &EncodingKeys::avid10_1n, "060e2b34040101010e04020102010103", "JFIF 10:1 NTSC"},
        {"avid10_1p", &EncodingKeys::avid10_1p, "060e2b34040101010e04020102010104", "JFIF 10:1 PAL"},
        {"avid3_1n", &EncodingKeys::avid3_1n, "060e2b34040101010e04020102010105", "JFIF 3:1 NTSC"},
        {"avid3_1p", &EncodingKeys::avid3_1p, "060e2b34040101010e04020102010106", "JFIF 3:1 PAL"},
        {"avid2_1n", &EncodingKeys::avid2_1n, "060e2b34040101010e04020102010107", "JFIF 2:1 NTSC"},
        {"avid2_1p", &EncodingKeys::avid2_1p, "060e2b34040101010e04020102010108", "JFIF 2:1 PAL"},
        {"avid15_1n", &EncodingKeys::avid15_1n, "060e2b34040101010e04020102010201", "JFIF 15:1 NTSC"},
        {"avid15_1p", &EncodingKeys::avid15_1p, "060e2b34040101010e04020102010202", "JFIF 15:1 PAL"},
        {"avid4_1n", &EncodingKeys::avid4_1n, "060e2b34040101010e04020102010203", "JFIF 4:1 NTSC"},
        {"avid4_1p", &EncodingKeys::avid4_1p, "060e2b34040101010e04020102010204", "JFIF 4:1 PAL"},
        {"avid35_1n", &EncodingKeys::avid35_1n, "060e2b34040101010e04020102010301", "JFIF 35:1 NTSC"},
        {"avid35_1p", &EncodingKeys::avid35_1p, "060e2b34040101010e04020102010302", "JFIF 35:1 PAL"},
        {"avid28_1n", &EncodingKeys::avid28_1n, "060e2b34040101010e04020102010303", "JFIF 28:1 NTSC"},
        {"avid28_1p", &EncodingKeys::avid28_1p, "060e2b34040101010e04020102010304", "JFIF 28:1 PAL"},
        {"avid14_1", &EncodingKeys::avid14_1, "060e2b34040101010e04020102010307", "JFIF 14:1"},
        {"avid14_1p", &EncodingKeys::avid14_1p, "060e2b34040101010e04020102010308", "JFIF 14:1p"},
        {"avid3_1np", &EncodingKeys::avid3_1np, "060e2b34040101010e0402010201030b", "JFIF 3:1p NTSC"},
        {"avid3_1pp", &EncodingKeys::avid3_1pp, "060e2b34040101010e0402010201030c", "JFIF 3:1p PAL"},
        {"avid2_1nx", &EncodingKeys::avid2_1nx, "060e2b34040101010e0402010201030d", "another JFIF 2:1 NTSC"},
        {"avid2_1px", &EncodingKeys::avid2_1px, "060e2b34040101010e0402010201030e", "another JFIF 2:1 PAL"},
        {"genericDV", &EncodingKeys::genericDV, "060e2b34040101010401020202000000", "Generic DV"},
        {"xdcamDvNtsc", &EncodingKeys::xdcamDvNtsc, "060e2b34040101010401020202010100", "XDCam DV25 NTSC"},
        {"xdcamDvPal", &EncodingKeys::xdcamDvPal, "060e2b34040101010401020202010200", "XDCam DV25 PAL"},
        {"avidDV25_NTSC_IEC", &EncodingKeys::avidDV25_NTSC_IEC, "060e2b34040101010401020202020100", "DV25 NTSC (IEC)"},
        {"avidDV25_PAL_IEC", &EncodingKeys::avidDV25_PAL_IEC, "060e2b34040101010401020202020200", "DV25 PAL (IEC)"},
        {"avidDV25_NTSC_SMPTE_322", &EncodingKeys::avidDV25_NTSC_SMPTE_322, "060e2b34040101010401020202020300",
            "DV25 NTSC (SMPTE 322)"},
        {"avidDV25_PAL_SMPTE_322", &EncodingKeys::avidDV25_PAL_SMPTE_322, "060e2b34040101010401020202020400",
            "DV25 PAL (SMPTE 322)"},
        {"avidDV100_NTSC_Qorm", &EncodingKeys::avidDV100_NTSC_Qorm, "060e2b34040101010401020202020500",
            "DV100 NTSC Qorm"},
        {"avidDV100_PAL_Qorm", &EncodingKeys::avidDV100_PAL_Qorm, "060e2b34040101010401020202020600", "DV100 PAL Qorm"},
        {"avidDV100_NTSC_720p_p2", &EncodingKeys::avidDV100_NTSC_720p_p2, "060e2b34040101010401020202020700",
            "DV100 NTSC (720p) P2"},
        {"avidDV100_PAL_720p_p2", &EncodingKeys::avidDV100_PAL_720p_p2, "060e2b34040101010401020202020800",
            "DV100 PAL (720p) P2"},
        {"avidDV100_PAL_1080p", &EncodingKeys::avidDV100_PAL_1080p, "060e2b34040101010401020202021000",
            "DV100 PAL (1080p)"},
        {"avidDV25_NTSC", &EncodingKeys::avidDV25_NTSC, "060e2b34040101010401020202024000", "DV25 NTSC"},
        {"avidDV25_PAL", &EncodingKeys::avidDV25_PAL, "060e2b34040101010401020202024100", "DV25 PAL"},
        {"avidDV50_NTSC", &EncodingKeys::avidDV50_NTSC, "060e2b34040101010401020202025000", "DV50 NTSC"},
        {"avidDV50_PAL", &EncodingKeys::avidDV50_PAL, "060e2b34040101010401020202025100", "DV50 PAL"},
        {"avidDV100_NTSC_1080i", &EncodingKeys::avidDV100_NTSC_1080i, "060e2b34040101010401020202026000",
            "DV100 NTSC (1080i)"},
        {"avidDV100_PAL_1080i", &EncodingKeys::avidDV100_PAL_1080i, "060e2b34040101010401020202026100",
            "DV100 PAL (1080i)"},
        {"avidDV100_NTSC_720p", &EncodingKeys::avidDV100_NTSC_720p, "060e2b34040101010401020202026200",
            "DV100 NTSC (720p)"},
        {"avidDV100_PAL_720p", &EncodingKeys::avidDV100_PAL_720p, "060e2b34040101010401020202026300",
            "DV100 PAL (720p)"},
        {"SMPTE_VC3_1080P_1235", &EncodingKeys::SMPTE_VC3_1080P_1235, "060e2b340401010a0401020271010000",
            "VC3 1080P 1235"},
        {"SMPTE_VC3", &EncodingKeys::SMPTE_VC3, "060e2b340401010a0401020271020000", "VC3"},
        {"SMPTE_VC3_1080P_1237", &EncodingKeys::SMPTE_VC3_1080P_1237, "060e2b340401010a0401020271030000",
            "VC3 1080P 1237"},
        {"SMPTE_VC3_1080P_1238", &EncodingKeys::SMPTE_VC3_1080P_1238, "060e2b340401010a0401020271040000",
            "VC3 1080P 1238"},
        {"SMPTE_VC3_1080I_1241", &EncodingKeys::SMPTE_VC3_1080I_1241, "060e2b340401010a0401020271070000",
            "VC3 1080I 1241"},
        {"SMPTE_VC3_1080I_1242", &EncodingKeys::SMPTE_VC3_1080I_1242, "060e2b340401010a0401020271080000",
            "VC3 1080I 1242"},
        {"SMPTE_VC3_1080I_1243", &EncodingKeys::SMPTE_VC3_1080I_1243, "060e2b340401010a0401020271090000",
            "VC3 1080I 1243"},
        {"SMPTE_VC3_1080I_1244", &EncodingKeys::SMPTE_VC3_1080I_1244, "060e2b340401010a04010202710a0000",
            "VC3 1080I 1244"},
        {"SMPTE_VC3_720P_1250", &EncodingKeys::SMPTE_VC3_720P_1250, "060e2b340401010a0401020271100000",
            "VC3 720P 1250"},
        {"SMPTE_VC3_720P_1251", &EncodingKeys::SMPTE_VC3_720P_1251, "060e2b340401010a0401020271110000",
            "VC3 720P 1251"},
        {"SMPTE_VC3_720P_1252", &EncodingKeys::SMPTE_VC3_720P_1252, "060e2b340401010a0401020271120000",
            " VC3 720P 1252"},
        {"SMPTE_VC3_1080P_1253", &EncodingKeys::SMPTE_VC3_1080P_1253, "060e2b340401010a0401020271130000",
            "VC3 1080P 1253"},
        {"SMPTE_VC3_720P_1258", &EncodingKeys::SMPTE_VC3_720P_1258, "060e2b340401010a0401020271180000",
            "VC3 720P 1258"},
        {"SMPTE_VC3_1080P_1259", &EncodingKeys::SMPTE_VC3_1080P_1259, "060e2b340401010a0401020271190000",
            "VC3 1080P 1259"},
        {"SMPTE_VC3_1080I_1260", &EncodingKeys::SMPTE_VC3_1080I_1260, "060e2b340401010a04010202711a0000",
            "VC3 1080I 1260"},
        {"SMPTE_VC3_TR_1080P_1259", &EncodingKeys::SMPTE_VC3_TR_1080P_1259, "060e2b340401010d0401020271190000",
            nullptr},
        {"avid_DNxHR_444", &EncodingKeys::avid_DNxHR_444, "060e2b340401010a0401020271240000", "DNxHR 444"},
        {"avid_DNxHR_444_2", &EncodingKeys::avid_DNxHR_444_2, "060e2b340401010d0401020271240000", "DNxHR 444"},
        {"avid_DNxHR_444_3", &EncodingKeys::avid_DNxHR_444_3, "060e2b34040101010401020271240000", "DNxHR 444"},
        {"avid_DNxHR_Hqx", &EncodingKeys::avid_DNxHR_Hqx, "060e2b340401010a0401020271250000", "DNxHR HQX"},
        {"avid_DNxHR_Hqx_2", &EncodingKeys::avid_DNxHR_Hqx_2, "060e2b340401010d0401020271250000", "DNxHR HQX"},
        {"avid_DNxHR_Hqx_3", &EncodingKeys::avid_DNxHR_Hqx_3, "060e2b34040101010401020271250000", "DNxHR HQX"},
        {"avid_DNxHR_Hq", &EncodingKeys::avid_DNxHR_Hq, "060e2b340401010a0401020271260000", "DNxHR HQ"},
        {"avid_DNxHR_Hq_2", &EncodingKeys::avid_DNxHR_Hq_2, "060e2b340401010d0401020271260000", "DNxHR HQ"},
        {"avid_DNxHR_Hq_3", &EncodingKeys::avid_DNxHR_Hq_3, "060e2b34040101010401020271260000", "DNxHR HQ"},
        {"avid_DNxHR_Sq", &EncodingKeys::avid_DNxHR_Sq, "060e2b340401010a0401020271270000", "DNxHR SQ"},
        {"avid_DNxHR_Sq_2", &EncodingKeys::avid_DNxHR_Sq_2, "060e2b340401010d0401020271270000", "DNxHR SQ"},
        {"avid_DNxHR_Sq_3", &EncodingKeys::avid_DNxHR_Sq_3, "060e2b34040101010401020271270000", "DNxHR SQ"},
        {"avid_DNxHR_Lb", &EncodingKeys::avid_DNxHR_Lb, "060e2b340401010a0401020271280000", "DNxHR LB"},
        {"avid_DNxHR_Lb_2", &EncodingKeys::avid_DNxHR_Lb_2, "060e2b340401010d0401020271280000", "DNxHR LB"},
        {"avid_DNxHR_Lb_3", &EncodingKeys::avid_DNxHR_Lb_3, "060e2b34040101010401020271280000", "DNxHR LB"},
        {"avid_IMX50p", &EncodingKeys::avid_IMX50p, "060e2b34040101010401020201020101", "IMX50 PAL"},
        {"avid_IMX50n", &EncodingKeys::avid_IMX50n, "060e2b34040101010401020201020102", "IMX50 NTSC"},
        {"avid_IMX40p", &EncodingKeys::avid_IMX40p, "060e2b34040101010401020201020103", "IMX40 PAL"},
        {"avid_IMX40n", &EncodingKeys::avid_IMX40n, "060e2b34040101010401020201020104", "IMX40 NTSC"},
        {"avid_IMX30p", &EncodingKeys::avid_IMX30p, "060e2b34040101010401020201020105", "IMX30 PAL"},
        {"avid_IMX30n", &EncodingKeys::avid_IMX30n, "060e2b34040101010401020201020106", "IMX30 NTSC"},
        {"mpeg2Generic420LongGop", &EncodingKeys::mpeg2Generic420LongGop, "060e2b34040101030401020201011100",
            "MPEG-2 generic 420 long gop"},
        {"mpeg2Generic422LongGop", &EncodingKeys::mpeg2Generic422LongGop, "060e2b34040101030401020201020300",
            "MPEG-2 generic 422 long gop"},
        {"xdcamHd420Vbr", &EncodingKeys::xdcamHd420Vbr, "060e2b34040101030401020201030300", "XDCam-HD 420 VBR"},
        {"mpeg2422IFrame", &EncodingKeys::mpeg2422IFrame, "060e2b34040101030401020201040200", nullptr},
        {"xdcamHd422", &EncodingKeys::xdcamHd422, "060e2b34040101030401020201040300", "XDCam-HD 422"},
        {"xdcamHd420Cbr", &EncodingKeys::xdcamHd420Cbr, "060e2b34040101080401020201050300", "XDCam-HD 420 CBR"},
        {"avidH263Proxy", &EncodingKeys::avidH263Proxy, "060e2b34040101030401020201200204", "Avid H263 proxy"},
        {"avcIntra50Mbit1080i60", &EncodingKeys::avcIntra50Mbit1080i60, "060e2b340401010a0401020201322101",
            "AVC-intra 50Mbit 1080i60"},
        {"avcIntra50Mbit1080i50", &EncodingKeys::avcIntra50Mbit1080i50, "060e2b340401010a0401020201322102",
            "AVC-intra 50Mbit 1080i50"},
        {"avcIntra50Mbit1080p24p30", &EncodingKeys::avcIntra50Mbit1080p24p30, "060e2b340401010a0401020201322103",
            "AVC-intra 50Mbit 1080p23976/p2997"},
        {"avcIntra50Mbit1080p25", &EncodingKeys::avcIntra50Mbit1080p25, "060e2b340401010a0401020201322104",
            "AVC-intra 50Mbit 1080p25"},
        {"avcIntra50Mbit720p24p30p60", &EncodingKeys::avcIntra50Mbit720p24p30p60, "060e2b340401010a0401020201322108",
            "AVC-intra 50Mbit 720p23976/p2997/p5994"},
        {"avcIntra50Mbit720p25p50", &EncodingKeys::avcIntra50Mbit720p25p50, "060e2b340401010a0401020201322109",
            "AVC-intra 50Mbit 720p25/p50"},
        {"avcIntra100Mbit1080i60", &EncodingKeys::avcIntra100Mbit1080i60, "060e2b340401010a0401020201323101",
            "AVC-intra 100Mbit 1080i60"},
        {"avcIntra100Mbit1080i50", &EncodingKeys::avcIntra100Mbit1080i50, "060e2b340401010a0401020201323102",
            "AVC-intra 100Mbit 1080i50"},
        {"avcIntra100Mbit1080p24p30p60", &EncodingKeys::avcIntra100Mbit1080p24p30p60,
            "060e2b340401010a0401020201323103", "AVC-intra 100Mbit 1080p23976/p2997/p60"},
        {"avcIntra100Mbit1080p25p50", &EncodingKeys::avcIntra100Mbit1080p25p50, "060e2b340401010a0401020201323104",
            "AVC-intra 100Mbit 1080p25/p50"},
        {"avcIntra100Mbit720p24p30p60", &EncodingKeys::avcIntra100Mbit720p24p30p60, "060e2b340401010a0401020201323108",
            "AVC-intra 100Mbit 720p23976/p2997/p5994"},
        {"avcIntra100Mbit720p25p50", &EncodingKeys::avcIntra100Mbit720p25p50, "060e2b340401010a0401020201323109",
            "AVC-intra 100Mbit 720p25/p50"},
        {"avcIntraHigh422generic", &EncodingKeys::avcIntraHigh422generic, "060e2b340401010a0401020201323001",
            "AVC-intra High 422 Unconstrained"},
        {"avcIntra444generic", &EncodingKeys::avcIntra444generic, "060e2b340401010d0401020201325001",
            "AVC-intra High 444 Unconstrained"},
        {"avcLong50Mbit1080", &EncodingKeys::avcLong50Mbit1080, "060e2b340401010d0401020201316001",
            "XAVC-L 50Mbit 1080"},
        {"avcLongHigh420generic", &EncodingKeys::avcLongHigh420generic, "060e2b340401010d0401020201314001", nullptr},
        {"avid_JPEG2000", &EncodingKeys::avid_JPEG2000, "060e2b340401010a040102020301017f", "JPEG 2000"},
        {"jpeg2000_A", &EncodingKeys::jpeg2000_A, "060e2b340401010a0401020203010102", "JPEG 2000"},
        {"avid_DNxHD", &EncodingKeys::avid_DNxHD, "060e2b34040101010e04020102040100", "DNxHD"},
        {"avidH264Proxy", &EncodingKeys::avidH264Proxy, "060e2b34040101030e04020102030102", "Avid H264 proxy"},
        {"avidUncompressed10BitSd", &EncodingKeys::avidUncompressed10BitSd, "060e2b34040101010e04030101030100",
            "Avid uncompressed 10-bit SD"},
        {"avidUncompressed10BitHd", &EncodingKeys::avidUncompressed10BitHd, "060e2b34040101010e04030101030200",
            "Avid uncompressed 10-bit HD"},
        {"avidProresProxy", &EncodingKeys::avidProresProxy, "060e2b34040101010e04020102110100", "Avid Prores Proxy"},
        {"avidProresLT", &EncodingKeys::avidProresLT, "060e2b34040101010e04020102110200", "Avid Prores LT"},
        {"avidProres", &EncodingKeys::avidProres, "060e2b34040101010e04020102110300", "Avid Prores"},
        {"avidProresHQ", &EncodingKeys::avidProresHQ, "060e2b34040101010e04020102110400", "Avid Prores HQ"},
        {"sony_RAWSQ", &EncodingKeys::sony_RAWSQ, "060e2b34040101060e06040102040201", "Sony RAW SQ"},
        {"arriraw", &EncodingKeys::arriraw, "060e2b340401010d0f01020201010100", "ARRIRAW"},
    };
    // Returned by reference, so the two callers iterate over the same table without copying it.
    return table;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of their
// declaration. initTestCase and the _data suffix are names it gives a special role, so renaming
// such a slot detaches it from its purpose without a compile error.
class TestMxfKeys : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, even when just one test is selected on the command
    // line, so the stored warnings are filled in that case as well.
    void initTestCase();
    void factories_data();
    void factories();
    // Depends on initTestCase through m_registryWarnings. The other tests don't read that state.
    void registryHoldsExactlyTheNamedLabels();
    void fromSixteenByteArray_data();
    void fromSixteenByteArray();
    void looksLikeKey_data();
    void looksLikeKey();
    void matchesWithoutVersion_data();
    void matchesWithoutVersion();
    void orderIsUnsignedBytesWithPrefixFirst();
    void predicates_data();
    void predicates();
    void textForms();
    void frameLayoutFromInt_data();
    void frameLayoutFromInt();
    void frameLayoutTexts();

private:
    // Warnings issued while the registry was built, written by initTestCase and read by
    // registryHoldsExactlyTheNamedLabels. Keeping them means that a warning fails that single
    // test, whereas a failure inside initTestCase would stop all the tests from running.
    QStringList m_registryWarnings;
};

// Triggers the building of the registry under a capture and keeps what was reported. No slot that
// runs earlier may ask for a key's name, or the warnings would be issued outside this capture and
// the later check would pass on an empty list.
void TestMxfKeys::initTestCase()
{
    // The registry is built on first use: no name is entered twice.
    MessageCapture capture;
    // The lookup of a name is what forces the registry into existence; creating the key alone
    // isn't relied upon for that. It has to follow the creation of the capture. If the comparison
    // fails, the function returns here and the warnings aren't stored.
    QCOMPARE(Key::primer().name(), QStringLiteral("primer"));
    // Copied into the member because the capture ends with this function.
    m_registryWarnings = capture.warnings();
}

// Turns each row of labels() into a data row, so that every factory is reported as a separate case
// and one wrong label doesn't hide the next.
void TestMxfKeys::factories_data()
{
    // The column types must match exactly what the rows stream in and what QFETCH names in the
    // partner slot. Qt Test checks this at run time, not at compile time.
    QTest::addColumn<KeyFactory>("factory");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("name");
    for (const Label &label : labels()) {
        // A null name is replaced by the text that name() has to return for an unregistered key.
        // For essenceDescription the row therefore expects "[unknown]", while for primer it
        // expects "primer".
        QTest::newRow(label.factoryName) << label.factory << QString::fromLatin1(label.bytes)
                                         << (label.name ? QString::fromLatin1(label.name) : unknown);
    }
}

// Checks one factory in each direction a caller may use it: as text, as raw bytes and by name.
void TestMxfKeys::factories()
{
    QFETCH(KeyFactory, factory);
    QFETCH(QString, bytes);
    QFETCH(QString, name);
    // The factory is called once and the same key goes through all the comparisons, so they
    // describe a single value.
    const Key key = factory();
    QCOMPARE(key.toHexString(), bytes);
    // Compared separately from the hex text, because a mistake in the text conversion could
    // otherwise cover up wrong bytes. The expected bytes come from Qt's own hex decoder, not from
    // Key.
    QCOMPARE(key.toByteArray(), QByteArray::fromHex(bytes.toLatin1()));
    QCOMPARE(key.name(), name);
    // The member name() and the free lookup must agree, also for keys without an entry, where both
    // give "[unknown]".
    QCOMPARE(Mxf::KeyName::nameOfKey(key), name);
}

// Compares the registry with the table in both directions. factories() can't notice a registered
// key that no row mentions; the equality of the two maps can.
void TestMxfKeys::registryHoldsExactlyTheNamedLabels()
{
    // The registry is built once, so a capture created here would find nothing. The list saved by
    // initTestCase has to be empty, which shows that the building reported no name entered twice.
    QCOMPARE(m_registryWarnings, QStringList());
    // Sorted by Key's operator<, so the order of the rows in labels() has no influence. Inserting
    // a key that is already present replaces its name and leaves the size unchanged: a duplicate
    // among the named rows makes the size fall short of 173. The size is checked first, since a
    // plain count is easier to read in a report than two unequal maps.
    QMap<Key, QString> named;
    for (const Label &label : labels()) {
        // Rows without a name are left out of the expected map. Should the registry start to name
        // one of them, it would hold an extra entry and the comparison of the maps would fail.
        if (label.name)
            named.insert(Key::fromSixteenByteArray(QByteArray::fromHex(label.bytes)), QString::fromLatin1(label.name));
    }
    // 62 keys of the key tables and 111 coding labels, none twice.
    QCOMPARE(named.size(), 173);
    // The complete content is fetched, not looked up key by key, so that surplus entries show up
    // as well.
    const QMap<Key, QString> registry = Mxf::KeyName::registeredNames();
    QCOMPARE(registry, named);
    // partition() takes byte 14 first and byte 15 second. Here 4 and 1 give the bytes ...01040100,
    // the same key as openIncompleteFooter(), so the composed key must find the name registered
    // for the factory.
    QCOMPARE(Key::partition(4, 1).name(), QStringLiteral("open incomplete footer"));
    // Byte 14 is 03 and byte 15 is 04, which is the key of closedCompleteBody(). Using two
    // different values in both calls reveals swapped arguments.
    QCOMPARE(Key::partition(3, 4).name(), QStringLiteral("closed complete body"));
    // A null key is a valid argument for the lookup and gets the same text as an unregistered one.
    QCOMPARE(Key().name(), unknown);
    // The third of the keys that share this name. Each has an entry of its own, since the version
    // byte is part of the key in the map.
    QCOMPARE(EncodingKeys::avid_DNxHR_Lb_3().name(), QStringLiteral("DNxHR LB"));
    // The leading blank belongs to the registered text, and the comparison is exact. Code that
    // shows or searches this name meets the blank too.
    QCOMPARE(EncodingKeys::SMPTE_VC3_720P_1252().name(), QStringLiteral(" VC3 720P 1252"));
}

// Covers one byte too few, one too many and two arrays of the right length. The third row shows
// that the length alone decides: bytes without the prefix 060e2b34 still make a key.
void TestMxfKeys::fromSixteenByteArray_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("15 bytes") << hex("060e2b34020501010d010201010501") << false;
    QTest::newRow("17 bytes") << hex("060e2b34020501010d0102010105010000") << false;
    QTest::newRow("16 bytes without the prefix") << hex("00112233445566778899aabbccddeeff") << true;
    QTest::newRow("16 bytes with the prefix") << hex("060e2b34020501010d01020101050100") << true;
}

// Checks that a wrong length gives a null key and exactly one warning, with no cutting or padding
// to 16 bytes.
void TestMxfKeys::fromSixteenByteArray()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    // Must exist before the conversion, because the warning is issued during that call.
    MessageCapture capture;
    const Key key = Key::fromSixteenByteArray(bytes);
    // isNull() is how a caller learns of the failure, since the function returns a key in either
    // case.
    QCOMPARE(key.isNull(), !valid);
    // A valid key returns its input unchanged. A null key returns an empty array, not 16 filler
    // bytes.
    QCOMPARE(key.toByteArray(), valid ? bytes : QByteArray());
    // The whole list is compared, so a second warning, or one for valid input, fails as well.
    QCOMPARE(capture.warnings(),
        valid ? QStringList() : QStringList {QStringLiteral("Mxf::Key::fromSixteenByteArray: not 16 bytes")});
}

// Unlike fromSixteenByteArray, this check looks at the content: 16 bytes are accepted when they
// begin with the prefix, whatever follows, and the two object keys below are accepted without it.
void TestMxfKeys::looksLikeKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("looksLikeKey");
    QTest::newRow("prefix and anything") << hex("060e2b34ffffffffffffffffffffffff") << true;
    // Starts with 9613b38a, so the prefix rule can't be what accepts it.
    QTest::newRow("object directory") << Key::aafObjectDirectory().toByteArray() << true;
    QTest::newRow("object model root") << Key::aafObjectModelRoot().toByteArray() << true;
    // The same bytes as the object model root except for d5 in place of d4 at the end. The
    // rejection shows that this exception needs the whole key to agree, not just its beginning.
    QTest::newRow("object model root, last byte changed") << hex("8053080036210804b3b398a51c9011d5") << false;
    QTest::newRow("zeros") << QByteArray(16, '\0') << false;
    // The prefix is no substitute for the length: this row has one byte too many and the next has
    // one too few.
    QTest::newRow("17 bytes with the prefix") << hex("060e2b34020501010d0102010105010000") << false;
    QTest::newRow("15 bytes with the prefix") << hex("060e2b34020501010d010201010501") << false;
    // The array has its full 16 bytes, but the fourth is 35 instead of 34. Three matching bytes of
    // the prefix are not enough.
    QTest::newRow("prefix cut short") << hex("060e2b35020501010d01020101050100") << false;
}

void TestMxfKeys::looksLikeKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, looksLikeKey);
    QCOMPARE(Key::looksLikeKey(bytes), looksLikeKey);
}

// The version is byte 8, counted from 1. The first three rows differ only there: 0a against 0d for
// DNxHR LB, 0a against 01 for DNxHR HQ, and 0a against 0d for VC-3 1259.
void TestMxfKeys::matchesWithoutVersion_data()
{
    QTest::addColumn<Key>("a");
    QTest::addColumn<Key>("b");
    QTest::addColumn<bool>("matches");
    QTest::newRow("DNxHR LB in two versions")
        << EncodingKeys::avid_DNxHR_Lb() << EncodingKeys::avid_DNxHR_Lb_2() << true;
    QTest::newRow("DNxHR HQ and its third form")
        << EncodingKeys::avid_DNxHR_Hq() << EncodingKeys::avid_DNxHR_Hq_3() << true;
    QTest::newRow("VC-3 1259 and its TR form")
        << EncodingKeys::SMPTE_VC3_1080P_1259() << EncodingKeys::SMPTE_VC3_TR_1080P_1259() << true;
    QTest::newRow("itself") << Key::primer() << Key::primer() << true;
    // Byte 9 is 04 on one side and 05 on the other. It directly follows the version byte, so this
    // row catches a skipped range that is one byte too long.
    QTest::newRow("differ in byte 9") << keyOf("060e2b34040101010401020271280000")
                                      << keyOf("060e2b34040101010501020271280000") << false;
    // The difference is in the last byte, which catches a comparison that ends early.
    QTest::newRow("differ in byte 16") << keyOf("060e2b34040101010401020271280000")
                                       << keyOf("060e2b34040101010401020271280001") << false;
    // A null key matches no real key, on whichever side it stands. Both positions have a row
    // because the function is called on one key and takes the other as its argument.
    QTest::newRow("null first") << Key() << Key::primer() << false;
    QTest::newRow("null second") << Key::primer() << Key() << false;
}

// Asks in both directions, since the answer must not depend on which key is the receiver.
void TestMxfKeys::matchesWithoutVersion()
{
    QFETCH(Key, a);
    QFETCH(Key, b);
    QFETCH(bool, matches);
    // Opened before the two calls so that it sees the debug lines of both.
    MessageCapture capture;
    QCOMPARE(a.matchesWithoutVersion(b), matches);
    QCOMPARE(b.matchesWithoutVersion(a), matches);
    // Two debug lines each time a side is not 16 bytes long.
    QCOMPARE(capture.debugs().size(), a.isNull() || b.isNull() ? 4 : 0);
}

// Pins down the ordering that QMap<Key, ...> relies on. The map needs a strict order that agrees
// with equality, otherwise lookups could miss entries or merge different keys.
void TestMxfKeys::orderIsUnsignedBytesWithPrefixFirst()
{
    // A null key sorts before a real one, and the next line checks that the reverse doesn't hold
    // too.
    QVERIFY(Key() < Key::primer());
    QVERIFY(!(Key::primer() < Key()));
    // Even against the lowest possible 16 bytes the null key is smaller, so having no bytes is
    // never taken for having low ones.
    QVERIFY(Key() < keyOf("00000000000000000000000000000000"));
    // Byte 5 decides: 7f is less than 80 when bytes are unsigned. As signed chars, 80 would be
    // -128 and the order would turn round. The ff bytes at the end of the smaller key show that
    // later bytes don't count once an earlier one differs.
    QVERIFY(keyOf("060e2b347f000000000000000000ffff") < keyOf("060e2b34800000000000000000000000"));
    QVERIFY(!(keyOf("060e2b34800000000000000000000000") < keyOf("060e2b347f000000000000000000ffff")));
    // A key isn't less than itself. Sorted containers conclude from this that two keys are the
    // same entry.
    QVERIFY(!(Key::primer() < Key::primer()));
    // These two match in matchesWithoutVersion, yet equality includes the version byte, 0a against
    // 01, and keeps them apart. Their names are equal all the same, so a name doesn't identify a
    // key.
    QVERIFY(EncodingKeys::avid_DNxHR_Hq() != EncodingKeys::avid_DNxHR_Hq_3());
    QCOMPARE(EncodingKeys::avid_DNxHR_Hq().name(), EncodingKeys::avid_DNxHR_Hq_3().name());
}

// Each row lists the full set of predicates that hold. Bytes are counted from 1 in the row names.
// Near misses change one part of a key that otherwise qualifies, which shows that the predicate
// really looks at that part.
void TestMxfKeys::predicates_data()
{
    QTest::addColumn<Key>("key");
    QTest::addColumn<QStringList>("holds");
    // For the essence elements, byte 13 selects the kind. The rows from here on give picture for
    // 18, 01, 05 and 15, sound for 16 and 06, and data for 17 and 07.
    const QStringList picture {"isEssenceDictionary", "isPictureEssence"};
    QTest::newRow("element, item 18 (compound)") << keyOf("060e2b34010201010d01030118010201") << picture;
    QTest::newRow("element, item 01 (CP picture)") << keyOf("060e2b34010201010d01030101010100") << picture;
    QTest::newRow("element, item 05") << Key::xdcamImxVideoEssenceDictionary() << picture;
    // Bytes 9 and 10 are 0e04 here instead of 0d01, and the key still counts as a picture element.
    QTest::newRow("element, item 15, Avid node") << Key::qormEssenceDictionary() << picture;
    // With byte 9 as 0f, item 15 is a picture element, while item 14 in the next row belongs to no
    // group. Accepting this node therefore doesn't mean accepting every item below it.
    QTest::newRow("element, item 15, node 0F") << keyOf("060e2b34010201010f01030115010100") << picture;
    QTest::newRow("element, item 14, node 0F") << keyOf("060e2b34010201010f01030114010100") << QStringList();
    QTest::newRow("sound, item 16") << Key::avidAudioEssenceDictionary()
                                    << QStringList {"isEssenceDictionary", "isSoundEssence"};
    QTest::newRow("sound, item 06") << keyOf("060e2b34010201010d01030106010100")
                                    << QStringList {"isEssenceDictionary", "isSoundEssence"};
    QTest::newRow("data, item 17") << keyOf("060e2b34010201010d01030117010100")
                                   << QStringList {"isEssenceDictionary", "isDataEssence"};
    QTest::newRow("data, item 07") << keyOf("060e2b34010201010d01030107010100")
                                   << QStringList {"isEssenceDictionary", "isDataEssence"};
    // Bytes 5 and 6 are 0205, not the 0102 of the essence elements, so the key is a system item
    // but not an essence dictionary entry.
    QTest::newRow("system item 04 pack") << keyOf("060e2b34020501010d01030104010100")
                                         << QStringList {"isSystemItemMetadata"};
    // Bytes 5 and 6 are 0253, which makes the key a local set as well. The two predicates are
    // independent and may hold together.
    QTest::newRow("system item 14 set, Avid node")
        << keyOf("060e2b34025301010e04030114020101") << QStringList {"isLocalSet", "isSystemItemMetadata"};
    // Byte 12 is 02 instead of 01. Item 15 alone doesn't make a picture element; the bytes in
    // front of it must fit too.
    QTest::newRow("element under another node") << keyOf("060e2b34010201010d01030215010100") << QStringList();
    QTest::newRow("cdci descriptor") << Key::cdciEssenceDescriptor() << QStringList {"isLocalSet", "isVideoDescriptor"};
    QTest::newRow("mpeg-2 descriptor") << Key::mpeg2VideoDescriptor()
                                       << QStringList {"isLocalSet", "isVideoDescriptor"};
    QTest::newRow("rgba descriptor") << Key::rgbaVideoDescriptor() << QStringList {"isLocalSet", "isVideoDescriptor"};
    // Byte 9 is 0f where the other descriptors have 0d, yet it is both a local set and a video
    // descriptor. A test on the common beginning of the other descriptors would leave it out.
    QTest::newRow("arri descriptor") << Key::arriVideoDescriptor() << QStringList {"isLocalSet", "isVideoDescriptor"};
    // A local set needs 53 in byte 6, so this key isn't one, although its name ends in LocalSet.
    // Code that picks sets by isLocalSet() passes over it.
    QTest::newRow("arri colour set (byte 6 is 13)") << Key::arriColorProcessingMetadataLocalSet() << QStringList();
    QTest::newRow("generic sound descriptor")
        << Key::genericAudioDescriptor() << QStringList {"isLocalSet", "isAudioDescriptor"};
    QTest::newRow("wave descriptor") << Key::waveAudioDescriptor() << QStringList {"isLocalSet", "isAudioDescriptor"};
    QTest::newRow("aes3 descriptor") << Key::aes3AudioDescriptor() << QStringList {"isLocalSet", "isAudioDescriptor"};
    QTest::newRow("anc descriptor") << Key::ancDataDescriptor() << QStringList {"isLocalSet", "isDataDescriptor"};
    // It is a local set but counts as neither a video, an audio nor a data descriptor, so a caller
    // has to recognise it by its own key.
    QTest::newRow("multiple descriptor") << Key::multipleDescriptor() << QStringList {"isLocalSet"};
    QTest::newRow("primer") << Key::primer() << QStringList {"isPrimer"};
    // Byte 8 is 02 instead of 01. Unlike matchesWithoutVersion, isPrimer() takes the version into
    // account.
    QTest::newRow("primer, version 02") << keyOf("060e2b34020501020d01020101050100") << QStringList();
    // Three different keys stand for a picture track: the current one, a legacy one and another.
    // Each must satisfy both the specific predicate and isKnownDataDef(). Sound follows the same
    // pattern with three keys, and timecode with five.
    const QStringList pictureDef {"isPictureDataDef", "isKnownDataDef"};
    QTest::newRow("picture track") << Key::pictureEssenceTrack() << pictureDef;
    QTest::newRow("legacy picture track") << Key::legacyPictureEssenceTrack() << pictureDef;
    QTest::newRow("another picture track") << Key::anotherPictureEssenceTrack() << pictureDef;
    const QStringList soundDef {"isSoundDataDef", "isKnownDataDef"};
    QTest::newRow("sound track") << Key::soundEssenceTrack() << soundDef;
    QTest::newRow("legacy sound track") << Key::legacySoundEssenceTrack() << soundDef;
    QTest::newRow("another sound track") << Key::anotherSoundEssenceTrack() << soundDef;
    const QStringList timecodeDef {"isTimecodeDataDef", "isKnownDataDef"};
    QTest::newRow("12M inactive") << Key::timecodeTrack12mInactive() << timecodeDef;
    QTest::newRow("12M active") << Key::timecodeTrack12mActive() << timecodeDef;
    QTest::newRow("309M") << Key::timecodeTrack309m() << timecodeDef;
    QTest::newRow("legacy timecode") << Key::legacyTimecodeTrack() << timecodeDef;
    QTest::newRow("another timecode") << Key::anotherTimecodeTrack() << timecodeDef;
    // Known as a data definition, but neither picture, sound nor timecode. The data track in the
    // next row is treated alike; isDataEssence() doesn't hold for it, because that predicate
    // concerns essence elements and not tracks.
    QTest::newRow("descriptive metadata track") << Key::descriptiveMetadataTrack() << QStringList {"isKnownDataDef"};
    QTest::newRow("data track") << Key::dataEssenceTrack() << QStringList {"isKnownDataDef"};
    // The specific partition predicates imply isPartition(), which is why header, body and footer
    // rows always list two names.
    QTest::newRow("closed complete header") << Key::closedCompleteHeader() << QStringList {"isHeader", "isPartition"};
    QTest::newRow("open incomplete header") << Key::openIncompleteHeader() << QStringList {"isHeader", "isPartition"};
    // From here to the prefix row, the closed complete header 060e2b34020501010d01020101020400 is
    // changed in one byte at a time. This row has 02 in byte 8, so a partition of another version
    // isn't recognised.
    QTest::newRow("header, version byte 02") << keyOf("060e2b34020501020d01020101020400") << QStringList();
    // Byte 15 holds the status, and the partition factories use 01 to 04. This row tests the value
    // just above that range and the next one the value just below it.
    QTest::newRow("header, status 05") << keyOf("060e2b34020501010d01020101020500") << QStringList();
    QTest::newRow("header, status 00") << keyOf("060e2b34020501010d01020101020000") << QStringList();
    QTest::newRow("header, byte 16 is 01") << keyOf("060e2b34020501010d01020101020401") << QStringList();
    QTest::newRow("header, byte 13 is 02") << keyOf("060e2b34020501010d01020102020400") << QStringList();
    // The change takes away the header property, and because bytes 5 and 6 now read 0253, the key
    // becomes a local set instead.
    QTest::newRow("header, byte 6 is 53") << keyOf("060e2b34025301010d01020101020400") << QStringList {"isLocalSet"};
    // The remaining 12 bytes are those of a header. Predicates must check the prefix as well, or
    // foreign data could pass as a partition.
    QTest::newRow("header, prefix byte 4 is 35") << keyOf("060e2b35020501010d01020101020400") << QStringList();
    // The arguments 3 and 2 become bytes 14 and 15, the key of closedIncompleteBody().
    QTest::newRow("body") << Key::partition(3, 2) << QStringList {"isBody", "isPartition"};
    QTest::newRow("open footer") << Key::partition(4, 1) << QStringList {"isFooter", "isPartition"};
    QTest::newRow("closed complete footer") << Key::closedCompleteFooter() << QStringList {"isFooter", "isPartition"};
    // It shares its first 13 bytes with the partitions, but byte 14 is 11, outside the 02 to 04
    // used for header, body and footer.
    QTest::newRow("random index pack") << Key::randomIndexPack() << QStringList();
    QTest::newRow("index table segment") << Key::indexTableSegment() << QStringList {"isLocalSet"};
    QTest::newRow("fill") << Key::klvFill() << QStringList();
    // All the predicates can be called on a null key, which has no bytes to look at, and each has
    // to answer false.
    QTest::newRow("null") << Key() << QStringList();
}

// One comparison covers all 18 predicates for the key, including those that must not hold.
void TestMxfKeys::predicates()
{
    QFETCH(Key, key);
    QFETCH(QStringList, holds);
    QCOMPARE(predicatesOf(key), holds);
}

// Covers the forms meant for reading and logging. A null key gives an empty text, not a row of
// zeros.
void TestMxfKeys::textForms()
{
    QCOMPARE(Key::primer().toHexString(), QStringLiteral("060e2b34020501010d01020101050100"));
    QCOMPARE(Key().toHexString(), QString());
    QCOMPARE(Key::keyPrefix(), hex("060e2b34"));
    // Debug output puts the hex text and the name in quotes, and QDebug adds a blank after each
    // item, hence the blank at the end of the expected string.
    QCOMPARE(debugText(Key::primer()), QStringLiteral("\"060e2b34020501010d01020101050100\" \"primer\" "));
    // A key without a registered name still prints its bytes, so it can be identified in a log.
    QCOMPARE(
        debugText(Key::essenceDescription()), QStringLiteral("\"060e2b34025301010d01010101013200\" \"[unknown]\" "));
}

// Takes the five valid values and their nearest neighbours outside the range, 5 and -1. The text
// column is a QString although the rows stream plain literals, because Qt Test converts them.
void TestMxfKeys::frameLayoutFromInt_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warns");
    QTest::newRow("0") << 0 << 0 << "full frame" << false;
    QTest::newRow("1") << 1 << 1 << "separate fields" << false;
    QTest::newRow("2") << 2 << 2 << "single field" << false;
    QTest::newRow("3") << 3 << 3 << "mixed fields" << false;
    QTest::newRow("4") << 4 << 4 << "segmented frame" << false;
    // An out-of-range value falls back to 0, full frame, and is reported. The layout alone doesn't
    // tell this result from a genuine 0; the warning does.
    QTest::newRow("5") << 5 << 0 << "full frame" << true;
    QTest::newRow("-1") << -1 << 0 << "full frame" << true;
}

// Checks that reading a layout from an integer never leaves a value outside 0 to 4 for these
// inputs.
void TestMxfKeys::frameLayoutFromInt()
{
    QFETCH(int, value);
    QFETCH(int, layout);
    QFETCH(QString, text);
    QFETCH(bool, warns);
    MessageCapture capture;
    const FrameLayout made = FrameLayout::fromInt(value);
    QCOMPARE(made.asInt(), layout);
    QCOMPARE(made.debugString(), text);
    // The warning quotes the value that was passed in, not the one that replaced it: an input of 5
    // ends in "out of range: 5" while asInt() returns 0.
    QCOMPARE(capture.warnings(),
        warns ? QStringList {QStringLiteral("Mxf::FrameLayout value out of range: %1").arg(value)} : QStringList());
}

// Covers the default value, the named factories and what happens when a layout is constructed
// directly from an integer.
void TestMxfKeys::frameLayoutTexts()
{
    // A default-constructed layout equals the fallback that fromInt() uses for bad input.
    QCOMPARE(FrameLayout(), FrameLayout::fullFrame());
    QCOMPARE(FrameLayout().debugString(), QStringLiteral("full frame"));
    QVERIFY(FrameLayout::separateFields() != FrameLayout::singleField());
    QCOMPARE(FrameLayout::mixedFields().asInt(), 3);
    QCOMPARE(FrameLayout::segmentedFrame().asInt(), 4);
    // Created after the checks above, so it holds just the messages caused by the next comparison.
    MessageCapture capture;
    // The constructor, unlike fromInt(), doesn't replace 9 by full frame, so the text becomes
    // "unknown" and a different warning appears. Values that come from a file or another outside
    // source should therefore go through fromInt() if the fallback is wanted.
    QCOMPARE(FrameLayout(9).debugString(), QStringLiteral("unknown"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("FrameLayout: bad val")});
    QCOMPARE(debugText(FrameLayout::singleField()), QStringLiteral("\"single field\" "));
}

// Generates main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header; without it, the meta-object code would be undefined at link time.
QTEST_GUILESS_MAIN(TestMxfKeys)
#include "tst_keys.moc"
