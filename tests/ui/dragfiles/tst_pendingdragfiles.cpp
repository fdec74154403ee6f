// The drag export's pending forms against the metadata stand-in, for every kind of drag file: the
// checks and the context are taken on the GUI thread, the reading half runs on a worker, and the
// GUI thread makes no blocking call meanwhile; the file then written holds the same bytes as the
// one-call form's, after the same requests to the service.
#include "CustomUIWait.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "interchange/nle/Ale.h"
#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/dragexport/DragFileSteps.h"
#include "model/dragexport/DragUtil.h"
#include "model/sequences/Sequence.h"
#include "records/logentries/LogEntryData.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/DragExport.h"
#include "ui/dragfiles/SequenceDrags.h"

#include <QFutureWatcher>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

int nextId = 900;
const int gCapture = 37;
const qint64 tenHours = 10 * 3600 * 25;

Qorm::ClipPtr clipOf(
    const Util::FileType &type, qint64 start = tenHours, qint64 frames = 250, const QString &source = QString())
{
    SequenceTest::ClipSpec spec;
    spec.id = ++nextId;
    spec.name = QStringLiteral("Clip%1").arg(spec.id);
    spec.type = type;
    spec.start = start;
    spec.frames = frames;
    spec.source = source;
    // Its log entries are the markers, asked of the service.
    spec.captureId = gCapture;
    spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    spec.path = QStringLiteral("Media/%1.mxf").arg(spec.name);
    return SequenceTest::makeClip(spec);
}

Qorm::SequencePtr sequenceOf(const QList<Qorm::ClipPtr> &clips)
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(QList<Qorm::ClipPtr>(), Qorm::Sequence::SEQUENCE_CAPTURE));
    for (int i = 0; i < clips.size(); ++i) {
        const Qorm::ClipPtr &clip = clips.at(i);
        sequence->insertEntry(Qorm::SequenceEntry(clip, SequenceTest::frame(clip->timecodeStart().totalFrames() + 5),
                                  SequenceTest::frame(clip->timecodeStart().totalFrames() + 60),
                                  QStringLiteral("Entry%1").arg(i), QImage(), QStringLiteral("note %1").arg(i)),
            -1);
    }
    return sequence;
}

// The file's bytes; an FCP XML asset's uid is new in every file written.
QByteArray contents(const QFileInfo &file)
{
    if (!file.exists())
        return QByteArray();
    QFile read(file.absoluteFilePath());
    if (!read.open(QIODevice::ReadOnly))
        return QByteArray("unreadable");
    return QString::fromUtf8(read.readAll())
        .replace(QRegularExpression(QStringLiteral(" uid=\"[0-9a-f]+\"")), QStringLiteral(" uid=\"\""))
        .toUtf8();
}

// What the service was asked, in order.
QStringList asked(const QList<TestHttp::Request> &requests)
{
    QStringList lines;
    for (const TestHttp::Request &request : requests)
        lines << request.method + QLatin1Char(' ') + request.path + QLatin1Char(' ') + QString::fromUtf8(request.body);
    return lines;
}

// One kind of drag: its one-call form and its pending form over the same clips.
struct Drag
{
    std::function<QFileInfo()> direct;
    std::function<std::shared_ptr<PendingDragFile>(DragExport &)> pending;
};

} // namespace

class TestPendingDragFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void sameFileReadOffTheGuiThread_data();
    void sameFileReadOffTheGuiThread();
    void unreadLogEntriesGiveNoFile_data();
    void unreadLogEntriesGiveNoFile();
    void unreadLogEntriesHaveNothingStandIn();
    void unreadSequenceMarkersGiveNoFile_data();
    void unreadSequenceMarkersGiveNoFile();
    void unreadStoredAafGivesNoFile_data();
    void unreadStoredAafGivesNoFile();
    void dragReadsAreTriedOnce_data();
    void dragReadsAreTriedOnce();

private:
    Drag drag(const QString &kind, const QString &wrapper) const;

    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestPendingDragFiles::initTestCase()
{
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    // The template provider's first load, which the drags' context reads, is done before them.
    QVERIFY(CustomUIWait::settled());
    // Two log entries of the clips' capture: one inside every clip's range, one before all.
    int id = 0;
    for (const auto &entry : {std::make_pair(tenHours + 30, QStringLiteral("inside")),
             std::make_pair(qint64(25), QStringLiteral("before"))}) {
        Qorm::LogEntryData record;
        record.setCaptureID(gCapture);
        record.setInTime(SequenceTest::frame(entry.first));
        record.setOutTime(SequenceTest::frame(entry.first + 10));
        record.setComment(entry.second);
        record.setName(entry.second, false);
        record.setColor(Qt::green);
        m_service.put(QStringLiteral("log_entries"), ++id, record.toJSON(0).toMap());
    }
}

void TestPendingDragFiles::cleanup()
{
    DragUtil::cleanup();
    NLE::setPreferredNLE(NLE::NoNLE);
    NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
}

void TestPendingDragFiles::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
}

Drag TestPendingDragFiles::drag(const QString &kind, const QString &wrapper) const
{
    const Util::FileType type = wrapper == QLatin1String("mov") ? Util::FileType::mov()
        : wrapper == QLatin1String("op1a")                      ? Util::FileType::mxfop1a()
                                                                : Util::FileType::mxfopatom();
    const Qorm::ClipPtr clip = clipOf(type);
    const Media::Timecode in = SequenceTest::frame(tenHours + 20);
    const Media::Timecode out = SequenceTest::frame(tenHours + 80);
    if (kind == QLatin1String("master"))
        return {[clip] { return DragFiles::createMasterClipFile(clip); },
            [clip](DragExport &exporter) { return exporter.pendingMasterClipFile(clip); }};
    if (kind == QLatin1String("subclip"))
        return {[=] { return DragFiles::createSubClipFile(clip, in, out, QStringLiteral("Part"), QString()); },
            [=](DragExport &exporter) {
                return exporter.pendingSubClipFile(clip, in, out, QStringLiteral("Part"), QString());
            }};
    if (kind == QLatin1String("log"))
        return {[=] {
                    return DragFiles::createLogClipFile(
                        clip, 41, in, out, QStringLiteral("Answer"), QStringLiteral("keep"));
                },
            [=](DragExport &exporter) {
                return exporter.pendingLogClipFile(clip, 41, in, out, QStringLiteral("Answer"), QStringLiteral("keep"));
            }};
    if (kind == QLatin1String("multicam")) {
        const QList<Qorm::ClipPtr> clips {
            clipOf(type, tenHours, 100, QStringLiteral("cam b")), clipOf(type, tenHours, 300, QStringLiteral("cam a"))};
        return {[clips] { return DragFiles::createMulticamFile(clips); },
            [clips](DragExport &exporter) { return exporter.pendingMulticamFile(clips); }};
    }
    const Qorm::SequencePtr sequence = sequenceOf({clip, clipOf(type, tenHours + 1000)});
    if (kind == QLatin1String("sequence"))
        return {[sequence] { return DragFiles::createSequenceFile(sequence); },
            [sequence](DragExport &exporter) { return exporter.pendingSequenceFile(sequence); }};
    if (kind == QLatin1String("group"))
        return {[sequence] { return DragFiles::createSequenceGroupFile(sequence); },
            [sequence](DragExport &exporter) { return exporter.pendingSequenceGroupFile(sequence); }};
    // A project folder of a clip, a logged range, a sequence and a clip group, and a bin in it.
    Qorm::Projects::FolderStructure project;
    project.name = QStringLiteral("Project");
    Qorm::Projects::FolderStructureItem whole;
    whole.clip = clip;
    Qorm::Projects::FolderStructureItem range;
    range.clip = clip;
    range.in = in;
    range.out = out;
    range.name = QStringLiteral("Logged");
    range.comment = QStringLiteral("why");
    Qorm::Projects::FolderStructureItem cut;
    cut.sequence = sequence;
    cut.name = QStringLiteral("Cut");
    Qorm::Projects::FolderStructureItem angles;
    angles.clipGroup = {clipOf(type), clipOf(type)};
    Qorm::Projects::FolderStructure inner;
    inner.name = QStringLiteral("Inner");
    inner.items << whole;
    project.items << whole << range << cut << angles;
    project.subFolders << inner;
    return {[project] { return DragFiles::createProjectFile(project); },
        [project](DragExport &exporter) { return exporter.pendingProjectFile(project); }};
}

void TestPendingDragFiles::sameFileReadOffTheGuiThread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("nle");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("wrapper");

    struct Row
    {
        const char *kind;
        int nle;
        int version;
        const char *wrapper;
    };
    const Row rows[] = {
        {"master", NLE::NoNLE, 10, "mov"},
        {"master", NLE::FinalCutNLE, 7, "mov"},
        {"master", NLE::PremiereNLE, 10, "mov"},
        {"master", NLE::AvidNLE, 10, "opatom"},
        // The media file itself, on a share that is not mounted here: no file either way.
        {"master", 4, 10, "mov"},
        {"subclip", NLE::NoNLE, 10, "mov"},
        {"subclip", NLE::AvidNLE, 10, "opatom"},
        {"subclip", NLE::PremiereNLE, 10, "op1a"},
        {"log", NLE::NoNLE, 10, "mov"},
        {"log", NLE::AvidNLE, 10, "opatom"},
        {"multicam", NLE::AvidNLE, 10, "opatom"},
        {"multicam", NLE::FinalCutNLE, 7, "mov"},
        {"sequence", NLE::NoNLE, 10, "mov"},
        {"sequence", NLE::FinalCutNLE, 7, "mov"},
        {"sequence", NLE::AvidNLE, 10, "opatom"},
        {"sequence", NLE::PremiereNLE, 10, "mov"},
        {"sequence", NLE::FinalCutNLE, 10, "op1a"},
        {"group", NLE::AvidNLE, 10, "opatom"},
        {"group", NLE::PremiereNLE, 10, "mov"},
        {"project", NLE::FinalCutNLE, 10, "mov"},
        {"project", NLE::FinalCutNLE, 7, "mov"},
    };
    for (const Row &row : rows) {
        QTest::addRow("%s, application %d, version %d, %s", row.kind, row.nle, row.version, row.wrapper)
            << QString::fromLatin1(row.kind) << row.nle << row.version << QString::fromLatin1(row.wrapper);
    }
}

void TestPendingDragFiles::sameFileReadOffTheGuiThread()
{
    QFETCH(QString, kind);
    QFETCH(int, nle);
    QFETCH(int, version);
    QFETCH(QString, wrapper);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    NLE::FCP::setPreferredVersion(version);
    const Drag made = drag(kind, wrapper);

    m_service.server().clearRequests();
    const QByteArray expected = contents(made.direct());
    const QStringList expectedRequests = asked(m_service.server().requests());
    m_service.server().clearRequests();

    DragExport exporter;
    GuiGapProbe probe;
    const std::shared_ptr<PendingDragFile> pending = made.pending(exporter);
    QFileInfo file;
    for (;;) {
        QFutureWatcher<void> reading;
        reading.setFuture(QtConcurrent::run([pending] { pending->read(); }));
        QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 30000);
        file = pending->write();
        if (file.exists() || !pending->readAgain())
            break;
    }
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));

    QCOMPARE(file.exists(), !expected.isEmpty());
    QCOMPARE(contents(file), expected);
    QCOMPARE(asked(m_service.server().requests()), expectedRequests);
}

void TestPendingDragFiles::unreadLogEntriesGiveNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("nle");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<bool>("silent");

    struct Row
    {
        const char *kind;
        int nle;
        int version;
        const char *wrapper;
    };
    const Row rows[] = {
        {"master", NLE::NoNLE, 10, "mov"},
        {"master", NLE::AvidNLE, 10, "opatom"},
        {"subclip", NLE::FinalCutNLE, 7, "mov"},
        {"subclip", NLE::AvidNLE, 10, "opatom"},
        {"log", NLE::PremiereNLE, 10, "op1a"},
        {"multicam", NLE::AvidNLE, 10, "opatom"},
        {"project", NLE::FinalCutNLE, 10, "mov"},
    };
    for (const bool silent : {false, true}) {
        for (const Row &row : rows) {
            QTest::addRow("%s, application %d, version %d, %s, %s", row.kind, row.nle, row.version, row.wrapper,
                silent ? "silent" : "refused")
                << QString::fromLatin1(row.kind) << row.nle << row.version << QString::fromLatin1(row.wrapper)
                << silent;
        }
    }
}

// The markers of a file are the clip's log entries: when the service does not give them, the
// drag gets no file (one without them would read as a clip never logged), the window's footer
// says why, and the service is asked to make nothing.
void TestPendingDragFiles::unreadLogEntriesGiveNoFile()
{
    QFETCH(QString, kind);
    QFETCH(int, nle);
    QFETCH(int, version);
    QFETCH(QString, wrapper);
    QFETCH(bool, silent);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    NLE::FCP::setPreferredVersion(version);
    const Drag made = drag(kind, wrapper);
    const auto restore = qScopeGuard([this] {
        m_client->setTimeout(60);
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    m_client->setTimeout(1);
    if (silent)
        m_service.setSilent(true);
    else
        QVERIFY(m_service.server().setRefusing(true));
    m_service.server().clearRequests();
    DragNotices *notices = DragNotices::instance();
    QSignalSpy told(notices, &DragNotices::changed);

    DragExport exporter;
    const std::shared_ptr<PendingDragFile> pending = made.pending(exporter);
    QFutureWatcher<void> reading;
    reading.setFuture(QtConcurrent::run([pending] { pending->read(); }));
    QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 30000);
    const QFileInfo file = pending->write();
    QVERIFY2(file.filePath().isEmpty(), qPrintable(file.filePath()));
    QVERIFY(pending->readFailed());
    QVERIFY(!pending->readAgain());
    QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
    QVERIFY(NLE::Avid::Ale::temporaryFiles().isEmpty());
    QVERIFY2(notices->text().startsWith(QStringLiteral("The dragged file of Clip")), qPrintable(notices->text()));
    QVERIFY2(notices->text().contains(
                 QStringLiteral(" was not made: its log entries could not be read, the metadata service cannot be "
                                "reached (")),
        qPrintable(notices->text()));
    QVERIFY(notices->text().endsWith(QStringLiteral("). Drag again once it answers.")));
    QCOMPARE(told.size(), 1);
    for (const TestHttp::Request &request : m_service.server().requests())
        QVERIFY2(!request.path.startsWith(QLatin1String("/interchange/")), qPrintable(request.path));
    // The next drag starts afresh.
    PendingDragData next;
    QCOMPARE(notices->text(), QString());
}

// What stands in for a file that failed (the clip's media file, each clip of a group) is not
// taken when the file's contents could not be read: it would lack them too.
void TestPendingDragFiles::unreadLogEntriesHaveNothingStandIn()
{
    NLE::setPreferredNLE(NLE::NoNLE);
    const Drag made = drag(QStringLiteral("master"), QStringLiteral("mov"));
    const QString standIn = QCoreApplication::applicationFilePath();
    const auto stepOf = [&](std::shared_ptr<PendingDragFile> file) {
        DragFileStep step = DragFileStep::of(std::move(file), QString(), QString());
        step.next = [standIn](bool written) {
            return written ? QList<DragFileStep>() : QList<DragFileStep> {pathStep([standIn] { return standIn; })};
        };
        return step;
    };
    const auto restore = qScopeGuard([this] { m_service.server().setRefusing(false); });
    QVERIFY(m_service.server().setRefusing(true));
    DragExport exporter;
    QCOMPARE(makeDragFiles({stepOf(made.pending(exporter))}), QStringList());

    PendingDragData data;
    QStringList written {QStringLiteral("not yet")};
    writeDragFiles(&data, {stepOf(made.pending(exporter))}, [&written](const QStringList &paths) { written = paths; });
    QTRY_VERIFY_WITH_TIMEOUT(written != QStringList {QStringLiteral("not yet")}, 30000);
    QCOMPARE(written, QStringList());

    // A file that failed otherwise still has its stand-in.
    QCOMPARE(makeDragFiles({stepOf(std::make_shared<DragFiles::SubClipFile>(std::nullopt))}), QStringList {standIn});
}

void TestPendingDragFiles::unreadSequenceMarkersGiveNoFile_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("nle");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QString>("fault"); // none, "refused" or "silent"

    struct Row
    {
        bool group;
        int nle;
        int version;
        const char *wrapper;
    };
    const Row rows[] = {
        {false, NLE::FinalCutNLE, 7, "mov"},
        {false, NLE::AvidNLE, 10, "opatom"},
        {false, NLE::PremiereNLE, 10, "mov"},
        {true, NLE::AvidNLE, 10, "opatom"},
        {true, NLE::PremiereNLE, 10, "mov"},
    };
    for (const char *fault : {"", "refused", "silent"}) {
        for (const Row &row : rows) {
            // Its angles are in the asset database, which this test has not: no file even so.
            if (!*fault && row.group && row.nle == NLE::PremiereNLE)
                continue;
            QTest::addRow("%s, application %d, version %d, %s, %s", row.group ? "group" : "sequence", row.nle,
                row.version, row.wrapper, *fault ? fault : "answered")
                << row.group << row.nle << row.version << QString::fromLatin1(row.wrapper)
                << QString::fromLatin1(fault);
        }
    }
}

// A stored sequence's markers come from the service: when it does not give them, the drag gets
// no file of the sequence and the window's footer says why.
void TestPendingDragFiles::unreadSequenceMarkersGiveNoFile()
{
    QFETCH(bool, group);
    QFETCH(int, nle);
    QFETCH(int, version);
    QFETCH(QString, wrapper);
    QFETCH(QString, fault);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    NLE::FCP::setPreferredVersion(version);
    const Util::FileType type = wrapper == QLatin1String("mov") ? Util::FileType::mov() : Util::FileType::mxfopatom();
    const Qorm::ClipPtr clip = clipOf(type);
    const Qorm::SequencePtr stored(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 77));
    stored->setName(QStringLiteral("Cut"), false);
    stored->insertEntry(clip, SequenceTest::frame(tenHours + 5), SequenceTest::frame(tenHours + 60), -1);
    QCOMPARE(stored->db_id(), 77);
    const auto restore = qScopeGuard([this] {
        m_client->setTimeout(60);
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
    });
    m_client->setTimeout(1);
    if (fault == QLatin1String("refused"))
        QVERIFY(m_service.server().setRefusing(true));
    else if (fault == QLatin1String("silent"))
        m_service.setSilent(true);
    m_service.server().clearRequests();
    PendingDragData fresh;
    DragNotices *notices = DragNotices::instance();

    DragExport exporter;
    const std::shared_ptr<PendingDragFile> pending
        = group ? exporter.pendingSequenceGroupFile(stored) : exporter.pendingSequenceFile(stored);
    QFileInfo file;
    for (;;) {
        QFutureWatcher<void> reading;
        reading.setFuture(QtConcurrent::run([pending] { pending->read(); }));
        QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 30000);
        file = pending->write();
        if (file.exists() || !pending->readAgain())
            break;
    }
    if (fault.isEmpty()) {
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        QVERIFY(!pending->readFailed());
        QCOMPARE(notices->text(), QString());
        return;
    }
    QVERIFY2(file.filePath().isEmpty(), qPrintable(file.filePath()));
    QVERIFY(pending->readFailed());
    QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
    QVERIFY(NLE::Avid::Ale::temporaryFiles().isEmpty());
    QVERIFY2(notices->text().startsWith(QStringLiteral("The dragged file of Cut was not made: its markers could not be "
                                                       "read, the metadata service cannot be reached (")),
        qPrintable(notices->text()));
    for (const TestHttp::Request &request : m_service.server().requests())
        QVERIFY2(!request.path.startsWith(QLatin1String("/interchange/")), qPrintable(request.path));
}

void TestPendingDragFiles::unreadStoredAafGivesNoFile_data()
{
    QTest::addColumn<QString>("fault"); // none, "closed", "missing", "empty"
    QTest::addColumn<QString>("told"); // what the notice says after the name; empty: a file is made

    QTest::newRow("kept file read") << ""
                                    << "";
    QTest::newRow("files service closed")
        << "closed"
        << "the AAF file stored for it could not be read, the files service cannot be reached (";
    QTest::newRow("kept file missing")
        << "missing"
        << "the AAF file stored for it could not be read, the files service refused to give it (";
    QTest::newRow("kept file empty") << "empty"
                                     << "the AAF file stored for it could not be read (no bytes came for kept-78.aaf).";
}

// A stored sequence whose record names the AAF file kept for it is dragged as that file: when it
// cannot be read, the drag gets no file (not one made afresh without what the kept one holds)
// and the window's footer says why.
void TestPendingDragFiles::unreadStoredAafGivesNoFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    NLE::setPreferredNLE(NLE::AvidNLE);
    NLE::FCP::setPreferredVersion(10);
    TestFilesService files;
    QVERIFY(files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(files.port());
    const auto restore = qScopeGuard([this] {
        Metadata::JSONClient::setFilesHttpPortForTesting(0);
        m_client->setTimeout(60);
    });
    m_client->setTimeout(5);
    const QByteArray kept("AAF kept for the sequence");
    if (fault != QLatin1String("missing"))
        files.putFile(ResourceLocation::ResourceTypeAAF, QStringLiteral("kept-78.aaf"),
            fault == QLatin1String("empty") ? QByteArray() : kept);
    if (fault == QLatin1String("closed"))
        QVERIFY(files.server().setRefusing(true));
    m_service.put(QStringLiteral("sequences"), 78, {{"name", "Kept"}, {"aaf", "kept-78"}});

    const Qorm::ClipPtr clip = clipOf(Util::FileType::mxfopatom());
    const Qorm::SequencePtr stored(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 78));
    stored->setName(QStringLiteral("Kept"), false);
    stored->insertEntry(clip, SequenceTest::frame(tenHours + 5), SequenceTest::frame(tenHours + 60), -1);
    m_service.server().clearRequests();
    PendingDragData fresh;
    DragNotices *notices = DragNotices::instance();

    DragExport exporter;
    const std::shared_ptr<PendingDragFile> pending = exporter.pendingSequenceFile(stored);
    QFutureWatcher<void> reading;
    reading.setFuture(QtConcurrent::run([pending] { pending->read(); }));
    QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 30000);
    const QFileInfo file = pending->write();
    if (told.isEmpty()) {
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        QCOMPARE(contents(file), kept);
        QCOMPARE(notices->text(), QString());
        return;
    }
    QVERIFY2(file.filePath().isEmpty(), qPrintable(file.filePath()));
    QVERIFY(pending->readFailed());
    QTRY_VERIFY2(notices->text().startsWith(QStringLiteral("The dragged file of Kept was not made: ") + told),
        qPrintable(notices->text()));
    // No AAF is asked for afresh.
    for (const TestHttp::Request &request : m_service.server().requests())
        QVERIFY2(!request.path.startsWith(QLatin1String("/interchange/")), qPrintable(request.path));
}

void TestPendingDragFiles::dragReadsAreTriedOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("signIn"); // the path answered with a sign-in page; empty: connections refused
    QTest::addColumn<QString>("told"); // what the notice says after the name
    QTest::newRow("a stored sequence's markers")
        << "sequence"
        << ""
        << "its markers could not be read, the metadata service cannot be reached (";
    QTest::newRow("a clip's log entries")
        << "log"
        << ""
        << "its log entries could not be read, the metadata service cannot be reached (";
    // The service answered, with something else: told as that answer, not as a service out of reach.
    QTest::newRow("a stored sequence's markers, a sign-in page")
        << "sequence"
        << "/sequence_markers"
        << "its markers could not be read, the metadata service answered with a web page titled \"Sign in\", not a "
           "list of sequence markers. Drag again once the service gives them.";
    QTest::newRow("a clip's log entries, a sign-in page")
        << "log"
        << "/log_entries"
        << "its log entries could not be read, the metadata service answered with a web page titled \"Sign in\", "
           "not a list of log entries. Drag again once the service gives them.";
}

// What a drag waits on is asked once: with the service refusing connections the drag hears of it
// with the first refusal and says so, instead of after the client's own retries and their pauses
// (5 s growing to 80 s); it is made again when dragged again.
void TestPendingDragFiles::dragReadsAreTriedOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, signIn);
    QFETCH(QString, told);
    NLE::setPreferredNLE(NLE::AvidNLE);
    NLE::FCP::setPreferredVersion(10);
    const bool retrying = m_client->isRetryEnabled();
    std::atomic<int> pauses {0};
    const auto restore = qScopeGuard([this, retrying] {
        m_client->setRetryEnabled(retrying);
        m_client->setSleeper({});
        m_service.server().setRefusing(false);
    });
    // As the program's client: it tries again after a pause, which here is only counted.
    m_client->setRetryEnabled(true);
    m_client->setSleeper([&pauses](int) { ++pauses; });
    const Qorm::ClipPtr clip = clipOf(Util::FileType::mxfopatom());
    const Qorm::SequencePtr stored(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, 79));
    stored->setName(QStringLiteral("Cut"), false);
    stored->insertEntry(clip, SequenceTest::frame(tenHours + 5), SequenceTest::frame(tenHours + 60), -1);
    if (signIn.isEmpty())
        QVERIFY(m_service.server().setRefusing(true));
    else
        m_service.answerNext("GET", signIn,
            TestHttp::Reply::text(
                200, "<!DOCTYPE html>\n<html><head><title>Sign in</title></head></html>\n", "text/html"));
    PendingDragData fresh;
    DragNotices *notices = DragNotices::instance();

    DragExport exporter;
    const std::shared_ptr<PendingDragFile> pending = kind == QLatin1String("sequence")
        ? exporter.pendingSequenceFile(stored)
        : exporter.pendingLogClipFile(clip, 41, SequenceTest::frame(tenHours + 20), SequenceTest::frame(tenHours + 80),
            QStringLiteral("Answer"), QStringLiteral("keep"));
    QFutureWatcher<void> reading;
    reading.setFuture(QtConcurrent::run([pending] { pending->read(); }));
    QTRY_VERIFY_WITH_TIMEOUT(reading.isFinished(), 30000);
    const QFileInfo file = pending->write();
    QVERIFY2(file.filePath().isEmpty(), qPrintable(file.filePath()));
    QCOMPARE(pauses.load(), 0);
    const QString name = kind == QLatin1String("sequence") ? QStringLiteral("Cut") : clip->clipName();
    QTRY_VERIFY2(notices->text().startsWith(QStringLiteral("The dragged file of %1 was not made: ").arg(name) + told),
        qPrintable(notices->text()));
}

QTEST_MAIN(TestPendingDragFiles)
#include "tst_pendingdragfiles.moc"
