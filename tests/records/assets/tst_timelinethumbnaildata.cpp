/*
 * Checks how a timeline thumbnail strip is written as JSON, read back and marked as changed. The
 * tests drive a fresh strip through its setters or fromJSON, then compare the output of toJSON,
 * the getters or the set of marks from dirty(). The full form is checked against a key table, the
 * short form against the few fields just set, and reading against rows that pair a JSON text with
 * a result and marks. No strip is shared between tests, so their order is free.
 */
#include "records/assets/TimelineThumbnailData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

QVariant readJSON(const char *text)
{
    return JSON::JSONToVariant(QByteArray(text));
}

// These ten figures start at 0; with the two ids and the two file texts they make up the 14 keys
// of the full form.
const char *const figureKeys[] = {"timeline_index", "timeline_width", "timeline_height", "timeline_columns",
    "timeline_rows", "thumbnail_width", "thumbnail_height", "thumbnail_count", "sampling_interval", "version"};

} // namespace

class TestTimelineThumbnailData : public QObject
{
    Q_OBJECT

private slots:
    void newStripFullForm();
    void dirtyOnlyMeansExactlyOne();
    void absolutePathsStay();
    void roundTripThroughText();

    void reading_data();
    void reading();
    void readingStopsAtTheFirstBadFigure();
    void settersAlwaysMark();
};

void TestTimelineThumbnailData::newStripFullForm()
{
    // Ids that were never set are written as null rather than 0, while the file texts are written
    // as empty strings.
    QJsonObject expected {{QStringLiteral("timeline_thumbnail_id"), QJsonValue()},
        {QStringLiteral("clip_id"), QJsonValue()}, {QStringLiteral("filename"), QString()},
        {QStringLiteral("filepath"), QString()}};
    for (const char *key : figureKeys)
        expected.insert(QString::fromLatin1(key), 0);
    const TimelineThumbnailData strip;
    QVERIFY(!strip.isValid());
    QCOMPARE_JSON(strip.toJSON(0), QJsonValue(expected));
}

void TestTimelineThumbnailData::dirtyOnlyMeansExactlyOne()
{
    TimelineThumbnailData strip;
    QVERIFY(strip.toJSON(SystemData::DirtyOnly).toMap().isEmpty());
    // Nothing is marked, yet all 14 keys appear: the short form needs flags equal to DirtyOnly,
    // and one more bit brings back the full form.
    QCOMPARE(strip.toJSON(SystemData::DirtyOnly | SystemData::NoAsset).toMap().size(), 14);

    strip.setFileName(QStringLiteral("strip.jpg"));
    strip.setThumbnailCount(40);
    strip.setTimelineThumbnailId(9);
    // Three setters give four keys, because the one mark for the file name writes both "filename"
    // and the path derived from it.
    QCOMPARE_JSON(strip.toJSON(SystemData::DirtyOnly),
        QJsonValue(QJsonObject {{QStringLiteral("timeline_thumbnail_id"), 9},
            {QStringLiteral("filename"), QStringLiteral("strip.jpg")},
            {QStringLiteral("filepath"), QStringLiteral("images/images-ip/strip.jpg")},
            {QStringLiteral("thumbnail_count"), 40}}));
}

void TestTimelineThumbnailData::absolutePathsStay()
{
    TimelineThumbnailData strip;
    // The path begins with a slash, so it is written as it stands, without the "images/images-ip/"
    // prefix that a bare name gets.
    strip.setFileName(QStringLiteral("/var/cache/strip.jpg"));
    QCOMPARE(
        strip.toJSON(0).toMap().value(QStringLiteral("filepath")).toString(), QStringLiteral("/var/cache/strip.jpg"));
}

void TestTimelineThumbnailData::roundTripThroughText()
{
    TimelineThumbnailData strip;
    strip.setTimelineThumbnailId(9);
    strip.setClipId(7);
    strip.setFileName(QStringLiteral("strip.jpg"));
    strip.setTimelineIndex(1);
    strip.setTimelineWidth(1770);
    strip.setTimelineHeight(1000);
    strip.setTimelineColumns(10);
    strip.setTimelineRows(10);
    strip.setThumbnailWidth(177);
    strip.setThumbnailHeight(100);
    strip.setThumbnailCount(100);
    strip.setSamplingInterval(25);
    strip.setVersion(2);
    TimelineThumbnailData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(strip.toJSON(0)))));
    QCOMPARE(read.toJSON(0), strip.toJSON(0));
    // Reading marks the same fields as the setters did, so a strip that was just read counts as
    // changed.
    QCOMPARE(read.dirty(), strip.dirty());
    QVERIFY(read.isValid());
}

void TestTimelineThumbnailData::reading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("marks");

    QTest::newRow("empty map") << QByteArray("{}") << false << QList<int>();
    QTest::newRow("no map") << QByteArray("[1]") << false << QList<int>();
    QTest::newRow("clip id") << QByteArray(R"({"clip_id": 7})") << true << QList<int> {1};
    // An id that is no number is passed over without failing the read; the version after it is
    // still taken, so mark 12 stands alone.
    QTest::newRow("id that is no number")
        << QByteArray(R"({"timeline_thumbnail_id": "x", "version": 2})") << true << QList<int> {12};
    QTest::newRow("empty file name") << QByteArray(R"({"filename": ""})") << false << QList<int>();
    // "filepath" is ignored on reading, as it follows from the file name; just mark 2 is set.
    QTest::newRow("file name") << QByteArray(R"({"filename": "a.jpg", "filepath": "x"})") << true << QList<int> {2};
}

void TestTimelineThumbnailData::reading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, result);
    QFETCH(QList<int>, marks);

    TimelineThumbnailData strip;
    QCOMPARE(strip.fromJSON(JSON::JSONToVariant(json)), result);
    QCOMPARE(strip.dirty(), QSet<int>(marks.begin(), marks.end()));
}

void TestTimelineThumbnailData::readingStopsAtTheFirstBadFigure()
{
    TimelineThumbnailData strip;
    // Fields are read in the reader's own order, not alphabetically: index 3 is stored, "wide"
    // fails, and height and file name are never reached. What was read before the failure stays
    // stored and marked.
    QVERIFY(!strip.fromJSON(
        readJSON(R"({"timeline_index": 3, "timeline_width": "wide", "timeline_height": 5, "filename": "a.jpg"})")));
    QCOMPARE(strip.getTimelineIndex(), 3u);
    QCOMPARE(strip.getTimelineWidth(), 0u);
    QCOMPARE(strip.getTimelineHeight(), 0u);
    QVERIFY(strip.getFileName().isEmpty());
    QCOMPARE(strip.dirty(), QSet<int> {TimelineThumbnailData::TimelineIndex});
}

void TestTimelineThumbnailData::settersAlwaysMark()
{
    TimelineThumbnailData strip;
    // These are the values a new strip already holds, so the marks come from the call itself and
    // not from a difference in value.
    strip.setVersion(0);
    strip.setClipId(0);
    strip.setFileName(QString());
    QCOMPARE(strip.dirty(),
        (QSet<int> {TimelineThumbnailData::Version, TimelineThumbnailData::ClipId, TimelineThumbnailData::FileName}));
}

QTEST_GUILESS_MAIN(TestTimelineThumbnailData)
#include "tst_timelinethumbnaildata.moc"
