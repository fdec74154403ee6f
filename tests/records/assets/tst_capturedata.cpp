/*
 * Checks CaptureData and the smaller ChunkGroupData: their JSON forms, how they read incomplete or
 * malformed input, and how they behave when detached or compared. Project, tape and recording ID
 * are the fields whose setters leave change marks here; the other fields in the sample change
 * silently. A shared sample record leaves those three marks behind, so tests about marking either
 * expect them or clear them first. Reading also sets marks, and they add up over successive reads.
 */
#include "records/assets/CaptureData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

// The two UUIDs differ, so mixing up the recording and chunk group fields would fail the
// comparisons.
const QUuid recording(QStringLiteral("6f1c3d1e-6a3b-4f8e-9d2c-1a2b3c4d5e6f"));
const QUuid group(QStringLiteral("0b9e7a54-3c1d-4e2f-8a6b-7c8d9e0f1a2b"));

// Capture ID 0 and chunk index 0 count as set, chunk group ID 0 does not.
CaptureData sampleCapture()
{
    CaptureData capture;
    capture.setCaptureID(0);
    capture.setChunkGroupID(0);
    capture.setChunkGroupIndex(0);
    capture.setChunkGroupUUID(group);
    capture.setProject(QStringLiteral("News"));
    capture.setTape(QStringLiteral("A001"));
    capture.setRecordingID(recording);
    capture.setSource(QStringLiteral("CAM 1"));
    return capture;
}

} // namespace

class TestCaptureData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void settersMarkTrackedFieldsOnly();
    void roundTrip();
    void readingMarksPresentKeys();
    void detaching();
    void flattening();

    void chunkGroupForms();
    void chunkGroupReading_data();
    void chunkGroupReading();
};

void TestCaptureData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "capture-new.json";
    QTest::newRow("full") << false << 0 << "capture-full.json";
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "capture-dirty.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "capture-display.json";
}

void TestCaptureData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    CaptureData capture = empty ? CaptureData() : sampleCapture();
    capture.clearDirty();
    // This sets a mark without changing the value, so the dirty-only row has exactly one marked
    // field, the tape.
    capture.markDirty(CaptureTape);
    QCOMPARE_GOLDEN(capture.toJSON(flags), "records/assets/golden/" + fixture);
}

void TestCaptureData::settersMarkTrackedFieldsOnly()
{
    CaptureData capture = sampleCapture();
    // Seven setters ran with new values besides these, or with values for untracked fields, yet
    // only the three tracked fields are marked.
    QCOMPARE(capture.dirty(), (QSet<int> {CaptureProject, CaptureTape, CaptureRecordingID}));
    capture.clearDirty();
    // The tracked fields get the values they already hold and the untracked ones get new values.
    // Neither leaves a mark.
    capture.setProject(QStringLiteral("News"));
    capture.setTape(QStringLiteral("A001"));
    capture.setRecordingID(recording);
    capture.setCaptureID(9);
    capture.setChunkGroupID(9);
    capture.setChunkGroupIndex(9);
    // A null UUID is left out of the JSON expected below, while the empty source is still written
    // as an empty string.
    capture.setChunkGroupUUID(QUuid());
    capture.setSource(QString());
    QVERIFY(!capture.isDirty());

    // Nothing marked: the IDs, the group and the source are still written.
    QCOMPARE_JSON(capture.toJSON(SystemData::DirtyOnly),
        QJsonDocument::fromJson(R"({"capture_id": 9, "chunk_group_id": 9, "chunk_group_index": 9, "source": ""})")
            .object());
}

void TestCaptureData::roundTrip()
{
    CaptureData capture = sampleCapture();
    // The sample's group ID of 0 counts as not set, so a non-zero one is needed to see it carried
    // across.
    capture.setChunkGroupID(4);
    CaptureData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(capture.toJSON(0)))));
    QCOMPARE(read.captureID(), 0);
    QCOMPARE(read.chunkGroupID(), 4);
    QCOMPARE(read.chunkGroupIndex(), 0);
    QCOMPARE(read.chunkGroupUUID(), group);
    QCOMPARE(read.project(), QStringLiteral("News"));
    QCOMPARE(read.tape(), QStringLiteral("A001"));
    QCOMPARE(read.recordingID(), recording);
    QCOMPARE(read.source(), QStringLiteral("CAM 1"));
    // Reading into a fresh record marks the tracked fields whose keys are present, so a caller
    // wanting an unmarked record has to clear it afterwards.
    QCOMPARE(read.dirty(), (QSet<int> {CaptureProject, CaptureTape, CaptureRecordingID}));
}

void TestCaptureData::readingMarksPresentKeys()
{
    CaptureData capture = sampleCapture();
    capture.setChunkGroupID(4);
    capture.clearDirty();
    QVERIFY(capture.fromJSON(QVariantMap {{QStringLiteral("project"), QStringLiteral("News")}}));
    // The same text marks all the same; the ID is read as absent, the group stays.
    QCOMPARE(capture.dirty(), QSet<int> {CaptureProject});
    QCOMPARE(capture.captureID(), -1);
    QCOMPARE(capture.chunkGroupID(), 4);
    QCOMPARE(capture.chunkGroupIndex(), 0);
    QCOMPARE(capture.chunkGroupUUID(), group);
    // The source is emptied when its key is missing, and no mark records that.
    QVERIFY(capture.source().isEmpty());

    QVERIFY(capture.fromJSON(JSON::JSONToVariant(QByteArray(
        R"({"capture_id": "x", "chunk_group_id": "x", "chunk_group_uuid": "no uuid", "recording_id": "no uuid"})"))));
    // Unusable IDs fall back differently: the capture ID to -1, the chunk group ID to 0. Malformed
    // UUIDs become null.
    QCOMPARE(capture.captureID(), -1);
    QCOMPARE(capture.chunkGroupID(), 0);
    QVERIFY(capture.chunkGroupUUID().isNull());
    QVERIFY(capture.recordingID().isNull());
    // The project mark comes from the previous read, since reading does not clear marks. The
    // recording ID is marked because its key was present, even though its text was not a UUID.
    QCOMPARE(capture.dirty(), (QSet<int> {CaptureProject, CaptureRecordingID}));

    // Input that is not a map still returns true and leaves the project as it was.
    QVERIFY(capture.fromJSON(QVariant(QStringLiteral("not a map"))));
    QCOMPARE(capture.project(), QStringLiteral("News"));
}

void TestCaptureData::detaching()
{
    CaptureData capture = sampleCapture();
    capture.setCaptureID(7);
    capture.setChunkGroupID(3);
    capture.setChunkGroupIndex(2);
    capture.clearDirty();
    QVERIFY(capture.isValid());
    // Only the two database IDs are reset to -1. The index, 2, is the position within the group
    // and is kept.
    capture.detachFromDatabase();
    QCOMPARE(capture.captureID(), -1);
    QCOMPARE(capture.chunkGroupID(), -1);
    QCOMPARE(capture.chunkGroupIndex(), 2);
    QVERIFY(!capture.isValid());
    QVERIFY(!capture.isDirty());
}

void TestCaptureData::flattening()
{
    CaptureData capture = sampleCapture();
    CaptureData other = sampleCapture();
    other.setRecordingID(QUuid());
    // Marks are dropped where both records hold the same value. Project and tape match, so only
    // the recording ID, null in the other record, stays marked.
    capture.flattenDirtyFields(other);
    QCOMPARE(capture.dirty(), QSet<int> {CaptureRecordingID});

    // The first call removed the tape mark, so it is put back. This time the tapes differ, A001
    // against B002, and the mark survives.
    capture.markDirty(CaptureTape);
    other.setTape(QStringLiteral("B002"));
    capture.flattenDirtyFields(other);
    QCOMPARE(capture.dirty(), (QSet<int> {CaptureTape, CaptureRecordingID}));
}

void TestCaptureData::chunkGroupForms()
{
    ChunkGroupData chunkGroup;
    // A new group writes its ID of -1 and an empty source, but no UUID key until one is set.
    QCOMPARE_JSON(chunkGroup.toJSON(), QJsonDocument::fromJson(R"({"chunk_group_id": -1, "source": ""})").object());
    chunkGroup.setChunkGroupID(3);
    chunkGroup.setSource(QStringLiteral("CAM 2"));
    chunkGroup.setUuid(group);
    QVERIFY(chunkGroup.isValid());
    QCOMPARE_JSON(chunkGroup.toJSON(),
        QJsonDocument::fromJson(R"({"chunk_group_id": 3, "source": "CAM 2",
                                    "chunk_group_uuid": "0b9e7a54-3c1d-4e2f-8a6b-7c8d9e0f1a2b"})")
            .object());

    ChunkGroupData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(chunkGroup.toJSON()))));
    QCOMPARE(read.chunkGroupID(), 3);
    QCOMPARE(read.source(), QStringLiteral("CAM 2"));
    QCOMPARE(read.uuid(), group);
}

void TestCaptureData::chunkGroupReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("hasUuid");

    // A missing or non-numeric ID reads as 0, not as the -1 of a new group. Input that is not a
    // map is treated the same way.
    QTest::newRow("empty map") << QByteArray("{}") << 0 << false;
    QTest::newRow("not a map") << QByteArray("[1]") << 0 << false;
    QTest::newRow("id as text") << QByteArray(R"({"chunk_group_id": "x"})") << 0 << false;
    // The ID is read even though the UUID beside it is malformed, and the group still ends up
    // invalid, so a positive ID alone is not enough.
    QTest::newRow("bad uuid") << QByteArray(R"({"chunk_group_id": 2, "chunk_group_uuid": "x"})") << 2 << false;
}

void TestCaptureData::chunkGroupReading()
{
    QFETCH(QByteArray, json);
    QFETCH(int, id);
    QFETCH(bool, hasUuid);

    ChunkGroupData chunkGroup;
    // Old values are put in first, so the checks prove that reading clears the source and the UUID
    // and does not merely leave them unset.
    chunkGroup.setSource(QStringLiteral("old"));
    chunkGroup.setUuid(group);
    QVERIFY(chunkGroup.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(chunkGroup.chunkGroupID(), id);
    QVERIFY(chunkGroup.source().isEmpty());
    QCOMPARE(!chunkGroup.uuid().isNull(), hasUuid);
    QVERIFY(!chunkGroup.isValid());
}

QTEST_GUILESS_MAIN(TestCaptureData)
#include "tst_capturedata.moc"
