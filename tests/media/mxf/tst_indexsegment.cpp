/*
 * Builds index table segments in memory and checks the values that IndexTableSegment reads back
 * from them. The small helpers encode delta entries and index entries as bytes, segmentValue()
 * joins them into one set, and SegmentFile wraps that set in a key-length-value packet and parses
 * it. Expected index entries are written as strings in the form made by text(), so one comparison
 * covers the offsets, flags and slices together. The data-driven tests cover slice counts, tables
 * that list frames twice, and lookups outside the list.
 */
#include "media/mxf/File.h"
#include "media/mxf/IndexTableSegment.h"
#include "media/mxf/KeyValue.h"

#include "MessageCapture.h"
#include "MxfTestSupport.h"

#include <QtTest>

using Mxf::IndexEntry;
using Mxf::IndexTableSegment;
using Mxf::Key;
using namespace MxfTest;

namespace {

// Gives 6 bytes: one for the table index, one for the slice and four for the delta. The malformed
// array test relies on this size.
QByteArray deltaEntry(qint8 posTableIndex, quint8 slice, quint32 delta)
{
    return QByteArray(1, char(posTableIndex)) + QByteArray(1, char(slice)) + be32(delta);
}

// An index entry with the given slice offsets (each 4 bytes).
QByteArray indexEntry(qint8 temporal, qint8 keyFrame, quint8 flags, quint64 offset, const QList<quint32> &slices = {})
{
    QByteArray bytes;
    bytes.append(char(temporal)).append(char(keyFrame)).append(char(flags));
    bytes += be64(offset);
    for (quint32 slice : slices)
        bytes += be32(slice);
    return bytes;
}

// A segment set of the given entries, each array given as its elements.
QByteArray segmentValue(
    quint64 duration, const QList<QByteArray> &deltas, const QList<QByteArray> &entries, quint32 editUnitByteCount = 0)
{
    // fields() expects these fixed numbers, so a change here must be repeated there.
    QByteArray value = entry(0x3C0A, QByteArray(16, 'i')) + entry(0x3F0B, be32(30000) + be32(1001))
        + entry(0x3F0C, be64(120)) + entry(0x3F0D, be64(duration)) + entry(0x3F06, be32(2)) + entry(0x3F07, be32(1));
    if (editUnitByteCount)
        value += entry(0x3F05, be32(editUnitByteCount));
    if (!deltas.isEmpty())
        value += entry(0x3F09, array(deltas.size(), deltas.constFirst().size(), deltas.join()));
    if (!entries.isEmpty())
        value += entry(0x3F0A, array(entries.size(), entries.constFirst().size(), entries.join()));
    return value;
}

struct SegmentFile
{
    // Members are initialised in declaration order, and segment is read from mxf.file, so mxf must
    // stay declared first.
    explicit SegmentFile(const QByteArray &value)
        : mxf(klv(Key::indexTableSegment().toByteArray(), value, 4))
        , segment(mxf.file.firstKeyValue().valueAsLocalSet())
    {
    }
    MemoryFile mxf;
    IndexTableSegment segment;
};

// Numbers come out in decimal, so flags 0x22 show as 34. A default entry gives "0/0/0/0".
QString text(const IndexEntry &e)
{
    QString t = QStringLiteral("%1/%2/%3/%4")
                    .arg(e.temporalOffset())
                    .arg(e.keyFrameOffset())
                    .arg(e.flags())
                    .arg(e.streamOffset());
    // sliceOffset() is called with numbers from 1 up to and including the list size, not from 0.
    for (int slice = 1; slice <= e.sliceOffsets().size(); ++slice)
        t += QStringLiteral("+%1").arg(e.sliceOffset(slice));
    return t;
}

// Entries of a segment of duration d that lists frame f at 2f and 2f + 1 with equal offsets.
QList<QByteArray> doubled(int frames)
{
    QList<QByteArray> entries;
    for (int f = 0; f < frames; ++f) {
        // Both frame offsets are stored doubled, as they count entries rather than frames. Frame 1
        // is stored as 2/-2 and is expected back as 1/-1 when the segment counts as doubled, but
        // as 2/-2 when it does not.
        entries << indexEntry(qint8(2 * (f % 2)), qint8(-2 * f), 0x22, 1000 * f);
        entries << indexEntry(qint8(2 * (f % 2)), qint8(-2 * f), 0x22, 1000 * f);
    }
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class TestMxfIndexSegment : public QObject
{
    Q_OBJECT

private slots:
    void fields();
    void absentItemsLeaveTheirDefaults();
    void sliceCount_data();
    void sliceCount();
    void doubledEntries_data();
    void doubledEntries();
    void entryForFrameOutsideTheEntries_data();
    void entryForFrameOutsideTheEntries();
    void malformedArraysGiveEmptyLists();
};

void TestMxfIndexSegment::fields()
{
    SegmentFile file(segmentValue(3, {deltaEntry(0, 0, 0), deltaEntry(-1, 0, 512)},
        {indexEntry(0, 0, 0xC0, 0), indexEntry(1, -1, 0x22, 4096), indexEntry(-1, -2, 0x33, 9000)}));
    const IndexTableSegment &s = file.segment;
    QCOMPARE(s.editRateNumerator(), 30000);
    QCOMPARE(s.editRateDenominator(), 1001);
    QCOMPARE(s.indexStartPosition(), 120LL);
    QCOMPARE(s.indexDuration(), 3LL);
    QCOMPARE(s.editUnitByteCount(), 0LL);
    QCOMPARE(s.indexSid(), 2);
    QCOMPARE(s.bodySid(), 1);
    QCOMPARE(s.deltaEntries().size(), 2);
    QCOMPARE(s.deltaEntries().at(1).elementDelta(), 512);
    QCOMPARE(s.deltaEntries().at(1).posTableIndex(), -1);
    QCOMPARE(s.sliceCount(), 1);
    QCOMPARE(s.entries().size(), 3);
    // The frame number counts from the segment's first entry: frame 1 finds the second entry
    // although the start position is 120.
    QCOMPARE(text(s.entryForFrame(1, 3)), QStringLiteral("1/-1/34/4096"));
    QCOMPARE(text(s.entryForFrame(2, 3)), QStringLiteral("-1/-2/51/9000"));
    QVERIFY(s.localSet().parser() == &file.mxf.parser());

    SegmentFile cbr(segmentValue(100, {deltaEntry(0, 0, 0)}, {}, 197632));
    QCOMPARE(cbr.segment.editUnitByteCount(), 197632);
    QVERIFY(cbr.segment.entries().isEmpty());
}

void TestMxfIndexSegment::absentItemsLeaveTheirDefaults()
{
    SegmentFile file(entry(0x3C0A, QByteArray(16, 'i')));
    const IndexTableSegment &s = file.segment;
    QCOMPARE(s.editRateNumerator(), 0);
    QCOMPARE(s.editRateDenominator(), 0);
    QCOMPARE(s.indexStartPosition(), 0LL);
    QCOMPARE(s.indexDuration(), 0LL);
    QCOMPARE(s.indexSid(), 0);
    QCOMPARE(s.bodySid(), 0);
    // With no delta entries the count is still 1, not 0.
    QCOMPARE(s.sliceCount(), 1);
    QVERIFY(s.entries().isEmpty());
    QCOMPARE(text(s.entryForFrame(0, 10)), QStringLiteral("0/0/0/0"));
    const IndexTableSegment empty {Mxf::LocalSet()};
    QCOMPARE(empty.indexDuration(), 0LL);
}

void TestMxfIndexSegment::sliceCount_data()
{
    QTest::addColumn<QList<QByteArray>>("deltas");
    QTest::addColumn<int>("sliceCount");
    QTest::addColumn<QString>("entry");
    QTest::newRow("no delta entries") << QList<QByteArray>() << 1 << "0/0/128/64";
    QTest::newRow("slices 0 and 0") << QList<QByteArray> {deltaEntry(0, 0, 0), deltaEntry(0, 0, 9)} << 1
                                    << "0/0/128/64";
    QTest::newRow("slices 0, 0 and 2") << QList<QByteArray> {deltaEntry(0, 0, 0), deltaEntry(0, 0, 9),
        deltaEntry(0, 2, 4)} << 3 << "0/0/128/64+10+20";
    // The count is the highest slice plus one, here 256, which no longer fits in 8 bits. Entries
    // would then need 11 + 255 * 4 = 1031 bytes, so the 19-byte entry is refused and the list
    // stays empty.
    QTest::newRow("slice 255") << QList<QByteArray> {deltaEntry(0, 255, 0)} << 256 << "";
}

void TestMxfIndexSegment::sliceCount()
{
    QFETCH(QList<QByteArray>, deltas);
    QFETCH(int, sliceCount);
    QFETCH(QString, entry);
    // Each entry holds two slice offsets, whatever the segment needs.
    SegmentFile file(segmentValue(1, deltas, {indexEntry(0, 0, 0x80, 64, {10, 20})}));
    QCOMPARE(file.segment.sliceCount(), sliceCount);
    QCOMPARE(file.segment.entries().isEmpty() ? QString() : text(file.segment.entries().constFirst()), entry);
}

void TestMxfIndexSegment::doubledEntries_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<bool>("doubled");
    QTest::addColumn<QStringList>("frames");
    QList<QByteArray> single;
    for (int f = 0; f < 3; ++f)
        single << indexEntry(qint8(f), qint8(-f), 0x22, 1000 * f);
    QTest::newRow("one entry per frame") << 3 << single << 3 << false
                                         << QStringList {"0/0/34/0", "1/-1/34/1000", "2/-2/34/2000"};
    // Duration 2F for F frames, 2F entries: every frame counted twice.
    QTest::newRow("duration 2F, 2F entries")
        << 6 << doubled(3) << 3 << true << QStringList {"0/0/34/0", "1/-1/34/1000", "0/-2/34/2000"};
    QTest::newRow("duration 2F, 2F + 1 entries") << 6 << doubled(3) + QList<QByteArray> {indexEntry(0, 0, 0, 0)} << 3
                                                 << true << QStringList {"0/0/34/0", "1/-1/34/1000", "0/-2/34/2000"};
    // With five entries the table is read one entry per frame, so frame 2 gets entry 2, which is
    // the first copy of frame 1, with its offsets not halved.
    QTest::newRow("duration 2F, fewer than 2F entries")
        << 6 << doubled(3).mid(0, 5) << 3 << false << QStringList {"0/0/34/0", "0/0/34/0", "2/-2/34/1000"};
    // Duration D, 2D entries, pairs at both ends.
    QTest::newRow("duration D, every frame twice")
        << 3 << doubled(3) << 10 << true << QStringList {"0/0/34/0", "1/-1/34/1000", "0/-2/34/2000"};
    QList<QByteArray> firstPairOnly = doubled(3);
    // Entry 5 now differs from entry 4, so the last pair no longer matches. A shared first pair
    // alone must not make the segment count as doubled.
    firstPairOnly[5] = indexEntry(2, -4, 0x22, 2500);
    QTest::newRow("duration D, only the first pair shared")
        << 3 << firstPairOnly << 10 << false << QStringList {"0/0/34/0", "0/0/34/0", "2/-2/34/1000"};
    QTest::newRow("duration 0") << 0 << doubled(3) << 3 << false
                                << QStringList {"0/0/34/0", "0/0/34/0", "2/-2/34/1000"};
    QTest::newRow("one entry") << 1 << doubled(1).mid(0, 1) << 1 << false << QStringList {"0/0/34/0", "", ""};
}

void TestMxfIndexSegment::doubledEntries()
{
    QFETCH(int, duration);
    QFETCH(QList<QByteArray>, entries);
    QFETCH(int, frameCount);
    QFETCH(bool, doubled);
    QFETCH(QStringList, frames);
    SegmentFile file(segmentValue(quint64(duration), {}, entries));
    QCOMPARE(file.segment.hasDoubledEntries(frameCount), doubled);
    QStringList found;
    for (int f = 0; f < frames.size(); ++f) {
        const IndexEntry e = file.segment.entryForFrame(f, frameCount);
        // A default entry after frame 0 is recorded as an empty string, as for frames 1 and 2 of
        // the "one entry" row.
        found << (e.streamOffset() == 0 && e.flags() == 0 && f > 0 ? QString() : text(e));
    }
    QCOMPARE(found, frames);
}

// A frame the segment does not list gets the default entry, never a read past the list.
void TestMxfIndexSegment::entryForFrameOutsideTheEntries_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("frameCount");
    QTest::newRow("past the entries") << 3 << 3 << 3;
    QTest::newRow("far past the entries") << 3 << 1000000 << 3;
    QTest::newRow("negative") << 3 << -1 << 3;
    QTest::newRow("doubled, past the entries") << 6 << 3 << 3;
    // Twice this frame is 4000000000, above the int maximum of 2147483647, so the doubled index
    // must not be computed in int.
    QTest::newRow("doubled, 2f beyond int") << 6 << 2000000000 << 3;
}

void TestMxfIndexSegment::entryForFrameOutsideTheEntries()
{
    QFETCH(int, duration);
    QFETCH(int, frame);
    QFETCH(int, frameCount);
    // Duration 6 with six entries for 3 frames takes the doubled path; duration 3 with three
    // entries takes the plain one.
    SegmentFile file(segmentValue(quint64(duration), {}, duration == 6 ? doubled(3) : doubled(3).mid(0, 3)));
    const IndexEntry e = file.segment.entryForFrame(frame, frameCount);
    QCOMPARE(text(e), QStringLiteral("0/0/0/0"));
    QVERIFY(e.sliceOffsets().isEmpty());
}

void TestMxfIndexSegment::malformedArraysGiveEmptyLists()
{
    // The delta array claims 5 entries of 6 bytes, 30 in all, but holds only 6 bytes. Its slice 3
    // must not count: a slice count of 4 would require 23-byte index entries, and the two 11-byte
    // ones would be lost.
    QByteArray value = entry(0x3F0D, be64(2)) + entry(0x3F09, array(5, 6, deltaEntry(0, 3, 0)))
        + entry(0x3F0A, array(2, 11, indexEntry(0, 0, 0, 0) + indexEntry(0, 0, 0, 1)));
    // The capture starts before the segment is built, so it sees warnings from construction as
    // well as from the accessors.
    MessageCapture capture;
    SegmentFile file(value);
    QVERIFY(file.segment.deltaEntries().isEmpty());
    QCOMPARE(file.segment.sliceCount(), 1);
    QCOMPARE(file.segment.entries().size(), 2);
    // The whole list is compared, so the warning must appear exactly once although both
    // deltaEntries() and sliceCount() were called.
    QCOMPARE(capture.warnings(), QStringList {"parseDeltaEntryArray: bad entry count/size 5 6 6"});
}

QTEST_GUILESS_MAIN(TestMxfIndexSegment)
#include "tst_indexsegment.moc"
