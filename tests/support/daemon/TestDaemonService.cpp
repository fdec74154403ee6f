/*
 * Answers a daemon client's HTTP requests from tables held in memory, which tests fill through the
 * setters and read back through the getters. A catch-all route leads requests to handle, which
 * checks the credentials, strips the gateway prefix and passes the bare path to dispatch; services
 * and jobs have methods of their own below that. The tables are shared between the tests' calls
 * and the request handler under m_mutex, which handle holds until its reply is ready. A job's
 * state is worked out on request from a clock that advance moves by hand, so no test has to wait
 * for one.
 */
#include "TestDaemonService.h"

#include "StandInFaults.h"

#include "util/json/JSON.h"

#include <QMutexLocker>
#include <QUrl>
#include <QUrlQuery>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

Reply problem(int status, const QString &text)
{
    return Reply::json(JSON::VariantToJSON(QVariantMap {{QStringLiteral("details"), text}}), status);
}

Reply value(const QVariant &answer)
{
    return Reply::json(JSON::VariantToJSON(answer));
}

// The one text form of UUIDs here, used for the gateway route, the cluster and the job ids. handle
// compares it as exact text, so a form with braces would not match.
QString stripped(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

} // namespace

TestDaemonService::TestDaemonService()
{
    reset();
}

TestDaemonService::~TestDaemonService() = default;

bool TestDaemonService::start()
{
    return m_server.startTls();
}

void TestDaemonService::reset()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    // clearRoutes drops the daemon's own route as well, so it has to be put back here or no
    // request would reach handle.
    m_server.route("*", "/*", [this](const Request &request) { return handle(request); });
    m_server.setRefusing(false);
    QMutexLocker lock(&m_mutex);
    // The credentials fall back to these defaults too: a test that set its own must call
    // setCredentials again after a reset, or its client gets 401.
    m_user = QStringLiteral("cluster");
    m_password = QStringLiteral("cluster-secret");
    m_site = QUuid();
    m_services.clear();
    m_logs.clear();
    m_logsEnabled.clear();
    m_packets.clear();
    m_broadcastIPs.clear();
    m_serverValues.clear();
    m_shutdowns = 0;
    m_restarts = 0;
    m_cluster.clear();
    m_secret.clear();
    m_readyTypes.clear();
    m_plans.clear();
    m_jobs.clear();
    m_jobsStarted = 0;
    m_nowMs = 0;
    m_delayMs = 0;
    m_cutReplies = 0;
}

void TestDaemonService::setCredentials(const QString &user, const QString &password)
{
    QMutexLocker lock(&m_mutex);
    m_user = user;
    m_password = password;
}

void TestDaemonService::setSite(const QUuid &site)
{
    QMutexLocker lock(&m_mutex);
    m_site = site;
}

// The service's "name" entry is the key for both tables. Adding a name again replaces its map and
// its log, but an earlier log/enable stays in force because m_logsEnabled is not touched.
void TestDaemonService::addService(const QVariantMap &service, const QByteArray &log)
{
    QMutexLocker lock(&m_mutex);
    const QString name = service.value(QStringLiteral("name")).toString();
    m_services.insert(name, service);
    m_logs.insert(name, log);
}

QVariantMap TestDaemonService::service(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_services.value(name);
}

bool TestDaemonService::logsEnabled(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_logsEnabled.value(name);
}

void TestDaemonService::setPackets(const QVariantList &packets)
{
    QMutexLocker lock(&m_mutex);
    m_packets = packets;
}

QStringList TestDaemonService::broadcastIPs() const
{
    QMutexLocker lock(&m_mutex);
    return m_broadcastIPs;
}

void TestDaemonService::setBroadcastIPs(const QStringList &addresses)
{
    QMutexLocker lock(&m_mutex);
    m_broadcastIPs = addresses;
}

void TestDaemonService::setServerValue(const QString &key, const QVariant &answer)
{
    QMutexLocker lock(&m_mutex);
    m_serverValues.insert(key, answer);
}

int TestDaemonService::shutdowns() const
{
    QMutexLocker lock(&m_mutex);
    return m_shutdowns;
}

int TestDaemonService::restarts() const
{
    QMutexLocker lock(&m_mutex);
    return m_restarts;
}

void TestDaemonService::setCluster(const QUuid &uuid, const QString &name, const QString &secret)
{
    QMutexLocker lock(&m_mutex);
    // Both answers carry the same UUID, so a client can match the secret to its cluster. Until
    // this is called they are empty maps, not 404.
    m_cluster = {{QStringLiteral("uuid"), stripped(uuid)}, {QStringLiteral("name"), name}};
    m_secret = {{QStringLiteral("uuid"), stripped(uuid)}, {QStringLiteral("secret"), secret}};
}

void TestDaemonService::setReadyTypes(const QStringList &types)
{
    QMutexLocker lock(&m_mutex);
    m_readyTypes = types;
}

void TestDaemonService::setPlan(const QString &configuration, const Plan &plan)
{
    QMutexLocker lock(&m_mutex);
    m_plans.insert(configuration, plan);
}

int TestDaemonService::jobCount() const
{
    // Jobs still held: a DELETE lowers this count, while jobsStarted keeps counting up until
    // reset.
    QMutexLocker lock(&m_mutex);
    return m_jobs.size();
}

int TestDaemonService::jobsStarted() const
{
    QMutexLocker lock(&m_mutex);
    return m_jobsStarted;
}

QVariant TestDaemonService::jobConfiguration(const QUuid &job) const
{
    // An unknown or deleted job gives an invalid QVariant, and so does a job that was posted with
    // an empty body.
    QMutexLocker lock(&m_mutex);
    return m_jobs.value(job).configuration;
}

void TestDaemonService::advance(qint64 milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_nowMs += milliseconds;
}

qint64 TestDaemonService::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_nowMs;
}

bool TestDaemonService::setRefusing(bool refusing)
{
    return m_server.setRefusing(refusing);
}

void TestDaemonService::setDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = milliseconds;
}

void TestDaemonService::cutNextReplies(int count)
{
    QMutexLocker lock(&m_mutex);
    m_cutReplies = count;
}

// Holds m_mutex while dispatch, services, jobs and jobState run. The mutex is not recursive, so
// those must read the members directly; calling a public getter such as now() from them would
// deadlock.
Reply TestDaemonService::handle(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    Reply reply;
    // Compared byte for byte with the whole header, so a missing header or a differently written
    // scheme ("basic") is a 401 as well.
    const QByteArray expected = "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64();
    if (request.header("Authorization") != expected) {
        reply = problem(401, QStringLiteral("Unauthorized"));
    } else {
        // Behind the gateway: "/api/v2/<site>.daemon" before the daemon's own path.
        QString path = request.path;
        const QString prefix = QStringLiteral("/api/v2/");
        bool routed = true;
        if (path.startsWith(prefix)) {
            // For "/api/v2/<site>.daemon/services/db" the route is "<site>.daemon" and the path
            // left over is "/services/db", the same as a direct request would have. A path without
            // the prefix skips this and stays routed.
            const QString route = path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
            routed = route == stripped(m_site) + QStringLiteral(".daemon");
            path = path.mid(prefix.size() + route.size());
        }
        reply = routed ? dispatch(request, path) : problem(404, QStringLiteral("no such route"));
    }
    // Delay and cut apply to the refusals (401, 404) too, as every branch above ends here.
    return TestHttp::withStandInFaults(reply, m_delayMs, m_cutReplies);
}

Reply TestDaemonService::dispatch(const Request &request, const QString &path)
{
    // Empty parts are skipped, so "/services/" works like "/services". The resources compared by
    // whole path below, such as "/packages" and "/cluster", do not allow the extra slash.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return problem(404, QStringLiteral("no such resource"));
    const QString &collection = segments.first();
    const bool get = request.method == "GET";
    if (collection == QLatin1String("services"))
        return services(request, segments);
    if (collection == QLatin1String("configuration"))
        return jobs(request, segments);
    // Shares the table of setServerValue under the key "packages". Unset, it answers an empty
    // list, whereas an unset "/server/<key>" is a 404.
    if (get && path == QLatin1String("/packages"))
        return value(m_serverValues.value(QStringLiteral("packages"), QVariantList()));
    if (collection == QLatin1String("server") && segments.size() <= 2) {
        // value(1), unlike at(1), may go past the end: a plain "/server" yields the empty key,
        // under which the description is stored.
        const QString key = segments.value(1);
        if (request.method == "PUT" && key == QLatin1String("shutdown")) {
            ++m_shutdowns;
            return Reply::json("true");
        }
        if (request.method == "PUT" && key == QLatin1String("restart")) {
            ++m_restarts;
            return Reply::json("true");
        }
        if (get && m_serverValues.contains(key))
            return value(m_serverValues.value(key));
        return problem(404, QStringLiteral("no such resource"));
    }
    if (get && path == QLatin1String("/cluster"))
        return value(m_cluster);
    if (get && path == QLatin1String("/cluster/secret"))
        return value(m_secret);
    return problem(404, QStringLiteral("no such resource"));
}

Reply TestDaemonService::services(const Request &request, const QStringList &segments)
{
    const bool get = request.method == "GET";
    if (segments.size() == 1 && get) {
        QVariantList list;
        for (const QVariantMap &service : qAsConst(m_services))
            list.append(service);
        return value(list);
    }
    // The fixed names must come before the lookup by service name, or "packets" would be taken for
    // a service and answered with 404.
    if (segments.size() == 2 && segments.at(1) == QLatin1String("packets") && get)
        return value(m_packets);
    if (segments.size() == 3 && segments.mid(1) == QStringList {"broadcast", "ips"}) {
        if (get)
            return value(m_broadcastIPs);
        const QVariant addresses = JSON::JSONToVariant(request.body);
        // Checked before anything is stored, so a bad body leaves the old addresses in place.
        if (request.method != "PUT" || addresses.userType() != QMetaType::QVariantList)
            return problem(400, QStringLiteral("a list of addresses"));
        m_broadcastIPs = addresses.toStringList();
        return Reply::json("true");
    }
    // A request for "/services" with a verb other than GET also gets here, with one segment;
    // value(1) then gives an empty name instead of reading past the end. The iterator is a mutable
    // one, since the actions below write through it into the stored map.
    const auto found = m_services.find(segments.value(1));
    if (found == m_services.end())
        return problem(404, QStringLiteral("no such service"));
    const QString name = found.key();
    if (segments.size() == 2 && get)
        return value(found.value());
    if (segments.size() == 3 && request.method == "PUT") {
        // Maps an action to the state it leaves behind at once; there is no state in between.
        // "restart" ends in "running" even for a service that was stopped.
        static const QMap<QString, QString> states {{"start", "running"}, {"stop", "stopped"}, {"restart", "running"}};
        if (!states.contains(segments.at(2)))
            return problem(404, QStringLiteral("no such action"));
        found->insert(QStringLiteral("state"), states.value(segments.at(2)));
        return Reply::json("true");
    }
    if (segments.size() == 3 && segments.at(2) == QLatin1String("log") && get)
        return Reply::text(200, m_logs.value(name), "text/plain");
    if (segments.size() == 4 && segments.at(2) == QLatin1String("log")) {
        // A service whose log was never switched reads as "false", the default of value().
        if (get && segments.at(3) == QLatin1String("enabled"))
            return Reply::json(m_logsEnabled.value(name) ? "true" : "false");
        if (request.method == "PUT"
            && (segments.at(3) == QLatin1String("enable") || segments.at(3) == QLatin1String("disable"))) {
            m_logsEnabled.insert(name, segments.at(3) == QLatin1String("enable"));
            return Reply::json("true");
        }
    }
    return problem(404, QStringLiteral("no such resource"));
}

// The last step in list order whose time has come wins, so a plan must be sorted by time. With
// steps (2, "running") and (5, "done"), a job started at 1000 is "running" at 4000: 3000 ms have
// passed, which reaches 2000 but not 5000. The plan is looked up on each call, so setPlan also
// affects jobs already started.
QString TestDaemonService::jobState(const Job &job) const
{
    QString state = QStringLiteral("pending");
    for (const auto &step : m_plans.value(job.name)) {
        // A step counts from its exact millisecond on. The cast comes before the multiplication,
        // as seconds above 2147483 would overflow an int.
        if (m_nowMs - job.startedMs >= qint64(step.first) * 1000)
            state = step.second;
    }
    return state;
}

Reply TestDaemonService::jobs(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    if (segments.size() == 2 && segments.at(1) == QLatin1String("mediaspaces") && request.method == "GET") {
        if (query.queryItemValue(QStringLiteral("checkprerequisites")) != QLatin1String("true"))
            return problem(400, QStringLiteral("nothing to check"));
        // The type is checked after the flag: a request without checkprerequisites=true gets 400
        // even for a ready type.
        if (!m_readyTypes.contains(query.queryItemValue(QStringLiteral("type"))))
            return problem(412, QStringLiteral("prerequisites missing"));
        return Reply::json("true");
    }
    if (segments.size() != 3 || segments.at(1) != QLatin1String("setup"))
        return problem(404, QStringLiteral("no such resource"));
    if (request.method == "POST") {
        const QUuid id = QUuid::createUuid();
        Job job;
        // Decoded so that it matches the key given to setPlan: "My%20Space" finds the plan of "My
        // Space". For POST the last segment is this name, for the other verbs it is the job's
        // UUID.
        job.name = QUrl::fromPercentEncoding(segments.at(2).toUtf8());
        job.configuration = request.body.isEmpty() ? QVariant() : JSON::JSONToVariant(request.body);
        // The start is taken from the hand-moved clock, so jobs posted without an advance between
        // them start at the same moment.
        job.startedMs = m_nowMs;
        m_jobs.insert(id, job);
        ++m_jobsStarted;
        return Reply::json(JSON::VariantToJSON(stripped(id)), 201);
    }
    // Text that is not a UUID parses to a null one and ends in the same 404 as an unknown job. The
    // 405 at the end is therefore reached only for a job that exists.
    const QUuid id(segments.at(2));
    if (id.isNull() || !m_jobs.contains(id))
        return problem(404, QStringLiteral("no such job"));
    if (request.method == "GET") {
        const QString state = jobState(m_jobs.value(id));
        // The "error" entry is present in every state and has text only when the plan's state is
        // exactly "failed".
        return value(QVariantMap {{QStringLiteral("id"), stripped(id)}, {QStringLiteral("state"), state},
            {QStringLiteral("error"), state == QLatin1String("failed") ? QStringLiteral("it broke") : QString()}});
    }
    if (request.method == "DELETE") {
        m_jobs.remove(id);
        return Reply::json("true");
    }
    return problem(405, QStringLiteral("not allowed"));
}
