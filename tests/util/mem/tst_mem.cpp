/*
 * Checks the memory block classes: blocks counted by references, sections that view part of a
 * block, held views, the writer and the allocators. Most tests fill a block with 0, 1, 2 and so
 * on, cut or write through a view, and compare both the bytes and the exact warnings logged. Two
 * rules run through them all: a span that does not fit is clipped with a warning, and a view whose
 * block is gone yields null instead of stale bytes. The installed allocator is global to the
 * process, so tests that set one use a guard that removes it again. Two tests run many threads at
 * once to check reading and counting.
 */
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "util/mem/BasicAllocator.h"
#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"
#include "util/mem/Section.h"
#include "util/mem/Writer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace Mem;

// Lets a Span be a data column, as heldViewOfASection needs. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Mem::Span)

class TestMem : public QObject
{
    Q_OBJECT

private slots:
    void spans();
    void blocksAndReferences();
    void unownedBlocks();
    void impossibleBlocksAreEmpty();
    void subsectionClipping_data();
    void subsectionClipping();
    void cuttingOperations_data();
    void cuttingOperations();
    void nestedSubsectionsStayInsideTheirParent();
    void spansOutsideTheBlockAreClipped_data();
    void spansOutsideTheBlockAreClipped();
    void sectionsDoNotKeepBlocksAlive();
    void heldViewOfASection_data();
    void heldViewOfASection();
    void heldViewsReadAndWriteTheBlock();
    void weakViewsOfAHeldPartSeeTheOwnerDropIt();
    void manyThreadsReadOneHeldSection();
    void nullSectionConversion();
    void castToNonConstWritesTheSameBytes();
    void fills();
    void setFrom();
    void setFromOverlapping();
    void setPartialFrom_data();
    void setPartialFrom();
    void writer();
    void allocateAndCopy();
    void byteArrays();
    void debugString_data();
    void debugString();
    void debugDumpToFile();
    void basicAllocatorCounts();
    void installedAllocator();
    void basicAllocatorCountsAcrossThreads();
};

namespace {

// A block of n bytes holding 0, 1, 2, ...
BlockRef countingBlock(qint32 n)
{
    BlockRef ref = BlockRef::allocate(n);
    // The pointer outlives the temporary section, because ref is what keeps the block.
    unsigned char *bytes = ref.section().ucharPtr();
    // The cast keeps the low eight bits, so the pattern starts again at 0 after 255: byte 256 of a
    // larger block holds 0.
    for (qint32 i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return ref;
}

// Records what it hands out, through the heap.
class CountingAllocator : public Allocator
{
public:
    explicit CountingAllocator(const QString &name)
        : Allocator(name)
    {
    }
    Allocation allocate(qint32 size) override
    {
        ++allocations;
        // The 7 is a mark that must come back unchanged in deallocate, which shows that a block
        // keeps the whole allocation record.
        return Allocation(new unsigned char[size], size, 7);
    }
    void deallocate(const Allocation &allocation) override
    {
        ++deallocations;
        lastReserved = allocation.reserved;
        // Must stay the counterpart of the new[] in allocate.
        delete[] allocation.pointer;
    }
    int allocations = 0;
    int deallocations = 0;
    qint32 lastReserved = 0;
};

// Installs an allocator for the life of the guard.
struct AllocatorGuard
{
    explicit AllocatorGuard(Allocator *allocator) { Block::setAllocator(allocator); }
    // Runs even when a failed check returns early, so no later test allocates through a local
    // allocator that is already destroyed. It installs null, not the one that was there before, so
    // guards do not nest.
    ~AllocatorGuard() { Block::setAllocator(nullptr); }
};

// The number is an offset within the section being cut, not within the block.
QString endAdjusted(int to)
{
    return QStringLiteral("Mem::SectionBase subsection end adjusted to %1").arg(to);
}
QString startAdjusted(int to)
{
    return QStringLiteral("Mem::SectionBase subsection start adjusted to %1").arg(to);
}

} // namespace

// A span is a start and a size, and its end is one past the last byte: start 3 and size 4 end at
// 7. The end is a qint64, because 2147483647 + 10 does not fit in 32 bits.
void TestMem::spans()
{
    QCOMPARE(Span(), Span(0, 0));
    const Span span = Span::fromStartAndSize(3, 4);
    QCOMPARE(span, Span(3, 4));
    QCOMPARE(span.start(), 3);
    QCOMPARE(span.size(), 4);
    QCOMPARE(span.end(), qint64(7));
    QCOMPARE(Span(OffsetSize {5, 6}), Span(5, 6));
    // Widened: no overflow at the limits.
    QCOMPARE(Span(std::numeric_limits<qint32>::max(), 10).end(), qint64(std::numeric_limits<qint32>::max()) + 10);
}

void TestMem::blocksAndReferences()
{
    QVERIFY(BlockRef().isNull());
    BlockRef ref = countingBlock(16);
    QVERIFY(!ref.isNull());
    QCOMPARE(ref->size(), 16);
    QVERIFY(ref->isOwned());

    // A section only watches the block. It does not add a reference, which the end of this test
    // depends on.
    const Section section = ref.section();
    QCOMPARE(section.span(), Span(0, 16));
    QCOMPARE(section.size(), 16);
    QCOMPARE(section.usize(), 16u);
    QCOMPARE(section.constUint8Ptr()[5], uint8_t(5));
    QCOMPARE(ref.constSection().copyToByteArray(), section.copyToByteArray());

    // Copies share the block; it lives until the last goes.
    BlockRef copy = ref;
    // The copy still holds the block here, so the section must stay valid until the copy is
    // cleared as well.
    ref = BlockRef();
    QVERIFY(!section.isNull());
    copy = BlockRef();
    QVERIFY(section.isNull());

    // Asking a null reference for a section is allowed: it gives a null section and logs one
    // warning, which names the method that was called.
    MessageCapture capture;
    QVERIFY(BlockRef().section().isNull());
    QVERIFY(BlockRef().constSection().isNull());
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Mem::BlockRef::section of a null reference", "Mem::BlockRef::constSection of a null reference"}));
}

void TestMem::unownedBlocks()
{
    // Declared outside the inner scope, so the array outlives the reference that points into it.
    // An unowned block depends on that.
    char bytes[] = {'a', 'b', 'c', 'd'};
    {
        BlockRef ref = BlockRef::unowned(bytes, 4);
        QVERIFY(!ref->isOwned());
        QCOMPARE(static_cast<const void *>(ref.constSection().constCharPtr()), static_cast<const void *>(bytes));
        // Start 1 and size 2 cover the b and the c, which turns "abcd" into "axxd".
        ref.section().subsection(1, 2).fillWithChar('x');
    }
    // The caller's bytes are written through and not freed.
    QCOMPARE(QByteArray(bytes, 4), QByteArray("axxd"));

    unsigned char ubytes[] = {1, 2};
    BlockRef uref = BlockRef::unowned(ubytes, 2);
    QCOMPARE(uref.constSection().copyToByteArray(), QByteArray("\x01\x02", 2));
}

// An impossible size gives a usable reference to an empty block, not a null reference, so the
// arrow operator still works on the result. Each of the three bad calls logs one warning.
void TestMem::impossibleBlocksAreEmpty()
{
    MessageCapture capture;
    const BlockRef negative = BlockRef::allocate(-5);
    QCOMPARE(negative->size(), 0);
    QCOMPARE(negative.constSection().size(), 0);

    const BlockRef unownedNegative = BlockRef::unowned(static_cast<char *>(nullptr), -1);
    QCOMPARE(unownedNegative->size(), 0);
    // The size is forced to 0 because there is no memory behind it; a size of 100 would let
    // readers follow a null pointer.
    const BlockRef unownedNull = BlockRef::unowned(static_cast<char *>(nullptr), 100);
    QCOMPARE(unownedNull->size(), 0);
    QCOMPARE(unownedNull.constSection().copyToByteArray(), QByteArray(""));
    QCOMPARE(capture.warnings().size(), 3);
    QCOMPARE(capture.warnings().first(), QStringLiteral("Mem::BasicAllocator: cannot allocate -5 bytes"));
}

// Start and end are clipped separately, and the end is worked out from the start that was asked
// for. Start -3 with size 5 ends at 2, so the result is start 0 and size 2, not 5. The start
// warning comes before the end warning.
void TestMem::subsectionClipping_data()
{
    QTest::addColumn<int>("sectionSize");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<QStringList>("warnings");

    const int maxInt = std::numeric_limits<qint32>::max();
    const int minInt = std::numeric_limits<qint32>::min();
    QTest::newRow("inside") << 8 << 2 << 3 << 2 << 3 << QStringList();
    QTest::newRow("to the end") << 8 << 2 << 6 << 2 << 6 << QStringList();
    QTest::newRow("empty at the end") << 8 << 8 << 0 << 8 << 0 << QStringList();
    QTest::newRow("end one byte past the section") << 8 << 2 << 7 << 2 << 6 << QStringList {endAdjusted(8)};
    QTest::newRow("end past the section") << 8 << 2 << 10 << 2 << 6 << QStringList {endAdjusted(8)};
    // Start 12 becomes 8, and the end at 13 becomes 8 too, which leaves an empty section at the
    // end.
    QTest::newRow("start past the section") << 8 << 12 << 1 << 8 << 0 << QStringList {startAdjusted(8), endAdjusted(8)};
    QTest::newRow("negative start") << 8 << -3 << 5 << 0 << 2 << QStringList {startAdjusted(0)};
    QTest::newRow("negative start and end")
        << 8 << -10 << 5 << 0 << 0 << QStringList {startAdjusted(0), endAdjusted(0)};
    // The end would be 2, before the start at 4. It is raised to the start, so a size never
    // becomes negative.
    QTest::newRow("negative size") << 8 << 4 << -2 << 4 << 0 << QStringList {endAdjusted(4)};
    // start + size overflows 32 bits: must not wrap into a small end.
    QTest::newRow("size near the limit") << 8 << 5 << maxInt << 5 << 3 << QStringList {endAdjusted(8)};
    QTest::newRow("both near the limit") << 8 << maxInt << maxInt << 8 << 0
                                         << QStringList {startAdjusted(8), endAdjusted(8)};
    // In 32 bits the sum of the two would wrap to exactly 0, a valid end that needs no adjusting.
    // The expected end warning shows that the sum was made in a wider type.
    QTest::newRow("most negative") << 8 << minInt << minInt << 0 << 0 << QStringList {startAdjusted(0), endAdjusted(0)};
}

void TestMem::subsectionClipping()
{
    QFETCH(int, sectionSize);
    QFETCH(int, start);
    QFETCH(int, size);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedSize);
    QFETCH(QStringList, warnings);

    // The section starts 4 bytes into its block, so clipping must stay relative to it.
    const BlockRef ref = countingBlock(sectionSize + 8);
    // With a section of 8 the block has 16 bytes, four of them on either side of the section. A
    // cut that ran over would pick up those neighbours and be noticed.
    const Section section = ref.section().subsection(4, sectionSize);
    const ConstSection constSection = section;

    // The first pass cuts a writable section by start and size, the second a read-only one by
    // Span; both must clip and warn alike.
    for (int kind = 0; kind < 2; ++kind) {
        MessageCapture capture;
        const SectionBase sub = kind == 0 ? static_cast<SectionBase>(section.subsection(start, size))
                                          : static_cast<SectionBase>(constSection.subsection(Span(start, size)));
        // Spans count from the start of the block, so the section's offset of 4 is added to the
        // expected start.
        QCOMPARE(sub.span(), Span(4 + expectedStart, expectedSize));
        QCOMPARE(capture.warnings(), warnings);
        QCOMPARE(sub.copyToByteArray(), ref.constSection().copyToByteArray().mid(4 + expectedStart, expectedSize));
    }
    // Held views cut the same way.
    const HeldSection held = ref.held(section);
    for (int kind = 0; kind < 2; ++kind) {
        MessageCapture capture;
        // The cast picks the read-only view, so both kinds of held view are cut.
        const HeldConstSection sub = kind == 0
            ? static_cast<HeldConstSection>(held.subsection(start, size))
            : static_cast<const HeldConstSection &>(held).subsection(Span(start, size));
        QCOMPARE(sub.span(), Span(4 + expectedStart, expectedSize));
        QCOMPARE(capture.warnings(), warnings);
        QCOMPARE(sub.copyToByteArray(), ref.constSection().copyToByteArray().mid(4 + expectedStart, expectedSize));
    }
}

// Each cut is a subsection underneath and gives the same warnings. right(12) of 10 bytes starts at
// -2, so only the start is adjusted. toEndFrom(12) has its start moved to 10 while its end already
// is 10, so again there is one warning.
void TestMem::cuttingOperations_data()
{
    QTest::addColumn<int>("operation"); // 0 left, 1 right, 2 toEndFrom
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("left 3") << 0 << 3 << 0 << 3 << QStringList();
    QTest::newRow("left 12") << 0 << 12 << 0 << 10 << QStringList {endAdjusted(10)};
    QTest::newRow("right 3") << 1 << 3 << 7 << 3 << QStringList();
    QTest::newRow("right 10") << 1 << 10 << 0 << 10 << QStringList();
    QTest::newRow("right 12") << 1 << 12 << 0 << 10 << QStringList {startAdjusted(0)};
    QTest::newRow("toEndFrom 4") << 2 << 4 << 4 << 6 << QStringList();
    QTest::newRow("toEndFrom 10") << 2 << 10 << 10 << 0 << QStringList();
    QTest::newRow("toEndFrom 12") << 2 << 12 << 10 << 0 << QStringList {startAdjusted(10)};
}

void TestMem::cuttingOperations()
{
    QFETCH(int, operation);
    QFETCH(int, n);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedSize);
    QFETCH(QStringList, warnings);

    const BlockRef ref = countingBlock(10);
    const ConstSection section = ref.constSection();
    MessageCapture capture;
    const ConstSection cut = operation == 0 ? section.left(n)
        : operation == 1                    ? section.right(n)
                                            : section.toEndFrom(n);
    QCOMPARE(cut.span(), Span(expectedStart, expectedSize));
    // Compared before the writable and held cuts below, which run under the same capture and can
    // log the same warnings again.
    QCOMPARE(capture.warnings(), warnings);

    const Section writable = ref.section();
    const Section writableCut = operation == 0 ? writable.left(n)
        : operation == 1                       ? writable.right(n)
                                               : writable.toEndFrom(n);
    QCOMPARE(writableCut.span(), cut.span());

    const HeldSection held = ref.heldSection();
    const HeldSection heldCut = operation == 0 ? held.left(n) : operation == 1 ? held.right(n) : held.toEndFrom(n);
    QCOMPARE(heldCut.span(), cut.span());
}

void TestMem::nestedSubsectionsStayInsideTheirParent()
{
    const BlockRef ref = countingBlock(20);
    const ConstSection parent = ref.constSection().subsection(5, 10);
    MessageCapture capture;
    // The parent covers bytes 5 to 14. Start 8 lands on byte 13, and the end at 13 within the
    // parent is cut to 10, so two bytes remain: 13 and 14. The block has 20 bytes, so clipping to
    // the block alone would let three more through.
    const ConstSection child = parent.subsection(8, 5);
    QCOMPARE(child.span(), Span(13, 2));
    QCOMPARE(child.copyToByteArray(), QByteArray("\x0d\x0e", 2));
    QCOMPARE(capture.warnings(), QStringList {endAdjusted(10)});
}

// Here the span goes straight to a section's constructor and is checked against the block. Unlike
// a subsection, it logs one warning that holds both the old and the new span. Start -4 with size 6
// ends at 2 and becomes start 0 with size 2.
void TestMem::spansOutsideTheBlockAreClipped_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedSize");

    // The block holds 10 bytes.
    QTest::newRow("whole block") << 0 << 10 << 0 << 10;
    QTest::newRow("empty at the end") << 10 << 0 << 10 << 0;
    QTest::newRow("whole block and one byte") << 0 << 11 << 0 << 10;
    QTest::newRow("last byte and one past") << 9 << 2 << 9 << 1;
    QTest::newRow("one byte past the end") << 10 << 1 << 10 << 0;
    QTest::newRow("far past the end") << 5 << 100 << 5 << 5;
    QTest::newRow("negative start") << -4 << 6 << 0 << 2;
    QTest::newRow("start past the end") << 20 << 1 << 10 << 0;
    QTest::newRow("negative size") << 2 << -1 << 2 << 0;
    QTest::newRow("size near the limit") << 3 << std::numeric_limits<qint32>::max() << 3 << 7;
}

void TestMem::spansOutsideTheBlockAreClipped()
{
    QFETCH(int, start);
    QFETCH(int, size);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedSize);

    const BlockRef ref = countingBlock(10);
    // A warning is due exactly when clipping changes the span.
    const QStringList warnings = Span(start, size) == Span(expectedStart, expectedSize)
        ? QStringList()
        : QStringList {QStringLiteral("Mem::SectionBase: span %1 %2 outside block of 10 bytes, clipped to %3 %4")
                           .arg(start)
                           .arg(size)
                           .arg(expectedStart)
                           .arg(expectedSize)};
    {
        MessageCapture capture;
        const Section section(ref.toWeakRef(), Span(start, size));
        QCOMPARE(section.span(), Span(expectedStart, expectedSize));
        QCOMPARE(capture.warnings(), warnings);
        QCOMPARE(section.copyToByteArray(), ref.constSection().copyToByteArray().mid(expectedStart, expectedSize));
    }
    MessageCapture capture;
    const ConstSection section(ref.toWeakRef(), Span(start, size));
    QCOMPARE(section.span(), Span(expectedStart, expectedSize));
    QCOMPARE(capture.warnings(), warnings);
}

void TestMem::sectionsDoNotKeepBlocksAlive()
{
    BlockRef ref = countingBlock(10);
    const Section section = ref.section();
    const ConstSection constSection = ref.constSection();
    // This was the only reference, so the block is freed while both sections still exist.
    ref = BlockRef();

    MessageCapture capture;
    QVERIFY(section.isNull());
    QVERIFY(constSection.isNull());
    // The size stays what it was when the block lived. A size above 0 therefore does not prove
    // that there is anything to read; isNull does.
    QCOMPARE(section.size(), 10);
    QVERIFY(!constSection.constStartPtr());
    QCOMPARE(capture.warnings(), QStringList {"Mem::SectionBase: attempt to read deleted memory"});
    capture.clear();

    QVERIFY(!section.startPtr());
    QVERIFY(!section.charPtr());
    section.fillWithZeros();
    // One warning for each of the three attempts; filling is skipped rather than done through a
    // null pointer.
    QCOMPARE(capture.warnings(), repeated(3, "Mem::Section: attempt to write deleted memory"));
    capture.clear();

    // The result is null, not just empty, so a caller can tell a lost block from an empty section.
    QVERIFY(constSection.copyToByteArray().isNull());
    QVERIFY(constSection.referringByteArray().isNull());
    QCOMPARE(capture.warnings(), repeated(2, "Mem::SectionBase: attempt to read deleted memory"));
    capture.clear();

    // Cutting a dead section gives another dead section and two warnings: one from the cut and one
    // from making the new view.
    const ConstSection sub = constSection.subsection(2, 3);
    QVERIFY(sub.isNull());
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Mem::SectionBase subsection pointer to data is null", "Mem::SectionBase: making ref to deleted memory"}));
    capture.clear();

    // Copying a section of the same kind logs nothing.
    const ConstSection copy = constSection;
    QVERIFY(copy.isNull());
    QCOMPARE(capture.all(), QStringList());
}

// A holder only gives held views of its own block. Another block's section, a dead one and a null
// one are all refused with the same warning, whereas a null holder gives a null view without any.
void TestMem::heldViewOfASection_data()
{
    QTest::addColumn<int>("which"); // 0 the whole block, 1 a cut of it, 2 another block's, 3 a gone one, 4 none
    QTest::addColumn<bool>("holderIsNull");
    QTest::addColumn<bool>("expectNull");
    QTest::addColumn<Span>("expectedSpan");
    QTest::addColumn<QStringList>("warnings");

    const QStringList notThisBlock {"Mem::BlockRef: the section is not a view of this block"};
    QTest::newRow("the whole block") << 0 << false << false << Span(0, 10) << QStringList();
    QTest::newRow("a cut of it") << 1 << false << false << Span(3, 4) << QStringList();
    QTest::newRow("another block's") << 2 << false << true << Span() << notThisBlock;
    QTest::newRow("a gone block's") << 3 << false << true << Span() << notThisBlock;
    QTest::newRow("a null section") << 4 << false << true << Span() << notThisBlock;
    QTest::newRow("a null holder") << 1 << true << true << Span() << QStringList();
    QTest::newRow("a null holder and section") << 4 << true << true << Span() << QStringList();
}

void TestMem::heldViewOfASection()
{
    QFETCH(int, which);
    QFETCH(bool, holderIsNull);
    QFETCH(bool, expectNull);
    QFETCH(Span, expectedSpan);
    QFETCH(QStringList, warnings);

    const BlockRef owner = countingBlock(10);
    const BlockRef other = countingBlock(10);
    BlockRef doomed = countingBlock(10);
    const ConstSection gone = doomed.constSection();
    doomed = BlockRef();
    // The order must match the numbers in the column "which".
    const ConstSection sections[]
        = {owner.constSection(), owner.constSection().subsection(3, 4), other.constSection(), gone, ConstSection()};
    const ConstSection &section = sections[which];
    const BlockRef holder = holderIsNull ? BlockRef() : owner;
    // Cast before the capture starts, so anything the cast logs is not counted below.
    const Section writableSection = section.castToNonConst();

    MessageCapture capture;
    const HeldConstSection held = holder.held(section);
    const HeldSection writable = holder.held(writableSection);
    // Both calls above log the same, hence the list twice.
    QCOMPARE(capture.warnings(), warnings + warnings);
    QCOMPARE(held.isNull(), expectNull);
    QCOMPARE(writable.isNull(), expectNull);
    QCOMPARE(held.span(), expectedSpan);
    QCOMPARE(writable.span(), expectedSpan);
    // A null view must be harmless to use: null pointers and a null byte array.
    if (expectNull) {
        QVERIFY(!held.constStartPtr());
        QVERIFY(!writable.startPtr());
        QVERIFY(held.copyToByteArray().isNull());
        return;
    }
    QCOMPARE(held.constStartPtr(), section.constStartPtr());
    QCOMPARE(held.copyToByteArray(), section.copyToByteArray());
}

void TestMem::heldViewsReadAndWriteTheBlock()
{
    const BlockRef ref = countingBlock(8);
    const HeldSection whole = ref.heldSection();
    QCOMPARE(whole.span(), Span(0, 8));
    QCOMPARE(static_cast<const void *>(whole.ucharPtr()), ref.constSection().constStartPtr());
    QCOMPARE(ref.heldConstSection().copyToByteArray(), ref.constSection().copyToByteArray());

    const HeldSection middle = whole.subsection(2, 4);
    // This array refers to the block's memory and does not copy it, so the fill two lines down
    // shows through it.
    const QByteArray referring = middle.referringByteArray();
    QCOMPARE(static_cast<const void *>(referring.constData()), middle.constStartPtr());
    middle.fillWithChar('m');
    QCOMPARE(referring, QByteArray("mmmm"));
    middle.left(1).fillWithZeros();
    // The view starts at byte 2 and covers four bytes. All four became m, and then the first was
    // zeroed, so bytes 0, 1, 6 and 7 keep their old values.
    QCOMPARE(ref.constSection().copyToByteArray(), QByteArray("\x00\x01\x00mmm\x06\x07", 8));

    // Weak views of a held part view the same span; of another block's part, none.
    const ConstSection weak = ref.constSection(middle);
    QCOMPARE(weak.span(), middle.span());
    QCOMPARE(weak.constStartPtr(), middle.constStartPtr());
    QCOMPARE(ref.section(middle).span(), middle.span());
    const BlockRef other = countingBlock(8);
    // The block is checked for the weak views as well. A null reference holds no block, so for it
    // too the part counts as another block's.
    MessageCapture capture;
    QVERIFY(other.constSection(middle).isNull());
    QVERIFY(other.section(middle).isNull());
    QVERIFY(BlockRef().constSection(middle).isNull());
    QCOMPARE(capture.warnings(),
        (QStringList {"Mem::BlockRef::constSection of a part of another block",
            "Mem::BlockRef::section of a part of another block",
            "Mem::BlockRef::constSection of a part of another block"}));
    capture.clear();

    // A null reference holds nothing.
    QVERIFY(BlockRef().heldSection().isNull());
    // Unlike section() on a null reference, the held forms log nothing, as the empty capture below
    // confirms.
    QCOMPARE(BlockRef().heldSection().size(), 0);
    QVERIFY(!BlockRef().heldConstSection().constStartPtr());
    QCOMPARE(capture.all(), QStringList());
}

// What a weak holder sees once the owner drops the block: while any holder locked it the bytes
// stay; after the last one lets go, every view is null and the lock yields nothing.
void TestMem::weakViewsOfAHeldPartSeeTheOwnerDropIt()
{
    BlockRef owner = countingBlock(10);
    // The held view is a temporary that is gone after this statement; the weak section made from
    // it remembers the block and the span.
    const ConstSection weak = owner.constSection(owner.heldSection().subsection(2, 3));
    const Section writable = owner.section(owner.heldSection().subsection(2, 3));
    // lock turns a weak view into a real reference to the whole block, which then counts like any
    // other.
    BlockRef locked = BlockRef::lock(weak);
    QCOMPARE(locked, owner);

    owner = BlockRef();
    QVERIFY(!weak.isNull());
    QCOMPARE(weak.copyToByteArray(), QByteArray("\x02\x03\x04", 3));
    // Reading through the locked reference is the pattern for a weak holder: lock first, then ask
    // that reference for a held view.
    QCOMPARE(locked.held(weak).copyToByteArray(), QByteArray("\x02\x03\x04", 3));

    locked = BlockRef();
    MessageCapture capture;
    QVERIFY(weak.isNull());
    QVERIFY(writable.isNull());
    QVERIFY(BlockRef::lock(weak).isNull());
    QVERIFY(BlockRef::lock(writable.subsection(1, 1)).isNull());
    QVERIFY(weak.copyToByteArray().isNull());
    QVERIFY(!writable.startPtr());
    // Four warnings in the order of the calls: two from the subsection, one from the read and one
    // from the write. The isNull checks and both locks add none, so a holder can probe quietly.
    QCOMPARE(capture.warnings(),
        (QStringList {"Mem::SectionBase subsection pointer to data is null",
            "Mem::SectionBase: making ref to deleted memory", "Mem::SectionBase: attempt to read deleted memory",
            "Mem::Section: attempt to write deleted memory"}));
}

// Readers on many threads, through held views and through weak views that promote, while the
// owner keeps the block: all see the same bytes, and the block goes once the owner lets go.
void TestMem::manyThreadsReadOneHeldSection()
{
    const int size = 4096;
    BlockRef owner = countingBlock(size);
    // Leaves out 16 bytes at each end, so offsets within the view differ from offsets within the
    // block.
    const HeldConstSection held = owner.heldConstSection().subsection(16, size - 32);
    const ConstSection weak = owner.constSection(held);
    // Copied before any thread starts, so the threads compare with bytes that nothing changes.
    const QByteArray expected = weak.copyToByteArray();
    const int threadCount = 8;
    const int rounds = 2000;
    std::atomic<int> mismatches {0};
    std::atomic<int> nullReads {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because all threads are joined before the function returns.
        threads.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // The view has 4064 bytes, so the offset stays below 4000 and a cut of 64 always
                // fits without a warning. Thread 1 in round 1 reads at 131 + 17 = 148.
                const qint32 at = (t * 131 + i * 17) % (held.size() - 64);
                const HeldConstSection cut = held.toEndFrom(at).left(64);
                // Threads only count what goes wrong; the test's own checks run on the main thread
                // after the join.
                if (cut.copyToByteArray() != expected.mid(at, 64))
                    ++mismatches;
                const ConstSection weakCut = weak.subsection(at, 64);
                // Locked before reading, so the block cannot go away between the test for null and
                // the copy.
                const BlockRef locked = BlockRef::lock(weakCut);
                if (locked.isNull())
                    ++nullReads;
                else if (locked.held(weakCut).copyToByteArray() != cut.copyToByteArray())
                    ++mismatches;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
    QCOMPARE(nullReads.load(), 0);
    QCOMPARE(weak.copyToByteArray(), expected);

    // The view named held is still in scope, and yet weak must now be null. A held view does not
    // keep the block by itself, so it must not be used after this point.
    owner = BlockRef();
    QVERIFY(weak.isNull());
    QVERIFY(BlockRef::lock(weak).isNull());
}

void TestMem::nullSectionConversion()
{
    MessageCapture capture;
    // Turning a writable section into a read-only one makes a new view, and that warns when there
    // is no block. A read-only section that is null from the start stays silent.
    const ConstSection converted = Section();
    QVERIFY(converted.isNull());
    QCOMPARE(capture.warnings(), QStringList {"Mem::SectionBase: making ref to deleted memory"});
    QVERIFY(ConstSection().isNull());
    QCOMPARE(ConstSection().size(), 0);
}

// The cast gives a second view of the same bytes, not a copy: what is written through it shows in
// the block at positions 2 and 3.
void TestMem::castToNonConstWritesTheSameBytes()
{
    const BlockRef ref = countingBlock(6);
    const ConstSection readOnly = ref.constSection().subsection(2, 2);
    const Section writable = readOnly.castToNonConst();
    QCOMPARE(writable.span(), readOnly.span());
    writable.fillWithChar('z');
    QCOMPARE(ref.constSection().copyToByteArray(), QByteArray("\x00\x01zz\x04\x05", 6));
}

void TestMem::fills()
{
    const BlockRef ref = countingBlock(6);
    // Covers bytes 1 to 3. Byte 0 was 0 already, so four zeros are expected in front of the
    // untouched 4 and 5.
    ref.section().subsection(1, 3).fillWithZeros();
    QCOMPARE(ref.constSection().copyToByteArray(), QByteArray("\x00\x00\x00\x00\x04\x05", 6));
    // 0xff is negative where char is signed, and must still be stored as that one byte.
    ref.section().right(2).fillWithChar('\xff');
    QCOMPARE(ref.constSection().copyToByteArray(), QByteArray("\x00\x00\x00\x00\xff\xff", 6));
}

void TestMem::setFrom()
{
    const BlockRef source = countingBlock(4);
    const BlockRef target = BlockRef::allocate(4);
    // The dashes make it visible when a refused copy has left the target alone.
    target.section().fillWithChar('-');

    MessageCapture capture;
    target.section().setFrom(source.constSection());
    QCOMPARE(target.constSection().copyToByteArray(), source.constSection().copyToByteArray());
    QCOMPARE(capture.all(), QStringList());

    target.section().fillWithChar('-');
    // Sizes must be equal: with 4 against 3 not even the three bytes that would fit are copied.
    target.section().setFrom(source.constSection().left(3));
    QCOMPARE(capture.warnings(), QStringList {"Mem::Section::setFrom - sizes don't match 4 3"});
    QCOMPARE(target.constSection().copyToByteArray(), QByteArray("----"));
    capture.clear();

    // A source whose block is gone copies nothing.
    BlockRef doomed = countingBlock(4);
    const ConstSection gone = doomed.constSection();
    doomed = BlockRef();
    // The dead section still reports size 4, so the size check passes and the failed read is what
    // stops the copy.
    target.section().setFrom(gone);
    QCOMPARE(capture.warnings(), QStringList {"Mem::SectionBase: attempt to read deleted memory"});
    QCOMPARE(target.constSection().copyToByteArray(), QByteArray("----"));
}

void TestMem::setFromOverlapping()
{
    const BlockRef ref = countingBlock(8);
    // The source is bytes 0 to 5 and the target bytes 2 to 7. A plain copy from front to back
    // would read bytes it had just overwritten and repeat 0 and 1 to the end, so the copy has to
    // cope with overlap.
    ref.section().subsection(2, 6).setFrom(ref.constSection().left(6));
    QCOMPARE(ref.constSection().copyToByteArray(), QByteArray("\x00\x01\x00\x01\x02\x03\x04\x05", 8));
}

// Only a source that is too large causes a warning. A smaller one is fine and leaves the end of
// the target as it was.
void TestMem::setPartialFrom_data()
{
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("larger source") << 100 << QStringList {"Mem::Section::setPartialFrom - truncating 100 to fit 60"};
    QTest::newRow("smaller source") << 40 << QStringList();
    QTest::newRow("same size") << 60 << QStringList();
}

void TestMem::setPartialFrom()
{
    QFETCH(int, sourceSize);
    QFETCH(QStringList, warnings);

    const BlockRef source = countingBlock(sourceSize);
    const BlockRef target = BlockRef::allocate(60);
    target.section().fillWithChar('-');

    MessageCapture capture;
    target.section().setPartialFrom(source.constSection());
    QCOMPARE(capture.warnings(), warnings);

    // For a source of 40 bytes, 40 are compared with it and the other 20 must still be dashes. For
    // 100 bytes, 60 are compared and nothing is left over.
    const int copied = qMin(sourceSize, 60);
    const QByteArray result = target.constSection().copyToByteArray();
    QCOMPARE(result.left(copied), source.constSection().copyToByteArray().left(copied));
    QCOMPARE(result.mid(copied), QByteArray(60 - copied, '-'));
}

void TestMem::writer()
{
    const BlockRef target = BlockRef::allocate(10);
    target.section().fillWithChar('-');
    const BlockRef four = BlockRef::allocate(4);
    four.section().fillWithChar('a');

    MessageCapture capture;
    Writer writer(target.section());
    // Each piece goes where the last one ended: bytes 0 to 3, then 4 to 7.
    writer << four.constSection() << four.constSection();
    QCOMPARE(writer.written(), 8);
    QCOMPARE(writer.writtenPart().size(), 8);
    QCOMPARE(capture.all(), QStringList());

    // The last piece does not fit: nothing copied, but the count still grows.
    writer << four.constSection();
    QCOMPARE(writer.written(), 12);
    // The piece needs bytes 8 to 11 of 10, so its place is clipped to two bytes, and setFrom then
    // refuses to put four bytes into two. Both warnings come from that one step.
    QCOMPARE(capture.warnings(), (QStringList {endAdjusted(10), "Mem::Section::setFrom - sizes don't match 2 4"}));
    capture.clear();
    // The count of 12 is past the end, so the part is clipped to the 10 bytes that exist and warns
    // again. Comparing written() with the target's size tells whether everything fitted.
    QCOMPARE(writer.writtenPart().size(), 10);
    QCOMPARE(capture.warnings(), QStringList {endAdjusted(10)});
    QCOMPARE(target.constSection().copyToByteArray(), QByteArray("aaaaaaaa--"));
}

void TestMem::allocateAndCopy()
{
    const BlockRef source = countingBlock(10);
    const BlockRef copy = BlockRef::allocateAndCopy(source.constSection().subsection(3, 4));
    QCOMPARE(copy->size(), 4);
    // The addresses must differ, or this would be another view and not a copy.
    QVERIFY(copy.constSection().constStartPtr() != source.constSection().subsection(3, 4).constStartPtr());
    QCOMPARE(copy.constSection().copyToByteArray(), QByteArray("\x03\x04\x05\x06", 4));

    // From a section whose block is gone: the right size, but zeros rather than stale bytes.
    BlockRef doomed = countingBlock(3);
    const ConstSection gone = doomed.constSection();
    doomed = BlockRef();
    MessageCapture capture;
    const BlockRef fromGone = BlockRef::allocateAndCopy(gone);
    // Three bytes are allocated because a dead section keeps its size; the zeros show that the new
    // memory is cleared when there is nothing to copy.
    QCOMPARE(fromGone.constSection().copyToByteArray(), QByteArray(3, '\0'));
}

void TestMem::byteArrays()
{
    const BlockRef ref = countingBlock(8);
    const ConstSection section = ref.constSection().subsection(2, 4);
    const QByteArray copy = section.copyToByteArray();
    const QByteArray referring = section.referringByteArray();
    QCOMPARE(copy, QByteArray("\x02\x03\x04\x05", 4));
    QCOMPARE(referring, copy);
    // The referring array points into the block, so it is valid only while the block lives. The
    // copy has memory of its own.
    QCOMPARE(static_cast<const void *>(referring.constData()), static_cast<const void *>(section.constCharPtr()));
    QVERIFY(copy.constData() != section.constCharPtr());

    // Tells the two apart: the referring array now reads zeros, while the copy keeps 2 to 5.
    ref.section().fillWithZeros();
    QCOMPARE(referring, QByteArray(4, '\0'));
    QCOMPARE(copy, QByteArray("\x02\x03\x04\x05", 4));

    // An empty live section is an empty, not a null, byte array.
    QVERIFY(!ref.constSection().left(0).copyToByteArray().isNull());
}

// Up to 39 bytes are shown in full. From 40 on, only the first and last 20 appear with dots
// between them, even at exactly 40, where nothing is left out.
void TestMem::debugString_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("data");

    // Gives the hex digits of the bytes from the first number up to, but not including, the
    // second.
    const auto hex = [](int from, int to) {
        QByteArray bytes;
        for (int i = from; i < to; ++i)
            bytes.append(char(i));
        return QString::fromLatin1(bytes.toHex());
    };
    QTest::newRow("empty") << 0 << QString();
    QTest::newRow("3 bytes") << 3 << QStringLiteral("000102");
    QTest::newRow("39 bytes") << 39 << hex(0, 39);
    QTest::newRow("40 bytes") << 40 << hex(0, 20) + "..." + hex(20, 40);
    QTest::newRow("100 bytes") << 100 << hex(0, 20) + "..." + hex(80, 100);
}

void TestMem::debugString()
{
    QFETCH(int, size);
    QFETCH(QString, data);

    const BlockRef ref = countingBlock(size);
    const QByteArray bytes = ref.constSection().copyToByteArray();
    // The checksum covers all bytes, also those that the dots stand for, so two long sections that
    // differ only in the middle can still be told apart.
    QCOMPARE(ref.constSection().debugString(),
        QStringLiteral("size %1 checksum %2 data %3")
            .arg(size)
            .arg(qChecksum(bytes.constData(), uint(bytes.size())))
            .arg(data));
    // Two digits for each of the 39 bytes make 78, the longest text without dots.
    if (size == 39)
        QCOMPARE(data.size(), 78);
}

void TestMem::debugDumpToFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dump.bin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Ten bytes, more than the dump will write, so the test can see whether the file is
        // emptied first.
        file.write("0123456789");
    }
    const BlockRef ref = countingBlock(4);
    QVERIFY(ref.constSection().debugDumpToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Written from the beginning; the longer tail stays.
    QCOMPARE(file.readAll(), QByteArray("\x00\x01\x02\x03", 4) + "456789");

    QVERIFY(!ref.constSection().debugDumpToFile(dir.filePath(QStringLiteral("no/such/folder/dump.bin"))));

    BlockRef doomed = countingBlock(4);
    const ConstSection gone = doomed.constSection();
    doomed = BlockRef();
    MessageCapture capture;
    // Refused before the file is opened, so a failed dump leaves no empty file behind.
    QVERIFY(!gone.debugDumpToFile(dir.filePath(QStringLiteral("gone.bin"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.bin"))));
    QCOMPARE(capture.warnings(), QStringList {"Mem::SectionBase: attempt to read deleted memory"});
}

void TestMem::basicAllocatorCounts()
{
    BasicAllocator allocator;
    QCOMPARE(allocator.name(), QStringLiteral("basic"));
    MessageCapture capture;
    // The allocator is used directly, without a block, so the counts depend on nothing but these
    // calls.
    const Allocation a = allocator.allocate(1024);
    const Allocation b = allocator.allocate(512);
    QVERIFY(a.pointer);
    QCOMPARE(a.size, 1024);
    QCOMPARE(a.reserved, 0);
    // 1024 + 512 bytes in two live allocations.
    QCOMPARE(allocator.allocated(), qint64(1536));
    QCOMPARE(allocator.liveCount(), 2);
    QCOMPARE(capture.all(), QStringList()); // logging is off until enabled

    allocator.enableLogging(true);
    allocator.deallocate(b);
    // The line is logged after the count is updated: one allocation with 1024 bytes is left,
    // printed as 1.00 KB.
    QCOMPARE(capture.debugs(), QStringList {"basic 1 1.00 KB"});
    allocator.deallocate(a);
    QCOMPARE(allocator.allocated(), qint64(0));
    QCOMPARE(allocator.liveCount(), 0);
    QCOMPARE(capture.debugs().last(), QStringLiteral("basic 0 0.00 B"));
}

void TestMem::installedAllocator()
{
    // Both allocators are declared outside the inner scope, so they outlive the guard and the
    // references that free through them.
    CountingAllocator first(QStringLiteral("first"));
    CountingAllocator second(QStringLiteral("second"));

    MessageCapture capture;
    {
        AllocatorGuard guard(&first);
        // Nothing was installed before, so there is no line about replacing.
        QCOMPARE(capture.debugs(), QStringList {"Allocator: new allocator: \"first\""});
        BlockRef ref = BlockRef::allocate(8);
        QCOMPARE(first.allocations, 1);

        // Freed through the allocator that made it, whatever is installed by then.
        Block::setAllocator(&second);
        QCOMPARE(capture.debugs().mid(1),
            (QStringList {"Allocator: replacing: \"first\"", "Allocator: new allocator: \"second\""}));
        BlockRef later = BlockRef::allocate(4);
        QCOMPARE(second.allocations, 1);
        // The second allocator is installed now, but the block came from the first and has to go
        // back there, with its mark of 7. Giving it to the wrong allocator would free memory that
        // allocator never handed out.
        ref = BlockRef();
        QCOMPARE(first.deallocations, 1);
        QCOMPARE(first.lastReserved, 7);
        QCOMPARE(second.deallocations, 0);

        // A block made before any allocator was installed is not handed to the installed one.
        Block::setAllocator(nullptr);
        // Made while none is installed. When it is freed below, the second allocator's count must
        // not include it; the single deallocation there is for the block called later.
        BlockRef basic = BlockRef::allocate(16);
        Block::setAllocator(&second);
        basic = BlockRef();
        later = BlockRef();
        QCOMPARE(second.deallocations, 1);
        QCOMPARE(first.deallocations, 1);

        // Unowned blocks free nothing.
        char bytes[4] = {};
        // The reference is dropped at once, and since the block does not own its bytes, no
        // allocator hears of it.
        BlockRef::unowned(bytes, 4);
        QCOMPARE(second.deallocations, 1);
    }
    // Leaving the scope ran the guard, which replaced the second allocator with none.
    QCOMPARE(capture.debugs().last(), QStringLiteral("Allocator: replacing: \"second\""));
    QCOMPARE(Block::allocator(), static_cast<Allocator *>(nullptr));
}

// Blocks are made and freed on many threads at once; not one count may get lost.
void TestMem::basicAllocatorCountsAcrossThreads()
{
    // Declared first and so destroyed last, after the blocks in held and after the guard has taken
    // it out of use.
    BasicAllocator allocator;
    AllocatorGuard guard(&allocator);
    const int threadCount = 8;
    const int perThread = 20000;
    // One vector for each thread, so adding to it needs no lock and only the allocator's counters
    // are shared.
    std::vector<std::vector<BlockRef>> held(threadCount);
    // Starts all the threads and waits for them, so the phase that frees cannot overlap the one
    // that allocates.
    const auto run = [&](const std::function<void(int)> &work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back(work, t);
        for (std::thread &thread : threads)
            thread.join();
    };

    // Sizes run from 1 to 64 and start over, so a lost update shows in the byte total as well as
    // in the number of blocks.
    run([&](int t) {
        for (int i = 0; i < perThread; ++i)
            held[t].push_back(BlockRef::allocate(1 + i % 64));
    });
    qint64 bytes = 0;
    for (int i = 0; i < perThread; ++i)
        bytes += 1 + i % 64;
    // 8 threads with 20000 blocks each leave 160000 alive. The sizes add up to 649488 bytes for
    // each thread and 5195904 in all.
    QCOMPARE(allocator.liveCount(), threadCount * perThread);
    QCOMPARE(allocator.allocated(), threadCount * bytes);

    // Freed on other threads than the ones that made them.
    run([&](int t) { held[(t + 1) % threadCount].clear(); });
    // Each thread cleared its neighbour's vector, with thread 7 taking vector 0, so no vector was
    // touched by two threads. Both counters must be back at exactly zero.
    QCOMPARE(allocator.liveCount(), 0);
    QCOMPARE(allocator.allocated(), qint64(0));
}

// Supplies main with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestMem)
#include "tst_mem.moc"
