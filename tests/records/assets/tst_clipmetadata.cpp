/*
 * Checks the JSON form of ClipMetaData together with its dirty marks, the set of changed fields
 * that DirtyOnly writing selects from. Most cases start from sampleMetaData, whose setters leave
 * marks behind, and call clearDirty before the step under test so that only the marks of that step
 * remain. The cases then compare the written map, the values read back, or the set of marks.
 * Setting, copying and reading each mark by a rule of their own, and the tests pin down the
 * differences.
 */
#include "records/assets/ClipMetaData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

const QUuid metaUuid(QStringLiteral("3d2c1b0a-9f8e-4d7c-8b6a-5f4e3d2c1b0a"));
const Media::FrameRate pal(25, 1, false);

// Every call gives equal values, so two results can stand for the same record in the copying and
// flattening tests. All seven descriptive fields come back marked, since they go through the
// setters.
ClipMetaData sampleMetaData()
{
    ClipMetaData metaData;
    metaData.setMetaDataID(5);
    metaData.setUuid(metaUuid);
    metaData.setClipName(QStringLiteral("Interview"));
    metaData.setClipNameExt(QStringLiteral("Interview.mxf"));
    metaData.setScene(QStringLiteral("12"));
    metaData.setTake(QStringLiteral("3"));
    // The 890 milliseconds do not survive the JSON form; roundTrip expects the time back in whole
    // seconds.
    metaData.setCaptured(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    metaData.setTimecodeIn(Media::Timecode(10, 0, 0, 0, pal));
    // Ten seconds and 12 frames after the start, which is 262 frames at 25 frames per second.
    metaData.setTimecodeOut(Media::Timecode(10, 0, 10, 12, pal));
    return metaData;
}

} // namespace

class TestClipMetaData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void dirtyOnlyWithNothingMarked();
    void settersMark();
    void roundTrip();
    void readingCaptured_data();
    void readingCaptured();
    void readingOtherKeys();
    void nonDropTimecodes_data();
    void nonDropTimecodes();
    void copying();
    void flattening();
    void detaching();
    void debugForm();
};

void TestClipMetaData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "clipmetadata-new.json";
    QTest::newRow("full") << false << 0 << "clipmetadata-full.json";
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "clipmetadata-dirty.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "clipmetadata-display.json";
}

// The two marks are set by hand and not through setters, so the values are the same in each of the
// full rows and only the flags change what is written. The "new" row carries the marks too, but
// writes without DirtyOnly.
void TestClipMetaData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    ClipMetaData metaData = empty ? ClipMetaData() : sampleMetaData();
    metaData.clearDirty();
    metaData.markDirty(ClipMetaDataTake);
    metaData.markDirty(ClipMetaDataTimecodeOut);
    QCOMPARE_GOLDEN(metaData.toJSON(flags), "records/assets/golden/" + fixture);
}

// The ID and UUID identify the record, so they are written even when no field is marked.
void TestClipMetaData::dirtyOnlyWithNothingMarked()
{
    ClipMetaData metaData = sampleMetaData();
    metaData.clearDirty();
    QCOMPARE_JSON(metaData.toJSON(SystemData::DirtyOnly),
        QJsonDocument::fromJson(R"({"metadata_id": 5, "metadata_uuid": "3d2c1b0a-9f8e-4d7c-8b6a-5f4e3d2c1b0a"})")
            .object());
    // Any ID but -1 is written.
    metaData.setMetaDataID(0);
    // A null UUID is left out, while the ID of 0 is still written. Neither of these two setters
    // leaves a mark.
    metaData.setUuid(QUuid());
    QCOMPARE_JSON(metaData.toJSON(SystemData::DirtyOnly), QJsonDocument::fromJson(R"({"metadata_id": 0})").object());
}

// A setter marks its field only when the value changes. The ID and UUID are set in the sample as
// well, but are missing from the expected marks.
void TestClipMetaData::settersMark()
{
    ClipMetaData metaData = sampleMetaData();
    QCOMPARE(metaData.dirty(),
        (QSet<int> {ClipMetaDataClipName, ClipMetaDataClipNameExt, ClipMetaDataScene, ClipMetaDataTake,
            ClipMetaDataCaptured, ClipMetaDataTimecodeIn, ClipMetaDataTimecodeOut}));
    const ClipMetaData same = sampleMetaData();
    metaData.clearDirty();
    metaData.copyFrom(same);
    // copyFrom leaves this field alone, as the copying test shows, so its setter is called
    // separately with the equal value.
    metaData.setClipNameExt(same.clipNameExt());
    QVERIFY(!metaData.isDirty());
    // Same frames at another rate is another timecode.
    metaData.setTimecodeIn(Media::Timecode(10, 0, 0, 0, Media::FrameRate(50, 1, false)));
    QCOMPARE(metaData.dirty(), QSet<int> {ClipMetaDataTimecodeIn});
}

void TestClipMetaData::roundTrip()
{
    const ClipMetaData metaData = sampleMetaData();
    ClipMetaData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(metaData.toJSON(0)))));
    QCOMPARE(read.metaDataID(), 5);
    QCOMPARE(read.uuid(), metaUuid);
    QCOMPARE(read.clipName(), metaData.clipName());
    QCOMPARE(read.clipNameExt(), metaData.clipNameExt());
    QCOMPARE(read.scene(), metaData.scene());
    QCOMPARE(read.take(), metaData.take());
    // The expected time lacks the 890 milliseconds of the sample, because the text holds whole
    // seconds.
    QCOMPARE(read.captured(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QCOMPARE(read.timecodeIn(), metaData.timecodeIn());
    QCOMPARE(read.timecodeOut(), metaData.timecodeOut());
    // Reading marks the fields it finds, which here are the same seven that the setters marked in
    // the sample.
    QCOMPARE(read.dirty(), metaData.dirty());
}

// Separates a value that cannot be read from one that says there is no date. An absent key or
// unreadable text keeps the old date without a mark; empty text and null clear it and mark the
// change.
void TestClipMetaData::readingCaptured_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("stays");

    QTest::newRow("absent") << QByteArray("{}") << false << true;
    QTest::newRow("not a date") << QByteArray(R"({"captured": "yesterday"})") << false << true;
    QTest::newRow("empty text") << QByteArray(R"({"captured": ""})") << true << false;
    QTest::newRow("null") << QByteArray(R"({"captured": null})") << true << false;
    QTest::newRow("date") << QByteArray(R"({"captured": "2020-01-02T03:04:05Z"})") << true << false;
}

void TestClipMetaData::readingCaptured()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, marked);
    QFETCH(bool, stays);

    ClipMetaData metaData = sampleMetaData();
    const QDateTime before = metaData.captured();
    metaData.clearDirty();
    MessageCapture messages;
    // Reading succeeds in every row, so a bad date does not make the whole record fail.
    QVERIFY(metaData.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(metaData.isDirty(ClipMetaDataCaptured), marked);
    QCOMPARE(metaData.captured() == before, stays);
}

// An absent key does not mean the same for all fields: the ID falls back to -1 and the UUID to
// null, while the others keep their values.
void TestClipMetaData::readingOtherKeys()
{
    ClipMetaData metaData = sampleMetaData();
    metaData.clearDirty();
    QVERIFY(metaData.fromJSON(QVariantMap()));
    // The ID and UUID read as absent; every other field and mark stays.
    QCOMPARE(metaData.metaDataID(), -1);
    QVERIFY(metaData.uuid().isNull());
    QCOMPARE(metaData.clipName(), QStringLiteral("Interview"));
    QVERIFY(!metaData.isDirty());

    QVERIFY(metaData.fromJSON(JSON::JSONToVariant(QByteArray(
        R"({"metadata_uuid": "bad", "clip_name": "Interview", "timecode_in": "10:00:00:00", "take": "4"})"))));
    QVERIFY(metaData.uuid().isNull());
    QVERIFY(metaData.timecodeIn().isNull());
    QCOMPARE(metaData.take(), QStringLiteral("4"));
    // The clip name is marked although "Interview" is what it held before, so reading marks a
    // field by its presence and not by a change, unlike a setter. The timecode is marked too: its
    // text names no frame rate, so it was read as null.
    QCOMPARE(metaData.dirty(), (QSet<int> {ClipMetaDataClipName, ClipMetaDataTake, ClipMetaDataTimecodeIn}));
}

// The rate follows the frames in the text. At these rates over 1001, counting without dropped
// frames needs the suffix "nd", and the form without a suffix means drop-frame.
void TestClipMetaData::nonDropTimecodes_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<bool>("dropFrame");
    QTest::addColumn<QString>("text");

    QTest::newRow("30000/1001 nd") << 30000 << false << "10:00:00:00:30000/1001 nd";
    QTest::newRow("30000/1001 df") << 30000 << true << "10:00:00:00:30000/1001";
    QTest::newRow("60000/1001 nd") << 60000 << false << "10:00:00:00:60000/1001 nd";
}

void TestClipMetaData::nonDropTimecodes()
{
    QFETCH(int, numerator);
    QFETCH(bool, dropFrame);
    QFETCH(QString, text);

    ClipMetaData metaData;
    metaData.setTimecodeIn(Media::Timecode(10, 0, 0, 0, Media::FrameRate(numerator, 1001, dropFrame)));
    QCOMPARE(metaData.toJSON(0).toMap().value(QStringLiteral("timecode_in")).toString(), text);
    ClipMetaData read;
    QVERIFY(read.fromJSON(metaData.toJSON(0)));
    // Compares whole timecodes, so a lost "nd" would show up as a timecode of another rate.
    QCOMPARE(read.timecodeIn(), metaData.timecodeIn());
}

// Takes over the ID and UUID without marking them and leaves clipNameExt as it was. That gives six
// marks here, not the seven of sampleMetaData.
void TestClipMetaData::copying()
{
    ClipMetaData metaData;
    metaData.setClipNameExt(QStringLiteral("mine.mov"));
    metaData.clearDirty();
    metaData.copyFrom(sampleMetaData());
    QCOMPARE(metaData.metaDataID(), 5);
    QCOMPARE(metaData.uuid(), metaUuid);
    QCOMPARE(metaData.clipNameExt(), QStringLiteral("mine.mov"));
    QCOMPARE(metaData.dirty(),
        (QSet<int> {ClipMetaDataClipName, ClipMetaDataScene, ClipMetaDataTake, ClipMetaDataCaptured,
            ClipMetaDataTimecodeIn, ClipMetaDataTimecodeOut}));
}

void TestClipMetaData::flattening()
{
    ClipMetaData metaData = sampleMetaData();
    ClipMetaData other = sampleMetaData();
    other.setClipNameExt(QStringLiteral("x"));
    other.setTake(QStringLiteral("9"));
    // All seven fields are marked at this point. Flattening drops the marks of the five that equal
    // the other record and keeps the two that differ.
    metaData.flattenDirtyFields(other);
    QCOMPARE(metaData.dirty(), (QSet<int> {ClipMetaDataClipNameExt, ClipMetaDataTake}));
}

// Detaching resets the ID to -1 but keeps the UUID, and isValid turns false with it. The marks are
// cleared beforehand to show that detaching adds none.
void TestClipMetaData::detaching()
{
    ClipMetaData metaData = sampleMetaData();
    metaData.clearDirty();
    QVERIFY(metaData.isValid());
    metaData.detachFromDatabase();
    QCOMPARE(metaData.metaDataID(), -1);
    QCOMPARE(metaData.uuid(), metaUuid);
    QVERIFY(!metaData.isValid());
    QVERIFY(!metaData.isDirty());
}

void TestClipMetaData::debugForm()
{
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so the text is complete
    // before it is checked. What follows the @ is not compared, only the start and the end of the
    // line.
    QDebug(&text) << sampleMetaData();
    QVERIFY2(text.startsWith(QStringLiteral("ClipMetaData: @")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(". Clipname: \"Interview\" MetaID: 5 ")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestClipMetaData)
#include "tst_clipmetadata.moc"
