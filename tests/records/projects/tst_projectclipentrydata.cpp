/*
 * Checks what a project clip adds to the sequence entry it can be copied into: its own ID key, the
 * subclip flag and the multicam offsets. Each test writes or reads a small map, and the full form
 * is held against a golden file. The flag and the offsets treat a missing key differently, so the
 * tests read an empty map on purpose.
 */
#include "records/projects/ProjectClipEntryData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;
using Media::FrameRate;
using Media::Timecode;

namespace {

ProjectClipEntryData fullClip()
{
    ProjectClipEntryData clip(4, Timecode(10, 0, 0, 0, FrameRate(25, 1, false)),
        Timecode(10, 0, 10, 0, FrameRate(25, 1, false)), QStringLiteral("shot"), QString(), QString());
    clip.setDatabaseEntryID(31);
    clip.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    clip.setSubclip(true);
    clip.setMulticamOffsetData(QStringLiteral("a:0;b:12"));
    return clip;
}

} // namespace

class TestProjectClipEntryData : public QObject
{
    Q_OBJECT

private slots:
    void fullForm();
    void ownIdKeys();
    void subclipFlag();
    void multicamOffsets();
    void copyKeepsKeys();
};

void TestProjectClipEntryData::fullForm()
{
    const ProjectClipEntryData clip = fullClip();
    QVERIFY(clip.isValid());
    QCOMPARE_GOLDEN(clip.toJSON(0), "records/projects/golden/projectclip-full.json");
    ProjectClipEntryData read;
    // The trip through JSON text must lose nothing, so the second output is compared with the same
    // golden file.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(clip.toJSON(0)))));
    QCOMPARE_GOLDEN(read.toJSON(0), "records/projects/golden/projectclip-full.json");
}

void TestProjectClipEntryData::ownIdKeys()
{
    ProjectClipEntryData clip;
    // The ID keys of a sequence entry mean nothing to a clip: the ID stays -1 and the UUID null.
    QVERIFY(clip.fromJSON(JSON::JSONToVariant(
        QByteArray(R"({"sequence_entry_id": 5, "sequence_entry_uuid": "59d0c430-f990-ad4d-bbf9-f75aab1280ea"})"))));
    QCOMPARE(clip.databaseEntryID(), -1);
    QVERIFY(clip.uuid().isNull());
    clip.setDatabaseEntryID(6);
    const QVariantMap map = clip.toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("project_clip_id")).toInt(), 6);
    QVERIFY(!map.contains(QStringLiteral("sequence_entry_id")));
}

void TestProjectClipEntryData::subclipFlag()
{
    ProjectClipEntryData clip;
    QVERIFY(!clip.toJSON(0).toMap().contains(QStringLiteral("subclip")));
    clip.setSubclip(true);
    // A missing key keeps the flag, and an explicit false clears it. Neither the setter nor
    // reading marks the clip as changed.
    QVERIFY(clip.fromJSON(QVariantMap()));
    QVERIFY(clip.isSubclip());
    QVERIFY(clip.fromJSON(QVariantMap {{QStringLiteral("subclip"), false}}));
    QVERIFY(!clip.isSubclip());
    QVERIFY(!clip.isDirty());
}

void TestProjectClipEntryData::multicamOffsets()
{
    ProjectClipEntryData clip = fullClip();
    clip.clearDirty();
    // Here a missing key does clear the text, but without a mark. A key that is present marks the
    // field even when its text is empty.
    QVERIFY(clip.fromJSON(QVariantMap()));
    QVERIFY(clip.multicamOffsetData().isEmpty());
    QVERIFY(!clip.isDirty(ProjectClipEntryMulticamOffsetData));
    QVERIFY(clip.fromJSON(QVariantMap {{QStringLiteral("multicam_offset_data"), QString()}}));
    QVERIFY(clip.isDirty(ProjectClipEntryMulticamOffsetData));

    clip = fullClip();
    clip.clearDirty();
    QVERIFY(!clip.toJSON(SystemData::DirtyOnly).toMap().contains(QStringLiteral("multicam_offset_data")));
    clip.setMulticamOffsetData(QString());
    // Emptying the offsets sets the mark, yet the key stays out of the dirty-only form.
    QVERIFY(clip.isDirty(ProjectClipEntryMulticamOffsetData));
    QVERIFY(!clip.toJSON(SystemData::DirtyOnly).toMap().contains(QStringLiteral("multicam_offset_data")));
}

void TestProjectClipEntryData::copyKeepsKeys()
{
    // The copy into the base type drops the derived part. The clip's key names must therefore be
    // kept in the base's data and cannot come from a virtual method.
    const SequenceEntryData entry = fullClip();
    QVERIFY(entry.toJSON(0).toMap().contains(QStringLiteral("project_clip_id")));
}

QTEST_GUILESS_MAIN(TestProjectClipEntryData)
#include "tst_projectclipentrydata.moc"
