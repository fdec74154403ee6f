/*
 * Checks how the metadata sets of an MXF file are read into packages, tracks, sequences, clips,
 * timecode components and essence descriptors, and who owns these objects once they are linked. A
 * data-driven row holds the raw tag entries of one local set; SetFile wraps them in a file in
 * memory, parses the set back and, on request, builds a primer for the dynamic tags. A test then
 * constructs the class from that set and compares its accessors, JSON map or debug text with the
 * row. Some tests also open a MessageCapture before parsing and compare the exact warnings. The
 * later tests build object trees with new, hand them to a sequence, track or package, and check
 * lookup order and transfer of ownership.
 */
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/Package.h"
#include "media/mxf/Primer.h"
#include "media/mxf/Sequence.h"
#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"
#include "media/mxf/Track.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "MxfTestSupport.h"

#include <QtTest>

#include <limits>
#include <memory>

using Mxf::Key;
using Mxf::LocalSet;
using Mxf::UMID;
using namespace MxfTest;

namespace {

// The value that the int accessors of the picture descriptor give for a number too large for an
// int.
const int intMax = std::numeric_limits<int>::max();

// The tags under which the primer of the fixtures files the three properties without a fixed tag.
const quint16 frameSampleSizeTag = 0x8001;
const quint16 imageSizeTag = 0x8002;
const quint16 resolutionIdTag = 0x8003;

QByteArray be16(quint16 value)
{
    // High byte first, so the tag 0x8001 becomes the bytes 80 01.
    return QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xFF));
}

QByteArray bytes(int count, char fill)
{
    return QByteArray(count, fill);
}

// Sixteen bytes counting up from the seed, so that a mixed-up id is easy to recognise: 0x10 gives
// 10 to 1f, 0x20 gives 20 to 2f. The bytes differ from one another, so no seed can yield the null
// uuid that marks an absent id.
QByteArray uuidBytes(char seed)
{
    QByteArray uuid;
    for (int i = 0; i < 16; ++i)
        uuid.append(char(seed + i));
    return uuid;
}

// The value expected from a reader that is given uuidBytes(seed). RFC 4122 order takes the bytes
// as they stand, with no swapping of the leading fields.
QUuid uuid(char seed)
{
    return QUuid::fromRfc4122(uuidBytes(seed));
}

// A whole UMID has 32 bytes: a fixed prefix of 16, then 16 that count up from the seed. Rows that
// need an incomplete one cut this with left().
QByteArray umidBytes(char seed)
{
    QByteArray umid = hex("060a2b340101010501010d2013000000");
    for (int i = 0; i < 16; ++i)
        umid.append(char(seed + i));
    return umid;
}

// Both labels are a full 16 bytes long; the rows about incomplete labels cut them to 15.
const QByteArray pictureDataDef = hex("060e2b34040101010103020201000000");
const QByteArray mpegCoding = hex("060e2b34040101030401020201040300");

// A file of one local set made of the entries, the set parsed from it, and the primer of the
// fixtures (or an empty one).
struct SetFile
{
    // The entries become the value of a single KLV packet, which is then found again as the first
    // one of the file, so the set goes through the real parsing path. Without withPrimer the
    // primer stays default-constructed, and properties filed under dynamic tags cannot be
    // resolved.
    explicit SetFile(const QByteArray &entries, bool withPrimer = false)
        : mxf(klv(setKey, entries, 4))
        , set(mxf.file.firstKeyValue().valueAsLocalSet())
    {
        if (withPrimer) {
            // A primer item is a 2-byte tag followed by the 16-byte key it stands for, which is
            // why the array below is declared as 3 items of 18 bytes. A tag missing here would
            // leave its property unread even though the set holds an entry for it.
            const QByteArray items = be16(frameSampleSizeTag) + Key::aafFrameSampleSize().toByteArray()
                + be16(imageSizeTag) + Key::aafImageSize().toByteArray() + be16(resolutionIdTag)
                + Key::avidResolutionId().toByteArray();
            // This file exists only inside the block, while the primer made from it is kept for as
            // long as the SetFile.
            MemoryFile primerFile(klv(Key::primer().toByteArray(), array(3, 18, items)));
            primer = Mxf::Primer::fromData(primerFile.file.firstKeyValue());
        }
    }
    // Must stay declared before set: members are initialised in declaration order, and the set is
    // parsed from this file in the initialiser list. The other way round, the parse would use a
    // file not yet constructed.
    MemoryFile mxf;
    LocalSet set;
    Mxf::Primer primer;
};

template<typename T>
QVariant maybe(const Maybe<T> &value)
{
    return value.isPresent() ? QVariant(value.value()) : QVariant();
}

// Every accessor of a picture descriptor by name; absent optional values are missing.
QVariantMap accessors(const Mxf::VideoEssenceDescriptor &d)
{
    // One map per descriptor lets a test compare all values at once, so a row that sets one
    // property also proves that the others kept their defaults. The encoding key is stored as hex
    // text, which is empty for a null key.
    QVariantMap map {{"duration", d.duration()}, {"sampleRateNumerator", d.sampleRateNumerator()},
        {"sampleRateDenominator", d.sampleRateDenominator()}, {"storedWidth", d.storedWidth()},
        {"storedHeight", d.storedHeight()}, {"resolutionId", d.resolutionId()},
        {"aspectRatioNumerator", d.aspectRatioNumerator()}, {"aspectRatioDenominator", d.aspectRatioDenominator()},
        {"avidFrameSize", d.avidFrameSize()}, {"avidStartInEssence", d.avidStartInEssence()},
        {"encodingKey", d.encodingKey().toByteArray().toHex()},
        // The image size has no accessor of its own.
        {"imageSize", d.toJSON().toMap().value("didImageSize")}};
    // The optional values get a key only when present. This keeps an absent value apart from a
    // present 0: a zero-length subsampling entry shows up as 0, a missing entry not at all.
    if (d.frameLayout().isPresent())
        map.insert("frameLayout", d.frameLayout().value().asInt());
    if (d.componentDepth().isPresent())
        map.insert("componentDepth", d.componentDepth().value());
    if (d.horizontalSubsampling().isPresent())
        map.insert("horizontalSubsampling", d.horizontalSubsampling().value());
    if (d.verticalSubsampling().isPresent())
        map.insert("verticalSubsampling", d.verticalSubsampling().value());
    return map;
}

QVariantMap audioAccessors(const Mxf::AudioEssenceDescriptor &d)
{
    return {{"quantizationBits", d.quantizationBits()}, {"channelCount", d.channelCount()},
        {"samplingRateNumerator", d.samplingRateNumerator()}, {"samplingRateDenominator", d.samplingRateDenominator()}};
}

// The defaults with the row's values laid over them.
QVariantMap over(QVariantMap defaults, const QVariantMap &values)
{
    // insert() replaces the value of a key that exists and adds one that does not, so a row can
    // change a default and also bring in optional keys that the defaults leave out. The defaults
    // are taken by value, so the caller's map is unchanged.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        defaults.insert(it.key(), it.value());
    return defaults;
}

// The map's entries as "key:type" pairs, for what JSON text cannot tell apart (1 and 1.0).
QStringList types(const QVariantMap &map)
{
    // QVariantMap iterates in key order, so the result comes out sorted and an expected list has
    // to be sorted as well. Only the top level is described: a nested map appears just as
    // "aspectRatio:QVariantMap", without the types of its entries.
    QStringList result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result << QStringLiteral("%1:%2").arg(it.key(), QString::fromLatin1(it.value().typeName()));
    return result;
}

// A full picture descriptor: every property the descriptor reads, as ffmpeg and Avid write them.
QByteArray fullPictureEntries()
{
    // The values fit together as a clip of 250 frames: the image size 155648000 is 250 times the
    // frame sample size 622592. Width and height entries repeat 1920 and 540 for the stored,
    // sampled and displayed areas, and the line map is an array of two 4-byte numbers, 21 and 584.
    // Three entries use the dynamic tags and can be read only through the primer.
    return entry(0x3002, be64(250)) + entry(0x3001, be32(30000) + be32(1001)) + entry(frameSampleSizeTag, be32(622592))
        + entry(0xFFF3, be32(4)) + entry(0x3203, be32(1920)) + entry(0x3202, be32(540)) + entry(0x3205, be32(1920))
        + entry(0x3204, be32(540)) + entry(0x3206, be32(0)) + entry(0x3207, be32(8)) + entry(0x3209, be32(1920))
        + entry(0x3208, be32(540)) + entry(0x320A, be32(0)) + entry(0x320B, be32(2))
        + entry(imageSizeTag, be64(155648000)) + entry(0x3304, be32(16)) + entry(0x3305, be32(235))
        + entry(0x3306, be32(225)) + entry(0x3301, be32(10)) + entry(0x3201, mpegCoding)
        + entry(resolutionIdTag, be32(1235)) + entry(0x320C, QByteArray(1, '\x01')) + entry(0x3302, be32(2))
        + entry(0x3308, be32(1)) + entry(0x320E, be32(16) + be32(9)) + entry(0x320D, array(2, 4, be32(21) + be32(584)));
}

QByteArray fullSoundEntries()
{
    // The rate 48000/1001 is chosen with a denominator other than 1, so that the quotient, about
    // 47.95, has to be written as a float. Several numbers are stored in one or two bytes rather
    // than four.
    return entry(0x3002, be64(120120)) + entry(0x3D01, be32(24)) + entry(0x3D07, be32(2))
        + entry(0x3D03, be32(48000) + be32(1001)) + entry(0x3D0A, be16(6)) + entry(0x3D02, hex("01"))
        + entry(0x3D04, hex("f4")) + entry(0x3D0C, hex("e8")) + entry(0x3D05, hex("ff")) + entry(0x3D09, be32(144000));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the suffix, which then runs once per row; the slots
// without such a partner run once.
class TestMxfMetadata : public QObject
{
    Q_OBJECT

private slots:
    void package_data();
    void package();
    void track_data();
    void track();
    void sequenceAndComponents_data();
    void sequenceAndComponents();
    void pictureDescriptor_data();
    void pictureDescriptor();
    void pictureDescriptorMap_data();
    void pictureDescriptorMap();
    void soundDescriptor_data();
    void soundDescriptor();
    void soundDescriptorMap_data();
    void soundDescriptorMap();
    void firstComponents_data();
    void firstComponents();
    void packageFirstComponents();
    void secondTimecodeComponent();
    void compact();
    void debugForms();
};

// Each row gives the entries of a package set and what the package should report for them. The
// null column is kept apart from the other values because a package can have a valid UMID and
// still lack a name, dates or track references.
void TestMxfMetadata::package_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QList<QUuid>>("trackRefs");

    // The last byte of a timestamp counts units of 4 milliseconds. In 07ea0c120e030519 the year is
    // 0x07ea = 2026, then come month 12, day 18 and the time 14:03:05, and the final 0x19 = 25
    // gives 25 * 4 = 100 ms.
    const QDateTime created(QDate(2026, 12, 18), QTime(14, 3, 5, 100), Qt::UTC);
    const QDateTime modified(QDate(2027, 1, 2), QTime(0, 0, 59), Qt::UTC);
    QTest::newRow("full") << entry(0x4401, umidBytes(0x40)) + entry(0x4402, hex("00560031"))
            + entry(0x4405, hex("07ea0c120e030519")) + entry(0x4404, hex("07eb010200003b00"))
            + entry(0x4403, array(2, 16, uuidBytes(0x10) + uuidBytes(0x20)))
                          << false << "V1" << created << modified << QList<QUuid> {uuid(0x10), uuid(0x20)};
    // With no UMID entry the package is null. The default-constructed QString and QDateTime values
    // stand for a null name and invalid dates.
    QTest::newRow("empty set") << QByteArray() << true << QString() << QDateTime() << QDateTime() << QList<QUuid>();
    // 31 bytes are not padded or partly accepted: the UMID counts as missing, and with it the
    // package is null.
    QTest::newRow("UMID one byte short") << entry(0x4401, umidBytes(0x40).left(31)) << true << QString() << QDateTime()
                                         << QDateTime() << QList<QUuid>();
    // A timestamp has to be exactly 8 bytes; the 7-byte and 9-byte ones both give an invalid date.
    // The reference array announces three items but carries only one, and the expected list is
    // empty: the one complete reference is not returned either. None of this makes the package
    // null, as its UMID is whole.
    QTest::newRow("timestamps of odd length, refs cut short")
        << entry(0x4401, umidBytes(0x40)) + entry(0x4405, hex("07ea0c120e0305"))
            + entry(0x4404, hex("07ea0c120e03051900")) + entry(0x4403, array(3, 16, uuidBytes(0x10)))
        << false << QString() << QDateTime() << QDateTime() << QList<QUuid>();
}

void TestMxfMetadata::package()
{
    QFETCH(QByteArray, entries);
    QFETCH(bool, null);
    QFETCH(QString, name);
    QFETCH(QDateTime, created);
    QFETCH(QDateTime, modified);
    QFETCH(QList<QUuid>, trackRefs);

    // The captured messages are not compared in this test, so a row with malformed entries says
    // nothing about the warnings it causes.
    MessageCapture capture;
    SetFile file(entries);
    Mxf::Package package(file.set);
    QCOMPARE(package.isNull(), null);
    // The UMID is compared only for a valid package; for a null one the row has no value to offer.
    if (!null)
        QCOMPARE(package.uid(), UMID(umidBytes(0x40)));
    QCOMPARE(package.name(), name);
    // QString treats a null and an empty string as equal, so the comparison above would accept
    // either. This one makes sure that a missing name stays null.
    QCOMPARE(package.name().isNull(), name.isNull());
    QCOMPARE(package.creationDate(), created);
    QCOMPARE(package.modifiedDate(), modified);
    QCOMPARE(package.trackRefs(), trackRefs);
    // The set only names its tracks by uuid. Parsing does not create Track objects, so the lists
    // stay empty until someone adds to them, even when trackRefs() has entries.
    QVERIFY(package.tracks().isEmpty());
    QVERIFY(package.videoDescriptors().isEmpty());
    QVERIFY(package.audioDescriptors().isEmpty());
    QCOMPARE(package.dataDescriptorsCount(), 0);
    QVERIFY(!package.firstSourceClip());
    QVERIFY(!package.firstTimecodeComponent());

    // Descriptors are owned (the sanitizer sees them freed with the package); data ones counted.
    SetFile empty(QByteArray {});
    package.addVideoDescriptor(new Mxf::VideoEssenceDescriptor(empty.primer, empty.set));
    package.addAudioDescriptor(new Mxf::AudioEssenceDescriptor(empty.primer, empty.set));
    package.addAudioDescriptor(new Mxf::AudioEssenceDescriptor(empty.primer, empty.set));
    package.addDataDescriptor();
    package.addDataDescriptor();
    // This part runs for the rows with a null package too, so adding descriptors does not depend
    // on the package having a UMID.
    QCOMPARE(package.videoDescriptors().size(), 1);
    QCOMPARE(package.audioDescriptors().size(), 2);
    QCOMPARE(package.dataDescriptorsCount(), 2);
}

// The uuid in the first expected column decides whether the track is null, so rows without a
// 0x3C0A entry expect a null track whose other fields are still read.
void TestMxfMetadata::track_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QUuid>("instanceUid");
    QTest::addColumn<quint32>("trackId");
    QTest::addColumn<quint32>("trackNumber");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("origin");
    QTest::addColumn<QUuid>("sequence");
    QTest::addColumn<QStringList>("warnings");

    // The origin is signed: the 8-byte entry for -2 has to come back as -2.
    QTest::newRow("full") << entry(0x3C0A, uuidBytes(1)) + entry(0x4801, be32(2)) + entry(0x4804, be32(0x15010500))
            + entry(0x4802, hex("00410031")) + entry(0x4B02, be64(quint64(-2))) + entry(0x4803, uuidBytes(0x30))
                          << uuid(1) << 2u << 0x15010500u << "A1" << qint64(-2) << uuid(0x30) << QStringList();
    QTest::newRow("empty set") << QByteArray() << QUuid() << 0u << 0u << QString() << qint64(0) << QUuid()
                               << QStringList();
    // Integers read at their own length; an unsigned 32-bit id keeps its top bit.
    QTest::newRow("short and wide integers") << entry(0x3C0A, uuidBytes(1)) + entry(0x4801, hex("ffffffff"))
            + entry(0x4804, hex("0102")) + entry(0x4B02, be32(0xFFFFFFFF)) + entry(0x4803, uuidBytes(0x30).left(15))
                                             << uuid(1) << 0xFFFFFFFFu << 0x0102u << QString() << qint64(0xFFFFFFFF)
                                             << QUuid() << QStringList {"Mxf::Parser: unexpected size of uuid value"};
    // Five bytes 00 00 00 00 07 give 7 and one warning. The set has no instance uid, yet the id is
    // still read from the null track.
    QTest::newRow("id longer than 4 bytes: its last four")
        << entry(0x4801, hex("0000000007")) << QUuid() << 7u << 0u << QString() << qint64(0) << QUuid()
        << QStringList {"int32FromSection - longer than 4 bytes"};
}

void TestMxfMetadata::track()
{
    QFETCH(QByteArray, entries);
    QFETCH(QUuid, instanceUid);
    QFETCH(QString, name);
    QFETCH(QStringList, warnings);

    // In place before the set is parsed and the track built, so that warnings from either step are
    // caught.
    MessageCapture capture;
    SetFile file(entries);
    const Mxf::Track track(file.set);
    // A track is null exactly when its instance uid is, so no separate column is needed.
    QCOMPARE(track.isNull(), instanceUid.isNull());
    QCOMPARE(track.instanceUid(), instanceUid);
    // QTEST compares with the column of the given name in the current row, which is why trackId,
    // trackNumber, origin and sequence are not fetched above. The accessor's type has to match the
    // type the column was declared with.
    QTEST(track.trackId(), "trackId");
    QTEST(track.trackNumber(), "trackNumber");
    QCOMPARE(track.trackName(), name);
    QCOMPARE(track.trackName().isNull(), name.isNull());
    QTEST(track.origin(), "origin");
    QTEST(track.trackSequence(), "sequence");
    // trackSequence() is just the reference read from the set. Sequences and clips have to be
    // added by hand, so all lookups on a fresh track come back empty or null.
    QVERIFY(track.sequences().isEmpty());
    QVERIFY(track.unsequencedSourceClips().isEmpty());
    QVERIFY(!track.firstSourceClip());
    QVERIFY(!track.firstTimecodeComponent());
    QVERIFY(track.sourceClips().isEmpty());
    // The whole list is compared, so rows with an empty list also prove that nothing was logged.
    QCOMPARE(capture.warnings(), warnings);
}

// Sequence, SourceClip and TimecodeComponent are built from the same entries, so each row carries
// three expected maps, one per class. A row lists only what differs from the defaults below.
void TestMxfMetadata::sequenceAndComponents_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QVariantMap>("sequence");
    QTest::addColumn<QVariantMap>("clip");
    QTest::addColumn<QVariantMap>("timecode");

    // The literal suffixes fix the type held by each variant: 0LL for the 64-bit positions and
    // durations, 0u for the track id.
    const QVariantMap noSequence {{"uid", QUuid()}, {"dataDef", QByteArray()}, {"duration", 0LL},
        {"components", QVariant::fromValue(QList<QUuid>())}};
    const QVariantMap noClip {{"uid", QUuid()}, {"dataDef", QByteArray()}, {"start", 0LL}, {"duration", 0LL},
        {"package", QByteArray()}, {"track", 0u}};
    const QVariantMap noTimecode {
        {"uid", QUuid()}, {"dataDef", QByteArray()}, {"duration", 0LL}, {"base", 0}, {"start", 0LL}, {"drop", false}};

    QTest::newRow("empty set") << QByteArray() << noSequence << noClip << noTimecode;
    // One set holding every tag: each class reads only its own.
    QTest::newRow("every tag") << entry(0x3C0A, uuidBytes(1)) + entry(0x0201, pictureDataDef)
            + entry(0x0202, be64(0x123456789LL)) + entry(0x1001, array(2, 16, uuidBytes(0x10) + uuidBytes(0x20)))
            + entry(0x1201, be64(quint64(-3))) + entry(0x1101, umidBytes(0x50)) + entry(0x1102, be32(3))
            + entry(0x1502, be16(30)) + entry(0x1501, be64(107892)) + entry(0x1503, hex("01"))
                               << over(noSequence,
                                      {{"uid", uuid(1)}, {"dataDef", pictureDataDef}, {"duration", 0x123456789LL},
                                          {"components", QVariant::fromValue(QList<QUuid> {uuid(0x10), uuid(0x20)})}})
                               << over(noClip,
                                      {{"uid", uuid(1)}, {"dataDef", pictureDataDef}, {"start", -3LL},
                                          {"duration", 0x123456789LL}, {"package", umidBytes(0x50)}, {"track", 3u}})
                               << over(noTimecode,
                                      {{"uid", uuid(1)}, {"dataDef", pictureDataDef}, {"duration", 0x123456789LL},
                                          {"base", 30}, {"start", 107892LL}, {"drop", true}});
    // A data definition that is no whole label is the null key; short integers read as they are.
    QTest::newRow("odd lengths") << entry(0x0201, pictureDataDef.left(15)) + entry(0x0202, hex("0100"))
            + entry(0x1201, hex("ff")) + entry(0x1102, hex("0203")) + entry(0x1502, hex("19"))
            + entry(0x1501, be32(90000)) + entry(0x1503, hex("00"))
                                 << over(noSequence, {{"duration", 256LL}})
                                 << over(noClip, {{"start", 255LL}, {"duration", 256LL}, {"track", 0x0203u}})
                                 << over(noTimecode, {{"duration", 256LL}, {"base", 25}, {"start", 90000LL}});
}

void TestMxfMetadata::sequenceAndComponents()
{
    QFETCH(QByteArray, entries);
    QFETCH(QVariantMap, sequence);
    QFETCH(QVariantMap, clip);
    QFETCH(QVariantMap, timecode);

    SetFile file(entries);
    const Mxf::Sequence s(file.set);
    // As with tracks, being null follows from the instance uid alone.
    QCOMPARE(s.isNull(), sequence["uid"].toUuid().isNull());
    const QVariantMap readSequence {{"uid", s.instanceUid()}, {"dataDef", s.dataDefinition().toByteArray()},
        {"duration", s.duration()}, {"components", QVariant::fromValue(s.componentsInSequence())}};
    // The list of ids is taken out of its variant and compared as a QList, so the result does not
    // rest on how QVariant compares a type it does not know. For the same reason the other entries
    // are compared one by one instead of as a whole map.
    QCOMPARE(readSequence["components"].value<QList<QUuid>>(), sequence["components"].value<QList<QUuid>>());
    QCOMPARE(readSequence.value("uid"), sequence.value("uid"));
    QCOMPARE(readSequence.value("dataDef"), sequence.value("dataDef"));
    QCOMPARE(readSequence.value("duration"), sequence.value("duration"));
    // componentsInSequence() holds only references; the linked clips and the timecode component
    // are separate and stay empty until they are added.
    QVERIFY(s.sourceClips().isEmpty());
    QVERIFY(!s.firstSourceClip());
    QVERIFY(!s.timecodeComponent());

    const Mxf::SourceClip c(file.set);
    QCOMPARE(c.isNull(), clip["uid"].toUuid().isNull());
    const QVariantMap readClip {{"uid", c.instanceUid()}, {"dataDef", c.dataDefinition().toByteArray()},
        {"start", c.startPosition()}, {"duration", c.duration()}, {"package", c.sourcePackageId().data()},
        {"track", c.sourceTrackId()}};
    // This map holds no list, so it can be compared in one step.
    QCOMPARE(readClip, clip);

    const Mxf::TimecodeComponent t(file.set);
    QCOMPARE(t.isNull(), timecode["uid"].toUuid().isNull());
    // The base is a 16-bit number and is cast to int to match the int in the expected map.
    const QVariantMap readTimecode {{"uid", t.instanceUid()}, {"dataDef", t.dataDefinition().toByteArray()},
        {"duration", t.duration()}, {"base", int(t.roundedTimecodeBase())}, {"start", t.startTimecode()},
        {"drop", t.isDropFrame()}};
    QCOMPARE(readTimecode, timecode);

    // A default-constructed component has to be usable without a set: it is null and its numbers
    // are zero, not undefined.
    const Mxf::TimecodeComponent none;
    QVERIFY(none.isNull());
    QCOMPARE(none.duration(), 0);
    QCOMPARE(none.startTimecode(), 0);
    QCOMPARE(none.roundedTimecodeBase(), quint16(0));
    QVERIFY(!none.isDropFrame());
    QVERIFY(none.dataDefinition().toByteArray().isEmpty());
}

// Rows list only the properties they expect to differ from the defaults in pictureDescriptor(),
// plus the optional ones they expect to be present.
void TestMxfMetadata::pictureDescriptor_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<bool>("withPrimer");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("empty set") << QByteArray() << true << QVariantMap() << QStringList();
    QTest::newRow("every property") << fullPictureEntries() << true
                                    << QVariantMap {{"duration", 250}, {"sampleRateNumerator", 30000},
                                           {"sampleRateDenominator", 1001}, {"storedWidth", 1920},
                                           {"storedHeight", 540}, {"resolutionId", 1235}, {"aspectRatioNumerator", 16},
                                           {"aspectRatioDenominator", 9}, {"avidFrameSize", 622592},
                                           {"avidStartInEssence", 4}, {"encodingKey", mpegCoding.toHex()},
                                           {"frameLayout", 1}, {"componentDepth", 10}, {"horizontalSubsampling", 2},
                                           {"verticalSubsampling", 1}, {"imageSize", 155648000}}
                                    << QStringList();
    // Without the primer the three properties filed under dynamic tags are not found.
    QTest::newRow("no primer") << fullPictureEntries() << false
                               << QVariantMap {{"duration", 250}, {"sampleRateNumerator", 30000},
                                      {"sampleRateDenominator", 1001}, {"storedWidth", 1920}, {"storedHeight", 540},
                                      {"aspectRatioNumerator", 16}, {"aspectRatioDenominator", 9},
                                      {"avidStartInEssence", 4}, {"encodingKey", mpegCoding.toHex()},
                                      {"frameLayout", 1}, {"componentDepth", 10}, {"horizontalSubsampling", 2},
                                      {"verticalSubsampling", 1}}
                               << QStringList();
    // A duration past 32 bits is clamped, not cut to its low half (which would give 5 frames).
    QTest::newRow("duration past 32 bits")
        << entry(0x3002, hex("0000000100000005")) << true << QVariantMap {{"duration", intMax}} << QStringList();
    // The low half of 0x180000000 is 0x80000000, so a plain cut would turn the positive size into
    // a negative int. Both sizes are held to the nearest end of the int range instead.
    QTest::newRow("sizes past 32 bits")
        << entry(frameSampleSizeTag, be64(0x180000000LL)) + entry(imageSizeTag, be64(quint64(-0x180000000LL))) << true
        << QVariantMap {{"avidFrameSize", intMax}, {"imageSize", std::numeric_limits<int>::min()}} << QStringList();
    // Four bytes are read as unsigned: ffffffff is 4294967295, which is then clamped to the
    // largest int rather than becoming -1.
    QTest::newRow("4-byte duration above the int range")
        << entry(0x3002, hex("ffffffff")) << true << QVariantMap {{"duration", intMax}} << QStringList();
    // The same bits over the full 8 bytes are a signed -1 and lie within the int range, so they
    // pass unchanged.
    QTest::newRow("negative duration") << entry(0x3002, be64(quint64(-1))) << true << QVariantMap {{"duration", -1}}
                                       << QStringList();
    // The two halves are signed 32-bit numbers, so a numerator of 0xFFFFFFFF reads as -1, unlike
    // the 4-byte duration above.
    QTest::newRow("rates split at the fourth byte")
        << entry(0x3001, be32(25) + be32(1)) + entry(0x320E, be32(0xFFFFFFFF) + be32(3)) << true
        << QVariantMap {{"sampleRateNumerator", 25}, {"sampleRateDenominator", 1}, {"aspectRatioNumerator", -1},
               {"aspectRatioDenominator", 3}}
        << QStringList();
    // Half a rate is not dropped: its four bytes go to the denominator, and the numerator stays 0.
    QTest::newRow("4-byte rate: all denominator")
        << entry(0x3001, be32(50)) << true << QVariantMap {{"sampleRateDenominator", 50}} << QStringList();
    // Short values are read silently at their own length. The 6-byte height keeps its last four
    // bytes, 00 00 02 40 = 576, and logs a warning.
    QTest::newRow("2-byte width, 6-byte height") << entry(0x3203, be16(720)) + entry(0x3202, hex("000000000240"))
                                                 << true << QVariantMap {{"storedWidth", 720}, {"storedHeight", 576}}
                                                 << QStringList {"int32FromSection - longer than 4 bytes"};
    // An unknown layout is reported as a present 0 with a warning, not as an absent value.
    QTest::newRow("frame layout out of range") << entry(0x320C, hex("07")) << true << QVariantMap {{"frameLayout", 0}}
                                               << QStringList {"Mxf::FrameLayout value out of range: 7"};
    // Presence depends on the entry being there, not on it having content.
    QTest::newRow("zero-length subsampling is present")
        << entry(0x3302, QByteArray()) + entry(0x3308, be32(2)) << true
        << QVariantMap {{"horizontalSubsampling", 0}, {"verticalSubsampling", 2}} << QStringList();
    // 15 of 16 bytes give the null key, so the row expects plain defaults, and no warning either.
    QTest::newRow("coding label one byte short")
        << entry(0x3201, mpegCoding.left(15)) << true << QVariantMap() << QStringList();
}

void TestMxfMetadata::pictureDescriptor()
{
    QFETCH(QByteArray, entries);
    QFETCH(bool, withPrimer);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, warnings);

    // These are the accessors that always have a value; the four optional ones are left out on
    // purpose, so an unexpected one makes the maps differ.
    const QVariantMap defaults {{"duration", 0}, {"sampleRateNumerator", 0}, {"sampleRateDenominator", 0},
        {"storedWidth", 0}, {"storedHeight", 0}, {"resolutionId", 0}, {"aspectRatioNumerator", 0},
        {"aspectRatioDenominator", 0}, {"avidFrameSize", 0}, {"avidStartInEssence", 0}, {"encodingKey", QByteArray()},
        {"imageSize", 0}};
    MessageCapture capture;
    SetFile file(entries, withPrimer);
    const Mxf::VideoEssenceDescriptor descriptor(file.primer, file.set);
    QCOMPARE(accessors(descriptor), over(defaults, expected));
    QCOMPARE(capture.warnings(), warnings);
}

// The types column pins the exact set of keys and the type behind each, which the golden JSON
// cannot show.
void TestMxfMetadata::pictureDescriptorMap_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QStringList>("types");

    // These keys are written even for an empty set. componentWidth is among them, although the
    // accessor componentDepth() reports an absent value in that case.
    const QStringList always {"aspectRatio:QVariantMap", "blackRefLevel:int", "colorRange:int", "componentWidth:int",
        "didImageSize:int", "didResolutionID:int", "displayHeight:int", "displayWidth:int", "displayXOffset:int",
        "displayYOffset:int", "frameSampleSize:int", "length:int", "offsetToRLEFrameIndexes:int", "sampledHeight:int",
        "sampledWidth:int", "sampledXOffset:int", "sampledYOffset:int", "storedHeight:int", "storedWidth:int",
        "whiteRefLevel:int"};
    QStringList sortedAlways = always;
    sortedAlways.sort();
    // These five keys are written only when their property can be given, and appending them breaks
    // the alphabetical order, so the list has to be sorted again before it can match the output of
    // types().
    QStringList full = always;
    full << "editRate:float"
         << "frameLayout:int"
         << "horizontalSubsampling:int"
         << "verticalSubsampling:int"
         << "videoLineMap:QVariantList";
    full.sort();

    QTest::newRow("every property") << fullPictureEntries() << "picture-full.json" << full;
    QTest::newRow("empty set") << QByteArray() << "picture-empty.json" << sortedAlways;
    // An empty line map and a zero denominator write no keys for them.
    QTest::newRow("empty line map, rate over 0")
        << entry(0x320D, array(0, 4, QByteArray())) + entry(0x3001, be32(25) + be32(0)) << "picture-empty.json"
        << sortedAlways;
}

void TestMxfMetadata::pictureDescriptorMap()
{
    QFETCH(QByteArray, entries);
    QFETCH(QString, golden);

    SetFile file(entries, true);
    const QVariant json = Mxf::VideoEssenceDescriptor(file.primer, file.set).toJSON();
    QCOMPARE(json.userType(), int(QMetaType::QVariantMap));
    QTEST(types(json.toMap()), "types");
    QCOMPARE_GOLDEN(json, "media/mxf/golden/" + golden);
    // types() does not look into nested maps, so the two numbers inside aspectRatio are checked
    // here.
    const QVariantMap aspectRatio = json.toMap().value("aspectRatio").toMap();
    QCOMPARE(aspectRatio.value("numerator").userType(), int(QMetaType::Int));
    QCOMPARE(aspectRatio.value("denominator").userType(), int(QMetaType::Int));
}

void TestMxfMetadata::soundDescriptor_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("empty set") << QByteArray() << QVariantMap();
    QTest::newRow("every property") << fullSoundEntries()
                                    << QVariantMap {{"quantizationBits", 24}, {"channelCount", 2},
                                           {"samplingRateNumerator", 48000}, {"samplingRateDenominator", 1001}};
    // One byte 10 gives 16 bits and two bytes 00 08 give 8 channels; numbers need not fill four
    // bytes.
    QTest::newRow("short integers") << entry(0x3D01, hex("10")) + entry(0x3D07, be16(8))
            + entry(0x3D03, be32(44100) + be32(1))
                                    << QVariantMap {{"quantizationBits", 16}, {"channelCount", 8},
                                           {"samplingRateNumerator", 44100}, {"samplingRateDenominator", 1}};
}

void TestMxfMetadata::soundDescriptor()
{
    QFETCH(QByteArray, entries);
    QFETCH(QVariantMap, expected);

    const QVariantMap defaults {
        {"quantizationBits", 0}, {"channelCount", 0}, {"samplingRateNumerator", 0}, {"samplingRateDenominator", 0}};
    // No primer is asked for, so the sound descriptor has to find these properties with an empty
    // one.
    SetFile file(entries);
    const Mxf::AudioEssenceDescriptor descriptor(file.primer, file.set);
    QCOMPARE(audioAccessors(descriptor), over(defaults, expected));
}

// An invalid QVariant in editRate means that the key must be missing, and an empty golden name
// skips the comparison with a file. The C++ type inside each variant matters, as the test compares
// types as well as values.
void TestMxfMetadata::soundDescriptorMap_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QVariant>("sampleRate");
    QTest::addColumn<QVariant>("editRate");
    QTest::addColumn<QVariant>("length");

    // The quotient is not whole, so sampleRate is a float here and equals editRate.
    QTest::newRow("every property, 48000/1001")
        << fullSoundEntries() << "sound-full.json" << QVariant(48000.0f / 1001.0f) << QVariant(48000.0f / 1001.0f)
        << QVariant(120120LL);
    QTest::newRow("empty set") << QByteArray() << "sound-empty.json" << QVariant(0) << QVariant() << QVariant(0LL);
    // With denominator 1 the sample rate is written as an int, while editRate is a float for the
    // same rate.
    QTest::newRow("48000/1") << entry(0x3D03, be32(48000) + be32(1)) << "" << QVariant(48000) << QVariant(48000.0f)
                             << QVariant(0LL);
    QTest::newRow("44100/1") << entry(0x3D03, be32(44100) + be32(1)) << "" << QVariant(44100) << QVariant(44100.0f)
                             << QVariant(0LL);
    // Nothing is divided by 0: sampleRate falls back to the numerator 48000 as an int, and
    // editRate is left out.
    QTest::newRow("zero denominator") << entry(0x3D03, be32(48000) + be32(0)) << "" << QVariant(48000) << QVariant()
                                      << QVariant(0LL);
    // Held whole: cut to 32 bits it would read 5, or negative past 2^31.
    QTest::newRow("duration past 32 bits")
        << entry(0x3002, hex("0000000100000005")) << "" << QVariant(0) << QVariant() << QVariant(0x100000005LL);
    QTest::newRow("duration with bit 31 set")
        << entry(0x3002, be64(0x80000000u)) << "" << QVariant(0) << QVariant() << QVariant(0x80000000LL);
    // Four bytes are unsigned here too, but length is 64 bits wide, so 4294967295 is kept where
    // the picture descriptor would clamp it.
    QTest::newRow("4-byte duration") << entry(0x3002, be32(0xFFFFFFFF)) << "" << QVariant(0) << QVariant()
                                     << QVariant(0xFFFFFFFFLL);
    QTest::newRow("negative duration") << entry(0x3002, be64(quint64(-1))) << "" << QVariant(0) << QVariant()
                                       << QVariant(-1LL);
}

void TestMxfMetadata::soundDescriptorMap()
{
    QFETCH(QByteArray, entries);
    QFETCH(QString, golden);
    QFETCH(QVariant, sampleRate);
    QFETCH(QVariant, editRate);
    QFETCH(QVariant, length);

    SetFile file(entries);
    const QVariant json = Mxf::AudioEssenceDescriptor(file.primer, file.set).toJSON();
    QCOMPARE(json.userType(), int(QMetaType::QVariantMap));
    const QVariantMap map = json.toMap();
    if (!golden.isEmpty())
        QCOMPARE_GOLDEN(json, "media/mxf/golden/" + golden);
    // The type comes first, because variants holding 48000 and 48000.0f can compare as equal.
    QCOMPARE(map.value("sampleRate").userType(), sampleRate.userType());
    QCOMPARE(map.value("sampleRate"), sampleRate);
    // contains() is needed because value() gives an invalid variant for a missing key, which would
    // hide the difference between no key and an empty one.
    QCOMPARE(map.contains("editRate"), editRate.isValid());
    if (editRate.isValid()) {
        QCOMPARE(map.value("editRate").userType(), int(QMetaType::Float));
        QCOMPARE(map.value("editRate"), editRate);
    }
    QCOMPARE(map.value("length").userType(), int(QMetaType::LongLong));
    QCOMPARE(map.value("length"), length);
    // Expected in each row, the one with an empty set included.
    QCOMPARE(map.value("audioCodingFormat"), QVariant(1));
    QCOMPARE(map.value("locked").userType(), int(QMetaType::Bool));
    // A missing key yields an invalid variant, whose type is not int, so this loop also proves
    // that the eight keys are written for each row.
    for (const char *key : {"channels", "bitsPerSample", "blockAlignment", "audioRefLevel", "dialNorm",
             "electroSpatialFormulation", "audioCodingFormat", "averageBytesPerSecond"})
        QCOMPARE(map.value(key).userType(), int(QMetaType::Int));
}

// How a track's sequences and unsequenced clips are laid out: per sequence the number of its
// source clips ("-" a sequence without), then "|" and the number of unsequenced clips.
void TestMxfMetadata::firstComponents_data()
{
    QTest::addColumn<QList<int>>("clipsPerSequence");
    QTest::addColumn<QList<bool>>("timecodePerSequence");
    QTest::addColumn<int>("unsequenced");
    // Which clip comes first: sequence index and clip index, sequence -1 for the unsequenced
    // list, -2 for none.
    QTest::addColumn<int>("firstSequence");
    QTest::addColumn<int>("firstClip");
    QTest::addColumn<int>("timecodeSequence");

    QTest::newRow("nothing") << QList<int>() << QList<bool>() << 0 << -2 << 0 << -2;
    // An empty sequence is passed over, so the first clip is clip 0 of sequence 1.
    QTest::newRow("first sequence empty, second with two")
        << QList<int> {0, 2} << QList<bool> {false, false} << 0 << 1 << 0 << -2;
    QTest::newRow("no sequence, one unsequenced clip") << QList<int>() << QList<bool>() << 1 << -1 << 0 << -2;
    // Clips and timecode are looked up separately: no sequence has a clip, so the two unsequenced
    // ones are used, while the timecode still comes from sequence 1.
    QTest::newRow("sequences without clips: unsequenced ones")
        << QList<int> {0, 0} << QList<bool> {false, true} << 2 << -1 << 0 << 1;
    // The two groups are not merged: sourceClips() is expected to give the 3 clips of the
    // sequence, not 5.
    QTest::newRow("sequence clips before unsequenced ones") << QList<int> {3} << QList<bool> {true} << 2 << 0 << 0 << 0;
    // Sequences 1 and 2 both have a timecode component and the earlier one wins; the clip is found
    // later, in sequence 2.
    QTest::newRow("timecode in the second of three")
        << QList<int> {0, 0, 1} << QList<bool> {false, true, true} << 0 << 2 << 0 << 1;
}

void TestMxfMetadata::firstComponents()
{
    QFETCH(QList<int>, clipsPerSequence);
    QFETCH(QList<bool>, timecodePerSequence);
    QFETCH(int, unsequenced);
    QFETCH(int, firstSequence);
    QFETCH(int, firstClip);
    QFETCH(int, timecodeSequence);

    // Despite its name the set holds an instance uid, so the objects built from it are not null.
    SetFile empty(entry(0x3C0A, uuidBytes(1)));
    Mxf::Track track(empty.set);
    // Kept only to compare pointers afterwards. The objects are handed to a sequence or to the
    // track and nothing here deletes them. The outer index equals the sequence index in both
    // lists.
    QList<QList<Mxf::SourceClip *>> clips;
    QList<Mxf::TimecodeComponent *> timecodes;
    for (int s = 0; s < clipsPerSequence.size(); ++s) {
        auto *sequence = new Mxf::Sequence(empty.set);
        clips << QList<Mxf::SourceClip *>();
        for (int c = 0; c < clipsPerSequence.at(s); ++c) {
            clips.last() << new Mxf::SourceClip(empty.set);
            sequence->addSourceClip(clips.last().last());
        }
        // A sequence without timecode gets a nullptr entry, which keeps this list in step with the
        // sequences; the setter is then not called for it.
        timecodes << (timecodePerSequence.at(s) ? new Mxf::TimecodeComponent(empty.set) : nullptr);
        if (timecodes.last())
            sequence->setTimecodeComponent(timecodes.last());
        track.addSequence(sequence);
        // value(0) gives nullptr for an empty list, which is just what a sequence without clips
        // should return. The sequence is still used after it was handed over, so the track has to
        // keep this very object.
        QCOMPARE(sequence->firstSourceClip(), clips.last().value(0));
        QCOMPARE(sequence->sourceClips(), clips.last());
    }
    QList<Mxf::SourceClip *> loose;
    for (int c = 0; c < unsequenced; ++c) {
        loose << new Mxf::SourceClip(empty.set);
        track.addUnsequencedSourceClip(loose.last());
    }
    QCOMPARE(track.sequences().size(), clipsPerSequence.size());
    QCOMPARE(track.unsequencedSourceClips(), loose);

    // -1 picks the unsequenced clips, 0 and above a sequence, and -2 an empty list. For the empty
    // list, value(firstClip) below gives nullptr, the expected answer when there is no clip.
    const QList<Mxf::SourceClip *> expectedList = firstSequence == -1 ? loose
        : firstSequence >= 0                                          ? clips.at(firstSequence)
                                                                      : QList<Mxf::SourceClip *>();
    QCOMPARE(track.sourceClips(), expectedList);
    QCOMPARE(track.firstSourceClip(), expectedList.value(firstClip));
    QCOMPARE(track.firstTimecodeComponent(), timecodeSequence >= 0 ? timecodes.at(timecodeSequence) : nullptr);
}

void TestMxfMetadata::packageFirstComponents()
{
    SetFile empty(entry(0x3C0A, uuidBytes(1)));
    Mxf::Package package(empty.set);
    // Three tracks in order: one with nothing in it, one with only an unsequenced clip, and one
    // whose sequence has both a clip and a timecode component.
    auto *bare = new Mxf::Track(empty.set);
    auto *clipped = new Mxf::Track(empty.set);
    auto *timed = new Mxf::Track(empty.set);
    package.addTrack(bare);
    package.addTrack(clipped);
    package.addTrack(timed);
    // The tracks are filled after they were added, so the package has to search them when asked
    // and cannot settle the answer in addTrack().
    auto *clip = new Mxf::SourceClip(empty.set);
    clipped->addUnsequencedSourceClip(clip);
    auto *sequence = new Mxf::Sequence(empty.set);
    auto *timecode = new Mxf::TimecodeComponent(empty.set);
    sequence->setTimecodeComponent(timecode);
    sequence->addSourceClip(new Mxf::SourceClip(empty.set));
    timed->addSequence(sequence);

    QCOMPARE(package.tracks(), (QList<Mxf::Track *> {bare, clipped, timed}));
    // Track order counts before the kind of clip: the unsequenced clip of the second track is
    // found before the sequenced one of the third. The timecode component comes from the third
    // track, the only one that has any.
    QCOMPARE(package.firstSourceClip(), clip);
    QCOMPARE(package.firstTimecodeComponent(), timecode);
}

void TestMxfMetadata::secondTimecodeComponent()
{
    // The two sets differ in their start timecode, 1 and 2, so the last check can tell which
    // component the sequence kept.
    SetFile first(entry(0x3C0A, uuidBytes(1)) + entry(0x1501, be64(1)));
    SetFile second(entry(0x3C0A, uuidBytes(2)) + entry(0x1501, be64(2)));
    Mxf::Sequence sequence(first.set);

    MessageCapture capture;
    auto *earlier = new Mxf::TimecodeComponent(first.set);
    sequence.setTimecodeComponent(earlier);
    QVERIFY(capture.warnings().isEmpty());
    // Handing over the held component again keeps it alive and says nothing.
    sequence.setTimecodeComponent(earlier);
    // The sequence has to notice that it was given the pointer it already holds. Deleting the old
    // component before storing the new one would leave it with freed memory.
    QCOMPARE(sequence.timecodeComponent(), earlier);
    QVERIFY(capture.warnings().isEmpty());

    auto *later = new Mxf::TimecodeComponent(second.set);
    sequence.setTimecodeComponent(later);
    // A second component replaces the first and logs one warning. After this call earlier must not
    // be used any more.
    QCOMPARE(capture.warnings(), QStringList {"Mxf::Sequence: can't handle more than one timecode component"});
    QCOMPARE(sequence.timecodeComponent(), later);
    QCOMPARE(sequence.timecodeComponent()->startTimecode(), 2);
}

void TestMxfMetadata::compact()
{
    SetFile set(entry(0x4401, umidBytes(0x40)) + entry(0x4402, hex("0056")) + entry(0x3C0A, uuidBytes(1))
        + entry(0x4403, array(1, 16, uuidBytes(0x10))));
    // Declared outside the block below so that it outlives the package it is made from.
    std::unique_ptr<Mxf::IPackage> lite;
    QList<Mxf::Track *> tracks;
    {
        Mxf::Package package(set.set);
        tracks << new Mxf::Track(set.set) << new Mxf::Track(set.set);
        // Gives the first track something of its own, to show later that a track moves together
        // with its contents.
        tracks.first()->addSequence(new Mxf::Sequence(set.set));
        package.addTrack(tracks.at(0));
        package.addTrack(tracks.at(1));
        SetFile empty(QByteArray {});
        package.addVideoDescriptor(new Mxf::VideoEssenceDescriptor(empty.primer, empty.set));

        // The caller owns the object that compact() returns. The tracks move to it and leave the
        // package, while the package keeps its name, track references and descriptors; the UMID
        // can be read from the new object.
        lite.reset(package.compact());
        QVERIFY(package.tracks().isEmpty());
        QCOMPARE(package.name(), QString("V"));
        QCOMPARE(package.trackRefs(), QList<QUuid> {uuid(0x10)});
        QCOMPARE(package.videoDescriptors().size(), 1);
        QCOMPARE(lite->uid(), UMID(umidBytes(0x40)));
        // The list holds pointers, so equality means that the same tracks were passed on in the
        // same order, not copied.
        QCOMPARE(lite->tracks(), tracks);
    }
    // The package is gone; the tracks live on with the compact object (the sanitizer would
    // catch a read of freed memory here and a leak or double free at its end).
    QCOMPARE(lite->tracks(), tracks);
    QCOMPARE(lite->tracks().first()->sequences().size(), 1);
    QCOMPARE(lite->tracks().first()->instanceUid(), uuid(1));
}

void TestMxfMetadata::debugForms()
{
    // One set serves all four classes. Track id, number, source track id, start position and start
    // timecode all differ, so printing one field in place of another changes the text.
    SetFile file(entry(0x3C0A, uuidBytes(1)) + entry(0x4801, be32(2)) + entry(0x4804, be32(3))
        + entry(0x4802, hex("00410031")) + entry(0x4B02, be64(quint64(-2))) + entry(0x0201, pictureDataDef)
        + entry(0x0202, be64(250)) + entry(0x1201, be64(10)) + entry(0x1101, umidBytes(0x50)) + entry(0x1102, be32(4))
        + entry(0x1502, be16(25)) + entry(0x1501, be64(90000)) + entry(0x1503, hex("01")));
    // debugText() can leave space at the ends, so the parts are trimmed before they are placed
    // inside a longer line. Building them from the same debug output keeps the test independent of
    // how uuids, keys and UMIDs are printed.
    const QString uid = debugText(uuid(1)).trimmed();
    const QString dataDef = debugText(Key::fromSixteenByteArray(pictureDataDef)).trimmed();
    const QString umid = debugText(UMID(umidBytes(0x50))).trimmed();

    // The trailing space belongs to the expected text, here and in the comparisons below.
    QCOMPARE(
        debugText(Mxf::Track(file.set)), "track: instance uid " + uid + " track id 2 number 3 origin -2 name \"A1\" ");
    QCOMPARE(debugText(Mxf::Sequence(file.set)),
        "sequence: instance uid " + uid + " data def " + dataDef + " duration 250 ");
    QCOMPARE(debugText(Mxf::SourceClip(file.set)),
        "source clip: instance uid " + uid + " data def " + dataDef + " start position 10 duration 250 src package id "
            + umid + " src track id 4 ");
    QCOMPARE(debugText(Mxf::TimecodeComponent(file.set)),
        "timecode component: instance uid " + uid + " data def " + dataDef
            + " duration 250 rounded base 25 start 90000 drop frame true ");
    // Only the end is compared, as the line for a default-constructed component starts with null
    // ids. It covers the false form of the flag; the set above covers true.
    QVERIFY(debugText(Mxf::TimecodeComponent()).endsWith("drop frame false "));
}

QTEST_GUILESS_MAIN(TestMxfMetadata)
#include "tst_metadata.moc"
