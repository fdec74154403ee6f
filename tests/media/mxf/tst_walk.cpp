/*
 * Checks how Mxf::Partition walks one partition of an MXF file and ties packages, tracks,
 * sequences, clips and descriptors together. Small builder functions assemble partitions byte by
 * byte, and Walked parses them from memory while it is being constructed. The describe overloads
 * flatten the result into a short text such as M{t11:s12[c13]}, where t11 is the track whose
 * instance UID ends in 11. Data functions supply rows, and the matching slots compare text,
 * warnings, byte offsets or flags with them. The last test reads a real file written by ffmpeg.
 */
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/File.h"
#include "media/mxf/Package.h"
#include "media/mxf/Partition.h"
#include "media/mxf/Sequence.h"
#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"
#include "media/mxf/Track.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include "MessageCapture.h"
#include "MxfTestSupport.h"

#include <QFile>
#include <QtTest>

using Mxf::Key;
using Mxf::Partition;
using namespace MxfTest;

namespace {

// The warning checks ask MessageCapture for this logging category, so only messages logged under
// this name count in them.
const QString category = QStringLiteral("zuredi.media.mxf");

// Instance UIDs and package UMIDs numbered by their last byte, so a description can name them.
QByteArray uid(int n)
{
    // Fifteen fixed bytes and n make the 16 bytes of a UUID. Only the low byte of n survives, so
    // numbers have to stay between 1 and 255; 0 is what number() returns for a null id.
    return hex("a0a1a2a3a4a5a6a7a8a9aaabacadae") + QByteArray(1, char(n));
}

// A 32-byte package id: 15 fixed bytes, 16 filler bytes, then n at index 31, which is where
// essenceAndTapePackages reads the number back.
QByteArray umid(int n)
{
    return hex("060a2b340101010501010d20130000") + QByteArray(16, '\x42') + QByteArray(1, char(n));
}

// An empty list gives a count of 0 and no elements, which is how rows make packages without tracks
// and sequences without components.
QByteArray uids(const QList<int> &numbers)
{
    QByteArray elements;
    for (int n : numbers)
        elements += uid(n);
    return array(quint32(numbers.size()), 16, elements);
}

QByteArray set(const Key &key, const QByteArray &entries)
{
    return klv(key.toByteArray(), entries);
}

// Keeps the low half of the big-endian 32-bit form: 25 is 00 00 00 19 in hex, and 00 19 remains.
QByteArray be16(quint16 value)
{
    return be32(value).right(2);
}

// The fields follow the order the MXF standard gives a partition pack, so none can be moved or
// resized. The offsets and byte counts stay 0 even when sets follow, so the tests expect those
// sets to be found without help from the counts. The be32(1) just before the 16-byte label is the
// body SID that packKinds reads back.
QByteArray packValue()
{
    return be16(1) + be16(3) + be32(1) + be64(0) + be64(0) + be64(0) + be64(0) + be64(0) + be32(0) + be64(0) + be32(1)
        + hex("060e2b34040101010d01020101010900") + array(0, 16, {});
}

QByteArray pack(const Key &key = Key::closedCompleteHeader())
{
    return set(key, packValue());
}

// One entry of 18 bytes: the 2-byte tag 3c0a and the 16-byte label it maps to. The other tags the
// builders write have no entry here, and many rows have no primer at all, so the expected results
// depend on tags being recognised without it.
QByteArray primer()
{
    return set(Key::primer(), array(1, 18, hex("3c0a") + hex("060e2b34010101010105150200000000")));
}

// Instance UIDs of packages are numbered from 0xF0, so package 3 gets 0xF3 and stays clear of the
// track, sequence and clip numbers, which go no higher than 99. That leaves room for package
// numbers up to 15. The UMID carries the plain number, and essenceContainerData links to that.
QByteArray package(const Key &key, int number, const QList<int> &trackRefs)
{
    return set(key, entry(0x3C0A, uid(0xF0 + number)) + entry(0x4401, umid(number)) + entry(0x4403, uids(trackRefs)));
}

QByteArray material(int number, const QList<int> &trackRefs)
{
    return package(Key::materialPackage(), number, trackRefs);
}

QByteArray source(int number, const QList<int> &trackRefs)
{
    return package(Key::sourcePackage(), number, trackRefs);
}

// A track; sequence 0 leaves the reference out.
QByteArray track(int number, int sequence)
{
    return set(Key::track(),
        entry(0x3C0A, uid(number)) + entry(0x4801, be32(quint32(number)))
            + (sequence == 0 ? QByteArray() : entry(0x4803, uid(sequence))));
}

// The components are references only. The clips and timecodes they name are separate sets, which a
// row may place before or after the sequence to test how they are matched.
QByteArray sequence(int number, const QList<int> &components)
{
    return set(Key::sequence(), entry(0x3C0A, uid(number)) + entry(0x0202, be64(25)) + entry(0x1001, uids(components)));
}

QByteArray clip(int number)
{
    return set(Key::sourceClip(), entry(0x3C0A, uid(number)) + entry(0x0202, be64(25)) + entry(0x1102, be32(2)));
}

QByteArray timecode(int number)
{
    return set(
        Key::timecodeComponent(), entry(0x3C0A, uid(number)) + entry(0x1502, be16(25)) + entry(0x1501, be64(90000)));
}

// Neither this set nor sound() carries an instance UID, so descriptions count descriptors instead
// of naming them.
QByteArray picture()
{
    return set(Key::cdciEssenceDescriptor(), entry(0x3203, be32(1920)) + entry(0x3202, be32(1080)));
}

QByteArray sound()
{
    return set(Key::waveAudioDescriptor(), entry(0x3D07, be32(2)) + entry(0x3D01, be32(24)));
}

QByteArray data()
{
    return set(Key::ancDataDescriptor(), entry(0x3C0A, uid(0x70)));
}

// A size of 0 gives a key and a length with no value behind them, which the walk must also step
// over.
QByteArray fill(int size = 8)
{
    return klv(Key::klvFill().toByteArray(), QByteArray(size, '\0'));
}

// With 0 the set still has an entry, but no package link. This lets a row tell a container data
// set without a link apart from having no container data set.
QByteArray essenceContainerData(int linked)
{
    return set(Key::essenceContainerData(), linked == 0 ? entry(0x3F07, be32(1)) : entry(0x2701, umid(linked)));
}

// Both strings are written as big-endian UTF-16 without a terminator, so "A" becomes 00 41. An
// empty value still writes its entry, with zero length, which differs from a set where the entry
// is absent.
QByteArray importSetting(const QString &name, const QString &value)
{
    const auto utf16 = [](const QString &text) {
        QByteArray bytes;
        for (const QChar c : text)
            bytes += be16(c.unicode());
        return bytes;
    };
    return set(Key::importCategory(), entry(0x5001, utf16(name)) + entry(0x5003, utf16(value)));
}

// Segments differ only in their start position. The 4000 is what indexSegments expects back from
// editUnitByteCount().
QByteArray indexSegment(int start)
{
    return set(Key::indexTableSegment(),
        entry(0x3F0B, be32(25) + be32(1)) + entry(0x3F0C, be64(quint64(start))) + entry(0x3F0D, be64(10))
            + entry(0x3F05, be32(4000)));
}

const QByteArray pictureElement = hex("060e2b34010201010d01030115010501");
const QByteArray systemItem = hex("060e2b34025301010d01030104010100");

// The size also decides how long the KLV length field is: essenceStart_data counts on 300 bytes
// needing a 3-byte length and 20 bytes a 1-byte length.
QByteArray element(const QByteArray &key = pictureElement, int size = 32)
{
    return klv(key, QByteArray(size, '\x11'));
}

// Undoes uid() by reading the last of the 16 bytes. The cast to unsigned char keeps numbers above
// 127, such as 0xF3 for a package, from turning negative where char is signed.
int number(const QUuid &id)
{
    return id.isNull() ? 0 : static_cast<unsigned char>(id.toRfc4122().at(15));
}

// Gives :s12[c13|tc14] for a sequence with one clip and a timecode, and :s22[|tc23] when there is
// only the timecode. Clips keep the order of sourceClips(), so a change of order shows up as a
// failure.
QString describe(const Mxf::Sequence &s)
{
    QStringList clips;
    for (const Mxf::SourceClip *c : s.sourceClips())
        clips << QStringLiteral("c%1").arg(number(c->instanceUid()));
    QString text = QStringLiteral(":s%1[%2").arg(number(s.instanceUid())).arg(clips.join(QLatin1Char(',')));
    if (const Mxf::TimecodeComponent *tc = s.timecodeComponent())
        text += QStringLiteral("|tc%1").arg(number(tc->instanceUid()));
    return text + QLatin1Char(']');
}

// Clips that hang on the track itself follow the sequences in u[...], so t11:s12[]u[c13] means
// that sequence 12 is empty and clip 13 was never put into it. A track without either is just t11.
QString describe(const Mxf::Track &t)
{
    QString text = QStringLiteral("t%1").arg(number(t.instanceUid()));
    for (const Mxf::Sequence *s : t.sequences())
        text += describe(*s);
    QStringList loose;
    for (const Mxf::SourceClip *c : t.unsequencedSourceClips())
        loose << QStringLiteral("c%1").arg(number(c->instanceUid()));
    if (!loose.isEmpty())
        text += QStringLiteral("u[%1]").arg(loose.join(QLatin1Char(',')));
    return text;
}

// The descriptor counts are appended only if at least one is not zero, and then all three appear:
// one picture descriptor alone gives v1a0d0.
QString describe(const Mxf::Package &p)
{
    QStringList tracks;
    for (const Mxf::Track *t : p.tracks())
        tracks << describe(*t);
    QString text = QStringLiteral("{%1}").arg(tracks.join(QLatin1Char(' ')));
    const int v = p.videoDescriptors().size();
    const int a = p.audioDescriptors().size();
    const int d = p.dataDescriptorsCount();
    if (v + a + d > 0)
        text += QStringLiteral("v%1a%2d%3").arg(v).arg(a).arg(d);
    return text;
}

// The packages and what they hold, from the partition's queries and the objects' getters.
QString describe(const Partition &partition, const QList<Mxf::Package *> &sources = {})
{
    // Parts without content are left out, so a partition with no packages and no descriptors gives
    // an empty string. Source packages show up only if the caller passes them in.
    QStringList parts;
    if (const Mxf::Package *m = partition.materialPackage())
        parts << QLatin1Char('M') + describe(*m);
    for (const Mxf::Package *s : sources)
        parts << QLatin1Char('S') + describe(*s);
    if (!partition.unpackagedVideoDescriptors().isEmpty())
        parts << QStringLiteral("uv%1").arg(partition.unpackagedVideoDescriptors().size());
    if (!partition.unpackagedAudioDescriptors().isEmpty())
        parts << QStringLiteral("ua%1").arg(partition.unpackagedAudioDescriptors().size());
    if (partition.unpackagedDataDescriptorCount() > 0)
        parts << QStringLiteral("ud%1").arg(partition.unpackagedDataDescriptorCount());
    return parts.join(QLatin1Char(' '));
}

// The source packages a partition holds: it shows them only as essence and tape package, so
// the sets name the essence package (1) and at most one other.
QList<Mxf::Package *> sourcesOf(const Partition &partition)
{
    // The essence package comes first whatever the order in the file. A source package that no
    // essence container data set links to is reachable through neither query, so it is missing
    // from the text; rows that expect an S part therefore include such a set.
    QList<Mxf::Package *> sources;
    if (Mxf::Package *essence = partition.essencePackage())
        sources << essence;
    if (Mxf::Package *tape = partition.tapePackage())
        sources << tape;
    return sources;
}

QByteArray joined(const QList<QByteArray> &parts)
{
    QByteArray bytes;
    for (const QByteArray &part : parts)
        bytes += part;
    return bytes;
}

// A header partition: pack, sets, then essence.
QByteArray headerPartition(const QList<QByteArray> &sets)
{
    return pack() + joined(sets) + element();
}

// Builds the file in memory and parses it at once, so a MessageCapture meant to see the parse
// warnings has to exist before this object does. The result of parse() is kept in parsed for the
// test to check, since a constructor cannot return it.
struct Walked
{
    explicit Walked(const QByteArray &bytes, Mxf::WrappingType wrapping = Mxf::FrameWrapped, bool buildIndex = true)
        : mxf(bytes)
        , partition(&mxf.file, 0, wrapping)
    {
        // The choice has to be made before parse(), because the segments are met during the walk.
        partition.buildIndexTable(buildIndex);
        parsed = partition.parse();
    }
    QString text() const { return describe(partition, sourcesOf(partition)); }

    // Members are constructed in the order of declaration, and partition takes the address of
    // mxf.file, so mxf must stay above it. Destruction runs the other way, which keeps the file
    // alive for as long as the partition.
    MemoryFile mxf;
    Partition partition;
    bool parsed = false;
};

using Sets = QList<QByteArray>;

// Header sets in the order writers use, with the essence container data naming source package 1.
Sets usualSets()
{
    // The descriptors come after source package 1, the latest package at that point, and so are
    // expected on it as v1a2d1 and not on the material package.
    return {primer(), material(3, {11, 21}), track(11, 12), sequence(12, {13}), clip(13), track(21, 22),
        sequence(22, {23}), timecode(23), source(1, {31}), track(31, 32), sequence(32, {33}), clip(33), picture(),
        sound(), sound(), data(), essenceContainerData(1)};
}

// Sequence 12 and its clip and timecode come before track 11, which names the sequence, so all
// three have to wait. Track 21 and its sets are in order, which shows that the waiting ones do not
// disturb them. The container data names package 3, the material package, so no S part is
// expected.
Sets outOfOrderSets()
{
    return {material(3, {11, 21}), sequence(12, {13, 14}), clip(13), timecode(14), track(11, 12), track(21, 22),
        sequence(22, {23}), clip(23), essenceContainerData(3)};
}

} // namespace

// QFETCH and addColumn need the type known to Qt's meta-type system, and the declaration has to
// stand at global scope ahead of the first use.
Q_DECLARE_METATYPE(Maybe<long long>)

class TestMxfWalk : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as test functions in the order declared. A slot ending in _data
    // is not a test itself: it fills the table from which the slot of the same name without the
    // suffix is run once per row.
    void walk_data();
    void walk();
    void warnings_data();
    void warnings();
    void truncation_data();
    void truncation();
    void growingFile();
    void essenceStart_data();
    void essenceStart();
    void lastProcessedKey_data();
    void lastProcessedKey();
    void indexSegments_data();
    void indexSegments();
    void importSettings_data();
    void importSettings();
    void essenceAndTapePackages_data();
    void essenceAndTapePackages();
    void packKinds_data();
    void packKinds();
    void notAPartition_data();
    void notAPartition();
    void ffmpegFile();
};

void TestMxfWalk::walk_data()
{
    QTest::addColumn<Sets>("sets");
    QTest::addColumn<QString>("expected");

    QTest::newRow("usual order") << usualSets() << "M{t11:s12[c13] t21:s22[|tc23]} S{t31:s32[c33]}v1a2d1";
    QTest::newRow("fill, preface and unknown sets between") << Sets {fill(), set(Key::preface(), entry(0x3C0A, uid(1))),
        material(3, {11}), fill(0), track(11, 12), set(Key::identification(), entry(0x3C0A, uid(2))),
        sequence(12, {13}), fill(100), clip(13), set(Key::essenceDescription(), entry(0x3C0A, uid(3))),
        set(Key::contentStorage(), {})} << "M{t11:s12[c13]}";
    QTest::newRow("out of order") << outOfOrderSets() << "M{t11:s12[c13|tc14] t21:s22[c23]}";
    QTest::newRow("sequence before its track")
        << Sets {material(3, {11}), sequence(12, {13}), clip(13), track(11, 12)} << "M{t11:s12[c13]}";
    // Clip 13 comes when no track is open, so it waits, and sequence 12 collects it because it
    // lists 13 among its components.
    QTest::newRow("clip before any track, its sequence in order")
        << Sets {material(3, {11}), clip(13), track(11, 12), sequence(12, {13})} << "M{t11:s12[c13]}";
    // The counterpart of the row above: with track 11 already open the clip is given to the track
    // at once, and sequence 12 stays empty although it names 13.
    QTest::newRow("clip between a track and its sequence stays on the track")
        << Sets {material(3, {11}), track(11, 12), clip(13), sequence(12, {13})} << "M{t11:s12[]u[c13]}";
    // A timecode is treated differently from a clip here: an open track is not enough for it, so
    // it waits and goes to sequence 12, which names it.
    QTest::newRow("timecode with a track but no sequence")
        << Sets {material(3, {11}), track(11, 12), timecode(14), sequence(12, {14})} << "M{t11:s12[|tc14]}";
    // Sequence 12 names both timecodes but holds one. The one expected is 15, which follows the
    // sequence, and not 14, which waited.
    QTest::newRow("waiting timecode leaves one met in order") << Sets {material(3, {11}), timecode(14), track(11, 12),
        sequence(12, {14, 15}), timecode(15)} << "M{t11:s12[|tc15]}";
    QTest::newRow("two tracks before their sequences") << Sets {material(3, {11, 21}), track(11, 12), track(21, 22),
        sequence(12, {13}), clip(13), sequence(22, {23}), clip(23)}
                                                       << "M{t11:s12[c13] t21:s22[c23]}";
    // Track 21 is the latest track when sequence 12 arrives, yet the sequence belongs to track 11,
    // which names it. Matching by reference is what this row pins down; taking the latest track
    // would give t21 both sequences.
    QTest::newRow("two tracks before their sequences, the second's first") << Sets {material(3, {11, 21}),
        track(11, 12), track(21, 22), sequence(22, {23}), clip(23), sequence(12, {13, 14}), timecode(14), clip(13)}
                                                                           << "M{t11:s12[c13|tc14] t21:s22[c23]}";
    QTest::newRow("a track naming no sequence takes the next")
        << Sets {material(3, {11}), track(11, 0), sequence(12, {13}), clip(13)} << "M{t11:s12[c13]}";
    // Package 3 names track 11, but the track came before it. Unlike sequences and clips, a track
    // does not wait for its owner, so the package stays empty.
    QTest::newRow("orphan track before any package")
        << Sets {track(11, 12), sequence(12, {13}), clip(13), material(3, {11})} << "M{}";
    QTest::newRow("orphan track no package names") << Sets {material(3, {11}), track(11, 12), sequence(12, {13}),
        clip(13), track(99, 98), sequence(98, {97}), clip(97)}
                                                   << "M{t11:s12[c13]}";
    // Source package 1 is the latest package when track 11 arrives, but the material package names
    // that track and gets it. Track 31 never appears, so the source package is shown as S{}.
    QTest::newRow("track of the material package met in a source package") << Sets {material(3, {11}), source(1, {31}),
        track(11, 12), sequence(12, {13}), clip(13), essenceContainerData(1)}
                                                                           << "M{t11:s12[c13]} S{}";
    QTest::newRow("second material package replaces the first") << Sets {material(3, {11}), track(11, 12),
        sequence(12, {13}), clip(13), material(4, {21}), track(21, 22), sequence(22, {23}), clip(23)}
                                                                << "M{t21:s22[c23]}";
    // Both track sets are kept, and the sequence goes to the later one. The first stays as a bare
    // t11.
    QTest::newRow("duplicate track set") << Sets {material(3, {11}), track(11, 12), track(11, 12), sequence(12, {13}),
        clip(13)} << "M{t11 t11:s12[c13]}";
    QTest::newRow("duplicate sequence and clip sets") << Sets {material(3, {11}), track(11, 12), sequence(12, {13}),
        clip(13), sequence(12, {13}), clip(13)} << "M{t11:s12[c13]:s12[c13]}";
    // In order, each repeated clip lands in the repeated sequence before it, as in the row above.
    // When they wait, both clips go to the first sequence with a matching reference and the second
    // one stays empty.
    QTest::newRow("duplicate waiting sets")
        << Sets {material(3, {11}), sequence(12, {13}), clip(13), sequence(12, {13}), clip(13), track(11, 12)}
        << "M{t11:s12[c13,c13]:s12[]}";
    QTest::newRow("second timecode component replaces the first") << Sets {material(3, {11}), track(11, 12),
        sequence(12, {14, 15}), timecode(14), timecode(15)} << "M{t11:s12[|tc15]}";
    // A reference that matches nothing is not the same as no reference: the track names 11, so it
    // refuses sequence 12, while the track without a reference further up accepts it.
    QTest::newRow("track naming itself as its sequence")
        << Sets {material(3, {11}), track(11, 11), sequence(12, {13}), clip(13)} << "M{t11}";
    // The sequence and the clip share number 12, so the reference must find the clip and must not
    // loop back to the sequence.
    QTest::newRow("sequence naming itself")
        << Sets {material(3, {11}), sequence(12, {12}), clip(12), track(11, 12)} << "M{t11:s12[c12]}";
    // Descriptors met before any package are not handed to the package that follows. They are
    // counted as uv1 ua1 ud2, and only the last picture, which comes after the package, is added
    // to it.
    QTest::newRow("descriptors before any package")
        << Sets {picture(), sound(), data(), data(), material(3, {}), picture()} << "M{}v1a0d0 uv1 ua1 ud2";
    QTest::newRow("nothing but a primer") << Sets {primer()} << "";
}

void TestMxfWalk::walk()
{
    QFETCH(Sets, sets);
    QFETCH(QString, expected);

    MessageCapture capture;
    const Walked walked(headerPartition(sets));
    QVERIFY(walked.parsed);
    QCOMPARE(walked.text(), expected);
}

void TestMxfWalk::warnings_data()
{
    QTest::addColumn<Sets>("sets");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in order") << usualSets() << QStringList();
    // Expected strings are only the beginnings of the messages. Where a second one is listed, it
    // is the message for a set that found no owner by the end of the walk.
    QTest::newRow("track outside package")
        << Sets {track(11, 12)} << QStringList {"Mxf::Partition: track outside package"};
    QTest::newRow("sequence outside track")
        << Sets {material(3, {11}), sequence(12, {})}
        << QStringList {"Mxf::Partition: sequence outside track. Will attempt association", " - sequence:"};
    QTest::newRow("source clip outside track") << Sets {
        clip(13)} << QStringList {"Mxf::Partition: source clip outside track. Will attempt association source clip:"};
    QTest::newRow("timecode component outside sequence")
        << Sets {material(3, {11}), track(11, 12), timecode(14)}
        << QStringList {"Mxf::Partition: timecode component outside sequence. Will attempt association",
               " - timecode component:"};
}

void TestMxfWalk::warnings()
{
    QFETCH(Sets, sets);
    QFETCH(QStringList, expected);

    MessageCapture capture;
    const Walked walked(headerPartition(sets));
    const QStringList warnings = capture.warnings(category);
    // Comparing the sizes first keeps at(i) in range, since a failed QCOMPARE leaves the function.
    QCOMPARE(warnings.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(warnings.at(i).startsWith(expected.at(i)), qPrintable(warnings.at(i)));
}

// A file cut inside the header metadata: the walk keeps the sets that lie whole before the cut
// and builds nothing from the one cut.
void TestMxfWalk::truncation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // Captures the warnings from the walks made below just to compute the expected texts, as sets
    // cut off from their owners give rise to some.
    MessageCapture capture;
    const QList<QPair<const char *, Sets>> files = {{"usual", usualSets()}, {"out of order", outOfOrderSets()},
        {"two tracks",
            {material(3, {11, 21}), track(11, 12), track(21, 22), sequence(12, {13}), clip(13), sequence(22, {23}),
                clip(23)}}};
    for (const auto &file : files) {
        const QByteArray whole = headerPartition(file.second);
        long long offset = pack().size();
        for (int i = 0; i < file.second.size(); ++i) {
            // The expected text comes from a file that ends cleanly after the first i sets.
            // Comparing with it shows that a partly written set adds nothing; whether the texts
            // themselves are right is left to walk().
            const Walked before(pack() + joined(file.second.mid(0, i)));
            const int size = file.second.at(i).size();
            // The cuts fall between two sets, inside the 16-byte key, just past the key, around
            // the middle, and one byte before the end.
            for (const int cut : {0, 8, 17, size / 2, size - 1}) {
                QTest::addRow("%s, set %d cut at %d", file.first, i, cut)
                    << whole.left(int(offset) + cut) << before.text();
            }
            offset += size;
        }
    }
}

void TestMxfWalk::truncation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    MessageCapture capture;
    const Walked walked(bytes);
    QVERIFY(walked.parsed);
    QCOMPARE(walked.text(), expected);
    // Each cut falls before the essence element, so no start may be reported.
    QVERIFY(walked.partition.essenceStart().isAbsent());
}

// A file being recorded: the sets written after the file was opened are read whole.
void TestMxfWalk::growingFile()
{
    MemoryFile mxf(pack() + material(3, {11}));
    // The bytes are added once mxf.file exists and before the partition is parsed. A file size
    // remembered from opening would hide the track, the sequence and the essence.
    mxf.device.bytes() += track(11, 12) + sequence(12, {13}) + clip(13) + element();
    Partition partition(&mxf.file, 0, Mxf::FrameWrapped);
    QVERIFY(partition.parse());
    QCOMPARE(describe(partition), QStringLiteral("M{t11:s12[c13]}"));
    QVERIFY(partition.essenceStart().isPresent());
}

void TestMxfWalk::essenceStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("wrapping");
    QTest::addColumn<Maybe<long long>>("start");
    QTest::addColumn<Maybe<long long>>("length");

    const QByteArray sets = primer() + material(3, {});
    // Offset of the first element's key. The frame-wrapped and custom-wrapped rows expect exactly
    // this, with no length, while the clip-wrapped ones expect the start of the value and its
    // length.
    const long long at = pack().size() + sets.size();
    const QByteArray picture = pack() + sets + element(pictureElement, 300) + element(pictureElement, 300);
    const QByteArray system = pack() + sets + element(systemItem, 20) + element(pictureElement, 300);
    for (const auto wrapping : {Mxf::FrameWrapped, Mxf::SonyCustomWrapped}) {
        QTest::addRow("picture element, wrapping %d", wrapping)
            << picture << int(wrapping) << Maybe<long long>(at) << Maybe<long long>();
        QTest::addRow("system item, wrapping %d", wrapping)
            << system << int(wrapping) << Maybe<long long>(at) << Maybe<long long>();
    }
    // The value begins after the 16-byte key and the 3-byte length.
    QTest::newRow("picture element, clip-wrapped")
        << picture << int(Mxf::ClipWrapped) << Maybe<long long>(at + 19) << Maybe<long long>(300);
    // Twenty bytes fit a 1-byte length, so the value starts at 16 + 1 = 17 bytes after the key's
    // position.
    QTest::newRow("system item, clip-wrapped")
        << system << int(Mxf::ClipWrapped) << Maybe<long long>(at + 17) << Maybe<long long>(20);
    // A clip-wrapped element that the file cuts still gives where the essence begins.
    QTest::newRow("clip-wrapped element past the end")
        << picture.left(int(at) + 100) << int(Mxf::ClipWrapped) << Maybe<long long>(at + 19) << Maybe<long long>(300);
    QTest::newRow("no essence element") << pack() + sets << int(Mxf::ClipWrapped) << Maybe<long long>()
                                        << Maybe<long long>();
    // The element lies behind a second partition pack and so belongs to the next partition; the
    // walk has to stop at that pack without reporting a start.
    QTest::newRow("next partition first") << pack() + sets + pack(Key::openCompleteBody()) + element()
                                          << int(Mxf::FrameWrapped) << Maybe<long long>() << Maybe<long long>();
}

void TestMxfWalk::essenceStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, wrapping);
    QFETCH(Maybe<long long>, start);
    QFETCH(Maybe<long long>, length);

    MessageCapture capture;
    const Walked walked(bytes, Mxf::WrappingType(wrapping));
    QVERIFY(walked.parsed);
    QCOMPARE(walked.partition.essenceStart(), start);
    QCOMPARE(walked.partition.essenceLength(), length);
    // Holds in all rows, including those without essence: the sets ahead of the stopping point
    // have been read.
    QVERIFY(walked.partition.materialPackage() != nullptr);
}

void TestMxfWalk::lastProcessedKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<long long>("expected");

    const long long first = pack().size();
    const QByteArray sets = material(3, {}) + fill();
    // The fill comes last among the sets, so its key is the last one processed when the walk ends
    // at the next pack or at the end of the file.
    const long long fillAt = first + material(3, {}).size();
    QTest::newRow("pack followed by a pack") << pack() + pack(Key::openCompleteBody()) << -1LL;
    QTest::newRow("pack alone") << pack() << -1LL;
    QTest::newRow("fill before the next pack") << pack() + sets + pack(Key::openCompleteBody()) << fillAt;
    QTest::newRow("sets to the end of the file") << pack() + sets << fillAt;
    // An essence element does count as processed, unlike a following pack, so the expected
    // position is the element's own. Material package 4 behind it is not reached.
    QTest::newRow("stops at the essence element") << pack() + sets + element() + material(4, {}) << first + sets.size();
}

void TestMxfWalk::lastProcessedKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(long long, expected);

    const Walked walked(bytes);
    QVERIFY(walked.parsed);
    QCOMPARE(walked.partition.lastProcessedKeyPosInPartition(), expected);
    if (expected == -1)
        QCOMPARE(walked.text(), QString());
}

void TestMxfWalk::indexSegments_data()
{
    QTest::addColumn<bool>("build");
    QTest::addColumn<QList<long long>>("starts");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("built") << true << QList<long long> {0, 10} << QStringList();
    QTest::newRow("not built") << false << QList<long long>()
                               << QStringList {
                                      "Partition::indexTableSegments() called but we're not building an Index Table"};
}

void TestMxfWalk::indexSegments()
{
    QFETCH(bool, build);
    QFETCH(QList<long long>, starts);
    QFETCH(QStringList, warnings);

    const QByteArray head = pack() + material(3, {}) + indexSegment(0) + fill();
    // The head ends with a fill, so the segment starting at 10 begins exactly at head.size().
    const Walked walked(head + indexSegment(10) + element(), Mxf::FrameWrapped, build);
    QVERIFY(walked.parsed);
    // With two segments present, the position expected is that of the later one, whether or not
    // the index table is built.
    QCOMPARE(walked.partition.firstIndexSegmentPosInPartition(), (long long)head.size());
    // Created after the parse on purpose of scope: it sees only what indexTableSegments() logs in
    // the loop below.
    MessageCapture capture;
    QList<long long> found;
    for (const Mxf::IndexTableSegment &segment : walked.partition.indexTableSegments()) {
        found << segment.indexStartPosition();
        QCOMPARE(segment.editUnitByteCount(), 4000LL);
    }
    QCOMPARE(found, starts);
    QCOMPARE(capture.warnings(category), warnings);
}

void TestMxfWalk::importSettings_data()
{
    QTest::addColumn<Sets>("sets");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("later value wins") << Sets {importSetting("Gamma", "1.8"), importSetting("Gamma", "2.2")}
                                      << QVariantMap {{"Gamma", "2.2"}};
    QTest::newRow("empty value changes nothing")
        << Sets {importSetting("Gamma", "1.8"), importSetting("Gamma", "")} << QVariantMap {{"Gamma", "1.8"}};
    // Only the name entry is present, so B must not appear in the map, not even with an empty
    // value.
    QTest::newRow("a set without its value")
        << Sets {importSetting("A", "1"), set(Key::importCategory(), entry(0x5001, be16('B')))}
        << QVariantMap {{"A", "1"}};
    QTest::newRow("two names") << Sets {importSetting("A", "1"), importSetting("B", "2")}
                               << QVariantMap {{"A", "1"}, {"B", "2"}};
}

void TestMxfWalk::importSettings()
{
    QFETCH(Sets, sets);
    QFETCH(QVariantMap, expected);

    const Walked walked(headerPartition(sets));
    QCOMPARE(walked.partition.importSettings(), expected);
}

void TestMxfWalk::essenceAndTapePackages_data()
{
    QTest::addColumn<Sets>("sets");
    QTest::addColumn<int>("essence");
    QTest::addColumn<int>("tape");

    // The link names package 2, so that is the essence package although 1 comes first. The tape
    // package is the one source package left over.
    QTest::newRow("essence and tape") << Sets {source(1, {}), source(2, {}), essenceContainerData(2)} << 2 << 1;
    QTest::newRow("essence alone") << Sets {source(1, {}), essenceContainerData(1)} << 1 << 0;
    // Two source packages are left beside the linked one, so neither can be taken as the tape
    // package.
    QTest::newRow("three source packages")
        << Sets {source(1, {}), source(2, {}), source(4, {}), essenceContainerData(1)} << 1 << 0;
    QTest::newRow("linked package missing") << Sets {source(1, {}), source(2, {}), essenceContainerData(5)} << 0 << 0;
    // The later container data set counts even without a link, so package 1, linked by the earlier
    // one, is no longer found.
    QTest::newRow("last container data without a link")
        << Sets {source(1, {}), source(2, {}), essenceContainerData(1), essenceContainerData(0)} << 0 << 0;
    QTest::newRow("no container data") << Sets {source(1, {})} << 0 << 0;
}

void TestMxfWalk::essenceAndTapePackages()
{
    QFETCH(Sets, sets);
    QFETCH(int, essence);
    QFETCH(int, tape);

    const Walked walked(headerPartition(sets));
    // Reads the last UMID byte that umid() wrote. 0 stands for no package, which works because
    // rows number their packages from 1.
    const auto numberOf = [](const Mxf::Package *package) {
        return package == nullptr ? 0 : static_cast<unsigned char>(package->uid().data().at(31));
    };
    QCOMPARE(numberOf(walked.partition.essencePackage()), essence);
    QCOMPARE(numberOf(walked.partition.tapePackage()), tape);
}

void TestMxfWalk::packKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("footer");
    QTest::addColumn<bool>("closed");

    // Both tables are indexed by the values passed to Key::partition(), so the empty strings fill
    // the unused places. Even statuses are the closed ones.
    const char *kinds[] = {"", "", "header", "body", "footer"};
    const char *statuses[] = {"", "open incomplete", "closed incomplete", "open complete", "closed complete"};
    for (int kind = 2; kind <= 4; ++kind) {
        for (int status = 1; status <= 4; ++status) {
            QTest::addRow("%s, %s", kinds[kind], statuses[status])
                << kind << status << (kind == 2) << (kind == 4) << (status == 2 || status == 4);
        }
    }
}

void TestMxfWalk::packKinds()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(bool, header);
    QFETCH(bool, footer);
    QFETCH(bool, closed);

    const Walked walked(pack(Key::partition(uchar(kind), uchar(status))) + material(3, {}));
    QVERIFY(walked.parsed);
    QCOMPARE(walked.partition.isHeader(), header);
    QCOMPARE(walked.partition.isFooter(), footer);
    QCOMPARE(walked.partition.isClosed(), closed);
    QCOMPARE(walked.partition.pack().bodySid(), 1);
    // The set behind the pack is read for body and footer partitions as well as for the header.
    QCOMPARE(walked.text(), QStringLiteral("M{}"));
}

void TestMxfWalk::notAPartition_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // A pack does follow, but parse() must find one at the given offset and not search ahead for
    // it.
    QTest::newRow("a set") << material(3, {}) + pack();
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a key") << pack().left(10);
}

void TestMxfWalk::notAPartition()
{
    QFETCH(QByteArray, bytes);

    MessageCapture capture;
    const Walked walked(bytes);
    QVERIFY(!walked.parsed);
    // Exactly one warning is expected, and the queries below must still give their empty answers
    // after a failed parse.
    QCOMPARE(capture.warnings(category).filter("Mxf::Partition: unhandled partition type").size(), 1);
    QVERIFY(walked.partition.materialPackage() == nullptr);
    QCOMPARE(walked.partition.lastProcessedKeyPosInPartition(), -1LL);
    QVERIFY(!walked.partition.isClosed());
    QVERIFY(!walked.partition.isHeader());
}

// ffmpeg's OP1a file: a material package and a file package whose tracks reach their clips, and
// the picture and sound descriptors, read from the header partition at the file's start.
void TestMxfWalk::ffmpegFile()
{
    QFile device(QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/mxf_op1a_dnxhd_pcm.mxf"));
    QVERIFY2(device.open(QIODevice::ReadOnly), qPrintable(device.fileName()));
    Mxf::File file(&device);
    Partition partition(&file, 0, Mxf::FrameWrapped);
    QVERIFY(partition.parse());
    QVERIFY(partition.isHeader());

    const Mxf::Package *material = partition.materialPackage();
    QVERIFY(material != nullptr);
    const Mxf::Package *essence = partition.essencePackage();
    QVERIFY(essence != nullptr);
    QVERIFY(partition.tapePackage() == nullptr);
    QCOMPARE(material->tracks().size(), essence->tracks().size());
    for (const Mxf::Package *package : {material, essence}) {
        QVERIFY(package->firstTimecodeComponent() != nullptr);
        QCOMPARE(package->firstTimecodeComponent()->roundedTimecodeBase(), quint16(25));
        for (const Mxf::Track *track : package->tracks()) {
            QCOMPARE(track->sequences().size(), 1);
            // Compares the sequence with the reference stored in the track, which shows that the
            // two were matched correctly in a real file.
            QCOMPARE(track->sequences().first()->instanceUid(), track->trackSequence());
        }
    }
    // The material package's picture clip points at the file package.
    QVERIFY(material->firstSourceClip() != nullptr);
    QCOMPARE(material->firstSourceClip()->sourcePackageId(), essence->uid());

    QCOMPARE(essence->videoDescriptors().size(), 1);
    QCOMPARE(essence->videoDescriptors().first()->storedWidth(), 1920);
    QCOMPARE(essence->audioDescriptors().size(), 1);
    QCOMPARE(essence->audioDescriptors().first()->channelCount(), 2);
    QCOMPARE(essence->audioDescriptors().first()->samplingRateNumerator(), 48000);
    QVERIFY(partition.essenceStart().isPresent());
    // With frame wrapping the start is the key of the first element, and that key is also the last
    // one processed.
    QCOMPARE(partition.essenceStart().value(), partition.lastProcessedKeyPosInPartition());
    // Reads the key again at the reported offset. This works because the offset points at a key;
    // with clip wrapping it would point at the value.
    const Key first = file.keyValueAt(partition.essenceStart().value()).key();
    QVERIFY(first.isEssenceDictionary() || first.isSystemItemMetadata());
}

// Runs the tests with a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMxfWalk)
#include "tst_walk.moc"
