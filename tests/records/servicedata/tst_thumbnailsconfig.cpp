#include "records/servicedata/TimelineThumbnailsConfig.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QDir>
#include <QTest>

using System::Util::TimelineThumbnailsConfig;

namespace {

// The default output path is the folder the program started in, which the fixture cannot
// know: the written map has it replaced by a fixed text.
QVariant withFixedPath(const QVariant &json)
{
    QVariantMap map = json.toMap();
    if (map.value(QStringLiteral("timeline_output_path")) == TimelineThumbnailsConfig::defaultOutputPath())
        map.insert(QStringLiteral("timeline_output_path"), QStringLiteral("/start/folder"));
    return map;
}

TimelineThumbnailsConfig custom()
{
    TimelineThumbnailsConfig config;
    config.setIsGrayOutput(true);
    config.setGridColumns(4);
    config.setGridRows(0);
    config.setThumbnailWidth(320);
    config.setSamplingInterval(2, true);
    config.setOutputPath(QStringLiteral("/renders/thumbs"));
    config.setAspectRatio(Media::AspectRatio(16, 9, Media::AspectRatio::Pixel));
    return config;
}

} // namespace

class TestThumbnailsConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void settersReplaceNegativesOnly_data();
    void settersReplaceNegativesOnly();
    void thumbnailHeight_data();
    void thumbnailHeight();
    void roundTrip();
    void reading_data();
    void reading();
    void readingEmptyOrNoMap();
};

void TestThumbnailsConfig::defaults()
{
    const TimelineThumbnailsConfig config;
    QCOMPARE(config.getGridSize(), 66);
    QCOMPARE(config.getThumbnailHeight(), 177);
    QCOMPARE(config.getOutputPath(), QDir::currentPath());
    QCOMPARE_GOLDEN(withFixedPath(config.toJSON()), "records/servicedata/golden/thumbnails-default.json");
}

void TestThumbnailsConfig::settersReplaceNegativesOnly_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("interval");
    QTest::newRow("negative") << -1 << 6 << 11 << 177 << 30;
    QTest::newRow("zero") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("positive") << 9 << 9 << 9 << 9 << 9;
}

void TestThumbnailsConfig::settersReplaceNegativesOnly()
{
    QFETCH(int, given);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, width);
    QFETCH(int, interval);
    TimelineThumbnailsConfig config = custom();
    config.setGridColumns(given);
    config.setGridRows(given);
    config.setThumbnailWidth(given);
    config.setSamplingInterval(given, false);
    QCOMPARE(config.getGridColumns(), columns);
    QCOMPARE(config.getGridRows(), rows);
    QCOMPARE(config.getThumbnailWidth(), width);
    QCOMPARE(config.getSamplingInterval(), interval);
    QVERIFY(!config.isSamplingIntervalInSeconds());
    config.setOutputPath(QString());
    QCOMPARE(config.getOutputPath(), TimelineThumbnailsConfig::defaultOutputPath());
    config.setAspectRatio(Media::AspectRatio());
    QCOMPARE(config.getAspectRatio().toString(), QStringLiteral("1:1"));
}

void TestThumbnailsConfig::thumbnailHeight_data()
{
    QTest::addColumn<Media::AspectRatio>("ratio");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1:1") << Media::AspectRatio(1, 1, Media::AspectRatio::Display) << 177 << 177;
    QTest::newRow("16:9") << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << 177 << 99;
    QTest::newRow("4:3") << Media::AspectRatio(4, 3, Media::AspectRatio::Display) << 177 << 132;
    QTest::newRow("unreduced 32:18") << Media::AspectRatio(32, 18, Media::AspectRatio::Display) << 177 << 99;
    QTest::newRow("width 0") << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << 0 << 0;
}

void TestThumbnailsConfig::thumbnailHeight()
{
    QFETCH(Media::AspectRatio, ratio);
    QFETCH(int, width);
    QFETCH(int, height);
    TimelineThumbnailsConfig config;
    config.setAspectRatio(ratio);
    config.setThumbnailWidth(width);
    QCOMPARE(config.getThumbnailHeight(), height);
}

void TestThumbnailsConfig::roundTrip()
{
    TimelineThumbnailsConfig read;
    QVERIFY(read.fromJSON(custom().toJSON()));
    QCOMPARE(read.toJSON(), custom().toJSON());
    QCOMPARE(read.getAspectRatio().type(), Media::AspectRatio::Display);
    QCOMPARE(read.getGridRows(), 0);
    QVERIFY(read.isSamplingIntervalInSeconds());
}

// Each row reads one map into the custom configuration; fields after a failing key keep
// their values.
void TestThumbnailsConfig::reading_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<bool>("gray");
    QTest::newRow("rows only") << QVariantMap {{"grid_row_num", 4}} << true << 4 << 4 << "/renders/thumbs"
                               << "16:9" << true;
    QTest::newRow("columns not a number")
        << QVariantMap {{"grid_column_num", "abc"}, {"grid_row_num", 4}, {"output_format_flag", false}} << false << 4
        << 0 << "/renders/thumbs"
        << "16:9" << true;
    QTest::newRow("negative kept") << QVariantMap {{"grid_column_num", -3}} << true << -3 << 0 << "/renders/thumbs"
                                   << "16:9" << true;
    QTest::newRow("empty path") << QVariantMap {{"timeline_output_path", ""}, {"output_format_flag", false}} << false
                                << 4 << 0 << ""
                                << "16:9" << true;
    QTest::newRow("bad ratio") << QVariantMap {{"thumbnail_aspect_ratio", "16x9"}, {"output_format_flag", false}}
                               << false << 4 << 0 << "/renders/thumbs"
                               << "-1:-1" << true;
    QTest::newRow("gray off") << QVariantMap {{"output_format_flag", false}} << true << 4 << 0 << "/renders/thumbs"
                              << "16:9" << false;
}

void TestThumbnailsConfig::reading()
{
    QFETCH(QVariantMap, json);
    QFETCH(bool, ok);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, path);
    QFETCH(QString, ratio);
    QFETCH(bool, gray);
    TimelineThumbnailsConfig config = custom();
    MessageCapture capture;
    QCOMPARE(config.fromJSON(json), ok);
    QCOMPARE(config.getGridColumns(), columns);
    QCOMPARE(config.getGridRows(), rows);
    QCOMPARE(config.getOutputPath(), path);
    QCOMPARE(config.getAspectRatio().toString(), ratio);
    QCOMPARE(config.getIsGrayOutput(), gray);
    // The unit flag is read only with its own key.
    QVERIFY(config.isSamplingIntervalInSeconds());
}

void TestThumbnailsConfig::readingEmptyOrNoMap()
{
    TimelineThumbnailsConfig config = custom();
    QVERIFY(!config.fromJSON(QVariantMap()));
    QVERIFY(!config.fromJSON(QStringLiteral("text")));
    QCOMPARE(config.toJSON(), custom().toJSON());
}

QTEST_GUILESS_MAIN(TestThumbnailsConfig)
#include "tst_thumbnailsconfig.moc"
