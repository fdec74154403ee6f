/*
 * Checks how a text or a list of texts becomes a value of an asset record through a field mapping,
 * and how such values are read back and copied between records. formatValue combines the new text
 * with the current one, which it takes from the mapping's sample value; storeValue and
 * storeMultiValue write the result to the record, refuse it, or keep the old value and add a
 * warning. A false result means refused, whereas a value left alone under Ignore still counts as
 * true. No record is shared between tests, so their order does not matter.
 */
#include "MessageCapture.h"
#include "PinnedTimeZone.h"

#include "interchange/assetio/MappingValues.h"
#include "records/assets/VideoEssenceData.h"
#include "records/mappings/MappingValueFormat.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QtTest>

using AssetIO::AssetMetaData;
using Qorm::MetadataFieldMapping;

// QTest keeps the cells of its columns by meta type, so both types have to be declared before
// addColumn and QFETCH name them, and at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Qorm::MetadataFieldMapping)
Q_DECLARE_METATYPE(Search::Field)

namespace {

// Builds a mapping onto one of the built-in fields. The match text is the same throughout, because
// the tests hand the value in themselves and no rule has to be found for it. Without a format the
// value goes in as it is.
MetadataFieldMapping fixed(
    Search::Field field, MetadataFieldMapping::OverwriteBehaviour behaviour, const QString &format = QString())
{
    MetadataFieldMapping mapping;
    mapping.setMatch(QStringLiteral("rule"));
    mapping.setFixedField(field);
    mapping.setOverwriteBehaviour(behaviour);
    mapping.setStringFormat(format);
    return mapping;
}

// Builds a mapping onto a custom field. The type matters as much as the name: it decides whether a
// text can be converted and whether Append has something to join. No format is set, so an appended
// text follows the old one without a separator.
MetadataFieldMapping custom(const QString &name, QVariant::Type type,
    MetadataFieldMapping::OverwriteBehaviour behaviour = MetadataFieldMapping::Overwrite)
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(name);
    field.setType(type);
    MetadataFieldMapping mapping;
    mapping.setMatch(QStringLiteral("rule"));
    mapping.setCustomField(field);
    mapping.setOverwriteBehaviour(behaviour);
    return mapping;
}

// The scene serves as the sample of a built-in text field; it lives in the clip's metadata, not in
// the asset data where custom values are kept.
AssetMetaData recordWithScene(const QString &scene)
{
    AssetMetaData record;
    record.clip.metaData().setScene(scene);
    return record;
}

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once for each row.
class TestMappingValues : public QObject
{
    Q_OBJECT

private slots:
    void formatValue_data();
    void formatValue();
    void overwriteAndStrict_data();
    void overwriteAndStrict();
    void ignoreWarnsWithTheUnformattedValue();
    void storedFields_data();
    void storedFields();
    void customValuesGoToBothAssetRecords();
    void timecodesAtTheClipRate_data();
    void timecodesAtTheClipRate();
    void capturedDateTime();
    void multiValues_data();
    void multiValues();
    void loadValueReadsTheCurrentValue();
    void copyFieldNeverClears();
    void copyFieldsNotInMapping_data();
    void copyFieldsNotInMapping();
    void callersFieldMappingUnchanged();

private:
    // Lives as long as the test object, so it spans all the test functions. Asia/Kolkata is at
    // UTC+5:30 all year, without a change to summer time.
    PinnedTimeZone m_zone {QByteArray("Asia/Kolkata")};
};

// In each row "current" is the text the field already holds, "value" the new text and "result"
// what the format makes of the two. In a format, the question mark is the place of the value and a
// part in square brackets is the separator for appending.
void TestMappingValues::formatValue_data()
{
    QTest::addColumn<MetadataFieldMapping>("mapping");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");
    const auto overwrite = MetadataFieldMapping::Overwrite;
    const auto append = MetadataFieldMapping::Append;
    QTest::newRow("empty format") << fixed(Search::SCENE, overwrite) << ""
                                  << "12"
                                  << "12";
    QTest::newRow("not a string type") << custom("n", QVariant::Int) << ""
                                       << "12"
                                       << "12";
    // The question mark is replaced by the value and the text around it stays: "Scene ?" with 12
    // gives "Scene 12".
    QTest::newRow("value in the format") << fixed(Search::SCENE, overwrite, "Scene ?") << ""
                                         << "12"
                                         << "Scene 12";
    // A format without a question mark acts as a prefix, so the value is not lost: "Take" with 3
    // gives "Take3".
    QTest::newRow("no question mark") << fixed(Search::SCENE, overwrite, "Take") << ""
                                      << "3"
                                      << "Take3";
    // The C++ literal stands for the text Q\? ? with a single backslash. The escaped question mark
    // stays as a plain character and loses its backslash; only the second one takes the value.
    QTest::newRow("escaped question mark") << fixed(Search::SCENE, overwrite, "Q\\? ?") << ""
                                           << "x"
                                           << "Q? x";
    // The separator goes between the old and the new text: "Red", then ", ", then "Blue".
    QTest::newRow("append with separator") << fixed(Search::SCENE, append, "[, ]?") << "Red"
                                           << "Blue"
                                           << "Red, Blue";
    // With no current text the separator is left out, so the first value appended does not start
    // with a comma.
    QTest::newRow("append to nothing") << fixed(Search::SCENE, append, "[, ]?") << ""
                                       << "Blue"
                                       << "Blue";
    // Under Overwrite neither the current text nor the separator gets into the result, so the same
    // format serves both behaviours.
    QTest::newRow("overwrite ignores the current") << fixed(Search::SCENE, overwrite, "[, ]?") << "Red"
                                                   << "Blue"
                                                   << "Blue";
    // What counts is the part after the closing bracket: "a" goes as well as the separator "b",
    // and "c?" with v gives "cv".
    QTest::newRow("text before the bracket dropped") << fixed(Search::SCENE, overwrite, "a[b]c?") << ""
                                                     << "v"
                                                     << "cv";
    // A closing bracket without an opening one still cuts off the text before it, but yields no
    // separator: "x" is gone, and "yv" follows "Red" directly.
    QTest::newRow("closing bracket alone") << fixed(Search::SCENE, append, "x]y?") << "Red"
                                           << "v"
                                           << "Redyv";
    // Each unescaped question mark takes the value, not just the first.
    QTest::newRow("value twice") << fixed(Search::SCENE, overwrite, "?-?") << ""
                                 << "v"
                                 << "v-v";
}

void TestMappingValues::formatValue()
{
    QFETCH(MetadataFieldMapping, mapping);
    QFETCH(QString, current);
    QFETCH(QString, value);
    QFETCH(QString, result);
    // formatValue has no parameter for the current text and reads it from the mapping's sample
    // value, so this has to come before the call.
    mapping.setSampleValueAsString(current, false);
    QCOMPARE(AssetIO::formatValue(value, mapping), result);
}

// Crosses the overwrite behaviours with the strict flag. "stored" is the answer of storeValue,
// which is not the same as "changed": see the ignore rows.
void TestMappingValues::overwriteAndStrict_data()
{
    QTest::addColumn<MetadataFieldMapping>("mapping");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QVariant>("value"); // the custom value "n" afterwards
    QTest::addColumn<int>("warnings");

    // The record holds "n" = 5 and the new text is 7 (for the string field "s": "old" and "new").
    const QVariant five(5);
    // Each case runs in both modes, though only "number, append" has a different outcome in the
    // two; the other rows pin down that strict leaves them alone.
    for (const bool strict : {false, true}) {
        const QString mode = strict ? QStringLiteral(", strict") : QString();
        QTest::newRow(qPrintable("number, overwrite" + mode))
            << custom("n", QVariant::Int, MetadataFieldMapping::Overwrite) << strict << true << QVariant(7) << 0;
        // Ignoring is not a failure: the answer is true, the 5 stays, and one warning tells the
        // user of it.
        QTest::newRow(qPrintable("number, ignore" + mode))
            << custom("n", QVariant::Int, MetadataFieldMapping::Ignore) << strict << true << five << 1;
        // Numbers cannot be joined. Strict refuses the append and keeps the 5; otherwise it falls
        // back to overwriting, which gives 7 and not 57 or 12. Neither way adds a warning.
        QTest::newRow(qPrintable("number, append" + mode)) << custom("n", QVariant::Int, MetadataFieldMapping::Append)
                                                           << strict << !strict << (strict ? five : QVariant(7)) << 0;
        // No format means no separator, hence "oldnew" in one word.
        QTest::newRow(qPrintable("string, append" + mode))
            << custom("s", QVariant::String, MetadataFieldMapping::Append) << strict << true << QVariant("oldnew") << 0;
        QTest::newRow(qPrintable("string, ignore" + mode))
            << custom("s", QVariant::String, MetadataFieldMapping::Ignore) << strict << true << QVariant("old") << 1;
    }
}

void TestMappingValues::overwriteAndStrict()
{
    QFETCH(MetadataFieldMapping, mapping);
    QFETCH(bool, strict);
    QFETCH(bool, stored);
    QFETCH(QVariant, value);
    QFETCH(int, warnings);
    AssetMetaData record;
    // The old values are set in record.asset alone, the place from which storeValue takes the
    // current value to append to or to protect.
    record.asset.setCustomData(QStringLiteral("n"), 5);
    record.asset.setCustomData(QStringLiteral("s"), QStringLiteral("old"));
    const QString text = mapping.customField() == QLatin1String("n") ? QStringLiteral("7") : QStringLiteral("new");
    QCOMPARE(AssetIO::storeValue(mapping, text, record, strict), stored);
    // Compared as texts, so the number 7 and the string "7" count as equal here.
    QCOMPARE(record.asset.customData(mapping.customField()).toString(), value.toString());
    QCOMPARE(record.warnings.size(), warnings);
}

// The format turns 9 into "Scene 9", but the warning has to quote the 9 as it came in, since that
// is what the user can find in the source.
void TestMappingValues::ignoreWarnsWithTheUnformattedValue()
{
    AssetMetaData record = recordWithScene(QStringLiteral("5"));
    const MetadataFieldMapping mapping = fixed(Search::SCENE, MetadataFieldMapping::Ignore, "Scene ?");
    QVERIFY(AssetIO::storeValue(mapping, QStringLiteral("9"), record, true));
    QCOMPARE(record.clip.metaData().scene(), QStringLiteral("5"));
    QCOMPARE(record.warnings,
        QStringList {QStringLiteral("Ignoring new value 9 for field %1.\nIf this value is required then change "
                                    "'Overwrite Behavior' in the Metadata Mapping")
                         .arg(Search::fieldAsUserName(Search::SCENE))});

    // Ignore protects only a value that is there. An empty scene is filled as usual, this time
    // with the formatted text, and no warning is due.
    AssetMetaData empty = recordWithScene(QString());
    QVERIFY(AssetIO::storeValue(mapping, QStringLiteral("9"), empty, true));
    QCOMPARE(empty.clip.metaData().scene(), QStringLiteral("Scene 9"));
    QVERIFY(empty.warnings.isEmpty());
}

// The rows with false are fields that a mapping can name but storeValue does not write; they are
// refused without a warning.
void TestMappingValues::storedFields_data()
{
    QTest::addColumn<Search::Field>("field");
    QTest::addColumn<bool>("stored");
    QTest::newRow("clip name") << Search::CLIPNAME << true;
    QTest::newRow("project") << Search::PROJECT << true;
    QTest::newRow("scene") << Search::SCENE << true;
    QTest::newRow("take") << Search::TAKE << true;
    QTest::newRow("tape") << Search::TAPE << true;
    QTest::newRow("comments") << Search::COMMENTS << true;
    QTest::newRow("file name") << Search::FILENAME << false;
    QTest::newRow("archive tape") << Search::ARCHIVE_TAPE << false;
}

void TestMappingValues::storedFields()
{
    QFETCH(Search::Field, field);
    QFETCH(bool, stored);
    AssetMetaData record;
    const AssetMetaData before = record;
    QCOMPARE(
        AssetIO::storeValue(fixed(field, MetadataFieldMapping::Overwrite), QStringLiteral("v"), record, true), stored);
    // The six writable fields are spread over the clip's metadata, its capture data and the asset,
    // so all of them are gathered before looking for the text.
    const QStringList texts {record.clip.metaData().clipName(), record.clip.capture().project(),
        record.clip.metaData().scene(), record.clip.metaData().take(), record.clip.capture().tape(),
        record.asset.comments()};
    // Counting catches a value that also lands in a second field, which would give 2, as well as a
    // refused one that is written after all.
    QCOMPARE(texts.count(QStringLiteral("v")), stored ? 1 : 0);
    // Comments are held twice, by the asset and by the clip's own asset data, and both copies have
    // to be written.
    if (field == Search::COMMENTS)
        QCOMPARE(record.clip.assetData().comments(), QStringLiteral("v"));
    QVERIFY(record.warnings.isEmpty());
}

// A record carries asset data in two places, record.asset and the clip's assetData(). A custom
// value has to reach both, or they would disagree afterwards.
void TestMappingValues::customValuesGoToBothAssetRecords()
{
    AssetMetaData record;
    // The text is converted to the field's type before it is stored: "42" becomes the number 42.
    QVERIFY(AssetIO::storeValue(custom("Count", QVariant::Int), QStringLiteral("42"), record, true));
    QCOMPARE(record.asset.customData(QStringLiteral("Count")), QVariant(42));
    QCOMPARE(record.clip.assetData().customData(QStringLiteral("Count")), QVariant(42));
    // A text that is not of the field's type is refused and stores nothing.
    QVERIFY(!AssetIO::storeValue(custom("Other", QVariant::Int), QStringLiteral("many"), record, true));
    QVERIFY(!record.asset.customData().contains(QStringLiteral("Other")));
    // A custom field mapping without a name has no target.
    MetadataFieldMapping nameless;
    // Refused although strict is off: the looser mode relaxes how a value may be stored, not the
    // need for a field.
    QVERIFY(!AssetIO::storeValue(nameless, QStringLiteral("x"), record, false));
}

// The frame part of a timecode text has no meaning without a rate. It is taken from the clip's
// video essence; "rate" is the numerator expected in the stored timecode.
void TestMappingValues::timecodesAtTheClipRate_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<Search::Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("rate");
    QTest::newRow("start at the clip's rate") << true << Search::CLIP_START_TIME << "10:00:00:12" << true << 25;
    QTest::newRow("end at the clip's rate") << true << Search::CLIP_END_TIME << "10:00:01:00" << true << 25;
    // Without video the text is read at 100 frames a second, so the 50 here is half a second. At
    // 25 frames a second a frame number of 50 would be out of range.
    QTest::newRow("no rate: 100 frames") << false << Search::CLIP_START_TIME << "01:00:00:50" << true << 100;
    // The rate of 0 is never compared, as the test returns early for a refused text.
    QTest::newRow("not a timecode") << true << Search::CLIP_START_TIME << "soon" << false << 0;
}

void TestMappingValues::timecodesAtTheClipRate()
{
    QFETCH(bool, video);
    QFETCH(Search::Field, field);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(int, rate);
    AssetMetaData record;
    if (video) {
        // Rate and start are given together at 25 frames a second; the start of 10:00:00:00 lies
        // at or before the times in the video rows.
        Qorm::VideoEssenceData essence;
        essence.setFrameRate(Media::FrameRate(25, 1, false));
        essence.setTimecodeStart(Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)));
        record.clip.setVideoEssence({essence});
    }
    QCOMPARE(AssetIO::storeValue(fixed(field, MetadataFieldMapping::Overwrite), text, record, true), stored);
    const Media::Timecode timecode
        = field == Search::CLIP_START_TIME ? record.clip.metaData().timecodeIn() : record.clip.metaData().timecodeOut();
    if (!stored) {
        // A refused text must leave the field without a timecode, not with one at zero.
        QVERIFY(!timecode.isValid());
        return;
    }
    // The text alone would not show a wrong rate: 10:00:00:12 reads the same at 25 and at 100
    // frames a second.
    QCOMPARE(timecode.frameRate().numerator(), rate);
    QCOMPARE(timecode.toString(Media::Timecode::FormatColon), text);
}

// The mapping's own date format decides how the text is read, so it has to be set before
// storeValue is called.
void TestMappingValues::capturedDateTime()
{
    MetadataFieldMapping mapping = fixed(Search::CAPTURED, MetadataFieldMapping::Overwrite);
    mapping.setDateTimeFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    AssetMetaData record;
    QVERIFY(AssetIO::storeValue(mapping, QStringLiteral("2024-05-06 07:08"), record, true));
    // The same instant as the value format reads the text.
    QCOMPARE(record.clip.metaData().captured(),
        Qorm::MappingValueFormat::stringToDateTime(QStringLiteral("2024-05-06 07:08"), mapping.dateTimeFormat()));
    // Needed beside the comparison above, which could also pass if both sides had failed to read
    // the text.
    QVERIFY(record.clip.metaData().captured().isValid());
    // A fresh record, so that the date stored above cannot be taken for the result of the refused
    // text.
    AssetMetaData other;
    QVERIFY(!AssetIO::storeValue(mapping, QStringLiteral("yesterday"), other, true));
    QVERIFY(!other.clip.metaData().captured().isValid());
}

// Each row starts from the list "a" and offers "b" and "c". "value" is the list expected in both
// asset records afterwards.
void TestMappingValues::multiValues_data()
{
    QTest::addColumn<MetadataFieldMapping>("mapping");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("value");
    QTest::addColumn<int>("warnings");
    const QStringList old {"a"};
    const QStringList fresh {"b", "c"};
    QTest::newRow("custom list") << custom("tags", QVariant::StringList) << true << true << fresh << 0;
    // For several values Append on a string field replaces the old list: the result is b, c and
    // not a, b, c. Strict does not object, because the field is of the string type.
    QTest::newRow("append does not join")
        << custom("tags", QVariant::String, MetadataFieldMapping::Append) << true << true << fresh << 0;
    // The same rule as for a single number: appending to a field that is not a string is refused
    // in strict mode, and the old list stays.
    QTest::newRow("append, not a string, strict")
        << custom("tags", QVariant::StringList, MetadataFieldMapping::Append) << true << false << old << 0;
    // As with single values, an ignored list counts as handled and adds one warning.
    QTest::newRow("ignore over a value") << custom("tags", QVariant::StringList, MetadataFieldMapping::Ignore) << true
                                         << true << old << 1;
    // Lists go to custom fields only. A built-in field is refused without a warning, and the
    // custom list is not touched.
    QTest::newRow("fixed field") << fixed(Search::SCENE, MetadataFieldMapping::Overwrite) << true << false << old << 0;
}

void TestMappingValues::multiValues()
{
    QFETCH(MetadataFieldMapping, mapping);
    QFETCH(bool, strict);
    QFETCH(bool, stored);
    QFETCH(QStringList, value);
    QFETCH(int, warnings);
    AssetMetaData record;
    // Both copies get the old list, because the rows that keep it expect to find it in both.
    record.asset.setCustomData(QStringLiteral("tags"), QStringList {"a"});
    record.clip.assetData().setCustomData(QStringLiteral("tags"), QStringList {"a"});
    QCOMPARE(AssetIO::storeMultiValue(mapping, {"b", "c"}, record, strict), stored);
    QCOMPARE(record.asset.customData(QStringLiteral("tags")).toStringList(), value);
    QCOMPARE(record.clip.assetData().customData(QStringLiteral("tags")).toStringList(), value);
    QCOMPARE(record.warnings.size(), warnings);
    // The warning joins the values with a comma and no space. Only its start is compared, and the
    // check on the count keeps first() from being called on an empty list.
    if (warnings)
        QVERIFY(record.warnings.first().startsWith(QLatin1String("Ignoring new values b,c for field tags.")));
}

// loadValue goes the other way from storeValue: it puts the record's current value into the
// mapping as its sample value.
void TestMappingValues::loadValueReadsTheCurrentValue()
{
    AssetMetaData record = recordWithScene(QStringLiteral("12"));
    record.asset.setCustomData(QStringLiteral("Count"), 3);
    MetadataFieldMapping scene = fixed(Search::SCENE, MetadataFieldMapping::Overwrite);
    // An outdated sample has to be replaced, not kept or appended to.
    scene.setSampleValueAsString(QStringLiteral("stale"), false);
    AssetIO::loadValue(record, scene);
    QCOMPARE(scene.sampleValueAsString(), QStringLiteral("12"));
    MetadataFieldMapping count = custom("Count", QVariant::Int);
    AssetIO::loadValue(record, count);
    // A custom value keeps its type on the way: the sample is the number 3, not its text.
    QCOMPARE(count.sampleValueAsVariant(), QVariant(3));
    MetadataFieldMapping start = fixed(Search::CLIP_START_TIME, MetadataFieldMapping::Overwrite);
    // This record has no start time, so loading has to empty the sample. A leftover "stale" would
    // otherwise pass for the clip's current value.
    start.setSampleValueAsString(QStringLiteral("stale"), false);
    AssetIO::loadValue(record, start);
    QCOMPARE(start.sampleValueAsString(), QString());
}

// Copying takes over a value only if the source has one; an empty source field leaves the target
// as it was.
void TestMappingValues::copyFieldNeverClears()
{
    AssetMetaData target = recordWithScene(QStringLiteral("keep"));
    AssetIO::copyField(target, AssetMetaData(), Search::SCENE, QString());
    QCOMPARE(target.clip.metaData().scene(), QStringLiteral("keep"));
    AssetIO::copyField(target, recordWithScene(QStringLiteral("new")), Search::SCENE, QString());
    QCOMPARE(target.clip.metaData().scene(), QStringLiteral("new"));
}

// The only field mapping is the one for the scene, so the target keeps its scene in each row. The
// take and the custom value come from the source only with the defaults on, while log entries and
// path depend on what the source holds.
void TestMappingValues::copyFieldsNotInMapping_data()
{
    QTest::addColumn<bool>("useDefaults");
    QTest::addColumn<bool>("sourceHasEntries");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("take");
    QTest::addColumn<QVariant>("custom");
    QTest::addColumn<int>("logEntries");
    QTest::addColumn<QString>("path");
    QTest::newRow("defaults, scene mapped") << true << true << "target scene"
                                            << "source take" << QVariant("source value") << 1 << "/source.mov";
    // Switching the defaults off holds back the take and the custom value, but the log entries and
    // the path are still taken over.
    QTest::newRow("no defaults") << false << true << "target scene"
                                 << "target take" << QVariant() << 1 << "/source.mov";
    // An empty list or path in the source does not wipe out the target's: both entries and
    // "/target.mov" stay.
    QTest::newRow("source without entries keeps the target's")
        << true << false << "target scene"
        << "source take" << QVariant("source value") << 2 << "/target.mov";
}

void TestMappingValues::copyFieldsNotInMapping()
{
    QFETCH(bool, useDefaults);
    QFETCH(bool, sourceHasEntries);
    QFETCH(QString, scene);
    QFETCH(QString, take);
    QFETCH(QVariant, custom);
    QFETCH(int, logEntries);
    QFETCH(QString, path);
    AssetMetaData source;
    source.clip.metaData().setScene(QStringLiteral("source scene"));
    source.clip.metaData().setTake(QStringLiteral("source take"));
    // Set in both asset records, the way storeValue leaves a custom value.
    source.asset.setCustomData(QStringLiteral("Mood"), QStringLiteral("source value"));
    source.clip.assetData().setCustomData(QStringLiteral("Mood"), QStringLiteral("source value"));
    if (sourceHasEntries) {
        source.logEntries.append(Qorm::LogEntryData());
        source.assetPath = QStringLiteral("/source.mov");
    }
    AssetMetaData target;
    target.clip.metaData().setScene(QStringLiteral("target scene"));
    target.clip.metaData().setTake(QStringLiteral("target take"));
    // Two entries against the source's one, so that the count tells the cases apart: 1 means
    // replaced, 2 kept, and 3 would mean joined.
    target.logEntries = {Qorm::LogEntryData(), Qorm::LogEntryData()};
    // The source has no markers in any row, so this one has to survive each time.
    target.markers = {Qorm::OldCaptureMarker()};
    target.assetPath = QStringLiteral("/target.mov");

    Qorm::MetadataMapping mapping;
    mapping.setUseDefaults(useDefaults);
    mapping.setFieldMappingList({fixed(Search::SCENE, MetadataFieldMapping::Overwrite)});
    AssetIO::copyFieldsNotInMapping(target, source, mapping);
    QCOMPARE(target.clip.metaData().scene(), scene);
    QCOMPARE(target.clip.metaData().take(), take);
    QCOMPARE(target.asset.customData(QStringLiteral("Mood")), custom);
    QCOMPARE(target.logEntries.size(), logEntries);
    QCOMPARE(target.markers.size(), 1);
    QCOMPARE(target.assetPath, path);
}

// To append, storeValue needs the current scene as a sample value. It must not leave that in the
// mapping it was given, or the next record stored with the same mapping could pick up a value from
// this one.
void TestMappingValues::callersFieldMappingUnchanged()
{
    const MetadataFieldMapping mapping = fixed(Search::SCENE, MetadataFieldMapping::Append, "[-]?");
    MetadataFieldMapping copy = mapping;
    AssetMetaData record = recordWithScene(QStringLiteral("a"));
    QVERIFY(AssetIO::storeValue(copy, QStringLiteral("b"), record, true));
    // Proves that the current value was in fact used: "a", the separator "-", then "b".
    QCOMPARE(record.clip.metaData().scene(), QStringLiteral("a-b"));
    QCOMPARE(copy.sampleValueAsString(), mapping.sampleValueAsString());
}

// Supplies main(). As the test class is declared in a .cpp file, its moc output has to be included
// after it.
QTEST_MAIN(TestMappingValues)
#include "tst_mappingvalues.moc"
