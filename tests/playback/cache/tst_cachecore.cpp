/*
 * Checks a block cache over files held in memory: a memory layer asks a fake bottom layer for the
 * blocks it lacks, and the tests compare both the bytes returned and the record of what the bottom
 * was asked. The first tests cover the value types for sections and blocks, the next the memory
 * layer's sizes, reads, eviction and locking, the last the chain of layers that a cache owns. No
 * state passes between tests; those that need layers build their own, so a record of asked blocks
 * starts empty. Warnings are part of the expected results and are captured before the calls that
 * raise them.
 */
#include "playback/cache/Cache.h"
#include "playback/cache/FileBlock.h"
#include "playback/cache/FileSection.h"
#include "playback/cache/MemLayer.h"

#include "FakeLayers.h"
#include "MessageCapture.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Cache;
using CacheTests::FakeBottom;
using CacheTests::fileA;
using CacheTests::fileB;
using CacheTests::patterned;
using MemStack = CacheTests::Over<MemLayer>;

namespace {

// A bottom layer whose blocks wait for the gate, so that several threads meet while a block is
// being fetched.
class GatedBottom : public FakeBottom
{
public:
    using FakeBottom::FakeBottom;

    // Counts the caller first and then holds it until open(). The base class runs only after the
    // gate, so asked() stays empty while the gate is shut and entered() is the one sign that a
    // fetch is under way.
    QByteArray internalGetBlock(const FileBlock &block) override
    {
        {
            std::unique_lock<std::mutex> lock(m_gateLock);
            ++m_entered;
            // Waiting releases m_gateLock, so entered() and open() can still take it while callers
            // are held here. The predicate lets a caller through at once if the gate was opened
            // before it came, and sends it back to wait after a spurious wake-up.
            m_gateChanged.wait(lock, [this] { return m_open; });
        }
        // Outside the inner scope, so the gate's lock is free before the base class takes its own.
        return FakeBottom::internalGetBlock(block);
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        return m_entered;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        // Stays true: one opening serves all later fetches too.
        m_open = true;
        m_gateChanged.notify_all();
    }

private:
    std::mutex m_gateLock;
    std::condition_variable m_gateChanged;
    int m_entered = 0;
    bool m_open = false;
};

// Keeps the order of the blocks but drops their file ids, so it suits only tests that work with a
// single file.
QList<int> indexesOf(const QList<FileBlock> &blocks)
{
    QList<int> indexes;
    for (const FileBlock &block : blocks)
        indexes << block.index;
    return indexes;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls each _data slot first to
// get the rows for the test of the same name.
class TestCacheCore : public QObject
{
    Q_OBJECT

private slots:
    void sectionClamp_data();
    void sectionClamp();
    void blockOrderAndDebugForm();
    void sizeOfBlock_data();
    void sizeOfBlock();
    void sizeOfBlockOfUnknownFile();
    void getSection_data();
    void getSection();
    void failingBlockEmptiesTheSection();
    void unknownFile();
    void leastRecentlyUsed_data();
    void leastRecentlyUsed();
    void initInsert_data();
    void initInsert();
    void insertingAHeldBlockKeepsOneEntry();
    void limitBelowOneIsOne_data();
    void limitBelowOneIsOne();
    void oneFetchPerBlockAcrossThreads();
    void blockOfTheWrongLengthIsFetchedAgain();
    void cacheChain();
    void emptyCache();
};

void TestCacheCore::sectionClamp_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("clampedStart");
    QTest::addColumn<qint64>("clampedSize");
    // The LL suffixes matter: a value streamed into a row must have exactly the type of its
    // column, here qint64.
    QTest::newRow("inside") << 10LL << 20LL << 100LL << 10LL << 20LL;
    QTest::newRow("runs past the end") << 90LL << 20LL << 100LL << 90LL << 10LL;
    QTest::newRow("starts at the end") << 100LL << 5LL << 100LL << 100LL << 0LL;
    // Start and size are both clamped: 150 is pulled back to the file's end at 100, where no bytes
    // are left.
    QTest::newRow("starts after the end") << 150LL << 5LL << 100LL << 100LL << 0LL;
    QTest::newRow("empty file") << 0LL << 5LL << 0LL << 0LL << 0LL;
}

void TestCacheCore::sectionClamp()
{
    QFETCH(qint64, start);
    QFETCH(qint64, size);
    QFETCH(qint64, fileSize);
    QFETCH(qint64, clampedStart);
    QFETCH(qint64, clampedSize);
    const FileSection section(fileA, start, size);
    // For the row of 90 and 20 the last byte is 109 and the exclusive end 110, both before
    // clamping, so they may lie past the file's end.
    QCOMPARE(section.inclusiveEnd(), start + size - 1);
    QCOMPARE(section.exclusiveEnd(), start + size);
    QCOMPARE(section.clampedToSize(fileSize), FileSection(fileA, clampedStart, clampedSize));
    // A null section has -1 for start and size, which keeps it apart from an empty one, whose size
    // is 0.
    QVERIFY(FileSection().isNull());
    QCOMPARE(FileSection().start(), -1LL);
    QCOMPARE(FileSection().size(), -1LL);
}

void TestCacheCore::blockOrderAndDebugForm()
{
    // Sorted here, so the checks hold whichever of the two ids compares lower.
    const QUuid low = qMin(fileA, fileB);
    const QUuid high = qMax(fileA, fileB);
    // The file id decides first: index 9 of the lower file still comes before index 0 of the
    // higher.
    QVERIFY(FileBlock(low, 9) < FileBlock(high, 0));
    QVERIFY(FileBlock(low, 1) < FileBlock(low, 2));
    QVERIFY(!(FileBlock(low, 2) < FileBlock(low, 2)));
    QVERIFY(FileBlock(low, 2) == FileBlock(low, 2));
    QVERIFY(FileBlock(low, 2) != FileBlock(high, 2));

    QString text;
    // The temporary QDebug ends with the statement, which completes the text; trimmed() below
    // removes the space QDebug puts after a value.
    QDebug(&text) << FileBlock(fileA, 3);
    QCOMPARE(text.trimmed(), QStringLiteral("FileBlock(%1, 3)").arg(fileA.toString()));
    text.clear();
    QDebug(&text) << FileSection(fileA, 5, 7);
    QCOMPARE(text.trimmed(), QStringLiteral("FileSection(%1, 5, 7)").arg(fileA.toString()));
}

void TestCacheCore::sizeOfBlock_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::newRow("2.5 blocks: first") << 2500 << 0 << 1000;
    QTest::newRow("2.5 blocks: second") << 2500 << 1 << 1000;
    // Block 2 starts at 2000, so 2500 - 2000 leaves 500 bytes.
    QTest::newRow("2.5 blocks: last is half") << 2500 << 2 << 500;
    QTest::newRow("2.5 blocks: past the end") << 2500 << 3 << 0;
    QTest::newRow("3 blocks: last is whole") << 3000 << 2 << 1000;
    QTest::newRow("3 blocks: the block at the end") << 3000 << 3 << 0;
    QTest::newRow("empty file") << 0 << 0 << 0;
}

void TestCacheCore::sizeOfBlock()
{
    QFETCH(int, fileSize);
    QFETCH(int, index);
    QFETCH(int, size);
    MemStack stack(1000, 10);
    // Bound by reference because the layer points at the bottom inside this very stack.
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(fileSize));
    QCOMPARE(mem.sizeOfBlock(FileBlock(fileA, index)), size);
    QCOMPARE(mem.fileSize(fileA), qint64(fileSize));
    QCOMPARE(mem.startOfBlock(index), qint64(index) * 1000);
    // Index 2 gives position 2007, which maps back to block 2 at offset 7. No file is passed, so
    // this holds for the rows past the end as well.
    QCOMPARE(mem.blockContaining(qint64(index) * 1000 + 7).index, qint64(index));
    QCOMPARE(mem.blockContaining(qint64(index) * 1000 + 7).offset, 7);
    QCOMPARE(mem.offsetInBlock(index, qint64(index) * 1000 + 7), 7);
}

// An unknown file gives -1, where a block past the end of a known file gives 0.
void TestCacheCore::sizeOfBlockOfUnknownFile()
{
    MemStack stack(1000, 10);
    auto &[bottom, mem] = stack;
    MessageCapture capture;
    QCOMPARE(mem.sizeOfBlock(FileBlock(fileA, 0)), -1);
    QCOMPARE(mem.fileSize(fileA), -1LL);
    // Exactly one warning, from sizeOfBlock: fileSize reports the unknown file by its result
    // alone.
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Cache::Layer failed to get file size FileBlock(%1, 0)").arg(fileA.toString())});
}

void TestCacheCore::getSection_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<int>>("asked"); // blocks the layer below was asked for
    QTest::newRow("inside one block") << 10LL << 20LL << QList<int> {0};
    // Bytes 1000 to 1999: the end is exclusive, so block 2 is not touched.
    QTest::newRow("one whole block") << 1000LL << 1000LL << QList<int> {1};
    // Bytes 900 to 2099: the last 100 of block 0, all of block 1 and the first 100 of block 2.
    QTest::newRow("across three blocks") << 900LL << 1200LL << QList<int> {0, 1, 2};
    QTest::newRow("the whole file") << 0LL << 2500LL << QList<int> {0, 1, 2};
    QTest::newRow("runs past the end") << 2400LL << 500LL << QList<int> {2};
    QTest::newRow("starts at the end") << 2500LL << 10LL << QList<int>();
    QTest::newRow("starts after the end") << 3000LL << 10LL << QList<int>();
    QTest::newRow("nothing asked") << 5LL << 0LL << QList<int>();
    // Bytes 0 to 4 of this range do exist, yet a negative start yields nothing instead of a
    // shortened section.
    QTest::newRow("before the start") << -5LL << 10LL << QList<int>();
}

void TestCacheCore::getSection()
{
    QFETCH(qint64, start);
    QFETCH(qint64, size);
    QFETCH(QList<int>, asked);
    const QByteArray content = patterned(2500);
    MemStack stack(1000, 10);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, content);

    // The negative start needs its own case, since mid(-5, 10) would return the first five bytes.
    // Past the end, mid itself cuts the length short, as the layer does.
    const QByteArray expected
        = start < 0 || start >= content.size() ? QByteArray() : content.mid(int(start), int(size));
    QCOMPARE(mem.getSection(FileSection(fileA, start, size)), expected);
    QCOMPARE(bottom.askedIndexes(), asked);
    // Served from memory the second time.
    bottom.clearAsked();
    QCOMPARE(mem.getSection(FileSection(fileA, start, size)), expected);
    QCOMPARE(bottom.askedIndexes(), QList<int>());
    // All blocks are in memory by now, so true means that the section has blocks and they are
    // available, not that something was fetched. A section without blocks gives false.
    QCOMPARE(mem.prefetchSection(FileSection(fileA, start, size)), !asked.isEmpty());
}

void TestCacheCore::failingBlockEmptiesTheSection()
{
    MemStack stack(1000, 10);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(2500));
    bottom.setFailing({1});
    // Bytes 500 to 2499 need blocks 0, 1 and 2. With block 1 missing the result is empty, not the
    // 500 bytes that block 0 could supply.
    QCOMPARE(mem.getSection(FileSection(fileA, 500, 2000)), QByteArray());
    QCOMPARE(mem.prefetchSection(FileSection(fileA, 500, 2000)), false);
    // Nothing is kept for the failed block: the next read asks below again.
    QCOMPARE(indexesOf(mem.heldBlocks()), QList<int> {0});
    bottom.setFailing({});
    bottom.clearAsked();
    QCOMPARE(mem.getSection(FileSection(fileA, 500, 2000)), patterned(2500).mid(500, 2000));
    // Block 0 was kept from the failed read, so only the other two are asked for. Block 2 is among
    // them because the failed reads stopped at block 1.
    QCOMPARE(bottom.askedIndexes(), (QList<int> {1, 2}));
}

void TestCacheCore::unknownFile()
{
    MemStack stack(1000, 10);
    auto &[bottom, mem] = stack;
    MessageCapture capture;
    QCOMPARE(mem.getSection(FileSection(fileA, 0, 10)), QByteArray());
    QCOMPARE(mem.prefetchSection(FileSection(fileA, 0, 10)), false);
    const QString warning = QStringLiteral("file is unknown to cache \"%1\"").arg(fileA.toString());
    // One warning for each of the two calls.
    QCOMPARE(capture.warnings(), (QStringList {warning, warning}));
    // The size lookup fails first, so no block is requested.
    QVERIFY(bottom.asked().isEmpty());
}

void TestCacheCore::leastRecentlyUsed_data()
{
    QTest::addColumn<QList<int>>("reads"); // blocks read in turn, through a layer of 3
    QTest::addColumn<QList<int>>("held"); // least recently used first
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("a fourth block evicts the oldest")
        << QList<int> {0, 1, 2, 3} << QList<int> {1, 2, 3} << QList<int> {0, 1, 2, 3};
    // After 0, 1, 2 the second read of 0 makes the order 1, 2, 0; block 3 then pushes out 1, not
    // 0.
    QTest::newRow("a read moves a block to the newest place")
        << QList<int> {0, 1, 2, 0, 3} << QList<int> {2, 0, 3} << QList<int> {0, 1, 2, 3};
    QTest::newRow("reads reverse the order")
        << QList<int> {0, 1, 2, 2, 1, 0} << QList<int> {2, 1, 0} << QList<int> {0, 1, 2};
    // Block 3 pushes out 0, and fetching 0 again pushes out 1.
    QTest::newRow("an evicted block is fetched again")
        << QList<int> {0, 1, 2, 3, 0} << QList<int> {2, 3, 0} << QList<int> {0, 1, 2, 3, 0};
}

void TestCacheCore::leastRecentlyUsed()
{
    QFETCH(QList<int>, reads);
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, asked);
    MemStack stack(100, 3);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(1000));
    // Each section is exactly one block, so every entry in reads is one lookup in the layer.
    for (int index : reads)
        QCOMPARE(mem.getSection(FileSection(fileA, index * 100, 100)), patterned(1000).mid(index * 100, 100));
    QCOMPARE(indexesOf(mem.heldBlocks()), held);
    QCOMPARE(bottom.askedIndexes(), asked);
    QCOMPARE(mem.lruBlockCount(), held.size());
    QVERIFY(mem.assertClassInvariant());
}

void TestCacheCore::initInsert_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QList<bool>>("accepted");
    QTest::addColumn<QList<int>>("held"); // after one more block is read
    QTest::newRow("kept in time order") << QList<qint64> {5, 2} << QList<int> {0, 1} << QList<bool> {true, true}
                                        << QList<int> {1, 0, 9};
    // Times are unique: the second block is refused, not placed beside the first.
    QTest::newRow("a time taken") << QList<qint64> {5, 5} << QList<int> {0, 1} << QList<bool> {true, false}
                                  << QList<int> {0, 9};
    // The block keeps its first entry, and a later time does not move it.
    QTest::newRow("a block taken") << QList<qint64> {5, 7} << QList<int> {0, 0} << QList<bool> {true, false}
                                   << QList<int> {0, 9};
    // All four are accepted although the layer holds 3. Once block 9 is read, the two with the
    // lowest times, 0 and 1, are gone.
    QTest::newRow("beyond the limit the oldest goes") << QList<qint64> {1, 2, 3, 40} << QList<int> {0, 1, 2, 3}
                                                      << QList<bool> {true, true, true, true} << QList<int> {2, 3, 9};
}

void TestCacheCore::initInsert()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, indexes);
    QFETCH(QList<bool>, accepted);
    QFETCH(QList<int>, held);
    MemStack stack(100, 3);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(1000));
    // Only a time and a block are given, no bytes, and heldBlocks() lists the entry all the same.
    for (int i = 0; i < times.size(); ++i)
        QCOMPARE(mem.lruInitInsert(times.at(i), FileBlock(fileA, indexes.at(i))), accepted.at(i));
    // A block used now is newer than every recorded time.
    QVERIFY(!mem.getSection(FileSection(fileA, 900, 100)).isEmpty());
    QCOMPARE(indexesOf(mem.heldBlocks()), held);
}

void TestCacheCore::insertingAHeldBlockKeepsOneEntry()
{
    MemStack stack(100, 3);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(1000));
    mem.insertBlock(FileBlock(fileA, 0), patterned(100));
    mem.insertBlock(FileBlock(fileA, 1), patterned(100));
    mem.insertBlock(FileBlock(fileA, 0), patterned(100));
    // The second insert of block 0 makes it the newest instead of adding a third entry.
    QCOMPARE(indexesOf(mem.heldBlocks()), (QList<int> {1, 0}));
    QCOMPARE(mem.lruBlockCount(), 2);
    QVERIFY(mem.assertClassInvariant());
}

void TestCacheCore::limitBelowOneIsOne_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("0") << 0;
    QTest::newRow("-3") << -3;
}

void TestCacheCore::limitBelowOneIsOne()
{
    QFETCH(int, limit);
    // Must exist before the stack, because the warning comes while the layer is being built with
    // its limit.
    MessageCapture capture;
    MemStack stack(100, limit);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(1000));
    QCOMPARE(
        capture.warnings(), QStringList {QStringLiteral("Cache: a layer limit of %1 blocks is taken as 1").arg(limit)});
    QCOMPARE(mem.maxBlocks(), 1);
    QVERIFY(!mem.getSection(FileSection(fileA, 0, 100)).isEmpty());
    QVERIFY(!mem.getSection(FileSection(fileA, 100, 100)).isEmpty());
    // With room for one block, reading block 1 pushes out block 0.
    QCOMPARE(indexesOf(mem.heldBlocks()), QList<int> {1});
}

void TestCacheCore::oneFetchPerBlockAcrossThreads()
{
    const QByteArray content = patterned(3000);
    // Built by hand because MemStack has a plain FakeBottom. The bottom is declared before the
    // layer that points at it, so it is destroyed after it.
    GatedBottom bottom(1000);
    bottom.setFile(fileA, content);
    MemLayer mem(1000, 10);
    mem.setLowerLayer(&bottom);

    constexpr int readers = 8;
    // Sized up front: each thread writes only its own element and nothing reallocates, so no lock
    // is needed. The results are read after the joins.
    std::vector<QByteArray> results(readers);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes it while the threads run.
    for (int i = 0; i < readers; ++i)
        threads.emplace_back([&, i] { results[size_t(i)] = mem.getSection(FileSection(fileA, 0, 3000)); });
    // Waiting for all eight would not work: readers that share a fetch never reach the bottom
    // layer themselves.
    QTRY_VERIFY(bottom.entered() >= 1);
    bottom.open();
    for (std::thread &thread : threads)
        thread.join();
    for (const QByteArray &result : results)
        QCOMPARE(result, content);
    // Eight readers of three blocks, yet three requests in all.
    QCOMPARE(bottom.askedIndexes(), (QList<int> {0, 1, 2}));
}

void TestCacheCore::blockOfTheWrongLengthIsFetchedAgain()
{
    MemStack stack(1000, 10);
    auto &[bottom, mem] = stack;
    bottom.setFile(fileA, patterned(2500));
    // Leaves block 2 in memory with 500 bytes, its right length while the file has 2500.
    QCOMPARE(mem.getSection(FileSection(fileA, 2000, 500)), patterned(2500).mid(2000));

    // The file has grown: the short last block kept from before no longer fits it.
    bottom.setFile(fileA, patterned(3000));
    MessageCapture capture;
    QCOMPARE(mem.getSection(FileSection(fileA, 1500, 1500)), patterned(3000).mid(1500));
    // The first 2 is from the read before the file grew. The second read fetches 1, finds 500
    // bytes held for block 2 where 1000 are due, drops them and fetches 2 again.
    QCOMPARE(bottom.askedIndexes(), (QList<int> {2, 1, 2}));
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("Cache::MemLayer - dropping a block of the wrong length FileBlock(%1, 2) 500 "
                                    "bytes, not 1000")
                         .arg(fileA.toString())});
}

void TestCacheCore::cacheChain()
{
    // Declared outside the inner scope because the layers still write to it from their
    // destructors.
    QStringList events;
    {
        ::Cache::Cache cache;
        // Allocated without a matching delete: the cache owns its layers once they are added, as
        // the events after the scope show.
        auto *bottom = new FakeBottom(100, &events, "bottom");
        auto *middle = new FakeBottom(100, &events, "middle");
        auto *top = new FakeBottom(100, &events, "top");
        cache.addLayer(bottom);
        cache.addLayer(middle);
        cache.addLayer(top);
        QCOMPARE(cache.layers(), (QList<Layer *> {bottom, middle, top}));
        // Layers are added from the bottom up, and each is linked to the one added before it.
        QCOMPARE(bottom->lowerLayer(), nullptr);
        QCOMPARE(middle->lowerLayer(), bottom);
        QCOMPARE(top->lowerLayer(), middle);
        // All three layers match the type; the lowest one is returned.
        QCOMPARE(cache.findLayer<FakeBottom>(), bottom);
        QCOMPARE(cache.findLayer<MemLayer>(), nullptr);

        bottom->setFile(fileA, patterned(250));
        // Only the bottom has the file. The layers above answer -1 for it, and the question passes
        // down.
        QCOMPARE(cache.fileSize(fileA), 250LL);
        QCOMPARE(cache.getSection(FileSection(fileA, 10, 20)), patterned(250).mid(10, 20));
        // Each layer was asked in turn, down to the one that has the file.
        QCOMPARE(top->askedIndexes(), QList<int> {0});
        QCOMPARE(middle->askedIndexes(), QList<int> {0});
        QCOMPARE(bottom->askedIndexes(), QList<int> {0});

        cache.clearCache(fileA);
        // Clearing runs from the bottom up, the reverse of the destruction checked at the end.
        QCOMPARE(events, (QStringList {"clear bottom", "clear middle", "clear top"}));
        // Leaves only the destructors' entries for the last comparison.
        events.clear();

        // Without an HTTP layer locations go nowhere.
        cache.addFileLocation(fileB, QStringLiteral("http://host/proxy/b.mov"));
        cache.removeFileLocation(fileB);
        QCOMPARE(cache.fileSize(fileB), -1LL);

        MessageCapture capture;
        // The base class knows no addresses: it warns and returns a null id.
        QVERIFY(cache.urlToFileId(QStringLiteral("http://host/proxy/b.mov")).isNull());
        QCOMPARE(capture.warnings(), QStringList {"Cache::urlToFileId called - implement in subclass"});
    }
    // Destroyed from the top down, so no layer outlives the one its lower-layer pointer leads to.
    QCOMPARE(events, (QStringList {"top", "middle", "bottom"}));
}

// Without layers a cache answers as for an unknown file: no bytes, and a size of -1.
void TestCacheCore::emptyCache()
{
    ::Cache::Cache cache;
    QCOMPARE(cache.getSection(FileSection(fileA, 0, 10)), QByteArray());
    QCOMPARE(cache.fileSize(fileA), -1LL);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCacheCore)
#include "tst_cachecore.moc"
