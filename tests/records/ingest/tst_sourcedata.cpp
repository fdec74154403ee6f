#include "records/ingest/SourceData.h"
#include "records/ingest/SubClipData.h"

#include "GoldenJson.h"

#include <QTest>

using namespace Qorm;

namespace {

const QUuid asset("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}");

SubClipData interview()
{
    SubClipData clip;
    clip.clipName = QStringLiteral("Interview");
    clip.timecodeIn = Media::Timecode(1, 0, 0, 0, Media::FrameRate(25, 1, false));
    clip.timecodeOut = Media::Timecode(1, 0, 10, 0, Media::FrameRate(25, 1, false));
    clip.assetUuid = asset;
    clip.projectId = 7;
    clip.projectFolderId = 5;
    clip.thumbnail = QStringLiteral("thumbs/a.jpg");
    return clip;
}

} // namespace

class TestSourceData : public QObject
{
    Q_OBJECT

private slots:
    void sourceForms();
    void sourceIdWrittenAboveZero_data();
    void sourceIdWrittenAboveZero();
    void sourceReadFailures_data();
    void sourceReadFailures();
    void sourceReadsBack();
    void sourceValidityAndEquality();

    void subClipForm();
    void subClipFolderNeedsProject();
    void subClipReadsBack();
    void subClipReadClears();
};

void TestSourceData::sourceForms()
{
    QCOMPARE_GOLDEN(SourceData(3, QStringLiteral("Input 1"), QStringLiteral("sdi"), false).toJSON(),
        "records/ingest/golden/source-full.json");
    QCOMPARE_GOLDEN(SourceData().toJSON(), "records/ingest/golden/source-new.json");
    QVERIFY(
        !SourceData(3, QStringLiteral("n"), QStringLiteral("t")).toJSON().toMap().contains(QStringLiteral("enabled")));
}

void TestSourceData::sourceIdWrittenAboveZero_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("written");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("3") << 3 << true;
}

void TestSourceData::sourceIdWrittenAboveZero()
{
    QFETCH(int, id);
    QFETCH(bool, written);
    const QVariantMap map = SourceData(id, QStringLiteral("n"), QStringLiteral("t")).toJSON().toMap();
    QCOMPARE(map.contains(QStringLiteral("source_id")), written);
}

void TestSourceData::sourceReadFailures_data()
{
    QTest::addColumn<QVariant>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("typeAfter");
    QTest::addColumn<int>("idAfter");
    QTest::newRow("null") << QVariant() << "untouched" << QString() << 0;
    QTest::newRow("no type, with name") << QVariant(QVariantMap {{"source_id", 4}, {"name", "n"}})
                                        << "missing type parameter" << QString() << 4;
    QTest::newRow("no type, no name") << QVariant(QVariantMap {}) << "missing type parameter" << QString() << 0;
    QTest::newRow("JSON null type") << QVariant(QVariantMap {{"type", QVariant::fromValue(nullptr)}, {"name", "n"}})
                                    << "missing type parameter" << QString() << 0;
    QTest::newRow("no name") << QVariant(QVariantMap {{"type", "sdi"}}) << "Missing name parameter"
                             << "sdi" << 0;
}

void TestSourceData::sourceReadFailures()
{
    QFETCH(QVariant, json);
    QFETCH(QString, error);
    QFETCH(QString, typeAfter);
    QFETCH(int, idAfter);
    SourceData source;
    QString text = QStringLiteral("untouched");
    QVERIFY(!source.fromJSON(json, text));
    QCOMPARE(text, error);
    QCOMPARE(source.type(), typeAfter);
    QCOMPARE(source.id(), idAfter);
}

void TestSourceData::sourceReadsBack()
{
    const SourceData original(3, QStringLiteral("Input 1"), QStringLiteral("sdi"), false);
    SourceData read;
    QString error;
    QVERIFY(read.fromJSON(original.toJSON(), error));
    QVERIFY(error.isEmpty());
    QCOMPARE(read.id(), 3);
    QCOMPARE(read.enabled(), Maybe<bool>(false));
    QCOMPARE(read, original);
    // A null "enabled" leaves the flag unset.
    SourceData unset;
    QVERIFY(
        unset.fromJSON(QVariantMap {{"type", "t"}, {"name", ""}, {"enabled", QVariant::fromValue(nullptr)}}, error));
    QVERIFY(unset.enabled().isAbsent());
    QVERIFY(unset.isValid());
}

void TestSourceData::sourceValidityAndEquality()
{
    QVERIFY(!SourceData().isValid());
    SourceData source;
    source.setName(QLatin1String(""));
    QVERIFY(!source.isValid());
    source.setType(QLatin1String(""));
    QVERIFY(source.isValid());
    QCOMPARE(SourceData(1, QStringLiteral("a"), QStringLiteral("t"), true),
        SourceData(2, QStringLiteral("a"), QStringLiteral("t")));
    QVERIFY(SourceData(1, QStringLiteral("a"), QStringLiteral("t"))
        != SourceData(1, QStringLiteral("a"), QStringLiteral("u")));
}

void TestSourceData::subClipForm()
{
    QCOMPARE_GOLDEN(interview().toJSON(), "records/ingest/golden/subclip-full.json");
    QCOMPARE(SubClipData().toJSON().toMap(), QVariantMap());
}

void TestSourceData::subClipFolderNeedsProject()
{
    SubClipData clip;
    clip.projectFolderId = 5;
    QCOMPARE(clip.toJSON().toMap(), QVariantMap());
    SubClipData read;
    read.fromJSON(QVariantMap {{"project_folder_id", 5}});
    QCOMPARE(read.projectFolderId, -1);
}

void TestSourceData::subClipReadsBack()
{
    SubClipData read;
    QVERIFY(read.fromJSON(interview().toJSON()));
    QCOMPARE(read.timecodeIn, interview().timecodeIn);
    QCOMPARE(read.timecodeOut.toString(Media::Timecode::FormatWithRate), QStringLiteral("01:00:10:00:25/1"));
    QCOMPARE(read.assetUuid, asset);
    QCOMPARE(read.projectFolderId, 5);
    QCOMPARE_GOLDEN(read.toJSON(), "records/ingest/golden/subclip-full.json");

    SubClipData bad;
    bad.fromJSON(QVariantMap {{"timecode_in", "soon"}, {"asset_uuid", "nope"}, {"project_id", "x"}});
    QVERIFY(bad.timecodeIn.isNull());
    QVERIFY(bad.assetUuid.isNull());
    QCOMPARE(bad.projectId, 0);
}

void TestSourceData::subClipReadClears()
{
    SubClipData clip = interview();
    QVERIFY(clip.fromJSON(QVariantMap()));
    QVERIFY(clip.clipName.isNull());
    QVERIFY(clip.timecodeIn.isNull());
    QVERIFY(clip.assetUuid.isNull());
    QCOMPARE(clip.projectId, -1);
    QCOMPARE(clip.projectFolderId, -1);
    QVERIFY(clip.thumbnail.isNull());
}

QTEST_GUILESS_MAIN(TestSourceData)
#include "tst_sourcedata.moc"
