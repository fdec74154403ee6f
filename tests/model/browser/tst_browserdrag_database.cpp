// The parts of a drag that read the asset database: log entries and the captures of the clips in
// a sequence.
#include "DatabaseTestSupport.h"
#include "DragTestSupport.h"
#include "TestFixtures.h"
#include "dragexport/FakeDragExport.h"

#include "database/core/Connection.h"
#include "interchange/nle/NLE.h"
#include "model/assets/AssetRegister.h"
#include "model/browser/BrowserDragPipeline.h"
#include "model/browser/InternalDragData.h"
#include "model/sequences/Sequence.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

using namespace Qorm;
using namespace DragTest;
using Database::Connection;
using DatabaseTest::DirectConnection;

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

private:
    AssetEntry entry(const QString &token) const;
    QList<AssetEntry> entries(const QString &tokens) const;

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    std::unique_ptr<AssetRegister> m_register;
    QMap<QString, ClipPtr> m_clips;
    SequencePtr m_sequence;
    std::shared_ptr<FakeDragExport> m_fake;
};

void TestBrowserDragDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Log entry 7 over clip 40. Capture 5 holds clips 301 and 302, capture 6 only clip 401.
void TestBrowserDragDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.logging"), QStringLiteral("velmorant.link_chains_groups"),
        QStringLiteral("velmorant.link_chunk_groups_files")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, thumbnail, in_time, out_time, "
                                       "comment, name ) VALUES( 7, '', '10:00:01:00:25/1', '10:00:02:00:25/1', "
                                       "'nice', 'Smile' )")));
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
    add("301", {301, 1301, "Angle A", tc(10, 0), tc(10, 10), true, {}, {}, 5});
    add("302", {302, 1302, "Angle B", tc(10, 0), tc(10, 10), true, {}, {}, 5});
    add("401", {401, 1401, "Single", tc(11, 0), tc(11, 10), true, {}, {}, 6});

    m_sequence = SequencePtr(new Sequence(Sequence::SEQUENCE_DATABASE, 77));
    m_sequence->setName(QStringLiteral("Edit"), false);
    m_sequence->insertEntry(m_clips["301"], tc(10, 1), tc(10, 2), -1);
    m_sequence->insertEntry(m_clips["401"], tc(11, 1), tc(11, 3), -1);
    m_sequence->insertEntry(m_clips["302"], tc(10, 3), tc(10, 4), -1);
    m_fake = FakeDragExport::installNew();
}

void TestBrowserDragDatabase::cleanup()
{
    DragExportAccess::install(nullptr);
    m_fake.reset();
    NLE::setPreferredNLE(NLE::NoNLE);
    m_sequence.reset();
    m_clips.clear();
    m_register.reset();
}

void TestBrowserDragDatabase::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// "c40:log7" log entry 7 of clip 40, "g301,302" a clip group, "seq" the sequence.
AssetEntry TestBrowserDragDatabase::entry(const QString &token) const
{
    if (token == QLatin1String("seq"))
        return AssetEntry(m_sequence, -1);
    if (token.startsWith(QLatin1Char('g'))) {
        QList<ClipPtr> group;
        for (const QString &id : token.mid(1).split(QLatin1Char(',')))
            group << m_clips.value(id);
        return AssetEntry(group);
    }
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
    QTest::newRow("missing log entry: no clip id, no record")
        << "c40:log8" << QStringList {assets, list} << QByteArray() << logRecords({});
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

    QTest::newRow("capture of several clips once, single clips as ranges")
        << "seq c401" << QStringList {"group:301,302", "sequence:Edit", "clip:401"}
        << QStringList {"group:301,302", "clip:401 11:00:01:00-11:00:03:00", "clip:401", "sequence:Edit"};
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
    QCOMPARE(data.urls(), QList<QUrl> {QUrl::fromLocalFile(m_fake->calls.first().path)});
}

QTEST_MAIN(TestBrowserDragDatabase)
#include "tst_browserdrag_database.moc"
