/*
 * Answers the admin client's HTTP requests from records held in memory, so that a test can set up
 * state, let the client act and then look at what changed. A request enters through the catch-all
 * route that reset() registers, and handle() takes m_mutex, checks the credentials and passes it
 * to dispatch(), which picks a handler by path, method and query. The handlers and private lookups
 * work on the members directly and take no lock themselves, relying on the one handle() holds. The
 * public setters and getters lock the same mutex, so a test sees the state between requests, not
 * in the middle of one. Time is the member m_now, which moves when a test moves it.
 */
#include "TestAdminService.h"

#include "StandInFaults.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QMutexLocker>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

// Fixed so that session ends and the times of channel claims come out the same on each run. It is
// in UTC, so the ISO text ends in "Z" whatever the machine's time zone.
const QDateTime clockStart(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// Compares the whole header. An Accept that lists several types or adds parameters does not match,
// and the reply is then JSON.
bool wantsDataStream(const Request &request)
{
    return request.header("Accept") == QByteArray(Util::QVariantContentType);
}

// For resources that the client may ask for in either form. Handlers that call Reply::json()
// directly answer in JSON whatever the Accept header says.
Reply answer(const Request &request, const QVariant &value, int status = 200)
{
    if (wantsDataStream(request))
        return Reply::text(status, Util::qvariantToByteArray(value), Util::QVariantContentType);
    return Reply::json(JSON::VariantToJSON(value), status);
}

// Errors go out as a JSON object with the text under "details", even to a client that asked for a
// data stream.
Reply problem(int status, const QString &text)
{
    return Reply::json(JSON::VariantToJSON(QVariantMap {{QStringLiteral("details"), text}}), status);
}

// The "success" field follows from the result word, not from the HTTP status: passwordCheck()
// sends "bad_password" with status 200, and the client has to read the body to learn the outcome.
Reply loginResult(int status, const QString &result, const QString &message, const QDateTime &expires = QDateTime())
{
    QVariantMap map {{QStringLiteral("result"), result}, {QStringLiteral("message"), message},
        {QStringLiteral("success"), result == QLatin1String("success")}};
    // With no valid end the key is left out altogether, so a login without a lease has no
    // "expires" instead of an empty one.
    if (expires.isValid())
        map.insert(QStringLiteral("expires"), expires.toString(Qt::ISODate));
    return Reply::json(JSON::VariantToJSON(map), status);
}

// Percent escapes are decoded ("a%20b" gives "a b"), but a "+" stays a plus sign. A missing key
// and an empty value both give an empty string, so handlers that must tell them apart ask
// hasQueryItem() first.
QString item(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Just the exact text "true" switches a flag on. "1", "True" or a key without a value count as
// off.
bool flag(const QUrlQuery &query, const QString &key)
{
    return item(query, key) == QLatin1String("true");
}

// QUuid::toString() would put braces around the text by default. Parsing accepts both forms, so an
// id sent out this way can come back in a path and be turned into the same QUuid.
QString stripped(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

// Refusals are listed too, with "access" false, so a client can tell a policy that denies from no
// policy at all. The entries come in the map's order, sorted by name.
QVariantList policyList(const QMap<QString, bool> &policies, const QString &nameKey)
{
    QVariantList list;
    for (auto it = policies.cbegin(); it != policies.cend(); ++it)
        list.append(QVariantMap {{nameKey, it.key()}, {QStringLiteral("access"), it.value()}});
    return list;
}

// Keeps the order of the first list and appends what is new from the second: {x, y} and {y, z}
// give {x, y, z}.
QStringList unionOf(const QStringList &a, const QStringList &b)
{
    QStringList all = a;
    for (const QString &entry : b) {
        if (!all.contains(entry))
            all.append(entry);
    }
    return all;
}

} // namespace

// Goes through reset() so that a new service and one reset between tests start from the same
// state, with the route in place before the server is started.
TestAdminService::TestAdminService()
{
    reset();
}

TestAdminService::~TestAdminService() = default;

// On false the reason is in server().errorString(), which the test fixture prints.
bool TestAdminService::start()
{
    return m_server.startTls();
}

// Puts the state back without restarting the server, so the clients' port stays usable. The calls
// on m_server are made before m_mutex is taken, so it is not held while the server does its own
// work. A new member that holds state needs a line here, or what one test leaves in it reaches the
// next.
void TestAdminService::reset()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    // One route takes all methods and paths. An unknown path therefore gets its 404 from
    // dispatch(), and only after the credentials were accepted.
    m_server.route("*", "/*", [this](const Request &request) { return handle(request); });
    // A test may have left the server refusing connections, which would make the next test fail
    // before its first request.
    m_server.setRefusing(false);
    QMutexLocker lock(&m_mutex);
    m_users.clear();
    m_groups.clear();
    m_spaces.clear();
    m_servers.clear();
    m_serviceDetails.clear();
    m_clusterSecret.clear();
    m_notifications = QVariantList();
    m_jobs.clear();
    // Unlike the lists around it, the schedule starts filled, so reading it gives a complete
    // record before a test or a client has set one.
    m_backupSchedule = {{QStringLiteral("enabled"), true}, {QStringLiteral("frequency"), QStringLiteral("daily")},
        {QStringLiteral("day_of_week_or_month"), 1}, {QStringLiteral("backup_time"), QStringLiteral("02:00:00")},
        {QStringLiteral("num_backups"), 10}};
    m_now = clockStart;
    m_tokens.clear();
    m_channels.clear();
    m_channelUse = QVariant();
    m_features.clear();
    m_proxyFormats.clear();
    m_proxyManagement.clear();
    m_mountTests.clear();
    m_clientPackages = QVariantList();
    m_storageTypes.clear();
    m_credentialForms.clear();
    m_sites.clear();
    m_locations.clear();
    m_nextGroupId = 1;
    m_delayMs = 0;
    m_cutReplies = 0;
    m_nextUserId = 1;
}

// A group of the same name is replaced and gets a new id. Users refer to groups by name, so a user
// may be added before its groups are.
void TestAdminService::addGroup(
    const QString &name, const QStringList &features, const QStringList &applications, bool administrator)
{
    QMutexLocker lock(&m_mutex);
    m_groups.insert(name, {features, applications, administrator, m_nextGroupId++});
}

// The password and the group names are kept beside the record, because authenticate() and
// userRecord() treat them apart from the fields sent to clients. The map key and the id counter
// come from the arguments, so extra should not name another "username" or "user_id".
void TestAdminService::addUser(int id, const QString &name, const QString &password, const QStringList &groups,
    bool administrator, const QVariantMap &extra)
{
    QMutexLocker lock(&m_mutex);
    User user;
    user.password = password;
    user.groups = groups;
    user.record = {{QStringLiteral("user_id"), id}, {QStringLiteral("username"), name},
        {QStringLiteral("features"), QStringList()}, {QStringLiteral("applications"), QStringList()},
        {QStringLiteral("is_administrator"), administrator}};
    // Applied after the defaults, so a test can replace for instance the empty "features" list.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        user.record.insert(it.key(), it.value());
    m_users.insert(name, user);
    // Keeps the counter above the ids given by hand. From 1, adding id 5 moves it to 6, and adding
    // id 2 afterwards leaves it there, so a user created over HTTP gets 6.
    m_nextUserId = qMax(m_nextUserId, id + 1);
}

// The record as stored, without the group rights that userRecord() works out for clients. An
// unknown id gives an empty map.
QVariantMap TestAdminService::user(int id) const
{
    QMutexLocker lock(&m_mutex);
    for (const User &user : m_users) {
        if (user.record.value(QStringLiteral("user_id")).toInt() == id)
            return user.record;
    }
    return {};
}

int TestAdminService::userCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_users.size();
}

// The number under "mediaspace_id" becomes the map key. A space without one is stored under 0, so
// a second such space would replace the first.
void TestAdminService::addMediaSpace(const QVariantMap &space, const QStringList &members,
    const QMap<QString, bool> &userPolicies, const QMap<QString, bool> &groupPolicies)
{
    QMutexLocker lock(&m_mutex);
    m_spaces.insert(
        space.value(QStringLiteral("mediaspace_id")).toInt(), {space, members, userPolicies, groupPolicies});
}

void TestAdminService::setServers(const QVariantList &servers)
{
    QMutexLocker lock(&m_mutex);
    m_servers = servers;
}

// The details may be one map or a list of maps, and serviceDetailsReply() handles both. The kind
// is given as plain text, since the handler decodes the path before it looks the kind up.
void TestAdminService::setServiceDetails(const QString &kind, const QVariant &details)
{
    QMutexLocker lock(&m_mutex);
    m_serviceDetails.insert(kind, details);
}

QVariant TestAdminService::serviceDetails(const QString &kind) const
{
    QMutexLocker lock(&m_mutex);
    return m_serviceDetails.value(kind);
}

// Until this is called, "/cluster/secret" answers with an empty map, not with an error.
void TestAdminService::setClusterSecret(const QUuid &uuid, const QString &secret)
{
    QMutexLocker lock(&m_mutex);
    m_clusterSecret = {{QStringLiteral("uuid"), stripped(uuid)}, {QStringLiteral("secret"), secret}};
}

// Takes any variant, so a test can also serve something that is not a list and see how the client
// copes.
void TestAdminService::setNotifications(const QVariant &notifications)
{
    QMutexLocker lock(&m_mutex);
    m_notifications = notifications;
}

// Sessions are compared with this time when a request arrives and are not cleared when they run
// out, so setting the clock back makes an expired session usable again.
void TestAdminService::setNow(const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    m_now = now;
}

// With a login at 09:00:00 and a lease of 60, the session ends at 09:01:00. After advance(59)
// requests still pass; one second more and they are refused, because the end itself counts as
// expired.
void TestAdminService::advance(int seconds)
{
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addSecs(seconds);
}

// Invalid for an unknown user, after a logout and after a login without a lease. It does not tell
// these cases apart.
QDateTime TestAdminService::sessionExpiry(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const User *user = userNamed(name);
    return user ? user->sessionEnd : QDateTime();
}

// Jobs do not progress by themselves: one stays "pending" until a test calls this, which lets the
// test decide what the client sees at each poll.
void TestAdminService::setJobState(const QUuid &job, const QString &state, const QString &error)
{
    QMutexLocker lock(&m_mutex);
    // Without this check operator[] would create an empty job for the unknown id and raise
    // jobCount().
    if (!m_jobs.contains(job))
        return;
    m_jobs[job].record.insert(QStringLiteral("state"), state);
    m_jobs[job].record.insert(QStringLiteral("error"), error);
}

// Empty for a job that was not started or that a client has deleted, which is how a test can see
// that the client cleaned up.
QVariantMap TestAdminService::job(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.value(job).record;
}

// Invalid when the job was started with an empty body, and also when the job is unknown.
QVariant TestAdminService::jobConfiguration(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.value(job).configuration;
}

// The decoded last part of a setup path, or "backup" for a backup job.
QString TestAdminService::jobName(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.value(job).name;
}

// Counts jobs in whatever state, finished ones included. The count goes down when a client deletes
// a job.
int TestAdminService::jobCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.size();
}

QVariantMap TestAdminService::backupSchedule() const
{
    QMutexLocker lock(&m_mutex);
    return m_backupSchedule;
}

void TestAdminService::setBackupSchedule(const QVariantMap &schedule)
{
    QMutexLocker lock(&m_mutex);
    m_backupSchedule = schedule;
}

// Takes no lock because the switch belongs to m_server and touches none of the members that
// m_mutex guards.
bool TestAdminService::setRefusing(bool refusing)
{
    return m_server.setRefusing(refusing);
}

// Stays in force for the requests that follow, refused ones included, until it is set again or
// reset() puts it back to 0.
void TestAdminService::setDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = milliseconds;
}

// Replaces the count that is left instead of adding to it, so 0 calls off cuts that have not
// happened yet.
void TestAdminService::cutNextReplies(int count)
{
    QMutexLocker lock(&m_mutex);
    m_cutReplies = count;
}

// The pointer leads into m_users. Use it while m_mutex is held, and do not keep it past a change
// to the map that could remove the entry. Null means there is no such user.
const TestAdminService::User *TestAdminService::userNamed(const QString &name) const
{
    const auto found = m_users.constFind(name);
    return found == m_users.constEnd() ? nullptr : &found.value();
}

// Handlers need this overload to change a stored user, since value() would hand them a copy and
// the change would be lost.
TestAdminService::User *TestAdminService::userNamed(const QString &name)
{
    const auto found = m_users.find(name);
    return found == m_users.end() ? nullptr : &found.value();
}

// Gives the user's name, or an empty string with the refusal filled in. An empty name therefore
// stands for failure, and users must not be stored under one.
QString TestAdminService::authenticate(const Request &request, Reply &refusal) const
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Basic ")) {
        refusal = problem(401, QStringLiteral("no credentials"));
        return QString();
    }
    // Skips the six characters of "Basic " and decodes the rest to "name:password".
    const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6)));
    // The first colon ends the name, so a password may contain colons: "ada:a:b" is user "ada"
    // with password "a:b". A text without a colon gives -1 and is refused below.
    const int colon = pair.indexOf(QLatin1Char(':'));
    const QString name = pair.left(colon);
    const User *user = colon < 0 ? nullptr : userNamed(name);
    // An unknown name and a wrong password get the same reply. login() tells them apart, but it
    // judges the names in the request body and is not reached when the header fails here.
    if (!user || user->password != pair.mid(colon + 1)) {
        refusal = problem(401, QStringLiteral("Unauthorized"));
        return QString();
    }
    // A login starts a new session whatever became of the last one.
    const bool loggingIn = request.method == "PUT" && request.path == QLatin1String("/login");
    // An invalid end means no limit, so clients that send credentials without ever logging in are
    // accepted. Logging out is not exempt: once the session has expired it gets this reply too.
    if (!loggingIn && user->sessionEnd.isValid() && m_now >= user->sessionEnd) {
        refusal = loginResult(401, QStringLiteral("not_logged_in"), QStringLiteral("the session has expired"));
        return QString();
    }
    return name;
}

// The right may come from the user's own record or from one of the groups. Only the first is
// stored in "is_administrator"; userRecord() reports the second as "is_inherited_administrator".
bool TestAdminService::isAdministrator(const QString &userName) const
{
    const User *user = userNamed(userName);
    if (!user)
        return false;
    if (user->record.value(QStringLiteral("is_administrator")).toBool())
        return true;
    for (const QString &group : user->groups) {
        if (m_groups.value(group).administrator)
            return true;
    }
    return false;
}

// The lock is held from the credential check until the reply is built, so a request sees one
// consistent state and a test's getter waits for it to finish.
Reply TestAdminService::handle(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    Reply refusal;
    const QString userName = authenticate(request, refusal);
    // Refusals pass through the same delay and cuts as real answers, so a test can also disturb a
    // failed login.
    return TestHttp::withStandInFaults(
        userName.isEmpty() ? refusal : dispatch(request, userName), m_delayMs, m_cutReplies);
}

// The order of the tests matters: special words in the second segment are picked out before the
// handlers that would read them as an id. What no test takes ends in the 404 at the bottom.
Reply TestAdminService::dispatch(const Request &request, const QString &userName)
{
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return problem(404, QStringLiteral("no such resource"));
    const QUrlQuery query = request.queryItems();
    // Applies to whatever path carries "admin=true" and comes before the path is examined, so a
    // user without the right gets 403 even for a resource that does not exist.
    if (flag(query, QStringLiteral("admin")) && !isAdministrator(userName))
        return problem(403, QStringLiteral("administrators only"));
    const QString &collection = segments.first();
    if (collection == QLatin1String("users"))
        return users(request, segments);
    // value(1) gives an empty string when the path has one segment, where at(1) would be out of
    // range. Left to mediaSpaces(), "types" would be looked up as a space and end in 404.
    if (collection == QLatin1String("mediaspaces") && segments.value(1) == QLatin1String("types"))
        return storageTypes(request);
    if (collection == QLatin1String("mediaspaces") && segments.value(1) == QLatin1String("credentials"))
        return credentialForms(request);
    if (collection == QLatin1String("mediaspaces") && request.method != "GET")
        return mediaSpaceAdministration(request, segments);
    // By now the method can only be GET, as the test above took the others. These two reads are
    // served next to the code that changes the folders.
    if (collection == QLatin1String("mediaspaces") && segments.size() == 3
        && (segments.at(2) == QLatin1String("folders") || segments.at(2) == QLatin1String("defaultDir")))
        return mediaSpaceAdministration(request, segments);
    if (collection == QLatin1String("mediaspaces"))
        return mediaSpaces(request, segments, userName);
    if (collection == QLatin1String("mountpoints"))
        return mountPoints(request, segments, userName);
    if (collection == QLatin1String("service-details"))
        return serviceDetailsReply(request, segments);
    if (collection == QLatin1String("configuration"))
        return jobs(request, segments);
    if (collection == QLatin1String("tokens"))
        return tokens(request, segments, userName);
    if (collection == QLatin1String("channels"))
        return channels(request, segments, userName);
    if (collection == QLatin1String("groups"))
        return groups(request, segments);
    // "connected=true" keeps the connected sites. "connected=false" is the same as leaving it out
    // and lists them all, not the unconnected ones.
    if (request.method == "GET" && collection == QLatin1String("sites") && segments.size() == 1) {
        QVariantList sites;
        for (const QVariant &site : m_sites) {
            if (!flag(request.queryItems(), QStringLiteral("connected"))
                || site.toMap().value(QStringLiteral("connected")).toBool())
                sites.append(site);
        }
        return Reply::json(JSON::VariantToJSON(sites));
    }
    if (collection == QLatin1String("proxies"))
        return proxies(request, segments);
    if (collection == QLatin1String("mount"))
        return mountTests(request, segments);
    if (request.method == "GET" && request.path == QLatin1String("/features"))
        return answer(request, m_features);
    if (request.method == "GET" && request.path == QLatin1String("/clients"))
        return Reply::json(JSON::VariantToJSON(m_clientPackages));
    if (request.method == "POST" && segments.size() == 1
        && (collection == QLatin1String("check_password") || collection == QLatin1String("check_password_extended")))
        return passwordCheck(request, collection == QLatin1String("check_password_extended"));
    if (request.method == "PUT" && segments.size() == 1
        && (collection == QLatin1String("login") || collection == QLatin1String("logout")))
        return login(request, collection == QLatin1String("login"));
    if (request.method == "GET" && request.path == QLatin1String("/cluster/secret"))
        return Reply::json(JSON::VariantToJSON(m_clusterSecret));
    if (request.method == "GET" && request.path == QLatin1String("/notifications"))
        return answer(request, m_notifications);
    return problem(404, QStringLiteral("no such resource"));
}

// Chooses which rights a client sees. Take a user with feature "a" in a group with feature "b".
// "user" gives the bare record with features [a]; "group" gives features [] and group_features
// [b]; any other text, the empty one included, gives [a] and [b] side by side.
QVariantMap TestAdminService::userRecord(const User &user, const QString &permissions) const
{
    QVariantMap record = user.record;
    if (permissions == QLatin1String("user"))
        return record;
    QStringList features;
    QStringList applications;
    bool administrator = false;
    for (const QString &name : user.groups) {
        // value() gives a default group for a name that has none, so a membership in a missing
        // group adds no features or applications.
        const Group group = m_groups.value(name);
        features = unionOf(features, group.features);
        applications = unionOf(applications, group.applications);
        administrator = administrator || group.administrator;
    }
    record.insert(QStringLiteral("groups"), user.groups);
    record.insert(QStringLiteral("group_features"), features);
    record.insert(QStringLiteral("group_applications"), applications);
    record.insert(QStringLiteral("is_inherited_administrator"), administrator);
    // The user's own lists are emptied, not removed, so a client that reads these keys still finds
    // lists.
    if (permissions == QLatin1String("group")) {
        record.insert(QStringLiteral("features"), QStringList());
        record.insert(QStringLiteral("applications"), QStringList());
    }
    return record;
}

// Without an id the path lists, creates or changes several users at once; with one it reads,
// changes or deletes a single user. The numeric id is the one in the record, while the map is
// keyed by name, hence the search further down.
Reply TestAdminService::users(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    if (segments.size() == 1 && request.method == "GET") {
        // A search by name answers with the record itself, not with a list of one, and with 404
        // when there is no such user.
        if (query.hasQueryItem(QStringLiteral("username"))) {
            const User *user = userNamed(item(query, QStringLiteral("username")));
            if (!user)
                return problem(404, QStringLiteral("no such user"));
            return answer(request, userRecord(*user, item(query, QStringLiteral("permissions"))));
        }
        QVariantList list;
        for (const User &user : m_users) {
            // Here the mere presence of "details" counts, whatever its value. Without it the list
            // holds names and no records.
            if (query.hasQueryItem(QStringLiteral("details")))
                list.append(userRecord(user, QString()));
            else
                list.append(user.record.value(QStringLiteral("username")));
        }
        return answer(request, list);
    }
    if (segments.size() == 1 && request.method == "POST") {
        QVariantMap record = JSON::JSONToVariant(request.body).toMap();
        const QString name = record.value(QStringLiteral("username")).toString();
        if (name.isEmpty())
            return problem(400, QStringLiteral("no user name"));
        if (m_users.contains(name))
            return problem(409, QStringLiteral("the user exists"));
        User user;
        // take() removes the password before the record is stored and sent back, so the reply does
        // not repeat it.
        user.password = record.take(QStringLiteral("password")).toString();
        // Overwrites an id the client may have sent, so that the numbering stays with this
        // counter.
        record.insert(QStringLiteral("user_id"), m_nextUserId++);
        // The new user is in no group yet: membership is kept in user.groups, which groups()
        // fills.
        user.record = record;
        m_users.insert(name, user);
        return Reply::json(JSON::VariantToJSON(record), 201);
    }
    // One set of changes for several users, named under "users". Unknown names are passed over and
    // the reply is still true.
    if (segments.size() == 1 && request.method == "PUT") {
        const QVariantMap patch = JSON::JSONToVariant(request.body).toMap();
        for (const QVariant &name : patch.value(QStringLiteral("users")).toList()) {
            User *user = userNamed(name.toString());
            if (!user)
                continue;
            for (auto it = patch.cbegin(); it != patch.cend(); ++it) {
                // "users" says whom to change and must not end up as a field in their records.
                if (it.key() != QLatin1String("users"))
                    user->record.insert(it.key(), it.value());
            }
        }
        return Reply::json("true");
    }
    if (segments.size() != 2)
        return problem(404, QStringLiteral("no such resource"));
    const int id = segments.at(1).toInt();
    User *found = nullptr;
    // Runs to the end instead of stopping at a match, so ids are expected to be unique. Text that
    // is not a number was turned into 0 and normally finds nobody.
    for (User &user : m_users) {
        if (user.record.value(QStringLiteral("user_id")).toInt() == id)
            found = &user;
    }
    if (!found)
        return problem(404, QStringLiteral("no such user"));
    if (request.method == "GET")
        return answer(request, userRecord(*found, QString()));
    if (request.method == "PUT") {
        QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
        // Moves the new password to where authenticate() looks and keeps it out of the record. The
        // user's next request has to carry it.
        if (changes.contains(QStringLiteral("password")))
            found->password = changes.take(QStringLiteral("password")).toString();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            // The id stays as it was, even if the client sends the whole record back with another
            // one.
            if (it.key() != QLatin1String("user_id"))
                found->record.insert(it.key(), it.value());
        }
        return Reply::json("true");
    }
    if (request.method == "DELETE") {
        // found points at the removed entry from here on and must not be used again.
        m_users.remove(found->record.value(QStringLiteral("username")).toString());
        return Reply::json("true");
    }
    return problem(405, QStringLiteral("not allowed"));
}

// Accepts a number ("12") or a UUID. Both UUIDs are parsed before they are compared, so braces and
// letter case make no difference. Other text parses to the null UUID, which equals that of a space
// without a valid one, so spaces should be given a "uuid".
TestAdminService::MediaSpace *TestAdminService::mediaSpace(const QString &idOrUuid)
{
    bool isId = false;
    const int id = idOrUuid.toInt(&isId);
    for (auto it = m_spaces.begin(); it != m_spaces.end(); ++it) {
        if (isId ? it.key() == id
                 : QUuid(it.value().record.value(QStringLiteral("uuid")).toString()) == QUuid(idOrUuid))
            return &it.value();
    }
    return nullptr;
}

// Adds members and group policies on request only, to a copy, so the stored record does not gain
// these keys.
QVariantMap TestAdminService::mediaSpaceRecord(const MediaSpace &space, const QUrlQuery &query) const
{
    QVariantMap record = space.record;
    if (flag(query, QStringLiteral("users")))
        record.insert(QStringLiteral("users"), space.members);
    if (flag(query, QStringLiteral("groups")))
        record.insert(QStringLiteral("groups"), policyList(space.groupPolicies, QStringLiteral("groupname")));
    return record;
}

// The pointers lead into m_spaces and hold while the lock is kept and no space is removed. The
// spaces come in the order of their ids.
QList<const TestAdminService::MediaSpace *> TestAdminService::memberSpaces(const QString &userName) const
{
    QList<const MediaSpace *> spaces;
    for (const MediaSpace &space : m_spaces) {
        if (space.members.contains(userName))
            spaces.append(&space);
    }
    return spaces;
}

// The plain list and the list of ids are limited to spaces the user is a member of. Searches by
// codec or name, "all" and a single space are answered without regard to membership.
Reply TestAdminService::mediaSpaces(const Request &request, const QStringList &segments, const QString &userName)
{
    if (request.method != "GET")
        return problem(405, QStringLiteral("not allowed"));
    const QUrlQuery query = request.queryItems();
    // Tested first, so "idsonly" wins when a codec or a name is given as well. The ids sent are
    // the UUIDs, not the numbers used as map keys.
    if (segments.size() == 1 && flag(query, QStringLiteral("idsonly"))) {
        QVariantList ids;
        for (const MediaSpace *space : memberSpaces(userName))
            ids.append(space->record.value(QStringLiteral("uuid")));
        return answer(request, ids);
    }
    // These are the bare records: the "users" and "groups" flags have no effect on this list.
    if (segments.size() == 1 && query.hasQueryItem(QStringLiteral("codec"))) {
        QVariantList list;
        for (const MediaSpace &space : m_spaces) {
            if (space.record.value(QStringLiteral("codecs"))
                    .toStringList()
                    .contains(item(query, QStringLiteral("codec"))))
                list.append(space.record);
        }
        return answer(request, list);
    }
    // Answers with one record. Should two spaces share the name, the one with the lower id is
    // sent.
    if (segments.size() == 1 && query.hasQueryItem(QStringLiteral("name"))) {
        for (const MediaSpace &space : m_spaces) {
            if (space.record.value(QStringLiteral("name")).toString() == item(query, QStringLiteral("name")))
                return answer(request, mediaSpaceRecord(space, query));
        }
        return problem(404, QStringLiteral("no such media space"));
    }
    if (segments.size() == 1) {
        QVariantList list;
        for (const MediaSpace *space : memberSpaces(userName))
            list.append(mediaSpaceRecord(*space, query));
        return answer(request, list);
    }
    // Has to come before the lookup below, which would take "all" for an id.
    if (segments.size() == 2 && segments.at(1) == QLatin1String("all")) {
        QVariantList list;
        for (const MediaSpace &space : m_spaces)
            list.append(mediaSpaceRecord(space, query));
        return answer(request, list);
    }
    const MediaSpace *space = mediaSpace(segments.at(1));
    if (!space)
        return problem(404, QStringLiteral("no such media space"));
    if (segments.size() == 2)
        return answer(request, mediaSpaceRecord(*space, query));
    if (segments.size() == 3 && segments.at(2) == QLatin1String("users")) {
        // Members and policies are separate data: a user can have a policy without being a member.
        // This flag picks the policies, and without it the names of the members are sent.
        if (flag(query, QStringLiteral("permission")))
            return answer(request, policyList(space->userPolicies, QStringLiteral("username")));
        return answer(request, space->members);
    }
    return problem(404, QStringLiteral("no such resource"));
}

// The mount point of a space as the service describes it.
QVariantMap TestAdminService::mountPoint(const MediaSpace &space)
{
    const QVariantMap &record = space.record;
    // The names shift between the two records: "media_space_id" carries the UUID, and the number
    // goes into "media_space_database_id". A record that says nothing about "readonly" gives a
    // writable mount point.
    return {{QStringLiteral("media_space_id"), record.value(QStringLiteral("uuid"))},
        {QStringLiteral("media_space_database_id"), record.value(QStringLiteral("mediaspace_id"))},
        {QStringLiteral("media_space_name"), record.value(QStringLiteral("name"))},
        {QStringLiteral("space_type"), record.value(QStringLiteral("mount_type"))},
        {QStringLiteral("space_structure_type"), record.value(QStringLiteral("project_type"))},
        {QStringLiteral("read_only"), record.value(QStringLiteral("readonly"), false)},
        {QStringLiteral("supports_zdw"), false}, {QStringLiteral("maintenance_mode"), false},
        {QStringLiteral("credentials"), record.value(QStringLiteral("credentials"))}};
}

Reply TestAdminService::mountPoints(const Request &request, const QStringList &segments, const QString &userName)
{
    if (request.method != "GET")
        return problem(405, QStringLiteral("not allowed"));
    const QUrlQuery query = request.queryItems();
    QString owner = userName;
    // Lets a request ask on behalf of another user whose name and password are in the query. A
    // wrong pair is refused for all paths, but the owner matters just for the list of member
    // spaces at the end.
    if (query.hasQueryItem(QStringLiteral("user"))) {
        const User *other = userNamed(item(query, QStringLiteral("user")));
        if (!other || other->password != item(query, QStringLiteral("pass")))
            return problem(401, QStringLiteral("Unauthorized"));
        owner = item(query, QStringLiteral("user"));
    }
    if (segments.size() == 2 && segments.at(1) == QLatin1String("servers"))
        return answer(request, m_servers);
    if (segments.size() == 2 && segments.at(1) == QLatin1String("all")) {
        QVariantList list;
        for (const MediaSpace &space : m_spaces)
            list.append(mountPoint(space));
        return answer(request, list);
    }
    if (segments.size() == 2) {
        const MediaSpace *space = mediaSpace(segments.at(1));
        // mediaSpace() would also accept a number, but mount points are addressed by UUID: "12"
        // may find a space, yet it parses to a null UUID and so gets 404.
        if (!space || QUuid(segments.at(1)).isNull())
            return problem(404, QStringLiteral("no such mount point"));
        return answer(request, mountPoint(*space));
    }
    if (query.hasQueryItem(QStringLiteral("name"))) {
        for (const MediaSpace &space : m_spaces) {
            if (space.record.value(QStringLiteral("name")).toString() == item(query, QStringLiteral("name")))
                return answer(request, mountPoint(space));
        }
        return problem(404, QStringLiteral("no such mount point"));
    }
    QVariantList list;
    for (const MediaSpace *space : memberSpaces(owner))
        list.append(mountPoint(*space));
    return answer(request, list);
}

// The stored details may be a map or a list of maps. The path without a kind flattens them all
// into one list; the path with a kind reads or replaces that kind.
Reply TestAdminService::serviceDetailsReply(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    if (segments.size() == 1 && request.method == "GET") {
        QVariantList all;
        for (auto it = m_serviceDetails.cbegin(); it != m_serviceDetails.cend(); ++it) {
            // A single map is treated as a list of one, so the loop below serves both shapes.
            const QVariantList entries
                = it.value().type() == QVariant::List ? it.value().toList() : QVariantList {it.value()};
            for (const QVariant &entry : entries) {
                QVariantMap details = entry.toMap();
                // Also skips entries that are not maps, since toMap() makes those empty.
                if (details.isEmpty())
                    continue;
                // Once the kinds are merged into one list, this key is what tells which service an
                // entry belongs to.
                details.insert(QStringLiteral("service"), it.key());
                if (flag(query, QStringLiteral("status")))
                    details.insert(QStringLiteral("status"), QStringLiteral("running"));
                all.append(details);
            }
        }
        return answer(request, all);
    }
    if (segments.size() != 2)
        return problem(404, QStringLiteral("no such resource"));
    const QString kind = QUrl::fromPercentEncoding(segments.at(1).toUtf8());
    if (request.method == "PUT") {
        // Replaces the details whole and creates the kind if it is new. The shape that was sent,
        // map or list, is kept for later reads.
        m_serviceDetails.insert(kind, JSON::JSONToVariant(request.body));
        return Reply::json("true");
    }
    if (request.method != "GET")
        return problem(405, QStringLiteral("not allowed"));
    if (!m_serviceDetails.contains(kind))
        return problem(404, QStringLiteral("no such service"));
    const QVariant details = m_serviceDetails.value(kind);
    const bool isList = details.type() == QVariant::List;
    // The flag decides the shape of the reply, not the stored one. A stored list [a, b] gives [a,
    // b] with the flag and a without it; a single map m gives [m] with it and m without.
    if (flag(query, QStringLiteral("list")))
        return answer(request, isList ? details : QVariantList {details});
    // value(0) keeps an empty list from being read out of range and answers with an invalid
    // variant.
    if (isList)
        return answer(request, details.toList().value(0));
    return answer(request, details);
}

// The header was already checked by authenticate(). The user and password in the body decide whose
// session starts or ends.
Reply TestAdminService::login(const Request &request, bool loggingIn)
{
    const QVariantMap body = JSON::JSONToVariant(request.body).toMap();
    const QString name = body.value(QStringLiteral("user")).toString();
    User *user = userNamed(name);
    if (!loggingIn) {
        // Just a session with an end counts here: after a login without a lease there is nothing
        // to close, and the reply is 400.
        if (!user || !user->sessionEnd.isValid())
            return loginResult(400, QStringLiteral("not_logged_in"), QStringLiteral("no session"));
        user->sessionEnd = QDateTime();
        return loginResult(200, QStringLiteral("success"), QString());
    }
    if (!user)
        return loginResult(404, QStringLiteral("unknown_qorm_user"), QStringLiteral("no such user"));
    if (user->password != body.value(QStringLiteral("password")).toString())
        return loginResult(401, QStringLiteral("bad_password"), QStringLiteral("the password is wrong"));
    const int lease = body.value(QStringLiteral("lease")).toInt();
    // Counts from the service's own clock: a lease of 3600 taken at 09:00 ends at 10:00. A lease
    // that is missing, zero or negative sets no end. A new login replaces the earlier end, even
    // with a shorter one.
    user->sessionEnd = lease > 0 ? m_now.addSecs(lease) : QDateTime();
    return loginResult(200, QStringLiteral("success"), QStringLiteral("welcome"), user->sessionEnd);
}

// Serves three things under one prefix: the backup schedule, setup jobs and backup jobs. The
// number of segments tells the starting of a job from a request about an existing one.
Reply TestAdminService::jobs(const Request &request, const QStringList &segments)
{
    // "/configuration/setup/<name>" and "/configuration/database/backup/job" start jobs; the
    // same paths followed by a UUID name them.
    const bool setup = segments.size() >= 2 && segments.at(1) == QLatin1String("setup");
    const bool backupJob = segments.size() >= 4 && segments.mid(1, 3) == QStringList {"database", "backup", "job"};
    // The path without "job" is the schedule. A PUT replaces it whole, so fields the client leaves
    // out are gone.
    if (segments.size() == 3 && segments.mid(1) == QStringList {"database", "backup"}) {
        if (request.method == "GET")
            return Reply::json(JSON::VariantToJSON(m_backupSchedule));
        if (request.method == "PUT") {
            m_backupSchedule = JSON::JSONToVariant(request.body).toMap();
            return Reply::json("true");
        }
        return problem(405, QStringLiteral("not allowed"));
    }
    // A setup may be started with or without a name after "setup"; a backup needs the exact path
    // of four segments.
    const bool starts
        = request.method == "POST" && ((setup && segments.size() <= 3) || (backupJob && segments.size() == 4));
    if (starts) {
        const QUuid id = QUuid::createUuid();
        Job job;
        job.record = {{QStringLiteral("id"), stripped(id)}, {QStringLiteral("state"), QStringLiteral("pending")},
            {QStringLiteral("error"), QString()}};
        // Keeps "no body" apart from an empty configuration, so that a test can check which of the
        // two the client sent.
        job.configuration = request.body.isEmpty() ? QVariant() : JSON::JSONToVariant(request.body);
        job.name = setup ? QUrl::fromPercentEncoding(segments.value(2).toUtf8()) : QStringLiteral("backup");
        m_jobs.insert(id, job);
        return Reply::json(JSON::VariantToJSON(stripped(id)), 201);
    }
    const QString last = segments.last();
    // The id is the third segment of a setup path and the fifth of a backup path. A last segment
    // that is no UUID gets "no such resource", while a well-formed but unknown one gets "no such
    // job".
    const bool names = (setup && segments.size() == 3) || (backupJob && segments.size() == 5);
    const QUuid id(last);
    if (!names || id.isNull())
        return problem(404, QStringLiteral("no such resource"));
    if (!m_jobs.contains(id))
        return problem(404, QStringLiteral("no such job"));
    if (request.method == "GET")
        return Reply::json(JSON::VariantToJSON(m_jobs.value(id).record));
    if (request.method == "DELETE") {
        m_jobs.remove(id);
        return Reply::json("true");
    }
    return problem(405, QStringLiteral("not allowed"));
}

// "used" is what the "free" filter looks at. Who has claimed the channel is kept apart in its
// holder, which starts empty, and a claim does not change "used".
void TestAdminService::addChannel(int id, const QUuid &server, bool used)
{
    QMutexLocker lock(&m_mutex);
    Channel channel;
    channel.server = server;
    channel.used = used;
    m_channels.insert(id, channel);
}

QStringList TestAdminService::channelUsers(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_channels.value(id).users;
}

bool TestAdminService::channelProxy(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_channels.value(id).proxy;
}

// The last body a client posted to "/channels", kept for the test to inspect; invalid as long as
// none has come since the reset.
QVariant TestAdminService::channelUse() const
{
    QMutexLocker lock(&m_mutex);
    return m_channelUse;
}

void TestAdminService::setFeatures(const QStringList &features)
{
    QMutexLocker lock(&m_mutex);
    m_features = features;
}

void TestAdminService::setProxyFormats(const QVariantList &formats)
{
    QMutexLocker lock(&m_mutex);
    m_proxyFormats = formats;
}

QVariantList TestAdminService::proxyFormats() const
{
    QMutexLocker lock(&m_mutex);
    return m_proxyFormats;
}

void TestAdminService::setProxyManagement(const QVariantMap &configuration)
{
    QMutexLocker lock(&m_mutex);
    m_proxyManagement = configuration;
}

// Replaces the whole result, the "complete" field included, so the map has to carry that field if
// the client is to see the test finish. Unknown tests are ignored instead of being created.
void TestAdminService::setMountTestResult(const QUuid &test, const QVariantMap &result)
{
    QMutexLocker lock(&m_mutex);
    if (m_mountTests.contains(test))
        m_mountTests[test].result = result;
}

int TestAdminService::mountTestSpace(const QUuid &test) const
{
    QMutexLocker lock(&m_mutex);
    return m_mountTests.value(test).space;
}

// A test that a client deletes no longer counts, so 0 after a run shows that it cleaned up.
int TestAdminService::mountTestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_mountTests.size();
}

void TestAdminService::setClientPackages(const QVariant &packages)
{
    QMutexLocker lock(&m_mutex);
    m_clientPackages = packages;
}

// storageTypes() reads "type", "supported" and "name" from these maps. An entry that does not say
// it is supported counts as unsupported.
void TestAdminService::setStorageTypes(const QVariantList &pairs)
{
    QMutexLocker lock(&m_mutex);
    m_storageTypes = pairs;
}

void TestAdminService::setCredentialForms(const QVariantList &forms)
{
    QMutexLocker lock(&m_mutex);
    m_credentialForms = forms;
}

// Without a token in the path a new one is made for the caller; with one its owner is looked up.
// Reading a token does not use it up.
Reply TestAdminService::tokens(const Request &request, const QStringList &segments, const QString &userName)
{
    if (request.method != "GET" || segments.size() > 2)
        return problem(404, QStringLiteral("no such resource"));
    QUuid token;
    if (segments.size() == 1) {
        token = QUuid::createUuid();
        m_tokens.insert(token, userName);
    } else {
        token = QUuid(segments.at(1));
        if (token.isNull() || !m_tokens.contains(token))
            return problem(404, QStringLiteral("no such token"));
    }
    // The password is read now and not when the token was made, so a later change shows. If the
    // owner has been deleted meanwhile, it is empty.
    const QString owner = m_tokens.value(token);
    const User *user = userNamed(owner);
    return Reply::json(JSON::VariantToJSON(QVariantMap {{QStringLiteral("user"), owner},
        {QStringLiteral("pass"), user ? user->password : QString()}, {QStringLiteral("token"), stripped(token)}}));
}

// Sorts requests between three places: claims go to channelClaims(), full records and single
// channels to channelAdministration(), and the rest is answered here. A test of a new path has to
// go above the branch that would otherwise take it.
Reply TestAdminService::channels(const Request &request, const QStringList &segments, const QString &userName)
{
    const QUrlQuery query = request.queryItems();
    // "release" as the second segment frees several channels at once; as the third, like
    // "acquire", it concerns the one channel named before it.
    if (request.method == "PUT"
        && (segments.value(1) == QLatin1String("release") || segments.value(2) == QLatin1String("acquire")
            || segments.value(2) == QLatin1String("release")))
        return channelClaims(request, segments, userName);
    // Decides between full records and bare ids. "?server=U" asks for records,
    // "?server=U&free=true" for the ids of that server's free channels, and no query at all for
    // all ids.
    const bool records = flag(query, QStringLiteral("all"))
        || (query.hasQueryItem(QStringLiteral("server")) && !flag(query, QStringLiteral("free")));
    // The inner exception keeps one form here: a PUT to a channel's users whose body is a single
    // JSON string. The same path with an array of names goes to channelAdministration().
    if ((segments.size() == 1 && request.method == "GET" && records)
        || (segments.size() >= 2 && segments.at(1) != QLatin1String("usage")
            && !(segments.size() == 4 && segments.at(2) == QLatin1String("users") && request.method == "PUT"
                && JSON::JSONToVariant(request.body).userType() == QMetaType::QString)))
        return channelAdministration(request, segments);
    if (segments.size() == 2 && segments.at(1) == QLatin1String("usage") && request.method == "GET") {
        // Without the parameter this list is empty, and the test below then lets all applications
        // through.
        const QStringList applications
            = item(query, QStringLiteral("applications")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QVariantList uses;
        for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
            if (it->holder.isEmpty())
                continue;
            if (query.hasQueryItem(QStringLiteral("channel_id"))
                && item(query, QStringLiteral("channel_id")).toInt() != it.key())
                continue;
            if (!applications.isEmpty() && !applications.contains(it->holder.value(QStringLiteral("app")).toString()))
                continue;
            QVariantMap use = it->holder;
            // Works on a copy: the host is missing from the reply but stays in the holder, where
            // channelHolder() shows it to tests.
            use.remove(QStringLiteral("host"));
            use.insert(QStringLiteral("channel_id"), it.key());
            uses.append(use);
        }
        return Reply::json(JSON::VariantToJSON(uses));
    }
    if (segments.size() == 1 && request.method == "GET") {
        const QUuid server(item(query, QStringLiteral("server")));
        QVariantList ids;
        for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
            // The server narrows the list just in combination with "free"; a null UUID means that
            // none was given.
            if (flag(query, QStringLiteral("free")) && (it->used || (!server.isNull() && it->server != server)))
                continue;
            ids.append(it.key());
        }
        return answer(request, ids);
    }
    if (segments.size() == 1 && request.method == "POST") {
        // Kept for the test to read. No channel is marked as used by it.
        m_channelUse = JSON::JSONToVariant(request.body);
        return Reply::json("true");
    }
    if (segments.size() == 4 && segments.at(2) == QLatin1String("users") && request.method == "PUT") {
        const auto found = m_channels.find(segments.at(1).toInt());
        if (found == m_channels.end())
            return problem(404, QStringLiteral("no such channel"));
        const QVariant name = JSON::JSONToVariant(request.body);
        if (name.userType() != QMetaType::QString)
            return problem(400, QStringLiteral("a user name is a JSON string"));
        // Enabling a user who is already listed fails all three tests and falls through to the
        // "true" reply, so a repeated request changes nothing. Another word than these two ends in
        // 404.
        if (segments.at(3) == QLatin1String("enable") && !found->users.contains(name.toString()))
            found->users.append(name.toString());
        else if (segments.at(3) == QLatin1String("disable"))
            found->users.removeAll(name.toString());
        else if (segments.at(3) != QLatin1String("enable"))
            return problem(404, QStringLiteral("no such resource"));
        return Reply::json("true");
    }
    return problem(404, QStringLiteral("no such resource"));
}

// Checks a pair sent as [name, password] without touching a session. The plain form answers true
// or false. The extended form says why, with status 200 even for a bad password, since the check
// itself was carried out.
Reply TestAdminService::passwordCheck(const Request &request, bool extended)
{
    const QVariantList pair = JSON::JSONToVariant(request.body).toList();
    if (pair.size() != 2)
        return problem(400, QStringLiteral("a name and a password"));
    const User *user = userNamed(pair.at(0).toString());
    const bool good = user && user->password == pair.at(1).toString();
    if (!extended)
        return Reply::json(good ? "true" : "false");
    if (!user)
        return loginResult(200, QStringLiteral("unknown_qorm_user"), QStringLiteral("no such user"));
    return good ? loginResult(200, QStringLiteral("success"), QString())
                : loginResult(200, QStringLiteral("bad_password"), QStringLiteral("the password is wrong"));
}

Reply TestAdminService::proxies(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    if (segments.size() < 2 || segments.at(1) != QLatin1String("configuration") || segments.size() > 3)
        return problem(404, QStringLiteral("no such resource"));
    if (segments.size() == 3) {
        if (segments.at(2) != QLatin1String("management") || request.method != "GET")
            return problem(404, QStringLiteral("no such resource"));
        return Reply::json(JSON::VariantToJSON(m_proxyManagement));
    }
    // With a channel in the query the request is about that channel's proxy switch, not about the
    // formats.
    if (query.hasQueryItem(QStringLiteral("channel"))) {
        const auto found = m_channels.find(item(query, QStringLiteral("channel")).toInt());
        if (found == m_channels.end())
            return problem(404, QStringLiteral("no such channel"));
        if (request.method == "PUT") {
            const QVariant on = JSON::JSONToVariant(request.body);
            // The type is checked strictly: the string "true" or the number 1 gets 400 instead of
            // being converted.
            if (on.userType() != QMetaType::Bool)
                return problem(400, QStringLiteral("the switch is true or false"));
            found->proxy = on.toBool();
            return Reply::json("true");
        }
        return Reply::json(found->proxy ? "true" : "false");
    }
    if (request.method == "PUT") {
        const QVariantMap format = JSON::JSONToVariant(request.body).toMap();
        const QString key = format.value(QStringLiteral("key")).toString();
        // Stored by key: a format with a known key takes the old one's place in the list, and a
        // new key is appended. Formats that lack a key count as having the same one.
        for (QVariant &stored : m_proxyFormats) {
            if (stored.toMap().value(QStringLiteral("key")).toString() == key) {
                stored = format;
                return Reply::json("true");
            }
        }
        m_proxyFormats.append(format);
        return Reply::json("true");
    }
    // The width itself is not compared. Its presence asks for a single format, and the first
    // stored one is sent.
    if (query.hasQueryItem(QStringLiteral("width"))) {
        if (m_proxyFormats.isEmpty())
            return problem(404, QStringLiteral("no proxy format"));
        return Reply::json(JSON::VariantToJSON(m_proxyFormats.first()));
    }
    QVariantList formats;
    for (const QVariant &format : m_proxyFormats) {
        // Without a "type" in the query this compares with an empty string, so formats that state
        // a type are left out.
        if (format.toMap().value(QStringLiteral("type")).toString() == item(query, QStringLiteral("type")))
            formats.append(format);
    }
    return Reply::json(JSON::VariantToJSON(formats));
}

// The last segment has two meanings: for a POST it is the number of the space to test, and
// afterwards it is the UUID of the test which that POST returned.
Reply TestAdminService::mountTests(const Request &request, const QStringList &segments)
{
    if (segments.size() != 3 || segments.at(1) != QLatin1String("test"))
        return problem(404, QStringLiteral("no such resource"));
    if (request.method == "POST") {
        bool isId = false;
        const int space = segments.at(2).toInt(&isId);
        if (!isId || !m_spaces.contains(space))
            return problem(404, QStringLiteral("no such media space"));
        const QUuid test = QUuid::createUuid();
        // Starts incomplete and stays so until setMountTestResult() supplies a result, so a client
        // that polls keeps seeing "complete" false.
        m_mountTests.insert(test, {space, {{QStringLiteral("complete"), false}}});
        return Reply::json(JSON::VariantToJSON(stripped(test)), 201);
    }
    const QUuid test(segments.at(2));
    if (!m_mountTests.contains(test))
        return problem(404, QStringLiteral("no such mount test"));
    if (request.method == "GET")
        return Reply::json(JSON::VariantToJSON(m_mountTests.value(test).result));
    if (request.method == "DELETE") {
        m_mountTests.remove(test);
        return Reply::json("true");
    }
    return problem(405, QStringLiteral("not allowed"));
}

// Builds two answers in one pass and sends one. Two supported entries of type "smb" give two pairs
// with "vendors=true" and a single "smb" without it.
Reply TestAdminService::storageTypes(const Request &request)
{
    const QUrlQuery query = request.queryItems();
    const bool all = flag(query, QStringLiteral("all"));
    QVariantList pairs;
    QStringList names;
    for (const QVariant &entry : m_storageTypes) {
        QVariantMap pair = entry.toMap();
        if (!all && !pair.value(QStringLiteral("supported")).toBool())
            continue;
        // "supported" just steers the filter above and is not sent, and "name" goes out on
        // request. Both are removed from a copy.
        pair.remove(QStringLiteral("supported"));
        if (!flag(query, QStringLiteral("names")))
            pair.remove(QStringLiteral("name"));
        pairs.append(pair);
        const QString type = pair.value(QStringLiteral("type")).toString();
        if (!names.contains(type))
            names.append(type);
    }
    if (flag(query, QStringLiteral("vendors")))
        return Reply::json(JSON::VariantToJSON(pairs));
    return Reply::json(JSON::VariantToJSON(names));
}

Reply TestAdminService::credentialForms(const Request &request)
{
    const QUrlQuery query = request.queryItems();
    if (!query.hasQueryItem(QStringLiteral("type")))
        return Reply::json(JSON::VariantToJSON(m_credentialForms));
    for (const QVariant &entry : m_credentialForms) {
        const QVariantMap form = entry.toMap();
        // Type and vendor must both match. A query without a vendor finds the form that has none,
        // not the first one of the type.
        if (form.value(QStringLiteral("mount_type")).toString() == item(query, QStringLiteral("type"))
            && form.value(QStringLiteral("vendor")).toString() == item(query, QStringLiteral("vendor")))
            return Reply::json(JSON::VariantToJSON(form));
    }
    return problem(404, QStringLiteral("no such storage type"));
}

QVariantMap TestAdminService::group(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    // groupRecord() would build a record of default values for an unknown name, so the check is
    // what makes the result empty.
    return m_groups.contains(name) ? groupRecord(name) : QVariantMap();
}

// Membership is stored with the users, not with the group, so it is found by going through them.
QStringList TestAdminService::groupMembers(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    QStringList members;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (it->groups.contains(name))
            members.append(it.key());
    }
    return members;
}

int TestAdminService::groupCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_groups.size();
}

// Empty while nobody holds the channel. It includes the host, which the usage reply leaves out.
QVariantMap TestAdminService::channelHolder(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_channels.value(id).holder;
}

void TestAdminService::setSites(const QVariantList &sites)
{
    QMutexLocker lock(&m_mutex);
    m_sites = sites;
}

QVariantMap TestAdminService::groupRecord(const QString &name) const
{
    const Group group = m_groups.value(name);
    return {{QStringLiteral("group_id"), group.id}, {QStringLiteral("groupname"), name},
        {QStringLiteral("features"), group.features}, {QStringLiteral("applications"), group.applications},
        {QStringLiteral("is_administrator"), group.administrator}};
}

// Without a name the path lists or creates groups; with one it reads, changes or deletes that
// group, and "users" after the name works on its members.
Reply TestAdminService::groups(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    if (segments.size() == 1 && request.method == "GET") {
        const QString userName = item(query, QStringLiteral("username"));
        const User *user = userNamed(userName);
        // An unknown user is an error, but no user name at all means the list is not filtered.
        if (!userName.isEmpty() && !user)
            return problem(404, QStringLiteral("no such user"));
        QVariantList list;
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            if (user && !user->groups.contains(it.key()))
                continue;
            if (flag(query, QStringLiteral("details")))
                list.append(groupRecord(it.key()));
            else
                list.append(it.key());
        }
        return answer(request, list);
    }
    if (segments.size() == 1 && request.method == "POST") {
        const QVariantMap record = JSON::JSONToVariant(request.body).toMap();
        const QString name = record.value(QStringLiteral("groupname")).toString();
        if (name.isEmpty())
            return problem(400, QStringLiteral("no group name"));
        if (m_groups.contains(name))
            return problem(409, QStringLiteral("the group exists"));
        m_groups.insert(name,
            {record.value(QStringLiteral("features")).toStringList(),
                record.value(QStringLiteral("applications")).toStringList(),
                record.value(QStringLiteral("is_administrator")).toBool(), m_nextGroupId++});
        return Reply::json(JSON::VariantToJSON(groupRecord(name)), 201);
    }
    if (segments.size() < 2 || segments.size() > 3
        || (segments.size() == 3 && segments.at(2) != QLatin1String("users")))
        return problem(404, QStringLiteral("no such resource"));
    const QString name = QUrl::fromPercentEncoding(segments.at(1).toUtf8());
    const auto found = m_groups.find(name);
    if (found == m_groups.end())
        return problem(404, QStringLiteral("no such group"));
    if (segments.size() == 3) {
        if (request.method == "GET") {
            QStringList members;
            for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
                if (it->groups.contains(name))
                    members.append(it.key());
            }
            return answer(request, members);
        }
        // Members are named in an array even when there is just one; a bare string is refused.
        const QVariant names = JSON::JSONToVariant(request.body);
        if (names.userType() != QMetaType::QVariantList)
            return problem(400, QStringLiteral("a list of user names"));
        for (const QVariant &entry : names.toList()) {
            User *user = userNamed(entry.toString());
            // The names are handled in order, and an unknown one ends the request: changes made
            // for the names before it stay.
            if (!user)
                return problem(404, QStringLiteral("no such user"));
            if (request.method == "POST" && !user->groups.contains(name))
                user->groups.append(name);
            else if (request.method == "DELETE")
                user->groups.removeAll(name);
        }
        return Reply::json("true");
    }
    if (request.method == "GET")
        return answer(request, groupRecord(name));
    if (request.method == "PUT") {
        // Fields that are not sent keep their values. The id and the name of a group cannot be
        // changed here.
        const QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
        if (changes.contains(QStringLiteral("features")))
            found->features = changes.value(QStringLiteral("features")).toStringList();
        if (changes.contains(QStringLiteral("applications")))
            found->applications = changes.value(QStringLiteral("applications")).toStringList();
        if (changes.contains(QStringLiteral("is_administrator")))
            found->administrator = changes.value(QStringLiteral("is_administrator")).toBool();
        return Reply::json("true");
    }
    if (request.method == "DELETE") {
        m_groups.erase(found);
        // Users refer to groups by name, so without this a later group of the same name would get
        // the old members back.
        for (User &user : m_users)
            user.groups.removeAll(name);
        return Reply::json("true");
    }
    return problem(405, QStringLiteral("not allowed"));
}

// Claims belong to a user, with the application and host noted beside it. Both have to be in the
// body, for releasing as well as for acquiring.
Reply TestAdminService::channelClaims(const Request &request, const QStringList &segments, const QString &userName)
{
    const QVariantMap claim = JSON::JSONToVariant(request.body).toMap();
    if (!claim.contains(QStringLiteral("app")) || !claim.contains(QStringLiteral("host")))
        return problem(400, QStringLiteral("an application and a host"));
    if (segments.size() == 2) {
        // A user's channels let go at once.
        const QString owner = claim.value(QStringLiteral("user")).toString();
        for (const QVariant &id : claim.value(QStringLiteral("channels")).toList()) {
            const auto found = m_channels.find(id.toInt());
            // Channels that are unknown or held by somebody else are passed over, and the reply is
            // true all the same.
            if (found != m_channels.end() && found->holder.value(QStringLiteral("user")).toString() == owner)
                found->holder.clear();
        }
        return Reply::json("true");
    }
    const auto found = m_channels.find(segments.at(1).toInt());
    if (found == m_channels.end())
        return problem(404, QStringLiteral("no such channel"));
    if (segments.at(2) == QLatin1String("acquire")) {
        const QString holder = found->holder.value(QStringLiteral("user")).toString();
        // The present holder may acquire again, which renews the application, host and time.
        // Another user gets 409 and the claim stays as it is.
        if (!holder.isEmpty() && holder != userName)
            return problem(409, QStringLiteral("the channel is in use"));
        found->holder
            = {{QStringLiteral("user"), userName}, {QStringLiteral("app"), claim.value(QStringLiteral("app"))},
                {QStringLiteral("host"), claim.value(QStringLiteral("host"))},
                {QStringLiteral("acquired"), m_now.toString(Qt::ISODate)}};
        return Reply::json("true");
    }
    // Releasing a channel that somebody else holds leaves it with them and still answers true.
    if (found->holder.value(QStringLiteral("user")).toString() == userName)
        found->holder.clear();
    return Reply::json("true");
}

QVariantMap TestAdminService::channel(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_channels.contains(id) ? channelRecord(id) : QVariantMap();
}

// Source maps are recognised later by "name", and codec maps by "codec" and "container", so these
// keys should be there. An unknown id is ignored, as operator[] would otherwise create a channel.
void TestAdminService::setChannelParts(int id, const QVariantList &sources, const QVariantList &codecs)
{
    QMutexLocker lock(&m_mutex);
    if (!m_channels.contains(id))
        return;
    m_channels[id].sources = sources;
    m_channels[id].codecs = codecs;
}

// Takes the lock and is meant for tests. The overload with a query takes none, because handlers
// call it with the mutex already held.
QVariantMap TestAdminService::mediaSpaceRecord(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_spaces.value(id).record;
}

QStringList TestAdminService::mediaSpaceMembers(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_spaces.value(id).members;
}

QMap<QString, bool> TestAdminService::mediaSpaceUserPolicies(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_spaces.value(id).userPolicies;
}

QMap<QString, bool> TestAdminService::mediaSpaceGroupPolicies(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_spaces.value(id).groupPolicies;
}

QStringList TestAdminService::mediaSpaceFolders(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_spaces.value(id).folders;
}

// Each location carries the "location_id" it was given on creation, counted from 1.
QVariantList TestAdminService::locations() const
{
    QMutexLocker lock(&m_mutex);
    return m_locations;
}

// Builds the record from the stored parts each time, with the id doubling as the index: channel 3
// gets index 3 and the label "Channel 3". A custom name or colour appears when it is not empty, so
// setting one to "" removes the key again.
QVariantMap TestAdminService::channelRecord(int id) const
{
    const Channel channel = m_channels.value(id);
    QVariantMap record {{QStringLiteral("channel_id"), id}, {QStringLiteral("channel_index"), id},
        {QStringLiteral("label"), QStringLiteral("Channel %1").arg(id)},
        {QStringLiteral("server_uuid"), stripped(channel.server)}, {QStringLiteral("users"), channel.users},
        {QStringLiteral("sources"), channel.sources}, {QStringLiteral("codecs"), channel.codecs},
        {QStringLiteral("proxy"), channel.proxy}};
    if (!channel.customName.isEmpty())
        record.insert(QStringLiteral("custom_name"), channel.customName);
    if (!channel.color.isEmpty())
        record.insert(QStringLiteral("color"), channel.color);
    return record;
}

namespace {

// Whether an entry the body names is this stored one: sources by name, codecs by codec and
// container.
bool sameEntry(const QVariantMap &stored, const QVariantMap &named, bool codecs)
{
    if (!codecs)
        return stored.value(QStringLiteral("name")) == named.value(QStringLiteral("name"));
    // The same codec may be stored in several containers as separate entries, so the codec alone
    // would pick too many.
    return stored.value(QStringLiteral("codec")) == named.value(QStringLiteral("codec"))
        && stored.value(QStringLiteral("container")) == named.value(QStringLiteral("container"));
}

QVariantList enabledOnly(const QVariantList &entries)
{
    QVariantList list;
    for (const QVariant &entry : entries) {
        // An entry that does not mention "enabled" counts as enabled.
        if (entry.toMap().value(QStringLiteral("enabled"), true).toBool())
            list.append(entry);
    }
    return list;
}

} // namespace

// Gives the full records and changes the parts of a channel. channels() has already taken out
// claims, usage and single user names sent as a string.
Reply TestAdminService::channelAdministration(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    if (segments.size() == 1) {
        const QUuid server(item(query, QStringLiteral("server")));
        QVariantList list;
        for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
            // No server in the query gives a null UUID, which stands for all servers.
            if (server.isNull() || it->server == server)
                list.append(channelRecord(it.key()));
        }
        return Reply::json(JSON::VariantToJSON(list));
    }
    bool isId = false;
    const auto found = m_channels.find(segments.at(1).toInt(&isId));
    // Text that is not a number becomes 0 and could find a channel 0, so the conversion itself is
    // checked as well.
    if (!isId || found == m_channels.end())
        return problem(404, QStringLiteral("no such channel"));
    if (segments.size() == 2) {
        if (request.method == "GET")
            return Reply::json(JSON::VariantToJSON(channelRecord(found.key())));
        if (request.method != "PUT")
            return problem(405, QStringLiteral("not allowed"));
        const QVariantMap changes = JSON::JSONToVariant(request.body).toMap();
        // Just these two fields can be changed; others in the body are ignored. An empty text is
        // taken as a value and clears the field.
        if (changes.contains(QStringLiteral("custom_name")))
            found->customName = changes.value(QStringLiteral("custom_name")).toString();
        if (changes.contains(QStringLiteral("color")))
            found->color = changes.value(QStringLiteral("color")).toString();
        return Reply::json("true");
    }
    const QString part = segments.at(2);
    const bool enabled = flag(query, QStringLiteral("enabled"));
    if (segments.size() == 3 && request.method == "GET") {
        if (part == QLatin1String("users"))
            return Reply::json(JSON::VariantToJSON(found->users));
        if (part == QLatin1String("sources"))
            return Reply::json(JSON::VariantToJSON(enabled ? enabledOnly(found->sources) : found->sources));
        if (part == QLatin1String("codecs"))
            return Reply::json(JSON::VariantToJSON(enabled ? enabledOnly(found->codecs) : found->codecs));
        if (part == QLatin1String("proxies"))
            return Reply::json(found->proxy ? "true" : "false");
        return problem(404, QStringLiteral("no such resource"));
    }
    if (segments.size() != 4 || request.method != "PUT"
        || (segments.at(3) != QLatin1String("enable") && segments.at(3) != QLatin1String("disable")))
        return problem(404, QStringLiteral("no such resource"));
    const bool on = segments.at(3) == QLatin1String("enable");
    const QVariant body = JSON::JSONToVariant(request.body);
    if (part == QLatin1String("proxies")) {
        // The last word of the path carries the setting, and the body is not looked at.
        found->proxy = on;
        return Reply::json("true");
    }
    if (part == QLatin1String("users")) {
        const QStringList names
            = body.userType() == QMetaType::QVariantList ? body.toStringList() : QStringList {body.toString()};
        for (const QString &name : names) {
            if (on && !found->users.contains(name))
                found->users.append(name);
            else if (!on)
                found->users.removeAll(name);
        }
        return Reply::json("true");
    }
    if (part != QLatin1String("sources") && part != QLatin1String("codecs"))
        return problem(404, QStringLiteral("no such resource"));
    const bool codecs = part == QLatin1String("codecs");
    // A reference, so that the loop at the end changes the channel's own list.
    QVariantList &entries = codecs ? found->codecs : found->sources;
    // The string "*" selects all stored entries. Otherwise the body is one object or an array of
    // them, and a single one is wrapped so that both go the same way.
    const bool every = body.userType() == QMetaType::QString && body.toString() == QLatin1String("*");
    const QVariantList named = body.userType() == QMetaType::QVariantList ? body.toList() : QVariantList {body};
    // All entries are checked before the first change, so a body refused with 400 leaves the
    // channel as it was.
    if (!every) {
        for (const QVariant &entry : named) {
            if (entry.userType() != QMetaType::QVariantMap)
                return problem(400, QStringLiteral("an object, an array of them or \"*\""));
        }
    }
    for (QVariant &stored : entries) {
        QVariantMap map = stored.toMap();
        bool chosen = every;
        // With "*" the list holds that string and no object, hence the guard against comparing it.
        for (const QVariant &entry : named)
            chosen = chosen || (!every && sameEntry(map, entry.toMap(), codecs));
        if (chosen) {
            map.insert(QStringLiteral("enabled"), on);
            // map is a copy of what the variant holds, so it has to be written back. Only
            // "enabled" changes; other fields the client sent are not taken over, and names that
            // match nothing are ignored.
            stored = map;
        }
    }
    return Reply::json("true");
}

// Handles the changes to media spaces and the two reads that dispatch() sends here. Spaces are
// addressed by number only, while mediaSpaces() accepts a UUID too.
Reply TestAdminService::mediaSpaceAdministration(const Request &request, const QStringList &segments)
{
    const QUrlQuery query = request.queryItems();
    const QVariant body = JSON::JSONToVariant(request.body);
    // Comes before the id is parsed, since "locations" would fail as a number and end in 404.
    if (segments.size() == 2 && segments.at(1) == QLatin1String("locations") && request.method == "POST") {
        QVariantMap location = body.toMap();
        // The size before appending plus one: the first location gets 1, the second 2. The numbers
        // stay unique because no request removes a location.
        location.insert(QStringLiteral("location_id"), m_locations.size() + 1);
        m_locations.append(location);
        return Reply::json(QByteArray::number(m_locations.size()), 201);
    }
    if (segments.size() == 1 && request.method == "POST") {
        QVariantMap record = body.toMap();
        const QString name = record.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            return problem(400, QStringLiteral("no media space name"));
        for (const MediaSpace &space : m_spaces) {
            if (space.record.value(QStringLiteral("name")).toString() == name)
                return problem(409, QStringLiteral("the media space exists"));
        }
        // One above the highest id in use: with spaces 1 and 4 the next is 5. The map is sorted,
        // so lastKey() is the highest, but it may not be called on an empty map.
        const int id = m_spaces.isEmpty() ? 1 : m_spaces.lastKey() + 1;
        record.insert(QStringLiteral("mediaspace_id"), id);
        // A valid UUID from the client is kept; a missing or malformed one is replaced, because
        // mount points are found by it.
        if (QUuid(record.value(QStringLiteral("uuid")).toString()).isNull())
            record.insert(QStringLiteral("uuid"), stripped(QUuid::createUuid()));
        // Starts without members, so it does not appear in its creator's own list until a user is
        // added.
        MediaSpace space;
        space.record = record;
        m_spaces.insert(id, space);
        return Reply::json(QByteArray::number(id), 201);
    }
    bool isId = false;
    const auto found = m_spaces.find(segments.value(1).toInt(&isId));
    // A PUT or DELETE without an id also ends here, as value(1) is then empty and does not parse.
    if (segments.size() < 2 || !isId || found == m_spaces.end())
        return problem(404, QStringLiteral("no such media space"));
    if (segments.size() == 2) {
        if (request.method == "PUT") {
            const QVariantMap changes = body.toMap();
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                // Merges the changes into the record. The number must not change, since the map is
                // keyed by it.
                if (it.key() != QLatin1String("mediaspace_id"))
                    found->record.insert(it.key(), it.value());
            }
            return Reply::json("true");
        }
        if (request.method == "DELETE") {
            m_spaces.erase(found);
            return Reply::json("true");
        }
        return problem(405, QStringLiteral("not allowed"));
    }
    const QString part = segments.at(2);
    if (part == QLatin1String("defaultDir") && request.method == "GET") {
        const QVariant directory = found->record.value(QStringLiteral("default_dir"));
        // An absent "default_dir" is reported as 404, so a client can tell it from an empty one.
        if (!directory.isValid())
            return problem(404, QStringLiteral("no default directory"));
        return Reply::json(JSON::VariantToJSON(directory));
    }
    if (part == QLatin1String("folders")) {
        // Sends back the "items_count" text from the query, so a test can see what the client
        // asked for.
        if (segments.size() == 3 && request.method == "GET")
            return Reply::json(JSON::VariantToJSON(QVariantMap {{QStringLiteral("folders"), found->folders},
                {QStringLiteral("items_count"), item(query, QStringLiteral("items_count"))}}));
        if (segments.size() == 4 && request.method == "PUT") {
            const QString folder = QUrl::fromPercentEncoding(segments.at(3).toUtf8());
            // Creating a folder that exists succeeds and does not list it twice.
            if (!found->folders.contains(folder))
                found->folders.append(folder);
            return Reply::json("true");
        }
        return problem(404, QStringLiteral("no such resource"));
    }
    if (part != QLatin1String("users") && part != QLatin1String("groups"))
        return problem(404, QStringLiteral("no such resource"));
    // A reference to the stored map, so the code below serves users and groups alike and changes
    // the space directly.
    QMap<QString, bool> &policies = part == QLatin1String("users") ? found->userPolicies : found->groupPolicies;
    const QString nameKey = part == QLatin1String("users") ? QStringLiteral("username") : QStringLiteral("groupname");
    if (body.userType() != QMetaType::QVariantList)
        return problem(400, QStringLiteral("a list"));
    const QVariantList entries = body.toList();
    // Four segments change the list of members by plain names. Three segments work on the
    // policies, and neither touches the other.
    if (segments.size() == 4 && part == QLatin1String("users") && request.method == "PUT") {
        for (const QVariant &entry : entries) {
            if (segments.at(3) == QLatin1String("add") && !found->members.contains(entry.toString()))
                found->members.append(entry.toString());
            else if (segments.at(3) == QLatin1String("remove"))
                found->members.removeAll(entry.toString());
        }
        return Reply::json("true");
    }
    if (segments.size() != 3)
        return problem(404, QStringLiteral("no such resource"));
    // Here the list holds plain names, not policy maps.
    if (request.method == "DELETE") {
        for (const QVariant &entry : entries)
            policies.remove(entry.toString());
        return Reply::json("true");
    }
    // PUT states every policy, POST adds to them.
    if (request.method == "PUT")
        policies.clear();
    for (const QVariant &entry : entries) {
        const QVariantMap policy = entry.toMap();
        if (!policy.contains(nameKey))
            return problem(400, QStringLiteral("a policy names its user or group"));
        // A policy without "access" states nothing to store: after a PUT that name has no policy,
        // and after a POST it keeps the one it had.
        if (policy.contains(QStringLiteral("access")))
            policies.insert(policy.value(nameKey).toString(), policy.value(QStringLiteral("access")).toBool());
    }
    return Reply::json("true");
}
