// The timecode cells of the sequence tables: each text reads as the rate form of the timecode
// reads it, whether its rate is the one of the row before or another.
#include "database/projects/SequenceCells.h"

#include <QtTest>

// Feeds timecode cells, as a query would return them, to SQL::SequenceCells::timecodeFrom() and
// expects the timecode that Media::Timecode::fromString() parses from the same text. The rows run
// in the order they are added and within one process, so a rate remembered from an earlier cell
// would show up as a wrong result in a later one.
class TestSequenceCells : public QObject
{
    Q_OBJECT

private slots:
    void timecodeAsTheRateFormReadsIt_data()
    {
        QTest::addColumn<QVariant>("cell");
        const auto row = [](const char *name, const QVariant &cell) { QTest::newRow(name) << cell; };
        // Keep the order: 25/1 comes twice running, then two other rates, then 25/1 again, which
        // covers both a repeated and a changed rate.
        row("PAL", QStringLiteral("10:00:00:00:25/1"));
        row("PAL again", QStringLiteral("10:00:01:24:25/1"));
        row("drop frame", QStringLiteral("01:02:03:04:30000/1001"));
        row("not drop marked", QStringLiteral("01:02:03:04:30000/1001nd"));
        row("PAL after another", QStringLiteral("00:00:00:01:25/1"));
        row("a field past its range", QStringLiteral("00:00:00:99:25/1"));
        row("spaced fields", QStringLiteral(" 1: 2: 3: 4:25/1"));
        row("a long field", QStringLiteral("1234567890:00:00:00:25/1"));
        row("no rate", QStringLiteral("01:02:03:04"));
        row("one colon more", QStringLiteral("01:02:03:04:25/1:7"));
        row("empty rate", QStringLiteral("01:02:03:04:"));
        row("bad rate", QStringLiteral("01:02:03:04:fast"));
        row("bad rate again", QStringLiteral("01:02:03:05:fast"));
        row("missing", QString::fromLatin1(Media::Timecode::missingTextWithRate));
        row("empty", QString());
        row("null", QVariant());
        row("bytes", QByteArray("10:00:00:00:24000/1001"));
    }
    void timecodeAsTheRateFormReadsIt()
    {
        QFETCH(QVariant, cell);
        const QString text = Database::Util::toString(cell);
        // Null and empty cells are not parsed; they must read as a default timecode.
        const Media::Timecode expected = cell.isNull() || text.isEmpty()
            ? Media::Timecode()
            : Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate());
        const Media::Timecode read = SQL::SequenceCells::timecodeFrom(cell);
        // QCOMPARE prints both values on a mismatch, which the closing QVERIFY on equality cannot.
        QCOMPARE(read.isValid(), expected.isValid());
        QCOMPARE(read.toString(Media::Timecode::FormatWithRate), expected.toString(Media::Timecode::FormatWithRate));
        QCOMPARE(read.frameRate().toRationalString(), expected.frameRate().toRationalString());
        QVERIFY(read == expected);
    }
};

QTEST_GUILESS_MAIN(TestSequenceCells)
#include "tst_sequence_cells.moc"
