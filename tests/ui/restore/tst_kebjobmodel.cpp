/*
 * Checks how a restore job is shown and edited as a table: the texts and roles of its cells, what
 * may be dropped on it or dragged out of it, and the view's row heights, picture sizes, menus and
 * Delete key. Most tests fill a Keb::KebJob from the shared clips, hand it to a KebJobModel or a
 * KebJobBrowser, act on that and read the result back from the rows, the job or a signal spy. The
 * clips, the asset register and the settings file are set up once before the first test. Settings
 * and the source of the keyboard modifiers are global, so a test sets the values it relies on.
 */
#include "model/dragexport/DragUtil.h"
#include "ui/restore/KebJobBrowser.h"
#include "ui/restore/KebJobModel.h"

#include "FakeDragExport.h"
#include "FixtureResources.h"
#include "PictureEncodes.h"
#include "PinnedTimeZone.h"
#include "ScriptedModalCalls.h"
#include "SequenceTestClips.h"
#include "WidgetEvents.h"
#include "logging/PictureDecodes.h"
#include "model/assets/AssetRegister.h"
#include "model/logging/LogDragPayloads.h"
#include "util/settings/Settings.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using SequenceTest::frame;

namespace {

// A registered clip of 100 frames from frame 250, with backups of its primary file.
Qorm::ClipPtr clipOf(int id, const QList<Qorm::BackupLocationData> &backups = {})
{
    // Both ends belong to the clip: at 25 frames a second, frame 250 reads 00:00:10:00 and frame
    // 349 reads 00:00:13:24. An entry inserted without a start and an end shows these two.
    Qorm::ClipData data;
    data.setClipID(id);
    data.metaData().setClipName(QStringLiteral("clip%1").arg(id));
    Qorm::VideoEssenceData video;
    video.setFrameRate(SequenceTest::rate25());
    video.setTimecodeStart(frame(250));
    video.setTimecodeEnd(frame(349));
    video.setFrameSize(Media::FrameSize(1920, 1080));
    video.fileData().setType(Util::FileType::mxfopatom());
    video.fileLocationData().setBackupLocations(backups);
    data.setVideoEssence({video});
    data.clearDirty();
    return Qorm::Clip::getClip(data);
}

// Type, id and tapes are all that differ between two backups made here. The shared date means that
// a test can tell them apart only by the id or by the first part of their text.
Qorm::BackupLocationData backup(Qorm::BackupType type, int id, const QStringList &tapes = {})
{
    return Qorm::BackupLocationData(type, QStringLiteral("tag"), QStringLiteral("/b"), 1, id,
        QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC), tapes);
}

// The ids as the program's own drags carry them.
QByteArray idList(const QList<int> &ids)
{
    // The "ids" format is only a place to read the bytes back from. drop() then puts them under
    // the type that the test needs.
    QMimeData mime;
    DragUtil::addIntListToMimeData(&mime, QStringLiteral("ids"), ids);
    return mime.data(QStringLiteral("ids"));
}

// The caller owns the returned object. dropMimeData() does not take it over, so the tests hold it
// in a unique_ptr.
QMimeData *drop(const char *type, const QByteArray &bytes)
{
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(type), bytes);
    return mime;
}

// Gives a row as "name start end" in display texts, for example "clip1 00:00:10:00 00:00:13:24",
// so that one comparison covers the order, the names and the ranges.
QStringList rowsOf(const KebJobModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(model.index(row, KebJobModel::NameColumn).data().toString(),
                        model.index(row, KebJobModel::StartColumn).data().toString(),
                        model.index(row, KebJobModel::EndColumn).data().toString());
    return rows;
}

} // namespace

// The restore job's table model, its view and browser, offscreen.
class TestKebJobModel : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the settings go to a file in the temporary folder before a test can read
    // or write them, and the register exists before the first clip is made. Clips 1 to 3 have no
    // backup; clip 4 has one on disk and then one on two tapes, in that order.
    void initTestCase()
    {
        FixtureResources::install();
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("model.conf")));
        m_register = std::make_unique<Qorm::AssetRegister>();
        m_clips << clipOf(1) << clipOf(2) << clipOf(3)
                << clipOf(4, {backup(Qorm::DiskBackup, 11), backup(Qorm::TapeBackup, 12, {"A", "B"})});
    }

    // The clips are let go while the register still exists, the reverse of the order in which they
    // were made.
    void cleanupTestCase()
    {
        m_clips.clear();
        m_register.reset();
    }

    // Runs after each test, also one that failed and returned early. The modifiers source belongs
    // to the class and not to one model, so the Alt key that dragsOut() sets would otherwise reach
    // later drags.
    void cleanup() { KebJobModel::setModifiersSource({}); }

    void noJob()
    {
        KebJobModel model;
        // The tester follows the model's signals and checks its consistency at each change,
        // reporting a breach as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 8);
        QVERIFY(!model.index(0, 0).data().isValid());
        // The invalid index stands for the area outside the rows. Drops are welcome there even
        // without a job.
        QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        std::unique_ptr<QMimeData> mime(drop("application/clip.id.list", idList({1})));
        // The drop counts as handled although there is no job to take the clip, so the row count
        // is what shows that nothing was added.
        QVERIFY(model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(model.rowCount(), 0);
    }

    void cellsAndTester()
    {
        Keb::KebJobPtr job(new Keb::KebJob);
        KebJobModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setKebJob(job);
        // The two entries cover both cases: a part of a clip without backups in row 0, and a whole
        // clip with two backups in row 1. A last argument of -1 puts an entry at the end.
        job->insertEntry(m_clips.at(0), frame(260), frame(300), -1);
        job->insertEntry(m_clips.at(3), {}, {}, -1);
        QCOMPARE(model.rowCount(), 2);
        const QStringList headers
            = {"Status", "Progress", "Thumb", "Name", "Start", "End", "Backup", "Original Media Space"};
        for (int column = 0; column < 8; ++column)
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Offline, No Proxy"));
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Clip has not been archived"));
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("clip1"));
        // Frame 260 is 10 seconds and 10 frames at 25 frames a second. The edit role on the next
        // line gives the timecode value itself, so an editor need not parse the text.
        QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("00:00:10:10"));
        QCOMPARE(model.index(0, 4).data(Qt::EditRole).value<Media::Timecode>(), frame(260));
        QCOMPARE(model.index(0, 7).data().toString(), QStringLiteral("---"));
        QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(model.index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model.index(0, 6).data().toString(), QStringLiteral("N/A"));
        QVERIFY(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 7)) & Qt::ItemIsEditable));

        // The last backup when none is chosen; the ids and texts for the editor.
        const QString date = QLocale::system().toString(
            QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toLocalTime(), QLocale::LongFormat);
        // The tape backup stands last in the clip's list, so it is the one shown. The date is in
        // local time: with the zone pinned by m_zone, 12:00 UTC becomes 17:30.
        QCOMPARE(model.index(1, 6).data().toString(), QStringLiteral("A, B - ") + date);
        // Ids and texts come in the same order, the clip's own, so an editor can pair them by
        // position.
        QCOMPARE(model.index(1, 6).data(KebJobModel::BackupIdsRole).toList(), QVariantList({11, 12}));
        QCOMPARE(model.index(1, 6).data(KebJobModel::BackupTextsRole).toList().first().toString(),
            QStringLiteral("Disk - ") + date);
        // The value set is the id of a backup, not its position in the list or its text.
        QVERIFY(model.setData(model.index(1, 6), 11));
        QCOMPARE(model.index(1, 6).data().toString(), QStringLiteral("Disk - ") + date);

        // The job refuses a start outside the clip: so does the model.
        QVERIFY(!model.setData(model.index(0, 4), QVariant::fromValue(frame(10))));
        // A refused edit must leave the old start in place, as well as return false.
        QCOMPARE(model.index(0, 4).data(Qt::EditRole).value<Media::Timecode>(), frame(260));
        // Frame 270 lies inside the clip, which runs from 250 to 349, and before the entry's end
        // at 300.
        QVERIFY(model.setData(model.index(0, 4), QVariant::fromValue(frame(270))));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
        // Both rows exist, yet a call for two at once is refused, while the call for one goes
        // through. Code that removes several rows has to make one call for each.
        QVERIFY(!model.removeRows(0, 2));
        QVERIFY(model.removeRows(0, 1));
        QCOMPARE(model.rowCount(), 1);
    }

    void restoreStateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("userRole");
        // The states are given as numbers and cast to JobState in the test, which lets the last
        // row use one that has no text of its own. The user role carries the progress only while a
        // restore is in progress and is -1 otherwise.
        QTest::newRow("configuring") << 1 << 0 << "Configuring" << -1;
        QTest::newRow("configured") << 2 << 0 << "Pending" << -1;
        // A progress of 50 is stored here, but neither the text nor the user role may show it
        // before the restore runs.
        QTest::newRow("pending") << 4 << 50 << "About to start" << -1;
        // 100 is the highest progress shown as a percentage. At 101 the text drops the number,
        // while the user role still passes it on unchanged.
        QTest::newRow("in progress") << 8 << 100 << "In Progress (100%)" << 100;
        QTest::newRow("in progress past 100") << 8 << 101 << "In progress" << 101;
        QTest::newRow("complete") << 16 << 100 << "Complete" << -1;
        QTest::newRow("failed") << 32 << 3 << "Failed" << -1;
        // A state that the model does not know falls back to the text for configuring.
        QTest::newRow("other") << 64 << 3 << "Configuring" << -1;
    }

    void restoreStateTexts()
    {
        QFETCH(int, state);
        QFETCH(int, progress);
        QFETCH(QString, text);
        QFETCH(int, userRole);
        Keb::KebJobPtr job(new Keb::KebJob);
        const int id = job->insertEntry(m_clips.at(0), {}, {}, -1);
        // State and progress are set before the model gets the job, so the texts must come from
        // reading the job and not from a change signal.
        job->setEntryRestoreState(Keb::KebJobEntry(id), JobState(state));
        job->setEntryRestoreProgress(Keb::KebJobEntry(id), progress);
        KebJobModel model;
        model.setKebJob(job);
        QCOMPARE(model.index(0, 1).data().toString(), text);
        QCOMPARE(model.index(0, 1).data(Qt::UserRole).toInt(), userRole);
        // A change of the entry redraws its row.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        job->setEntryRestoreProgress(Keb::KebJobEntry(id), progress + 1);
        // One change gives one signal. More would repaint the row needlessly, and none would leave
        // the old progress on screen.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    }

    // Dropped ids: duplicates once, with one message; entries after the row dropped on.
    void dropIds()
    {
        Keb::KebJobPtr job(new Keb::KebJob);
        job->insertEntry(m_clips.at(0), {}, {}, -1);
        job->insertEntry(m_clips.at(1), {}, {}, -1);
        KebJobModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setKebJob(job);
        QSignalSpy errors(&model, &KebJobModel::error);
        std::unique_ptr<QMimeData> mime(drop("application/clip.id.list", idList({3, 3, 4})));
        // The job starts as clips 1, 2. The first 3 goes in behind row 0, giving 1, 3, 2; the
        // second 3 is refused with a message; 4 goes in behind row 0 again, giving 1, 4, 3, 2. The
        // drop still returns true.
        QVERIFY(model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, model.index(0, 0)));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Clip is already in Restore list"));
        // Each is put after row 0, so they come in reverse order.
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("clip4"));
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("clip3"));
        QCOMPARE(model.rowCount(), 4);
    }

    // A sequence entry whose database id equals an entry of the job adds a new entry: it does
    // not move that one.
    void dropSequenceEntries()
    {
        Keb::KebJobPtr job(new Keb::KebJob);
        const int first = job->insertEntry(m_clips.at(0), {}, {}, -1);
        job->insertEntry(m_clips.at(1), {}, {}, -1);
        KebJobModel model;
        model.setKebJob(job);
        Logging::SequenceEntryRecord record;
        record.clipId = 3;
        record.start = frame(260);
        record.end = frame(270);
        record.name = QStringLiteral("Seq");
        // The record's entry id is made equal to the id of the job's first entry. The two are
        // counted separately, so the match must mean nothing to the job.
        record.entryId = first;
        std::unique_ptr<QMimeData> mime(
            drop("application/sequence.entry.list", Logging::writeSequenceEntryList({record})));
        QVERIFY(model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
        // Both old rows stay where they were and the new one comes last. It carries the record's
        // name "Seq", not that of clip 3, and the record's range of frames 260 to 270.
        QCOMPARE(rowsOf(model),
            QStringList(
                {"clip1 00:00:10:00 00:00:13:24", "clip2 00:00:10:00 00:00:13:24", "Seq 00:00:10:10 00:00:10:20"}));
    }

    // A part of a clip the job holds is refused only when both its ends are the part's: another
    // part of the same clip is an entry of its own.
    void partsOfAClip_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("added");
        QTest::newRow("the same part") << 260 << 280 << false;
        QTest::newRow("same start, another end") << 260 << 270 << true;
        QTest::newRow("another start, same end") << 265 << 280 << true;
        QTest::newRow("another part") << 300 << 320 << true;
    }

    void partsOfAClip()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, added);
        Keb::KebJobPtr job(new Keb::KebJob);
        // The part that the dropped ones are compared with: clip 3 from frame 260 to 280.
        job->insertEntry(m_clips.at(2), frame(260), frame(280), -1);
        KebJobModel model;
        model.setKebJob(job);
        QSignalSpy errors(&model, &KebJobModel::error);
        Logging::SequenceEntryRecord record;
        record.clipId = 3;
        record.start = frame(start);
        record.end = frame(end);
        record.name = QStringLiteral("Part");
        std::unique_ptr<QMimeData> mime(
            drop("application/sequence.entry.list", Logging::writeSequenceEntryList({record})));
        // The drop returns true whether or not the part is added. The refusal shows only in the
        // row count and the error signal.
        QVERIFY(model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(model.rowCount(), added ? 2 : 1);
        QCOMPARE(errors.count(), added ? 0 : 1);
        if (!added)
            QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Clip is already in Restore list"));
        // Writes a frame number as a timecode at 25 frames a second: 265 is 10 seconds and 15
        // frames, "00:00:10:15". The minutes are fixed at zero, which holds for numbers below
        // 1500.
        const auto shown = [](int count) {
            return QStringLiteral("00:00:%1:%2")
                .arg(count / 25, 2, 10, QLatin1Char('0'))
                .arg(count % 25, 2, 10, QLatin1Char('0'));
        };
        if (added)
            QCOMPARE(rowsOf(model).last(), QStringLiteral("Part %1 %2").arg(shown(start), shown(end)));
    }

    // The job takes no picture from a list: it encodes and decodes none, whether the list is a
    // drag or copy of this process (read from its own records, before or after its workers) or
    // another program's bytes.
    void listsReadNoPicture_data()
    {
        QTest::addColumn<bool>("sequenceList");
        // "before" or "after" the workers of a drag of this process, or "other" for bytes.
        QTest::addColumn<QString>("source");
        for (const bool sequenceList : {false, true}) {
            const char *list = sequenceList ? "sequence entries" : "log entries";
            QTest::addRow("%s of this process, before its workers", list) << sequenceList << "before";
            QTest::addRow("%s of this process, after its workers", list) << sequenceList << "after";
            QTest::addRow("%s of another program", list) << sequenceList << "other";
        }
    }

    void listsReadNoPicture()
    {
        QFETCH(bool, sequenceList);
        QFETCH(QString, source);
        const int count = 4;
        QList<Logging::LogEntryRecord> logs;
        QList<Logging::SequenceEntryRecord> entries;
        for (int i = 0; i < count; ++i) {
            // The records carry real pictures, each of another colour, so that a model reading
            // them would have something to encode or decode.
            QImage picture(32, 32, QImage::Format_RGB32);
            picture.fill(qRgb(40 * i, 90, 200));
            const QString name = QStringLiteral("Part %1").arg(i);
            logs << Logging::LogEntryRecord {3, frame(260 + 10 * i), frame(265 + 10 * i), name, QString(), -1, picture};
            Logging::SequenceEntryRecord entry;
            entry.clipId = 3;
            entry.start = frame(260 + 10 * i);
            entry.end = frame(265 + 10 * i);
            entry.name = name;
            entry.thumbnail = picture;
            entries << entry;
        }
        const QString format
            = QLatin1String(sequenceList ? Logging::DragMime::SequenceEntryList : Logging::DragMime::LogEntryList);
        Keb::KebJobPtr job(new Keb::KebJob);
        KebJobModel model;
        model.setKebJob(job);

        PictureEncodes encodes;
        // The workers are held before the payload is handed over. At the drop no encoded bytes can
        // then be ready, and the model has to manage with the records themselves.
        if (source == QLatin1String("before"))
            encodes.holdWorkers();
        std::unique_ptr<QMimeData> mime;
        if (source == QLatin1String("other")) {
            // The temporary from toLatin1() lives until the end of this statement, and drop() has
            // made its own string of the type by then.
            mime.reset(drop(format.toLatin1().constData(),
                sequenceList ? Logging::writeSequenceEntryList(entries) : Logging::writeLogEntryList(logs)));
        } else {
            // The unique_ptr takes the object over at once; the plain pointer is kept for the
            // calls that only the deferred type has.
            auto *deferred = new DeferredMimeData;
            mime.reset(deferred);
            deferred->setPayload(
                format, sequenceList ? Logging::sequenceEntryListPayload(entries) : Logging::logEntryListPayload(logs));
            // Waits until the bytes have replaced the work still to do, for up to a minute on a
            // slow machine.
            if (source == QLatin1String("after"))
                QTRY_VERIFY_WITH_TIMEOUT(deferred->isEncoded(format), 60000);
        }
        PictureDecodes decodes;
        // Building the list for the "other" source may itself encode pictures on this thread.
        // Counting from here leaves only what the drop causes.
        const int encodedBefore = encodes.onGuiThread();
        QVERIFY(model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(encodes.onGuiThread() - encodedBefore, 0);
        QCOMPARE(decodes.onGuiThread(), 0);
        QCOMPARE(model.rowCount(), count);
        QCOMPARE(rowsOf(model).first(), QStringLiteral("Part 0 00:00:10:10 00:00:10:15"));
        // The workers must be let go before the wait below; held ones would never finish, and the
        // wait would not return.
        encodes.releaseWorkers();
        Thread::backgroundPool()->waitForDone();
    }

    // Payloads of other applications: cut short or claiming more records than their bytes hold.
    void hostileDrops_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        Logging::SequenceEntryRecord record;
        record.clipId = 3;
        const QByteArray one = Logging::writeSequenceEntryList({record});
        // The lists are first written in full and then damaged, so that everything up to the
        // damage is well formed and the reader gets as far as it.
        QTest::newRow("sequence cut short") << "application/sequence.entry.list" << one.left(one.size() - 3);
        // The count stands in the first four bytes. They are replaced by 7fffffff, which is
        // 2147483647, and mid(4) keeps the bytes of the one real record behind them.
        QTest::newRow("sequence huge count")
            << "application/sequence.entry.list" << QByteArray::fromHex("7fffffff") + one.mid(4);
        // Read as a signed 32-bit number, ffffffff is -1.
        QTest::newRow("sequence negative count")
            << "application/sequence.entry.list" << QByteArray::fromHex("ffffffff") + one.mid(4);
        Logging::LogEntryRecord log;
        log.clipId = 3;
        const QByteArray logs = Logging::writeLogEntryList({log});
        QTest::newRow("log entries cut short") << "application/log.entry.list" << logs.left(20);
        // 00100000 is 1048576 records, a count that could pass as plausible if it were not
        // compared with the bytes present.
        QTest::newRow("log entries huge count")
            << "application/log.entry.list" << QByteArray::fromHex("00100000") + logs.mid(4);
        // fromHex() skips the space, so this is six bytes: a whole first number and half of the
        // next.
        QTest::newRow("range cut short") << "application/clip.mark.in.out" << QByteArray::fromHex("00000003 0000");
        // Three bytes, one less than a single id takes.
        QTest::newRow("ids shorter than one") << "application/clip.id.list" << QByteArray::fromHex("000000");
    }

    void hostileDrops()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        Keb::KebJobPtr job(new Keb::KebJob);
        job->insertEntry(m_clips.at(0), {}, {}, -1);
        KebJobModel model;
        model.setKebJob(job);
        std::unique_ptr<QMimeData> mime(drop(type.toLatin1().constData(), bytes));
        // A damaged payload is refused as a whole, with false, unlike a duplicate, which counts as
        // a handled drop. The entry already in the job shows that nothing was added or lost.
        QVERIFY(!model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(model.rowCount(), 1);
    }

    void readOnlyRefusesDrops()
    {
        Keb::KebJobPtr job(new Keb::KebJob);
        job->setReadOnly(true);
        KebJobModel model;
        model.setKebJob(job);
        // The flag keeps a view from offering the drop. dropMimeData() is called directly below
        // because it has to refuse by itself, whatever the caller asked first.
        QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
        std::unique_ptr<QMimeData> mime(drop("application/clip.id.list", idList({1})));
        QVERIFY(!model.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(model.rowCount(), 0);
    }

    // Rows drag out as sub-clip files through the drag-export seam, written once read on a worker
    // while the drag goes on, or with the Option key as one HTML page, written the same way.
    void dragsOut()
    {
        auto fake = FakeDragExport::installNew();
        Keb::KebJobPtr job(new Keb::KebJob);
        job->setName(QStringLiteral("Promo"), false);
        job->insertEntry(m_clips.at(0), frame(260), frame(300), -1);
        job->insertEntry(Qorm::Image::getImage(55, Qorm::Asset::Asynchronous), -1);
        KebJobModel model;
        model.setKebJob(job);
        // Three cells in two rows: two of the clip's entry and one of the image's. The clip must
        // not be exported twice because two of its cells are selected.
        const QModelIndexList rows = {model.index(0, 0), model.index(0, 3), model.index(1, 0)};
        std::unique_ptr<QMimeData> files(model.mimeData(rows));
        auto *pending = qobject_cast<PendingDragData *>(files.get());
        QVERIFY(pending);
        // mimeData() returns before the files are written, so the data can be compared only once
        // the worker has finished.
        QTRY_VERIFY(pending->isComplete());
        // One file for the clip's row and none for the image, which has no range to cut.
        QCOMPARE(files->urls().size(), 1);
        QCOMPARE(fake->texts(), QStringList {"subclip 1 00:00:10:10 00:00:12:00 'clip1' ''"});
        // A file that could not be made leaves no file list offered.
        fake->failing << QStringLiteral("subclip");
        files.reset(model.mimeData(rows));
        pending = qobject_cast<PendingDragData *>(files.get());
        QVERIFY(pending);
        // The drag also completes when the export fails. The missing format is what tells the two
        // outcomes apart.
        QTRY_VERIFY(pending->isComplete());
        QVERIFY(!files->hasFormat(QStringLiteral("text/uri-list")));
        fake->failing.clear();
        // Qt reports the Option key as Alt. The source replaces the real keyboard for the drags
        // that follow, until cleanup() clears it.
        KebJobModel::setModifiersSource([] { return Qt::KeyboardModifiers(Qt::AltModifier); });
        const int before = fake->calls.size();
        std::unique_ptr<QMimeData> html(model.mimeData(rows));
        // Asking for the data has not called the exporter yet, so starting the drag does not wait
        // for the page.
        QCOMPARE(fake->calls.size(), before);
        pending = qobject_cast<PendingDragData *>(html.get());
        QVERIFY(pending);
        QTRY_VERIFY(pending->isComplete());
        // All three selected cells are passed on to the page, the image's among them, while the
        // files above came from the clip's row alone.
        QCOMPARE(fake->texts().last(), QStringLiteral("html rows:3 name:'Promo' option:1"));
        QCOMPARE(html->urls(), QList<QUrl> {QUrl::fromLocalFile(fake->calls.last().path)});
        // A page that could not be made leaves the drag carrying nothing.
        fake->failing << QStringLiteral("html");
        html.reset(model.mimeData(rows));
        pending = qobject_cast<PendingDragData *>(html.get());
        QVERIFY(pending);
        QTRY_VERIFY(pending->isComplete());
        QVERIFY(html->formats().isEmpty());
        // Takes the fake out of the seam, so that later tests do not export through it.
        DragExportAccess::install(nullptr);
    }

    // (81 - 16) / (16 / 9), truncated; a new aspect ratio resizes the rows at once.
    void rowHeights()
    {
        Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"),
            QVariant::fromValue(Media::AspectRatio(16, 9, Media::AspectRatio::Display)));
        KebJobBrowser browser;
        Keb::KebJobPtr job(new Keb::KebJob);
        job->insertEntry(m_clips.at(0), {}, {}, -1);
        job->insertEntry(m_clips.at(1), {}, {}, -1);
        browser.setKebJob(job);
        // The width is set with the entries already in place, so existing rows have to follow it:
        // 65 * 9 / 16 = 36.56, cut to 36.
        browser.view()->setColumnWidth(KebJobModel::ThumbColumn, 81);
        QCOMPARE(browser.view()->rowHeight(0), 36);
        QCOMPARE(browser.view()->rowHeight(1), 36);
        // The setting changes while the browser is open, and nothing else prompts it. At 4:3 the
        // same width gives 65 * 3 / 4 = 48.75, cut to 48.
        Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"),
            QVariant::fromValue(Media::AspectRatio(4, 3, Media::AspectRatio::Display)));
        QCOMPARE(browser.view()->rowHeight(1), 48);
    }

    // The rows' pictures are fetched to fit what a row shows: the cell as the table paints it, less
    // its margins (4 px around) and the status column (16 px), of the display's aspect ratio.
    void picturesAreAskedForAtTheSizeShown_data()
    {
        // The grid line takes one pixel each way from a cell. A column of 216 gives rows of 200 *
        // 9 / 16 = 112, so cells of 215 x 111; less 8 for the margins that is 103 high, and 103 *
        // 16 / 9 = 183 wide. The height sets the size in all three rows, as the width has room to
        // spare: 215 - 8 - 16 = 191.
        QTest::addColumn<int>("width");
        QTest::addColumn<Media::AspectRatio>("aspectRatio");
        QTest::addColumn<QSize>("pictureSize");
        // 80 x 35 cells: 27 px high, 48 wide.
        QTest::newRow("81 px") << 81 << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << QSize(48, 27);
        // 80 x 47 cells: 39 px high, 52 wide.
        QTest::newRow("81 px, 4:3") << 81 << Media::AspectRatio(4, 3, Media::AspectRatio::Display) << QSize(52, 39);
        // 215 x 111 cells: 103 px high, 183 wide.
        QTest::newRow("216 px") << 216 << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << QSize(183, 103);
    }

    void picturesAreAskedForAtTheSizeShown()
    {
        QFETCH(int, width);
        QFETCH(Media::AspectRatio, aspectRatio);
        QFETCH(QSize, pictureSize);
        Settings::instance()->setValue(
            Settings::Key("playback/display-aspect-ratio"), QVariant::fromValue(aspectRatio));
        KebJobBrowser browser;
        Keb::KebJobPtr job(new Keb::KebJob);
        job->insertEntry(m_clips.at(0), {}, {}, -1);
        browser.setKebJob(job);
        browser.view()->setColumnWidth(KebJobModel::ThumbColumn, width);
        // The size that the model asks for and the size that the delegate paints in the real cell
        // are worked out apart and must agree. Otherwise the pictures would be scaled again when
        // painted.
        QCOMPARE(browser.model()->pictureSize(), pictureSize);
        const QRect cell = browser.view()->visualRect(browser.model()->index(0, KebJobModel::ThumbColumn));
        const auto *delegate = static_cast<Qorm::ModelItemDelegate *>(browser.view()->itemDelegate());
        QCOMPARE(delegate->pictureSize(cell.size()), pictureSize);
    }

    // A drag of the picture column's edge asks for the rows' pictures once, at the size it stops
    // at.
    void picturesAskedForOnceADragEnds()
    {
        Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"),
            QVariant::fromValue(Media::AspectRatio(16, 9, Media::AspectRatio::Display)));
        KebJobBrowser browser;
        Keb::KebJobPtr job(new Keb::KebJob);
        job->insertEntry(m_clips.at(0), {}, {}, -1);
        browser.setKebJob(job);
        QHeaderView *header = browser.view()->horizontalHeader();
        // A width set by code, with no mouse button down, takes effect on the pictures at once.
        header->resizeSection(KebJobModel::ThumbColumn, 81);
        QCOMPARE(browser.model()->pictureSize(), QSize(48, 27));
        // A header is a scroll area, so its mouse events go to the viewport and positions are
        // counted from there.
        QWidget *edges = header->viewport();
        // The last pixel of the 81 px wide section, near enough to its edge for the header to
        // start a resize instead of a move or a click.
        const int edge = header->sectionViewportPosition(KebJobModel::ThumbColumn) + 80;
        const int y = header->height() / 2;
        WidgetEvents::press(edges, QPoint(edge, y));
        // The column follows the mouse through 131, 181 and 216 px, while the picture size stays
        // at that of 81 px. Asking again at each step would fetch pictures that are out of date a
        // moment later.
        for (const int by : {50, 100, 135}) {
            WidgetEvents::drag(edges, QPoint(edge + by, y));
            QCOMPARE(header->sectionSize(KebJobModel::ThumbColumn), 81 + by);
            QCOMPARE(browser.model()->pictureSize(), QSize(48, 27));
        }
        WidgetEvents::release(edges, QPoint(edge + 135, y));
        // The size for a column of 216 px, the same as in the table of the test above.
        QCOMPARE(browser.model()->pictureSize(), QSize(183, 103));
    }

    void menus_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("actions");
        // Two selected entries are named in the text and six are not. Opening the parent clip is
        // offered for a single entry only, and a read-only job loses the removal but keeps the
        // opening.
        QTest::newRow("six") << 6 << false << QStringList {"Remove entries from Job"};
        QTest::newRow("two") << 2 << false << QStringList {"Remove 'clip1, clip2' from Job"};
        QTest::newRow("one") << 1 << false << QStringList {"Remove 'clip1' from Job", "Open Parent Clip of 'clip1'"};
        QTest::newRow("one, read-only") << 1 << true << QStringList {"Open Parent Clip of 'clip1'"};
    }

    void menus()
    {
        QFETCH(int, rows);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, actions);
        // Stands in for the real menu, which would block the test until someone chose from it, and
        // records the texts offered. It is declared before the browser and so outlives it.
        ScriptedModalCalls modal;
        KebJobBrowser browser;
        browser.setModalCalls(&modal);
        Keb::KebJobPtr job(new Keb::KebJob);
        // The starts differ, so clips that come round again are other parts and not duplicates.
        // The first two rows are clip1 and clip2, as the expected texts need.
        for (int i = 0; i < 6; ++i)
            job->insertEntry(m_clips.at(i % 3), frame(250 + i), frame(300), -1);
        job->setReadOnly(readOnly);
        browser.setKebJob(job);
        browser.resize(600, 400);
        browser.show();
        // Select without Clear adds to the selection, so the rows pile up from the top.
        for (int row = 0; row < rows; ++row)
            browser.view()->selectionModel()->select(
                browser.view()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The signal is sent by hand instead of a right click, so the test does not depend on
        // where the rows lie on screen.
        emit browser.view()->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(modal.menus().size(), 1);
        QCOMPARE(modal.menus().first(), actions);
    }

    void openParentOfAnImage()
    {
        ScriptedModalCalls modal;
        KebJobBrowser browser;
        browser.setModalCalls(&modal);
        Keb::KebJobPtr job(new Keb::KebJob);
        job->insertEntry(Qorm::Image::getImage(56, Qorm::Asset::Asynchronous), -1);
        // A read-only job offers no removal, which leaves one action in the menu.
        job->setReadOnly(true);
        browser.setKebJob(job);
        // The two spies tell the ways of opening apart: an image has to go out through the view's
        // openEntry and must not be announced as a clip.
        QSignalSpy open(browser.view(), &KebJobView::openEntry);
        QSignalSpy clips(&browser, &KebJobBrowser::clipActivated);
        browser.view()->selectRow(0);
        // The choice is laid down beforehand, as the menu is answered while the request below is
        // still being handled.
        modal.chooseNext(QStringLiteral("Open Parent Clip"));
        emit browser.view()->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(modal.menus().first(), QStringList {"Open Parent Clip"});
        QCOMPARE(open.count(), 1);
        QCOMPARE(clips.count(), 0);
    }

    void deleteRemovesTheSelection()
    {
        KebJobBrowser browser;
        Keb::KebJobPtr job(new Keb::KebJob);
        // The same clip four times, with starts at 250 to 253, so the start tells which entry is
        // left.
        for (int i = 0; i < 4; ++i)
            job->insertEntry(m_clips.at(0), frame(250 + i), frame(300), -1);
        browser.setKebJob(job);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        // The gap in the selection matters. Rows move up as others go, so removing 0, 1 and 3 by
        // their first numbers from the top would take the wrong entries.
        for (int row : {0, 1, 3})
            browser.view()->selectionModel()->select(
                browser.view()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        browser.view()->setFocus();
        // The key goes to the view, which has to be shown and have the focus for its shortcut or
        // key handling to work as for a user.
        QTest::keyClick(browser.view(), Qt::Key_Delete);
        QCOMPARE(job->size(), 1);
        // Start 252 belongs to row 2, the one that was not selected.
        QCOMPARE(job->entryAt(0).start(), frame(252));
    }

private:
    // Fixes the local zone, 5:30 ahead of UTC, from the moment the test object is made, so that
    // local dates do not depend on the machine.
    PinnedTimeZone m_zone {"Asia/Kolkata"};
    QTemporaryDir m_home;
    // Declared before m_clips, so it is destroyed after them: members go in reverse order.
    std::unique_ptr<Qorm::AssetRegister> m_register;
    // Positions run one behind the ids: at(0) is clip 1 and at(3) is clip 4, the one with backups.
    QList<Qorm::ClipPtr> m_clips;
};

QTEST_MAIN(TestKebJobModel)
#include "tst_kebjobmodel.moc"
