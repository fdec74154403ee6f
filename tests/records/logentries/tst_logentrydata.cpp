/*
 * Checks the log entry record in its JSON form, full or marked, in its binary QDataStream form,
 * and under the helpers that conform or shift the timecodes of entries. A set of dirty marks runs
 * through all of it: setters add marks, toJSON(1) writes by them, reading JSON marks too, and
 * reading from a stream marks nothing. JSON reading keeps what it could read when a part fails,
 * while a failed stream read must leave the target as it was. fullEntry() supplies the data for
 * many tests and comes with its setters' marks still set.
 */
#include "records/logentries/LogEntryData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

using namespace Qorm;

namespace {

const Media::FrameRate pal(25, 1, false);
const Media::FrameRate ntscDrop(30000, 1001, true);
const QUuid entryUuid(QStringLiteral("{12345678-90ab-cdef-1234-567890abcdef}"));
const QString thumbnailName = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef.png");

Media::Timecode tc(int h, int m, int s, int f, const Media::FrameRate &rate = pal)
{
    return Media::Timecode(h, m, s, f, rate);
}

// Builds an entry with nearly every field set. The setters leave their marks behind, so a test
// that looks at marks calls clearDirty() first, or counts on them as flattening() does.
LogEntryData fullEntry()
{
    LogEntryData entry(
        tc(10, 0, 0, 0), tc(10, 0, 5, 0), QStringLiteral("Kick-off"), QStringLiteral("Goal"), QColor(255, 128, 0));
    entry.setDatabaseEntryID(12);
    entry.setCaptureID(34);
    entry.setUuid(entryUuid);
    entry.setThumbnailID(thumbnailName);
    entry.setMarkTime(tc(10, 0, 2, 0));
    // Local time makes the written text depend on the time zone, so fullForm() pins one before
    // calling this. The 250 ms are there to be lost: JSON keeps whole seconds.
    entry.setCreatedDate(QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7, 250), Qt::LocalTime));
    entry.setRating(4);
    entry.setUser(QStringLiteral("ana"));
    entry.setApproved(true);
    entry.setEvent(QStringLiteral("Final"));
    entry.setSource(LogEntrySourceImport);
    entry.setSourceMetadata(QVariantMap {{QStringLiteral("file"), QStringLiteral("a.csv")}});
    entry.setCustomData(QStringLiteral("scene"), QStringLiteral("12"));
    entry.setCustomData(QStringLiteral("take"), 3);
    return entry;
}

// The stream version is fixed here and in readInto(), because the byte layout of Qt types depends
// on it and both sides must agree.
QByteArray streamed(const LogEntryData &entry)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << entry;
    return bytes;
}

// Reads into an entry the caller owns, so that a test can see what a failed read leaves behind.
// The stream status is the only sign of failure.
QDataStream::Status readInto(const QByteArray &bytes, LogEntryData &entry)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> entry;
    return in.status();
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The checksum covers the type and the data but not the length, so these two are joined first.
    const QByteArray covered = type + data;
    quint32 crc = 0xffffffffu;
    for (const char c : covered) {
        crc ^= quint8(c);
        // One step per bit, lowest first. The mask 0 - (crc & 1) is all ones when the bit shifted
        // out is 1 and zero otherwise, so the polynomial is applied just in the first case.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, as PNG wants. The type and data go out raw, since
    // operator<< on a QByteArray would put a length of its own in front.
    out << quint32(data.size());
    out.writeRawData(covered.constData(), covered.size());
    out << (crc ^ 0xffffffffu);
    return chunk;
}

// A PNG file whose header announces the size; its picture data is nonsense.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // After the two sides come bit depth 8, colour type 6 for RGBA, and zero for compression,
    // filter and interlace: 13 bytes in all.
    out << width << height << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    // The checksums are right, so a decoder that checks them gets as far as the announced size
    // instead of stopping at a damaged header.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", "xxxx")
        + pngChunk("IEND", QByteArray());
}

} // namespace

class TestLogEntryData : public QObject
{
    Q_OBJECT

private slots:
    void sourceNames_data();
    void sourceNames();
    void sourceLists();
    void defaultFullForm();
    void fullForm();
    void dirtyForm();
    void dirtyFormWithNothingMarked();
    void thumbnailMark();
    void clearedColourIsSentAsNull();
    void roundTripThroughText();
    void readingMarksWhatIsThere();
    void readingNullsAndUnknowns();
    void readingPassesCustomFailuresOn();
    void setters();
    void validity();
    void flattening();
    void equivalence_data();
    void equivalence();
    void dataStreamBytes();
    void dataStreamRoundTrip();
    void dataStreamLeavesOtherFields();
    void dataStreamCutShort();
    void dataStreamRefusesHugeThumbnail();
    void conforming();
    void adjusting();
};

void TestLogEntryData::sourceNames_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("name");
    QTest::newRow("user") << 1 << "user";
    QTest::newRow("qc") << 2 << "qc";
    QTest::newRow("ingest") << 4 << "ingest";
    QTest::newRow("import") << 8 << "import";
    QTest::newRow("audio") << 16 << "audio_metadata";
    QTest::newRow("video") << 32 << "video_metadata";
    QTest::newRow("review") << 64 << "review_approve";
}

void TestLogEntryData::sourceNames()
{
    QFETCH(int, source);
    QFETCH(QString, name);
    QCOMPARE(logEntrySourceToInternalString(LogEntrySource(source)), name);
    QCOMPARE(int(logEntrySourceFromInternalString(name)), source);
    QCOMPARE(int(logEntrySourceFromInternalString(name.toUpper())), 0);
    QCOMPARE(allLogEntrySources().at(QList<int> {1, 2, 4, 8, 16, 32, 64}.indexOf(source)), LogEntrySource(source));
}

void TestLogEntryData::sourceLists()
{
    QCOMPARE(allLogEntrySources().size(), 7);
    QCOMPARE(logEntrySourceToInternalString(LogEntrySource(0)), QStringLiteral("unknown"));
    // 3 is user and qc together. A joined value has no single name.
    QCOMPARE(logEntrySourceToInternalString(LogEntrySource(3)), QStringLiteral("unknown"));
    // Flags keep no order of their own, so the names come out by rising bit: user (1) before
    // import (8).
    QCOMPARE(logEntrySourcesToInternalStrings(LogEntrySourceImport | LogEntrySourceUser),
        (QStringList {QStringLiteral("user"), QStringLiteral("import")}));
    QCOMPARE(logEntrySourcesToInternalStrings(LogEntrySources()), QStringList());
    // A bit that belongs to no source is passed over without adding "unknown" to the list.
    QCOMPARE(logEntrySourcesToInternalStrings(LogEntrySources(int(LogEntrySourceQC) | 0x100)), QStringList {"qc"});
    MessageCapture capture;
    // One unknown name costs a warning but does not spoil the rest: qc and user are still joined.
    QCOMPARE(
        logEntrySourcesFromInternalStrings({QStringLiteral("qc"), QStringLiteral("robot"), QStringLiteral("user")}),
        LogEntrySources(LogEntrySourceQC | LogEntrySourceUser));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith(
        QStringLiteral("Qorm::logEntrySourcesFromInternalStrings: unknown source:")));
}

void TestLogEntryData::defaultFullForm()
{
    QCOMPARE_GOLDEN(LogEntryData().toJSON(0), "records/logentries/golden/logentry-default.json");
    QVERIFY(LogEntryData().toJSON(1).toMap().isEmpty());
}

void TestLogEntryData::fullForm()
{
    // Must come before fullEntry(), which builds a local time. In the TZ notation "ZUR-1" lies one
    // hour east of UTC, so 06:06:07 local is 05:06:07 UTC.
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(fullEntry().toJSON(0), "records/logentries/golden/logentry-full.json");
    // The export's display bit changes none of the entry's keys.
    QCOMPARE_GOLDEN(fullEntry().toJSON(8), "records/logentries/golden/logentry-full.json");
}

void TestLogEntryData::dirtyForm()
{
    LogEntryData entry = fullEntry();
    entry.clearDirty();
    // Clearing a field counts as a change like any other, so null time, text and colour are marked
    // too. Of the custom fields just "take" changes, from 3 to 4.
    entry.setInTime(Media::Timecode());
    entry.setComment(QString());
    entry.setColor(QColor());
    entry.setRating(5);
    entry.setCustomData(QStringLiteral("take"), 4);
    QCOMPARE_GOLDEN(entry.toJSON(1), "records/logentries/golden/logentry-dirty.json");
}

void TestLogEntryData::dirtyFormWithNothingMarked()
{
    LogEntryData entry = fullEntry();
    entry.clearDirty();
    QCOMPARE_GOLDEN(entry.toJSON(1), "records/logentries/golden/logentry-ids.json");
}

void TestLogEntryData::thumbnailMark()
{
    LogEntryData entry;
    entry.setThumbnailID(thumbnailName);
    // An ID alone does not say that the picture changed, so the caller has to mark it.
    // setThumbnail() marks by itself.
    QVERIFY(!entry.isDirty());
    entry.markThumbnailDirty();
    QCOMPARE_GOLDEN(entry.toJSON(1), "records/logentries/golden/logentry-thumbnail.json");
    LogEntryData image;
    image.setThumbnail(QImage(4, 4, QImage::Format_RGB32));
    QCOMPARE(image.dirty(), QSet<int> {LogEntryFieldThumbnail});
    // An empty ID is written, without a path.
    QCOMPARE(image.toJSON(1).toMap(), (QVariantMap {{QStringLiteral("thumbnail"), QString()}}));
}

void TestLogEntryData::clearedColourIsSentAsNull()
{
    LogEntryData entry = fullEntry();
    entry.clearDirty();
    entry.setColor(QColor());
    const QByteArray text = JSON::VariantToJSON(entry.toJSON(1));
    QVERIFY2(text.contains("\"color\":null"), text.constData());
    // And it reads back as no colour, not as black.
    LogEntryData read = fullEntry();
    // The target starts with a colour, so a null that was skipped would leave it. Rating and
    // approval behave otherwise: null leaves them alone, as readingNullsAndUnknowns() shows.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(text)));
    QVERIFY(!read.color().isValid());
    QVERIFY(read.isDirty(LogEntryFieldColor));
}

void TestLogEntryData::roundTripThroughText()
{
    const LogEntryData written = fullEntry();
    LogEntryData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(written.toJSON(0)))));
    QCOMPARE(read.databaseEntryID(), 12);
    QCOMPARE(read.captureID(), 34);
    QCOMPARE(read.uuid(), entryUuid);
    QCOMPARE(read.thumbnailID(), thumbnailName);
    QCOMPARE(read.inTime(), tc(10, 0, 0, 0));
    QCOMPARE(read.markTime(), tc(10, 0, 2, 0));
    QCOMPARE(read.outTime(), tc(10, 0, 5, 0));
    QCOMPARE(read.createdDate(), SystemData::stripMilliseconds(written.createdDate()));
    QCOMPARE(read.comment(), QStringLiteral("Goal"));
    QCOMPARE(read.rating(), 4);
    QCOMPARE(read.name(), QStringLiteral("Kick-off"));
    QCOMPARE(read.user(), QStringLiteral("ana"));
    QVERIFY(read.approved());
    QCOMPARE(read.event(), QStringLiteral("Final"));
    QCOMPARE(read.color(), QColor(255, 128, 0));
    QCOMPARE(read.source(), LogEntrySourceImport);
    QCOMPARE(read.sourceMetadata(), QVariant(QVariantMap {{QStringLiteral("file"), QStringLiteral("a.csv")}}));
    QCOMPARE(read.customData(), written.customData());
    QVERIFY(read.equivalentTo(written));
    // 3, 4 and 5 are the in, mark and out times, as conforming() also shows. Custom fields are
    // tracked by name in a set of their own.
    QCOMPARE(read.dirty(), (QSet<int> {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17}));
    QCOMPARE(read.dirtyCustomFields(), (QSet<QString> {QStringLiteral("scene"), QStringLiteral("take")}));
}

void TestLogEntryData::readingMarksWhatIsThere()
{
    LogEntryData entry = fullEntry();
    entry.clearDirty();
    // Dashes are a null time, so the key in_time clears the field and marks it. thumbnail_path is
    // ignored: it changes neither the thumbnail ID nor the marks.
    QVERIFY(entry.fromJSON(QVariantMap {{QStringLiteral("comment"), QStringLiteral("new")},
        {QStringLiteral("in_time"), QStringLiteral("--:--:--:--:--")}, {QStringLiteral("thumbnail_path"), "x"}}));
    QCOMPARE(entry.comment(), QStringLiteral("new"));
    QVERIFY(entry.inTime().isNull());
    QCOMPARE(entry.dirty(), (QSet<int> {LogEntryFieldComment, LogEntryFieldInTime}));
    // Absent keys leave their fields, except the UUID, which is always replaced.
    QCOMPARE(entry.outTime(), tc(10, 0, 5, 0));
    QCOMPARE(entry.databaseEntryID(), 12);
    QCOMPARE(entry.thumbnailID(), thumbnailName);
    QVERIFY(entry.uuid().isNull());
}

void TestLogEntryData::readingNullsAndUnknowns()
{
    LogEntryData entry = fullEntry();
    entry.clearDirty();
    MessageCapture capture;
    // Null leaves rating and approval as they were, but a value that cannot be read still replaces
    // the old one: the source becomes 0, the date and colour invalid, the ID 0. "10:00:00" lacks
    // frames and rate, so the out time becomes null.
    QVERIFY(entry.fromJSON(JSON::JSONToVariant(QByteArray(R"({"rating": null, "approved": null, "source": "robot",
        "created_date": "yesterday", "color": "nocolour", "out_time": "10:00:00", "log_entry_id": "abc",
        "log_entry_uuid": "{12345678-90ab-cdef-1234-567890abcdef}"})"))));
    QCOMPARE(entry.rating(), 4);
    QVERIFY(entry.approved());
    QCOMPARE(int(entry.source()), 0);
    QVERIFY(!entry.createdDate().isValid());
    QVERIFY(!entry.color().isValid());
    QVERIFY(entry.outTime().isNull());
    QCOMPARE(entry.databaseEntryID(), 0);
    QCOMPARE(entry.uuid(), entryUuid);
    // Fields reset by unreadable values are marked like good ones. The log entry ID changed to 0
    // and the UUID was read, yet neither is marked.
    QCOMPARE(entry.dirty(),
        (QSet<int> {LogEntryFieldSource, LogEntryFieldCreatedDate, LogEntryFieldColor, LogEntryFieldOutTime}));
    QCOMPARE(entry.toJSON(1).toMap().value(QStringLiteral("source")), QVariant(QStringLiteral("unknown")));
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("invalid date string:")), 1);
    // A rating given is stored as it is.
    entry.fromJSON(QVariantMap {{QStringLiteral("rating"), 9}, {QStringLiteral("approved"), 0}});
    QCOMPARE(entry.rating(), 9);
    QVERIFY(!entry.approved());
}

void TestLogEntryData::readingPassesCustomFailuresOn()
{
    LogEntryData entry;
    MessageCapture capture;
    // "abc" is declared an int and cannot be converted, so fromJSON returns false. The comment
    // read beside it stays: the failure does not undo it.
    QVERIFY(!entry.fromJSON(QVariantMap {{QStringLiteral("comment"), QStringLiteral("kept")},
        {QStringLiteral("custom"), QVariantMap {{QStringLiteral("n"), QStringLiteral("abc")}}},
        {QStringLiteral("customtypes"), QVariantMap {{QStringLiteral("n"), QStringLiteral("int")}}}}));
    QCOMPARE(entry.comment(), QStringLiteral("kept"));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("customFromJSON failed to convert: ")), 1);
}

void TestLogEntryData::setters()
{
    LogEntryData entry;
    // setRating() holds its value within 1 to 5, so 0 becomes 1 and 9 becomes 5. setSportsRating()
    // takes 9 as it is.
    entry.setRating(0);
    QCOMPARE(entry.rating(), 1);
    entry.setRating(9);
    QCOMPARE(entry.rating(), 5);
    entry.setSportsRating(9);
    QCOMPARE(entry.rating(), 9);
    entry.clearDirty();
    // Each of these values is already there, so no setter marks; the user source and the invalid
    // colour are the defaults.
    entry.setSportsRating(9);
    entry.setComment(QString());
    entry.setSource(LogEntrySourceUser);
    entry.setColor(QColor());
    QVERIFY(!entry.isDirty());

    // With false the name is stored but not marked. The next call then finds an equal name, so
    // even true marks nothing until the value really changes.
    entry.setName(QStringLiteral("quiet"), false);
    QCOMPARE(entry.name(), QStringLiteral("quiet"));
    QVERIFY(!entry.isDirty());
    entry.setName(QStringLiteral("quiet"), true);
    QVERIFY(!entry.isDirty());
    entry.setName(QStringLiteral("loud"), true);
    QCOMPARE(entry.dirty(), QSet<int> {LogEntryFieldName});

    // IDs, UUID and thumbnail ID never mark.
    entry.clearDirty();
    entry.setDatabaseEntryID(1);
    entry.setCaptureID(2);
    entry.setUuid(entryUuid);
    entry.setThumbnailID(QStringLiteral("x.png"));
    QVERIFY(!entry.isDirty());

    // The constructors mark nothing and take the rating as given.
    const LogEntryData made(QImage(), QStringLiteral("n"), tc(1, 0, 0, 0), tc(1, 0, 1, 0), QStringLiteral("c"), 7);
    QCOMPARE(made.rating(), 7);
    QVERIFY(!made.isDirty());
    const LogEntryData point(tc(1, 0, 0, 0), QStringLiteral("c"), QColor(Qt::red));
    QCOMPARE(point.rating(), 3);
    QVERIFY(point.outTime().isNull());
    QVERIFY(!point.isDirty());
}

void TestLogEntryData::validity()
{
    LogEntryData entry = fullEntry();
    QVERIFY(entry.isValid());
    // Each step spoils one ID of a full entry, as a single missing one is enough: a null UUID, a
    // capture ID of 0 or a database ID of -1.
    entry.setUuid(QUuid());
    QVERIFY(!entry.isValid());
    entry = fullEntry();
    entry.setCaptureID(0);
    QVERIFY(!entry.isValid());
    entry = fullEntry();
    entry.setDatabaseEntryID(-1);
    QVERIFY(!entry.isValid());
}

void TestLogEntryData::flattening()
{
    const LogEntryData reference = fullEntry();
    // The copy brings along every mark that fullEntry() set, which is why user and approval are
    // marked below though neither was touched here.
    LogEntryData entry = reference;
    entry.setThumbnail(QImage(2, 2, QImage::Format_RGB32));
    entry.setComment(QStringLiteral("changed"));
    entry.setCustomData(QStringLiteral("take"), 9);
    // Same value as in the reference, so its mark goes, while "take" differs with 9 against 3 and
    // keeps its own.
    entry.setCustomData(QStringLiteral("scene"), QStringLiteral("12"));
    entry.flattenDirtyFields(reference);
    // Equal fields lose their marks (the thumbnail by its ID); user and approval keep theirs.
    QCOMPARE(entry.dirty(), (QSet<int> {LogEntryFieldComment, LogEntryFieldUser, LogEntryFieldApproved}));
    QCOMPARE(entry.dirtyCustomFields(), QSet<QString> {QStringLiteral("take")});
    QCOMPARE(entry.comment(), QStringLiteral("changed"));
}

void TestLogEntryData::equivalence_data()
{
    // The number picks the case in equivalence(); 0 matches none and leaves the entry unchanged.
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("equivalent");
    QTest::newRow("nothing") << 0 << true;
    QTest::newRow("mark time") << 1 << true;
    QTest::newRow("user") << 2 << true;
    QTest::newRow("approval") << 3 << true;
    QTest::newRow("ids and dates") << 4 << true;
    QTest::newRow("in time") << 5 << false;
    QTest::newRow("name") << 6 << false;
    QTest::newRow("colour") << 7 << false;
    QTest::newRow("source metadata") << 8 << false;
    QTest::newRow("custom field") << 9 << false;
}

void TestLogEntryData::equivalence()
{
    QFETCH(int, change);
    QFETCH(bool, equivalent);
    LogEntryData other = fullEntry();
    switch (change) {
    case 1:
        other.setMarkTime(tc(10, 0, 3, 0));
        break;
    case 2:
        other.setUser(QStringLiteral("ben"));
        break;
    case 3:
        other.setApproved(false);
        break;
    case 4:
        other.setDatabaseEntryID(99);
        other.setUuid(QUuid());
        other.setCreatedDate(QDateTime());
        other.setThumbnailID(QString());
        break;
    case 5:
        other.setInTime(tc(10, 0, 0, 1));
        break;
    case 6:
        // The marks stay the same as in fullEntry(), so the difference has to be found in the
        // value.
        other.setName(QStringLiteral("other"), false);
        break;
    case 7:
        other.setColor(QColor(Qt::red));
        break;
    case 8:
        other.setSourceMetadata(QVariant());
        break;
    case 9:
        other.setCustomData(QStringLiteral("new"), 1);
        break;
    }
    QCOMPARE(fullEntry().equivalentTo(other), equivalent);
}

void TestLogEntryData::dataStreamBytes()
{
    LogEntryData entry;
    entry.setDatabaseEntryID(12);
    entry.setCaptureID(34);
    entry.setInTime(tc(10, 0, 0, 0));
    entry.setOutTime(tc(10, 0, 5, 0));
    entry.setComment(QStringLiteral("Goal"));
    entry.setRating(4);
    entry.setUser(QStringLiteral("ana"));
    // Fields that are not in the stream.
    entry.setEvent(QStringLiteral("Final"));
    entry.setUuid(entryUuid);
    entry.setCustomData(QStringLiteral("take"), 3);

    // Numbers are big-endian, and a time is hour, minute, second and frame, then the rate's two
    // parts and one byte for drop-frame. A text starts with its length in bytes, so "Goal" in
    // UTF-16 takes 8; a null text has ffffffff there and nothing after it.
    const QByteArray expected = QByteArray::fromHex("0000000c" // database entry ID
                                                    "00000022" // capture ID
                                                    "00000000" // no thumbnail
                                                    "0000000a000000000000000000000000" // in time 10:00:00:00
                                                    "000000190000000100" // at 25/1, not drop-frame
                                                    "00000000000000000000000000000000" // null mark time
                                                    "ffffffffffffffff00" // with the null rate
                                                    "0000000a000000000000000500000000" // out time 10:00:05:00
                                                    "000000190000000100"
                                                    "000000080047006f0061006c" // "Goal"
                                                    "00000004" // rating
                                                    "ffffffff" // null name
                                                    "000000060061006e0061"); // "ana"
    QCOMPARE(streamed(entry).toHex(), expected.toHex());

    LogEntryData read;
    QCOMPARE(readInto(expected, read), QDataStream::Ok);
    QCOMPARE(streamed(read), expected);
    QVERIFY(!read.isDirty());
}

void TestLogEntryData::dataStreamRoundTrip()
{
    LogEntryData entry = fullEntry();
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 255));
    entry.setThumbnail(image);
    entry.setMarkTime(tc(1, 0, 0, 0, ntscDrop));
    LogEntryData read;
    QCOMPARE(readInto(streamed(entry), read), QDataStream::Ok);
    QCOMPARE(read.databaseEntryID(), 12);
    QCOMPARE(read.captureID(), 34);
    QCOMPARE(read.thumbnail().convertToFormat(QImage::Format_ARGB32), image);
    QCOMPARE(read.inTime(), entry.inTime());
    QCOMPARE(read.markTime(), entry.markTime());
    QCOMPARE(read.outTime(), entry.outTime());
    QCOMPARE(read.comment(), entry.comment());
    QCOMPARE(read.rating(), entry.rating());
    QCOMPARE(read.name(), entry.name());
    QCOMPARE(read.user(), entry.user());

    // Records one after another in one stream.
    QByteArray bytes;
    {
        // No version is set here or on the reading stream, so both use the same default. The first
        // entry holds a picture: reading must stop right at the picture's end, or the fields after
        // it would start at the wrong byte.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << entry << LogEntryData(tc(2, 0, 0, 0), QStringLiteral("second"), QColor());
    }
    QDataStream in(bytes);
    LogEntryData one;
    LogEntryData two;
    in >> one >> two;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(one.thumbnail().size(), QSize(8, 6));
    QCOMPARE(two.comment(), QStringLiteral("second"));
    QVERIFY(in.atEnd());
}

void TestLogEntryData::dataStreamLeavesOtherFields()
{
    LogEntryData target = fullEntry();
    target.clearDirty();
    LogEntryData source(tc(1, 0, 0, 0), QStringLiteral("from the stream"), QColor());
    QCOMPARE(readInto(streamed(source), target), QDataStream::Ok);
    QCOMPARE(target.comment(), QStringLiteral("from the stream"));
    // The source never had an ID, and its -1 replaces the 12: streamed fields are overwritten even
    // by defaults.
    QCOMPARE(target.databaseEntryID(), -1);
    QCOMPARE(target.event(), QStringLiteral("Final"));
    QCOMPARE(target.color(), QColor(255, 128, 0));
    QCOMPARE(target.uuid(), entryUuid);
    QCOMPARE(target.thumbnailID(), thumbnailName);
    QCOMPARE(target.customData().size(), 2);
    QVERIFY(!target.isDirty());
}

void TestLogEntryData::dataStreamCutShort()
{
    const QByteArray whole = streamed(fullEntry());
    // The cuts fall inside the database ID (3), after both IDs (8), after the thumbnail flag (12),
    // inside the mark time (40) and one byte before the end. The in time with its rate fills bytes
    // 12 to 36.
    for (int length : {0, 3, 8, 12, 40, whole.size() - 1}) {
        LogEntryData target(tc(9, 0, 0, 0), QStringLiteral("before"), QColor());
        QVERIFY(readInto(whole.left(length), target) != QDataStream::Ok);
        // Nothing of a stream that failed is taken.
        QCOMPARE(target.comment(), QStringLiteral("before"));
        QCOMPARE(target.inTime(), tc(9, 0, 0, 0));
        QCOMPARE(target.databaseEntryID(), -1);
    }
}

void TestLogEntryData::dataStreamRefusesHugeThumbnail()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << qint32(1) << qint32(2) << qint32(1);
        // Decoded at four bytes a pixel this would take 40 GB, so the size has to be judged from
        // the header before any decoding.
        const QByteArray png = pngClaiming(100000, 100000);
        out.writeRawData(png.constData(), png.size());
    }
    LogEntryData target;
    MessageCapture capture;
    QVERIFY(readInto(bytes, target) != QDataStream::Ok);
    // Nonsense picture data would fail in a decoder too, so the warning is what proves the refusal
    // came from the size.
    QCOMPARE(capture.count(
                 QtWarningMsg, QStringLiteral("UtilImage::readStreamedImage: picture refused: a side above 16384")),
        1);
    QCOMPARE(target.databaseEntryID(), -1);
    QVERIFY(target.thumbnail().isNull());
}

void TestLogEntryData::conforming()
{
    LogEntryData entry(tc(10, 0, 0, 24), tc(10, 0, 1, 12), QStringLiteral("n"), QString(), QColor());
    entry.setMarkTime(tc(10, 0, 0, 5));
    entry.clearDirty();
    QList<LogEntryData> list {entry};

    conformLogEntriesToFrameRate(list, pal);
    QVERIFY(!list.first().isDirty());

    conformLogEntriesToFrameRate(list, Media::FrameRate(50, 1, false));
    // Twice the rate doubles the frame number, 24 to 48, and leaves hours, minutes and seconds
    // alone.
    QCOMPARE(list.first().inTime(), tc(10, 0, 0, 48, Media::FrameRate(50, 1, false)));
    QCOMPARE(list.first().outTime(), tc(10, 0, 1, 24, Media::FrameRate(50, 1, false)));
    QCOMPARE(list.first().markTime(), tc(10, 0, 0, 10, Media::FrameRate(50, 1, false)));
    QCOMPARE(list.first().dirty(), (QSet<int> {3, 4, 5}));

    // Frames are scaled and truncated.
    LogEntryData down(tc(1, 0, 0, 49, Media::FrameRate(50, 1, false)), QString(), QColor());
    conformLogEntryToFrameRate(down, pal);
    // 49 * 25 / 50 is 24.5, and the half frame is dropped.
    QCOMPARE(down.inTime(), tc(1, 0, 0, 24));

    // An invalid rate makes every valid time null; null times stay alone.
    LogEntryData single(tc(10, 0, 0, 0), QString(), QColor());
    single.clearDirty();
    conformLogEntryToFrameRate(single, Media::FrameRate());
    QVERIFY(single.inTime().isNull());
    QVERIFY(single.outTime().isNull());
    QCOMPARE(single.dirty(), QSet<int> {3});
}

void TestLogEntryData::adjusting()
{
    LogEntryData entry(tc(0, 0, 1, 0), tc(0, 0, 2, 0), QStringLiteral("n"), QString(), QColor());
    QList<LogEntryData> list {entry, LogEntryData()};

    adjustLogEntriesBy(list, Media::Timecode());
    adjustLogEntriesBy(list, tc(0, 0, 0, 0));
    QVERIFY(!list.first().isDirty());
    QCOMPARE(list.first().inTime(), tc(0, 0, 1, 0));

    // Times that are null get no offset: the mark time stays null, and the second entry, with no
    // times at all, stays unmarked.
    adjustLogEntriesBy(list, tc(10, 0, 0, 0));
    QCOMPARE(list.first().inTime(), tc(10, 0, 1, 0));
    QCOMPARE(list.first().outTime(), tc(10, 0, 2, 0));
    QVERIFY(list.first().markTime().isNull());
    QCOMPARE(list.first().dirty(), (QSet<int> {3, 5}));
    QVERIFY(!list.last().isDirty());

    // Past midnight the time wraps.
    LogEntryData late(tc(23, 59, 59, 0), QString(), QColor());
    adjustLogEntryBy(late, tc(0, 0, 2, 0));
    QCOMPARE(late.inTime(), tc(0, 0, 1, 0));
    // The frame counts are added at the offset's rate.
    LogEntryData mixed(tc(0, 0, 1, 0), QString(), QColor());
    adjustLogEntryBy(mixed, tc(0, 0, 1, 0, Media::FrameRate(50, 1, false)));
    // 25 frames plus 50 frames are 75, which at 50 a second is 1 s and 25 frames, not 2 s.
    QCOMPARE(mixed.inTime(), tc(0, 0, 1, 25, Media::FrameRate(50, 1, false)));
}

QTEST_GUILESS_MAIN(TestLogEntryData)
#include "tst_logentrydata.moc"
