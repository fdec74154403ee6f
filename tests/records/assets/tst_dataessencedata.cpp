/*
 * Checks DataEssenceData: its JSON forms, its debug text, and how the caption type relates to the
 * encoding. The constructor derives the caption type from the encoding, while fromJSON takes it
 * from a text of its own, so the two paths are tested apart. Tables hold enum values as plain
 * numbers, which also lets them carry values outside the enums.
 */
#include "records/assets/DataEssenceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

class TestDataEssenceData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void captionFromEncoding_data();
    void captionFromEncoding();
    void captionTexts_data();
    void captionTexts();
    void reading();
    void debugForm();
};

void TestDataEssenceData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "dataessence-new.json";
    QTest::newRow("full") << false << 0 << "dataessence-full.json";
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "dataessence-dirty.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "dataessence-display.json";
}

void TestDataEssenceData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    MessageCapture capture;
    DataEssenceData essence;
    if (!empty) {
        essence = DataEssenceData(2, 1, Media::AncEncodingId::QuickTimeCea708Captions);
        essence.setEssenceID(6);
        essence.setClipID(7);
        // Clears the marks after the setters, so the dirty-only row shows what is written when
        // nothing is marked.
        essence.clearDirty();
    }
    QCOMPARE_GOLDEN(essence.toJSON(flags), "records/assets/golden/" + fixture);
}

// Only 101 and 102 lead to a caption type. The values 100, 300 and 0 are accepted as having none,
// while 150 also gives none but with a warning.
void TestDataEssenceData::captionFromEncoding_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("caption");
    QTest::addColumn<bool>("warned");

    QTest::newRow("608") << 101 << int(CaptionCEA608Digital) << false;
    QTest::newRow("708") << 102 << int(CaptionCEA708) << false;
    QTest::newRow("closed captions") << 100 << int(CaptionNone) << false;
    QTest::newRow("mxf data") << 300 << int(CaptionNone) << false;
    QTest::newRow("none") << 0 << int(CaptionNone) << false;
    QTest::newRow("unexpected") << 150 << int(CaptionNone) << true;
}

void TestDataEssenceData::captionFromEncoding()
{
    QFETCH(int, encoding);
    QFETCH(int, caption);
    QFETCH(bool, warned);

    // Has to exist before the essence, because the warning is raised while the essence is being
    // constructed.
    MessageCapture capture;
    const DataEssenceData essence(2, 1, Media::AncEncodingId::AncEncodingId(encoding));
    QCOMPARE(int(essence.captionType()), caption);
    QCOMPARE(int(essence.encoding()), encoding);
    QCOMPARE(essence.track(), 2);
    QCOMPARE(essence.channel(), 1);
    QVERIFY(!essence.isDirty());
    // The text names 150 outright, so a further row that warns would need its own expected text.
    QCOMPARE(capture.warnings(),
        warned ? QStringList {QStringLiteral("DataEssenceData: unexpected anc encoding: 150")} : QStringList());
}

void TestDataEssenceData::captionTexts_data()
{
    QTest::addColumn<int>("caption");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << int(CaptionNone) << "none";
    QTest::newRow("line 21") << int(CaptionCEA608Line21) << "cea608_line21";
    QTest::newRow("608 digital") << int(CaptionCEA608Digital) << "cea608_digital";
    QTest::newRow("708") << int(CaptionCEA708) << "cea708";
    QTest::newRow("out of range") << 9 << "none";
}

// Checks each text twice, directly and after a trip through JSON. The value 9 is written as "none"
// and does not come back as 9, which is why texts are compared and not the enum values.
void TestDataEssenceData::captionTexts()
{
    QFETCH(int, caption);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(closedCaptionTypeToString(ClosedCaptionType(caption)), text);
    DataEssenceData essence;
    essence.setCaptionType(ClosedCaptionType(caption));
    DataEssenceData read;
    QVERIFY(read.fromJSON(essence.toJSON(0)));
    QCOMPARE(closedCaptionTypeToString(read.captionType()), text);
}

void TestDataEssenceData::reading()
{
    // Starts with a caption type of CEA708, so the first reading shows a value being reset and not
    // just a default.
    DataEssenceData essence(2, 1, Media::AncEncodingId::QuickTimeCea708Captions);
    // The encoding key is absent and gives -1. The caption text is in capitals and is not
    // recognised, so it gives CaptionNone and does not keep the old type.
    QVERIFY(essence.fromJSON(JSON::JSONToVariant(QByteArray(R"({"caption_type": "CEA708"})"))));
    QCOMPARE(essence.captionType(), CaptionNone);
    QCOMPARE(int(essence.encoding()), -1);
    QVERIFY(
        essence.fromJSON(JSON::JSONToVariant(QByteArray(R"({"encoding_id": 101, "caption_type": "cea608_line21"})"))));
    QCOMPARE(essence.encoding(), Media::AncEncodingId::QuickTimeCea608Captions);
    QCOMPARE(essence.captionType(), CaptionCEA608Line21);
    // Reading leaves no marks here, unlike reading into ClipMetaData.
    QVERIFY(!essence.isDirty());
}

void TestDataEssenceData::debugForm()
{
    QString text;
    DataEssenceData essence(2, 1);
    essence.setEssenceID(6);
    QDebug(&text) << essence;
    QVERIFY2(text.startsWith(QStringLiteral("DataEssenceData: @")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("DataEssenceID: 6 Track: 2 ")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestDataEssenceData)
#include "tst_dataessencedata.moc"
