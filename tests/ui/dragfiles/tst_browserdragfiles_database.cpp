// The drag of browser rows with the drag export behind it, against a metadata stand-in that
// answers late and the fixture's database: for every kind of row (a clip, a subclip, a log entry,
// a clip group, a sequence, a project of several rows for Final Cut Pro X) the file list is offered
// from the drag's start without bytes, the GUI thread waits on nothing while the files are read,
// and the files the drag then carries hold what the one-call form writes.
#include "CustomUIWait.h"
#include "DatabaseTestSupport.h"
#include "DragTestSupport.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "interchange/nle/NLE.h"
#include "model/assets/AssetRegister.h"
#include "model/browser/BrowserDragData.h"
#include "model/dragexport/DragKeys.h"
#include "model/dragexport/DragUtil.h"
#include "model/sequences/Sequence.h"
#include "records/logentries/LogEntryData.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/DragExport.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

const int gCapture = 43;
const int gLogEntry = 7;
const qint64 tenHours = 10 * 3600 * 25;
// How late the stand-in answers each request.
const int gDelayMs = 600;

// The file's bytes; an FCP XML asset's uid is new in every file written.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("unreadable ") + path.toUtf8();
    return QString::fromUtf8(file.readAll())
        .replace(QRegularExpression(QStringLiteral(" uid=\"[0-9a-f]+\"")), QStringLiteral(" uid=\"\""))
        .toUtf8();
}

QList<QByteArray> carried(const QMimeData &data)
{
    QList<QByteArray> files;
    for (const QUrl &url : data.urls())
        files << contents(url.toLocalFile());
    return files;
}

} // namespace

class TestBrowserDragFilesDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dragsReadOffTheGuiThread_data();
    void dragsReadOffTheGuiThread();

private:
    QList<AssetEntry> entries(const QString &tokens, bool opAtom);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    int m_nextId = 600;
};

void TestBrowserDragFilesDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    // The template provider's first load, which the drags' context reads, is done before them.
    QVERIFY(CustomUIWait::settled());
    DragExportAccess::install(std::make_shared<DragExport>());
    DragKeys::setOverride(Qt::NoModifier);
    // A log entry of the clips' capture: the markers of every clip file.
    Qorm::LogEntryData marker;
    marker.setCaptureID(gCapture);
    marker.setInTime(SequenceTest::frame(tenHours + 30));
    marker.setOutTime(SequenceTest::frame(tenHours + 40));
    marker.setComment(QStringLiteral("inside"));
    marker.setName(QStringLiteral("inside"), false);
    m_service.put(QStringLiteral("log_entries"), 1, marker.toJSON(0).toMap());
}

// The stored log entry the log-entry row names.
void TestBrowserDragFilesDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.logging")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, thumbnail, in_time, out_time, "
                                       "comment, name ) VALUES( %1, '', '10:00:01:00:25/1', '10:00:02:00:25/1', "
                                       "'nice', 'Smile' )")
                            .arg(gLogEntry)));
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
}

void TestBrowserDragFilesDatabase::cleanup()
{
    m_service.setReplyDelay(0);
    DragUtil::cleanup();
    NLE::setPreferredNLE(NLE::NoNLE);
    NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
    m_register.reset();
}

void TestBrowserDragFilesDatabase::cleanupTestCase()
{
    DragKeys::setOverride(std::nullopt);
    DragExportAccess::install(nullptr);
    QormAPI::setClientForTesting(nullptr);
    if (Connection::haveInstance())
        Connection::remove();
}

// "c" a clip, "c:sub" part of it, "c:log" its stored log entry, "g" a group of two clips of one
// start, "seq" a sequence of two clips.
QList<AssetEntry> TestBrowserDragFilesDatabase::entries(const QString &tokens, bool opAtom)
{
    const auto clipOf = [this, opAtom](qint64 start) {
        SequenceTest::ClipSpec spec;
        spec.id = ++m_nextId;
        spec.name = QStringLiteral("Clip%1").arg(spec.id);
        spec.type = opAtom ? Util::FileType::mxfopatom() : Util::FileType::mov();
        spec.start = start;
        spec.captureId = gCapture;
        spec.source = QStringLiteral("cam %1").arg(spec.id);
        spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
        spec.path = QStringLiteral("Media/%1.mxf").arg(spec.name);
        return SequenceTest::makeClip(spec);
    };
    QList<AssetEntry> list;
    for (const QString &token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const Qorm::ClipPtr clip = clipOf(tenHours);
        if (token == QLatin1String("c")) {
            list << AssetEntry(clip);
        } else if (token == QLatin1String("c:sub")) {
            list << AssetEntry(clip, -1, QStringLiteral("Part"), SequenceTest::frame(tenHours + 20),
                SequenceTest::frame(tenHours + 80), QString(), QString());
        } else if (token == QLatin1String("c:log")) {
            list << AssetEntry(clip, gLogEntry, QStringLiteral("Smile"), SequenceTest::frame(tenHours + 25),
                SequenceTest::frame(tenHours + 50), QStringLiteral("nice"), QString());
        } else if (token == QLatin1String("g")) {
            list << AssetEntry(QList<Qorm::ClipPtr> {clip, clipOf(tenHours)});
        } else if (token == QLatin1String("seq")) {
            Qorm::SequencePtr sequence(new Qorm::Sequence(QList<Qorm::ClipPtr>(), Qorm::Sequence::SEQUENCE_CAPTURE));
            sequence->insertEntry(
                Qorm::SequenceEntry(clip, SequenceTest::frame(tenHours + 5), SequenceTest::frame(tenHours + 60),
                    QStringLiteral("Entry0"), QImage(), QStringLiteral("note")),
                -1);
            sequence->insertEntry(clipOf(tenHours + 1000), SequenceTest::frame(tenHours + 1000),
                SequenceTest::frame(tenHours + 1100), -1);
            list << AssetEntry(sequence, -1);
        }
    }
    return list;
}

void TestBrowserDragFilesDatabase::dragsReadOffTheGuiThread_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("nle");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("opAtom");
    QTest::addColumn<int>("files");
    // Whether the files need the service (the markers of a clip's capture, the AAF it makes).
    QTest::addColumn<bool>("asks");

    QTest::newRow("clip: FCP XML") << "c" << int(NLE::NoNLE) << 10 << false << 1 << true;
    QTest::newRow("clip: the service's AAF") << "c" << int(NLE::AvidNLE) << 10 << true << 1 << true;
    QTest::newRow("subclip") << "c:sub" << int(NLE::AvidNLE) << 10 << true << 1 << true;
    QTest::newRow("log entry") << "c:log" << int(NLE::PremiereNLE) << 10 << false << 1 << true;
    QTest::newRow("clip group: multicam AAF") << "g" << int(NLE::AvidNLE) << 10 << true << 1 << true;
    QTest::newRow("clip group: multiclip XML") << "g" << int(NLE::FinalCutNLE) << 7 << false << 1 << false;
    QTest::newRow("sequence: the service's AAF") << "seq" << int(NLE::AvidNLE) << 10 << true << 1 << true;
    QTest::newRow("sequence: XML") << "seq" << int(NLE::FinalCutNLE) << 7 << false << 1 << false;
    QTest::newRow("rows of every kind: one Final Cut Pro X project")
        << "c c:sub c:log g seq" << int(NLE::FinalCutNLE) << 10 << false << 1 << true;
    QTest::newRow("rows of every kind, one file each")
        << "c c:sub c:log g seq" << int(NLE::AvidNLE) << 10 << true << 5 << true;
}

void TestBrowserDragFilesDatabase::dragsReadOffTheGuiThread()
{
    QFETCH(QString, rows);
    QFETCH(int, nle);
    QFETCH(int, version);
    QFETCH(bool, opAtom);
    QFETCH(int, files);
    QFETCH(bool, asks);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    NLE::FCP::setPreferredVersion(version);
    DragTest::ListModel model;
    model.rows = entries(rows, opAtom);
    QModelIndexList indexes;
    for (int row = 0; row < model.rowCount(); ++row)
        indexes << model.index(row, 0);

    // What the one-call form writes, waiting on the service.
    QMimeData expected;
    MediaMetaDataModel::handleDrag(&expected, model.rows, nullptr);
    QCOMPARE(expected.urls().size(), files);
    m_service.server().clearRequests();

    m_service.setReplyDelay(gDelayMs);
    GuiGapProbe probe(gDelayMs);
    std::unique_ptr<QMimeData> data(model.mimeData(indexes));
    auto *drag = qobject_cast<BrowserDragData *>(data.get());
    QVERIFY(drag);
    // Offered from the start, as other applications learn the formats then; its bytes come with
    // the files.
    QVERIFY(!drag->isComplete());
    QCOMPARE(data->formats(), QStringList {QStringLiteral("text/uri-list")});
    QTRY_VERIFY_WITH_TIMEOUT(drag->isComplete(), 120000);
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    // The service was asked meanwhile: markers, and the AAF where it makes one.
    QCOMPARE(!m_service.server().requests().isEmpty(), asks);

    QCOMPARE(carried(*data), carried(expected));
    QCOMPARE(data->formats(), expected.formats());
    for (const QString &format : expected.formats()) {
        if (format != QLatin1String("text/uri-list"))
            QVERIFY2(data->data(format) == expected.data(format), qPrintable(format));
    }
}

QTEST_MAIN(TestBrowserDragFilesDatabase)
#include "tst_browserdragfiles_database.moc"
