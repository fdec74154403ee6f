/*
 * Checks a log entry as a value that keeps one record per capture under a single local id and sort
 * key. A table of items pairs getters and setters with a direct write to a record, so the same
 * rows try a known capture, an unknown one and -1 on each item. The accessor tests start from an
 * entry for captures 7 and 9 whose records differ and carry no dirty marks. The thumbnail tests
 * fetch from local services that start once before the first test and count their requests. Ids
 * come from a counter shared by the whole run, so the test that expects id 1 has to stay ahead of
 * the others.
 */
#include "LocalServices.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "model/logging/LogListEntry.h"
#include "records/projects/SequenceMarkerData.h"
#include "services/metadata/QormAPI.h"

#include <QBuffer>
#include <QtTest>

#include <functional>
#include <memory>

using Logging::LogListEntry;

namespace {

const Media::FrameRate rate25(25, 1, false);

Media::Timecode tc(int frames)
{
    return Media::Timecode::fromFrameCount(frames, rate25);
}

// Reads and writes one item of an entry through its per-capture getter and setter, and of a
// record directly, with two values that tell the records apart.
struct Item
{
    std::function<QVariant(const LogListEntry &, int)> get;
    std::function<void(LogListEntry &, const QVariant &, int)> set;
    std::function<void(Qorm::LogEntryData &, const QVariant &)> write;
    // The three values must differ from each other: getters() tells the records apart by first and
    // second, and setters() sees a write only if changed equals neither.
    QVariant first;
    QVariant second;
    QVariant changed;
    // The custom value also has -1 here, although a change to it is marked: its mark is the key in
    // the record's dirtyCustomFields(), and setters() picks that case by the item's name.
    int field; // the dirty mark a change leaves, -1 for none
};

// Uses the same key, "take", as the "custom value" item, so a whole map and a single value reach
// the same place in a record.
QVariant mapOf(const QString &value)
{
    return QVariantMap {{QStringLiteral("take"), value}};
}

// The keys become row names, and setters_data() and setters() compare them with "custom map" and
// "custom value", so renaming one of those two here changes what the tests expect. A new item gets
// its getter and setter rows without further code.
QMap<QString, Item> items()
{
    using E = LogListEntry;
    using R = Qorm::LogEntryData;
    using V = QVariant;
    QMap<QString, Item> all;
    all.insert("comment",
        {[](const E &e, int c) { return V(e.comments(c)); },
            [](E &e, const V &v, int c) { e.setComments(v.toString(), c); },
            [](R &r, const V &v) { r.setComment(v.toString()); }, V("seven"), V("nine"), V("new"),
            Qorm::LogEntryFieldComment});
    all.insert("thumbnail id",
        {[](const E &e, int c) { return V(e.thumbnailID(c)); },
            [](E &e, const V &v, int c) { e.setThumbnailID(v.toString(), c); },
            [](R &r, const V &v) { r.setThumbnailID(v.toString()); }, V("7.png"), V("9.png"), V("new.png"), -1});
    // The changed in point, frame 100, lies behind both out points, 17 and 19, so the setter test
    // also expects an in point to be taken as given, without being held to the out point.
    all.insert("in",
        {[](const E &e, int c) { return V::fromValue(e.in(c)); },
            [](E &e, const V &v, int c) { e.setIn(v.value<Media::Timecode>(), c); },
            [](R &r, const V &v) { r.setInTime(v.value<Media::Timecode>()); }, V::fromValue(tc(7)), V::fromValue(tc(9)),
            V::fromValue(tc(100)), Qorm::LogEntryFieldInTime});
    all.insert("out",
        {[](const E &e, int c) { return V::fromValue(e.out(c)); },
            [](E &e, const V &v, int c) { e.setOut(v.value<Media::Timecode>(), c); },
            [](R &r, const V &v) { r.setOutTime(v.value<Media::Timecode>()); }, V::fromValue(tc(17)),
            V::fromValue(tc(19)), V::fromValue(tc(200)), Qorm::LogEntryFieldOutTime});
    all.insert("mark",
        {[](const E &e, int c) { return V::fromValue(e.mark(c)); },
            [](E &e, const V &v, int c) { e.setMark(v.value<Media::Timecode>(), c); },
            [](R &r, const V &v) { r.setMarkTime(v.value<Media::Timecode>()); }, V::fromValue(tc(12)),
            V::fromValue(tc(14)), V::fromValue(tc(150)), Qorm::LogEntryFieldMarkTime});
    all.insert("rating",
        {[](const E &e, int c) { return V(e.rating(c)); }, [](E &e, const V &v, int c) { e.setRating(v.toInt(), c); },
            [](R &r, const V &v) { r.setRating(v.toInt()); }, V(1), V(2), V(5), Qorm::LogEntryFieldRating});
    all.insert("name",
        {[](const E &e, int c) { return V(e.name(c)); }, [](E &e, const V &v, int c) { e.setName(v.toString(), c); },
            [](R &r, const V &v) { r.setName(v.toString(), false); }, V("n7"), V("n9"), V("renamed"),
            Qorm::LogEntryFieldName});
    all.insert("user",
        {[](const E &e, int c) { return V(e.user(c)); }, [](E &e, const V &v, int c) { e.setUser(v.toString(), c); },
            [](R &r, const V &v) { r.setUser(v.toString()); }, V("ada"), V("bob"), V("cy"), Qorm::LogEntryFieldUser});
    all.insert("event",
        {[](const E &e, int c) { return V(e.event(c)); }, [](E &e, const V &v, int c) { e.setEvent(v.toString(), c); },
            [](R &r, const V &v) { r.setEvent(v.toString()); }, V("goal"), V("foul"), V("corner"),
            Qorm::LogEntryFieldEvent});
    all.insert("custom map",
        {[](const E &e, int c) { return V(e.customData(c)); },
            [](E &e, const V &v, int c) { e.setCustomData(v.toMap(), c); },
            [](R &r, const V &v) { r.setCustomData(v.toMap()); }, mapOf("seven"), mapOf("nine"), mapOf("new"), -1});
    // Writes the same content as "custom map" does, "seven" or "nine" under "take". Both items are
    // written to each record in ganged(), so whichever comes last leaves the values the other one
    // expects.
    all.insert("custom value",
        {[](const E &e, int c) { return e.customData(c).value("take"); },
            [](E &e, const V &v, int c) { e.setCustomData(QStringLiteral("take"), v, c); },
            [](R &r, const V &v) {
                r.setCustomData(QMap<QString, QVariant> {{"take", v}});
            },
            V("seven"), V("nine"), V("new"), -1});
    return all;
}

// Captures 7 and 9, told apart by every item.
LogListEntry ganged(const QList<int> &captures = {7, 9})
{
    // The list must not be empty, as its first capture is read below. Captures after the second
    // would keep the values given to this constructor.
    LogListEntry entry(captures, QImage(), QString(), Media::Timecode(), Media::Timecode(), QString(), 3);
    const QMap<QString, Item> all = items();
    for (const Item &item : all) {
        // Goes through the record and not through the entry's setters, so that a fault in a setter
        // cannot spoil the starting values that the setter tests compare with.
        item.write(entry.data(captures.at(0)), item.first);
        if (captures.size() > 1)
            item.write(entry.data(captures.at(1)), item.second);
    }
    entry.setColor(Qt::red);
    // The writes and the colour above leave marks. Cleared here, a mark found later can only come
    // from the call under test.
    entry.clearDirty();
    return entry;
}

// PNG keeps pixels exactly, so a test can compare the colour of a single pixel after the picture
// has been encoded, served and decoded. The 8 x 6 size is repeated in the rows of
// thumbnailFetchedOnce_data().
QByteArray png(const QColor &colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs the test slots in the order they are declared, and each slot's _data function right
// before it. Only the place of the first test matters, because of the id counter.
class TestLogListEntry : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs the run's first id.
    void firstIdsAndSortKeys();
    // Qt Test calls this before the first test slot wherever it is declared. It must not construct
    // an entry that takes an id, or firstIdsAndSortKeys() would no longer see id 1.
    void initTestCase();
    void cleanupTestCase();

    void placeholder();
    void gangedConstructor_data();
    void gangedConstructor();
    void getters_data();
    void getters();
    void setters_data();
    void setters();
    void colourSetsEveryRecord();
    void databaseIDs_data();
    void databaseIDs();
    void captureIDs();
    void dirtyMarks();
    void dataFallbacks();
    void setDataFromMarker();
    void equalityByLocalID();
    void lookUpInListsFindsTheEntry();
    void copiesShareUntilChanged();
    void debugOutput();
    void thumbnailFetchedOnce_data();
    void thumbnailFetchedOnce();
    void thumbnailPerCapture();

private:
    TestMetadataService m_service;
    TestFilesService m_files;
    // Declared after the services, so it is destroyed before them.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

// Both constructors draw from one counter, and the sort key is 100 times the number drawn: 1 gives
// 100, 2 gives 200. Copying draws nothing, so init() on the copy gets 3 and not 4, and leaves the
// entry it was copied from at 1.
void TestLogListEntry::firstIdsAndSortKeys()
{
    const LogListEntry first(Qorm::LogEntryData(tc(1), QStringLiteral("a"), Qt::red));
    QCOMPARE(first.id(), 1);
    QCOMPARE(first.sort(), 100);
    QVERIFY(first.valid());
    const LogListEntry second(QImage(), QStringLiteral("b"), tc(2), tc(3), QString(), 3);
    QCOMPARE(second.id(), 2);
    QCOMPARE(second.sort(), 200);

    // init takes a fresh id and sort key; the old ones are not handed out again.
    LogListEntry again = first;
    again.init();
    QCOMPARE(again.id(), 3);
    QCOMPARE(again.sort(), 300);
    QCOMPARE(first.id(), 1);
}

// The services must be running before their ports are read. If one fails to start, QVERIFY leaves
// this method and Qt Test runs none of the tests.
void TestLogListEntry::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // Only a plain pointer is handed over; the client stays owned by this class, which is why
    // cleanupTestCase() takes it back before the member is destroyed.
    QormAPI::setClientForTesting(m_client.get());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
}

void TestLogListEntry::cleanupTestCase()
{
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
    QormAPI::setClientForTesting(nullptr);
}

// A default entry still has one record, with capture -1, so the getters have something to read.
// Its id of -1 is what sets it apart from an entry that drew a number and is valid.
void TestLogListEntry::placeholder()
{
    const LogListEntry entry;
    QCOMPARE(entry.id(), -1);
    QCOMPARE(entry.sort(), -1);
    QVERIFY(!entry.valid());
    QCOMPARE(entry.captureIDs(), QList<int> {-1});
    QCOMPARE(entry.databaseID(), -1);
    QVERIFY(entry.comments().isNull());
    QVERIFY(entry.in().isNull());
    QVERIFY(!entry.needsUpdate());
}

void TestLogListEntry::gangedConstructor_data()
{
    QTest::addColumn<QList<int>>("captures");
    QTest::addColumn<int>("idArgument");
    QTest::addColumn<QList<int>>("records"); // capture ids
    QTest::addColumn<int>("id"); // -2: the allocated one

    QTest::newRow("7 and 9, id 42") << QList<int> {7, 9} << 42 << QList<int> {7, 9} << 42;
    QTest::newRow("id 0 is taken") << QList<int> {7} << 0 << QList<int> {7} << 0;
    QTest::newRow("id -1 keeps the allocated one") << QList<int> {9, 7, 5} << -1 << QList<int> {9, 7, 5} << -2;
    // The getters in the test then run with capture -1 and read that one record.
    QTest::newRow("no capture: one record without") << QList<int>() << -1 << QList<int> {-1} << -2;
}

void TestLogListEntry::gangedConstructor()
{
    QFETCH(QList<int>, captures);
    QFETCH(int, idArgument);
    QFETCH(QList<int>, records);
    QFETCH(int, id);

    // A throwaway entry reveals where the counter stands, which depends on the tests run before.
    // If it gets 10, the entry below draws 11: its sort key is 1100, and its id is 11, or 42 if
    // that was passed. No other entry may be constructed between the two.
    const int before = LogListEntry(Qorm::LogEntryData()).id();
    const QImage picture(4, 4, QImage::Format_RGB32);
    const LogListEntry entry(
        captures, picture, QStringLiteral("take"), tc(10), tc(20), QStringLiteral("note"), 4, idArgument);
    QCOMPARE(entry.captureIDs(), records);
    QCOMPARE(entry.id(), id == -2 ? before + 1 : id);
    // The sort key comes from the counter whatever the id argument.
    QCOMPARE(entry.sort(), 100 * (before + 1));
    for (int capture : records) {
        QCOMPARE(entry.name(capture), QStringLiteral("take"));
        QCOMPARE(entry.in(capture), tc(10));
        QCOMPARE(entry.out(capture), tc(20));
        QCOMPARE(entry.comments(capture), QStringLiteral("note"));
        QCOMPARE(entry.rating(capture), 4);
        QCOMPARE(entry.databaseID(capture), -1);
    }
    // Values given to the constructor leave no marks. A new entry is therefore known by its
    // missing database id, not by needsUpdate().
    QVERIFY(!entry.needsUpdate());
    QVERIFY(!entry.haveDatabaseID());
}

// Four rows for each item. A getter that finds no record for the capture falls back to the first
// one, so 5 and -1 both expect what capture 7 holds.
void TestLogListEntry::getters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("capture");
    QTest::addColumn<bool>("readsSecond");

    const QStringList names = items().keys();
    for (const QString &name : names) {
        QTest::addRow("%s, capture 7", qPrintable(name)) << name << 7 << false;
        QTest::addRow("%s, capture 9", qPrintable(name)) << name << 9 << true;
        QTest::addRow("%s, unknown capture 5", qPrintable(name)) << name << 5 << false;
        QTest::addRow("%s, capture -1", qPrintable(name)) << name << -1 << false;
    }
}

// Traced for "comment": capture 9 reads "nine", while 7, 5 and -1 read "seven".
void TestLogListEntry::getters()
{
    QFETCH(QString, item);
    QFETCH(int, capture);
    QFETCH(bool, readsSecond);

    const Item accessor = items().value(item);
    const LogListEntry entry = ganged();
    QCOMPARE(accessor.get(entry, capture), readsSecond ? accessor.second : accessor.first);
}

void TestLogListEntry::setters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("capture");
    QTest::addColumn<bool>("changesFirst");
    QTest::addColumn<bool>("changesSecond");

    const QStringList names = items().keys();
    for (const QString &name : names) {
        // The custom-value map is also written to the first record.
        const bool mapAlsoFirst = name == QLatin1String("custom map");
        // For a setter, -1 means every record, whereas for a getter it means the first.
        QTest::addRow("%s, capture -1", qPrintable(name)) << name << -1 << true << true;
        QTest::addRow("%s, capture 7", qPrintable(name)) << name << 7 << true << false;
        QTest::addRow("%s, capture 9", qPrintable(name)) << name << 9 << mapAlsoFirst << true;
        // Setters do not fall back as getters do: an unknown capture writes nothing. The whole
        // custom map is the exception, as capture 5 still changes the first record, and capture 9
        // changes both.
        QTest::addRow("%s, unknown capture 5", qPrintable(name)) << name << 5 << mapAlsoFirst << false;
    }
}

// Writes once with the row's capture, then looks at both records by their own captures. Both are
// known, so the getters' fallback to the first record cannot hide a write that went astray.
void TestLogListEntry::setters()
{
    QFETCH(QString, item);
    QFETCH(int, capture);
    QFETCH(bool, changesFirst);
    QFETCH(bool, changesSecond);

    const Item accessor = items().value(item);
    LogListEntry entry = ganged();
    accessor.set(entry, accessor.changed, capture);
    QCOMPARE(accessor.get(entry, 7), changesFirst ? accessor.changed : accessor.first);
    QCOMPARE(accessor.get(entry, 9), changesSecond ? accessor.changed : accessor.second);
    if (accessor.field >= 0) {
        // The mark has to sit on exactly the records that changed, since a stray one would report
        // a change that never happened.
        QCOMPARE(entry.dirty(7).contains(accessor.field), changesFirst);
        QCOMPARE(entry.dirty(9).contains(accessor.field), changesSecond);
    } else if (item != QLatin1String("custom value")) {
        // Thumbnail ids and whole custom maps are not marked.
        QVERIFY(!entry.needsUpdate());
    } else {
        // A single custom value is marked by its key on the record, so that one key can be told
        // from the others in the map.
        QCOMPARE(entry.data(7).dirtyCustomFields().contains("take"), changesFirst);
        QCOMPARE(entry.data(9).dirtyCustomFields().contains("take"), changesSecond);
    }
}

// The colour belongs to the entry as a whole: the capture passed makes no difference, and even the
// unknown 5 colours and marks both records. That is why it does not fit the table in items(),
// where capture 7 must leave record 9 alone.
void TestLogListEntry::colourSetsEveryRecord()
{
    for (int capture : {9, 5, -1}) {
        LogListEntry entry = ganged();
        entry.setColor(Qt::blue, capture);
        QCOMPARE(entry.color(7), QColor(Qt::blue));
        QCOMPARE(entry.color(9), QColor(Qt::blue));
        QVERIFY(entry.dirty(7).contains(Qorm::LogEntryFieldColor));
        QVERIFY(entry.dirty(9).contains(Qorm::LogEntryFieldColor));
    }
}

// The expected ids are listed by position, matching the captures of the same row. Unlike the
// setters in items(), setDatabaseID() takes -1 as a capture to match exactly, so it never spreads
// one id over several records.
void TestLogListEntry::databaseIDs_data()
{
    QTest::addColumn<QList<int>>("captures");
    QTest::addColumn<int>("capture"); // -2: the one-argument form
    QTest::addColumn<QList<int>>("stored"); // database ids after setting 12, by record
    QTest::addColumn<bool>("haveAll");

    QTest::newRow("first record") << QList<int> {7, 9} << -2 << QList<int> {12, -1} << false;
    QTest::newRow("capture 9") << QList<int> {7, 9} << 9 << QList<int> {-1, 12} << false;
    QTest::newRow("-1 is no wildcard") << QList<int> {7, 9} << -1 << QList<int> {-1, -1} << false;
    // Reading with -1 matches exactly too if such a record exists: databaseID(-1) gives 12 from
    // the second record, while databaseID() gives the first one's -1.
    QTest::newRow("-1 sets the record without capture") << QList<int> {7, -1} << -1 << QList<int> {-1, 12} << false;
    QTest::newRow("unknown capture") << QList<int> {7, 9} << 5 << QList<int> {-1, -1} << false;
    QTest::newRow("single record stored") << QList<int> {7} << 7 << QList<int> {12} << true;
}

void TestLogListEntry::databaseIDs()
{
    QFETCH(QList<int>, captures);
    QFETCH(int, capture);
    QFETCH(QList<int>, stored);
    QFETCH(bool, haveAll);

    LogListEntry entry(captures, QImage(), QString(), tc(1), tc(2), QString(), 3);
    if (capture == -2)
        entry.setDatabaseID(12);
    else
        entry.setDatabaseID(capture, 12);
    for (int i = 0; i < captures.size(); ++i)
        QCOMPARE(entry.databaseID(captures.at(i)), stored.at(i));
    QCOMPARE(entry.databaseID(), stored.first());
    // An unknown capture reads the first record.
    QCOMPARE(entry.databaseID(5), stored.first());
    // True only when every record has an id: with 12 and -1 the entry still counts as not fully
    // stored, and a single record with 12 is enough.
    QCOMPARE(entry.haveDatabaseID(), haveAll);
    // Any record answers for the entry.
    QCOMPARE(entry.holdsDatabaseID(12), stored.contains(12));
    QVERIFY(!entry.holdsDatabaseID(13));
    // Ids are bookkeeping, not changes to send.
    QVERIFY(!entry.needsUpdate());
}

// The forms without a list work on the first record: setting -1 turns 7 and 9 into -1 and 9.
// haveCaptureID() is false from then on, although the second record still names capture 9.
void TestLogListEntry::captureIDs()
{
    LogListEntry entry({7, 9}, QImage(), QString(), tc(1), tc(2), QString(), 3);
    QCOMPARE(entry.captureID(), 7);
    QVERIFY(entry.haveCaptureID());
    entry.setCaptureID(-1);
    QCOMPARE(entry.captureIDs(), (QList<int> {-1, 9}));
    QVERIFY(!entry.haveCaptureID());
    QVERIFY(!LogListEntry(Qorm::LogEntryData()).haveCaptureID());
}

// needsUpdate() looks at all records, but dirty() without a capture looks at the first alone.
// After the comment of capture 9 changes, the entry needs an update while dirty() is empty, so a
// caller has to ask capture by capture to find the mark.
void TestLogListEntry::dirtyMarks()
{
    LogListEntry entry = ganged();
    QVERIFY(!entry.needsUpdate());
    entry.setComments(QStringLiteral("changed"), 9);
    QVERIFY(entry.needsUpdate());
    QCOMPARE(entry.dirty(9), QSet<int> {Qorm::LogEntryFieldComment});
    QCOMPARE(entry.dirty(7), QSet<int>());
    QCOMPARE(entry.dirty(), QSet<int>());
    QCOMPARE(entry.dirty(-1), QSet<int>());
    QCOMPARE(entry.dirty(5), QSet<int>());

    // With -1 both records get the rating mark: 9 now has comment and rating, 7 only rating.
    // Clearing rating on 9 leaves its comment mark and does not touch 7.
    entry.setRating(5, -1);
    QCOMPARE(entry.dirty(), QSet<int> {Qorm::LogEntryFieldRating});
    entry.clearDirty(9, Qorm::LogEntryFieldRating);
    QCOMPARE(entry.dirty(9), QSet<int> {Qorm::LogEntryFieldComment});
    QCOMPARE(entry.dirty(7), QSet<int> {Qorm::LogEntryFieldRating});
    entry.clearDirty(5, Qorm::LogEntryFieldRating);
    QCOMPARE(entry.dirty(7), QSet<int> {Qorm::LogEntryFieldRating});
    // With -1 the mark leaves record 7, which the unknown capture 5 in the step before did not
    // achieve.
    entry.clearDirty(-1, Qorm::LogEntryFieldRating);
    QCOMPARE(entry.dirty(7), QSet<int>());
    // The comment mark on record 9 is still there: clearing one field leaves the others.
    QVERIFY(entry.needsUpdate());
    entry.clearDirty();
    QVERIFY(!entry.needsUpdate());
}

// data() treats an unknown capture differently from the getters: it gives a blank record with ids
// of -1, not the first record. Only -1 gives the first one, as long as no record has -1 as its own
// capture.
void TestLogListEntry::dataFallbacks()
{
    LogListEntry entry = ganged();
    const LogListEntry &constant = entry;
    QCOMPARE(constant.data(9).comment(), QStringLiteral("nine"));
    QCOMPARE(constant.data(-1).comment(), QStringLiteral("seven"));
    const Qorm::LogEntryData &missing = constant.data(5);
    QVERIFY(missing.comment().isNull());
    QCOMPARE(missing.captureID(), -1);
    QCOMPARE(missing.databaseEntryID(), -1);

    // Written through: reaches the record of that capture.
    entry.data(9).setComment(QStringLiteral("through"));
    QCOMPARE(entry.comments(9), QStringLiteral("through"));
    // The fallback of an unknown capture belongs to no entry: what is written there is lost.
    entry.data(5).setComment(QStringLiteral("lost"));
    QCOMPARE(entry.comments(7), QStringLiteral("seven"));
    QCOMPARE(entry.comments(9), QStringLiteral("through"));
    // The blank record is blank again on the next call, for both forms of data(), so a write to it
    // does not show up in a later look-up.
    QVERIFY(entry.data(5).comment().isNull());
    QVERIFY(constant.data(5).comment().isNull());
}

// The second argument of setData() is a position in the entry, not a capture: 1 replaces the
// record of capture 9.
void TestLogListEntry::setDataFromMarker()
{
    Qorm::SequenceMarkerData marker;
    marker.setComment(QStringLiteral("from marker"));
    marker.setDatabaseEntryID(33);
    marker.setCustomData(QStringLiteral("take"), QStringLiteral("marker value"));
    // This id stays with the marker; the record does not take 8 as its capture.
    marker.setSequenceID(8);

    LogListEntry entry = ganged();
    entry.setData(marker, 1);
    // The whole log-entry part, its capture id (none) and marks included.
    QCOMPARE(entry.captureIDs(), (QList<int> {7, -1}));
    // Finds the replaced record because its capture is now -1. An exact match comes before the
    // fallback, which would have given "seven" from the first record.
    QCOMPARE(entry.data(-1).comment(), QStringLiteral("from marker"));
    QCOMPARE(entry.data(-1).databaseEntryID(), 33);
    QCOMPARE(entry.data(-1).customData("take").toString(), QStringLiteral("marker value"));
    QVERIFY(entry.data(-1).isDirty(Qorm::LogEntryFieldComment));
    QCOMPARE(entry.comments(7), QStringLiteral("seven"));

    // A position outside the records changes nothing.
    entry.setData(marker, 2);
    entry.setData(marker, -1);
    QCOMPARE(entry.captureIDs(), (QList<int> {7, -1}));
    QCOMPARE(entry.comments(7), QStringLiteral("seven"));
}

// Entries that share an in point stay distinct: equality is by local id.
void TestLogListEntry::equalityByLocalID()
{
    const LogListEntry a(QImage(), QStringLiteral("a"), tc(10), tc(20), QStringLiteral("a"), 3);
    const LogListEntry b(QImage(), QStringLiteral("b"), tc(10), tc(30), QStringLiteral("b"), 3);
    QVERIFY(!(a == b));
    QVERIFY(a != b);
    QVERIFY(!(a == &b));

    // A copy keeps the id, so it stays equal to its source whatever is edited afterwards, also
    // when compared through a pointer.
    LogListEntry changed = a;
    changed.setIn(tc(99));
    changed.setComments(QStringLiteral("other"));
    QVERIFY(changed == a);
    QVERIFY(changed == &a);
    // A null pointer may be compared and equals no entry.
    QVERIFY(!(a == static_cast<const LogListEntry *>(nullptr)));

    // Two placeholders name no entry alike.
    QVERIFY(LogListEntry() == LogListEntry());
}

// QList searches with operator==, so an edited copy still finds its place, and a new entry with
// the same times finds none because it drew an id of its own. A caller can therefore take a copy,
// change it and look up where it belongs.
void TestLogListEntry::lookUpInListsFindsTheEntry()
{
    Logging::LogListEntryList list;
    for (int i = 0; i < 3; ++i)
        list.append(LogListEntry(QImage(), QString::number(i), tc(10), tc(20), QString(), 3));
    LogListEntry third = list.at(2);
    third.setComments(QStringLiteral("edited"));
    QCOMPARE(list.indexOf(third), 2);
    QCOMPARE(list.indexOf(list.at(1)), 1);
    QVERIFY(!list.contains(LogListEntry(QImage(), QString(), tc(10), tc(20), QString(), 3)));
    list.removeAll(list.at(1));
    QCOMPARE(list.size(), 2);
    // With "1" removed, "2" has moved up from index 2 to index 1.
    QCOMPARE(list.at(1).name(), QStringLiteral("2"));
}

// A change to the copy must not reach the original, also when it goes through the reference that
// data() returns and not through a setter. The id and sort key stay shared, so both still stand
// for the same entry in a list.
void TestLogListEntry::copiesShareUntilChanged()
{
    const LogListEntry original = ganged();
    LogListEntry copy = original;
    copy.setComments(QStringLiteral("copy"), 9);
    copy.data(7).setDatabaseEntryID(5);
    QCOMPARE(original.comments(9), QStringLiteral("nine"));
    QCOMPARE(original.databaseID(7), -1);
    QVERIFY(!original.needsUpdate());
    QCOMPARE(copy.comments(9), QStringLiteral("copy"));
    QCOMPARE(copy.id(), original.id());
    QCOMPARE(copy.sort(), original.sort());
}

void TestLogListEntry::debugOutput()
{
    const LogListEntry entry(QImage(), QStringLiteral("n"), tc(25), tc(50), QStringLiteral("remark"), 4);
    QString text;
    // The temporary QDebug is destroyed at the end of the statement, and by then the text is
    // complete.
    QDebug(&text) << entry;
    QVERIFY2(text.startsWith(QStringLiteral("LogListEntry @0x")), qPrintable(text));
    QString in;
    QDebug(&in) << entry.in(-1);
    // The in point is compared with what Timecode itself prints, so its format can change without
    // breaking this test. It is trimmed because QDebug puts spaces between items.
    QVERIFY2(text.contains(in.trimmed()), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\"remark\" 4")), qPrintable(text));
}

// A 404 is a final answer: the blank picture is kept and the second read asks nothing. A 500 may
// pass, so nothing is kept and two reads make two requests.
void TestLogListEntry::thumbnailFetchedOnce_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("status"); // 0: the stored file answers
    QTest::addColumn<int>("requests"); // after two reads
    QTest::addColumn<QSize>("size"); // empty: a null picture
    QTest::addColumn<QColor>("colour");

    QTest::newRow("no thumbnail id") << QString() << 0 << 0 << QSize() << QColor();
    // The mark of a picture still to be uploaded: no file of that name, and no blank for it.
    QTest::newRow("placeholder names no file") << "_pending_" << 404 << 0 << QSize() << QColor();
    QTest::newRow("stored picture, fetched once") << "pic.png" << 0 << 1 << QSize(8, 6) << QColor(Qt::red);
    QTest::newRow("404 gives the blank picture once") << "gone.png" << 404 << 1 << QSize(177, 100) << QColor(Qt::black);
    QTest::newRow("500 is asked again") << "broken.png" << 500 << 2 << QSize() << QColor();
}

void TestLogListEntry::thumbnailFetchedOnce()
{
    QFETCH(QString, id);
    QFETCH(int, status);
    QFETCH(int, requests);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("pic.png"), png(Qt::red));
    if (status)
        m_files.server().route("GET", QStringLiteral("*") + id, TestHttp::Reply::text(status, "not a picture"));
    // The service lives for the whole run; without this, requests from earlier rows would be
    // counted too.
    m_files.server().clearRequests();

    LogListEntry entry({7}, QImage(), QStringLiteral("n"), tc(1), tc(2), QString(), 3);
    entry.setThumbnailID(id);
    QVERIFY(!entry.needsUpdate());

    // Reading the picture at hand never asks the service.
    QVERIFY(entry.thumbnail(-1).isNull());
    QCOMPARE(m_files.server().requestCount(), 0);
    // Names the picture only if a fetch would really ask for it, so it is empty in the rows that
    // expect no requests.
    QCOMPARE(entry.thumbnailToFetch(7), requests ? id : QString());

    // With one record, -1 and 7 mean the same picture, so the second read can use what the first
    // one stored.
    const QImage first = entry.fetchThumbnail(-1);
    const QImage second = entry.fetchThumbnail(7);
    QCOMPARE(m_files.server().requestCount(), requests);
    QCOMPARE(entry.thumbnail(7), first);
    // A default QSize is -1 x -1 and counts as empty, which stands for a null picture in the rows.
    // The checks on its size and pixels are then skipped.
    QCOMPARE(first.isNull(), size.isEmpty());
    if (!size.isEmpty()) {
        QCOMPARE(first.size(), size);
        QCOMPARE(first.pixelColor(0, 0), colour);
        QCOMPARE(second, first);
    }
    // A fetched picture came from the server: it is never sent back.
    QVERIFY(!entry.dirty(7).contains(Qorm::LogEntryFieldThumbnail));
    QVERIFY(!entry.needsUpdate());
}

// Each record fetches and keeps its own picture, so reading capture 9 costs one request and leaves
// the first record's picture still to be fetched.
void TestLogListEntry::thumbnailPerCapture()
{
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("seven.png"), png(Qt::green));
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("nine.png"), png(Qt::blue));
    m_files.server().clearRequests();

    LogListEntry entry({7, 9}, QImage(), QString(), tc(1), tc(2), QString(), 3);
    entry.setThumbnailID(QStringLiteral("seven.png"), 7);
    entry.setThumbnailID(QStringLiteral("nine.png"), 9);

    QCOMPARE(entry.fetchThumbnail(9).pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(m_files.server().requestCount(), 1);
    QVERIFY(m_files.server().lastRequest().path.endsWith(QStringLiteral("/nine.png")));
    // An unknown capture reads the first record's.
    QCOMPARE(entry.fetchThumbnail(5).pixelColor(0, 0), QColor(Qt::green));
    // Already fetched by the read with capture 5, so the count stays at 2: one request for each
    // file.
    QCOMPARE(entry.fetchThumbnail(7).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(m_files.server().requestCount(), 2);
    QVERIFY(!entry.needsUpdate());

    // A picture set by the user is a change, and is not replaced by a fetch.
    QImage own(2, 2, QImage::Format_RGB32);
    own.fill(Qt::yellow);
    entry.setThumbnail(own, 9);
    QCOMPARE(entry.fetchThumbnail(9), own);
    // The only mark is that of the user's picture, as neither setting a thumbnail id nor fetching
    // leaves one.
    QCOMPARE(entry.dirty(9), QSet<int> {Qorm::LogEntryFieldThumbnail});
    QCOMPARE(m_files.server().requestCount(), 2);
}

// Runs with a QCoreApplication only, which is enough for QImage; a QPixmap would need a
// QGuiApplication.
QTEST_GUILESS_MAIN(TestLogListEntry)

#include "tst_loglistentry.moc"
