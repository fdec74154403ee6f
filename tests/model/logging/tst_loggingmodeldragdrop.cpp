/*
 * Exercises both ends of LoggingModel's drag and drop: what mimeData() puts into a drag, and what
 * dropMimeData() does with a marked range, an entry list or plain files. The tests usually build
 * their model through Fixture, on one capture of two adjoining clips, with a
 * QAbstractItemModelTester watching its signals. A drag is filled in late, since files and encoded
 * pictures come after mimeData() has returned, so tests wait on PendingDragData before they look
 * at the results. Drops are fed either from a real drag or from bytes written by hand, which
 * allows damaged payloads. The file export, modifier keys, preferred NLE and marker defaults are
 * shared by the whole process and are reset after every test.
 */
#include "MemoryLogProvider.h"
#include "NoisyDrawing.h"
#include "model/logging/LogDataProviderInterface.h"
#include "model/logging/LogDragPayloads.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"

#include "dragexport/FakeDragExport.h"
#include "dragexport/PictureEncodes.h"
#include "interchange/nle/NLE.h"
#include "logging/PictureDecodes.h"
#include "model/dragexport/DragKeys.h"
#include "model/dragexport/FormatBound.h"
#include "model/markers/MarkerDefaults.h"
#include "playback/FakePreview.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"

#include "LogFixtures.h"
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <QtTest>

#include <memory>

using Logging::ClipMarkInOut;
using Logging::LogEntryRecord;
using Logging::LoggingModel;
using Logging::LogListEntry;
using Media::Timecode;
using Qorm::ClipPtr;
using Qorm::Sequence;
using Qorm::SequencePtr;

namespace {

using LogFixtures::rate25;
using LogFixtures::tc;

// Colon form, the same notation the fixtures take as input, so a formatted timecode can be put
// straight back into a range string.
QString text(const Timecode &timecode)
{
    return timecode.toString(Timecode::FormatColon);
}

// A clip with one 25 fps video essence covering start to end. The asset and file ids are offset
// from the clip id, 1011 and 2011 for clip 11, so a mix-up between the kinds of id shows in a
// comparison.
ClipPtr makeClip(int clipID, const QString &start, const QString &end)
{
    Qorm::ClipData record;
    record.setClipID(clipID);
    record.assetData().setAssetID(1000 + clipID);
    record.metaData().setClipName(QStringLiteral("Clip %1").arg(clipID));
    // Has to match the capture list {7} that the tests give their entries.
    record.capture().setCaptureID(7);
    Qorm::FileData file;
    file.setFileID(2000 + clipID);
    Qorm::VideoEssenceData video;
    video.setFileLocationData(Qorm::FileLocationData(file));
    video.setFrameRate(rate25);
    video.setTimecodeStart(tc(start));
    video.setTimecodeEnd(tc(end));
    record.setVideoEssence({video});
    return ClipPtr(new Qorm::Clip(record, false));
}

// Capture 7: clip 11 from 10:00 to 10:02, clip 12 right after it until 10:10.
SequencePtr capture()
{
    // Clip 12 starts one frame after the last frame of clip 11, so no frame belongs to both. An
    // entry from 10:01 to 10:05 therefore splits into a part ending at 10:02:00:00 and one
    // starting at 10:02:00:01.
    return SequencePtr(new Sequence(
        QList<ClipPtr> {makeClip(11, "10:00:00:00", "10:02:00:00"), makeClip(12, "10:02:00:01", "10:10:00:00")},
        Sequence::SEQUENCE_CAPTURE));
}

// A flat picture in RGB32. Tests that compare it after a payload round trip convert the result to
// the same format first.
QImage picture(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An 8000 x 8000 PNG of a few dozen bytes: its pixels would take 256 MB.
const QByteArray hugePng
    = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200001f4000001f40080600000006f1adf400"
                          "00000c49444154789c6360a00c000000400001b7347cef0000000049454e44ae426082");

// One line of text for a record list, so that a failed comparison shows every field but the
// picture. Thumbnails are left out and have to be compared separately.
QString recordsText(const QList<LogEntryRecord> &records)
{
    QStringList parts;
    for (const LogEntryRecord &record : records)
        parts << QStringLiteral("%1:%2-%3 '%4' '%5' #%6")
                     .arg(record.clipId)
                     .arg(text(record.start), text(record.end), record.name, record.comment)
                     .arg(record.logEntryId);
    return parts.join(QStringLiteral("; "));
}

// A model on capture 7 with entries given as "in-out#databaseID" (no "#": not stored; an empty
// point: missing). Row n is named "Entry n" with the comment "Note n", counted from 1.
struct Fixture
{
    // Splits each range at "#" and then at "-": "10:00:10:00-" leaves the out point empty, and
    // "-10:01:00:00#4" leaves the in point empty. The provider goes in before the entries, because
    // adding an entry can already call it; dropRangeFlushesAtOnce() counts one "add" from here.
    explicit Fixture(
        const QStringList &ranges = {}, std::shared_ptr<Logging::LogDataProviderInterface> provider = nullptr)
    {
        if (provider)
            model.setLogDataProviderInterface(provider);
        model.setSequences({capture()});
        int n = 0;
        for (const QString &range : ranges) {
            ++n;
            const QStringList stored = range.split(QLatin1Char('#'));
            const QStringList points = stored.first().split(QLatin1Char('-'));
            const LogListEntry given(QList<int> {7}, QImage(), QStringLiteral("Entry %1").arg(n), tc(points.at(0)),
                tc(points.value(1)), QStringLiteral("Note %1").arg(n), 2);
            // The id is set on the entry after it was added, so a row without "#" stays unstored
            // and is dragged with log entry id -1.
            const int id = model.addEntry(given, -1);
            if (stored.size() > 1)
                model.entry(id)->setDatabaseID(stored.at(1).toInt());
        }
        // Attached last, so the tester checks the filled model and then follows the changes made
        // by the test itself.
        tester.reset(new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    // The model's own entry, not a copy: what a test sets through it, such as a sort key or a
    // thumbnail, is what the next drag or drop sees.
    LogListEntry *at(int row) const { return model.entry(model.index(row, 0)); }

    // Every cell of the rows, as a view's selection hands them over.
    QModelIndexList cells(const QList<int> &rows) const
    {
        // Keeps the order of the given rows, which drag() relies on to check that records follow
        // the selection. One row yields an index per column, so mimeData() has to reduce them to
        // one entry per row.
        QModelIndexList indexes;
        for (int row : rows) {
            for (int column = 0; column < model.columnCount(); ++column)
                indexes << model.index(row, column);
        }
        return indexes;
    }

    // Declared before the tester, so it is destroyed after it and the tester never outlives the
    // model it watches.
    LoggingModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Clip id 40 is not in the capture, yet the drops built here are accepted: the range is placed by
// its timecodes, not by that id.
std::unique_ptr<QMimeData> rangeDrop(const QString &in, const QString &out, const QImage &image = QImage())
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(Logging::DragMime::ClipMarkInOut),
        Logging::writeClipMarkInOut(ClipMarkInOut {40, tc(in), tc(out), image}));
    return data;
}

// Wraps the bytes unchanged in a plain QMimeData, so a payload can be cut or forged, and the model
// cannot fall back on the records of a drag of its own.
std::unique_ptr<QMimeData> listDrop(const QByteArray &payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(Logging::DragMime::LogEntryList), payload);
    return data;
}

// Keys by row position, not sorted: a reorder gives entries new keys but leaves the rows where
// they are, so element n belongs to row n before and after the drop.
QList<int> sortKeys(const LoggingModel &model)
{
    QList<int> keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.data(model.index(row, 0), Logging::SortRole).toInt();
    return keys;
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Every such run gets its own init() and cleanup().
class TestLoggingModelDragDrop : public QObject
{
    Q_OBJECT

private:
    // Records the export calls of the running test, including those told to fail, and decides
    // through its failing set which kinds produce no file.
    std::shared_ptr<FakeDragExport> m_fake;

private slots:
    // A new fake for each run keeps recorded calls and failing kinds from reaching the next data
    // row. The defaults are no modifier and Avid; drag() sets both again from its row.
    void init()
    {
        m_fake = FakeDragExport::installNew();
        DragKeys::setOverride(Qt::NoModifier);
        NLE::setPreferredNLE(NLE::AvidNLE);
    }

    // Qt Test also runs this after a failed check, which leaves a test function early. That is why
    // the marker defaults set in dropRange() are reset here and not at the end of that test.
    void cleanup()
    {
        DragExportAccess::install(nullptr);
        m_fake.reset();
        DragKeys::setOverride(std::nullopt);
        NLE::setPreferredNLE(NLE::NoNLE);
        Markers::setDefaultMarkerText(QString());
        Markers::setDefaultMarkerColor(QColor());
    }

    // The comparison covers the order as well as the names, so a reordered list fails too.
    void mimeTypes()
    {
        LoggingModel model;
        QCOMPARE(model.mimeTypes(),
            QStringList({"application/clip.mark.in.out", "application/log.entry.list", "text/uri-list"}));
    }

    // Columns are inputs up to failing and expectations from records on. The capture decides the
    // clip id of each record: 10:00:10:00 lies in clip 11, 10:03:00:00 in clip 12.
    void drag_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("rows");
        // Held as an int in the table and cast back to NLEType in drag().
        QTest::addColumn<int>("nle");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QStringList>("failing");
        // Empty: no payload.
        QTest::addColumn<QString>("records");
        // "clip log"; empty: none.
        QTest::addColumn<QString>("preview");
        // The calls the export received, in order. A call that fails is listed as well, since the
        // fake records it before any file is missed.
        QTest::addColumn<QStringList>("exports");
        // True where mimeData() returns null, so no drag starts at all. This differs from a drag
        // that carries no payload.
        QTest::addColumn<bool>("none");

        const QStringList one {"10:00:10:00-10:01:00:00#5"};
        const QString oneRecord = "11:10:00:10:00-10:01:00:00 'Entry 1' 'Note 1' #5";
        const QString oneLog = "log 11 #5 10:00:10:00 10:01:00:00 'Entry 1' 'Note 1'";
        // The Alt rows below fill in 12 whether or not a row qualifies for the entry payload.
        const QString html = "html rows:%1 name:'' option:1";
        const QStringList noFailure;
        const int avid = NLE::AvidNLE;
        const int finalCut = NLE::FinalCutNLE;

        // The plain case: one record for clip 11, a preview payload naming clip 11 and entry 5,
        // and one log file.
        QTest::newRow("one stored entry") << one << QList<int> {0} << avid << false << noFailure << oneRecord << "11 5"
                                          << QStringList {oneLog} << false;
        // The entry payload is the same as for Avid; just the file differs, one project in place
        // of a log per record.
        QTest::newRow("one stored entry, Final Cut Pro")
            << one << QList<int> {0} << finalCut << false << noFailure << oneRecord << "11 5"
            << QStringList {"project '' folders:0 [clip:11 10:00:10:00 10:01:00:00 'Entry 1' 'Note 1']"} << false;
        // Rows are selected as 1, 0, and both the records and the log files come out in that
        // order, entry 6 before entry 5. Two entries leave no single one to preview, so that
        // payload is absent.
        QTest::newRow("two stored entries")
            << QStringList {"10:00:10:00-10:01:00:00#5", "10:03:00:00-10:04:00:00#6"} << QList<int> {1, 0} << avid
            << false << noFailure
            << "12:10:03:00:00-10:04:00:00 'Entry 2' 'Note 2' #6; 11:10:00:10:00-10:01:00:00 'Entry 1' 'Note 1' #5"
            << QString() << QStringList {"log 12 #6 10:03:00:00 10:04:00:00 'Entry 2' 'Note 2'", oneLog} << false;
        QTest::newRow("two stored entries, Final Cut Pro: one project file")
            << QStringList {"10:00:10:00-10:01:00:00#5", "10:03:00:00-10:04:00:00#6"} << QList<int> {0, 1} << finalCut
            << false << noFailure << oneRecord + "; 12:10:03:00:00-10:04:00:00 'Entry 2' 'Note 2' #6" << QString()
            << QStringList {"project '' folders:0 [clip:11 10:00:10:00 10:01:00:00 'Entry 1' 'Note 1'; "
                            "clip:12 10:03:00:00 10:04:00:00 'Entry 2' 'Note 2']"}
            << false;
        // The entry is cut at the clip boundary, 10:02:00:00 closing the part in clip 11 and
        // 10:02:00:01 opening the one in clip 12. That makes two records and two logs, but both
        // carry entry 6, so there is still a preview, taken from the first part's clip.
        QTest::newRow("an entry over two clips counts once for the preview")
            << QStringList {"10:01:00:00-10:05:00:00#6"} << QList<int> {0} << avid << false << noFailure
            << "11:10:01:00:00-10:02:00:00 'Entry 1' 'Note 1' #6; 12:10:02:00:01-10:05:00:00 'Entry 1' 'Note 1' #6"
            << "11 6"
            << QStringList {"log 11 #6 10:01:00:00 10:02:00:00 'Entry 1' 'Note 1'",
                   "log 12 #6 10:02:00:01 10:05:00:00 'Entry 1' 'Note 1'"}
            << false;
        // The export refuses the log clip of an entry that is not stored: no file.
        QTest::newRow("an unstored entry")
            << QStringList {"10:00:10:00-10:01:00:00"} << QList<int> {0} << avid << false << noFailure
            << "11:10:00:10:00-10:01:00:00 'Entry 1' 'Note 1' #-1" << QString()
            << QStringList {"log 11 #-1 10:00:10:00 10:01:00:00 'Entry 1' 'Note 1'"} << false;
        // The log call is made and recorded but gives no file, so drag() expects the entry and
        // preview payloads with no file URL beside them.
        QTest::newRow("a failed interchange file still drags the payload")
            << one << QList<int> {0} << avid << false << QStringList {"log"} << oneRecord << "11 5"
            << QStringList {oneLog} << false;
        // Row 0 drops out for its missing out point. The single entry left then counts as a drag
        // of one, so it gets the preview payload "12 6".
        QTest::newRow("a row without out point is not dragged")
            << QStringList {"10:00:10:00-", "10:03:00:00-10:04:00:00#6"} << QList<int> {0, 1} << avid << false
            << noFailure << "12:10:03:00:00-10:04:00:00 'Entry 2' 'Note 2' #6"
            << "12 6" << QStringList {"log 12 #6 10:03:00:00 10:04:00:00 'Entry 2' 'Note 2'"} << false;
        // One row lacks the out point and the other the in point. Being stored, as #4 is, does not
        // help: both points are needed.
        QTest::newRow("no row qualifies") << QStringList {"10:00:10:00-", "-10:01:00:00#4"} << QList<int> {0, 1} << avid
                                          << false << noFailure << QString() << QString() << QStringList() << true;
        // The range is complete, but 11:00 lies after the end of clip 12 at 10:10, so no clip
        // yields a record and there is no drag.
        QTest::newRow("an entry in no clip") << QStringList {"11:00:00:00-11:01:00:00#8"} << QList<int> {0} << avid
                                             << false << noFailure << QString() << QString() << QStringList() << true;
        // Alt changes just the files: the records and the preview stay those of the plain drag.
        QTest::newRow("Alt held: an HTML file, no interchange file")
            << one << QList<int> {0} << avid << true << noFailure << oneRecord << "11 5" << QStringList {html.arg(12)}
            << false;
        QTest::newRow("Alt held, Final Cut Pro: no project file")
            << one << QList<int> {0} << finalCut << true << noFailure << oneRecord << "11 5"
            << QStringList {html.arg(12)} << false;
        // Without Alt the same row gives no drag at all; with Alt the page alone is enough to
        // start one.
        QTest::newRow("Alt held, no row qualifies: the HTML file only")
            << QStringList {"10:00:10:00-"} << QList<int> {0} << avid << true << noFailure << QString() << QString()
            << QStringList {html.arg(12)} << false;
        // The drag has started before the page could fail: it ends carrying nothing.
        QTest::newRow("Alt held, no row qualifies, the HTML file fails")
            << QStringList {"10:00:10:00-"} << QList<int> {0} << avid << true << QStringList {"html"} << QString()
            << QString() << QStringList {html.arg(12)} << false;
    }

    // Runs one drag from selection to finished files: first the null check, then that nothing was
    // exported during mimeData(), then the exports after the wait, and last each payload by
    // format.
    void drag()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, rows);
        QFETCH(int, nle);
        QFETCH(bool, alt);
        QFETCH(QStringList, failing);
        QFETCH(QString, records);
        QFETCH(QString, preview);
        QFETCH(QStringList, exports);
        QFETCH(bool, none);

        Fixture fixture(entries);
        NLE::setPreferredNLE(NLE::NLEType(nle));
        DragKeys::setOverride(alt ? Qt::AltModifier : Qt::NoModifier);
        m_fake->failing = QSet<QString>(failing.cbegin(), failing.cend());

        // mimeData() hands the object to the caller, so the test owns it and has to delete it.
        std::unique_ptr<QMimeData> data(fixture.model.mimeData(fixture.cells(rows)));
        QCOMPARE(!data, none);
        // The files, the page among them, are made once the drag has started.
        QCOMPARE(m_fake->texts(), QStringList());
        if (!none) {
            // The interchange files are written once read on a worker.
            auto *pending = qobject_cast<PendingDragData *>(data.get());
            QVERIFY(pending);
            QTRY_VERIFY(pending->isComplete());
        }
        // Compared before the early return, so a drag that never starts must not have called the
        // export either.
        QCOMPARE(m_fake->texts(), exports);
        if (none)
            return;

        const QString listFormat = QString::fromLatin1(Logging::DragMime::LogEntryList);
        QCOMPARE(data->hasFormat(listFormat), !records.isEmpty());
        if (!records.isEmpty()) {
            QList<LogEntryRecord> read;
            QVERIFY(Logging::readLogEntryList(data->data(listFormat), &read));
            QCOMPARE(recordsText(read), records);
        }
        const QString previewFormat = QString::fromLatin1(Logging::DragMime::PreviewLogId);
        QCOMPARE(data->hasFormat(previewFormat), !preview.isEmpty());
        if (!preview.isEmpty()) {
            Logging::PreviewLogId ids;
            QVERIFY(Logging::readPreviewLogId(data->data(previewFormat), &ids));
            QCOMPARE(QStringLiteral("%1 %2").arg(ids.clipId).arg(ids.logEntryId), preview);
            // Clip id and log entry id take exactly 8 bytes; a field added to this payload would
            // fail here even if it still read back.
            QCOMPARE(data->data(previewFormat).size(), 8);
        }
        // Exactly the files written, as local-file URLs, in order; never plain text.
        QStringList paths;
        // writtenPaths() holds the files that came into being, whereas texts() also lists failed
        // calls, so a failed export must leave no URL behind.
        for (const QUrl &url : data->urls()) {
            QVERIFY(url.isLocalFile());
            paths << url.toLocalFile();
        }
        QCOMPARE(paths, m_fake->writtenPaths());
        // No empty file list is left offered when no file was written.
        QCOMPARE(data->hasFormat(QStringLiteral("text/uri-list")), !paths.isEmpty());
        QVERIFY(!data->formats().contains(QStringLiteral("text/plain")));
    }

    // A drag of many rows with large pictures starts without encoding one: they are encoded on
    // workers, or for a drop that asks first, at once where it asks. The list stays within what
    // another program can take, each picture scaled to its share, and reads back as the same
    // entries, each with its own picture; a receiver of this process reads the entries' own.
    void manyPicturedRowsStartAtOnce_data()
    {
        QTest::addColumn<bool>("dropFirst");
        QTest::newRow("the drop asks before the workers") << true;
        QTest::newRow("the workers first") << false;
    }

    // Starts a drag of 60 entries with large pictures, checks that nothing is encoded yet, lets
    // either the drop or the workers do the encoding, and then reads the list back both ways: from
    // the bytes, with scaled pictures, and from the drag object, with the originals.
    void manyPicturedRowsStartAtOnce()
    {
        QFETCH(bool, dropFirst);

        // At 125 frames apart and 25 fps the entries start every 5 seconds and last 2. The last
        // one starts 295 seconds after 10:02:10:00, at 10:07:05:00, so all 60 stay inside clip 12
        // and give one record each.
        const int count = 60;
        QStringList ranges;
        QList<int> rows;
        for (int i = 0; i < count; ++i) {
            const Timecode in = Timecode::fromFrameCount(tc("10:02:10:00").totalFrames() + i * 125, rate25);
            const Timecode out = Timecode::fromFrameCount(in.totalFrames() + 50, rate25);
            ranges << QStringLiteral("%1-%2#%3").arg(text(in), text(out)).arg(100 + i);
            rows << i;
        }
        Fixture fixture(ranges);
        QList<LogEntryRecord> expected;
        QList<QColor> colours;
        for (int i = 0; i < count; ++i) {
            // A different colour per row, so that a picture attached to the wrong entry is
            // noticed. With i up to 59 the channels stay in range: 4 * 59 = 236 and 255 - 236 =
            // 19.
            colours << QColor(qRgb(4 * i, 255 - 4 * i, 90));
            // At four bytes a pixel one such picture is 4 MB and the 60 together 240 MB, far too
            // much to encode before a drag can start.
            const QImage drawn = noisyDrawing(QSize(1024, 1024), colours.last().rgb(), quint32(i + 1));
            fixture.at(i)->setThumbnail(drawn);
            const LogListEntry *logged = fixture.at(i);
            expected << LogEntryRecord {
                12, logged->in(), logged->out(), logged->name(), logged->comments(), logged->databaseID(), drawn};
        }

        // Created before the drag so that it counts every encode the drag causes, on the GUI
        // thread and elsewhere.
        PictureEncodes encodes;
        // With the workers held, the request for the data further down is sure to come first and
        // has to do the encoding itself.
        if (dropFirst)
            encodes.holdWorkers();
        std::unique_ptr<QMimeData> data(fixture.model.mimeData(fixture.cells(rows)));
        QVERIFY(data);
        const QString listFormat = QString::fromLatin1(Logging::DragMime::LogEntryList);
        auto *pending = qobject_cast<PendingDragData *>(data.get());
        QVERIFY(pending);
        // Not one encoded yet, here or anywhere: they wait for the workers.
        QVERIFY(pending->payload(listFormat));
        QVERIFY(!pending->isEncoded(listFormat));
        QCOMPARE(encodes.onGuiThread(), 0);
        QVERIFY(data->hasFormat(listFormat));
        if (!dropFirst) {
            // Waits in the event loop for up to two minutes, as encoding 60 large pictures can be
            // slow. By the time the list is announced, all 60 must have been encoded off the GUI
            // thread.
            QSignalSpy encoded(pending, &DeferredMimeData::encoded);
            QVERIFY(encoded.wait(120000));
            QCOMPARE(encodes.elsewhere(), count);
        }

        // Asking for the bytes encodes them on this thread if no worker has done so: 60 encodes
        // here in the first case, none in the second.
        const QByteArray payload = data->data(listFormat);
        QCOMPARE(encodes.onGuiThread(), dropFirst ? count : 0);
        for (const QString &offered : data->formats())
            QVERIFY2(data->data(offered).size() <= FormatBound::Bytes, qPrintable(offered));
        QList<LogEntryRecord> read;
        QVERIFY(Logging::readLogEntryList(payload, &read));
        QCOMPARE(read.size(), count);
        QList<LogEntryRecord> own;
        // This overload takes the mime data itself, not bytes, and gives the records with their
        // full-size pictures, which is why they are compared whole below.
        QVERIFY(Logging::readLogEntryList(data.get(), &own));
        QCOMPARE(own.size(), count);
        for (int i = 0; i < count; ++i) {
            // The picture from the bytes is scaled and cannot equal the original, so the expected
            // one is put in its place and the comparison covers the other fields. The scaled
            // picture is checked on its own afterwards.
            LogEntryRecord fields = read.at(i);
            const QImage picture = fields.thumbnail;
            fields.thumbnail = expected.at(i).thumbnail;
            QVERIFY2(fields == expected.at(i), qPrintable(recordsText({read.at(i)})));
            QVERIFY(!picture.isNull());
            QVERIFY(picture.width() < 1024);
            QCOMPARE(picture.width(), picture.height());
            // A point an eighth in from the left at half height must still have the row's exact
            // colour after scaling, which proves that each entry got its own picture.
            QCOMPARE(picture.pixelColor(picture.width() / 8, picture.height() / 2), colours.at(i));
            QVERIFY(own.at(i) == expected.at(i));
        }
        // Held workers have to be let go before the wait, or the drag could never complete.
        encodes.releaseWorkers();
        QTRY_VERIFY(pending->isComplete());
    }

    // The table's reorder takes only which entry was dragged: it encodes and decodes no picture,
    // of a drag of its own (read from the drag's records, before or after its workers) or of
    // another program's list (the first record read, its picture stepped over).
    void reorderReadsNoPicture_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("its own drag, before the workers") << "before";
        QTest::newRow("its own drag, after the workers") << "after";
        QTest::newRow("another program's list") << "other";
    }

    // Builds 12 entries with pictures, drops the drag or the foreign list back onto the table, and
    // counts encodes and decodes across that one call.
    void reorderReadsNoPicture()
    {
        QFETCH(QString, source);

        const int count = 12;
        QStringList ranges;
        for (int i = 0; i < count; ++i) {
            const Timecode in = Timecode::fromFrameCount(tc("10:02:10:00").totalFrames() + i * 125, rate25);
            ranges << QStringLiteral("%1-%2#%3")
                          .arg(text(in), text(Timecode::fromFrameCount(in.totalFrames() + 50, rate25)))
                          .arg(100 + i);
        }
        Fixture fixture(ranges);
        QList<int> rows;
        QList<LogEntryRecord> records;
        for (int i = 0; i < count; ++i) {
            // Keys 0 to 11 in row order, so a drop after the last row must give the first dragged
            // entry 12, one above the highest key.
            fixture.at(i)->setSort(i);
            fixture.at(i)->setThumbnail(picture(QSize(64, 64), qRgb(20 * i, 90, 200)));
            const LogListEntry *logged = fixture.at(i);
            records << LogEntryRecord {12, logged->in(), logged->out(), logged->name(), logged->comments(),
                logged->databaseID(), logged->thumbnail()};
            rows << i;
        }
        fixture.model.setDragReorder(true);
        // Serves twice: as the list of another program, and at the end as the exact bytes the drag
        // has to offer. The pictures are just 64 x 64, so the drag must pass them on unscaled for
        // the two to match.
        const QByteArray written = Logging::writeLogEntryList(records);

        PictureEncodes encodes;
        if (source == QLatin1String("before"))
            encodes.holdWorkers();
        std::unique_ptr<QMimeData> data;
        if (source == QLatin1String("other")) {
            data = listDrop(written);
        } else {
            data.reset(fixture.model.mimeData(fixture.cells(rows)));
            QVERIFY(data);
            auto *pending = qobject_cast<PendingDragData *>(data.get());
            QVERIFY(pending);
            if (source == QLatin1String("after"))
                QTRY_VERIFY_WITH_TIMEOUT(
                    pending->isEncoded(QString::fromLatin1(Logging::DragMime::LogEntryList)), 60000);
        }
        // Counting starts after the payload is ready, so what is measured is the drop alone; the
        // encode count is taken as a difference for the same reason.
        PictureDecodes decodes;
        const int encodedHere = encodes.onGuiThread();
        QVERIFY(fixture.model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
        QCOMPARE(encodes.onGuiThread() - encodedHere, 0);
        QCOMPARE(decodes.onGuiThread(), 0);
        // The first dragged row goes last.
        QCOMPARE(sortKeys(fixture.model).first(), count);
        // The bytes are requested after this, since with the workers still held the request would
        // have to encode on the GUI thread.
        encodes.releaseWorkers();
        if (auto *pending = qobject_cast<PendingDragData *>(data.get()))
            QTRY_VERIFY(pending->isComplete());
        // What other programs read stays the same.
        QCOMPARE(data->data(QString::fromLatin1(Logging::DragMime::LogEntryList)), written);
    }

    // Without a sequence there is no clip to drag from, and even Alt, which elsewhere gives a page
    // when no row qualifies, must neither start a drag nor call the export.
    void dragWithoutSequence()
    {
        LoggingModel model;
        // Puts the entry straight into the model's list, past addEntry() and its signals. This has
        // to come before the tester is attached, which would otherwise see the row count change
        // unannounced.
        model.impl()->entries << new LogListEntry(
            QList<int> {7}, QImage(), QStringLiteral("Entry"), tc("10:00:10:00"), tc("10:01:00:00"), QString(), 2);
        model.entry(model.index(0, 0))->setDatabaseID(5);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        DragKeys::setOverride(Qt::AltModifier);
        QVERIFY(!model.mimeData({model.index(0, 0), model.index(0, 1)}));
        QVERIFY(m_fake->calls.isEmpty());
    }

    // A project file that fails must leave the caller's URL list as it was: the URL already in it
    // stays, and no empty one is added. The call is still recorded.
    void dragFCPEntriesWithoutFile()
    {
        m_fake->failing.insert(QStringLiteral("project"));
        QList<QUrl> urls {QUrl::fromLocalFile("/tmp/kept")};
        Logging::dragFCPEntries(&urls,
            {Qorm::SequenceEntry(makeClip(11, "10:00:00:00", "10:02:00:00"), tc("10:00:10:00"), tc("10:01:00:00"),
                QStringLiteral("Take"), QImage(), QStringLiteral("Good"))});
        QCOMPARE(urls, QList<QUrl> {QUrl::fromLocalFile("/tmp/kept")});
        QCOMPARE(m_fake->texts(), QStringList {"project '' folders:0 [clip:11 10:00:10:00 10:01:00:00 'Take' 'Good']"});
    }

    // What each payload does on a read-only model, and how files are told from entry data.
    void dropKinds_data()
    {
        // The model starts with one row, so 2 in the last column means the drop added an entry and
        // 1 that it did not.
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("filesDropped");
        QTest::addColumn<int>("rows");

        const QStringList files {"urls"};
        const QStringList range {"range"};
        QTest::newRow("plain files") << files << false << true << true << 1;
        QTest::newRow("plain files, read-only") << files << true << false << false << 1;
        QTest::newRow("a range, read-only") << range << true << false << false << 1;
        // The range wins over the URLs: a second row appears and filesDropped stays silent.
        QTest::newRow("a range with URLs is no file drop")
            << QStringList {"urls", "range"} << false << true << false << 2;
        // The entry list is refused because reordering is off, and the drop still does not fall
        // back to the files beside it.
        QTest::newRow("entries with URLs is no file drop, reorder off")
            << QStringList {"urls", "list"} << false << false << false << 1;
        QTest::newRow("entries, reorder off") << QStringList {"list"} << false << false << false << 1;
        // The text is a file path, but text alone is not taken as a file.
        QTest::newRow("text only") << QStringList {"text"} << false << false << false << 1;
    }

    // Builds one mime object from the named formats, drops it as a copy, and checks the return
    // value, the filesDropped signal and the row count together.
    void dropKinds()
    {
        QFETCH(QStringList, formats);
        QFETCH(bool, readOnly);
        QFETCH(bool, taken);
        QFETCH(bool, filesDropped);
        QFETCH(int, rows);

        Fixture fixture({"10:00:10:00-10:01:00:00#5"});
        LoggingModel &model = fixture.model;
        const QList<QUrl> urls {QUrl::fromLocalFile("/tmp/log.ale"), QUrl::fromLocalFile("/tmp/other.csv")};
        QMimeData data;
        if (formats.contains("urls"))
            data.setUrls(urls);
        if (formats.contains("range"))
            data.setData(QString::fromLatin1(Logging::DragMime::ClipMarkInOut),
                rangeDrop("10:03:00:00", "10:04:00:00")->data(QString::fromLatin1(Logging::DragMime::ClipMarkInOut)));
        if (formats.contains("list")) {
            // Takes real list bytes from the model's own drag but copies them into a plain
            // QMimeData, so the list arrives the way another program would deliver it.
            std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0, 0)}));
            data.setData(QString::fromLatin1(Logging::DragMime::LogEntryList),
                dragged->data(QString::fromLatin1(Logging::DragMime::LogEntryList)));
        }
        if (formats.contains("text"))
            data.setText(QStringLiteral("/tmp/log.ale"));
        model.setReadOnly(readOnly);

        QSignalSpy dropped(&model, &LoggingModel::filesDropped);
        QCOMPARE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()), taken);
        QCOMPARE(dropped.count(), filesDropped ? 1 : 0);
        if (filesDropped)
            QCOMPARE(dropped.first().first().value<QList<QUrl>>(), urls);
        QCOMPARE(model.rowCount(), rows);
    }

    // A row gives the picture carried by the drop and the one shown in the preview. Two rows reuse
    // the range of the entry already there; the others add a new entry.
    void dropRange_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QImage>("dropped");
        QTest::addColumn<QImage>("shown");
        QTest::addColumn<int>("rows");
        // The picture of the entry with that range afterwards.
        QTest::addColumn<QImage>("expected");

        const QImage red = picture(QSize(6, 4), qRgb(200, 0, 0));
        const QImage large = picture(QSize(600, 400), qRgb(0, 0, 200));
        // 600 x 400 becomes 300 x 200. The preview's picture is reduced to that width, while the
        // small dropped picture is expected back at its own size.
        const QImage scaled = large.scaledToWidth(300, Qt::SmoothTransformation);
        QTest::newRow("a new range with its picture") << "10:03:00:00"
                                                      << "10:04:00:00" << red << QImage() << 2 << red;
        QTest::newRow("a new range without picture, the preview's scaled")
            << "10:03:00:00"
            << "10:04:00:00" << QImage() << large << 2 << scaled;
        QTest::newRow("a new range without any picture") << "10:03:00:00"
                                                         << "10:04:00:00" << QImage() << QImage() << 2 << QImage();
        QTest::newRow("a new range: the dropped picture before the preview's")
            << "10:03:00:00"
            << "10:04:00:00" << red << large << 2 << red;
        QTest::newRow("an existing range takes the picture") << "10:00:10:00"
                                                             << "10:01:00:00" << red << QImage() << 1 << red;
        QTest::newRow("an existing range takes the preview's picture")
            << "10:00:10:00"
            << "10:01:00:00" << QImage() << large << 1 << scaled;
    }

    // Drops a range and finds the entry again by its two timecodes. A known range must just update
    // the picture; a new one must add an entry with the marker defaults and ask the view to select
    // it.
    void dropRange()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(QImage, dropped);
        QFETCH(QImage, shown);
        QFETCH(int, rows);
        QFETCH(QImage, expected);

        Markers::setDefaultMarkerText(QStringLiteral("Marked"));
        Markers::setDefaultMarkerColor(QColor(10, 20, 30));
        Fixture fixture({"10:00:10:00-10:01:00:00#5"});
        LoggingModel &model = fixture.model;
        FakePreview preview;
        preview.image = shown;
        // No preview is connected in the rows without a shown picture, so they also cover a model
        // that has none.
        if (!shown.isNull())
            model.setPreviewInterface(&preview);
        QSignalSpy selected(&model, &LoggingModel::selectEntryUI);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The temporary mime data lives until the end of the statement, so the raw pointer holds
        // for the whole drop.
        QVERIFY(model.dropMimeData(rangeDrop(in, out, dropped).get(), Qt::CopyAction, 0, 0, QModelIndex()));
        QCOMPARE(model.rowCount(), rows);
        const QModelIndex thumb = model.indexForEntry(tc(in), tc(out));
        QVERIFY(thumb.isValid());
        const LogListEntry *logged = model.entry(thumb);
        // QImage treats different formats as unequal, and a picture that went through the payload
        // may come back in another one, so both sides are brought to RGB32. A null expectation
        // still demands a null picture.
        QCOMPARE(logged->thumbnail().convertToFormat(QImage::Format_RGB32),
            expected.isNull() ? QImage() : expected.convertToFormat(QImage::Format_RGB32));
        if (rows == 1) {
            // The existing entry keeps its texts; the view hears of the new picture.
            QCOMPARE(logged->name(), QStringLiteral("Entry 1"));
            QCOMPARE(selected.count(), 0);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toModelIndex(), thumb);
            return;
        }
        // The drop pointed at row 0, yet the new entry comes after the one already there.
        QCOMPARE(thumb.row(), 1);
        QCOMPARE(logged->name(), QString());
        // The default marker text becomes the comment, while the name stays empty.
        QCOMPARE(logged->comments(), QStringLiteral("Marked"));
        QCOMPARE(logged->color(), QColor(10, 20, 30));
        QCOMPARE(logged->rating(), 3);
        QVERIFY(logged->customData().isEmpty());
        QCOMPARE(logged->captureIDs(), QList<int> {7});
        // No provider is set in this fixture, so the new entry cannot have been stored.
        QVERIFY(!logged->haveDatabaseID());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<LogListEntry *>(), logged);
    }

    // A range without any picture does not wipe the picture an entry already has.
    void dropRangeKeepsPicture()
    {
        // The drop still counts as taken although nothing changes, and the view gets no
        // dataChanged for it.
        Fixture fixture({"10:00:10:00-10:01:00:00#5"});
        const QImage own = picture(QSize(6, 4), qRgb(0, 200, 0));
        fixture.at(0)->setThumbnail(own);
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        QVERIFY(fixture.model.dropMimeData(
            rangeDrop("10:00:10:00", "10:01:00:00").get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(fixture.model.rowCount(), 1);
        QCOMPARE(fixture.at(0)->thumbnail(), own);
        QCOMPARE(changed.count(), 0);
    }

    // Follows the provider calls: building the fixture makes the first "add", a new range the
    // second, and a picture for the known range one "update". Each has to be made by the time the
    // drop returns.
    void dropRangeFlushesAtOnce()
    {
        const auto provider = std::make_shared<MemoryLogProvider>();
        // Set before the fixture is built, because its first entry is already sent to the provider
        // from the constructor.
        provider->immediate = true;
        Fixture fixture({"10:00:10:00-10:01:00:00"}, provider);
        QCOMPARE(provider->callsMade().filter("add").size(), 1);
        QVERIFY(fixture.model.dropMimeData(
            rangeDrop("10:03:00:00", "10:04:00:00").get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(provider->callsMade().filter("add").size(), 2);
        QVERIFY(fixture.at(1)->haveDatabaseID());
        // The same range as the first entry, now with a picture, so it is updated and not added
        // again; afterwards nothing is left waiting to be sent.
        QVERIFY(fixture.model.dropMimeData(
            rangeDrop("10:00:10:00", "10:01:00:00", picture(QSize(6, 4), qRgb(1, 2, 3))).get(), Qt::CopyAction, -1, -1,
            QModelIndex()));
        QCOMPARE(provider->callsMade().filter("update").size(), 1);
        QVERIFY(!fixture.at(0)->needsUpdate());
    }

    void dropRangeRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("sequence");

        // A complete payload that would be accepted with a sequence set, so the first row is
        // refused for the missing sequence alone and the cut rows for their cut alone.
        const QByteArray whole = Logging::writeClipMarkInOut(
            ClipMarkInOut {40, tc("10:03:00:00"), tc("10:04:00:00"), picture(QSize(6, 4), qRgb(200, 0, 0))});
        QTest::newRow("no sequence") << whole << false;
        QTest::newRow("no in point") << Logging::writeClipMarkInOut(ClipMarkInOut {40, Timecode(), tc("10:04:00:00"),
            {}}) << true;
        QTest::newRow("no out point") << Logging::writeClipMarkInOut(ClipMarkInOut {40, tc("10:03:00:00"), Timecode(),
            {}}) << true;
        // The range before the picture is still whole here, but a payload with a damaged picture
        // is refused entirely, not taken without it.
        QTest::newRow("cut in the picture") << whole.left(whole.size() - 10) << true;
        QTest::newRow("cut in the out point") << whole.left(40) << true;
        QTest::newRow("empty") << QByteArray() << true;
        // Keeps the first 54 bytes of a payload without picture and puts the oversized PNG after
        // them, so the range reads well and the picture is what must be turned down.
        QTest::newRow("a picture larger than its bytes")
            << Logging::writeClipMarkInOut(ClipMarkInOut {40, tc("10:03:00:00"), tc("10:04:00:00"), {}}).left(4 + 50)
                + QByteArray::fromHex("00000001") + hugePng
            << true;
    }

    // Starts from an empty model, so a row or a selection signal left behind by a half-finished
    // drop shows at once.
    void dropRangeRefused()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, sequence);

        LoggingModel model;
        if (sequence)
            model.setSequences({capture()});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QMimeData data;
        data.setData(QString::fromLatin1(Logging::DragMime::ClipMarkInOut), payload);
        QSignalSpy selected(&model, &LoggingModel::selectEntryUI);
        QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(selected.count(), 0);
    }

    // Three entries keyed 0, 1 and 2; the first two stored. The dragged row goes out through the
    // table's own drag.
    void reorder_data()
    {
        // The dragged entry takes the key of the row it is dropped on, and entries from that key
        // upwards move up by one. Keys left free are not closed up: dropping row 0 at the end
        // turns 0, 1, 2 into 3, 1, 2.
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QList<int>>("keys");
        // Rows whose keys changed, in signal order.
        QTest::addColumn<QList<int>>("changedRows");

        QTest::newRow("after the last row") << 0 << -1 << true << QList<int> {3, 1, 2} << QList<int> {0};
        QTest::newRow("at the row count") << 1 << 3 << true << QList<int> {0, 3, 2} << QList<int> {1};
        // The entry already has the highest key, so the drop is refused and no signal goes out.
        QTest::newRow("after the last row, already last") << 2 << -1 << false << QList<int> {0, 1, 2} << QList<int>();
        // Row 2 takes key 0, and the old keys 0 and 1 become 1 and 2. All three rows change, the
        // dragged one reported last.
        QTest::newRow("onto the first row") << 2 << 0 << true << QList<int> {1, 2, 0} << QList<int> {0, 1, 2};
        // Row 2 moves from key 2 to 3 and is reported first; then the dragged row 0 takes key 2.
        // Row 1 keeps its key, as it lies below the target.
        QTest::newRow("onto the last row") << 0 << 2 << true << QList<int> {2, 1, 3} << QList<int> {2, 0};
        // With three rows, 3 still means the end of the table, but 4 is out of range.
        QTest::newRow("below the table") << 0 << 4 << false << QList<int> {0, 1, 2} << QList<int>();
    }

    // Drags one row out of the model and drops it back, then checks the return value, the keys,
    // the signals and that no entry became dirty.
    void reorder()
    {
        QFETCH(int, dragged);
        QFETCH(int, row);
        QFETCH(bool, taken);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, changedRows);

        Fixture fixture({"10:00:10:00-10:01:00:00#5", "10:03:00:00-10:04:00:00#6", "10:05:00:00-10:06:00:00"});
        LoggingModel &model = fixture.model;
        for (int i = 0; i < 3; ++i)
            fixture.at(i)->setSort(i);
        model.setDragReorder(true);
        std::unique_ptr<QMimeData> data(model.mimeData({model.index(dragged, 0)}));
        QVERIFY(data);
        // Taken after the sort keys are set and the drag is made, so the later comparison shows
        // what the drop alone marked.
        QList<QSet<int>> dirty;
        for (int i = 0; i < 3; ++i)
            dirty << fixture.at(i)->dirty();

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy rowsAdded(&model, &QAbstractItemModel::rowsInserted);
        QCOMPARE(model.dropMimeData(data.get(), Qt::MoveAction, row, 0, QModelIndex()), taken);
        QCOMPARE(sortKeys(model), keys);
        QList<int> rows;
        // One signal per changed row, spanning the columns from the first to ColumnColor.
        for (const QList<QVariant> &signal : qAsConst(changed)) {
            QCOMPARE(signal.at(0).toModelIndex().column(), 0);
            QCOMPARE(signal.at(1).toModelIndex().column(), int(Logging::ColumnColor));
            rows << signal.at(0).toModelIndex().row();
        }
        QCOMPARE(rows, changedRows);
        // The default drop of QAbstractItemModel would insert rows; a reorder must only give out
        // new keys.
        QCOMPARE(rowsAdded.count(), 0);
        // Only the order on screen: nothing to send.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fixture.at(i)->dirty(), dirty.at(i));
    }

    // How the dragged entry is found in a payload that another view or program wrote.
    void reorderIdentifies_data()
    {
        // Matches the fixture in reorderIdentifies(): row 0 is unstored at 10:05 as "Entry 1", row
        // 1 has id 5 as "Entry 2", row 2 has id 6. No payload leads to row 2, since it is already
        // last and would be refused even when found.
        QTest::addColumn<QByteArray>("payload");
        // The row of the entry found; -1: the drop is refused.
        QTest::addColumn<int>("found");

        // The clip id is 11 throughout, even for 10:05, which lies in clip 12; that record is
        // still found, so the clip id plays no part in the search.
        const auto record = [](int logEntryId, const char *in, const char *out, const char *name) {
            return LogEntryRecord {11, tc(in), tc(out), QString::fromLatin1(name), QString(), logEntryId, QImage()};
        };
        const auto list = [](const QList<LogEntryRecord> &records) { return Logging::writeLogEntryList(records); };
        // Neither the range nor the name fits row 1, but the database id alone decides.
        QTest::newRow("by database id, whatever the range")
            << list({record(5, "10:00:00:00", "10:00:01:00", "Other")}) << 1;
        QTest::newRow("unstored, by range and name")
            << list({record(-1, "10:05:00:00", "10:06:00:00", "Entry 1")}) << 0;
        QTest::newRow("the first record counts") << list(
            {record(5, "10:00:10:00", "10:01:00:00", "Entry 2"), record(-1, "10:05:00:00", "10:06:00:00", "Entry 1")})
                                                 << 1;
        // Range and name fit row 1 exactly, yet an id that is not found is final: there is no
        // second search by range.
        QTest::newRow("an unknown database id") << list({record(99, "10:00:10:00", "10:01:00:00", "Entry 2")}) << -1;
        QTest::newRow("unstored, another name") << list({record(-1, "10:05:00:00", "10:06:00:00", "Entry 9")}) << -1;
        // One frame more at the end is enough to miss the entry.
        QTest::newRow("unstored, another out point")
            << list({record(-1, "10:05:00:00", "10:06:00:01", "Entry 1")}) << -1;
        QTest::newRow("no records") << list({}) << -1;
        // A count and a local id, as a reader of local ids would take it.
        QTest::newRow("a count and a local id") << QByteArray::fromHex("0000000100000001") << -1;
        // Replaces the four bytes of the count and leaves the record behind it whole, so the count
        // itself has to be checked against the payload's length.
        QTest::newRow("a count the bytes cannot hold")
            << QByteArray::fromHex("7fffffff") + list({record(5, "10:00:10:00", "10:01:00:00", "Entry 2")}).mid(4)
            << -1;
        QTest::newRow("cut short") << list({record(5, "10:00:10:00", "10:01:00:00", "Entry 2")}).left(60) << -1;
        // Only the first record is read, and not its picture.
        const QByteArray two = list(
            {record(5, "10:00:10:00", "10:01:00:00", "Entry 2"), record(6, "10:03:00:00", "10:04:00:00", "Entry 3")});
        // The cut falls in the second record, so the first is still complete and row 1 is found.
        QTest::newRow("the record after the first cut short") << two.left(two.size() - 10) << 1;
        // The last four bytes of the record without picture give way to the oversized PNG. Unlike
        // a dropped range, the reorder still succeeds, because it never reads that picture.
        QTest::newRow("the first record's picture too large to read")
            << list({record(5, "10:00:10:00", "10:01:00:00", "Entry 2")}).chopped(4) + QByteArray::fromHex("00000001")
                + hugePng
            << 1;
    }

    // Drops the payload after the last row, so the entry found shows itself by getting key 3. With
    // -1 the drop must be refused and the keys stay 0, 1, 2.
    void reorderIdentifies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, found);

        Fixture fixture({"10:05:00:00-10:06:00:00", "10:00:10:00-10:01:00:00#5", "10:03:00:00-10:04:00:00#6"});
        for (int i = 0; i < 3; ++i)
            fixture.at(i)->setSort(i);
        fixture.model.setDragReorder(true);
        QCOMPARE(
            fixture.model.dropMimeData(listDrop(payload).get(), Qt::MoveAction, -1, 0, QModelIndex()), found != -1);
        QList<int> keys {0, 1, 2};
        if (found != -1)
            keys[found] = 3;
        QCOMPARE(sortKeys(fixture.model), keys);
    }
};

// The test class is declared in a source file and not in a header, so the moc output has to be
// included below it, or its meta-object would have no definition.
QTEST_MAIN(TestLoggingModelDragDrop)
#include "tst_loggingmodeldragdrop.moc"
