/*
 * Checks how the logging model maps a log entry's in and out timecodes onto the clips of its
 * capture. The helpers turn short texts into clips, sequences and entries, and a list of spans
 * back into one text, so that a table row can state its input and its expected result as strings.
 * A test fills the sequences and, where needed, the entries of its own LoggingModelPrivate and
 * then asks it directly; no model is shared between tests. The cases cover splitting an entry over
 * clips, row state, finding the clip or sequence of an entry, and the period a capture spans.
 */
#include "model/logging/LoggingModelPrivate.h"

#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"

#include "LogFixtures.h"

#include <QtTest>

using Logging::LoggingModelPrivate;
using Logging::LogListEntry;
using Media::Timecode;
using Qorm::ClipPtr;
using Qorm::Sequence;
using Qorm::SequencePtr;

namespace {

using LogFixtures::rate25;
using LogFixtures::tc;

// Asset and file ids are derived from the clip id, so clips made with different ids share neither:
// clip 2 gets asset 1002 and file 2002.
ClipPtr makeClip(int clipID, int captureID, const Timecode &start, const Timecode &end, bool online)
{
    Qorm::ClipData record;
    record.setClipID(clipID);
    record.assetData().setAssetID(1000 + clipID);
    record.metaData().setClipName(QStringLiteral("Clip %1").arg(clipID));
    record.capture().setCaptureID(captureID);
    Qorm::FileData file;
    file.setFileID(2000 + clipID);
    Qorm::FileLocationData location(file);
    // What makes a clip online here is a location in the media space; without one the file is
    // still known by its id but the row status loses its online bit.
    if (online)
        location.addMediaSpaceLocation(Qorm::LocationData());
    Qorm::VideoEssenceData video;
    video.setFileLocationData(location);
    video.setFrameRate(rate25);
    video.setTimecodeStart(start);
    video.setTimecodeEnd(end);
    record.setVideoEssence({video});
    return ClipPtr(new Qorm::Clip(record, false));
}

// "10:00:00:00-10:02:00:00 10:02:00:01-10:10:00:00" -> the clips of capture 7, the first offline when asked.
SequencePtr capture(const QString &clips, bool online = true)
{
    QList<ClipPtr> list;
    int id = 1;
    // Clips are numbered from 1 in the order they are written, and those numbers are what the
    // expected texts of the tables refer to.
    for (const QString &span : clips.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList ends = span.split(QLatin1Char('-'));
        list << makeClip(id++, 7, tc(ends.at(0).toLatin1().constData()), tc(ends.at(1).toLatin1().constData()), online);
    }
    return SequencePtr(new Sequence(list, Sequence::SEQUENCE_CAPTURE));
}

// A null pointer leaves that point as the null timecode, which stands for a point not logged yet.
// The entry is allocated for the caller, so the tests that don't put it into a model hold it in a
// unique_ptr.
LogListEntry *entry(const char *in, const char *out, int captureID = 7)
{
    return new LogListEntry(QList<int> {captureID}, QImage(), QStringLiteral("Entry"), in ? tc(in) : Timecode(),
        out ? tc(out) : Timecode(), QString(), 0);
}

// One "clip:start-end" per span, joined by blanks: "1:10:00:10:00-10:01:00:00" is clip 1 from
// 10:00:10:00 to 10:01:00:00. No spans give an empty text.
QString spansText(const ClipSpanList &spans)
{
    QStringList parts;
    for (const ClipSpan &span : spans) {
        parts << QStringLiteral("%1:%2-%3")
                     .arg(span.clip->clipID())
                     .arg(span.start.toString(Timecode::FormatColon), span.end.toString(Timecode::FormatColon));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestClipSpans : public QObject
{
    Q_OBJECT

private slots:
    void decompose_data()
    {
        QTest::addColumn<QString>("clips");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("expected");

        // The clips adjoin without sharing a frame: clip end timecodes are inclusive, so the
        // second starts one frame after 10:02:00:00.
        const QString twoClips = QStringLiteral("10:00:00:00-10:02:00:00 10:02:00:01-10:10:00:00");
        QTest::newRow("one clip") << twoClips << "10:00:10:00"
                                  << "10:01:00:00"
                                  << "1:10:00:10:00-10:01:00:00";
        QTest::newRow("over two clips") << QStringLiteral("09:58:00:00-10:02:00:00 10:02:00:01-10:10:00:00")
                                        << "10:00:00:00"
                                        << "10:05:00:00"
                                        << "1:10:00:00:00-10:02:00:00 2:10:02:00:01-10:05:00:00";
        // The frame after the first clip, 10:02:00:01, lies in no clip, so the walk ends there,
        // although the out point falls inside the second clip.
        QTest::newRow("gap drops the rest")
            << QStringLiteral("09:58:00:00-10:02:00:00 10:03:00:00-10:10:00:00") << "10:00:00:00"
            << "10:05:00:00"
            << "1:10:00:00:00-10:02:00:00";
        // The in point decides whether there are spans at all: the out point is in the first clip,
        // yet nothing is returned.
        QTest::newRow("starts in no clip") << twoClips << "09:00:00:00"
                                           << "10:01:00:00"
                                           << "";
        QTest::newRow("no in point") << twoClips << ""
                                     << "10:01:00:00"
                                     << "";
        QTest::newRow("no out point") << twoClips << "10:00:10:00"
                                      << ""
                                      << "";
        // At 25 fps 23:59:59:24 is the last frame of the day and 00:00:00:00 follows it directly,
        // so the clips adjoin although the out point is numerically smaller than the in point.
        QTest::newRow("across midnight") << QStringLiteral("23:58:00:00-23:59:59:24 00:00:00:00-00:10:00:00")
                                         << "23:59:00:00"
                                         << "00:01:00:00"
                                         << "1:23:59:00:00-23:59:59:24 2:00:00:00:00-00:01:00:00";
    }

    void decompose()
    {
        QFETCH(QString, clips);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(QString, expected);

        LoggingModelPrivate model;
        model.sequences << capture(clips);
        // The byte arrays own the characters that entry() reads through plain pointers, so they
        // must outlive that call.
        const QByteArray inText = in.toLatin1();
        const QByteArray outText = out.toLatin1();
        const std::unique_ptr<LogListEntry> logged(
            entry(in.isEmpty() ? nullptr : inText.constData(), out.isEmpty() ? nullptr : outText.constData()));
        QCOMPARE(spansText(model.decomposeEntry(logged.get())), expected);
    }

    void decomposeOtherCapture()
    {
        LoggingModelPrivate model;
        model.sequences << capture(QStringLiteral("10:00:00:00-10:10:00:00"));
        // The times lie inside the clip; the capture, 8 against 7, is what keeps the entry from
        // matching.
        const std::unique_ptr<LogListEntry> logged(entry("10:00:10:00", "10:01:00:00", 8));
        QVERIFY(model.decomposeEntry(logged.get()).isEmpty());
        QVERIFY(model.decomposeEntry(nullptr).isEmpty());
        QVERIFY(!model.clipForEntry(logged.get()));
    }

    void rowStatus_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("loggingSequence");
        QTest::addColumn<int>("expected");
        // Dragging depends on both points being set, not on a clip: the rows in no clip can be
        // dragged, those lacking a point cannot.
        QTest::addColumn<bool>("dragable");

        QTest::newRow("no out point") << "10:00:10:00"
                                      << "" << true << false << 0 << false;
        QTest::newRow("no in point") << ""
                                     << "10:00:10:00" << true << false << 0 << false;
        // The clip's word already holds the online bit: it stays one bit.
        QTest::newRow("online clip") << "10:00:10:00"
                                     << "10:01:00:00" << true << false << 1 << true;
        QTest::newRow("offline clip") << "10:00:10:00"
                                      << "10:01:00:00" << false << false << 0 << true;
        QTest::newRow("in no clip") << "11:00:00:00"
                                    << "11:01:00:00" << true << false << 0 << true;
        QTest::newRow("in no clip, logging") << "11:00:00:00"
                                             << "11:01:00:00" << true << true << 1 << true;
    }

    void rowStatus()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(bool, online);
        QFETCH(bool, loggingSequence);
        QFETCH(int, expected);
        QFETCH(bool, dragable);

        LoggingModelPrivate model;
        model.sequences << capture(QStringLiteral("10:00:00:00-10:10:00:00"), online);
        // The logging sequence is of capture 9, not the entry's 7, so the status of 1 expected in
        // that row does not come from a match of captures.
        if (loggingSequence)
            model.sequences << SequencePtr(new Sequence(QList<int> {9}, Sequence::SEQUENCE_LOGGING));
        const QByteArray inText = in.toLatin1();
        const QByteArray outText = out.toLatin1();
        model.entries << entry(
            in.isEmpty() ? nullptr : inText.constData(), out.isEmpty() ? nullptr : outText.constData());
        QCOMPARE(model.rowStatus(0), expected);
        QCOMPARE(model.rowIsDragable(0), dragable);
        // There is one entry, so row 1 is just past the end and row -1 before the start; both must
        // be answered without reading an entry.
        QCOMPARE(model.rowStatus(1), 0);
        QVERIFY(!model.rowIsDragable(-1));
    }

    void clipForEntry()
    {
        LoggingModelPrivate model;
        model.sequences << capture(QStringLiteral("10:00:00:00-10:02:00:00 10:02:00:01-10:10:00:00"));
        const std::unique_ptr<LogListEntry> second(entry("10:02:00:01", "10:03:00:00"));
        QCOMPARE(model.clipForEntry(second.get())->clipID(), 2);
        // The in point alone picks the clip. 10:02:00:00 is the last frame of clip 1, so that clip
        // is found although the entry runs on into clip 2.
        const std::unique_ptr<LogListEntry> firstEnd(entry("10:02:00:00", "10:03:00:00"));
        QCOMPARE(model.clipForEntry(firstEnd.get())->clipID(), 1);
        QCOMPARE(model.sequenceForEntry(second.get()), model.sequences.first());
        QVERIFY(Logging::timecodeIsInFile(tc("10:02:00:00"), model.clipForEntry(firstEnd.get())));
        QVERIFY(!Logging::timecodeIsInFile(tc("10:02:00:01"), model.clipForEntry(firstEnd.get())));
        QVERIFY(!Logging::timecodeIsInFile(tc("10:02:00:01"), ClipPtr()));
        QVERIFY(Logging::timecodeIsInSequence(tc("10:05:00:00"), model.sequences.first()));
        QVERIFY(!Logging::timecodeIsInSequence(tc("10:05:00:00"), SequencePtr()));
    }

    void sequenceForGangedEntry()
    {
        LoggingModelPrivate model;
        // A sequence may cover several captures at once; an entry belongs to it when its capture
        // is among them, as 5 is and 6 is not.
        model.sequences << SequencePtr(new Sequence(QList<int> {4, 5}, Sequence::SEQUENCE_LOGGING));
        const std::unique_ptr<LogListEntry> logged(entry("10:00:00:00", "10:01:00:00", 5));
        QCOMPARE(model.sequenceForEntry(logged.get()), model.sequences.first());
        const std::unique_ptr<LogListEntry> other(entry("10:00:00:00", "10:01:00:00", 6));
        QVERIFY(!model.sequenceForEntry(other.get()));
    }

    void periodWithoutSequences()
    {
        LoggingModelPrivate model;
        QVERIFY(model.timecodePeriod(7).isNull());
        QVERIFY(model.nullTimecodeWithFrameRate().isNull());
    }

    void periodOfCapture()
    {
        LoggingModelPrivate model;
        model.sequences << capture(QStringLiteral("10:00:00:00-10:02:00:00 10:02:00:01-10:10:00:00"));
        // The period runs from the start of the first clip to the end of the last one, across the
        // join.
        const Media::TimecodePeriod period = model.timecodePeriod(7);
        QCOMPARE(period.start(), tc("10:00:00:00"));
        QCOMPARE(period.end(), tc("10:10:00:00"));
        QVERIFY(model.timecodePeriod(8).isNull());
        // With a sequence to take the rate from, the result is zero at 25 fps rather than the null
        // timecode of an empty model.
        QCOMPARE(model.nullTimecodeWithFrameRate(), tc("00:00:00:00"));
    }

    void periodWhileRecording()
    {
        LoggingModelPrivate model;
        // No end is set, which is how a sequence still being recorded looks.
        SequencePtr recording(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING));
        recording->setTimecodeStart(tc("23:00:00:00"));
        model.sequences << recording;
        const Media::TimecodePeriod period = model.timecodePeriod(7);
        QCOMPARE(period.start(), tc("23:00:00:00"));
        // An open end makes the period a full day: it closes one frame before its own start, so
        // timecodes after midnight are still contained.
        QCOMPARE(period.end(), tc("22:59:59:24"));
        QVERIFY(period.contains(tc("00:30:00:00")));
        // Order is counted from the period's start, not from midnight: 23:30 is 30 minutes in and
        // 00:30 is 90 minutes in, so 23:30 comes first.
        QVERIFY(period.compare(tc("23:30:00:00"), tc("00:30:00:00")));
        QVERIFY(!period.compare(tc("00:30:00:00"), tc("23:30:00:00")));
    }
};

QTEST_GUILESS_MAIN(TestClipSpans)
#include "tst_clipspans.moc"
