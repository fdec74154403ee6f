/*
 * Checks how a capture marker is written to JSON and read back, and how it keeps track of changed
 * fields. Most tests start from one filled marker, clear its change marks, and then look at the
 * marks that a setter, a reading or a flattening leaves. The golden files fix the written form, in
 * full with toJSON(0) and by changes with toJSON(1), while the round trip compares values after a
 * pass through text.
 */
#include "records/logentries/Marker.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

const Media::FrameRate pal(25, 1, false);
const QUuid markerUuid(QStringLiteral("{12345678-90ab-cdef-1234-567890abcdef}"));

// The constructor marks nothing as changed, but the setters do, so a fresh result carries marks
// for user and modified time and none for time, comment or colour. Tests that watch marks call
// clearDirty() first.
OldCaptureMarker fullMarker()
{
    OldCaptureMarker marker(Media::Timecode(10, 0, 1, 0, pal), QStringLiteral("Cut"), QColor(0, 255, 0));
    marker.setDatabaseEntryID(12);
    marker.setCaptureID(3);
    marker.setUuid(markerUuid);
    marker.setUser(QStringLiteral("ben"));
    // This is a local time, so the moment it names depends on the zone in force. The golden
    // comparison in fullForm therefore pins the zone.
    marker.setModified(QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7), Qt::LocalTime));
    marker.setCustomData(QStringLiteral("angle"), QStringLiteral("wide"));
    return marker;
}

} // namespace

class TestMarker : public QObject
{
    Q_OBJECT

private slots:
    void defaultFullForm();
    void fullForm();
    void dirtyForm();
    void idsInBothForms();
    void clearedColourIsSentAsNull();
    void roundTripThroughText();
    void readingAbsentKeys();
    void readingModifiedTimes();
    void readingPassesCustomFailuresOn();
    void settersMarkChanges();
    void validity();
    void flattening();
};

void TestMarker::defaultFullForm()
{
    QCOMPARE_GOLDEN(OldCaptureMarker().toJSON(0), "records/logentries/golden/marker-default.json");
}

void TestMarker::fullForm()
{
    // In POSIX zone notation the number is what is added to local time to reach UTC, so ZUR-1 lies
    // one hour east: 06:06:07 here is 05:06:07 UTC. The object is named so that it lives until the
    // comparison is done.
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(fullMarker().toJSON(0), "records/logentries/golden/marker-full.json");
}

void TestMarker::dirtyForm()
{
    OldCaptureMarker marker = fullMarker();
    // Without this the user mark set by fullMarker would still stand, and the golden file would
    // need the user as well as the three fields changed below.
    marker.clearDirty();
    marker.setComment(QString());
    marker.setModified(QDateTime());
    marker.setTime(Media::Timecode());
    QCOMPARE_GOLDEN(marker.toJSON(1), "records/logentries/golden/marker-dirty.json");
}

void TestMarker::idsInBothForms()
{
    OldCaptureMarker marker;
    marker.setDatabaseEntryID(12);
    marker.setCaptureID(3);
    // Ids carry no change mark, so they must be written even when just changes are asked for. The
    // one golden file serves both forms, so the full form may add nothing for fields left at their
    // defaults.
    QCOMPARE_GOLDEN(marker.toJSON(1), "records/logentries/golden/marker-ids.json");
    QCOMPARE_GOLDEN(marker.toJSON(0), "records/logentries/golden/marker-ids.json");
}

void TestMarker::clearedColourIsSentAsNull()
{
    OldCaptureMarker marker = fullMarker();
    marker.clearDirty();
    marker.setColor(QColor());
    const QByteArray text = JSON::VariantToJSON(marker.toJSON(1));
    QVERIFY2(text.contains("\"color\":null"), text.constData());
    // The reading marker starts out green, so an invalid colour afterwards comes from the null in
    // the text and not from a default.
    OldCaptureMarker read = fullMarker();
    QVERIFY(read.fromJSON(JSON::JSONToVariant(text)));
    QVERIFY(!read.color().isValid());
    QVERIFY(read.isDirty(MarkerColor));
}

void TestMarker::roundTripThroughText()
{
    const OldCaptureMarker written = fullMarker();
    OldCaptureMarker read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(written.toJSON(0)))));
    QCOMPARE(read.databaseEntryID(), 12);
    QCOMPARE(read.captureID(), 3);
    QCOMPARE(read.uuid(), markerUuid);
    QCOMPARE(read.time(), written.time());
    QCOMPARE(read.color(), written.color());
    QCOMPARE(read.comment(), written.comment());
    QCOMPARE(read.user(), written.user());
    QCOMPARE(read.modified(), written.modified());
    QCOMPARE(read.customData(), written.customData());
    // Ids, uuid and custom data were read too but have no entry among these marks. The outer
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(read.dirty(), (QSet<int> {MarkerTime, MarkerComment, MarkerColor, MarkerUser, MarkerModified}));
}

void TestMarker::readingAbsentKeys()
{
    OldCaptureMarker marker = fullMarker();
    marker.clearDirty();
    // The map holds nothing but an unreadable time. Absent ids and uuid fall back to their unset
    // values, while absent comment, user and colour keep what they had. The bad time becomes a
    // null timecode, which counts as a change, and the reading still succeeds.
    QVERIFY(marker.fromJSON(QVariantMap {{QStringLiteral("time"), QStringLiteral("bad")}}));
    QCOMPARE(marker.databaseEntryID(), -1);
    QVERIFY(marker.uuid().isNull());
    QCOMPARE(marker.captureID(), -1);
    QVERIFY(marker.time().isNull());
    QCOMPARE(marker.dirty(), QSet<int> {MarkerTime});
    QCOMPARE(marker.comment(), QStringLiteral("Cut"));
    QCOMPARE(marker.user(), QStringLiteral("ben"));
    QCOMPARE(marker.color(), QColor(0, 255, 0));
}

void TestMarker::readingModifiedTimes()
{
    OldCaptureMarker marker = fullMarker();
    const QDateTime before = marker.modified();
    marker.clearDirty();
    MessageCapture capture;
    marker.fromJSON(QVariantMap {{QStringLiteral("modified"), QStringLiteral("later")}});
    QCOMPARE(marker.modified(), before);
    QVERIFY(!marker.isDirty());
    marker.fromJSON(QVariantMap {{QStringLiteral("modified"), QString()}});
    QVERIFY(marker.modified().isNull());
    QCOMPARE(marker.dirty(), QSet<int> {MarkerModified});
    // Counted after both readings: "later" logs the one message and changes nothing, and the empty
    // text clears the time without logging this.
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("invalid date string:")), 1);
}

void TestMarker::readingPassesCustomFailuresOn()
{
    OldCaptureMarker marker;
    MessageCapture capture;
    // The type table declares "when" a QDate, which "someday" cannot become, and that failure
    // turns into the result of the whole reading.
    QVERIFY(!marker.fromJSON(QVariantMap {{QStringLiteral("capture_id"), 5},
        {QStringLiteral("custom"), QVariantMap {{QStringLiteral("when"), QStringLiteral("someday")}}},
        {QStringLiteral("customtypes"), QVariantMap {{QStringLiteral("when"), QStringLiteral("QDate")}}}}));
    // The rest is read all the same.
    QCOMPARE(marker.captureID(), 5);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("customFromJSON can't convert: ")), 1);
}

void TestMarker::settersMarkChanges()
{
    OldCaptureMarker marker = fullMarker();
    marker.clearDirty();
    marker.setTime(marker.time());
    marker.setColor(marker.color());
    marker.setComment(marker.comment());
    marker.setUser(marker.user());
    marker.setModified(marker.modified());
    // These three do change values, the ids from 12 and 3 to 1, yet identity is left out of change
    // tracking.
    marker.setDatabaseEntryID(1);
    marker.setCaptureID(1);
    marker.setUuid(QUuid());
    QVERIFY(!marker.isDirty());
    marker.setTime(Media::Timecode(1, 0, 0, 0, pal));
    marker.setColor(QColor(Qt::red));
    marker.setComment(QStringLiteral("x"));
    marker.setUser(QStringLiteral("y"));
    marker.setModified(QDateTime());
    // Written as numbers, this also ties the five marker fields to the values 1 to 5.
    QCOMPARE(marker.dirty(), (QSet<int> {1, 2, 3, 4, 5}));
    const OldCaptureMarker made(Media::Timecode(1, 0, 0, 0, pal), QStringLiteral("c"), QColor(Qt::red));
    QVERIFY(!made.isDirty());
    QCOMPARE(made.captureID(), -1);
}

void TestMarker::validity()
{
    OldCaptureMarker marker = fullMarker();
    QVERIFY(marker.isValid());
    marker.setUuid(QUuid());
    QVERIFY(!marker.isValid());
    // Starts again from a full marker, so that the id of 0 is the one thing wrong with it.
    marker = fullMarker();
    marker.setDatabaseEntryID(0);
    QVERIFY(!marker.isValid());
}

void TestMarker::flattening()
{
    const OldCaptureMarker reference = fullMarker();
    OldCaptureMarker marker = reference;
    marker.setCustomData(QStringLiteral("angle"), QStringLiteral("wide"));
    marker.flattenDirtyFields(reference);
    // The marks on user and modified time come from fullMarker and stay, though both values equal
    // the reference's. The custom field mark is dropped because its value is the same.
    QCOMPARE(marker.dirty(), (QSet<int> {MarkerUser, MarkerModified}));
    QVERIFY(!marker.hasDirtyCustomFields());
    marker.setComment(QStringLiteral("changed"));
    marker.flattenDirtyFields(reference);
    QVERIFY(marker.isDirty(MarkerComment));
}

// A core application is enough, as QColor is used here as a plain value. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMarker)
#include "tst_marker.moc"
