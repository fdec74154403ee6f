// The parts of a drag that read the asset database: log entries and the captures of the clips in
// a sequence. A drag started from a browser model reads them on a worker: with the tables held
// locked the GUI thread turns on and makes no blocking call, and once they are let go the drag's
// data is what the waiting form writes.
#include "DatabaseTestSupport.h"
#include "DragTestSupport.h"
#include "GuiGapProbe.h"
#include "TestFixtures.h"
#include "dragexport/FakeDragExport.h"

#include "database/core/Connection.h"
#include "interchange/nle/NLE.h"
#include "model/assets/AssetRegister.h"
#include "model/browser/BrowserDragData.h"
#include "model/browser/BrowserDragPipeline.h"
#include "model/browser/InternalDragData.h"
#include "model/sequences/Sequence.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace Qorm;
using namespace DragTest;
using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

// A table write-locked from a session of its own: other sessions' reads of it wait until it is
// let go (LOCK TABLES has no prepared form, so this session's statements go as text).
class TableLock
{
public:
    // The connection gets a name of its own, made from a UUID, so the lock belongs to a session
    // separate from the one the code under test reads through. A session is never held up by its
    // own table lock.
    explicit TableLock(const QString &table)
        : m_name(QStringLiteral("lock-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const TestFixtures::ServerInfo server = TestFixtures::mariadb();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        // The lock is sent only if the connection opened. Either failure leaves m_locked false, so
        // a test has to check isLocked() before it relies on readers waiting.
        m_locked = db.open() && QSqlQuery(db).exec(QStringLiteral("LOCK TABLES %1 WRITE").arg(table));
    }
    // Also runs when a failed check leaves the test early, so the table never stays locked for the
    // next one. The connection may only be removed once no QSqlDatabase handle to it is left; the
    // one used to close it is a temporary that is gone by then.
    ~TableLock()
    {
        release();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isLocked() const { return m_locked; }
    // May be called more than once: the first call clears m_locked, and the destructor's call then
    // sends nothing.
    void release()
    {
        // Passing false keeps database() from opening the connection again if it is closed.
        if (m_locked)
            QSqlQuery(QSqlDatabase::database(m_name, false)).exec(QStringLiteral("UNLOCK TABLES"));
        m_locked = false;
    }

private:
    QString m_name;
    bool m_locked = false;
};

// Every format but the files' addresses, which name new files each time.
QMap<QString, QByteArray> payloads(const QMimeData &data)
{
    // Keyed by format, so two of these maps compare without regard to the order of the formats.
    // Tests that care about the order compare formats() as well.
    QMap<QString, QByteArray> values;
    for (const QString &format : data.formats()) {
        if (format != QLatin1String("text/uri-list"))
            values.insert(format, data.data(format));
    }
    return values;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every row starts from freshly written
// tables, new clips and a new fake export.
class TestBrowserDragDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void logEntryPayloads_data();
    void logEntryPayloads();
    void sequenceClipsFirst_data();
    void sequenceClipsFirst();
    void finalCutProXProjectOfASequence();
    void dragWhileTheDatabaseWaits_data();
    void dragWhileTheDatabaseWaits();
    void dragWithoutDatabase();

private:
    AssetEntry entry(const QString &token) const;
    QList<AssetEntry> entries(const QString &tokens) const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    std::unique_ptr<AssetRegister> m_register;
    // Keyed by the clip id as text, which is how the tokens read by entry() name a clip.
    QMap<QString, ClipPtr> m_clips;
    SequencePtr m_sequence;
    std::shared_ptr<FakeDragExport> m_fake;
};

void TestBrowserDragDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    // A failure in initTestCase() keeps Qt Test from running the test functions, so none of them
    // starts without a server.
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Log entry 7 over clip 40. Capture 5 holds clips 301 and 302, capture 6 only clip 401.
void TestBrowserDragDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // The rows below have fixed ids and are written again for each data row, so whatever the last
    // one left has to go first.
    QVERIFY(direct.empty({QStringLiteral("velmorant.logging"), QStringLiteral("velmorant.link_chains_groups"),
        QStringLiteral("velmorant.link_chunk_groups_files")}));
    // The stored name 'Smile' differs from the name "Shown" that entry() gives its log entries. A
    // payload that says Smile can therefore only have come from this row.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, thumbnail, in_time, out_time, "
                                       "comment, name ) VALUES( 7, '', '10:00:01:00:25/1', '10:00:02:00:25/1', "
                                       "'nice', 'Smile' )")));
    // A capture reaches its clips in two steps: capture 5 leads to group 50 here, and group 50 to
    // clips 301 and 302 in the next table. Capture 6 leads by way of group 60 to clip 401 alone.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups VALUES( 5, 50 ), ( 6, 60 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) "
                                       "VALUES( 50, 301 ), ( 50, 302 ), ( 60, 401 )")));
    m_register = std::make_unique<AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();

    auto add = [this](const QString &key, ClipSpec spec) {
        spec.registered = true;
        m_clips.insert(key, makeClip(spec));
    };
    add("40", {40, 140, "Clip 40", tc(10, 0), tc(10, 10), true, {}, picture(Qt::blue)});
    // The last value is the capture, matching the first column of link_chains_groups. Clip 40 is
    // made without one.
    add("301", {301, 1301, "Angle A", tc(10, 0), tc(10, 10), true, {}, {}, 5});
    add("302", {302, 1302, "Angle B", tc(10, 0), tc(10, 10), true, {}, {}, 5});
    add("401", {401, 1401, "Single", tc(11, 0), tc(11, 10), true, {}, {}, 6});

    m_sequence = SequencePtr(new Sequence(Sequence::SEQUENCE_DATABASE, 77));
    m_sequence->setName(QStringLiteral("Edit"), false);
    // The two clips of capture 5 stand on either side of clip 401, so the capture is met twice on
    // the way through the sequence and has to be listed once.
    m_sequence->insertEntry(m_clips["301"], tc(10, 1), tc(10, 2), -1);
    m_sequence->insertEntry(m_clips["401"], tc(11, 1), tc(11, 3), -1);
    m_sequence->insertEntry(m_clips["302"], tc(10, 3), tc(10, 4), -1);
    m_fake = FakeDragExport::installNew();
}

void TestBrowserDragDatabase::cleanup()
{
    // The fake is taken out of use before the test lets go of its own reference to it.
    DragExportAccess::install(nullptr);
    m_fake.reset();
    // The preferred editor is global state that some tests change. Resetting it here also covers
    // tests that stop at a failed check, and dragWithoutDatabase() depends on it.
    NLE::setPreferredNLE(NLE::NoNLE);
    m_sequence.reset();
    m_clips.clear();
    // The register goes last, after the test's references to the clips that were made as
    // registered.
    m_register.reset();
}

void TestBrowserDragDatabase::cleanupTestCase()
{
    // The connection is opened in init(), so there may be none to remove if the run ended before
    // that.
    if (Connection::haveInstance())
        Connection::remove();
}

// "c40:log7" log entry 7 of clip 40, "g301,302" a clip group, "seq" the sequence.
AssetEntry TestBrowserDragDatabase::entry(const QString &token) const
{
    if (token == QLatin1String("seq"))
        return AssetEntry(m_sequence, -1);
    // The order in the token is kept: "g302,301" gives a group with 302 first, which
    // sequenceClipsFirst() uses to offer a group in another order than the stored one.
    if (token.startsWith(QLatin1Char('g'))) {
        QList<ClipPtr> group;
        for (const QString &id : token.mid(1).split(QLatin1Char(',')))
            group << m_clips.value(id);
        return AssetEntry(group);
    }
    // For "c40:log7" the part before the colon is "c40", which without its first letter gives key
    // 40. The rest is "log7", whose number from the fourth character on is entry id 7. A plain
    // "c40" has an empty rest and becomes the whole clip.
    const ClipPtr clip = m_clips.value(token.section(QLatin1Char(':'), 0, 0).mid(1));
    const QString kind = token.section(QLatin1Char(':'), 1);
    if (kind.startsWith(QLatin1String("log")))
        return AssetEntry(
            clip, kind.mid(3).toInt(), QStringLiteral("Shown"), tc(10, 1), tc(10, 2), QString(), QString());
    return AssetEntry(clip);
}

QList<AssetEntry> TestBrowserDragDatabase::entries(const QString &tokens) const
{
    QList<AssetEntry> list;
    for (const QString &token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list << entry(token);
    return list;
}

void TestBrowserDragDatabase::logEntryPayloads_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QByteArray>("preview");
    QTest::addColumn<QByteArray>("records");

    const QString list = QString::fromLatin1(InternalDragMime::LogEntryList);
    const QString assets = QString::fromLatin1(InternalDragMime::AssetIdList);
    const QByteArray smile = logRecords({{40, tc(10, 1), tc(10, 2), "Smile", "nice", 7, picture(Qt::blue)}});

    QTest::newRow("one log entry: its preview and record")
        << "c40:log7" << QStringList {InternalDragMime::PreviewLogId, assets, list} << ids({40, 7}) << smile;
    // Id 8 is not in the table. The record list is still offered, but holds zero records, and the
    // asset is listed as usual.
    QTest::newRow("missing log entry: no clip id, no record")
        << "c40:log8" << QStringList {assets, list} << QByteArray() << logRecords({});
    // Both entries belong to asset 140, yet the test expects the same asset list as for one entry,
    // so an asset is written once.
    QTest::newRow("log entry and its whole clip: the log entry's preview")
        << "c40:log7 c40" << QStringList {InternalDragMime::PreviewLogId, assets, InternalDragMime::ClipIdList, list}
        << ids({40, 7}) << smile;
}

void TestBrowserDragDatabase::logEntryPayloads()
{
    QFETCH(QString, entries);
    QFETCH(QStringList, formats);
    QFETCH(QByteArray, preview);
    QFETCH(QByteArray, records);

    QMimeData data;
    doInternalDrag(&data, this->entries(entries));
    // Compares lists, so the order in which the formats were set counts too.
    QCOMPARE(data.formats(), formats);
    QCOMPARE(data.data(InternalDragMime::PreviewLogId), preview);
    QCOMPARE(data.data(InternalDragMime::LogEntryList), records);
    QCOMPARE(data.data(InternalDragMime::AssetIdList), ids({1, 140}));
}

void TestBrowserDragDatabase::sequenceClipsFirst_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QStringList>("multi");
    QTest::addColumn<QStringList>("result");

    // Clip 401 is alone in its capture, so addMultiClipsForSequences() adds nothing for it.
    // preProcessAssets() then lists it with the range the sequence uses, 11:00:01:00 to
    // 11:00:03:00, beside the whole clip that was dragged itself, and moves the sequence to the
    // end.
    QTest::newRow("capture of several clips once, single clips as ranges")
        << "seq c401" << QStringList {"group:301,302", "sequence:Edit", "clip:401"}
        << QStringList {"group:301,302", "clip:401 11:00:01:00-11:00:03:00", "clip:401", "sequence:Edit"};
    // The group was dragged as 302,301 while the table has 301 first. It still counts as the same
    // capture and is not added again.
    QTest::newRow("a dragged group counts as seen")
        << "g302,301 seq" << QStringList {"group:302,301", "sequence:Edit"}
        << QStringList {"group:302,301", "clip:401 11:00:01:00-11:00:03:00", "sequence:Edit"};
}

void TestBrowserDragDatabase::sequenceClipsFirst()
{
    QFETCH(QString, entries);
    QFETCH(QStringList, multi);
    QFETCH(QStringList, result);

    const QList<AssetEntry> list = this->entries(entries);
    QCOMPARE(describe(addMultiClipsForSequences(list)), multi);
    QCOMPARE(describe(preProcessAssets(list)), result);
}

void TestBrowserDragDatabase::finalCutProXProjectOfASequence()
{
    NLE::setPreferredNLE(NLE::FinalCutNLE);
    NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
    QMimeData data;
    doExternalDrag(&data, entries("seq"), nullptr);
    QCOMPARE(m_fake->texts(),
        QStringList {"project '' folders:0 [group:301,302; clip:401 11:00:01:00 11:00:03:00 'Single' ''; "
                     "sequence:Edit]"});
    // The drag must offer the very file that the fake was asked to write, and no other.
    QCOMPARE(data.urls(), QList<QUrl> {QUrl::fromLocalFile(m_fake->calls.first().path)});
}

void TestBrowserDragDatabase::dragWhileTheDatabaseWaits_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("finalCutProX");

    QTest::newRow("log entry: its record") << "c40:log7 c40"
                                           << "velmorant.logging" << false;
    QTest::newRow("sequence for Final Cut Pro X: its clips' captures") << "seq"
                                                                       << "velmorant.link_chunk_groups_files" << true;
}

// The user drags rows whose drag reads the database while it does not answer.
void TestBrowserDragDatabase::dragWhileTheDatabaseWaits()
{
    QFETCH(QString, entries);
    QFETCH(QString, table);
    QFETCH(bool, finalCutProX);
    if (finalCutProX) {
        NLE::setPreferredNLE(NLE::FinalCutNLE);
        NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
    }
    DragKeys::setOverride(Qt::NoModifier);
    DragTest::ListModel model;
    model.rows = this->entries(entries);
    QModelIndexList indexes;
    for (int row = 0; row < model.rowCount(); ++row)
        indexes << model.index(row, 0);
    // What the waiting form writes.
    QMimeData expected;
    // Has to run before the table is locked: this form reads on the calling thread and would wait
    // for a lock that the same thread is to release.
    MediaMetaDataModel::handleDrag(&expected, model.rows, nullptr);
    const QStringList expectedFiles = m_fake->texts();
    // Without this, the comparison of files at the end could pass with both sides empty.
    QVERIFY(!expectedFiles.isEmpty());
    // Forgets the files of the waiting form, so that calls seen from here on belong to the model's
    // drag.
    m_fake->calls.clear();

    TableLock lock(table);
    QVERIFY(lock.isLocked());
    // Made before mimeData(), so that a blocking call in there shows up as well.
    GuiGapProbe probe;
    std::unique_ptr<QMimeData> data(model.mimeData(indexes));
    auto *drag = qobject_cast<BrowserDragData *>(data.get());
    QVERIFY(drag);
    // The signal cannot be missed by connecting this late, as the read it depends on waits until
    // the lock is released further down.
    QSignalSpy completed(drag, &BrowserDragData::completed);
    // The GUI thread turns while the database does not answer; the data offers the file list
    // meanwhile, without bytes, and holds nothing else.
    QTRY_VERIFY(probe.ticks() > 20);
    QVERIFY(!drag->isComplete());
    QCOMPARE(data->formats(), QStringList {QStringLiteral("text/uri-list")});
    QVERIFY(m_fake->calls.isEmpty());

    lock.release();
    // Waits up to ten seconds, running the event loop meanwhile, since the completion arrives
    // through it.
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
    QVERIFY(drag->isComplete());
    QCOMPARE(data->formats(), expected.formats());
    QCOMPARE(payloads(*data), payloads(expected));
    QCOMPARE(m_fake->texts(), expectedFiles);
    // Only the number of addresses is compared, because each drag names new files; payloads()
    // leaves them out for the same reason.
    QCOMPARE(data->urls().size(), expected.urls().size());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    DragKeys::setOverride(std::nullopt);
}

// Rows whose drag reads nothing from the database (the sequence while Final Cut Pro X is not the
// editor): the data is complete with the database locked.
void TestBrowserDragDatabase::dragWithoutDatabase()
{
    DragKeys::setOverride(Qt::NoModifier);
    DragTest::ListModel model;
    model.rows = entries("seq c401");
    // This is the table that the captures of the sequence's clips would be read from. The lock is
    // held to the end of the test, so a read of it would keep the data from completing and the
    // wait below would time out.
    TableLock lock(QStringLiteral("velmorant.link_chunk_groups_files"));
    QVERIFY(lock.isLocked());
    GuiGapProbe probe;
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0), model.index(1, 0)}));
    auto *drag = qobject_cast<BrowserDragData *>(data.get());
    QVERIFY(drag);
    QTRY_VERIFY(drag->isComplete());
    QCOMPARE(data->data(InternalDragMime::SequenceIdList), ids({77}));
    QCOMPARE(data->data(InternalDragMime::ClipIdList), ids({401}));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    DragKeys::setOverride(std::nullopt);
}

QTEST_MAIN(TestBrowserDragDatabase)
#include "tst_browserdrag_database.moc"
