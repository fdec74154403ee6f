/*
 * Checks AssetRegister, which tracks the live files, images, sequences and clips: they enter it
 * when constructed and leave it when destroyed. The tests look objects up by id, send
 * notifications through the register, and count the requests that loads and write-backs make to a
 * local metadata service. Several run threads against each other, since the last reference to an
 * object can go on one thread while another looks it up. A new register is made before each test
 * function; the write-back tests destroy it again so that no update thread interferes. Files and
 * images must be released by the end of a test, because cleanup() counts them.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestMetadataService.h"

#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/assets/RegisteredSequence.h"
#include "services/metadata/QormAPI.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <thread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

using namespace Qorm;

namespace {

FileLocationData fileRecord(int fileId, int assetId = -1)
{
    FileLocationData file;
    file.fileData().setFileID(fileId);
    file.fileData().assetData().setAssetID(assetId);
    // The marks left by the setters are cleared, so the record starts like one read from the
    // server and only what a test changes later is written back.
    file.clearDirty();
    return file;
}

// The preview is only the id of a thumbnail; the picture itself is set separately, as in
// imageReloadKeepsPreview().
ImageEssenceData imageRecord(int imageId, int assetId = -1, const QString &preview = QString())
{
    ImageEssenceData image;
    image.setEssenceID(imageId);
    image.assetData().setAssetID(assetId);
    image.setPreviewThumbnailID(preview);
    image.clearDirty();
    return image;
}

// Takes the three ids by which single clips are looked up, so that a test can vary one and keep
// the others fixed.
ClipData clipRecord(int clipId, int assetId, int metaDataId)
{
    ClipData clip;
    clip.setClipID(clipId);
    clip.assetData().setAssetID(assetId);
    clip.metaData().setMetaDataID(metaDataId);
    return clip;
}

// A sequence as the register sees it: it registers itself like a live one and records what
// the register passes on.
class FakeSequence : public RegisteredSequence
{
public:
    explicit FakeSequence(int id)
        : m_id(id)
    {
        // Without a register the sequence simply lives unregistered, which unknownRemoval() uses.
        if (AssetRegister *assets = AssetRegister::instance())
            assets->addSequence(this);
    }
    ~FakeSequence() override
    {
        // The register is asked for again and not remembered from the constructor, since it may
        // have ended or been replaced in between.
        if (AssetRegister *assets = AssetRegister::instance())
            assets->removeSequence(this);
    }

    int db_id() const override { return m_id; }
    void updateAsync() override { ++updates; }
    void setOwner(const QString &owner) override { owners << owner; }
    // The overrides from here on give fixed answers to satisfy the interface; the tests read back
    // only the id, updates and owners.
    int generate() override { return 2; }
    void makeInvalid() override { }
    QString debugName() const override { return QStringLiteral("SEQUENCE"); }
    QString displayName() const override { return QString(); }
    const AssetData &assetData() const override { return m_data; }
    AssetData &assetData() override { return m_data; }
    int status() const override { return 0; }
    bool updateItem() override { return true; }

    // Both are read right after the register was called, so a notification is expected to arrive
    // in the calling thread and not later.
    int updates = 0;
    QStringList owners;

private:
    int m_id;
    AssetData m_data;
};
using FakeSequencePtr = QExplicitlySharedDataPointer<FakeSequence>;

// A sequence whose updates the update thread makes are counted, and held at the first until
// the test lets them go.
class HeldSequence : public FakeSequence
{
public:
    HeldSequence(int id, bool held, std::shared_ptr<std::atomic<int>> updated)
        : FakeSequence(id)
        , m_held(held)
        , m_updated(std::move(updated))
    {
    }
    bool updateItem() override
    {
        // Counted before the block, so a held sequence already shows 1 while it waits.
        ++*m_updated;
        // exchange() returns the earlier value, so only the first update of a held sequence stops
        // here; later ones pass straight through.
        if (m_held && !m_entered.exchange(true)) {
            m_inUpdate.release();
            m_letGo.acquire();
        }
        return true;
    }
    // True means that the update thread is inside updateItem() and stays there until letGo().
    // Answers false after 30 seconds.
    bool waitInUpdate() { return m_inUpdate.tryAcquire(1, 30000); }
    void letGo() { m_letGo.release(); }

private:
    const bool m_held;
    // Shared with the test, which reads the count after the sequence has been destroyed.
    const std::shared_ptr<std::atomic<int>> m_updated;
    std::atomic<bool> m_entered {false};
    QSemaphore m_inUpdate;
    QSemaphore m_letGo;
};

} // namespace

class TestAssetRegister : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void instance();
    void duplicateRegistration();
    void unknownRemoval();
    void removalAfterShutdownStillLeavesTheList();
    void assetLetGoWhileTheRegisterEnds();
    void getOrCreateById();
    void getOrCreateFromRecord();
    void twoCreatorsOfOneId();
    void lookupsRaceDestruction();
    void clipLookupsFollowChangedIds_data();
    void clipLookupsFollowChangedIds();
    void clipLookupsRaceDestruction();
    void indexesAgreeWithAFullScan_data();
    void indexesAgreeWithAFullScan();
    void assetNotifications_data();
    void assetNotifications();
    void sequenceNotifications();
    void notificationForUnknownIdIsIgnored();

    void fileLoads_data();
    void fileLoads();
    void fileLoadsInTheBackground();
    void fileNames();
    void imageStatusAndPreview();
    void imageReloadKeepsPreview();
    void writeBack_data();
    void writeBack();
    void writeBackKeepsMarksOfLaterChanges();

private:
    // Members are destroyed in reverse order: the register first, then the client, and last the
    // service whose port the client uses.
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<AssetRegister> m_register;
};

void TestAssetRegister::initTestCase()
{
    // The service has to run before the client is made, because the client is given its port.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // Only a plain pointer is handed over and m_client keeps the ownership, so cleanupTestCase()
    // takes the pointer back before the client is destroyed.
    QormAPI::setClientForTesting(m_client.get());
}

void TestAssetRegister::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
}

void TestAssetRegister::init()
{
    // Stored records and the request count must not carry over, since tests compare the count with
    // exact numbers.
    m_service.reset();
    m_register = std::make_unique<AssetRegister>();
}

void TestAssetRegister::cleanup()
{
    // The register goes before the count: its end waits for the update thread, so no pass can
    // still hold a reference to a file or image.
    m_register.reset();
    QCOMPARE(File::instances(), 0);
    QCOMPARE(Image::instances(), 0);
}

void TestAssetRegister::instance()
{
    QCOMPARE(AssetRegister::instance(), m_register.get());
    m_register.reset();
    QVERIFY(!AssetRegister::instance());
    // Without a register a file lives unregistered.
    FilePtr file(new File(3));
    QCOMPARE(file->fileID(), 3);
}

void TestAssetRegister::duplicateRegistration()
{
    FilePtr file(new File(fileRecord(4)));
    ImagePtr image(new Image(imageRecord(5)));
    FakeSequencePtr sequence(new FakeSequence(6));
    MessageCapture capture;
    // The constructors have already registered the three objects, so these calls are second
    // registrations, which must warn and add nothing.
    m_register->addFile(file.data());
    m_register->addImage(image.data());
    m_register->addSequence(sequence.data());
    // A copy taken before the objects go, so that the later count of 3 shows that the removals
    // added no warning of their own.
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 3);
    QVERIFY(warnings.at(0).startsWith("AssetRegister::addFile: already have a mapping for"));
    QVERIFY(warnings.at(1).startsWith("AssetRegister::addImage: already have a mapping for"));
    QVERIFY(warnings.at(2).startsWith("AssetRegister::addSequence: already have a mapping for"));
    file.reset();
    image.reset();
    sequence.reset();
    // One entry each: the removals found them, and nothing is left behind.
    QCOMPARE(capture.warnings().size(), 3);
    QVERIFY(!m_register->findFile(4));
    QVERIFY(!m_register->findImage(5));
    QVERIFY(!m_register->findSequence(6));
}

void TestAssetRegister::unknownRemoval()
{
    // Objects made while no register exists are in no list. Destroyed under the new register, they
    // ask to be removed from lists that never had them, which must end in a warning.
    m_register.reset();
    FilePtr file(new File(1));
    ImagePtr image(new Image(2));
    FakeSequencePtr sequence(new FakeSequence(3));
    m_register = std::make_unique<AssetRegister>();
    MessageCapture capture;
    file.reset();
    image.reset();
    sequence.reset();
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 3);
    QVERIFY(warnings.at(0).startsWith("AssetRegister::removeFile: no mapping for"));
    QVERIFY(warnings.at(1).startsWith("AssetRegister::removeImage: no mapping for"));
    QVERIFY(warnings.at(2).startsWith("AssetRegister::removeSequence: no mapping for"));
}

// After the update thread has stopped, a destroyed asset must still leave its list: an entry
// left behind would name freed memory to every later lookup.
void TestAssetRegister::removalAfterShutdownStillLeavesTheList()
{
    FilePtr kept(new File(fileRecord(8)));
    FilePtr gone(new File(fileRecord(9)));
    m_register->finaliseUpdatesAndShutdown();
    gone.reset();
    QVERIFY(!m_register->findFile(9));
    QCOMPARE(m_register->findFile(8), kept);
    bool created = false;
    // Making files still works after the shutdown, and the new one is entered like any other.
    FilePtr late = m_register->getOrCreateFile(fileRecord(10), created);
    QVERIFY(created);
    QCOMPARE(m_register->findFile(10), late);
}

// An asset let go while its register ends, by the last holder on another thread, with a pass of
// the update thread that took it still to reach it: it leaves that pass, which never updates it.
void TestAssetRegister::assetLetGoWhileTheRegisterEnds()
{
    const auto heldUpdates = std::make_shared<std::atomic<int>>(0);
    const auto goneUpdates = std::make_shared<std::atomic<int>>(0);
    // Registered before gone, so the pass that stops in held still has gone ahead of it.
    QExplicitlySharedDataPointer<HeldSequence> held(new HeldSequence(41, true, heldUpdates));
    QExplicitlySharedDataPointer<HeldSequence> gone(new HeldSequence(42, false, goneUpdates));
    std::thread ending;
    // Runs on every way out, failed checks included. Destroying a joinable std::thread would end
    // the program, and joining it first needs held to be let go. After a normal run the extra
    // permit is unused and the join is skipped.
    const auto finish = qScopeGuard([&] {
        held->letGo();
        if (ending.joinable())
            ending.join();
    });
    // The pass of the new items updates the held one first, then the other.
    QVERIFY(held->waitInUpdate());
    MessageCapture capture;
    // The register cannot finish ending while the update thread is stopped in held, so this has to
    // happen on another thread or the test would block itself.
    ending = std::thread([this] { m_register.reset(); });
    // Either message shows that the register has begun to end; gone must not be released before
    // that.
    QTRY_VERIFY_WITH_TIMEOUT(capture.mentions(QStringLiteral("waiting for the update thread to end"))
            || capture.mentions(QStringLiteral("UpdateThreadManager::UpdateThreadManager >> DTOR")),
        30000);
    // The last reference goes while the pass is stopped. The removal must not wait for that pass,
    // which can go on only after the letGo() below.
    gone.reset();
    held->letGo();
    ending.join();
    QCOMPARE(goneUpdates->load(), 0);
    QCOMPARE(heldUpdates->load(), 1);
    QCOMPARE(AssetRegister::instance(), nullptr);
}

void TestAssetRegister::getOrCreateById()
{
    bool created = true;
    FilePtr file = m_register->getOrCreateFile(11, created);
    QVERIFY(created);
    QCOMPARE(m_register->findFile(11), file);
    // Made from a bare id, the file has no record yet and so is not valid.
    QVERIFY(!file->isValid());
    // created is still true from the first call, so this also shows that it is set to false when
    // an object is found.
    FilePtr again = m_register->getOrCreateFile(11, created);
    QVERIFY(!created);
    QCOMPARE(again, file);

    ImagePtr image = m_register->getOrCreateImage(12, created);
    QVERIFY(created);
    QCOMPARE(m_register->getOrCreateImage(12, created), image);
    QVERIFY(!created);

    int made = 0;
    // Needed only when no sequence has the id: made stays at 1 because the second call returns the
    // first sequence.
    const SequenceMaker make = [&made](int id) {
        ++made;
        return new FakeSequence(id);
    };
    RegisteredSequencePtr sequence = m_register->getOrCreateSequence(13, created, make);
    QVERIFY(created);
    QCOMPARE(m_register->getOrCreateSequence(13, created, make), sequence);
    QVERIFY(!created);
    QCOMPARE(sequence->db_id(), 13);
    QCOMPARE(made, 1);
}

void TestAssetRegister::getOrCreateFromRecord()
{
    bool created = false;
    FilePtr file = m_register->getOrCreateFile(fileRecord(14, 40), created);
    QVERIFY(created);
    QVERIFY(file->isValid());
    // A file made from a record has its data already, so there is nothing to load.
    QVERIFY(!file->needsGenerate());
    // Same file id but asset id 41 instead of 40: the existing object is returned and takes over
    // the newer record.
    FilePtr again = m_register->getOrCreateFile(fileRecord(14, 41), created);
    QVERIFY(!created);
    QCOMPARE(again, file);
    QCOMPARE(file->fileLocationData().fileData().assetData().assetID(), 41);

    ImagePtr image = m_register->getOrCreateImage(imageRecord(15, 50), created);
    QVERIFY(created);
    QCOMPARE(m_register->getOrCreateImage(imageRecord(15, 51), created), image);
    QVERIFY(!created);
    QCOMPARE(image->imageEssenceData().assetData().assetID(), 51);
}

// Threads asking for one new id at once share one object; exactly one of them made it.
void TestAssetRegister::twoCreatorsOfOneId()
{
    for (int round = 0; round < 20; ++round) {
        // A new id for each round, 100 to 119, so that no round can find a file of an earlier one.
        const int id = 100 + round;
        // These references keep the file alive until every thread has asked. Without them it could
        // be destroyed and made again within a round, and a second creator would be right.
        FilePtr results[4];
        std::atomic<int> creators {0};
        // Each thread writes only its own slot of results; the count of creators is shared and
        // therefore atomic.
        runTogether(4, [&](int i) {
            bool created = false;
            results[i] = m_register->getOrCreateFile(fileRecord(id), created);
            if (created)
                ++creators;
        });
        QCOMPARE(creators.load(), 1);
        for (const FilePtr &result : results)
            QCOMPARE(result, results[0]);
        QCOMPARE(m_register->findFile(id), results[0]);
    }
}

// Lookups while other threads drop the last references: a lookup hands out a live object or
// nothing, never one whose destruction has begun.
void TestAssetRegister::lookupsRaceDestruction()
{
    std::atomic<bool> wrongId {false};
    runTogether(4, [&](int i) {
        for (int n = 0; n < 300; ++n) {
            // Only the ids 1000 to 1004 are used, so the threads meet on the same one often.
            const int id = 1000 + n % 5;
            // Two threads make files and drop them at once, while the other two look the same ids
            // up.
            if (i < 2) {
                bool created = false;
                FilePtr file = m_register->getOrCreateFile(fileRecord(id), created);
                file.reset();
            } else {
                FilePtr found = m_register->findFile(id);
                if (found && found->fileID() != id)
                    wrongId = true;
            }
        }
    });
    QVERIFY(!wrongId.load());
    // No thread holds a reference any more, so a count above 0 would be a file that was never
    // destroyed.
    QCOMPARE(File::instances(), 0);
}

// The register finds clips by their ids as they are now: a clip gets its id after it was
// made, or a sync changes it, and an id can move from one clip to another.
void TestAssetRegister::clipLookupsFollowChangedIds_data()
{
    QTest::addColumn<int>("kind"); // 0 clip id, 1 asset id, 2 metadata id
    QTest::newRow("clip id") << 0;
    QTest::newRow("asset id") << 1;
    QTest::newRow("metadata id") << 2;
}

void TestAssetRegister::clipLookupsFollowChangedIds()
{
    QFETCH(int, kind);
    auto find = [&](int id) {
        switch (kind) {
        case 0:
            return m_register->findClip(id);
        case 1:
            return m_register->findClipByAssetID(id);
        default:
            return m_register->findClipByMetaDataID(id);
        }
    };
    // Only the id under test varies. For kind 1, ids(10) gives clip id 900, asset id 10 and
    // metadata id 902.
    auto ids = [&](int id) { return clipRecord(kind == 0 ? id : 900, kind == 1 ? id : 901, kind == 2 ? id : 902); };

    bool created = false;
    // Made without the id, given it later (as the create or the first sync does).
    ClipPtr first = m_register->getOrCreateClip(ids(-1), created);
    QVERIFY(created);
    QVERIFY(!find(10));
    first->update(ids(10));
    QCOMPARE(find(10), first);

    // Changed after it was found by the old id.
    first->update(ids(11));
    QCOMPARE(find(11), first);
    QVERIFY(!find(10));
    // Asked again after the miss on 10: a failed lookup by the old id must not disturb the entry
    // under the new one.
    QCOMPARE(find(11), first);

    // The old id now held by another clip, then taken back by the first one.
    ClipPtr second(new Clip(ids(10), true));
    QCOMPARE(find(10), second);
    QCOMPARE(find(11), first);
    second->update(ids(12));
    first->update(ids(10));
    // After the exchange 10 belongs to first again, 12 to second, and 11 to no clip.
    QCOMPARE(find(10), first);
    QCOMPARE(find(12), second);
    QVERIFY(!find(11));

    // A clip that has gone is not found by any id it held.
    second.reset();
    QVERIFY(!find(12));
    first.reset();
    QVERIFY(!find(10));
}

// As lookupsRaceDestruction, for clips, found by each of their indexed ids.
void TestAssetRegister::clipLookupsRaceDestruction()
{
    std::atomic<bool> wrongId {false};
    runTogether(4, [&](int i) {
        for (int n = 0; n < 300; ++n) {
            const int id = 2000 + n % 5;
            if (i < 2) {
                bool created = false;
                // The other ids follow from the clip id: 2003 goes with asset id 2103 and metadata
                // id 2203. A clip found by any of them can therefore be checked by its clip id
                // alone.
                ClipPtr clip = m_register->getOrCreateClip(clipRecord(id, id + 100, id + 200), created);
                clip.reset();
                continue;
            }
            if (ClipPtr found = m_register->findClip(id); found && found->clipID() != id)
                wrongId = true;
            if (ClipPtr found = m_register->findClipByAssetID(id + 100); found && found->clipID() != id)
                wrongId = true;
            if (ClipPtr found = m_register->findClipByMetaDataID(id + 200); found && found->clipID() != id)
                wrongId = true;
        }
    });
    QVERIFY(!wrongId.load());
    for (int n = 0; n < 5; ++n)
        QVERIFY(!m_register->findClip(2000 + n));
}

// Random sequences of clips made, released and given new ids, from one or several threads: every
// lookup then answers what a walk of all live clips in registration order would, and only by
// the ids the clips hold now.
void TestAssetRegister::indexesAgreeWithAFullScan_data()
{
    // With one thread the order of registration is known and checked too; with four only the set
    // of holders can be.
    QTest::addColumn<int>("threads");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("one thread") << 1 << 11u;
    QTest::newRow("one thread, other seed") << 1 << 12u;
    QTest::newRow("four threads") << 4 << 13u;
    QTest::newRow("four threads, other seed") << 4 << 14u;
}

void TestAssetRegister::indexesAgreeWithAFullScan()
{
    QFETCH(int, threads);
    QFETCH(quint32, seed);
    // Few ids for many steps, so that several clips often hold the same one and the choice between
    // them is put to the test.
    const int idRange = 12;
    // The clips each thread holds, and for one thread the order in which clips were made (an
    // address may come back for a later clip: its last place counts).
    QVector<QList<ClipPtr>> held(threads);
    // Filled only in the runs with one thread. It holds plain addresses and no references, so it
    // keeps no clip alive.
    QList<const Clip *> madeInOrder;
    const auto record = [](quint32 &state) {
        auto next = [&state](int range) {
            state = state * 1664525u + 1013904223u;
            // The lowest 8 bits are dropped before the modulo, because the low bits of such a
            // generator repeat after very few steps.
            return int((state >> 8) % quint32(range));
        };
        ClipData clip;
        // The ranges do not overlap: clip ids 1 to 12, asset ids 100 to 111, metadata ids 200 to
        // 211, capture ids 300 to 303. An id answered by the wrong index would therefore show up
        // as a mismatch.
        clip.setClipID(1 + next(idRange));
        clip.assetData().setAssetID(100 + next(idRange));
        clip.metaData().setMetaDataID(200 + next(idRange));
        clip.capture().setCaptureID(300 + next(4));
        // Random ids are not meant as changes to write back, so their marks are cleared.
        clip.clearDirty();
        return clip;
    };
    runTogether(threads, [&](int t) {
        // Each thread has its own state, so its choices depend only on the seed and its number;
        // how the threads interleave still varies.
        quint32 state = seed * 7919u + quint32(t);
        QList<ClipPtr> &mine = held[t];
        for (int step = 0; step < 400; ++step) {
            state = state * 1103515245u + 12345u;
            const int op = int((state >> 16) % 10);
            // Of the ten values, 0 to 3 make a clip, 4 to 6 release one and 7 to 9 give one new
            // ids. An empty list makes a clip whatever the value, so the modulo by mine.size()
            // below never divides by zero.
            if (op < 4 || mine.isEmpty()) {
                bool created = false;
                // May return a clip that is already live, so the same clip can stand in the lists
                // more than once.
                ClipPtr clip = m_register->getOrCreateClip(record(state), created);
                // Several threads appending here would collide, and their common order would mean
                // nothing.
                if (created && threads == 1)
                    madeInOrder << clip.data();
                mine << clip;
            } else if (op < 7) {
                // Drops one reference; the clip itself goes only if no other entry holds it.
                mine.removeAt(int((state >> 4) % quint32(mine.size())));
            } else {
                mine.at(int((state >> 4) % quint32(mine.size())))->update(record(state));
            }
        }
    });
    // The live clips, each once, in registration order where the test knows it.
    QList<ClipPtr> live;
    for (const QList<ClipPtr> &clips : qAsConst(held)) {
        for (const ClipPtr &clip : clips) {
            if (!live.contains(clip))
                live << clip;
        }
    }
    if (threads == 1) {
        std::sort(live.begin(), live.end(), [&](const ClipPtr &a, const ClipPtr &b) {
            return madeInOrder.lastIndexOf(a.data()) < madeInOrder.lastIndexOf(b.data());
        });
    }
    using Key = std::function<int(const ClipPtr &)>;
    using Lookup = std::function<ClipPtr(int)>;
    // Pairs the way an id is read from a clip with the lookup for it, so that all three kinds go
    // through the same check.
    const QVector<QPair<Key, Lookup>> kinds = {
        {[](const ClipPtr &c) { return c->clipID(); }, [&](int id) { return m_register->findClip(id); }},
        {[](const ClipPtr &c) { return c->clipData().assetData().assetID(); },
            [&](int id) { return m_register->findClipByAssetID(id); }},
        {[](const ClipPtr &c) { return c->metaData().metaDataID(); },
            [&](int id) { return m_register->findClipByMetaDataID(id); }},
    };
    for (int kind = 0; kind < kinds.size(); ++kind) {
        // Covers every range used above and also ids that no clip holds, for which the lookup must
        // find nothing.
        for (int id = 0; id < 400; ++id) {
            QList<ClipPtr> holders;
            for (const ClipPtr &clip : qAsConst(live)) {
                if (kinds[kind].first(clip) == id)
                    holders << clip;
            }
            const ClipPtr found = kinds[kind].second(id);
            // True when both sides agree, either that some clip holds the id or that none does.
            // The message names the kind and id of a mismatch.
            QVERIFY2(holders.isEmpty() == !found, qPrintable(QStringLiteral("kind %1 id %2").arg(kind).arg(id)));
            if (!found)
                continue;
            QVERIFY(holders.contains(found));
            // One thread made the clips in a known order: the first holder is found.
            if (threads == 1)
                QCOMPARE(found, holders.first());
        }
    }
    for (int capture = 300; capture < 304; ++capture) {
        QList<ClipPtr> holders;
        for (const ClipPtr &clip : qAsConst(live)) {
            if (clip->capture().captureID() == capture)
                holders << clip;
        }
        // Returns all holders and not just one, so the whole list is compared; with one thread its
        // order counts as well.
        QList<ClipPtr> found = m_register->findClipsByCaptureID(capture);
        QCOMPARE(found.size(), holders.size());
        if (threads == 1)
            QCOMPARE(found, holders);
        for (const ClipPtr &clip : qAsConst(found))
            QVERIFY(holders.contains(clip));
    }
    // Released clips are found by no id.
    live.clear();
    // Both lists hold references, so the clips go only after this one is cleared too.
    held.clear();
    for (int id = 0; id < 400; ++id) {
        QVERIFY(!m_register->findClip(id));
        QVERIFY(!m_register->findClipByAssetID(id));
        QVERIFY(!m_register->findClipByMetaDataID(id));
    }
}

void TestAssetRegister::assetNotifications_data()
{
    QTest::addColumn<bool>("image"); // else a file holds the asset id
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("warning");

    QTest::newRow("image comments") << true << int(FieldComments) << QString();
    QTest::newRow("file comments") << false << int(FieldComments) << QString();
    // A field that the register does not handle must give a warning and leave the asset unchanged.
    QTest::newRow("other field") << true << int(FieldScene) << "AssetRegister::setValue: un handled field: 34";
}

void TestAssetRegister::assetNotifications()
{
    QFETCH(bool, image);
    QFETCH(int, field);
    QFETCH(QString, warning);

    // Asset id 77 goes to the object under test and another id, 70 or 78, to the other one, so a
    // notification sent to the wrong object would not reach target.
    FilePtr file(new File(fileRecord(20, image ? 70 : 77)));
    ImagePtr picture(new Image(imageRecord(21, image ? 77 : 78)));
    // The casts give both branches of the conditional the same type.
    Asset *target = image ? static_cast<Asset *>(picture.data()) : static_cast<Asset *>(file.data());
    QSignalSpy spy(target, &Asset::valueChanged);
    {
        MessageCapture capture;
        m_register->updateAssetMetaData(77, Field(field), QStringLiteral("from elsewhere"));
        // An empty warning column means that no warning may appear at all.
        QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    }
    if (!warning.isEmpty()) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(target->comments(), QStringLiteral("from elsewhere"));
    QCOMPARE(spy.count(), 1);

    m_register->updateAssetCustomMetaData(77, QStringLiteral("rating"), 4);
    QCOMPARE(target->customData(QStringLiteral("rating")), QVariant(4));
    // Values from the server are not written back.
    target->update();
    // A dirty record would have caused a request, as writeBack() shows, so 0 means that the
    // notified values were stored without being marked as changes.
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestAssetRegister::sequenceNotifications()
{
    FakeSequencePtr sequence(new FakeSequence(30));
    FakeSequencePtr other(new FakeSequence(31));
    QSignalSpy changed(m_register.get(), &AssetRegister::sequenceChanged);

    // A name and then an empty owner: both must be passed on, in this order, and neither may count
    // as an update.
    m_register->refreshSequenceLock(30, QStringLiteral("ada"));
    m_register->refreshSequenceLock(30, QString());
    m_register->refreshSequence(30);
    QCOMPARE(sequence->owners, QStringList({QStringLiteral("ada"), QString()}));
    QCOMPARE(sequence->updates, 1);
    QVERIFY(other->owners.isEmpty());
    QCOMPARE(other->updates, 0);

    m_register->emitSequenceChanged(30);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 30);
}

void TestAssetRegister::notificationForUnknownIdIsIgnored()
{
    MessageCapture capture;
    // FieldScene gives a warning when the asset exists, as assetNotifications() shows. Silence
    // here means that an unknown id is passed over before the field matters.
    m_register->updateAssetMetaData(999, FieldScene, QString());
    m_register->updateAssetCustomMetaData(999, QStringLiteral("x"), 1);
    m_register->refreshAsset(999);
    m_register->refreshSequence(999);
    m_register->refreshSequenceLock(999, QStringLiteral("ada"));
    QVERIFY(capture.warnings().isEmpty());
}

// A file is valid only once a fetch has brought its record.
void TestAssetRegister::fileLoads_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("valid");
    QTest::newRow("stored file") << true << true;
    QTest::newRow("fetch fails") << false << false;
}

void TestAssetRegister::fileLoads()
{
    QFETCH(bool, stored);
    QFETCH(bool, valid);
    // Without this record the service has no file 7 to give, and the fetch fails.
    if (stored)
        m_service.put(QStringLiteral("files"), 7, fileRecord(7, 70).toJSON(0).toMap());

    // A synchronous load is over when the call returns, so the state can be checked without
    // waiting.
    FilePtr file = File::getFile(7, Asset::Synchronous);
    QCOMPARE(file->isValid(), valid);
    // Holds for the failed fetch too: the file is not valid, but it does not ask to be loaded
    // again.
    QVERIFY(!file->needsGenerate());
    QCOMPARE(file->fileID(), 7);
    const int requests = m_service.server().requestCount();
    QCOMPARE(requests, 1);
    if (valid)
        QCOMPARE(file->fileLocationData().fileData().assetData().assetID(), 70);
    // The file is still registered, so it is returned without another request, even if its fetch
    // failed.
    QCOMPARE(File::getFile(7, Asset::Synchronous), file);
    QCOMPARE(m_service.server().requestCount(), requests);
}

void TestAssetRegister::fileLoadsInTheBackground()
{
    // While it lives, this is the generator that AssetDataGenerator::instance() returns, here for
    // the asynchronous loads.
    AssetDataGenerator generator;
    m_service.put(QStringLiteral("files"), 7, fileRecord(7).toJSON(0).toMap());
    m_service.put(QStringLiteral("images"), 8, imageRecord(8).toJSON(0).toMap());
    FilePtr file = File::getFile(7, Asset::Asynchronous);
    ImagePtr image = Image::getImage(8, Asset::Asynchronous);
    // The signals come from the loading threads: counted in this thread, as a window would.
    QList<Field> fileChanges;
    QList<Field> imageChanges;
    // With this object as context, a signal from a loading thread is queued to the test's thread,
    // so the lists are changed by one thread only.
    connect(file.data(), &Asset::valueChanged, this, [&fileChanges](Field field) { fileChanges << field; });
    connect(image.data(), &Asset::valueChanged, this, [&imageChanges](Field field) { imageChanges << field; });
    QTRY_VERIFY(file->isValid() && image->isValid());
    // isValid() can be true before the queued signal has been delivered, so the counts are waited
    // for separately.
    QTRY_COMPARE(fileChanges.size(), 1);
    QTRY_COMPARE(imageChanges.size(), 1);
    QCOMPARE(fileChanges.at(0), FieldValid);
}

void TestAssetRegister::fileNames()
{
    QTemporaryDir dir;
    QFile media(dir.filePath(QStringLiteral("a.b.mxf")));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.close();
    FileLocationData record = fileRecord(5);
    record.setLocalFile(QFileInfo(media.fileName()));
    FilePtr file(new File(record));
    // Only the last suffix is cut off, so a.b.mxf becomes a.b.
    QCOMPARE(file->displayName(), QStringLiteral("a.b"));
    QCOMPARE(file->debugName(), QStringLiteral("FILE 5"));
    QVERIFY(file->thumbnail().isNull());
    QCOMPARE(FilePtr(new File(fileRecord(6)))->displayName(), QString());

    QSignalSpy spy(file.data(), &Asset::valueChanged);
    // The first call turns the valid file invalid and signals it; the second changes nothing and
    // must stay silent.
    file->makeInvalid();
    file->makeInvalid();
    QCOMPARE(spy.count(), 1);
}

void TestAssetRegister::imageStatusAndPreview()
{
    ImagePtr plain(new Image(imageRecord(9)));
    ImagePtr previewed(new Image(imageRecord(10, -1, QStringLiteral("p.png"))));
    // The bit with the value 8 tells whether the record names a preview.
    QCOMPARE(plain->status() & 8, 0);
    QCOMPARE(previewed->status() & 8, 8);
    QCOMPARE(previewed->debugName(), QStringLiteral("IMAGE 10"));
}

void TestAssetRegister::imageReloadKeepsPreview()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ImageEssenceData first = imageRecord(11, 60, QStringLiteral("p.png"));
    first.setPreviewThumbnail(picture);
    first.clearDirty();
    ImagePtr image(new Image(first));

    // The new record names the same preview but brings no picture, so the one already held is kept
    // and not marked as a change.
    image->update(imageRecord(11, 60, QStringLiteral("p.png")));
    QCOMPARE(image->imageEssenceData().previewThumbnail(), picture);
    QVERIFY(!image->imageEssenceData().isDirty(ImageEssenceThumbnail));

    // Another preview id: the picture held belongs to the old one and must go.
    image->update(imageRecord(11, 60, QStringLiteral("q.png")));
    QVERIFY(image->imageEssenceData().previewThumbnail().isNull());
}

// The update pass writes the asset record when it has an id and is dirty.
void TestAssetRegister::writeBack_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<bool>("dirty");
    // The expected number of requests, and also of valueChanged signals and of steps in the
    // revision.
    QTest::addColumn<int>("puts");
    QTest::newRow("dirty") << 80 << true << 1;
    QTest::newRow("clean") << 80 << false << 0;
    QTest::newRow("no asset id") << 0 << true << 0;
    QTest::newRow("asset id -1") << -1 << true << 0;
}

void TestAssetRegister::writeBack()
{
    QFETCH(int, assetId);
    QFETCH(bool, dirty);
    QFETCH(int, puts);

    m_register.reset(); // no update thread: this test runs the passes
    m_service.put(QStringLiteral("assets"), 80, QVariantMap {{"asset_id", 80}});
    FileLocationData record = fileRecord(12, assetId);
    // Set after fileRecord() has cleared the marks, so the comments are the only change to write.
    if (dirty)
        record.fileData().assetData().setComments(QStringLiteral("new"));
    FilePtr file(new File(record));
    QSignalSpy spy(file.data(), &Asset::valueChanged);
    file->update();
    QCOMPARE(m_service.server().requestCount(), puts);
    QCOMPARE(spy.count(), puts);
    QCOMPARE(file->revision(), puts);
    if (puts) {
        QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/assets/80"));
        QVERIFY(m_service.server().lastRequest().body.contains("new"));
        // The write cleared the mark, so a second pass has nothing to send.
        file->update();
        QCOMPARE(m_service.server().requestCount(), puts);
    }
}

// A setter that changes a field while its earlier value is being written keeps its mark, so
// its own pass writes the new value.
void TestAssetRegister::writeBackKeepsMarksOfLaterChanges()
{
    m_register.reset();
    m_service.put(QStringLiteral("assets"), 81, QVariantMap {{"asset_id", 81}});
    FileLocationData record = fileRecord(13, 81);
    record.fileData().assetData().setComments(QStringLiteral("first"));
    FilePtr file(new File(record));
    QSemaphore inRequest;
    QSemaphore carryOn;
    // Holds each PUT open until the test gives a permit, which makes room to change the field in
    // the middle of a write.
    m_service.server().route("PUT", "/assets/81", [&](const TestHttp::Request &) {
        inRequest.release();
        carryOn.acquire();
        return TestHttp::Reply::json("{}");
    });
    std::thread writer([&] { file->update(); });
    QVERIFY(inRequest.tryAcquire(1, 10000));
    // On a thread of its own, because the setter's pass sends a request as well, and that one is
    // held by the same route.
    std::thread setter([&] { file->setComments(QStringLiteral("second"), Database::Deferred); });
    // The new value can be read while the first request is still held, so the change falls within
    // the write of the old value.
    QTRY_COMPARE(file->comments(), QStringLiteral("second"));
    // One permit for the writer's request and one for the setter's.
    carryOn.release(2);
    writer.join();
    setter.join();
    QCOMPARE(m_service.server().requestCount(), 2);
    QVERIFY(m_service.server().lastRequest().body.contains("second"));
    // Both values have been sent and no mark is left, so another pass adds no request.
    file->update();
    QCOMPARE(m_service.server().requestCount(), 2);
}

QTEST_GUILESS_MAIN(TestAssetRegister)
#include "tst_assetregister.moc"
