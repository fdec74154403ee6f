/*
 * Checks a record base that keeps error, warning and unknown texts for the fields of a record and
 * presents them together as one more field of it. A small sample record tells the base which field
 * that is and how field numbers and JSON keys translate into each other. The tests follow the
 * texts from setter to getter, through clearing, and out to JSON and back. Throughout they watch
 * the change mark, which sits on the field holding the findings and not on the fields the findings
 * are about.
 */
#include "records/mappings/FieldInfoData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

// A record of three fields whose field 2 holds the findings, as a deriving record has them.
QString sampleFieldToString(int field)
{
    switch (field) {
    case 0:
        return QStringLiteral("name");
    case 1:
        return QStringLiteral("format");
    case 2:
        return QStringLiteral("info");
    default:
        return QString();
    }
}

// Searches sampleFieldToString instead of keeping a second table, so the two directions cannot
// drift apart. "format" is found at 1, and a text that names no field runs through to -1.
int sampleFieldFromString(const QString &token)
{
    for (int field = 0; field < 3; ++field) {
        if (sampleFieldToString(field) == token)
            return field;
    }
    return -1;
}

// Hands the base the number of the findings field, 2, and both name functions. The outer JSON key
// "info" is the name of field 2, and the keys inside it are the names of the fields with findings.
class SampleRecord : public FieldInfoData
{
public:
    SampleRecord()
        : FieldInfoData(2, &sampleFieldToString, &sampleFieldFromString)
    {
    }
};

// The text has to be a JSON object: anything else, a parse error included, comes out as an empty
// object.
QJsonValue jsonOf(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestFieldInfoData : public QObject
{
    Q_OBJECT

private slots:
    // A slot named like a test plus _data is no test itself. Qt Test calls it first to fill the
    // table and then runs the test once for each row, so such a pair has to be renamed together.
    void typeTexts_data();
    void typeTexts();
    void setAndGet();
    void clearing();
    void toJSON_data();
    void toJSON();
    void fromJSON_data();
    void fromJSON();
    void roundTripAndCopy();
    void debugStream();
};

void TestFieldInfoData::typeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readAs");
    QTest::newRow("unknown") << "unknown" << 0;
    QTest::newRow("error") << "error" << 1;
    QTest::newRow("warning") << "warning" << 2;
    // Kinds are matched exactly, case included. What matches none reads as 0, the same number that
    // the real text "unknown" gives.
    QTest::newRow("capital W") << "Warning" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("other") << "note" << 0;
}

void TestFieldInfoData::typeTexts()
{
    // QFETCH looks the column up by name at run time, so name and type here must equal those given
    // to addColumn.
    QFETCH(QString, text);
    QFETCH(int, readAs);
    QCOMPARE(int(FieldInfoData::typeFromString(text)), readAs);
    // The way back is tried just where the number's own text equals the row's, which leaves out
    // spellings that merely fall back to 0.
    if (FieldInfoData::typeToString(FieldInfoData::InfoType(readAs)) == text)
        QCOMPARE(
            int(FieldInfoData::typeFromString(FieldInfoData::typeToString(FieldInfoData::InfoType(readAs)))), readAs);
    // 3 is one past the highest kind in the table and has no text.
    QCOMPARE(FieldInfoData::typeToString(FieldInfoData::InfoType(3)), QString());
}

void TestFieldInfoData::setAndGet()
{
    SampleRecord record;
    QVERIFY(!record.isDirty());
    record.setFieldInfo(1, FieldInfoData::Error, QStringLiteral("first"));
    // The same field and kind again replaces the earlier text. The warning set next is kept beside
    // the error, not in place of it.
    record.setFieldInfo(1, FieldInfoData::Error, QStringLiteral("second"));
    record.setFieldInfo(1, FieldInfoData::Warning, QStringLiteral("careful"));
    record.setFieldInfo(0, FieldInfoData::Warning, QStringLiteral("also"));
    QCOMPARE(record.fieldInfo(1, FieldInfoData::Error), QStringLiteral("second"));
    QCOMPARE(record.fieldInfo(1, FieldInfoData::Warning), QStringLiteral("careful"));
    QCOMPARE(record.fieldInfo(0, FieldInfoData::Error), QString());
    // The sample has no field 7, and asking for it gives an empty text like a field without
    // findings.
    QCOMPARE(record.fieldInfo(7, FieldInfoData::Error), QString());
    // Fields come back in ascending order, although field 1 got its warning before field 0.
    QCOMPARE(record.getFieldsWithInfo(FieldInfoData::Warning), (QList<int> {0, 1}));
    QCOMPARE(record.getFieldsWithInfo(FieldInfoData::Error), (QList<int> {1}));
    QCOMPARE(record.getFieldsWithInfo(FieldInfoData::Unknown), QList<int>());
    QCOMPARE(record.dirty(), (QSet<int> {2}));

    // The same text again still marks: the findings were set anew.
    record.clearDirty();
    record.setFieldInfo(1, FieldInfoData::Error, QStringLiteral("second"));
    QCOMPARE(record.dirty(), (QSet<int> {2}));
}

void TestFieldInfoData::clearing()
{
    SampleRecord record;
    // A field without an entry: one kind marks nothing, the whole field marks.
    record.clearFieldInfo(0, FieldInfoData::Error);
    QVERIFY(!record.isDirty());
    record.clearFieldInfo(0);
    QCOMPARE(record.dirty(), (QSet<int> {2}));

    record.setFieldInfo(1, FieldInfoData::Error, QStringLiteral("bad"));
    // Drops the mark left by setFieldInfo, so that the one seen next comes from the clearing
    // itself.
    record.clearDirty();
    record.clearFieldInfo(1, FieldInfoData::Error);
    QCOMPARE(record.dirty(), (QSet<int> {2}));
    QCOMPARE(record.getFieldsWithInfo(FieldInfoData::Error), QList<int>());
    // The emptied entry is still written.
    QCOMPARE_JSON(record.toJSON(0), jsonOf(R"({"info": {"format": {}}})"));

    record.setFieldInfo(0, FieldInfoData::Warning, QStringLiteral("w"));
    // Clearing everything also takes the change mark away, unlike clearing one field, which sets
    // it. Field 2 was marked by the warning just before.
    record.clearFieldInfo();
    QVERIFY(!record.isDirty());
    QCOMPARE_JSON(record.toJSON(0), jsonOf(R"({"info": {}})"));
}

void TestFieldInfoData::toJSON_data()
{
    QTest::addColumn<bool>("withFinding");
    QTest::addColumn<bool>("markedAfter");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("none, full") << false << false << 0 << QByteArray(R"({"info": {}})");
    // With DirtyOnly the key is left out when there is neither a finding nor a mark. A mark alone
    // brings it back with an empty object, as in the next row.
    QTest::newRow("none, dirty only") << false << false << int(SystemData::DirtyOnly) << QByteArray("{}");
    QTest::newRow("none, marked, dirty only")
        << false << true << int(SystemData::DirtyOnly) << QByteArray(R"({"info": {}})");
    QTest::newRow("finding, full") << true << false << 0
                                   << QByteArray(R"({"info": {"name": {"error": "e", "warning": "w"}}})");
    QTest::newRow("finding, dirty only") << true << false << int(SystemData::DirtyOnly)
                                         << QByteArray(R"({"info": {"name": {"error": "e", "warning": "w"}}})");
    // A flag other than DirtyOnly does not alter the findings: the result equals the full form.
    QTest::newRow("finding, other flags") << true << false << int(SystemData::NoAsset)
                                          << QByteArray(R"({"info": {"name": {"error": "e", "warning": "w"}}})");
}

void TestFieldInfoData::toJSON()
{
    QFETCH(bool, withFinding);
    QFETCH(bool, markedAfter);
    QFETCH(int, flags);
    QFETCH(QByteArray, json);
    SampleRecord record;
    if (withFinding) {
        record.setFieldInfo(0, FieldInfoData::Warning, QStringLiteral("w"));
        record.setFieldInfo(0, FieldInfoData::Error, QStringLiteral("e"));
    }
    // Gives a marked record without findings, the same state that clearFieldInfo(0) leaves on an
    // empty one.
    if (markedAfter)
        record.markDirty(2);
    QCOMPARE_JSON(record.toJSON(flags), QJsonValue(QJsonDocument::fromJson(json).object()));
}

void TestFieldInfoData::fromJSON_data()
{
    QTest::addColumn<QByteArray>("json");
    // Stands for two things, the result of fromJSON and the mark on the findings field afterwards.
    // Both depend on whether the key "info" is there, not on whether it holds any findings.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("nameUnknown");
    QTest::addColumn<QString>("nameWarning");
    QTest::addColumn<QString>("formatError");
    QTest::newRow("no key") << QByteArray(R"({"name": "x"})") << false << QString() << QString() << QString();
    QTest::newRow("empty") << QByteArray(R"({"info": {}})") << true << QString() << QString() << QString();
    QTest::newRow("kinds") << QByteArray(R"({"info": {"name": {"warning": "w"}, "format": {"error": "e"}}})") << true
                           << QString() << "w"
                           << "e";
    // Kind texts are compared case-sensitively; an unknown one is the catch-all kind.
    QTest::newRow("capital W") << QByteArray(R"({"info": {"name": {"Warning": "w"}}})") << true << "w" << QString()
                               << QString();
    // A number is taken as its text, 5 as "5".
    QTest::newRow("number text") << QByteArray(R"({"info": {"format": {"error": 5}}})") << true << QString()
                                 << QString() << "5";
    // A value that is no map still counts as present and reads as no findings.
    QTest::newRow("not a map") << QByteArray(R"({"info": 3})") << true << QString() << QString() << QString();
}

void TestFieldInfoData::fromJSON()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(QString, nameUnknown);
    QFETCH(QString, nameWarning);
    QFETCH(QString, formatError);
    SampleRecord record;
    // Earlier findings never survive a reading.
    record.setFieldInfo(1, FieldInfoData::Warning, QStringLiteral("old"));
    QCOMPARE(record.fromJSON(JSON::JSONToVariant(json)), present);
    // setFieldInfo has already marked field 2, so the row without the key also shows that such a
    // reading takes the mark away.
    QCOMPARE(record.isDirty(2), present);
    QCOMPARE(record.fieldInfo(0, FieldInfoData::Unknown), nameUnknown);
    QCOMPARE(record.fieldInfo(0, FieldInfoData::Warning), nameWarning);
    QCOMPARE(record.fieldInfo(1, FieldInfoData::Error), formatError);
    QCOMPARE(record.fieldInfo(1, FieldInfoData::Warning), QString());
}

void TestFieldInfoData::roundTripAndCopy()
{
    SampleRecord record;
    record.setFieldInfo(0, FieldInfoData::Error, QStringLiteral("needs a name"));
    record.setFieldInfo(1, FieldInfoData::Unknown, QStringLiteral("odd"));
    SampleRecord copy = record;
    // Clearing the original after the copy was taken must not reach the copy, which has to keep
    // findings of its own.
    record.clearFieldInfo();
    QCOMPARE(copy.fieldInfo(0, FieldInfoData::Error), QStringLiteral("needs a name"));

    SampleRecord read;
    // The variant goes straight from one record to the other, without a pass through text.
    QVERIFY(read.fromJSON(copy.toJSON(0)));
    QCOMPARE_JSON(read.toJSON(0), QJsonValue::fromVariant(copy.toJSON(0)));
    QCOMPARE(read.getFieldsWithInfo(FieldInfoData::Unknown), QList<int> {1});
}

void TestFieldInfoData::debugStream()
{
    SampleRecord record;
    record.setFieldInfo(0, FieldInfoData::Warning, QStringLiteral("w"));
    QString text;
    {
        // The stream writes into the text and ends with this block, before the text is taken
        // apart.
        QDebug debug(&text);
        debug << record;
        debug << QStringLiteral("after");
    }
    // Splits the output at the last closing brace. "after" has none, so that brace ends the
    // record: the part up to it must parse as the record's JSON, and the rest is compared
    // literally.
    const int end = text.lastIndexOf(QLatin1Char('}'));
    QVERIFY(end > 0);
    QCOMPARE(QJsonDocument::fromJson(text.left(end + 1).toUtf8()).object(),
        QJsonObject::fromVariantMap(record.toJSON(0).toMap()));
    // A space, then the stream quotes again.
    QCOMPARE(text.mid(end + 1), QStringLiteral("\n \"after\" "));
}

QTEST_GUILESS_MAIN(TestFieldInfoData)
#include "tst_fieldinfodata.moc"
