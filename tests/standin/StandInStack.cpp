#include "StandInStack.h"

#include "AdminServerScript.h"
#include "IngestServerScript.h"
#include "KebServerScript.h"

#include "media/audio/AudioEncoding.h"
#include "records/assets/ClipData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/metadata/CustomMetaDataFieldValuesData.h"
#include "services/amqp/Publish.h"
#include "util/app/Build.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const QString StandInStack::DemoUser = QStringLiteral("demo");
const QString StandInStack::DemoPassword = QStringLiteral("demo");

namespace {

// A file as a real HTTP file server answers for it: its "ETag" (of its bytes, so that a file
// replaced within one second still gets a new one) and "Last-Modified" on every answer, HEAD
// with its length, and a GET's "Range" honoured only while its "If-Range", when it has one,
// still names the file: otherwise 200 with the whole file.
TestHttp::Reply fileReply(const TestHttp::Request &request, QFile &file)
{
    const QByteArray content = file.readAll();
    const QByteArray etag = '"' + QByteArray::number(content.size(), 16) + '-'
        + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(16) + '"';
    const QByteArray modified
        = QLocale::c()
              .toString(QFileInfo(file).lastModified().toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
              .toLatin1();
    const QByteArray ifRange = request.header("If-Range").trimmed();
    const bool sameFile = ifRange.isEmpty() || ifRange == etag || ifRange == modified;
    TestHttp::Reply reply = request.method == "HEAD"
        ? TestHttp::Reply::text(200).withHeader("Content-Length", QByteArray::number(content.size()))
        : sameFile ? TestHttp::Reply::range(request, content)
                   : TestHttp::Reply::text(200, content, "application/octet-stream");
    return reply.withHeader("ETag", etag).withHeader("Last-Modified", modified);
}

const int MediaSpaceId = 1;
const int DemoUserId = 1;
// How long a start waits for an earlier stack on the same folder to stop its servers.
const int StateFolderWaitMs = 120000;
const int DemoProjectId = 1;
// The site's one metadata template, the default.
const int SampleTemplateId = 1;
const QUuid MediaSpaceUuid(QStringLiteral("{6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c01}"));
// The ingest server's one source and the capture job that records it.
const QUuid IngestSourceUuid(QStringLiteral("{6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c11}"));
const QUuid IngestJobUuid(QStringLiteral("{6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c12}"));
const QString MediaSpaceName = QStringLiteral("Demo Media");
const int FrameRate = 25;
// The admin and the ingest server ping their clients: a client's keep-alive holds only while
// pings come (it gives up after 100 s of silence with the default settings, and logs in again).
const int ClientPingIntervalMs = 5000;

struct SampleClip
{
    const char *name;
    const char *source; // an ffmpeg lavfi source
    int seconds;
};

// The sound the sample clips carry: ffmpeg's sine source, one channel, stored as 16-bit PCM.
const int SampleRate = 48000;
const int SampleBits = 16;

const SampleClip sampleClips[] = {
    {"Bars and Tone", "smptehdbars=size=640x360:rate=25", 5},
    {"Test Pattern", "testsrc2=size=640x360:rate=25", 4},
    {"Colour Wheel", "rgbtestsrc=size=640x360:rate=25", 3},
};

// Whether a record has a file location in the media space of that UUID.
bool locatedIn(const QVariant &node, const QUuid &space)
{
    if (node.type() == QVariant::List) {
        const QVariantList list = node.toList();
        return std::any_of(list.cbegin(), list.cend(), [&](const QVariant &item) { return locatedIn(item, space); });
    }
    if (node.type() != QVariant::Map)
        return false;
    const QVariantMap map = node.toMap();
    if (QUuid::fromString(map.value(QStringLiteral("media_space_uuid")).toString()) == space)
        return true;
    return std::any_of(map.cbegin(), map.cend(), [&](const QVariant &item) { return locatedIn(item, space); });
}

// SQL text literal of a value the stand-in made itself (names above, numbers).
QString sqlText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString timecode(int frames)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(frames / (3600 * FrameRate), 2, 10, QLatin1Char('0'))
        .arg(frames / (60 * FrameRate) % 60, 2, 10, QLatin1Char('0'))
        .arg(frames / FrameRate % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % FrameRate, 2, 10, QLatin1Char('0'));
}

} // namespace

StandInStack::StandInStack(const QString &state, const QString &fixtures, const Ports &ports)
    : m_state(state)
    , m_fixtures(fixtures)
    , m_wanted(ports)
{
}

StandInStack::~StandInStack()
{
    stop();
}

QString StandInStack::certificateFile() const
{
    return QDir(m_state).filePath(QStringLiteral("certificate.pem"));
}

QStringList StandInStack::clipNames() const
{
    QStringList names;
    for (const Clip &clip : m_clips)
        names << clip.name;
    return names;
}

QStringList StandInStack::serviceNames()
{
    return {QStringLiteral("admin-rpc"), QStringLiteral("admin"), QStringLiteral("daemon"), QStringLiteral("metadata"),
        QStringLiteral("search"), QStringLiteral("files")};
}

void StandInStack::setReplyDelay(int milliseconds)
{
    m_replyDelayMs = qMax(0, milliseconds);
    m_rpc.setReplyDelay(m_replyDelayMs);
    for (TestHttp::Server *server :
        {&m_admin.server(), &m_daemon.server(), &m_metadata.server(), &m_search, &m_files.server()})
        server->setReplyDelay(m_replyDelayMs);
    m_ingestRpc.setReplyDelay(m_replyDelayMs);
    m_ingest.setDelay(m_replyDelayMs);
}

bool StandInStack::setSilent(const QString &service)
{
    const int index = serviceNames().indexOf(service);
    if (!service.isEmpty() && index < 0)
        return false;
    m_silent = service;
    m_rpc.setSilent(index == 0);
    const QList<TestHttp::Server *> servers
        = {&m_admin.server(), &m_daemon.server(), &m_metadata.server(), &m_search, &m_files.server()};
    for (int i = 0; i < servers.size(); ++i)
        servers.at(i)->setSilent(index == i + 1);
    return true;
}

bool StandInStack::setRefused(const QString &service)
{
    const int index = serviceNames().indexOf(service);
    if (!service.isEmpty() && index < 0)
        return false;
    m_refused = service;
    m_rpc.setRefusing(index == 0);
    const QList<TestHttp::Server *> servers
        = {&m_admin.server(), &m_daemon.server(), &m_metadata.server(), &m_search, &m_files.server()};
    for (int i = 0; i < servers.size(); ++i)
        servers.at(i)->setRefusing(index == i + 1);
    return true;
}

bool StandInStack::start(QString *error)
{
    if (!holdStateFolder(error))
        return false;
    // The same certificate from one start to the next: a program that trusts it goes on talking
    // to a restarted stack.
    QString certificateError;
    if (!TestHttp::keepCertificateIn(m_state, &certificateError)) {
        *error = QStringLiteral("no certificate: %1").arg(certificateError);
        return false;
    }
    // Ports first: a taken one ends the start before the slow servers come up. Held, they refuse
    // connections until what the stack keeps is loaded, so that a program still running tries
    // again rather than being answered from an empty stack.
    if (!holdPorts(error) || !makeMedia(error) || !startDatabase(error) || !startBroker(error) || !openBus(error)
        || !registerInDatabase(error)) {
        stop();
        return false;
    }
    registerMedia();
    if (!startInspection()) {
        *error = QStringLiteral("the inspection service cannot listen: %1").arg(m_inspection.errorString());
        stop();
        return false;
    }
    if (!listen(error)) {
        stop();
        return false;
    }
    m_rpc.startPingingClients(ClientPingIntervalMs);
    m_ingestRpc.startPingingClients(ClientPingIntervalMs);
    return true;
}

bool StandInStack::holdStateFolder(QString *error, const std::function<bool()> &stopAsked)
{
    if (m_stateLock >= 0)
        return true;
    if (!QDir().mkpath(m_state)) {
        *error = QStringLiteral("cannot make the state folder %1").arg(m_state);
        return false;
    }
    QFile::setPermissions(m_state, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = QFile::encodeName(QDir(m_state).filePath(QStringLiteral("standin.lock")));
    // Close-on-exec: the servers the scripts start must not keep the folder held after the stack.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1: %2")
                     .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // An earlier stack stopping its servers takes seconds; one that still runs holds it for good.
    const QDeadlineTimer deadline(StateFolderWaitMs);
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = QStringLiteral("cannot lock %1: %2")
                         .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno)));
            ::close(fd);
            return false;
        }
        if (stopAsked && stopAsked()) {
            *error = QStringLiteral("stopped while another stack held %1").arg(m_state);
            ::close(fd);
            return false;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("another qorm-standin still holds %1 after %2 s; stop it first")
                         .arg(m_state)
                         .arg(StateFolderWaitMs / 1000);
            ::close(fd);
            return false;
        }
        if (!told) {
            // The holder wrote its process id into the file; one that has only just taken it
            // may not have yet.
            char holder[32] = {};
            const ssize_t got = ::pread(fd, holder, sizeof(holder) - 1, 0);
            const qint64 pid = got > 0 ? QByteArray(holder, int(got)).trimmed().toLongLong() : 0;
            const QString who = pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString();
            qInfo().noquote() << QStringLiteral(
                "qorm-standin: another stack%1 holds %2; waiting until it has stopped, at most %3 s")
                                     .arg(who, m_state)
                                     .arg(StateFolderWaitMs / 1000);
            told = true;
        }
        // The stop signals come through the event loop: the wait runs it, so that Ctrl+C or
        // SIGTERM ends the wait at once rather than after it.
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Who holds the folder, for a stack that finds it held.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
        qWarning().noquote() << QStringLiteral("qorm-standin: cannot note this process in %1: %2")
                                    .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno)));
    m_stateLock = fd;
    return true;
}

void StandInStack::releaseStateFolder()
{
    if (m_stateLock < 0)
        return;
    ::close(m_stateLock);
    m_stateLock = -1;
}

bool StandInStack::holdPorts(QString *error)
{
    const QList<std::pair<const char *, quint16>> wanted
        = {{"admin RPC", m_wanted.adminRpc}, {"admin REST", m_wanted.adminRest}, {"daemon", m_wanted.daemon},
            {"metadata", m_wanted.metadata}, {"search", m_wanted.search}, {"files", m_wanted.files},
            {"ingest RPC", m_wanted.ingestRpc}, {"ingest REST", m_wanted.ingestRest}};
    // Every port asked for is tried before any server starts, so that the message names each
    // taken one.
    releasePorts();
    QStringList taken;
    QList<quint16> held;
    for (const auto &[name, port] : wanted) {
        // Bound and not listening: connections are refused, and nobody else binds the port
        // meanwhile. The address may be reused as the servers' own listening does, past the
        // closed connections of a run before.
        auto hold = std::make_unique<QTcpSocket>();
        if (!hold->bind(QHostAddress::LocalHost, port, QAbstractSocket::ReuseAddressHint)) {
            taken << QStringLiteral("%1 (%2: %3)").arg(port).arg(QLatin1String(name), hold->errorString());
            continue;
        }
        held << hold->localPort();
        m_portHolds.push_back(std::move(hold));
    }
    if (!taken.isEmpty()) {
        releasePorts();
        *error = QStringLiteral("port taken on 127.0.0.1: %1").arg(taken.join(QStringLiteral(", ")));
        return false;
    }
    // What the admin server and the daemon give out, free ones included.
    m_ports = {held.at(0), held.at(1), held.at(2), held.at(3), held.at(4), held.at(5), held.at(6), held.at(7)};
    return true;
}

void StandInStack::releasePorts()
{
    m_portHolds.clear();
}

bool StandInStack::listen(QString *error)
{
    m_rpc.setPort(m_ports.adminRpc);
    m_admin.server().setPort(m_ports.adminRest);
    m_daemon.server().setPort(m_ports.daemon);
    m_metadata.server().setPort(m_ports.metadata);
    m_search.setPort(m_ports.search);
    m_searchService.attach(m_search);
    // The scan service answers beside the search service, on the same port.
    m_scanService.attach(m_search);
    for (const QString &ping : {QStringLiteral("/ping"), QStringLiteral("/search/ping"), QStringLiteral("/scan/ping")})
        m_search.route("GET", ping, TestHttp::Reply::json("\"pong\""));
    m_files.server().setPort(m_ports.files);
    m_ingestRpc.setPort(m_ports.ingestRpc);
    m_ingest.tlsServer().setPort(m_ports.ingestRest);
    // The services a client is sent to first, then those that send it there.
    const QList<std::pair<const char *, std::function<bool()>>> starts = {
        {"metadata", [this] { return m_metadata.server().startTls(); }},
        {"search", [this] { return m_search.startTls(); }},
        {"files", [this] { return m_files.start(); }},
        {"ingest REST", [this] { return m_ingest.start() && m_ingest.startTls(); }},
        {"ingest RPC", [this] { return m_ingestRpc.start(); }},
        {"daemon", [this] { return m_daemon.start(); }},
        {"admin REST", [this] { return m_admin.start(); }},
        {"admin RPC", [this] { return m_rpc.start(); }},
    };
    // Each listens on its held port while the hold is still bound, so no one else can take the
    // port in between.
    for (const auto &[name, begin] : starts) {
        if (!begin()) {
            *error = QStringLiteral("the %1 stand-in cannot listen").arg(QLatin1String(name));
            return false;
        }
    }
    releasePorts();
    const Ports listening = {m_rpc.port(), m_admin.port(), m_daemon.port(), m_metadata.port(), m_search.port(),
        m_files.port(), m_ingestRpc.port(), m_ingest.tlsPort()};
    if (listening.all() != m_ports.all()) {
        *error = QStringLiteral("the services listen on %1, not on the ports held for them (%2)")
                     .arg(listening.toList(), m_ports.toList());
        return false;
    }
    return true;
}

bool StandInStack::runScript(const QString &script, const QStringList &arguments, QString *error, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QDir(m_fixtures).filePath(script), arguments);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2 %3")
                     .arg(script, process.errorString(), QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return true;
}

QString StandInStack::serverValue(const QString &server, const QString &key) const
{
    QFile file(QDir(m_state).filePath(server + QStringLiteral("/server.env")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = key.toUtf8() + '=';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

bool StandInStack::startDatabase(QString *error)
{
    const QString folder = QDir(m_state).filePath(QStringLiteral("mariadb"));
    m_databaseStarted = true;
    // The database outlives the stack, with the users' settings in it: made and given the schema
    // at the first start only, upgraded when the schema changed.
    // Where it listens is told, and a port of before that was taken meanwhile.
    QString listening;
    QString loaded;
    if (!runScript(QStringLiteral("mariadb"), {QStringLiteral("resume"), folder}, error, &listening)
        || !runScript(QStringLiteral("mariadb-schema"),
            {QStringLiteral("--keep"), folder, QDir(m_fixtures).filePath(QStringLiteral("schema.sql"))}, error,
            &loaded))
        return false;
    qInfo().noquote() << listening;
    qInfo().noquote() << loaded;
    return true;
}

bool StandInStack::startBroker(QString *error)
{
    m_brokerStarted = true;
    // At the ports of the last start while they are free: a program still running reaches the
    // broker where it was.
    QString listening;
    if (!runScript(QStringLiteral("rabbitmq"),
            {QStringLiteral("resume"), QDir(m_state).filePath(QStringLiteral("rabbitmq"))}, error, &listening))
        return false;
    qInfo().noquote() << listening;
    return true;
}

bool StandInStack::openBus(QString *error)
{
    // The servers' buses declare the system-message exchange when they first publish; Zuredi's
    // subscriber only binds to it. The stand-in's servers are on the bus as well, so the
    // exchange is there before anyone logs in.
    m_bus = std::make_unique<Qorm::AMQP::Publish>();
    m_bus->setAddress(QStringLiteral("127.0.0.1"));
    m_bus->setPort(quint16(serverValue(QStringLiteral("rabbitmq"), QStringLiteral("port")).toUInt()));
    m_bus->setCredentials(serverValue(QStringLiteral("rabbitmq"), QStringLiteral("user")),
        serverValue(QStringLiteral("rabbitmq"), QStringLiteral("password")));
    m_bus->setExchange(QStringLiteral("qorm_system_messages"));
    if (!m_bus->init()) {
        *error = QStringLiteral("cannot open the message bus");
        return false;
    }
    const QDeadlineTimer deadline(30000);
    while (!m_bus->exchangeIsOpen() && !deadline.hasExpired())
        QEventLoop().processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    if (!m_bus->exchangeIsOpen()) {
        *error = QStringLiteral("the broker did not open the system-message exchange");
        return false;
    }
    return true;
}

bool StandInStack::makeMedia(QString *error)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QDir media(QDir(m_state).filePath(QStringLiteral("media")));
    if (!media.mkpath(QStringLiteral("proxies")) || !media.mkpath(QStringLiteral("thumbnails"))) {
        *error = QStringLiteral("cannot make %1").arg(media.path());
        return false;
    }
    m_clips.clear();
    for (const SampleClip &sample : sampleClips) {
        Clip clip;
        clip.name = QLatin1String(sample.name);
        const QString file = clip.name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
        clip.media = media.filePath(file + QStringLiteral(".mov"));
        clip.proxy = media.filePath(QStringLiteral("proxies/") + file + QStringLiteral(".mp4"));
        clip.frames = sample.seconds * FrameRate;
        const QString seconds = QString::number(sample.seconds);
        // Made once; a run that broke off half-way leaves no file behind (written under a
        // temporary name, then renamed).
        const QList<std::pair<QString, QStringList>> outputs = {
            {clip.media,
                {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("3"),
                    QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}},
            {clip.proxy,
                {QStringLiteral("-vf"), QStringLiteral("scale=320:180"), QStringLiteral("-c:v"),
                    QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                    QStringLiteral("aac")}},
        };
        for (const auto &[path, codec] : outputs) {
            if (QFileInfo::exists(path))
                continue;
            if (ffmpeg.isEmpty()) {
                *error = QStringLiteral("ffmpeg is needed to make the sample clips");
                return false;
            }
            const QString partial = path + QStringLiteral(".part");
            QStringList arguments = {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QLatin1String(sample.source), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=1000:sample_rate=%1").arg(SampleRate), QStringLiteral("-t"), seconds};
            arguments << codec << QStringLiteral("-f") << QFileInfo(path).suffix() << partial;
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(ffmpeg, arguments);
            if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0 || !QFile::rename(partial, path)) {
                QFile::remove(partial);
                *error = QStringLiteral("ffmpeg could not make %1: %2")
                             .arg(path, QString::fromLocal8Bit(process.readAll()).trimmed());
                return false;
            }
        }
        // The clip's picture, as the service's thumbnailer takes it: a frame of the proxy.
        clip.thumbnail = media.filePath(QStringLiteral("thumbnails/") + file + QStringLiteral(".jpg"));
        if (!QFileInfo::exists(clip.thumbnail)) {
            const QString partial = clip.thumbnail + QStringLiteral(".part");
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(ffmpeg,
                {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"), clip.proxy,
                    QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
                    QStringLiteral("-f"), QStringLiteral("image2"), partial});
            if (ffmpeg.isEmpty() || !process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0 || !QFile::rename(partial, clip.thumbnail)) {
                QFile::remove(partial);
                *error = QStringLiteral("ffmpeg could not make %1: %2")
                             .arg(clip.thumbnail, QString::fromLocal8Bit(process.readAll()).trimmed());
                return false;
            }
        }
        m_clips << clip;
    }
    return true;
}

bool StandInStack::registerInDatabase(QString *error)
{
    // Put afresh at every start, over the rows an earlier one left in the kept database.
    QStringList sql;
    sql << QStringLiteral("REPLACE INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, "
                          "media_space_type, media_space_path, browse, created) VALUES (%1, %2, %3, 'local', %4, TRUE, "
                          "UTC_TIMESTAMP());")
               .arg(MediaSpaceId)
               .arg(sqlText(MediaSpaceUuid.toString()), sqlText(MediaSpaceName),
                   sqlText(QDir(m_state).filePath(QStringLiteral("media"))));
    for (int i = 0; i < m_clips.size(); ++i) {
        const Clip &clip = m_clips.at(i);
        const int id = i + 1;
        sql << QStringLiteral("REPLACE INTO velmorant.files (file_id, created, type, filesize, asset_id) VALUES "
                              "(%1, UTC_TIMESTAMP(), 'mov', %2, %1);")
                   .arg(id)
                   .arg(QFileInfo(clip.media).size());
        sql << QStringLiteral("REPLACE INTO velmorant.clips (clip_id, asset_id, clip_meta_id) VALUES (%1, %1, %1);")
                   .arg(id);
        sql << QStringLiteral("REPLACE INTO velmorant.video_essence (file_id, clip_id, width, height, "
                              "video_frame_rate, timecode_start, timecode_end) VALUES (%1, %1, 640, 360, '25/1', "
                              "'00:00:00:00', %2);")
                   .arg(id)
                   .arg(sqlText(timecode(clip.frames)));
    }
    const QString socket = serverValue(QStringLiteral("mariadb"), QStringLiteral("socket"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-uroot")});
    process.write(sql.join(QLatin1Char('\n')).toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("the sample clips could not be stored in the database: %1")
                     .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

void StandInStack::registerMedia()
{
    const QString host = QStringLiteral("127.0.0.1");

    // The admin server: the demo user, where the database and the files are, this release.
    m_adminScript = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
    m_adminScript->addUser(DemoUser, DemoPassword);
    m_adminScript->setRelease(Build::releaseID());
    ServiceDetails databaseDetails;
    databaseDetails.address = QHostAddress(host);
    databaseDetails.port = quint16(serverValue(QStringLiteral("mariadb"), QStringLiteral("port")).toUInt());
    databaseDetails.username = serverValue(QStringLiteral("mariadb"), QStringLiteral("user"));
    databaseDetails.password = serverValue(QStringLiteral("mariadb"), QStringLiteral("password"));
    m_adminScript->setServiceDetails(TestRpc::AdminServerScript::DatabaseServer, databaseDetails);
    ServiceDetails files;
    files.address = QHostAddress(host);
    files.port = m_ports.files;
    m_adminScript->setServiceDetails(TestRpc::AdminServerScript::FileServer, files);
    m_adminScript->setNetworkMode(QStringLiteral("manual"));
    // Restore jobs of the demo user, each run to its end as soon as it is started.
    m_kebScript = std::make_unique<TestRpc::KebServerScript>(m_rpc);
    m_kebScript->useUsersOf(*m_adminScript);
    m_kebScript->setRunJobsWhenStarted(true);

    // The ingest server: one source, recording the first clip for the demo user, as its RPC side
    // and its REST service tell it; the admin server lists it and names the source.
    m_ingestScript = std::make_unique<TestRpc::IngestServerScript>(m_ingestRpc);
    m_ingestScript->setId(m_ingest.serverId());
    m_ingestScript->addUser(DemoUser, DemoPassword);
    const Ingest::Source source(IngestSourceUuid, QStringLiteral("sdi"), QStringLiteral("SDI 1"), 1);
    m_ingestScript->setSources({source});
    // Its live preview: two halves of different brightness at 25 frames a second, counting on.
    m_ingestScript->setStreamingPort(m_ingestStream.port());
    m_ingestStream.setPattern(40, [](qint64 frame) {
        using namespace LivePreview;
        const Media::Timecode time
            = Media::Timecode::fromFrameCount(frame % (25 * 3600), Media::FrameRate(25, 1, false));
        return qMakePair(message(picturePart(Header::Raw, None, time, 320, 240, halvesPicture(320, 240)), {}),
            message({}, soundPart(Header::Raw, None, time, {}, 0, 0, 0)));
    });
    Ingest::JobDescription job;
    job.jobID = IngestJobUuid;
    job.sourceIDs = {source.moduleID()};
    job.channel = 1;
    job.user = DemoUser;
    job.jobType = Ingest::JobTypeUser;
    job.state = JobStateInProgress;
    m_ingestScript->setCaptureJobs({job});
    const QString captured = m_clips.isEmpty() ? QStringLiteral("capture") : m_clips.first().name;
    m_ingest.setCaptures({m_ingest.capture(IngestJobUuid, 1, 1, captured, {source.internalName()})});
    ServiceDetails ingest;
    ingest.address = QHostAddress(host);
    ingest.port = m_ports.ingestRpc;
    m_adminScript->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {ingest});
    // And over REST, where the login looks for the ingest hosts to monitor.
    m_admin.setServiceDetails(QStringLiteral("ingest"),
        QVariantList {QVariantMap {{QStringLiteral("address"), host}, {QStringLiteral("port"), m_ports.ingestRest}}});
    m_adminScript->setChannelInputs(
        1, {{m_ingest.serverId(), source.pluginID(), qint32(source.sourceChannel()), QStringLiteral("Studio camera")}});

    m_admin.addGroup(
        QStringLiteral("loggers"), {QStringLiteral("logging"), QStringLiteral("browse")}, {QStringLiteral("zuredi")});
    // The demo user may also download proxies and delete what is its own (the asset view's road).
    m_admin.addUser(DemoUserId, DemoUser, DemoPassword, {QStringLiteral("loggers")}, false,
        {{QStringLiteral("features"), QStringList {QStringLiteral("download"), QStringLiteral("delete_own_files")}}});
    // A local directory space: its folder is the one the sample clips were made in, under the key
    // the service gives a local directory's folder.
    const QVariantMap space = {{QStringLiteral("mediaspace_id"), MediaSpaceId},
        {QStringLiteral("uuid"), MediaSpaceUuid.toString()}, {QStringLiteral("name"), MediaSpaceName},
        {QStringLiteral("type"), QStringLiteral("local")}, {QStringLiteral("mount_type"), QStringLiteral("local")},
        {QStringLiteral("local_path"), QDir(m_state).filePath(QStringLiteral("media"))}};
    m_admin.addMediaSpace(space, {DemoUser}, {{DemoUser, true}});
    const QVariantMap broker = {{QStringLiteral("address"), host},
        {QStringLiteral("port"), serverValue(QStringLiteral("rabbitmq"), QStringLiteral("port")).toInt()},
        {QStringLiteral("username"), serverValue(QStringLiteral("rabbitmq"), QStringLiteral("user"))},
        {QStringLiteral("password"), serverValue(QStringLiteral("rabbitmq"), QStringLiteral("password"))}};
    m_admin.setServiceDetails(QStringLiteral("amqp"), broker);

    // The daemon's service list, which Zuredi reads without credentials.
    QVariantList services;
    for (const auto &[name, port] : QList<std::pair<QString, quint16>> {{QStringLiteral("admin"), m_ports.adminRest},
             {QStringLiteral("daemon"), m_ports.daemon}, {QStringLiteral("metadata"), m_ports.metadata},
             {QStringLiteral("search"), m_ports.search}, {QStringLiteral("scan"), m_ports.search},
             {QStringLiteral("files_http"), m_ports.files}, {QStringLiteral("ingest"), m_ports.ingestRest}}) {
        const QVariantMap service = {{QStringLiteral("name"), name}, {QStringLiteral("port"), port},
            {QStringLiteral("state"), QStringLiteral("running")}, {QStringLiteral("type"), QStringLiteral("service")}};
        m_daemon.addService(service);
        services << service;
    }
    m_daemon.server().route("GET", QStringLiteral("/services"),
        TestHttp::Reply::json(QJsonDocument::fromVariant(QVariantMap {{QStringLiteral("data"), services}}).toJson()));

    // The media space and its clips in the metadata service; the files service serves the media
    // and the proxies under "/media/".
    // What users logged survives the stack: the metadata records live in the state folder (the
    // sample records below are put afresh at every start).
    if (!m_metadata.setStoreFile(QDir(m_state).filePath(QStringLiteral("metadata-records.dat"))))
        qWarning("qorm-standin: the stored metadata records could not be read; they start empty");
    m_metadata.put(QStringLiteral("mediaspaces"), MediaSpaceId, space);
    // The user record of each user the admin server lets log in, under the id the admin server
    // gives it: the user button reads it by name.
    m_metadata.put(QStringLiteral("users"), DemoUserId, m_admin.user(DemoUserId));
    // A project of the demo user's to file imports in, with the id keys the service's project,
    // folder, entry and sequence records carry; a new sequence is answered whole and filed in the
    // folder it names, as the service does.
    m_metadata.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_metadata.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    m_metadata.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    m_metadata.setIdKey(QStringLiteral("project_clips"), QStringLiteral("project_clip_id"));
    m_metadata.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    m_metadata.setIdKey(QStringLiteral("sequence_entries"), QStringLiteral("sequence_entry_id"));
    m_metadata.setPostAnswersRecord(QStringLiteral("sequences"));
    m_metadata.setSequencesFiledInFolders(true);
    m_metadata.put(QStringLiteral("projects"), DemoProjectId,
        {{QStringLiteral("name"), QStringLiteral("Demo Project")}, {QStringLiteral("owner_name"), DemoUser},
            {QStringLiteral("project_uuid"), QStringLiteral("5d2f0c3e-8a51-4d0b-9c3e-2b7f1a6e4d10")}});
    putSampleTemplate();
    m_proxyFiles.clear();
    for (int i = 0; i < m_clips.size(); ++i) {
        const Clip &clip = m_clips.at(i);
        const int id = i + 1;
        const QVariantMap record = clipRecord(clip, id);
        m_metadata.put(QStringLiteral("clips"), id, record);
    }
    // AAF files to drop on a project: the service's readings of them are the tests' canned ones,
    // each answered for exactly the bytes of its file under "aaf/" in the state folder.
    const QDir aafFolder(QDir(m_state).filePath(QStringLiteral("aaf")));
    if (!aafFolder.mkpath(QStringLiteral(".")))
        qWarning("qorm-standin: no folder for the AAF files");
    for (const QString &name : {QStringLiteral("interview"), QStringLiteral("two-clips")}) {
        const QByteArray reading = TestMetadataService::cannedAafReading(name);
        const QByteArray bytes = "AAF stand-in file: " + name.toUtf8() + '\n';
        QFile file(aafFolder.filePath(name + QStringLiteral(".aaf")));
        if (reading.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qWarning("qorm-standin: the AAF file %s could not be made", qPrintable(name));
            continue;
        }
        m_metadata.addAafReading(bytes, reading);
    }
    // Proxies by their streaming names, as the players ask for them ("/proxy/<shard>/<name>").
    m_files.server().route("*", QStringLiteral("/proxy/*"), [this](const TestHttp::Request &request) {
        const QString name = QUrl::fromPercentEncoding(request.path.toUtf8()).section(QLatin1Char('/'), -1);
        QFile file(m_proxyFiles.value(name));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
            return TestHttp::Reply::text(404, "not found");
        return fileReply(request, file);
    });
    const QString root = QDir(m_state).filePath(QStringLiteral("media"));
    m_files.server().route("GET", QStringLiteral("/media/*"), [root](const TestHttp::Request &request) {
        const QString relative = QUrl::fromPercentEncoding(request.path.toUtf8()).mid(int(qstrlen("/media/")));
        // Only the stand-in's own files: no way out of its media folder.
        const QString path = QDir::cleanPath(QDir(root).filePath(relative));
        if (relative.contains(QStringLiteral("..")) || !path.startsWith(root + QLatin1Char('/')))
            return TestHttp::Reply::text(404, "not found");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return TestHttp::Reply::text(404, "not found");
        return fileReply(request, file);
    });

    // The search service looks through the metadata service's records as they are at each search:
    // the media space's clips (renamed, trimmed or deleted since), and what users logged on them.
    m_searchService.setSource([this] {
        TestSearch::Service::Records records;
        for (int id = 1; id < m_metadata.nextId(); ++id) {
            const QVariantMap clip = m_metadata.record(QStringLiteral("clips"), id);
            if (!clip.isEmpty()) {
                QVariantMap hit = TestSearch::clipHit(id, clip);
                if (locatedIn(clip, MediaSpaceUuid))
                    hit.insert(QStringLiteral("media_space_id"), MediaSpaceId);
                records.hits << hit;
            }
            const QVariantMap entry = m_metadata.record(QStringLiteral("log_entries"), id);
            if (!entry.isEmpty())
                records.logEntries << entry;
        }
        return records;
    });
}

void StandInStack::putSampleTemplate()
{
    using Field = Qorm::CustomMetaDataFieldData;
    // The columns are those the schema's custom tables hold for assets and log entries.
    const auto field = [](int id, const char *key, const char *name, QVariant::Type type, Field::Extends extends) {
        Field data;
        data.setCustomFieldID(id);
        data.setUuid(QUuid::createUuidV5(MediaSpaceUuid, QLatin1String(key)));
        data.setDatabaseColumnName(QLatin1String(key));
        data.setName(QLatin1String(name));
        data.setType(type);
        data.setExtends(extends);
        data.setConfigurationID(SampleTemplateId);
        return data;
    };
    // Picked by a log entry's buttons in the Fields panel.
    Field shot = field(1, "field_7", "Shot", QVariant::String, Field::Logs);
    shot.setCustomUI(Field::Buttons);
    Qorm::CustomMetaDataFieldValuesData shots;
    shots.setID(1);
    shots.setName(QStringLiteral("Shots"));
    QList<Qorm::CustomMetaDataFieldValuesDataValue> values;
    int valueId = 0;
    for (const char *value : {"Wide", "Medium", "Close-up", "Cutaway", "Interview"})
        values << Qorm::CustomMetaDataFieldValuesDataValue(++valueId, QLatin1String(value), QString());
    shots.setValues(values);
    shot.setAllowedValues(shots);
    // Typed into the clip's metadata panel.
    const QList<Field> fields = {shot, field(2, "field_4", "Reporter", QVariant::String, Field::Assets),
        field(3, "field_6", "Shoot date", QVariant::Date, Field::Assets),
        field(4, "field_2", "Take", QVariant::Int, Field::Assets)};
    m_metadata.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    m_metadata.setIdKey(QStringLiteral("custom_metadata_configurations"), QStringLiteral("configuration_id"));
    for (const Field &each : fields)
        m_metadata.put(QStringLiteral("custom_metadata_fields"), each.customFieldID(), each.toJSON(0).toMap());
    Qorm::CustomMetaDataConfigurationData sample;
    sample.setConfigurationID(SampleTemplateId);
    sample.setName(QStringLiteral("News"));
    sample.setDefault(true);
    sample.setFields(fields);
    m_metadata.put(QStringLiteral("custom_metadata_configurations"), SampleTemplateId, sample.toJSON(0).toMap());
}

QVariantMap StandInStack::clipRecord(const Clip &clip, int id)
{
    const Media::FrameRate rate(FrameRate, 1, false);
    const QFileInfo media(clip.media);

    Qorm::FileData file;
    file.setFileID(id);
    file.setType(Util::FileType::fromSuffix(media.suffix()));
    file.setFileSize(media.size());
    file.setCreated(media.birthTime().isValid() ? media.birthTime() : media.lastModified());
    file.setModified(media.lastModified());
    Qorm::FileLocationData location(file);
    location.addMediaSpaceLocation(Qorm::LocationData(
        id, MediaSpaceId, MediaSpaceName, MediaSpaceUuid, QString(), media.fileName(), false, QDateTime(), QVariant()));

    Qorm::VideoEssenceData video;
    video.setEssenceID(id);
    video.setClipID(id);
    video.setFileLocationData(location);
    video.setVideoCodec(QStringLiteral("mpeg4"));
    video.setFrameSize(Media::FrameSize(640, 360));
    // Square pixels, as the lavfi sources make them.
    video.setDisplayAspectRatio(Media::AspectRatio(Media::AspectRatio::Display16_9));
    video.setFrameRate(rate);
    video.setTimecodeStart(Media::Timecode::fromFrameCount(0, rate));
    video.setTimecodeEndFromFrameCount(clip.frames);
    // The sample clips' sound: one PCM track of one channel, as the program itself describes a
    // file's audio (its stream index as the track, channels counted from 0).
    Qorm::AudioEssenceData audio(1, 0, SampleBits, SampleRate, QStringLiteral("pcm16le"));
    audio.setEssenceID(id);
    audio.setClipID(id);
    audio.setSampleCount(Maybe<long long>(qint64(clip.frames) * SampleRate / FrameRate));
    audio.setFileLocationData(location);

    Qorm::ClipData data;
    data.setClipID(id);
    data.assetData().setAssetID(id);
    data.assetData().setClipID(id);
    data.assetData().setUuid(QUuid::createUuidV5(MediaSpaceUuid, clip.name));
    data.metaData().setClipName(clip.name);
    // Every stored clip has its metadata row, which the clients' trims and names update.
    data.metaData().setMetaDataID(id);
    data.metaData().setUuid(QUuid::createUuidV5(MediaSpaceUuid, clip.name + QStringLiteral("/metadata")));
    // Each sample clip is a capture of its own, the chain its log entries hang on.
    data.capture().setCaptureID(id);
    data.capture().setChunkGroupID(id);
    data.capture().setChunkGroupIndex(0);
    data.capture().setChunkGroupUUID(QUuid::createUuidV5(MediaSpaceUuid, clip.media));
    data.setVideoEssence({video});
    data.setAudioEssence({audio});
    // A streaming proxy named as the file server names them; the stand-in serves it by that name.
    const QString proxyName
        = QUuid::createUuidV5(MediaSpaceUuid, clip.proxy).toString(QUuid::WithoutBraces) + QStringLiteral(".mp4");
    data.setProxyFile(100 + id, proxyName, Media::ProxyTypeStreaming);
    m_proxyFiles.insert(proxyName, clip.proxy);
    // Its picture, kept by the service and served by the files service by its name.
    QFile picture(clip.thumbnail);
    if (picture.open(QIODevice::ReadOnly)) {
        const QString thumbnailName = QUuid::createUuidV5(MediaSpaceUuid, clip.thumbnail).toString(QUuid::WithoutBraces)
            + QStringLiteral(".jpg");
        m_metadata.putThumbnail(thumbnailName, picture.readAll());
        data.assetData().setThumbnailID(thumbnailName);
    } else {
        qWarning("qorm-standin: no thumbnail for %s", qPrintable(clip.name));
    }
    return data.toJSON(0).toMap();
}

bool StandInStack::startInspection()
{
    const auto requestLog = [](TestHttp::Server *server) {
        return [server](const TestHttp::Request &) {
            QVariantList requests;
            for (const TestHttp::Request &request : server->requests())
                requests << QVariantMap {{QStringLiteral("method"), QString::fromLatin1(request.method)},
                    {QStringLiteral("path"), request.path}, {QStringLiteral("query"), request.query},
                    {QStringLiteral("body"), QString::fromUtf8(request.body)}};
            return TestHttp::Reply::json(QJsonDocument::fromVariant(requests).toJson(QJsonDocument::Compact));
        };
    };
    m_inspection.route("GET", QStringLiteral("/metadata/requests"), requestLog(&m_metadata.server()));
    m_inspection.route("GET", QStringLiteral("/search/requests"), requestLog(&m_search));
    m_inspection.route("GET", QStringLiteral("/scan/requests"), [this](const TestHttp::Request &) {
        QVariantList posts;
        for (const TestScan::Post &post : m_scanService.posts())
            posts << QVariantMap {{QStringLiteral("path"), post.path}, {QStringLiteral("body"), post.body}};
        return TestHttp::Reply::json(QJsonDocument::fromVariant(posts).toJson(QJsonDocument::Compact));
    });
    m_inspection.route("GET", QStringLiteral("/files/requests"), requestLog(&m_files.server()));
    m_inspection.route("GET", QStringLiteral("/metadata/records/*"), [this](const TestHttp::Request &request) {
        const QString collection
            = QUrl::fromPercentEncoding(request.path.toUtf8()).mid(int(qstrlen("/metadata/records/")));
        // Ids count per service, so every id given so far is asked.
        QVariantList records;
        for (int id = 1; id < m_metadata.nextId(); ++id) {
            const QVariantMap record = m_metadata.record(collection, id);
            if (!record.isEmpty())
                records << record;
        }
        return TestHttp::Reply::json(QJsonDocument::fromVariant(records).toJson(QJsonDocument::Compact));
    });
    m_inspection.route("PUT", QStringLiteral("/faults"), [this](const TestHttp::Request &request) {
        const QUrlQuery query = request.queryItems();
        bool ok = true;
        const int delay = query.hasQueryItem(QStringLiteral("delay"))
            ? query.queryItemValue(QStringLiteral("delay")).toInt(&ok)
            : m_replyDelayMs;
        const QString silent = query.queryItemValue(QStringLiteral("silent"));
        const QString refused = query.queryItemValue(QStringLiteral("refused"));
        const auto known = [](const QString &service) { return service.isEmpty() || serviceNames().contains(service); };
        if (!ok || delay < 0 || !known(silent) || !known(refused)) {
            const QByteArray names = serviceNames().join('|').toUtf8();
            return TestHttp::Reply::text(400, "delay=<ms>&silent=<" + names + ">&refused=<" + names + ">");
        }
        // The servers' own threads read these under their locks.
        setReplyDelay(delay);
        setSilent(silent);
        setRefused(refused);
        return TestHttp::Reply::json(QJsonDocument::fromVariant(
            QVariantMap {{QStringLiteral("delay"), delay}, {QStringLiteral("silent"), silent},
                {QStringLiteral("refused"),
                    refused}}).toJson(QJsonDocument::Compact));
    });
    return m_inspection.start();
}

void StandInStack::stop()
{
    releasePorts();
    m_adminScript.reset();
    m_ingestScript.reset();
    m_ingestRpc.setRefusing(true);
    m_ingest.server().stop();
    m_ingest.tlsServer().stop();
    m_inspection.stop();
    m_search.stop();
    m_files.server().stop();
    m_metadata.server().stop();
    m_daemon.server().stop();
    m_admin.server().stop();
    m_rpc.setRefusing(true);
    QString ignored;
    m_bus.reset();
    if (m_brokerStarted) {
        runScript(QStringLiteral("rabbitmq"),
            {QStringLiteral("stop"), QDir(m_state).filePath(QStringLiteral("rabbitmq"))}, &ignored);
        m_brokerStarted = false;
    }
    if (m_databaseStarted) {
        runScript(QStringLiteral("mariadb"),
            {QStringLiteral("stop"), QDir(m_state).filePath(QStringLiteral("mariadb"))}, &ignored);
        m_databaseStarted = false;
    }
    // Only now may another stack take the folder: its servers are stopped.
    releaseStateFolder();
}
