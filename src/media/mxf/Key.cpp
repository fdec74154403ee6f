/*
 * Builds the well-known 16-byte MXF keys, classifies keys by their bytes and gives them readable
 * names. Macros turn byte strings into factories that each keep one static key. The classifying
 * methods either compare with those factories or test single bytes through byte(), which counts
 * from 1. Names come from a map that is built on the first lookup out of this file's table and the
 * essence coding names, and is not changed afterwards.
 */
#include "media/mxf/Key.h"

#include "media/mxf/EncodingKeys.h"

#include "LibraryLogging.h"

#include <QList>

#include <cstring>

namespace Mxf {

namespace {

// The literals here end in an extra zero byte and may hold zeros inside, so each use passes an
// explicit length and none relies on the terminator.
const char smpteprefix[] = "\x06\x0e\x2b\x34";
// Shared by the aafObjectModelRoot() factory and looksLikeKey(), so that the scan and the key
// cannot drift apart. The same goes for the next array and aafObjectDirectory().
const char objectModelRootBytes[] = "\x80\x53\x08\x00\x36\x21\x08\x04\xb3\xb3\x98\xa5\x1c\x90\x11\xd4";
const char objectDirectoryBytes[] = "\x96\x13\xb3\x8a\x87\x34\x87\x46\xf1\x02\x96\xf0\x56\xe0\x4d\x2a";

// Factories give one shared copy of their bytes: keys are compared at every KLV step.
#define MXF_KEY12(name, twelve)                                                                                        \
    Key Key::name()                                                                                                    \
    {                                                                                                                  \
        static const Key key = fromTwelveChars(twelve);                                                                \
        return key;                                                                                                    \
    }
// For keys that do not start with the four prefix bytes and so must be spelled out in full.
#define MXF_KEY16(name, sixteen)                                                                                       \
    Key Key::name()                                                                                                    \
    {                                                                                                                  \
        static const Key key = fromSixteenChars(sixteen);                                                              \
        return key;                                                                                                    \
    }
// For keys that differ only in their kind and status bytes; partition() supplies the rest.
#define MXF_PARTITION(name, kind, status)                                                                              \
    Key Key::name()                                                                                                    \
    {                                                                                                                  \
        static const Key key = partition(kind, status);                                                                \
        return key;                                                                                                    \
    }

// Names for the keys made in this file. A key that neither this table nor essenceCodingNames()
// lists is reported as "[unknown]", so a new factory needs a row in one of them to show up by
// name.
QList<KeyName> keyNameTable()
{
    return {
        {Key::openIncompleteHeader(), QStringLiteral("open incomplete header")},
        {Key::closedIncompleteHeader(), QStringLiteral("closed incomplete header")},
        {Key::openCompleteHeader(), QStringLiteral("open complete header")},
        {Key::closedCompleteHeader(), QStringLiteral("closed complete header")},
        {Key::openIncompleteBody(), QStringLiteral("open incomplete body")},
        {Key::closedIncompleteBody(), QStringLiteral("closed incomplete body")},
        {Key::openCompleteBody(), QStringLiteral("open complete body")},
        {Key::closedCompleteBody(), QStringLiteral("closed complete body")},
        {Key::openIncompleteFooter(), QStringLiteral("open incomplete footer")},
        {Key::closedIncompleteFooter(), QStringLiteral("closed incomplete footer")},
        {Key::openCompleteFooter(), QStringLiteral("open complete footer")},
        {Key::closedCompleteFooter(), QStringLiteral("closed complete footer")},
        {Key::primer(), QStringLiteral("primer")},
        {Key::randomIndexPack(), QStringLiteral("randomIndexPack")},
        {Key::preface(), QStringLiteral("preface")},
        {Key::identification(), QStringLiteral("identification")},
        {Key::contentStorage(), QStringLiteral("contentStorage")},
        {Key::essenceContainerData(), QStringLiteral("essenceContainerData")},
        {Key::materialPackage(), QStringLiteral("materialPackage")},
        {Key::sourcePackage(), QStringLiteral("sourcePackage")},
        {Key::track(), QStringLiteral("track")},
        {Key::sequence(), QStringLiteral("sequence")},
        {Key::timecodeComponent(), QStringLiteral("timecodeComponent")},
        {Key::sourceClip(), QStringLiteral("sourceClip")},
        {Key::multipleDescriptor(), QStringLiteral("multipleDescriptor")},
        {Key::cdciEssenceDescriptor(), QStringLiteral("cdciEssenceDescriptor")},
        {Key::rgbaVideoDescriptor(), QStringLiteral("rgbaVideoDescriptor")},
        {Key::mpeg2VideoDescriptor(), QStringLiteral("mpeg2VideoDescriptor")},
        {Key::genericAudioDescriptor(), QStringLiteral("genericAudioDescriptor")},
        {Key::aes3AudioDescriptor(), QStringLiteral("aes3AudioDescriptor")},
        {Key::waveAudioDescriptor(), QStringLiteral("waveAudioDescriptor")},
        {Key::ancDataDescriptor(), QStringLiteral("ancDataDescriptor")},
        {Key::indexTableSegment(), QStringLiteral("indexTableSegment")},
        {Key::arriVideoDescriptor(), QStringLiteral("arriVideoDescriptor")},
        {Key::arriColorProcessingMetadataLocalSet(), QStringLiteral("arriColorProcessingMetadataLocalSet")},
        {Key::klvFill(), QStringLiteral("klvFill")},
        {Key::qormEssenceDictionary(), QStringLiteral("qormEssenceDictionary")},
        {Key::anotherQormEssenceDictionary(), QStringLiteral("anotherQormEssenceDictionary")},
        {Key::avidOrP2VideoEssenceDictionary(), QStringLiteral("avidOrP2VideoEssenceDictionary")},
        {Key::p2AudioEssenceDictionary(), QStringLiteral("p2AudioEssenceDictionary")},
        {Key::avidAudioEssenceDictionary(), QStringLiteral("avidAudioEssenceDictionary")},
        {Key::xdcamHdVideoEssenceDictionary(), QStringLiteral("xdcamHdVideoEssenceDictionary")},
        {Key::xdcamVideoEssenceDictionary(), QStringLiteral("xdcamVideoEssenceDictionary")},
        {Key::xdcamImxVideoEssenceDictionary(), QStringLiteral("xdcamImxVideoEssenceDictionary")},
        {Key::timecodeTrack12mInactive(), QStringLiteral("timecodeTrack12mInactive")},
        {Key::timecodeTrack12mActive(), QStringLiteral("timecodeTrack12mActive")},
        {Key::timecodeTrack309m(), QStringLiteral("timecodeTrack309m")},
        {Key::descriptiveMetadataTrack(), QStringLiteral("descriptiveMetadataTrack")},
        {Key::pictureEssenceTrack(), QStringLiteral("pictureEssenceTrack")},
        {Key::soundEssenceTrack(), QStringLiteral("soundEssenceTrack")},
        {Key::dataEssenceTrack(), QStringLiteral("dataEssenceTrack")},
        {Key::legacyPictureEssenceTrack(), QStringLiteral("legacyPictureEssenceTrack")},
        {Key::legacySoundEssenceTrack(), QStringLiteral("legacySoundEssenceTrack")},
        {Key::legacyTimecodeTrack(), QStringLiteral("legacyTimecodeTrack")},
        {Key::anotherPictureEssenceTrack(), QStringLiteral("anotherPictureEssenceTrack")},
        {Key::anotherSoundEssenceTrack(), QStringLiteral("anotherSoundEssenceTrack")},
        {Key::anotherTimecodeTrack(), QStringLiteral("anotherTimecodeTrack")},
        {Key::aafObjectModelRoot(), QStringLiteral("aafObjectModelRoot")},
        {Key::aafObjectDirectory(), QStringLiteral("aafObjectDirectory")},
        {Key::avidResolutionId(), QStringLiteral("avidResolutionId")},
        {Key::aafImageSize(), QStringLiteral("aafImageSize")},
        {Key::aafFrameSampleSize(), QStringLiteral("aafFrameSampleSize")},
    };
}

// Built on first use instead of at program start, so it does not depend on the order in which
// static objects of different source files are initialised. The language makes that first
// initialisation run once, even with several threads.
const QMap<Key, QString> &registry()
{
    static const QMap<Key, QString> names = KeyName::buildRegistry();
    return names;
}

} // namespace

// Both name tables; a key named twice keeps its first name.
QMap<Key, QString> KeyName::buildRegistry()
{
    QMap<Key, QString> map;
    // The order decides which name wins: a key in both tables keeps the one from keyNameTable().
    for (const QList<KeyName> &table : {keyNameTable(), essenceCodingNames()}) {
        for (const KeyName &entry : table) {
            // Checked before inserting, since QMap::insert() would replace the earlier name.
            const auto existing = map.constFind(entry.key());
            if (existing != map.constEnd()) {
                // Logs the hex string and not the key itself. Streaming a Key asks for its name
                // through registry(), whose static map is still being initialised at this point,
                // and entering that initialisation again is undefined behaviour.
                qCWarning(lcLibrary) << "Mxf::KeyName duplicate" << entry.key().toHexString() << existing.value()
                                     << entry.name();
                continue;
            }
            map.insert(entry.key(), entry.name());
        }
    }
    return map;
}

// For bytes whose length is not known beforehand: a wrong length is logged and gives a default
// key, so the caller has to be ready for one.
Key Key::fromSixteenByteArray(const QByteArray &bytes)
{
    if (bytes.size() != 16) {
        qCWarning(lcLibrary) << "Mxf::Key::fromSixteenByteArray: not 16 bytes";
        return Key();
    }
    return Key(bytes);
}

// The pointer must lead to at least 16 readable bytes. The length is passed because keys contain
// zeros: objectModelRootBytes, read as a C string, would end after three bytes.
Key Key::fromSixteenChars(const char *bytes)
{
    return Key(QByteArray(bytes, 16));
}

// Puts the 4 prefix bytes before the 12 given ones, which makes 16. Byte 5 of the finished key is
// therefore the first byte of the argument.
Key Key::fromTwelveChars(const char *bytes)
{
    return Key(keyPrefix() + QByteArray(bytes, 12));
}

QByteArray Key::keyPrefix()
{
    // The length of 4 keeps the literal's terminating zero out of the prefix; with it,
    // fromTwelveChars() would build 17 bytes.
    return QByteArray(smpteprefix, 4);
}

// Makes a key of the partition family. The kind lands in byte 14 and the status in byte 15, the
// same places isPartitionOfKind() reads, so the two must be changed together.
Key Key::partition(unsigned char kind, unsigned char status)
{
    // Exactly 12 bytes with no terminator, which is what fromTwelveChars() reads. The first
    // element becomes byte 5 of the key, so the tenth, the kind, becomes byte 14.
    const char tail[]
        = {'\x02', '\x05', '\x01', '\x01', '\x0d', '\x01', '\x02', '\x01', '\x01', char(kind), char(status), '\x00'};
    return fromTwelveChars(tail);
}

// Kinds 2, 3 and 4 are header, body and footer; statuses 1 to 4 run open incomplete, closed
// incomplete, open complete, closed complete. So openCompleteBody is kind 3, status 3. The primer
// and the random index pack share the byte pattern but have kinds of their own.
MXF_PARTITION(openIncompleteHeader, 2, 1)
MXF_PARTITION(closedIncompleteHeader, 2, 2)
MXF_PARTITION(openCompleteHeader, 2, 3)
MXF_PARTITION(closedCompleteHeader, 2, 4)
MXF_PARTITION(openIncompleteBody, 3, 1)
MXF_PARTITION(closedIncompleteBody, 3, 2)
MXF_PARTITION(openCompleteBody, 3, 3)
MXF_PARTITION(closedCompleteBody, 3, 4)
MXF_PARTITION(openIncompleteFooter, 4, 1)
MXF_PARTITION(closedIncompleteFooter, 4, 2)
MXF_PARTITION(openCompleteFooter, 4, 3)
MXF_PARTITION(closedCompleteFooter, 4, 4)
MXF_PARTITION(primer, 5, 1)
MXF_PARTITION(randomIndexPack, 0x11, 1)

MXF_KEY12(preface, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x2f\x00")
MXF_KEY12(identification, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x30\x00")
MXF_KEY12(contentStorage, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x18\x00")
MXF_KEY12(essenceContainerData, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x23\x00")
MXF_KEY12(materialPackage, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x36\x00")
MXF_KEY12(sourcePackage, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x37\x00")
MXF_KEY12(track, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x3b\x00")
MXF_KEY12(sequence, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x0f\x00")
MXF_KEY12(timecodeComponent, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x14\x00")
MXF_KEY12(sourceClip, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x11\x00")
MXF_KEY12(essenceDescription, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x32\x00")
MXF_KEY12(importCategory, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x3f\x00")
MXF_KEY12(multipleDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x44\x00")
MXF_KEY12(cdciEssenceDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x28\x00")
MXF_KEY12(rgbaVideoDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x29\x00")
MXF_KEY12(mpeg2VideoDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x51\x00")
MXF_KEY12(genericAudioDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x42\x00")
MXF_KEY12(aes3AudioDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x47\x00")
MXF_KEY12(waveAudioDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x48\x00")
MXF_KEY12(ancDataDescriptor, "\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x5c\x00")

MXF_KEY12(indexTableSegment, "\x02\x53\x01\x01\x0d\x01\x02\x01\x01\x10\x01\x00")
MXF_KEY12(arriVideoDescriptor, "\x02\x53\x01\x0d\x0f\x01\x01\x01\x01\x01\x01\x00")
MXF_KEY12(arriColorProcessingMetadataLocalSet, "\x02\x13\x01\x0d\x0f\x01\x04\x02\x01\x01\x01\x00")
MXF_KEY12(klvFill, "\x01\x01\x01\x01\x03\x01\x02\x10\x01\x00\x00\x00")

MXF_KEY12(qormEssenceDictionary, "\x01\x02\x01\x01\x0e\x04\x03\x01\x15\x01\x01\x01")
MXF_KEY12(anotherQormEssenceDictionary, "\x01\x02\x01\x01\x0e\x04\x03\x01\x18\x01\x02\x01")
MXF_KEY12(avidOrP2VideoEssenceDictionary, "\x01\x02\x01\x01\x0d\x01\x03\x01\x18\x01\x02\x01")
MXF_KEY12(p2AudioEssenceDictionary, "\x01\x02\x01\x01\x0d\x01\x03\x01\x16\x01\x04\x01")
MXF_KEY12(avidAudioEssenceDictionary, "\x01\x02\x01\x01\x0d\x01\x03\x01\x16\x01\x02\x01")
MXF_KEY12(xdcamHdVideoEssenceDictionary, "\x01\x02\x01\x01\x0d\x01\x03\x01\x15\x01\x05\x00")
MXF_KEY12(xdcamVideoEssenceDictionary, "\x01\x02\x01\x01\x0d\x01\x03\x01\x18\x01\x01\x00")
MXF_KEY12(xdcamImxVideoEssenceDictionary, "\x01\x02\x01\x01\x0d\x01\x03\x01\x05\x01\x01\x00")

MXF_KEY12(timecodeTrack12mInactive, "\x04\x01\x01\x01\x01\x03\x02\x01\x01\x00\x00\x00")
MXF_KEY12(timecodeTrack12mActive, "\x04\x01\x01\x01\x01\x03\x02\x01\x02\x00\x00\x00")
MXF_KEY12(timecodeTrack309m, "\x04\x01\x01\x01\x01\x03\x02\x01\x03\x00\x00\x00")
MXF_KEY12(descriptiveMetadataTrack, "\x04\x01\x01\x01\x01\x03\x02\x01\x10\x00\x00\x00")
MXF_KEY12(pictureEssenceTrack, "\x04\x01\x01\x01\x01\x03\x02\x02\x01\x00\x00\x00")
MXF_KEY12(soundEssenceTrack, "\x04\x01\x01\x01\x01\x03\x02\x02\x02\x00\x00\x00")
MXF_KEY12(dataEssenceTrack, "\x04\x01\x01\x01\x01\x03\x02\x02\x03\x00\x00\x00")

MXF_KEY16(legacyPictureEssenceTrack, "\x80\x7d\x00\x60\x08\x14\x3e\x6f\x6f\x3c\x8c\xe1\x6c\xef\x11\xd2")
MXF_KEY16(legacySoundEssenceTrack, "\x80\x7d\x00\x60\x08\x14\x3e\x6f\x78\xe1\xeb\xe1\x6c\xef\x11\xd2")
MXF_KEY16(legacyTimecodeTrack, "\x80\x7f\x00\x60\x08\x14\x3e\x6f\x7f\x27\x5e\x81\x77\xe5\x11\xd2")
MXF_KEY16(anotherPictureEssenceTrack, "\x67\x60\xf5\x56\x04\x48\x11\xdf\x8a\x74\xb3\x1b\x54\xdc\x48\x61")
MXF_KEY16(anotherSoundEssenceTrack, "\x67\x60\xf6\x1e\x04\x48\x11\xdf\x8a\x74\x83\xc3\x82\xe7\xda\x40")
MXF_KEY16(anotherTimecodeTrack, "\x67\x60\xf9\x34\x04\x48\x11\xdf\x8a\x74\x16\x40\x81\xc2\x31\x64")
MXF_KEY16(aafObjectModelRoot, objectModelRootBytes)
MXF_KEY16(aafObjectDirectory, objectDirectoryBytes)
MXF_KEY16(avidResolutionId, "\xa0\x24\x00\x60\x94\xeb\x75\xcb\xce\x2a\xca\x4d\x51\xab\x11\xd3")
MXF_KEY16(aafImageSize, "\xa0\x24\x00\x60\x94\xeb\x75\xcb\xce\x2a\xca\x4f\x51\xab\x11\xd3")
MXF_KEY16(aafFrameSampleSize, "\xa0\x24\x00\x60\x94\xeb\x75\xcb\xce\x2a\xca\x50\x51\xab\x11\xd3")
MXF_KEY16(invalid, "\xaa\xbb\xcc\xdd\x94\xeb\x75\xcb\xce\x2a\xca\x4f\x51\xab\x11\xd3")

bool Key::operator<(const Key &other) const
{
    // QByteArray compares as unsigned bytes, a prefix first.
    return m_bytes < other.m_bytes;
}

// Compares everything except byte 8, where a SMPTE label carries its version. Keys starting 06 0e
// 2b 34 01 01 01 01 and 06 0e 2b 34 01 01 01 02 match if their last eight bytes agree, while
// operator< still tells them apart.
bool Key::matchesWithoutVersion(const Key &other) const
{
    // The comparisons below read up to byte 16 of both keys, so a key of another length must be
    // turned away first. Both are logged for debugging.
    if (m_bytes.size() != 16 || other.m_bytes.size() != 16) {
        qCDebug(lcLibrary) << other.m_bytes;
        qCDebug(lcLibrary) << *this;
        return false;
    }
    // Offsets 0 to 6, then 8 to 15; offset 7 is the version byte left out.
    return std::memcmp(m_bytes.constData(), other.m_bytes.constData(), 7) == 0
        && std::memcmp(m_bytes.constData() + 8, other.m_bytes.constData() + 8, 8) == 0;
}

// Checks the length first, because the pointer overload cannot and may read all 16 bytes.
bool Key::looksLikeKey(const QByteArray &bytes)
{
    return bytes.size() == 16 && looksLikeKey(bytes.constData());
}

// A quick filter for scanning, not proof of a known key. The caller guarantees 16 readable bytes.
// Keys with other first bytes are not recognised even if a factory here makes them:
// anotherPictureEssenceTrack() starts with 0x67 and gives false.
bool Key::looksLikeKey(const char *sixteenBytes)
{
    // Scans test every position of megabytes: look at the first byte before comparing.
    switch (static_cast<unsigned char>(sixteenBytes[0])) {
    // Four matching bytes are enough here, so any label with the SMPTE prefix passes, registered
    // or not.
    case 0x06:
        return std::memcmp(sixteenBytes, smpteprefix, 4) == 0;
    // The cast in the switch matters for this case and the next: where char is signed, the byte
    // 0x80 would arrive as -128 and match neither. All 16 bytes are compared, so
    // legacyPictureEssenceTrack(), which also starts with 0x80, gives false.
    case 0x80:
        return std::memcmp(sixteenBytes, objectModelRootBytes, 16) == 0;
    case 0x96:
        return std::memcmp(sixteenBytes, objectDirectoryBytes, 16) == 0;
    default:
        return false;
    }
}

// Two lower-case digits per byte without separators, so 32 characters for a full key.
QString Key::toHexString() const
{
    return QString::fromLatin1(m_bytes.toHex());
}

QString Key::name() const
{
    return KeyName::nameOfKey(*this);
}

// Takes positions 1 to 16, so byte(13) reads offset 12. A key that is not 16 bytes long gives 0
// for every position, which lets the tests below turn it down without a length check of their own.
unsigned char Key::byte(int n) const
{
    return m_bytes.size() == 16 ? static_cast<unsigned char>(m_bytes.at(n - 1)) : 0;
}

// Both bytes must match. preface() has 0x02 and 0x53 there and passes;
// arriColorProcessingMetadataLocalSet() has 0x13 in byte 6 and does not.
bool Key::isLocalSet() const
{
    return byte(5) == 0x02 && byte(6) == 0x53;
}

namespace {

// Compares bytes 9 to 12 with a four-byte node. The length check comes first so that the
// comparison stays inside the array.
bool nodeIs(const QByteArray &bytes, const char *node)
{
    return bytes.size() == 16 && std::memcmp(bytes.constData() + 8, node, 4) == 0;
}

} // namespace

// Bytes 9 to 12 choose the family and byte 13 the item in it. The items 0x04 and 0x14 are absent
// from isEssenceDictionary(), so no key satisfies both tests.
bool Key::isSystemItemMetadata() const
{
    const unsigned char item = byte(13);
    return (item == 0x04 || item == 0x14)
        && (nodeIs(m_bytes, "\x0d\x01\x03\x01") || nodeIs(m_bytes, "\x0e\x04\x03\x01"));
}

// Byte 13 is tested before the nodes are compared. For xdcamHdVideoEssenceDictionary() it is 0x15
// and bytes 9 to 12 are 0d 01 03 01, so the answer is true. The picture, sound and data tests
// below split these eight items among them, so an item added here must also go into one of those.
bool Key::isEssenceDictionary() const
{
    switch (byte(13)) {
    case 0x01:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
        return nodeIs(m_bytes, "\x0d\x01\x03\x01") || nodeIs(m_bytes, "\x0e\x04\x03\x01")
            || nodeIs(m_bytes, "\x0f\x01\x03\x01");
    default:
        return false;
    }
}

// The essence test is needed as well, since byte 13 alone says nothing: in a key of another family
// the same value can occur with a different meaning.
bool Key::isPictureEssence() const
{
    const unsigned char item = byte(13);
    return isEssenceDictionary() && (item == 0x01 || item == 0x05 || item == 0x15 || item == 0x18);
}

// p2AudioEssenceDictionary() has 0x16 in byte 13 and passes; a picture key such as
// qormEssenceDictionary(), with 0x15, does not.
bool Key::isSoundEssence() const
{
    const unsigned char item = byte(13);
    return isEssenceDictionary() && (item == 0x06 || item == 0x16);
}

// Takes the two items that the picture and sound tests leave over, so an essence key is exactly
// one of the three.
bool Key::isDataEssence() const
{
    const unsigned char item = byte(13);
    return isEssenceDictionary() && (item == 0x07 || item == 0x17);
}

// A fixed list of descriptor keys: one not named here is not taken for video. multipleDescriptor()
// is in neither this list nor the audio and data ones, so callers have to handle it separately.
bool Key::isVideoDescriptor() const
{
    return *this == cdciEssenceDescriptor() || *this == mpeg2VideoDescriptor() || *this == rgbaVideoDescriptor()
        || *this == arriVideoDescriptor();
}

bool Key::isAudioDescriptor() const
{
    return *this == genericAudioDescriptor() || *this == waveAudioDescriptor() || *this == aes3AudioDescriptor();
}

bool Key::isDataDescriptor() const
{
    return *this == ancDataDescriptor();
}

bool Key::isPrimer() const
{
    return *this == primer();
}

// The same kind of track can be marked by a SMPTE label, a legacy key or a further 16-byte key,
// and all three count. The sound and timecode tests follow the same pattern.
bool Key::isPictureDataDef() const
{
    return *this == pictureEssenceTrack() || *this == legacyPictureEssenceTrack()
        || *this == anotherPictureEssenceTrack();
}

bool Key::isSoundDataDef() const
{
    return *this == soundEssenceTrack() || *this == legacySoundEssenceTrack() || *this == anotherSoundEssenceTrack();
}

// Three SMPTE labels count here, besides the legacy key and the further one.
bool Key::isTimecodeDataDef() const
{
    return *this == timecodeTrack12mInactive() || *this == timecodeTrack12mActive() || *this == timecodeTrack309m()
        || *this == legacyTimecodeTrack() || *this == anotherTimecodeTrack();
}

// Also takes in descriptive metadata and data essence tracks, which have no test of their own
// above. A data definition added to one of the three tests is known here without further change.
bool Key::isKnownDataDef() const
{
    return isPictureDataDef() || isSoundDataDef() || isTimecodeDataDef() || *this == descriptiveMetadataTrack()
        || *this == dataEssenceTrack();
}

// True for a partition key of the given kind with any of the four statuses. The static prefix is
// the first 13 bytes that partition() gives every kind, so it is built once from dummy arguments.
bool Key::isPartitionOfKind(unsigned char kind) const
{
    // Asked at every partition step: test the bytes in place instead of making a key to compare with.
    static const QByteArray packPrefix = partition(0, 0).toByteArray().left(13);
    // A key of the wrong length gives 0 here, which the lower bound on the status rejects.
    const unsigned char status = byte(15);
    // closedCompleteFooter() has 4 in byte 14, 4 in byte 15 and 0 in byte 16, so it passes for
    // kind 4 only. A status of 0 or 5 fails for every kind.
    return m_bytes.startsWith(packPrefix) && byte(14) == kind && status >= 1 && status <= 4 && byte(16) == 0;
}

bool Key::isHeader() const
{
    return isPartitionOfKind(2);
}

bool Key::isBody() const
{
    return isPartitionOfKind(3);
}

bool Key::isFooter() const
{
    return isPartitionOfKind(4);
}

// primer() and randomIndexPack() are made by partition() too, but their kinds 5 and 0x11 are not
// among the three tested, so they do not count as partitions.
bool Key::isPartition() const
{
    return isHeader() || isBody() || isFooter();
}

// Writes the hex digits and then the name, so a key without a registered name can still be
// identified in the log. It uses registry() and must not run while that map is being built.
QDebug operator<<(QDebug debug, const Key &key)
{
    debug << key.toHexString() << key.name();
    return debug;
}

// The lookup is exact, version byte included: a key that differs from a registered one only in
// byte 8 is unknown unless it is registered too. The result for an unlisted key is a placeholder
// and not an empty string.
QString KeyName::nameOfKey(const Key &key)
{
    return registry().value(key, QStringLiteral("[unknown]"));
}

// Returned by value: QMap shares its data until one side changes it, so the copy is cheap and a
// caller's changes do not reach the registry.
QMap<Key, QString> KeyName::registeredNames()
{
    return registry();
}

} // namespace Mxf
