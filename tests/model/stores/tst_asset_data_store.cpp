// The store base: pending and current entries over live clips made valid and invalid by the
// test, refresh marks, clearing, and the order of what the store announces.
#include "MessageCapture.h"
#include "StoreTestSupport.h"

#include "model/sequences/Sequence.h"

#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using StoreTest::makeClip;
using StoreTest::RecordingStore;
using StoreTest::TestClip;

namespace {

using ClipPtr = QExplicitlySharedDataPointer<TestClip>;

AssetEntry *entryOf(const ClipPtr &clip, int logEntryID = -1)
{
    if (logEntryID == -1)
        return new AssetEntry(Qorm::ClipPtr(clip.data()));
    // A log entry whose times are known needs no fetch.
    const Media::Timecode in(10, 0, 0, 0, Media::FrameRate(25, 1, false));
    return new AssetEntry(
        Qorm::ClipPtr(clip.data()), logEntryID, QStringLiteral("log %1").arg(logEntryID), in, in, QString(), QString());
}

} // namespace

class TestAssetDataStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void adding_data();
    void adding();
    void validity_data();
    void validity();
    void fieldChanges_data();
    void fieldChanges();
    void sequenceChanges_data();
    void sequenceChanges();
    void sharedClip();
    void removedEntryIsForgotten();
    void removeByRow_data();
    void removeByRow();
    void refresh_data();
    void refresh();
    void clear();
    void unreadClipsAreNotWaiting();
    void addingTheSameEntryTwiceKeepsIt();
    void duplicatesAfterChanges_data();
    void duplicatesAfterChanges();
    void replacedPendingEntryIsForgotten();
    void changedKeyIsSeen();
    void entryHeldBesideAnEqualOneIsKept();
    void excludeSubclipsWithoutSearchService();
    void defaults();

private:
    QTemporaryDir m_home;
};

void TestAssetDataStore::initTestCase()
{
    // Settings stay in a folder of the test's own.
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

// Each row adds a first entry, then a second one; "pending" first entries have an invalid clip.
void TestAssetDataStore::adding_data()
{
    QTest::addColumn<bool>("firstValid");
    QTest::addColumn<bool>("secondEqual");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pending");

    const QStringList shown = {"beginInsert 0", "displayed", "endInsert", "entryAdded"};
    QTest::newRow("valid, then another") << true << false
                                         << (shown
                                                + QStringList {"beginInsert 1", "displayed", "endInsert", "entryAdded"})
                                         << 2 << 0;
    QTest::newRow("valid, then equal") << true << true << shown << 1 << 0;
    QTest::newRow("pending, then equal") << false << true << QStringList() << 0 << 1;
    QTest::newRow("pending, then another valid") << false << false << shown << 1 << 1;
}

void TestAssetDataStore::adding()
{
    QFETCH(bool, firstValid);
    QFETCH(bool, secondEqual);
    QFETCH(QStringList, events);
    QFETCH(int, count);
    QFETCH(int, pending);

    RecordingStore store;
    const ClipPtr first = makeClip(1, firstValid);
    const ClipPtr second = makeClip(2, true);
    AssetEntry *kept = entryOf(first);
    kept->invalidated = true;
    store.addEntry(kept);
    kept->invalidated = true;
    store.addEntry(entryOf(secondEqual ? first : second));
    QCOMPARE(store.events, events);
    QCOMPARE(store.count(), count);
    QCOMPARE(store.pending().count(), pending);
    // An equal entry clears the mark of the one kept.
    QCOMPARE(kept->invalidated, !secondEqual);
}

// A pending entry shown when its clip becomes valid; a current one removed when it becomes invalid.
void TestAssetDataStore::validity_data()
{
    QTest::addColumn<bool>("startValid");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("count");

    QTest::newRow("pending becomes valid")
        << false << QStringList {"beginInsert 1", "displayed", "endInsert", "entryAdded"} << 2;
    QTest::newRow("current becomes invalid")
        << true << QStringList {"beginRemove 1", "endRemove", "entryRemoved 2"} << 1;
}

void TestAssetDataStore::validity()
{
    QFETCH(bool, startValid);
    QFETCH(QStringList, events);
    QFETCH(int, count);

    RecordingStore store;
    const ClipPtr other = makeClip(1, true);
    const ClipPtr clip = makeClip(2, startValid);
    store.addEntry(entryOf(other));
    store.addEntry(entryOf(clip));
    store.events.clear();

    clip->setValid(!startValid);
    QTRY_COMPARE(store.events, events);
    QCOMPARE(store.count(), count);
    QVERIFY(store.pending().isEmpty());
    QCOMPARE(store.entry(count - 1)->clip.data(), startValid ? other.data() : clip.data());
}

void TestAssetDataStore::fieldChanges_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("thumbsDropped");

    QTest::newRow("thumbnail") << int(Qorm::FieldThumbnail) << true;
    QTest::newRow("whole asset") << int(Qorm::FieldValid) << true;
    QTest::newRow("status") << int(Qorm::FieldStatus) << true;
    QTest::newRow("comments") << int(Qorm::FieldComments) << false;
    QTest::newRow("recording") << int(Qorm::FieldRecording) << false;
}

void TestAssetDataStore::fieldChanges()
{
    QFETCH(int, field);
    QFETCH(bool, thumbsDropped);

    RecordingStore store;
    const ClipPtr other = makeClip(1, true);
    const ClipPtr clip = makeClip(2, true);
    store.addEntry(entryOf(other));
    store.addEntry(entryOf(clip));
    AssetEntry *entry = store.entry(1);
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    entry->thumb = picture;
    entry->smallThumb = picture;
    store.events.clear();

    clip->emitValueChanged(Qorm::Field(field));
    QTRY_COMPARE(store.events, QStringList {"dataChanged 1"});
    QCOMPARE(entry->thumb.isNull(), thumbsDropped);
    QCOMPARE(entry->smallThumb.isNull(), thumbsDropped);
}

// A sequence's row hears of every change of what it shows: its name, its picture, its lock.
void TestAssetDataStore::sequenceChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("renamed") << "name";
    QTest::newRow("picture") << "picture";
    QTest::newRow("locked") << "lock";
}

void TestAssetDataStore::sequenceChanges()
{
    QFETCH(QString, change);
    RecordingStore store;
    const ClipPtr clip = makeClip(3, true);
    const Qorm::SequencePtr sequence(
        new Qorm::Sequence(QList<Qorm::ClipPtr> {Qorm::ClipPtr(clip.data())}, Qorm::Sequence::SEQUENCE_CAPTURE));
    QVERIFY(sequence->isValid());
    store.addEntry(new AssetEntry(sequence, 1));
    QCOMPARE(store.count(), 1);
    const int revision = sequence->revision();
    store.events.clear();

    if (change == QLatin1String("name")) {
        sequence->setName(QStringLiteral("Cut 2"), false);
        QCOMPARE(store.entry(0)->getName(), QStringLiteral("Cut 2"));
    } else if (change == QLatin1String("picture")) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        sequence->setThumbnail(picture, Database::Immediate);
    } else {
        sequence->setOwner(QStringLiteral("someone else"));
    }
    QTRY_COMPARE(store.events, QStringList {"dataChanged 0"});
    QVERIFY(sequence->revision() > revision);
}

// One change of a clip that three entries share: one notification per entry, in watch order.
void TestAssetDataStore::sharedClip()
{
    RecordingStore store;
    const ClipPtr clip = makeClip(1, true);
    for (int id : {7, 8, 9})
        store.addEntry(entryOf(clip, id));
    store.events.clear();
    QSignalSpy spy(store.thread(), &AsetDataStoreEntryUpdateThreadManager::entryChanged);

    clip->emitValueChanged(Qorm::FieldValid);
    QTRY_COMPARE(store.events, QStringList({"dataChanged 0", "dataChanged 1", "dataChanged 2"}));
    QCOMPARE(spy.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(spy.at(i).at(0).value<AssetEntry *>(), store.entry(i));
        QCOMPARE(spy.at(i).at(1).value<Qorm::Field>(), Qorm::FieldValid);
    }
}

// A change of a removed entry's clip is not relayed: a later change of a kept clip arrives alone.
void TestAssetDataStore::removedEntryIsForgotten()
{
    RecordingStore store;
    const ClipPtr gone = makeClip(1, true);
    const ClipPtr kept = makeClip(2, true);
    store.addEntry(entryOf(gone));
    store.addEntry(entryOf(kept));
    store.removeEntry(store.entry(0));
    QCOMPARE(store.events.mid(8), QStringList({"beginRemove 0", "endRemove", "entryRemoved 1"}));
    store.events.clear();
    QSignalSpy spy(store.thread(), &AsetDataStoreEntryUpdateThreadManager::entryChanged);

    gone->emitValueChanged(Qorm::FieldThumbnail);
    kept->emitValueChanged(Qorm::FieldComments);
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<Qorm::Field>(), Qorm::FieldComments);
    QCOMPARE(store.events, QStringList {"dataChanged 0"});
}

void TestAssetDataStore::removeByRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QList<int>>("left");

    QTest::newRow("first row") << 0 << QStringList({"beginRemove 0", "endRemove", "entryRemoved 1"})
                               << QList<int> {2, 3};
    QTest::newRow("last row") << 2 << QStringList({"beginRemove 2", "endRemove", "entryRemoved 3"})
                              << QList<int> {1, 2};
    QTest::newRow("row at the count") << 3 << QStringList() << QList<int> {1, 2, 3};
    QTest::newRow("negative row") << -1 << QStringList() << QList<int> {1, 2, 3};
}

void TestAssetDataStore::removeByRow()
{
    QFETCH(int, row);
    QFETCH(QStringList, events);
    QFETCH(QList<int>, left);

    RecordingStore store;
    QList<ClipPtr> clips;
    for (int id : {1, 2, 3}) {
        clips.append(makeClip(id, true));
        store.addEntry(entryOf(clips.last()));
    }
    store.events.clear();
    store.remove(row);
    QCOMPARE(store.events, events);
    QList<int> ids;
    for (AssetEntry *entry : store.entries())
        ids.append(entry->clip->clipID());
    QCOMPARE(ids, left);
}

// Entries 1 to 3 are current, 4 pending; the refresh finds again the clips listed.
void TestAssetDataStore::refresh_data()
{
    QTest::addColumn<QList<int>>("found");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QList<int>>("left");

    QTest::newRow("all but one") << QList<int> {1, 3, 4}
                                 << QStringList({"beginRemove 1", "endRemove", "entryRemoved 2"}) << QList<int> {1, 3};
    QTest::newRow("all") << QList<int> {1, 2, 3, 4} << QStringList() << QList<int> {1, 2, 3};
    QTest::newRow("none: pending kept") << QList<int>()
                                        << QStringList({"beginRemove 0", "endRemove", "entryRemoved 1", "beginRemove 0",
                                               "endRemove", "entryRemoved 2", "beginRemove 0", "endRemove",
                                               "entryRemoved 3"})
                                        << QList<int>();
}

void TestAssetDataStore::refresh()
{
    QFETCH(QList<int>, found);
    QFETCH(QStringList, events);
    QFETCH(QList<int>, left);

    RecordingStore store;
    QMap<int, ClipPtr> clips;
    for (int id : {1, 2, 3, 4}) {
        clips.insert(id, makeClip(id, id != 4));
        store.addEntry(entryOf(clips.value(id)));
    }
    store.events.clear();

    store.invalidateAllEntries();
    for (int id : found)
        store.addEntry(entryOf(clips.value(id)));
    store.removeInvalidEntries();
    QCOMPARE(store.events, events);
    QList<int> ids;
    for (AssetEntry *entry : store.entries())
        ids.append(entry->clip->clipID());
    QCOMPARE(ids, left);
    QCOMPARE(store.pending().count(), 1);
    QCOMPARE(store.pending().first()->invalidated, !found.contains(4));
}

void TestAssetDataStore::clear()
{
    RecordingStore store;
    const ClipPtr one = makeClip(1, true);
    const ClipPtr two = makeClip(2, true);
    const ClipPtr waiting = makeClip(3, false);
    store.addEntry(entryOf(one));
    store.addEntry(entryOf(two));
    store.addEntry(entryOf(waiting));
    store.events.clear();

    store.clearAllEntries();
    QCOMPARE(store.events,
        QStringList({"beginClear", "beginRemove 0", "endRemove", "entryRemoved 1", "beginRemove 0", "endRemove",
            "entryRemoved 2", "endClear"}));
    QCOMPARE(store.count(), 0);
    QVERIFY(store.pending().isEmpty());

    // The cleared pending entry is forgotten: its clip becoming valid shows nothing. A kept
    // entry added after it tells when the update thread has passed the change on.
    store.events.clear();
    const ClipPtr later = makeClip(4, true);
    store.addEntry(entryOf(later));
    waiting->setValid(true);
    later->emitValueChanged(Qorm::FieldComments);
    QTRY_VERIFY(store.events.contains("dataChanged 0"));
    QCOMPARE(store.count(), 1);
    QCOMPARE(store.events, QStringList({"beginInsert 0", "displayed", "endInsert", "entryAdded", "dataChanged 0"}));
}

// Handing over an entry the store already holds keeps it (it is not deleted as a duplicate).
// Pending entries whose clips could not be read are counted apart from those loading, with the
// reason; the pause before they are read again starts once no clip is loading, and ends with
// them. One whose clip had failed before it came counts at once.
void TestAssetDataStore::unreadClipsAreNotWaiting()
{
    RecordingStore store;
    store.setRereadPauses(3600000, 3600000);
    const ClipPtr failing = makeClip(1, false);
    const ClipPtr loading = makeClip(2, false);
    const ClipPtr late = makeClip(3, false);
    for (const ClipPtr &clip : {failing, loading, late})
        store.addEntry(entryOf(clip));
    const auto counts = [&store] {
        return QStringLiteral("waiting %1, unread %2, pause %3: %4")
            .arg(store.waitingCount())
            .arg(store.unreadCount())
            .arg(store.rereadPause())
            .arg(store.unreadReason());
    };
    QCOMPARE(counts(), QStringLiteral("waiting 3, unread 0, pause 0: "));
    QSignalSpy told(&store, &AssetDataStore::waitingChanged);

    failing->setFailure(QStringLiteral("Connection refused"));
    QTRY_COMPARE(counts(), QStringLiteral("waiting 2, unread 1, pause 0: Connection refused"));
    QVERIFY(told.count() > 0);
    loading->setValid(true);
    QTRY_COMPARE(store.count(), 1);
    QCOMPARE(counts(), QStringLiteral("waiting 1, unread 1, pause 0: Connection refused"));
    late->setFailure(QStringLiteral("HTTP 503: busy"));
    QTRY_COMPARE(counts(), QStringLiteral("waiting 0, unread 2, pause 3600000: HTTP 503: busy"));

    const ClipPtr failedBefore = makeClip(4, false);
    failedBefore->setFailure(QStringLiteral("no answer in 30 s"), false);
    store.addEntry(entryOf(failedBefore));
    QCOMPARE(counts(), QStringLiteral("waiting 0, unread 3, pause 3600000: no answer in 30 s"));

    // Read after all: the pause ends with the last of them.
    for (const ClipPtr &clip : {failing, late})
        clip->setValid(true);
    QTRY_COMPARE(store.count(), 3);
    QCOMPARE(counts(), QStringLiteral("waiting 0, unread 1, pause 3600000: no answer in 30 s"));
    failedBefore->setValid(true);
    QTRY_COMPARE(store.count(), 4);
    QCOMPARE(counts(), QStringLiteral("waiting 0, unread 0, pause 0: "));

    // Cleared, nothing is left to read again.
    const ClipPtr cleared = makeClip(5, false);
    store.addEntry(entryOf(cleared));
    cleared->setFailure(QStringLiteral("Connection refused"));
    QTRY_COMPARE(counts(), QStringLiteral("waiting 0, unread 1, pause 3600000: Connection refused"));
    store.clearAllEntries();
    QCOMPARE(counts(), QStringLiteral("waiting 0, unread 0, pause 0: "));
}

void TestAssetDataStore::addingTheSameEntryTwiceKeepsIt()
{
    RecordingStore store;
    const ClipPtr clip = makeClip(1, true);
    AssetEntry *entry = entryOf(clip);
    store.addEntry(entry);
    entry->invalidated = true;
    store.addEntry(entry);
    QCOMPARE(store.count(), 1);
    QCOMPARE(store.entry(0), entry);
    QVERIFY(!entry->invalidated);
    QCOMPARE(entry->getName(), QStringLiteral("clip 1"));
}

// Clips 1 to 4 are shown; after the change, an entry for one clip is given: it is shown only
// when no entry for that clip is held any more. Every row then knows its place.
void TestAssetDataStore::duplicatesAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("given");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("none, held clip") << "none" << 1 << QList<int> {1, 2, 3, 4};
    QTest::newRow("first removed") << "remove first" << 1 << QList<int> {2, 3, 4, 1};
    QTest::newRow("first removed, other clip") << "remove first" << 3 << QList<int> {2, 3, 4};
    QTest::newRow("middle row removed") << "remove row 2" << 3 << QList<int> {1, 2, 4, 3};
    QTest::newRow("last row removed") << "remove row 3" << 4 << QList<int> {1, 2, 3, 4};
    QTest::newRow("all but first removed in turn") << "remove all but first" << 2 << QList<int> {1, 2};
    QTest::newRow("cleared") << "clear" << 1 << QList<int> {1};
    QTest::newRow("refreshed without clip 2") << "refresh" << 2 << QList<int> {1, 3, 4, 2};
    QTest::newRow("refreshed, kept clip") << "refresh" << 3 << QList<int> {1, 3, 4};
}

void TestAssetDataStore::duplicatesAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(int, given);
    QFETCH(QList<int>, shown);

    RecordingStore store;
    QMap<int, ClipPtr> clips;
    for (int id : {1, 2, 3, 4}) {
        clips.insert(id, makeClip(id, true));
        store.addEntry(entryOf(clips.value(id)));
    }
    if (change == QLatin1String("remove first")) {
        store.removeEntry(store.entry(0));
    } else if (change == QLatin1String("remove row 2")) {
        store.remove(2);
    } else if (change == QLatin1String("remove row 3")) {
        store.remove(3);
    } else if (change == QLatin1String("remove all but first")) {
        while (store.count() > 1)
            store.removeEntry(store.entry(1));
    } else if (change == QLatin1String("clear")) {
        store.clearAllEntries();
    } else if (change == QLatin1String("refresh")) {
        store.invalidateAllEntries();
        for (int id : {1, 3, 4})
            store.addEntry(entryOf(clips.value(id)));
        store.removeInvalidEntries();
    }
    store.addEntry(entryOf(clips.value(given)));

    QList<int> ids;
    for (AssetEntry *entry : store.entries())
        ids.append(entry->clip->clipID());
    QCOMPARE(ids, shown);
    for (int row = 0; row < store.count(); ++row) {
        AssetEntry *entry = store.entry(row);
        QCOMPARE(store.indicesOf(entry), QList<int> {row});
        QVERIFY(store.holds(entry));
        store.events.clear();
        store.announceChanged(entry);
        QCOMPARE(store.events, QStringList {QStringLiteral("dataChanged %1").arg(row)});
    }
}

// A pending entry that an equal one replaces as it becomes valid is gone from the store: the
// one shown refuses further equal entries, and the store does not hold the replaced one.
void TestAssetDataStore::replacedPendingEntryIsForgotten()
{
    RecordingStore store;
    const ClipPtr clip = makeClip(1, false);
    AssetEntry *pending = entryOf(clip);
    store.addEntry(pending);
    QCOMPARE(store.pending(), QList<AssetEntry *> {pending});

    clip->setValid(true);
    AssetEntry *replacement = entryOf(clip);
    store.entryBecameValid(replacement);
    QVERIFY(store.pending().isEmpty());
    QCOMPARE(store.entries(), QList<AssetEntry *> {replacement});
    QVERIFY(store.holds(replacement));

    store.addEntry(entryOf(clip));
    QCOMPARE(store.entries(), QList<AssetEntry *> {replacement});
    store.removeEntry(replacement);
    QCOMPARE(store.count(), 0);
    store.addEntry(entryOf(clip));
    QCOMPARE(store.count(), 1);
}

// An entry whose log-entry id changed, told to the store as a change: an entry equal to what it
// is now is refused, one equal to what it was is shown.
void TestAssetDataStore::changedKeyIsSeen()
{
    RecordingStore store;
    const ClipPtr clip = makeClip(1, true);
    AssetEntry *entry = entryOf(clip, 5);
    store.addEntry(entry);
    entry->logEntryID = 6;
    store.onEntryChanged(entry, Qorm::FieldComments);

    store.addEntry(entryOf(clip, 6));
    QCOMPARE(store.entries(), QList<AssetEntry *> {entry});
    store.addEntry(entryOf(clip, 5));
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.entry(1)->logEntryID, 5);
    QCOMPARE(store.indicesOf(entry), QList<int> {0});
}

// A store that shows an entry beside an equal one it held already (a concrete store showing it
// as valid) keeps both when the second is handed over again: it is held, not a new duplicate.
void TestAssetDataStore::entryHeldBesideAnEqualOneIsKept()
{
    RecordingStore store;
    const ClipPtr clip = makeClip(1, true);
    AssetEntry *first = entryOf(clip);
    store.addEntry(first);
    AssetEntry *second = entryOf(clip);
    store.entryBecameValid(second);
    QCOMPARE(store.entries(), QList<AssetEntry *>({first, second}));

    store.addEntry(second);
    QCOMPARE(store.entries(), QList<AssetEntry *>({first, second}));
    QCOMPARE(second->getName(), QStringLiteral("clip 1"));
    QCOMPARE(store.indicesOf(second), QList<int> {1});
    store.removeEntry(first);
    QCOMPARE(store.indicesOf(second), QList<int> {0});
    store.addEntry(entryOf(clip));
    QCOMPARE(store.entries(), QList<AssetEntry *> {second});
}

void TestAssetDataStore::excludeSubclipsWithoutSearchService()
{
    RecordingStore store;
    QVERIFY(!store.excludeSubclips());
}

void TestAssetDataStore::defaults()
{
    RecordingStore store;
    QVERIFY(store.thread()->hasWorker());
    QVERIFY(store.filterOnExtension());
    QVERIFY(!store.supportsPaging());
    QCOMPARE(store.maxPageSize(), 0);
    store.setMaxPageSize(20);
    QCOMPARE(store.maxPageSize(), 0);
    QCOMPARE(store.pages(), 0);
    QVERIFY(!store.setCurrentPage(1));
    QCOMPARE(store.currentPage(), -1);
    QVERIFY(store.mediaSpaceUUID().isNull());
    QCOMPARE(store.indicesOf(nullptr), QList<int>());
}

QTEST_MAIN(TestAssetDataStore)
#include "tst_asset_data_store.moc"
