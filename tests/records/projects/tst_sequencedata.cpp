/*
 * Checks how SequenceData reads and writes JSON, which fields its setters mark dirty, and when its
 * document references get a write time. Most tests start from fullSequence(), clear its marks,
 * change one thing and then compare either the set of marks or the keys of the dirty-only form. A
 * fixed clock is installed through RecordClock before each test, because setting a document
 * reference stamps the current time and the golden files need stable values. The asset and the
 * sequence entries are records with marks of their own, so several tests look at how the sequence
 * passes work on to them.
 */
#include "records/projects/SequenceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "records/base/RecordClock.h"
#include "util/json/JSON.h"

#include <QJsonValue>
#include <QTest>

using namespace Qorm;
using Media::FrameRate;
using Media::Timecode;
using Media::TimecodePeriod;

// Lets SequenceField travel through the test data table, where addColumn and QFETCH store values
// as QVariant. It has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(Qorm::SequenceField)

namespace {

// The 456 milliseconds are there on purpose: a stamp that keeps them differs from the expected
// 10:20:30 exactly.
const QDateTime now(QDate(2024, 3, 1), QTime(10, 20, 30, 456), Qt::UTC);

// A plain function, as the clock takes a function to call and not a time.
QDateTime fixedNow()
{
    return now;
}

// Minutes and frames stay zero at 25 frames per second, so at(10, 20) is 10:00:20:00.
Timecode at(int hours, int seconds)
{
    return Timecode(hours, 0, seconds, 0, FrameRate(25, 1, false));
}

QVariant readJSON(const char *text)
{
    return JSON::JSONToVariant(QByteArray(text));
}

// Entries span the same ten seconds and differ by id, clip, name and index. The sequence id 9
// matches the one fullSequence() sets. The marks left by the setters are kept, and
// clearDirtyReachesAssetAndEntries() relies on that.
SequenceEntryData entry(int id, int clip, int index)
{
    SequenceEntryData entry(clip, at(10, 0), at(10, 10), QStringLiteral("shot %1").arg(index), QString(), QString());
    entry.setDatabaseEntryID(id);
    entry.setIndexInSequence(9, index);
    return entry;
}

// Returns a record full of dirty marks, so a test that studies marks has to call clearDirty()
// first. The four document setters stamp their write times, which makes the result depend on the
// clock that init() installs.
SequenceData fullSequence()
{
    SequenceData sequence;
    sequence.setSequenceID(9);
    sequence.assetData().setAssetID(40);
    sequence.assetData().setUuid(QUuid(QStringLiteral("{0d3f6a84-7c52-4b43-9d6e-1a0e8f1b2c3d}")));
    sequence.setName(QStringLiteral("cut 1"));
    sequence.setEntries({entry(31, 4, 0), entry(32, 5, 1)});
    sequence.setVideoFrameRate(FrameRate(25, 1, false));
    sequence.setTimecodePeriod(TimecodePeriod(at(10, 0), at(10, 20)));
    sequence.setProjectID(7);
    sequence.setAaf(QStringLiteral("cut1.aaf"));
    sequence.setXml(QStringLiteral("cut1.xml"));
    sequence.setVrokEdit(QStringLiteral("cut1.vrok"));
    sequence.setProxyFile(QStringLiteral("0123456789abcdef.mp4"));
    sequence.setOwner(OwnerData(QStringLiteral("ada"), 3));
    return sequence;
}

// A document reference with its setter and getters; its write time's field follows its own.
struct Document
{
    void (SequenceData::*set)(const QString &);
    QString (SequenceData::*reference)() const;
    QDateTime (SequenceData::*writeTime)() const;
};

// Any field that is not one of the first three gives the proxy file's functions, so callers must
// pass a document field only.
Document documentOf(int field)
{
    switch (field) {
    case SequenceFieldAaf:
        return {&SequenceData::setAaf, &SequenceData::aaf, &SequenceData::aafWriteTime};
    case SequenceFieldVrokEdit:
        return {&SequenceData::setVrokEdit, &SequenceData::vrokEdit, &SequenceData::vrokEditWriteTime};
    case SequenceFieldXml:
        return {&SequenceData::setXml, &SequenceData::xml, &SequenceData::xmlWriteTime};
    default:
        return {&SequenceData::setProxyFile, &SequenceData::proxyFile, &SequenceData::proxyWriteTime};
    }
}

// Writes the value as JSON text and parses it again, so a test reads plain JSON types as it would
// from a reply and not the typed values toJSON() may have put in the map.
QVariant throughText(const QVariant &value)
{
    return JSON::JSONToVariant(JSON::VariantToJSON(value));
}

} // namespace

class TestSequenceData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for each data row.
    // The later clock that documentStamps() installs therefore does not carry over into the next
    // row.
    void init() { RecordClock::setNowFunction(fixedNow); }
    void cleanup() { RecordClock::setNowFunction(nullptr); }

    void newSequence();
    void fullForm();
    void dirtyForm();
    void assetGetsOnlyTheDirtyBit();
    void emptiedKeysInDirtyForm_data();
    void emptiedKeysInDirtyForm();
    void fieldNumbers_data();
    void fieldNumbers();
    void documentStamps_data();
    void documentStamps();
    void writeTimesLoseMilliseconds();
    void setOwnerAlwaysMarks();
    void readingTwiceReplacesEntries();
    void assetFailureIsPassedUp();
    void readingResetsFields();
    void periodNeedsStart();
    void detachFromDatabase_data();
    void detachFromDatabase();
    void clearDirtyReachesAssetAndEntries();
    void validity_data();
    void validity();
    void deprecatedAccessors();
};

void TestSequenceData::newSequence()
{
    const SequenceData sequence;
    QCOMPARE_GOLDEN(sequence.toJSON(0), "records/projects/golden/sequence-new.json");
    QCOMPARE(sequence.assetData().assetType(), SequenceAssetType);
    // A new sequence has its asset's type preset and marked, while the sequence itself counts as
    // clean. The dirty state of the sequence does not include that of its asset.
    QVERIFY(sequence.assetData().isDirty(AssetType));
    QVERIFY(!sequence.isDirty());
}

void TestSequenceData::fullForm()
{
    const SequenceData sequence = fullSequence();
    QCOMPARE_GOLDEN(sequence.toJSON(0), "records/projects/golden/sequence-full.json");

    SequenceData read;
    // The record is read back from text and written again against the same golden file, so a key
    // that is written but not read, or read differently, shows up.
    QVERIFY(read.fromJSON(throughText(sequence.toJSON(0))));
    QCOMPARE_GOLDEN(read.toJSON(0), "records/projects/golden/sequence-full.json");
    QCOMPARE(read.timecodePeriod(), TimecodePeriod(at(10, 0), at(10, 20)));
    QCOMPARE(read.videoFrameRate(), FrameRate(25, 1, false));
    QCOMPARE(read.owner(), OwnerData(QStringLiteral("ada"), 3));
    QCOMPARE(read.entries().size(), 2);
    QCOMPARE(read.entries().at(1).databaseEntryID(), 32);
    // Reading marks each field it took from the reply. The full form covers numbers 1 to 14, with
    // 2 as the gap: it stays unmarked and has no row in fieldNumbers_data().
    for (int field = SequenceFieldName; field <= SequenceFieldXmlWriteTime; ++field)
        QCOMPARE(read.isDirty(field), field != 2);
}

void TestSequenceData::dirtyForm()
{
    SequenceData sequence = fullSequence();
    sequence.clearDirty();
    // With no marks left, this fixes which keys the dirty-only form writes regardless.
    QCOMPARE_GOLDEN(sequence.toJSON(SystemData::DirtyOnly), "records/projects/golden/sequence-clean.json");

    // A marked key is written even when emptied (the reference), so the update clears it.
    sequence.setName(QStringLiteral("cut 2"));
    sequence.setXml(QString());
    sequence.setProjectID(-1);
    sequence.assetData().setComments(QStringLiteral("second cut"));
    QCOMPARE_GOLDEN(sequence.toJSON(SystemData::DirtyOnly), "records/projects/golden/sequence-dirty.json");
}

void TestSequenceData::assetGetsOnlyTheDirtyBit()
{
    SequenceData sequence;
    sequence.assetData().setCustomData(QStringLiteral("take"), 3);
    // NoCustomTypes is given to the sequence, but the asset still writes its custom types, so that
    // option is not passed down. DirtyOnly is: once clean, the asset no longer writes its uuid.
    const QVariantMap asset = sequence.toJSON(SystemData::NoCustomTypes).toMap().value(QStringLiteral("asset")).toMap();
    QVERIFY(asset.contains(QStringLiteral("customtypes")));
    QVERIFY(asset.contains(QStringLiteral("uuid")));
    sequence.clearDirty();
    QVERIFY(!sequence.toJSON(SystemData::DirtyOnly)
                 .toMap()
                 .value(QStringLiteral("asset"))
                 .toMap()
                 .contains(QStringLiteral("uuid")));
}

// A field emptied by its setter is sent as its empty text or null, and reads back empty.
void TestSequenceData::emptiedKeysInDirtyForm_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // invalid: JSON null

    // Emptied text fields are sent as an empty string, while the rate, period and owner rows below
    // expect null.
    QTest::newRow("aaf") << int(SequenceFieldAaf) << "aaf" << QVariant(QString());
    QTest::newRow("xml") << int(SequenceFieldXml) << "xml" << QVariant(QString());
    QTest::newRow("vrok edit") << int(SequenceFieldVrokEdit) << "vrok_edit" << QVariant(QString());
    QTest::newRow("null rate") << int(SequenceFieldVideoFrameRate) << "video_frame_rate" << QVariant();
    // The period writes two keys; the start is the one checked here.
    QTest::newRow("invalid period") << int(SequenceFieldTimecodePeriod) << "start_timecode" << QVariant();
    QTest::newRow("no owner") << int(SequenceFieldOwner) << "owner" << QVariant();
}

void TestSequenceData::emptiedKeysInDirtyForm()
{
    QFETCH(int, field);
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    SequenceData sequence = fullSequence();
    // Clearing first makes the emptied field the one reason for its key to appear in the
    // dirty-only form.
    sequence.clearDirty();
    switch (field) {
    case SequenceFieldVideoFrameRate:
        sequence.setVideoFrameRate(FrameRate());
        break;
    case SequenceFieldTimecodePeriod:
        sequence.setTimecodePeriod(TimecodePeriod());
        break;
    case SequenceFieldOwner:
        sequence.setOwner(OwnerData());
        break;
    // The remaining rows are document references, which documentOf() maps to their setters.
    default:
        (sequence.*documentOf(field).set)(QString());
        break;
    }
    QVERIFY(sequence.isDirty(field));
    const QVariantMap written = throughText(sequence.toJSON(SystemData::DirtyOnly)).toMap();
    QVERIFY2(written.contains(key), qPrintable(key));
    // An invalid expected value stands for JSON null, which is tested through isNullValue() since
    // a null can come back from the parser as more than one kind of QVariant.
    if (value.isValid())
        QCOMPARE(written.value(key), value);
    else
        QVERIFY(SystemData::isNullValue(written.value(key)));

    // The stored sequence takes the emptied value.
    QVariantMap merged = throughText(fullSequence().toJSON(0)).toMap();
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // The dirty-only asset lacks its unmarked keys, so inserting it would replace the complete
        // asset map with a partial one. The stored asset is kept instead.
        if (it.key() != QLatin1String("asset"))
            merged.insert(it.key(), it.value());
    }
    SequenceData read;
    QVERIFY(read.fromJSON(merged));
    // Reading the merged map must give the same full form as the sequence that was emptied, so the
    // update really clears the stored value and changes nothing else.
    QCOMPARE_JSON(read.toJSON(0), QJsonValue::fromVariant(throughText(sequence.toJSON(0))));
}

// The numbers are the database layer's column selectors: each setter marks its own, and the
// dirty-only form then carries exactly its keys.
void TestSequenceData::fieldNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<SequenceField>("field");
    QTest::addColumn<QStringList>("keys");

    // The number is spelled out beside the enumerator, so renumbering the enumeration fails the
    // row instead of shifting both sides together.
    const auto row = [](const char *name, int number, SequenceField field, const QStringList &keys) {
        QTest::newRow(name) << number << field << keys;
    };
    row("name", 1, SequenceFieldName, {"name"});
    row("owner", 3, SequenceFieldOwner, {"owner"});
    row("video frame rate", 4, SequenceFieldVideoFrameRate, {"video_frame_rate"});
    // One mark covers both ends of the period, so they are written together. The proxy file below
    // likewise writes two keys for one mark.
    row("timecode period", 5, SequenceFieldTimecodePeriod, {"start_timecode", "end_timecode"});
    row("project id", 6, SequenceFieldProjectID, {"project_id"});
    row("aaf", 7, SequenceFieldAaf, {"aaf"});
    row("aaf write time", 8, SequenceFieldAafWriteTime, {"aaf_write_time"});
    row("vrok edit", 9, SequenceFieldVrokEdit, {"vrok_edit"});
    row("vrok edit write time", 10, SequenceFieldVrokEditWriteTime, {"vrok_editwrite_time"});
    row("proxy file", 11, SequenceFieldProxyFile, {"proxy_filename", "proxy_path"});
    row("proxy write time", 12, SequenceFieldProxyWriteTime, {"proxy_write_time"});
    row("xml", 13, SequenceFieldXml, {"xml"});
    row("xml write time", 14, SequenceFieldXmlWriteTime, {"xml_write_time"});
}

void TestSequenceData::fieldNumbers()
{
    QFETCH(int, number);
    QFETCH(SequenceField, field);
    QFETCH(QStringList, keys);
    QCOMPARE(int(field), number);

    SequenceData sequence = fullSequence();
    sequence.clearDirty();
    // A day later than the stamps already in the record. The new value has to differ, since
    // setting an equal write time leaves no mark.
    const QDateTime later = now.addDays(1);
    switch (field) {
    case SequenceFieldName:
        sequence.setName(QStringLiteral("other"));
        break;
    case SequenceFieldOwner:
        sequence.setOwner(OwnerData(QStringLiteral("bo"), 4));
        break;
    case SequenceFieldVideoFrameRate:
        // Differs from the stored rate in the last argument alone, which must be enough to count
        // as a change.
        sequence.setVideoFrameRate(FrameRate(25, 1, true));
        break;
    case SequenceFieldTimecodePeriod:
        sequence.setTimecodePeriod(TimecodePeriod(at(11, 0), at(11, 5)));
        break;
    case SequenceFieldProjectID:
        sequence.setProjectID(8);
        break;
    case SequenceFieldAaf:
    case SequenceFieldVrokEdit:
    case SequenceFieldXml:
    case SequenceFieldProxyFile:
        // Stamping marks the write time too; that mark is left to the stamping tests.
        (sequence.*documentOf(field).set)(QStringLiteral("other"));
        // A write time's number directly follows that of its document, for example 7 for the aaf
        // and 8 for its time. Removing that mark leaves the document's own mark to be checked.
        sequence.clearDirty(field + 1);
        break;
    case SequenceFieldAafWriteTime:
        sequence.setAafWriteTime(later);
        break;
    case SequenceFieldVrokEditWriteTime:
        sequence.setVrokEditWriteTime(later);
        break;
    case SequenceFieldProxyWriteTime:
        sequence.setProxyWriteTime(later);
        break;
    case SequenceFieldXmlWriteTime:
        sequence.setXmlWriteTime(later);
        break;
    }
    // Compares the whole set, so a setter that marks a second field fails as well.
    QCOMPARE(sequence.dirty(), QSet<int> {number});

    QVariantMap dirty = sequence.toJSON(SystemData::DirtyOnly).toMap();
    // These three keys are written whatever is marked. remove() returning 1 proves they were
    // present and takes them out, so what is left belongs to the field under test.
    for (const char *always : {"asset", "sequence_id", "entries"})
        QVERIFY(dirty.remove(QLatin1String(always)) == 1);
    QStringList written = dirty.keys();
    written.sort();
    // Sorting both lists makes the order in which a row names its keys irrelevant.
    keys.sort();
    QCOMPARE(written, keys);
}

void TestSequenceData::documentStamps_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("aaf") << int(SequenceFieldAaf);
    QTest::newRow("vrok edit") << int(SequenceFieldVrokEdit);
    QTest::newRow("xml") << int(SequenceFieldXml);
    QTest::newRow("proxy file") << int(SequenceFieldProxyFile);
}

void TestSequenceData::documentStamps()
{
    QFETCH(int, field);
    // Relies on the numbering checked in fieldNumbers(): the write time is the next number after
    // its document.
    const int timeField = field + 1;
    const Document document = documentOf(field);
    SequenceData sequence;
    // The lambdas hide the member pointer syntax and work on the local sequence by reference, so
    // later calls see the state left by earlier ones.
    const auto set = [&sequence, &document](const QString &text) { (sequence.*document.set)(text); };
    const auto reference = [&sequence, &document]() { return (sequence.*document.reference)(); };
    const auto writeTime = [&sequence, &document]() { return (sequence.*document.writeTime)(); };

    set(QStringLiteral("doc"));
    QCOMPARE(reference(), QStringLiteral("doc"));
    // The clock says 10:20:30.456 and the stamp holds 10:20:30, so the stamp drops the
    // milliseconds.
    QCOMPARE(writeTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC));
    QCOMPARE(writeTime().time().msec(), 0);
    QCOMPARE(sequence.dirty(), (QSet<int> {field, timeField}));

    // The same reference neither stamps nor marks, whatever the clock says.
    sequence.clearDirty();
    // Moves the clock on by a minute, so a stamp made by mistake would show as 10:21:30. The
    // lambda captures nothing, which lets it convert to a function pointer; it can still use the
    // file-level time.
    RecordClock::setNowFunction([] { return now.addSecs(60); });
    set(QStringLiteral("doc"));
    QVERIFY(!sequence.isDirty());
    QCOMPARE(writeTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC));

    set(QStringLiteral("doc 2"));
    // A different reference takes the new clock time and marks both fields again.
    QCOMPARE(writeTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 21, 30), Qt::UTC));
    QCOMPARE(sequence.dirty(), (QSet<int> {field, timeField}));

    // Reading a reference assigns it without a stamp.
    SequenceData read;
    // A stamp on reading would replace the stored write time with the time of the read. The reply
    // has no write times, so all four must stay null.
    QVERIFY(read.fromJSON(readJSON(R"({"aaf": "a", "xml": "x", "vrok_edit": "v", "proxy_filename": "p"})")));
    QVERIFY(read.aafWriteTime().isNull());
    QVERIFY(read.xmlWriteTime().isNull());
    QVERIFY(read.vrokEditWriteTime().isNull());
    QVERIFY(read.proxyWriteTime().isNull());
}

void TestSequenceData::writeTimesLoseMilliseconds()
{
    SequenceData sequence;
    sequence.setAafWriteTime(now);
    // The setter strips the milliseconds itself: 10:20:30.456 goes in and 10:20:30 is stored.
    QCOMPARE(sequence.aafWriteTime(), SystemData::stripMilliseconds(now));
    QCOMPARE(sequence.dirty(), QSet<int> {SequenceFieldAafWriteTime});
    sequence.clearDirty();
    // The stripped time equals the stored one, so the setter sees no change and leaves no mark.
    sequence.setAafWriteTime(SystemData::stripMilliseconds(now));
    QVERIFY(!sequence.isDirty());
}

void TestSequenceData::setOwnerAlwaysMarks()
{
    SequenceData sequence = fullSequence();
    sequence.clearDirty();
    // Unlike the document and write time setters, this one marks its field even when given the
    // owner already stored.
    sequence.setOwner(sequence.owner());
    QCOMPARE(sequence.dirty(), QSet<int> {SequenceFieldOwner});
}

// Read again into the same record (a refresh), the entries are those of the reply, not twice.
void TestSequenceData::readingTwiceReplacesEntries()
{
    const QVariant reply = throughText(fullSequence().toJSON(0));
    SequenceData sequence;
    QVERIFY(sequence.fromJSON(reply));
    QVERIFY(sequence.fromJSON(reply));
    QCOMPARE(sequence.entries().size(), 2);
    QCOMPARE(sequence.entries().at(0).databaseEntryID(), 31);
    QCOMPARE(sequence.entries().at(1).databaseEntryID(), 32);

    // A shorter list replaces the longer one as a whole: entries 31 and 32 are gone and 50 is the
    // only one left.
    QVERIFY(sequence.fromJSON(readJSON(R"({"entries": [{"sequence_entry_id": 50, "clip_id": 6}]})")));
    QCOMPARE(sequence.entries().size(), 1);
    QCOMPARE(sequence.entries().at(0).databaseEntryID(), 50);

    // A reply without entries says nothing about them.
    QVERIFY(sequence.fromJSON(readJSON(R"({"name": "x"})")));
    QCOMPARE(sequence.entries().size(), 1);
    // An empty list is a statement, unlike a missing key, and removes the entries.
    QVERIFY(sequence.fromJSON(readJSON(R"({"entries": []})")));
    QVERIFY(sequence.entries().isEmpty());
}

// A custom field of the asset that does not convert to its declared type fails the reading of
// the whole sequence; the sequence's own keys are read all the same.
void TestSequenceData::assetFailureIsPassedUp()
{
    MessageCapture capture;
    SequenceData sequence;
    // "many" cannot become an int, so the read returns false. The id and the name are checked
    // afterwards to show that the failure does not stop the remaining keys from being read.
    QVERIFY(!sequence.fromJSON(readJSON(
        R"({"asset": {"custom": {"take": "many"}, "customtypes": {"take": "int"}}, "sequence_id": 9, "name": "n"})")));
    QCOMPARE(sequence.sequenceID(), 9);
    QCOMPARE(sequence.name(), QStringLiteral("n"));
    // The text "3" does convert to the declared int and is stored as the number 3.
    QVERIFY(sequence.fromJSON(readJSON(R"({"asset": {"custom": {"take": "3"}, "customtypes": {"take": "int"}}})")));
    QCOMPARE(sequence.assetData().customData(QStringLiteral("take")), QVariant(3));
    // A reply without an asset is no failure.
    QVERIFY(sequence.fromJSON(readJSON(R"({"name": "no asset"})")));
}

void TestSequenceData::readingResetsFields()
{
    SequenceData sequence = fullSequence();
    sequence.setAafWriteTime(now);
    // Project id 0 is read as an id of its own, distinct from the -1 used for none. The reply
    // names no other key, so it shows which fields a read clears and which it leaves alone.
    QVERIFY(sequence.fromJSON(readJSON(R"({"project_id": 0})")));
    // Sequence id, name and entries stay; the other fields are those of the reply.
    QCOMPARE(sequence.sequenceID(), 9);
    QCOMPARE(sequence.name(), QStringLiteral("cut 1"));
    QCOMPARE(sequence.entries().size(), 2);
    QCOMPARE(sequence.projectID(), 0);
    QVERIFY(sequence.videoFrameRate().isNull());
    QVERIFY(sequence.timecodePeriod().isNull());
    QVERIFY(sequence.aaf().isEmpty());
    QVERIFY(sequence.aafWriteTime().isNull());
    QVERIFY(sequence.xml().isEmpty());
    QVERIFY(sequence.vrokEdit().isEmpty());
    QVERIFY(sequence.proxyFile().isEmpty());
    QVERIFY(!sequence.owner().isValid());
}

void TestSequenceData::periodNeedsStart()
{
    SequenceData sequence;
    // An end without a start is ignored: the period stays null and its field is not marked.
    QVERIFY(sequence.fromJSON(readJSON(R"({"end_timecode": "10:00:10:00:25/1"})")));
    QVERIFY(sequence.timecodePeriod().isNull());
    QVERIFY(!sequence.isDirty(SequenceFieldTimecodePeriod));

    // A start alone makes a half-null period, with the period's warning.
    MessageCapture capture;
    // The text gives hours, minutes, seconds, frames and rate, so this is the same value as at(10,
    // 0).
    QVERIFY(sequence.fromJSON(readJSON(R"({"start_timecode": "10:00:00:00:25/1"})")));
    QCOMPARE(sequence.timecodePeriod().start(), at(10, 0));
    QVERIFY(sequence.timecodePeriod().end().isNull());
    QVERIFY(sequence.isDirty(SequenceFieldTimecodePeriod));
    // The half-null period is marked as read but is left out when the record is written, even in
    // the full form.
    QVERIFY(!sequence.toJSON(0).toMap().contains(QStringLiteral("start_timecode")));
}

void TestSequenceData::detachFromDatabase_data()
{
    QTest::addColumn<bool>("forgetEntryIDs");
    QTest::newRow("keep entry ids") << false;
    QTest::newRow("forget entry ids") << true;
}

void TestSequenceData::detachFromDatabase()
{
    QFETCH(bool, forgetEntryIDs);
    SequenceData sequence = fullSequence();
    // Edits a copy of the list and hands it back through setEntries() below.
    QList<SequenceEntryData> entries = sequence.entries();
    // Both entries get index 5, so the 0 and 1 expected later can come only from their position in
    // the list and not from the stored indexes.
    entries[0].setIndexInSequence(9, 5);
    entries[1].setIndexInSequence(9, 5);
    entries[1].setDatabaseEntryIDbeforeClone(77);
    sequence.setEntries(entries);
    // Gives the asset a contained item, so the -1 checked after detaching is a real change.
    sequence.assetData().setClipID(12);

    sequence.detachFromDatabase(forgetEntryIDs);
    // The ids tying the sequence and its asset to the database are reset to -1, while content such
    // as the name and the aaf reference stays.
    QCOMPARE(sequence.sequenceID(), -1);
    QCOMPARE(sequence.assetData().assetID(), -1);
    QCOMPARE(sequence.assetData().databaseEntryIDOfContainedItem(), -1);
    QCOMPARE(sequence.name(), QStringLiteral("cut 1"));
    QCOMPARE(sequence.aaf(), QStringLiteral("cut1.aaf"));
    QCOMPARE(sequence.entries().size(), 2);
    const QList<int> ids {31, 32};
    for (int i = 0; i < 2; ++i) {
        const SequenceEntryData &entry = sequence.entries().at(i);
        // Only the entry ids depend on the argument. The sequence id and index of the entries are
        // reset in both rows.
        QCOMPARE(entry.databaseEntryID(), forgetEntryIDs ? -1 : ids.at(i));
        QCOMPARE(entry.sequenceID(), -1);
        QCOMPARE(entry.indexInSequence(), i);
        // Detaching leaves the entries without marks, although it has just changed their sequence
        // id and index.
        QVERIFY(!entry.isDirty());
    }
    // The id from before cloning survives in both rows, so an entry can still be matched with its
    // source after its own id is forgotten.
    QCOMPARE(sequence.entries().at(1).databaseEntryIDbeforeClone(), 77);
}

void TestSequenceData::clearDirtyReachesAssetAndEntries()
{
    SequenceData sequence = fullSequence();
    // Confirms there are marks to clear; without them the checks after clearDirty() would prove
    // nothing.
    QVERIFY(sequence.assetData().isDirty());
    QVERIFY(sequence.entries().at(0).isDirty());
    sequence.clearDirty();
    QVERIFY(!sequence.isDirty());
    QVERIFY(!sequence.assetData().isDirty());
    for (const SequenceEntryData &entry : sequence.entries())
        QVERIFY(!entry.isDirty());
}

void TestSequenceData::validity_data()
{
    QTest::addColumn<int>("sequenceID");
    QTest::addColumn<bool>("withUuid");
    QTest::addColumn<bool>("valid");
    // A valid sequence needs both an id above 0 and a uuid on its asset. Each row below breaks one
    // of the two conditions.
    QTest::newRow("stored, listed") << 5 << true << true;
    QTest::newRow("no asset uuid") << 5 << false << false;
    QTest::newRow("id 0") << 0 << true << false;
    QTest::newRow("not stored") << -1 << true << false;
}

void TestSequenceData::validity()
{
    QFETCH(int, sequenceID);
    QFETCH(bool, withUuid);
    QFETCH(bool, valid);
    SequenceData sequence;
    sequence.setSequenceID(sequenceID);
    // Any uuid will do, since validity depends on there being one and not on its value.
    if (withUuid)
        sequence.assetData().setUuid(QUuid::createUuid());
    QCOMPARE(sequence.isValid(), valid);
}

void TestSequenceData::deprecatedAccessors()
{
    MessageCapture capture;
    SequenceData sequence;
    sequence.assetData().setAssetID(40);
    // The old accessors work on the sequence's own id: 9 appears in sequenceID() and the asset
    // keeps its id 40.
    sequence.setDatabaseEntryID(9);
    QCOMPARE(sequence.databaseEntryID(), 9);
    QCOMPARE(sequence.sequenceID(), 9);
    QCOMPARE(sequence.assetData().assetID(), 40);
    // The list is compared whole and in call order, setter before getter, so a repeated or
    // additional warning fails the test too.
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("SequenceData::setDatabaseEntryID() is deprecated. prefer setSequenceID"),
            QStringLiteral("SequenceData::databaseEntryID() is deprecated. prefer sequenceID")}));
}

QTEST_GUILESS_MAIN(TestSequenceData)
#include "tst_sequencedata.moc"
