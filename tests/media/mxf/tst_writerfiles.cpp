// The header metadata walk over the KLV writer's files, against what the writer says it wrote
// (NAME.expected.json beside each file): sets out of order, stored twice, or without a parent
// must still give every track its own sequence, the timecode and the essence package.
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
#include "MxfMediaFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

using Mxf::Partition;

namespace {

const QString filesDir = QStringLiteral(ZUREDI_MEDIA_FILES_DIR);

// Gives an empty object when the JSON yields nothing, which the test checks before it reads any
// key. The name is copied first because replace() edits in place: "mxf_klv_rip_none.mxf" becomes
// "mxf_klv_rip_none.expected.json".
QJsonObject expectation(const QString &name)
{
    return MxfMediaFiles::json(QString(name).replace(QStringLiteral(".mxf"), QStringLiteral(".expected.json")));
}

// JSON numbers are doubles: exact up to 2^53, beyond any offset here.
long long number(const QJsonValue &value)
{
    return static_cast<long long>(value.toDouble());
}

// The track IDs of a package, each once and sorted: a set stored twice may be read twice.
QList<quint32> trackIds(const Mxf::Package &package)
{
    QList<quint32> ids;
    for (const Mxf::Track *track : package.tracks()) {
        if (!ids.contains(track->trackId()))
            ids << track->trackId();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// One data-driven test runs over every listed file. Each row parses the header partition, walks
// from its packages to tracks, sequences and descriptors, and then parses the first body partition
// on its own. The same checks hold for all rows, so a new file must have the same track layout:
// IDs 1 to 3 in the material package, 1 and 2 in the essence package.
class TestMxfWriterFiles : public QObject
{
    Q_OBJECT

private slots:
    void headerMetadata_data();
    void headerMetadata();
};

void TestMxfWriterFiles::headerMetadata_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wrapping");
    // The file name doubles as the row's tag, so a failure names its file. The wrapping travels as
    // an int, which needs no metatype declaration, and is cast back where the partitions are made.
    for (const char *name : {"mxf_klv_sets_out_of_order.mxf", "mxf_klv_sets_duplicated.mxf",
             "mxf_klv_orphan_tracks.mxf", "mxf_klv_partition_self_link.mxf", "mxf_klv_partition_cycle.mxf",
             "mxf_klv_rip_only.mxf", "mxf_klv_rip_none.mxf", "mxf_klv_rip_wrong_key.mxf", "mxf_klv_rip_empty.mxf",
             "mxf_klv_rip_length_outside.mxf", "mxf_klv_index_doubled_entries.mxf",
             "mxf_klv_index_doubled_duration.mxf", "mxf_klv_index_multi_slice.mxf", "mxf_klv_index_duration_wrap.mxf",
             "mxf_klv_unindexed_op1a.mxf", "mxf_klv_unindexed_missing_element.mxf"})
        QTest::newRow(name) << QString::fromLatin1(name) << int(Mxf::FrameWrapped);
    for (const char *name : {"mxf_klv_sony_custom_groups.mxf", "mxf_klv_sony_custom_one_group.mxf"})
        QTest::newRow(name) << QString::fromLatin1(name) << int(Mxf::SonyCustomWrapped);
}

void TestMxfWriterFiles::headerMetadata()
{
    QFETCH(QString, name);
    QFETCH(int, wrapping);
    const QJsonObject expected = expectation(name);
    QVERIFY2(!expected.isEmpty(), qPrintable(name));
    QFile device(filesDir + QLatin1Char('/') + name);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Mxf::File file(&device);
    const long long runIn = number(expected["run_in"]);
    const QJsonArray partitions = expected["partitions"].toArray();
    const long long duration = number(expected["duration"]);

    MessageCapture quiet;
    // The expected partition offsets are counted from the end of the run-in, so it is added to
    // reach the place in the file. With a run-in of 0 the two are the same.
    Partition header(&file, runIn + number(partitions[0]), Mxf::WrappingType(wrapping));
    QVERIFY(header.parse());
    QVERIFY(header.isHeader());

    const Mxf::Package *material = header.materialPackage();
    QVERIFY(material != nullptr);
    QCOMPARE(trackIds(*material), (QList<quint32> {1, 2, 3}));
    const Mxf::Package *essence = header.essencePackage();
    QVERIFY(essence != nullptr);
    QCOMPARE(trackIds(*essence), (QList<quint32> {1, 2}));
    for (const Mxf::Package *package : {material, essence}) {
        for (const Mxf::Track *track : package->tracks()) {
            // A failed QCOMPARE leaves the test function, so first() below is reached only with
            // exactly one sequence in the list. A set read twice and attached twice would fail
            // here.
            QCOMPARE(track->sequences().size(), 1);
            const Mxf::Sequence *sequence = track->sequences().first();
            // Comparing the sequence's own UID with the reference the track holds proves that the
            // two were joined by reference. Order in the file would not do, since some files store
            // their sets shuffled.
            QCOMPARE(sequence->instanceUid(), track->trackSequence());
            QCOMPARE(sequence->duration(), duration);
        }
    }
    const Mxf::TimecodeComponent *timecode = material->firstTimecodeComponent();
    QVERIFY(timecode != nullptr);
    QCOMPARE(timecode->startTimecode(), number(expected["timecode_start"]));
    QCOMPARE(timecode->roundedTimecodeBase(), quint16(25));
    QVERIFY(material->firstSourceClip() != nullptr);
    // The material package's clip must name the very package that essencePackage() chose, so the
    // two lookups confirm each other.
    QCOMPARE(material->firstSourceClip()->sourcePackageId(), essence->uid());

    const QJsonArray size = expected["picture_size"].toArray();
    QVERIFY(!essence->videoDescriptors().isEmpty());
    QCOMPARE(essence->videoDescriptors().first()->storedWidth(), size[0].toInt());
    QCOMPARE(essence->videoDescriptors().first()->storedHeight(), size[1].toInt());
    QCOMPARE(essence->audioDescriptors().size(), 1);

    // The first body partition's essence starts at the first element the writer put there.
    const QJsonArray frames = expected[expected.contains("groups") ? "groups" : "frames"].toArray();
    // The second partition is parsed afresh from its own offset, without help from the header
    // parsed above.
    Partition body(&file, runIn + number(partitions[1]), Mxf::WrappingType(wrapping));
    QVERIFY(body.parse());
    QVERIFY(body.essenceStart().isPresent());
    // The writer's number is compared as it stands, without the run-in that was added to the
    // partition offsets. The three indices pick the first number of the first element of the first
    // frame or group.
    QCOMPARE(body.essenceStart().value(), number(frames[0][0][0]));
}

QTEST_GUILESS_MAIN(TestMxfWriterFiles)
#include "tst_writerfiles.moc"
