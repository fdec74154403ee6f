#include "records/searchresults/SearchResults.h"

#include "MessageCapture.h"

#include <QtTest>

using namespace Search;

Q_DECLARE_METATYPE(Search::SortDescription)

namespace {

const Media::FrameRate fps25(25, 1, false);

} // namespace

class TestSearchResults : public QObject
{
    Q_OBJECT

private slots:
    void sortDescriptionWrites_data();
    void sortDescriptionWrites();
    void sortDescriptionReads_data();
    void sortDescriptionReads();
    void sortDescriptionEquality();
    void resultValidity_data();
    void resultValidity();
    void resultIds();
    void resultWithDataWritesTimes();
    void resultWithDataChoosesItsRecord();
    void resultWithDataReads();
    void resultWithDataRoundTrip();
    void cachedSearchReads();
    void cachedSearchWrites_data();
    void cachedSearchWrites();
    void defaultCachedSearch();
    void notAnObjectReadsAsEmpty();
};

void TestSearchResults::sortDescriptionWrites_data()
{
    QTest::addColumn<SortDescription>("sort");
    QTest::addColumn<QVariantMap>("json");
    SortDescription both(CLIPNAME, Qt::DescendingOrder);
    both.customFieldName = QStringLiteral("cf_scene");
    QTest::newRow("fixed wins") << both << QVariantMap {{"fixed_field", "CLIPNAME"}, {"sort_order", "descending"}};
    QTest::newRow("custom") << SortDescription(QStringLiteral("cf_take"), Qt::AscendingOrder)
                            << QVariantMap {{"custom_field", "cf_take"}, {"sort_order", "ascending"}};
    QTest::newRow("unset") << SortDescription() << QVariantMap {{"sort_order", "ascending"}};
}

void TestSearchResults::sortDescriptionWrites()
{
    QFETCH(SortDescription, sort);
    QFETCH(QVariantMap, json);
    QCOMPARE(sort.toJSON().toMap(), json);
}

void TestSearchResults::sortDescriptionReads_data()
{
    QTest::addColumn<SortDescription>("before");
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<SortDescription>("after");
    QTest::addColumn<int>("warnings");
    QTest::newRow("custom only") << SortDescription() << QVariantMap {{"custom_field", "cf_take"}}
                                 << SortDescription(QStringLiteral("cf_take"), Qt::AscendingOrder) << 0;
    QTest::newRow("order case matters") << SortDescription()
                                        << QVariantMap {{"fixed_field", "TAKE"}, {"sort_order", "Descending"}}
                                        << SortDescription(TAKE, Qt::AscendingOrder) << 0;
    SortDescription descending(SCENE, Qt::DescendingOrder);
    descending.customFieldName = QStringLiteral("cf_keep");
    SortDescription ascending = descending;
    ascending.order = Qt::AscendingOrder;
    QTest::newRow("no order makes it ascending") << descending << QVariantMap {} << ascending << 0;
    SortDescription keepsCustom(QStringLiteral("cf_keep"), Qt::AscendingOrder);
    SortDescription fixedAdded = keepsCustom;
    fixedAdded.fixedField = TAPE;
    fixedAdded.order = Qt::DescendingOrder;
    QTest::newRow("fixed leaves the custom name")
        << keepsCustom
        << QVariantMap {{"fixed_field", "TAPE"}, {"custom_field", "cf_other"}, {"sort_order", "descending"}}
        << fixedAdded << 0;
    QTest::newRow("unknown fixed field warns")
        << SortDescription(TAKE, Qt::AscendingOrder) << QVariantMap {{"fixed_field", "take"}} << SortDescription() << 1;
}

void TestSearchResults::sortDescriptionReads()
{
    QFETCH(SortDescription, before);
    QFETCH(QVariantMap, json);
    QFETCH(SortDescription, after);
    QFETCH(int, warnings);
    MessageCapture capture;
    SortDescription sort = before;
    QVERIFY(sort.fromJSON(json));
    QCOMPARE(sort.fixedField, after.fixedField);
    QCOMPARE(sort.customFieldName, after.customFieldName);
    QCOMPARE(sort.order, after.order);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestSearchResults::sortDescriptionEquality()
{
    QVERIFY(!SortDescription().isValid());
    QVERIFY(SortDescription(CLIPNAME, Qt::AscendingOrder).isValid());
    QVERIFY(SortDescription(QStringLiteral("x"), Qt::AscendingOrder).isValid());
    QVERIFY(SortDescription(QStringLiteral("x"), Qt::AscendingOrder)
        == SortDescription(QStringLiteral("x"), Qt::AscendingOrder));
    QVERIFY(SortDescription(QStringLiteral("x"), Qt::AscendingOrder)
        != SortDescription(QStringLiteral("X"), Qt::AscendingOrder));
    QVERIFY(SortDescription(CLIPNAME, Qt::AscendingOrder) != SortDescription(CLIPNAME, Qt::DescendingOrder));

    // Reading what was written gives the same description back.
    const SortDescription custom(QStringLiteral("cf_take"), Qt::DescendingOrder);
    SortDescription read;
    read.fromJSON(custom.toJSON());
    QVERIFY(read == custom);
}

void TestSearchResults::resultValidity_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("none") << QVariantMap {} << false;
    QTest::newRow("project only") << QVariantMap {{"project_id", 5}} << false;
    QTest::newRow("project clip only") << QVariantMap {{"project_clip_id", 5}} << false;
    QTest::newRow("clip 0") << QVariantMap {{"clip_id", 0}} << false;
    QTest::newRow("clip") << QVariantMap {{"clip_id", 3}} << true;
    QTest::newRow("capture") << QVariantMap {{"capture_id", 3}} << true;
    QTest::newRow("media space") << QVariantMap {{"media_space_id", 1}} << true;
    QTest::newRow("project entry") << QVariantMap {{"project_entry_id", 9}} << true;
    QTest::newRow("id as text") << QVariantMap {{"file_id", "12"}} << true;
    QTest::newRow("id no number") << QVariantMap {{"file_id", "twelve"}} << false;
}

void TestSearchResults::resultValidity()
{
    QFETCH(QVariantMap, json);
    QFETCH(bool, valid);
    Result result;
    QVERIFY(result.fromJSON(json));
    QCOMPARE(result.isValid(), valid);
}

void TestSearchResults::resultIds()
{
    Result result;
    QCOMPARE(result.toJSON().toMap(), QVariantMap());
    result.clipID = 0;
    result.projectID = -5;
    result.sequenceMarkerID = 7;
    QCOMPARE(result.toJSON().toMap(), (QVariantMap {{"clip_id", 0}, {"project_id", -5}, {"sequence_marker_id", 7}}));
    QVERIFY(!result.isValid());

    Result read;
    read.fromJSON(QVariantMap {{"sequence_marker_id", 7}, {"marker_id", 4}});
    QCOMPARE(read.sequenceMarkerID, -1);
    QCOMPARE(read.markerID, 4);
    QCOMPARE(read.clipID, -1);
}

void TestSearchResults::resultWithDataWritesTimes()
{
    ResultWithData result;
    result.logEntryID = 3;
    result.markerID = 4;
    result.inTime = Media::Timecode(1, 2, 3, 4, fps25);
    result.outTime = Media::Timecode(1, 2, 5, 0, fps25);
    result.rating = 0;
    result.color = QColor(Qt::red);
    result.name = QStringLiteral("Goal");
    result.thumbnail = QStringLiteral("abcdef.jpg");
    const QVariantMap json = result.toJSON().toMap();
    const QString in = QStringLiteral("01:02:03:04:25/1");
    QCOMPARE(json.value("in").toString(), in);
    QCOMPARE(json.value("time").toString(), in);
    QCOMPARE(json.value("in_time").toString(), in);
    QCOMPARE(json.value("out").toString(), QStringLiteral("01:02:05:00:25/1"));
    QCOMPARE(json.value("out_time").toString(), QStringLiteral("01:02:05:00:25/1"));
    QCOMPARE(json.value("rating"), QVariant(0));
    QCOMPARE(json.value("color").toString(), QStringLiteral("#ff0000"));
    QCOMPARE(json.value("name").toString(), QStringLiteral("Goal"));
    QVERIFY(!json.contains("comment"));
    QVERIFY(!json.contains("data"));
    QCOMPARE(json.value("thumbnail").toString(), QStringLiteral("abcdef.jpg"));
    QVERIFY(json.value("thumbnail_path").toString().endsWith(QStringLiteral("/abcdef.jpg")));

    // Without a log entry or marker only "in" and "out" carry the times.
    ResultWithData clip;
    clip.clipID = 1;
    clip.inTime = result.inTime;
    const QVariantMap clipJson = clip.toJSON().toMap();
    QVERIFY(clipJson.contains("in"));
    QVERIFY(!clipJson.contains("time"));
    QVERIFY(!clipJson.contains("in_time"));
    QVERIFY(!clipJson.contains("rating"));
}

void TestSearchResults::resultWithDataChoosesItsRecord()
{
    ResultWithData result;
    result.clipID = 1;
    result.projectEntryID = 2;
    QCOMPARE(result.toJSON().toMap().value("data"), result.projectEntryData.toJSON(0));
    result.projectEntryID = -1;
    QCOMPARE(result.toJSON().toMap().value("data"), result.clipData.toJSON(0));
    result.rawData = QVariantMap {{"raw", true}};
    QCOMPARE(result.toJSON().toMap().value("data"), result.rawData);
    result.clipID = -1;
    QVERIFY(!result.toJSON().toMap().contains("data"));
}

void TestSearchResults::resultWithDataReads()
{
    MessageCapture capture;
    ResultWithData result;
    result.name = QStringLiteral("stale");
    result.fromJSON(
        QVariantMap {{"log_entry_id", 5}, {"comment", "one"}, {"comments", "two"}, {"color", "not a colour"},
            {"rating", "4"}, {"in", "00:00:01:00:25/1"}, {"out", "garbage"}, {"thumbnail", "t.jpg"}});
    QCOMPARE(result.logEntryID, 5);
    QCOMPARE(result.name, QString());
    QCOMPARE(result.comment, QStringLiteral("two"));
    QCOMPARE(capture.warnings(), QStringList {"SearchResult::fromJSON: use 'comment' rather than 'comments'"});
    QVERIFY(!result.color.isValid());
    QCOMPARE(result.rating, 4);
    QCOMPARE(result.inTime.toString(Media::Timecode::FormatWithRate), QStringLiteral("00:00:01:00:25/1"));
    QVERIFY(result.outTime.isNull());
    QCOMPARE(result.thumbnail, QStringLiteral("t.jpg"));
}

void TestSearchResults::resultWithDataRoundTrip()
{
    ResultWithData result;
    result.clipID = 11;
    result.clipData.fromJSON(QVariantMap {{"id", 11}, {"name", "A001_C002"}});
    result.clipData.clearDirty();
    result.comment = QStringLiteral("note");
    result.color = QColor(QStringLiteral("#12ab34"));
    ResultWithData read;
    read.fromJSON(result.toJSON());
    QCOMPARE(read.clipID, 11);
    QCOMPARE(read.clipData.toJSON(0), result.clipData.toJSON(0));
    QCOMPARE(read.comment, result.comment);
    QCOMPARE(read.color, result.color);
    // Records without an id set do not read the data.
    QCOMPARE(read.sequenceData.toJSON(0), Qorm::SequenceData().toJSON(0));
}

void TestSearchResults::cachedSearchReads()
{
    const QVariantMap json {{"cache_id", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"}, {"complete", true}, {"total", 3},
        {"range", 50},
        {"results",
            QVariantList {
                QVariantMap {{"clip_id", 1}}, QVariantMap {{"project_id", 2}}, QVariantMap {{"file_id", 3}}}}};
    ResultFromCache cache;
    QVERIFY(cache.fromJSON(json));
    QCOMPARE(cache.cacheID, QUuid("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    QVERIFY(cache.complete);
    QCOMPARE(cache.total, 3);
    QCOMPARE(cache.range, 50);
    QCOMPARE(cache.start, 0);
    QCOMPARE(cache.results.size(), 2);
    QCOMPARE(cache.results.at(1).fileID, 3);

    // The list is not emptied first; absent numbers become 0.
    cache.fromJSON(QVariantMap {{"results", QVariantList {QVariantMap {{"image_id", 4}}}}});
    QCOMPARE(cache.results.size(), 3);
    QCOMPARE(cache.total, 0);
    QCOMPARE(cache.range, 0);
    QVERIFY(cache.complete);
    QCOMPARE(cache.cacheID, QUuid("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
}

void TestSearchResults::cachedSearchWrites_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("more");
    QTest::newRow("more") << 120 << 50 << 50 << true;
    QTest::newRow("last page") << 120 << 100 << 20 << false;
    QTest::newRow("huge start") << 10 << std::numeric_limits<int>::max() << 10 << false;
}

void TestSearchResults::cachedSearchWrites()
{
    QFETCH(int, total);
    QFETCH(int, start);
    QFETCH(int, range);
    QFETCH(bool, more);
    ResultFromCache cache;
    cache.total = total;
    cache.start = start;
    cache.range = range;
    QCOMPARE(cache.toJSON().toMap().value("more_available").toBool(), more);
}

void TestSearchResults::defaultCachedSearch()
{
    ResultFromCache cache;
    QCOMPARE(cache.toJSON().toMap(),
        (QVariantMap {{"complete", false}, {"total", 0}, {"start", 0}, {"range", 0}, {"results", QVariantList {}},
            {"description", QString()}, {"more_available", false}}));
    cache.cacheID = QUuid("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}");
    QCOMPARE(
        cache.toJSON().toMap().value("cache_id").toString(), QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
}

void TestSearchResults::notAnObjectReadsAsEmpty()
{
    for (const QVariant &value : {QVariant(), QVariant(42), QVariant(QVariantList {1, 2})}) {
        ResultWithData result;
        QVERIFY(result.fromJSON(value));
        QVERIFY(!result.isValid());
        ResultFromCache cache;
        QVERIFY(cache.fromJSON(value));
        QVERIFY(cache.results.isEmpty());
        SortDescription sort(CLIPNAME, Qt::DescendingOrder);
        QVERIFY(sort.fromJSON(value));
        QCOMPARE(sort.fixedField, CLIPNAME);
        QCOMPARE(sort.order, Qt::AscendingOrder);
    }
}

QTEST_GUILESS_MAIN(TestSearchResults)
#include "tst_searchresults.moc"
