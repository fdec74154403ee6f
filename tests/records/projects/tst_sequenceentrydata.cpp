/*
 * Checks how a sequence entry marks changed fields, writes itself to JSON and reads itself back.
 * fullEntry builds the filled record several tests start from; its setters leave marks, so a test
 * that studies later changes calls clearDirty first. toJSON(0) gives the full form and
 * SystemData::DirtyOnly the marked fields, compared with golden files or key by key. A
 * MessageCapture has to exist before the call whose warnings a test expects.
 */
#include "records/projects/SequenceEntryData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;
using Media::FrameRate;
using Media::Timecode;

namespace {

// Minutes and frames stay zero at 25 frames a second, so at(10, 10) is 10:00:10:00.
Timecode at(int hours, int seconds)
{
    return Timecode(hours, 0, seconds, 0, FrameRate(25, 1, false));
}

SequenceEntryData fullEntry()
{
    SequenceEntryData entry(4, at(10, 0), at(10, 10), QStringLiteral("shot"), QStringLiteral("0123456789abcdef.png"),
        QStringLiteral("good take"));
    entry.setDatabaseEntryID(31);
    entry.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    entry.setIndexInSequence(7, 2);
    return entry;
}

} // namespace

class TestSequenceEntryData : public QObject
{
    Q_OBJECT

private slots:
    void newEntry();
    void fullForm();
    void dirtyForm();
    void indexRules();
    void setIndexInSequence();
    void orderWarnings();
    void thumbnailByCacheKey();
    void oldCommentKey();
    void readingResetsUuid();
    void constructorWarnsAboutClip();
    void validity();
};

void TestSequenceEntryData::newEntry()
{
    QCOMPARE_GOLDEN(SequenceEntryData().toJSON(0), "records/projects/golden/sequenceentry-new.json");
}

void TestSequenceEntryData::fullForm()
{
    const SequenceEntryData entry = fullEntry();
    QCOMPARE_GOLDEN(entry.toJSON(0), "records/projects/golden/sequenceentry-full.json");
    SequenceEntryData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(entry.toJSON(0)))));
    QCOMPARE_GOLDEN(read.toJSON(0), "records/projects/golden/sequenceentry-full.json");
    QCOMPARE(read.start(), at(10, 0));
    // Walks the field numbers from first to last, so the enumerators must stay consecutive.
    // Reading marks each of them but the sequence ID.
    for (int field = SequenceEntryClipID; field <= SequenceEntryIndexInSequence; ++field)
        QCOMPARE(read.isDirty(field), field != SequenceEntrySequenceID);
}

void TestSequenceEntryData::dirtyForm()
{
    SequenceEntryData entry = fullEntry();
    entry.clearDirty();
    // Both fields go from a value to null, so the golden file shows how a cleared field is
    // written.
    entry.setEnd(Timecode());
    entry.setComment(QString());
    QCOMPARE_GOLDEN(entry.toJSON(SystemData::DirtyOnly), "records/projects/golden/sequenceentry-dirty.json");
}

void TestSequenceEntryData::indexRules()
{
    SequenceEntryData entry;
    // Setting the sequence alone gives no index: it stays -1 in the full form, and the dirty form
    // leaves the key out.
    entry.setSequenceID(7);
    QCOMPARE(entry.toJSON(0).toMap().value(QStringLiteral("sequence_index")), QVariant(-1));
    const QVariantMap dirty = entry.toJSON(SystemData::DirtyOnly).toMap();
    QCOMPARE(dirty.value(QStringLiteral("sequence_id")).toInt(), 7);
    QVERIFY(!dirty.contains(QStringLiteral("sequence_index")));
    entry.setIndexInSequence(7, 0);
    QCOMPARE(entry.toJSON(SystemData::DirtyOnly).toMap().value(QStringLiteral("sequence_index")), QVariant(0));
}

void TestSequenceEntryData::setIndexInSequence()
{
    SequenceEntryData entry;
    entry.setIndexInSequence(5, 3);
    entry.clearDirty();
    entry.setIndexInSequence(5, 3);
    QVERIFY(!entry.isDirty());
    // Only the sequence changes here, yet the index is marked too, as the two are set as a pair.
    entry.setIndexInSequence(-1, 3);
    QCOMPARE(entry.sequenceID(), -1);
    QCOMPARE(entry.indexInSequence(), 3);
    QVERIFY(entry.isDirty(SequenceEntryIndexInSequence));
}

void TestSequenceEntryData::orderWarnings()
{
    SequenceEntryData entry = fullEntry();
    entry.clearDirty();
    MessageCapture capture;
    // Setting the present start again neither marks nor warns.
    entry.setStart(at(10, 0));
    QVERIFY(!entry.isDirty());
    // 11:00:00:00 lies after the end, 10:00:10:00. The setter warns but stores the value, and the
    // end set next is checked against this new start.
    entry.setStart(at(11, 0));
    QCOMPARE(entry.start(), at(11, 0));
    QVERIFY(entry.isDirty(SequenceEntryStart));
    entry.setEnd(at(9, 0));
    QVERIFY(entry.isDirty(SequenceEntryEnd));
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("SequenceEntry: start time set after end time: end: \"10:00:10:00\" new start: "
                                     "\"11:00:00:00\""),
            QStringLiteral(
                "SequenceEntry: end time set before start time: start: \"11:00:00:00\" new end: \"09:00:00:00\"")}));
}

void TestSequenceEntryData::thumbnailByCacheKey()
{
    SequenceEntryData entry;
    QImage image(4, 4, QImage::Format_RGB32);
    entry.setThumbnail(image);
    QVERIFY(entry.isDirty(SequenceEntryThumbnail));
    entry.clearDirty();
    // A copied QImage keeps its source's cache key, so the record sees no change. An image built
    // anew with equal pixels would have another key.
    const QImage copy = image;
    entry.setThumbnail(copy);
    QVERIFY(!entry.isDirty());
}

void TestSequenceEntryData::oldCommentKey()
{
    MessageCapture capture;
    SequenceEntryData entry;
    // With both keys present, 'comments' wins and draws a warning.
    QVERIFY(entry.fromJSON(JSON::JSONToVariant(QByteArray(R"({"comment": "a", "comments": "b"})"))));
    QCOMPARE(entry.comment(), QStringLiteral("b"));
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("SequenceEntryData::fromJSON: use 'comment' rather than 'comments'")});
}

void TestSequenceEntryData::readingResetsUuid()
{
    SequenceEntryData entry = fullEntry();
    // The missing UUID key clears the UUID, while the IDs, missing as well, keep 31 and 4.
    QVERIFY(entry.fromJSON(JSON::JSONToVariant(QByteArray(R"({"name": "x"})"))));
    QVERIFY(entry.uuid().isNull());
    QCOMPARE(entry.databaseEntryID(), 31);
    QCOMPARE(entry.clipID(), 4);
}

void TestSequenceEntryData::constructorWarnsAboutClip()
{
    MessageCapture capture;
    // Clip 0 draws a warning but is stored, and construction leaves no marks.
    const SequenceEntryData entry(0, Timecode(), Timecode(), QString(), QString(), QString());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("invalid clip for sequence entry")});
    QCOMPARE(entry.clipID(), 0);
    QVERIFY(!entry.isDirty());
}

void TestSequenceEntryData::validity()
{
    SequenceEntryData entry = fullEntry();
    QVERIFY(entry.isValid());
    entry.setUuid(QUuid());
    QVERIFY(!entry.isValid());
}

QTEST_GUILESS_MAIN(TestSequenceEntryData)
#include "tst_sequenceentrydata.moc"
