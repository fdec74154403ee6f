// qorm-standin stopped and started again on its state under a program that goes on logging: the
// log-entry model the program runs (its journal, its provider and the metadata client, over TLS
// with the stack's certificate) keeps sending the entries typed and the deletion made while the
// stack was gone, trying again all the while the stack starts; every service of the stack is asked
// meanwhile, and each one that answers answers from what the stack keeps (the metadata service's
// kept entries, the search finding them, the admin server's user and RPC object, the daemon's
// list, the files, the ingest server's captures and RPC object), never from an empty stack.
// Afterwards every entry is stored once, under an id after those of the kept ones, the deletion
// took, no kept entry changed, an edit changes its own entry only, and all of it is there again
// after another restart.
#include "LocalServices.h"
#include "MessageCapture.h"
#include "StandInPortHolds.h"
#include "StandInPorts.h"
#include "TestHttpServer.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "model/sequences/Sequence.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/searchdescription/SearchBuilders.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <csignal>

using Logging::LoggingModel;
using Logging::LogListEntry;

namespace {

// The services in the order of StandInPorts::all().
enum class Port { AdminRpc, AdminRest, Daemon, Metadata, Search, Files, IngestRpc, IngestRest };

const Media::FrameRate rate25(25, 1, false);
// The first sample clip's capture, which the stack's clip records name.
const int CaptureId = 1;
// In each kept entry's comment, for the search to find.
const char KeptWord[] = "Kestrel";

LogListEntry typed(const QString &comment, int minute)
{
    return LogListEntry(QList<int> {CaptureId}, QImage(), QStringLiteral("Take"),
        Media::Timecode(0, minute, 0, 0, rate25), Media::Timecode(0, minute, 30, 0, rate25), comment, 3);
}

// A question to one service and what its right answer holds; an RPC question is the handshake
// naming the object, answered by one byte, 0 when the object is there.
struct Probe
{
    const char *name;
    Port service;
    QByteArray request;
    QByteArray holds;
};

QByteArray httpRequest(const QByteArray &verb, const QByteArray &path, const QByteArray &body = QByteArray())
{
    return verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
        + QByteArray("demo:demo").toBase64() + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray handshake(const QByteArray &object)
{
    QByteArray count(4, '\0');
    qToBigEndian<qint32>(object.size(), count.data());
    return count + object;
}

} // namespace

class TestStandInRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sentWhileTheStackIsGone();
    void servicesAnswerOnlyFromWhatIsKept();
    void entriesStoredOnceAfterTheKeptOnes();
    void editChangesItsEntryOnly();
    void everythingOutlivesAnotherRestart();
    void commandRunsBesideTheStack();
    void secondStackStoppedWhileItWaits_data();
    void secondStackStoppedWhileItWaits();
    void secondStackWaitsForTheFirstToStop();
    void stoppedWhileItStarts();

private:
    void launch(const QStringList &ports);
    // Until the stack has named its ports and its inspection service, or has ended; then what
    // it printed is in m_failure.
    bool ready();
    bool startStack(const QStringList &ports);
    // Stopped, its ports held until it is ready again.
    bool stopStack();
    // The stack's log-entry records, in id order; empty when the inspection service does not
    // answer.
    QVariantList records();
    QVariantMap recordWithComment(const QString &comment);
    // What the probe's service answers, whole; refused when nothing listens on its port.
    QByteArray ask(const Probe &probe, bool *refused);
    bool allStored() { return m_model->unsent().count == 0; }

    QTemporaryDir m_state;
    QTemporaryDir m_home;
    QProcess m_standin;
    QByteArray m_output;
    QString m_failure;
    // Each step goes on from the one before.
    bool m_stepFailed = false;
    StandInPortHolds m_holds;
    StandInPorts m_ports = StandInPorts::freePorts();
    QList<QSslCertificate> m_certificates;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    std::unique_ptr<Metadata::JSONClient> m_client;
    std::shared_ptr<Logging::QormLogDataProvider> m_provider;
    std::unique_ptr<LoggingModel> m_model;
    std::unique_ptr<MessageCapture> m_quiet;
    QNetworkAccessManager m_network;
    // The stack's log-entry records when it stopped the first time.
    QVariantList m_kept;
    QStringList m_typedWhileGone;
    QVariantMap m_deleted;
    // The records after the edit, to be found again after the next restart.
    QVariantList m_before;
};

void TestStandInRestart::launch(const QStringList &ports)
{
    m_output.clear();
    m_standin.start(QStringLiteral(QORM_STANDIN), QStringList {QStringLiteral("-state"), m_state.path()} + ports);
}

bool TestStandInRestart::ready()
{
    const auto named = [this] {
        return m_output.contains("qorm-standin: ready") && StandInPorts::fromOutput(m_output).allChosen()
            && m_output.contains("inspection: ") && m_output.endsWith('\n');
    };
    (void)QTest::qWaitFor([&] { return named() || m_standin.state() == QProcess::NotRunning; }, 300000);
    if (!named()) {
        m_failure = QStringLiteral("qorm-standin did not get ready:\n")
            + QString::fromUtf8(m_output + m_standin.readAllStandardError()).right(4000);
        return false;
    }
    m_holds.release();
    m_ports = StandInPorts::fromOutput(m_output);
    return true;
}

bool TestStandInRestart::startStack(const QStringList &ports)
{
    launch(ports);
    return ready();
}

bool TestStandInRestart::stopStack()
{
    m_standin.terminate();
    return m_standin.waitForFinished(180000) && m_standin.exitCode() == 0 && m_holds.hold(m_ports);
}

QVariantList TestStandInRestart::records()
{
    const QString inspection
        = QString::fromUtf8(m_output).section(QStringLiteral("inspection: "), 1).section(QLatin1Char('\n'), 0, 0);
    std::unique_ptr<QNetworkReply> reply(
        m_network.get(QNetworkRequest(QUrl(inspection.trimmed() + QStringLiteral("/metadata/records/log_entries")))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(30000))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
}

QVariantMap TestStandInRestart::recordWithComment(const QString &comment)
{
    for (const QVariant &record : records()) {
        if (record.toMap().value(QStringLiteral("comment")).toString() == comment)
            return record.toMap();
    }
    return {};
}

QByteArray TestStandInRestart::ask(const Probe &probe, bool *refused)
{
    const bool rpc = probe.service == Port::AdminRpc || probe.service == Port::IngestRpc;
    const bool tls = !rpc && probe.service != Port::Files;
    const quint16 port = m_ports.all().at(int(probe.service));
    QSslSocket socket;
    bool connected = false;
    if (tls) {
        QSslConfiguration configuration = socket.sslConfiguration();
        configuration.setCaCertificates(m_certificates);
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        connected = socket.waitForEncrypted(30000);
    } else {
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = socket.waitForConnected(30000);
    }
    *refused = !connected && socket.error() == QAbstractSocket::ConnectionRefusedError;
    if (!connected)
        return QByteArrayLiteral("no connection: ") + socket.errorString().toUtf8();
    socket.write(probe.request);
    QByteArray answer;
    // An HTTP answer ends with the connection; the handshake's with its byte.
    while (socket.state() == QAbstractSocket::ConnectedState && !(rpc && !answer.isEmpty())
        && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

void TestStandInRestart::initTestCase()
{
    QVERIFY(m_state.isValid() && m_home.isValid());
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_standin, &QProcess::readyReadStandardOutput, this,
        [this] { m_output += m_standin.readAllStandardOutput(); });
    QVERIFY2(startStack({QStringLiteral("-free-ports")}), qPrintable(m_failure));

    // The program's metadata client, trusting the stack's certificate as it would a server's.
    QFile pem(m_state.filePath(QStringLiteral("certificate.pem")));
    QVERIFY(pem.open(QIODevice::ReadOnly));
    m_certificates = QSslCertificate::fromData(pem.readAll(), QSsl::Pem);
    QVERIFY(!m_certificates.isEmpty());
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_certificates);
    TestMetadata::routeServicesToLocalHost();
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, m_ports.metadata);
    m_client = std::make_unique<Metadata::JSONClient>(QStringLiteral("demo"), QStringLiteral("demo"));
    QormAPI::setClientForTesting(m_client.get());

    // The model as the program runs it, its journal in a home of its own; it tries again soon
    // after a failure, so that its tries come all through the stack's start.
    // The provider asks for database connections the stack's database does not give this process.
    m_quiet = std::make_unique<MessageCapture>();
    m_provider = std::make_shared<Logging::QormLogDataProvider>();
    m_model = std::make_unique<LoggingModel>();
    m_model->impl()->shutdownWait = 200;
    m_model->impl()->flushInterval = 200;
    m_model->impl()->maximumBackoff = 400;
    m_model->impl()->setJournal(m_home.filePath(QStringLiteral("journal")));
    m_model->setLogDataProviderInterface(m_provider);
    Qorm::SequencePtr sequence(new Qorm::Sequence(QList<int> {CaptureId}, Qorm::Sequence::SEQUENCE_LOGGING));
    sequence->setTimecodeStart(Media::Timecode(0, 0, 0, 0, rate25));
    sequence->setTimecodeEnd(Media::Timecode(1, 0, 0, 0, rate25));
    m_model->setSequences({sequence});
    m_model->impl()->resetTimer();
    QVERIFY(QTest::qWaitFor([this] { return m_model->impl()->journalRead() && !m_model->impl()->isLoading(); }, 30000));
    QCOMPARE(m_model->rowCount(), 0);

    // What the stack keeps from its first run.
    for (const char *which : {"one", "two", "three"})
        m_model->addEntry(
            typed(QStringLiteral("%1 kept %2").arg(QLatin1String(KeptWord), QLatin1String(which)), 1), -1);
    QTRY_VERIFY_WITH_TIMEOUT(allStored() && records().size() == 3, 60000);
    m_kept = records();
}

void TestStandInRestart::cleanupTestCase()
{
    m_model.reset();
    QTRY_COMPARE_WITH_TIMEOUT(Logging::LoggingModelPrivate::flushThreads(), 0, 30000);
    QormAPI::setClientForTesting(nullptr);
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, 0);
    if (m_standin.state() != QProcess::NotRunning)
        stopStack();
}

void TestStandInRestart::init()
{
    if (m_stepFailed)
        QSKIP("a step before failed");
}

void TestStandInRestart::cleanup()
{
    m_stepFailed = m_stepFailed || QTest::currentTestFailed();
}

// Typed and deleted while the stack is gone: kept by the program, which cannot reach the service.
void TestStandInRestart::sentWhileTheStackIsGone()
{
    QVERIFY(stopStack());
    QVERIFY(QFile::exists(m_state.filePath(QStringLiteral("metadata-records.dat"))));
    for (int i = 1; i <= 3; ++i) {
        m_typedWhileGone << QStringLiteral("typed while gone %1").arg(i);
        m_model->addEntry(typed(m_typedWhileGone.last(), 10 + i), -1);
    }
    m_deleted = m_kept.at(1).toMap();
    const QModelIndex deleted
        = m_model->indexForEntryByDatabaseID(m_deleted.value(QStringLiteral("log_entry_id")).toInt(), 0);
    QVERIFY(deleted.isValid());
    QVERIFY(m_model->removeEntry(m_model->entry(deleted)->id()));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->unsent().reason == LoggingModel::Unsent::Unreachable, 60000);
    QCOMPARE(m_model->unsent().count, 4);
    QCOMPARE(m_model->unsent().deletions, 1);
}

// Started again on the ports it had, while the program tries again: each service either refuses
// connections or answers from what the stack keeps, before its ready line as after it.
void TestStandInRestart::servicesAnswerOnlyFromWhatIsKept()
{
    const QVariantMap kept = m_kept.at(0).toMap();
    const QByteArray keptComment = kept.value(QStringLiteral("comment")).toString().toUtf8();
    const QByteArray search = QJsonDocument::fromVariant(
        Search::buildQuickSearch(QLatin1String(KeptWord), Qorm::CustomMetaDataConfigurationData()).search.toJSON(0))
                                  .toJson(QJsonDocument::Compact);
    const QList<Probe> probes = {
        {"admin RPC", Port::AdminRpc, handshake("AdminServer"), QByteArray(1, '\0')},
        {"admin REST", Port::AdminRest, httpRequest("GET", "/users"), "\"demo\""},
        {"daemon", Port::Daemon, httpRequest("GET", "/services"), "\"metadata\""},
        {"metadata", Port::Metadata,
            httpRequest(
                "GET", "/log_entries/" + QByteArray::number(kept.value(QStringLiteral("log_entry_id")).toInt())),
            keptComment},
        {"search", Port::Search, httpRequest("GET", "/search", search), keptComment},
        {"files", Port::Files, httpRequest("GET", "/media/bars-and-tone.mov"), "HTTP/1.1 200"},
        {"ingest RPC", Port::IngestRpc, handshake("IngestServer"), QByteArray(1, '\0')},
        {"ingest REST", Port::IngestRest, httpRequest("GET", "/getCaptures"), "Bars and Tone"},
    };
    const auto right = [](const Probe &probe, const QByteArray &answer) {
        if (probe.service == Port::AdminRpc || probe.service == Port::IngestRpc)
            return answer.startsWith(probe.holds);
        return answer.startsWith("HTTP/1.1 200") && answer.contains(probe.holds);
    };

    const StandInPorts ports = m_ports;
    launch({QStringLiteral("-ports"), ports.toList()});
    // The services' first answers, asked a round at a time until the stack says it is ready. The
    // next round is timed from the end of the last: a round slower than the interval, as on a busy
    // machine, would otherwise keep a tick always due and the wait would never look at the output.
    QMap<QString, QByteArray> early;
    QTimer rounds;
    rounds.setSingleShot(true);
    rounds.setInterval(100);
    const auto round = [&] {
        for (const Probe &probe : probes) {
            bool refused = false;
            if (!early.contains(QLatin1String(probe.name))) {
                const QByteArray answer = ask(probe, &refused);
                if (!refused)
                    early.insert(QLatin1String(probe.name), answer);
            }
        }
        rounds.start();
    };
    QObject::connect(&rounds, &QTimer::timeout, round);
    round();
    (void)QTest::qWaitFor(
        [&] { return m_output.contains("qorm-standin: ready") || m_standin.state() == QProcess::NotRunning; }, 300000);
    rounds.stop();
    QVERIFY2(ready(), qPrintable(m_failure));
    QCOMPARE(m_ports.toList(), ports.toList());
    const auto shown
        = [](const QByteArray &answer) { return QString::fromUtf8(answer.left(200).toPercentEncoding(" :/\"{}[],")); };
    QStringList wrong;
    for (const Probe &probe : probes) {
        const QString name = QLatin1String(probe.name);
        if (early.contains(name) && !right(probe, early.value(name)))
            wrong << QStringLiteral("%1 before the stack was whole: %2").arg(name, shown(early.value(name)));
        bool refused = false;
        const QByteArray answer = ask(probe, &refused);
        if (!right(probe, answer))
            wrong << QStringLiteral("%1: %2").arg(name, shown(answer));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// What the program sent meanwhile is stored once each, under ids after the kept ones; the
// deletion took; the kept entries are as they were.
void TestStandInRestart::entriesStoredOnceAfterTheKeptOnes()
{
    QTRY_VERIFY_WITH_TIMEOUT(allStored(), 120000);
    int lastKept = 0;
    for (const QVariant &record : m_kept)
        lastKept = qMax(lastKept, record.toMap().value(QStringLiteral("log_entry_id")).toInt());
    const QVariantList stored = records();
    QStringList wrong;
    for (const QString &comment : m_typedWhileGone) {
        QList<int> ids;
        for (const QVariant &record : stored) {
            if (record.toMap().value(QStringLiteral("comment")).toString() == comment)
                ids << record.toMap().value(QStringLiteral("log_entry_id")).toInt();
        }
        if (ids.size() != 1)
            wrong << QStringLiteral("%1: stored %2 times").arg(comment).arg(ids.size());
        else if (ids.first() <= lastKept)
            wrong << QStringLiteral("%1: under id %2, not after the kept ones").arg(comment).arg(ids.first());
        else if (!m_model->indexForEntryByDatabaseID(ids.first(), 0).isValid())
            wrong << QStringLiteral("%1: the program does not know id %2").arg(comment).arg(ids.first());
    }
    QVariantList keptNow;
    for (const QVariant &record : stored) {
        if (!m_typedWhileGone.contains(record.toMap().value(QStringLiteral("comment")).toString()))
            keptNow << record;
    }
    if (keptNow.contains(m_deleted))
        wrong << QStringLiteral("the deleted entry is there");
    QVariantList expected = m_kept;
    expected.removeAll(m_deleted);
    for (const QVariant &record : expected) {
        if (!keptNow.contains(record))
            wrong << QStringLiteral("kept entry %1 changed")
                         .arg(record.toMap().value(QStringLiteral("comment")).toString());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    QCOMPARE(keptNow, expected);
}

// An edit of an entry typed while the stack was gone goes to that entry's record only.
void TestStandInRestart::editChangesItsEntryOnly()
{
    const int id = recordWithComment(m_typedWhileGone.first()).value(QStringLiteral("log_entry_id")).toInt();
    QVERIFY(id > 0);
    const QVariantList before = records();
    QVERIFY(m_model->setData(
        m_model->indexForEntryByDatabaseID(id, Logging::ColumnComment), QStringLiteral("edited"), Qt::EditRole));
    QTRY_VERIFY_WITH_TIMEOUT(allStored() && !recordWithComment(QStringLiteral("edited")).isEmpty(), 60000);
    m_before = records();
    QCOMPARE(m_before.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const QVariantMap now = m_before.at(i).toMap();
        if (now.value(QStringLiteral("log_entry_id")).toInt() == id)
            QCOMPARE(now.value(QStringLiteral("comment")).toString(), QStringLiteral("edited"));
        else
            QCOMPARE(now, before.at(i).toMap());
    }
}

// Stopped and started again, the stack holds the same entries: what was sent while it started
// was written to its state, as was the deletion.
void TestStandInRestart::everythingOutlivesAnotherRestart()
{
    QVERIFY(!m_before.isEmpty());
    QVERIFY(stopStack());
    QVERIFY2(startStack({QStringLiteral("-ports"), m_ports.toList()}), qPrintable(m_failure));
    QCOMPARE(records(), m_before);
    QVERIFY(stopStack());
}

// The run script of the program's run command: the ready block on the terminal, the command run
// with the stack's certificate, the stack stopped when the command ends, its output then the
// folder's log, and the command's exit status the script's.
void TestStandInRestart::commandRunsBesideTheStack()
{
    if (m_standin.state() != QProcess::NotRunning)
        QVERIFY(stopStack());
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(STANDIN_RUN),
        {QStringLiteral(QORM_STANDIN), m_state.path(), QStringLiteral("-free-ports"), QStringLiteral("--"),
            QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("echo \"trusted: $ZUREDI_TRUSTED_CERTIFICATES\"; exit 3")});
    QVERIFY(run.waitForFinished(600000));
    const QByteArray said = run.readAll();
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() == 3, said.constData());
    const QString logPath = m_state.filePath(QStringLiteral("standin.log"));
    QVERIFY2(said.startsWith("Starting the stand-in Qorm stack (log: " + QFile::encodeName(logPath) + ") ...\n"),
        said.constData());
    QVERIFY2(said.contains("trusted: " + QFile::encodeName(m_state.filePath(QStringLiteral("certificate.pem"))) + '\n'),
        said.constData());
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    const QByteArray block = said.mid(said.indexOf("qorm-standin: ready"));
    QVERIFY2(said.contains("qorm-standin: ready\n") && StandInPorts::fromOutput(said).allChosen()
            && said.contains("  inspection: http://127.0.0.1:"),
        said.constData());
    QVERIFY2(logged.contains(block.left(block.indexOf("trusted: "))), logged.constData());
    QVERIFY2(logged.endsWith("qorm-standin: stopped\n"), logged.constData());
    QCOMPARE(
        QDir(m_state.path()).entryList({QStringLiteral("standin.log.*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A second stack started on the folder of one running, plainly or by the run script, says at once
// that the other runs and where, and ends at once on SIGTERM or on Ctrl+C (SIGINT to its process
// group, as a terminal sends it), where it went on waiting for the first to stop, up to 2 min: the
// running stack, its services and its log are as they were.
void TestStandInRestart::secondStackStoppedWhileItWaits_data()
{
    QTest::addColumn<bool>("script");
    QTest::addColumn<int>("signal");
    QTest::newRow("qorm-standin, SIGTERM") << false << int(SIGTERM);
    QTest::newRow("qorm-standin, Ctrl+C") << false << int(SIGINT);
    QTest::newRow("run script, SIGTERM") << true << int(SIGTERM);
    QTest::newRow("run script, Ctrl+C") << true << int(SIGINT);
}

void TestStandInRestart::secondStackStoppedWhileItWaits()
{
    QFETCH(bool, script);
    QFETCH(int, signal);
    if (m_standin.state() == QProcess::NotRunning)
        QVERIFY2(startStack({QStringLiteral("-free-ports")}), qPrintable(m_failure));
    const QVariantList kept = records();
    QVERIFY(!kept.isEmpty());
    // The running stack's log, as the run script leaves it.
    const QByteArray firstLog = m_output;
    QFile log(m_state.filePath(QStringLiteral("standin.log")));
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate) && log.write(firstLog) == firstLog.size());
    log.close();

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray said;
    connect(&second, &QProcess::readyRead, this, [&] { said += second.readAll(); });
    const auto stopSecond = qScopeGuard([&] {
        if (second.state() != QProcess::NotRunning && second.processId() > 0) {
            ::kill(-pid_t(second.processId()), SIGKILL);
            second.waitForFinished(30000);
        }
    });
    // In a process group of its own, as a command of a terminal is.
    const QStringList stack = {QStringLiteral(QORM_STANDIN), m_state.path(), QStringLiteral("-free-ports")};
    second.start(QStringLiteral("setsid"),
        script ? QStringList {QStringLiteral(STANDIN_RUN)} + stack
                + QStringList {QStringLiteral("--"), QStringLiteral("true")}
               : QStringList {stack.at(0), QStringLiteral("-state")} + stack.mid(1));
    const QByteArray told = "another stack (process " + QByteArray::number(m_standin.processId()) + ") holds "
        + QFile::encodeName(m_state.path());
    QTRY_VERIFY2_WITH_TIMEOUT(said.contains(told) || second.state() == QProcess::NotRunning, said.constData(), 60000);
    QVERIFY2(said.contains(told), said.constData());
    QVERIFY(!said.contains("qorm-standin: ready"));

    // Its id is 0 once it has ended, and the signal would go to this test's own group.
    const pid_t pid = pid_t(second.processId());
    QVERIFY(second.state() == QProcess::Running && pid > 0);
    QCOMPARE(::kill(signal == SIGINT ? -pid : pid, signal), 0);
    // Far less than the wait it would otherwise go on with.
    QVERIFY2(second.waitForFinished(30000), said.constData());
    if (!script) {
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(said.contains("qorm-standin: stopped while another stack held"), said.constData());
    }
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), firstLog);
    log.close();
    QCOMPARE(
        QDir(m_state.path()).entryList({QStringLiteral("standin.log.*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(m_standin.state(), QProcess::Running);
    QCOMPARE(records(), kept);
}

// A stack started on the folder of one still running waits until the first has stopped its
// servers: it stops none of them under the first, and the first, stopping, stops none of its.
void TestStandInRestart::secondStackWaitsForTheFirstToStop()
{
    if (m_standin.state() == QProcess::NotRunning)
        QVERIFY2(startStack({QStringLiteral("-free-ports")}), qPrintable(m_failure));
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray said;
    connect(&second, &QProcess::readyRead, this, [&] { said += second.readAll(); });
    const auto stopSecond = qScopeGuard([&] {
        if (second.state() != QProcess::NotRunning) {
            second.terminate();
            second.waitForFinished(180000);
        }
    });
    second.start(
        QStringLiteral(QORM_STANDIN), {QStringLiteral("-state"), m_state.path(), QStringLiteral("-free-ports")});
    QTRY_VERIFY2_WITH_TIMEOUT(
        said.contains("another stack (process ") || second.state() == QProcess::NotRunning, said.constData(), 60000);
    QVERIFY2(said.contains("another stack (process "), said.constData());
    QVERIFY(!said.contains("qorm-standin: ready"));
    // The first one's services still answer from its database and records.
    QCOMPARE(records(), m_before);
    const auto databaseAnswers = [this] {
        QProcess ping;
        ping.start(QStringLiteral("mariadb-admin"),
            {QStringLiteral("--no-defaults"),
                QStringLiteral("--socket=") + m_state.filePath(QStringLiteral("mariadb/sock")),
                QStringLiteral("-uroot"), QStringLiteral("ping")});
        return ping.waitForFinished(30000) && ping.exitCode() == 0;
    };
    QVERIFY(databaseAnswers());

    QVERIFY(stopStack());
    QTRY_VERIFY2_WITH_TIMEOUT(
        said.contains("qorm-standin: ready") || second.state() == QProcess::NotRunning, said.constData(), 300000);
    QVERIFY2(said.contains("qorm-standin: ready"), said.constData());
    // Its own database, which the first one's stop left alone.
    QVERIFY(databaseAnswers());
    second.terminate();
    QVERIFY(second.waitForFinished(180000));
    QCOMPARE(second.exitCode(), 0);
}

// Told to stop while it starts, with nobody reading what it says (its test gone): the stack stops
// the servers it had started, where the signal ended it with its database running.
void TestStandInRestart::stoppedWhileItStarts()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    QProcess stack;
    stack.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    stack.start(QStringLiteral(QORM_STANDIN), {QStringLiteral("-state"), state.path(), QStringLiteral("-free-ports")});
    const auto stopStack = qScopeGuard([&] {
        if (stack.state() != QProcess::NotRunning) {
            stack.kill();
            stack.waitForFinished(30000);
        }
    });
    const QString socket = state.filePath(QStringLiteral("mariadb/sock"));
    const auto databaseAnswers = [&socket] {
        QProcess ping;
        ping.start(QStringLiteral("mariadb-admin"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"),
                QStringLiteral("ping")});
        return ping.waitForFinished(30000) && ping.exitCode() == 0;
    };
    // Its database is up; its samples and broker are still to come at a first start.
    QTRY_VERIFY_WITH_TIMEOUT(databaseAnswers() || stack.state() == QProcess::NotRunning, 120000);
    QVERIFY(stack.state() != QProcess::NotRunning);
    stack.closeReadChannel(QProcess::StandardOutput);
    stack.terminate();
    QVERIFY(stack.waitForFinished(180000));
    QCOMPARE(stack.exitStatus(), QProcess::NormalExit);
    QVERIFY(!databaseAnswers());
}

QTEST_MAIN(TestStandInRestart)
#include "tst_standin_restart.moc"
