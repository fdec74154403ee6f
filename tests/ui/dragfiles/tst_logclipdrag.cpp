// A drag of stored log entries out of the logging model with the drag export behind it, against
// the metadata stand-in: the GUI thread makes no blocking call while the interchange files are
// read (the capture's markers, the service's AAF), and the files the drag carries hold exactly
// what the one-call form writes, in the rows' order (for Final Cut Pro one project of them); a
// drop that takes the file list before the files are made is told.
#include "DragTestFiles.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragKeys.h"
#include "model/dragexport/DragUtil.h"
#include "model/logging/LogDragPayloads.h"
#include "model/logging/LogListEntry.h"
#include "model/logging/LoggingModel.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/DragExport.h"
#include "ui/dragfiles/SequenceDrags.h"
#include "util/thread/BackgroundCall.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestLogClipDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void dragReadsOffTheGuiThread_data();
    void dragReadsOffTheGuiThread();
    void dropBeforeTheFilesIsTold();

private:
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestLogClipDrag::initTestCase()
{
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    DragExportAccess::install(std::make_shared<DragExport>());
    DragKeys::setOverride(Qt::NoModifier);
}

void TestLogClipDrag::cleanup()
{
    DragUtil::cleanup();
    NLE::setPreferredNLE(NLE::NoNLE);
}

void TestLogClipDrag::cleanupTestCase()
{
    DragKeys::setOverride(std::nullopt);
    DragExportAccess::install(nullptr);
    QormAPI::setClientForTesting(nullptr);
}

void TestLogClipDrag::dragReadsOffTheGuiThread_data()
{
    QTest::addColumn<int>("nle");
    QTest::addColumn<bool>("opAtom");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("Avid, OP-Atom: the service's AAF") << int(NLE::AvidNLE) << true << "aaf";
    QTest::newRow("no application, MOV: FCP XML") << int(NLE::NoNLE) << false << "fcpxml";
    QTest::newRow("Premiere Pro, MOV: xmeml") << int(NLE::PremiereNLE) << false << "xml";
    // One project file of both entries.
    QTest::newRow("Final Cut Pro, MOV: a project") << int(NLE::FinalCutNLE) << false << "fcpxml";
}

void TestLogClipDrag::dragReadsOffTheGuiThread()
{
    QFETCH(int, nle);
    QFETCH(bool, opAtom);
    QFETCH(QString, suffix);
    NLE::setPreferredNLE(NLE::NLEType(nle));

    static int nextId = 700;
    const Qorm::ClipPtr clip = DragTest::captureClip(++nextId, opAtom);

    Logging::LoggingModel model;
    model.setSequences(
        {Qorm::SequencePtr(new Qorm::Sequence(QList<Qorm::ClipPtr> {clip}, Qorm::Sequence::SEQUENCE_CAPTURE))});
    struct Logged
    {
        int in, out, databaseID;
        QString name, comment;
    };
    const QList<Logged> logged {{25, 74, 41, "Answer", "keep"}, {100, 149, 42, "Second", ""}};
    for (const Logged &entry : logged) {
        const Logging::LogListEntry given(QList<int> {DragTest::Capture}, QImage(), entry.name,
            SequenceTest::frame(entry.in), SequenceTest::frame(entry.out), entry.comment, 2);
        model.entry(model.addEntry(given, -1))->setDatabaseID(entry.databaseID);
    }
    QCOMPARE(model.rowCount(), logged.size());

    // What the one-call form writes for each row, or for Final Cut Pro of all rows.
    QList<QByteArray> expected;
    Qorm::Projects::FolderStructure project;
    for (const Logged &entry : logged) {
        if (nle == NLE::FinalCutNLE) {
            Qorm::Projects::FolderStructureItem item;
            item.clip = clip;
            item.in = SequenceTest::frame(entry.in);
            item.out = SequenceTest::frame(entry.out);
            item.name = entry.name;
            item.comment = entry.comment;
            project.items << item;
            continue;
        }
        const QFileInfo file = DragFiles::createLogClipFile(clip, entry.databaseID, SequenceTest::frame(entry.in),
            SequenceTest::frame(entry.out), entry.name, entry.comment);
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        expected << DragTest::contents(file.absoluteFilePath());
    }
    if (nle == NLE::FinalCutNLE) {
        const QFileInfo file = DragFiles::createProjectFile(project);
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        expected << DragTest::contents(file.absoluteFilePath());
    }
    m_service.server().clearRequests();

    const QString logEntryList = QString::fromLatin1(Logging::DragMime::LogEntryList);
    const QString uriList = QStringLiteral("text/uri-list");
    std::unique_ptr<QMimeData> data;
    {
        GuiGapProbe probe;
        data.reset(model.mimeData({model.index(0, 0), model.index(1, 0)}));
        QVERIFY(data);
        auto *pending = qobject_cast<PendingDragData *>(data.get());
        QVERIFY(pending);
        // Offered from the start, as other applications learn the formats then.
        QVERIFY(!pending->isComplete());
        QCOMPARE(data->formats(), QStringList({logEntryList, uriList}));
        QTRY_VERIFY(pending->isComplete());
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    }
    // The capture's markers were asked for each row, and the AAF too where it is made.
    QVERIFY(!m_service.server().requests().isEmpty());

    DragTest::compareFiles(data->urls(), expected, suffix);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(data->formats(), QStringList({logEntryList, uriList}));
}

// The service holds the capture's markers back: a drop takes the file list while it is empty,
// the drag ends, and the notice says so; the files read after are written nowhere.
void TestLogClipDrag::dropBeforeTheFilesIsTold()
{
    SequenceTest::ClipSpec spec;
    spec.id = 790;
    spec.name = QStringLiteral("Clip%1").arg(spec.id);
    spec.type = Util::FileType::mov();
    spec.captureId = DragTest::Capture;
    spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    spec.path = QStringLiteral("Media/%1.mov").arg(spec.name);
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
    Logging::LoggingModel model;
    model.setSequences(
        {Qorm::SequencePtr(new Qorm::Sequence(QList<Qorm::ClipPtr> {clip}, Qorm::Sequence::SEQUENCE_CAPTURE))});
    const Logging::LogListEntry given(QList<int> {DragTest::Capture}, QImage(), QStringLiteral("Early"),
        SequenceTest::frame(25), SequenceTest::frame(74), QString(), 2);
    model.entry(model.addEntry(given, -1))->setDatabaseID(43);

    m_service.holdNext("GET", QStringLiteral("/log_entries"));
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
    QVERIFY(data);
    QTRY_VERIFY(m_service.heldWaiting());
    DragNotices *notices = DragNotices::instance();
    QSignalSpy told(notices, &DragNotices::changed);
    // What a drop target takes: nothing yet.
    QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
    QVERIFY(data->urls().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("before the drag's files were made")));
    data.reset();
    QCOMPARE(told.count(), 1);
    QVERIFY2(
        notices->text().contains(QLatin1String("before the dragged files were made")), qPrintable(notices->text()));

    m_service.releaseHeld();
    QTRY_COMPARE(Thread::backgroundPool()->activeThreadCount(), 0);
    QCoreApplication::processEvents();
    QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
}

QTEST_MAIN(TestLogClipDrag)
#include "tst_logclipdrag.moc"
