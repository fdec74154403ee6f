#include "database/core/Connection.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/KeptStatement.h"

#include "util/core/Retry.h"
#include "util/settings/Settings.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <QThreadStorage>
#include <QWaitCondition>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <mysql.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Database {

namespace {

// Qt registers the clean-up of its driver table on the table's first use, without a lock: two
// threads opening their first connections at once register it twice, and at exit the clean-up
// then registers itself again for ever. Every use that may be the first goes through here.
bool driverAvailable(const QString &driver)
{
    static QMutex firstUse;
    QMutexLocker locker(&firstUse);
    return QSqlDatabase::isDriverAvailable(driver);
}

const QString gLogicalName = QStringLiteral("qormmysql");

const Settings::Key &connectOptionsKey()
{
    static const Settings::Key key("database/connect-options", Settings::Key::Reset);
    return key;
}

const Settings::Key &retryConnectKey()
{
    static const Settings::Key key("database/retry-connect", Settings::Key::Reset);
    return key;
}

// Entered before main, as the settings dialog lists the keys that exist.
const bool gKeysEntered = (connectOptionsKey(), retryConnectKey(), true);

// The login, shared by every thread and keyed by logical name. Written at start-up and read by
// every thread's first open, so every access takes the lock; reading adds no entry.
struct LoginMaps
{
    QMutex mutex;
    QHash<QString, QString> hosts;
    QHash<QString, quint16> ports;
    QHash<QString, QString> usernames;
    QHash<QString, QString> passwords;
};

LoginMaps &loginMaps()
{
    static LoginMaps maps;
    return maps;
}

template<typename T>
T mapValue(const QHash<QString, T> &map, const QString &name)
{
    QMutexLocker lock(&loginMaps().mutex);
    return map.value(name);
}

template<typename T>
void setMapValue(QHash<QString, T> &map, const QString &name, const T &value)
{
    QMutexLocker lock(&loginMaps().mutex);
    map.insert(name, value);
}

struct Hooks
{
    QMutex mutex;
    Thread::Sleeper sleeper;
    Connection::Clock clock;
    bool closing = false;
    QWaitCondition closingSet;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

// A back-off wait; the program's end cuts it short.
void sleepMilliseconds(int milliseconds)
{
    Thread::Sleeper sleeper;
    {
        QMutexLocker lock(&hooks().mutex);
        if (hooks().closing)
            return;
        sleeper = hooks().sleeper;
    }
    if (sleeper) {
        sleeper(milliseconds);
        return;
    }
    QMutexLocker lock(&hooks().mutex);
    const QDeadlineTimer deadline(milliseconds);
    while (!hooks().closing && hooks().closingSet.wait(&hooks().mutex, deadline)) { }
}

QDateTime now()
{
    Connection::Clock clock;
    {
        QMutexLocker lock(&hooks().mutex);
        clock = hooks().clock;
    }
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

// The servers whose last open failed, with how: every thread's connection tries again whenever
// its users ask, and a server that stays away is said once, not at each of their attempts.
struct Outages
{
    QMutex mutex;
    QHash<QString, Connection::State> away;
};

Outages &outages()
{
    static Outages o;
    return o;
}

QString serverName(const QString &host, quint16 port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// Whether the failure is news: the server answered before, or failed in another way.
bool beganOutage(const QString &server, Connection::State state)
{
    QMutexLocker lock(&outages().mutex);
    const auto known = outages().away.constFind(server);
    if (known != outages().away.constEnd() && known.value() == state)
        return false;
    outages().away.insert(server, state);
    return true;
}

// Whether the server was away until now.
bool endedOutage(const QString &server)
{
    QMutexLocker lock(&outages().mutex);
    return outages().away.remove(server) > 0;
}

// Before attempt i (1 to 5): 5, 10, 20, 40 and 80 seconds.
void backOff(int attempt)
{
    const unsigned int seconds = 5 * Retry::multiplier(unsigned(attempt), Retry::Exponential);
    sleepMilliseconds(int(seconds * 1000));
}

thread_local std::optional<ConnectionOptions> t_presetOptions;

// Each thread's connection, deleted when the thread ends (Qt's thread storage is cleared
// before QThread::wait() returns; it deletes the object it holds).
QThreadStorage<Connection *> gConnections;

// The result of a statement that was given up: inactive, without text, carrying the last error.
class FailedResult : public QSqlResult
{
public:
    explicit FailedResult(const QSqlError &error)
        : QSqlResult(nullptr)
    {
        setLastError(error.isValid()
                ? error
                : QSqlError(QStringLiteral("no database connection"), QString(), QSqlError::ConnectionError));
    }

protected:
    QVariant data(int) override { return QVariant(); }
    bool isNull(int) override { return true; }
    bool reset(const QString &) override { return false; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
};

// The sockets of the connections that wait on the server now, by thread. Each is a duplicate that
// its wait owns and closes only after leaving this table: the client library closes its own
// descriptor inside a failed or timed-out read, and the number may then be another's.
struct Waits
{
    QMutex mutex;
    QMultiHash<const QThread *, int> sockets;
    // Threads whose waits were cut short: their connection makes no attempt any more.
    QSet<const QThread *> interrupted;
};

Waits &waits()
{
    static Waits table;
    return table;
}

int socketOf(const QSqlDatabase &database)
{
    QSqlDriver *driver = database.driver();
    if (!driver)
        return -1;
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "MYSQL*") != 0)
        return -1;
    MYSQL *mysql = *static_cast<MYSQL *const *>(handle.constData());
    return mysql ? int(mysql_get_socket(mysql)) : -1;
}

bool interruptedHere()
{
    QMutexLocker lock(&waits().mutex);
    return waits().interrupted.contains(QThread::currentThread());
}

QSqlError interruptedError()
{
    return QSqlError(
        QStringLiteral("the wait on the database server was cut short"), QString(), QSqlError::ConnectionError);
}

// While it lives, the connection's wait can be ended from another thread.
class WaitEntry
{
public:
    explicit WaitEntry(const QSqlDatabase &database)
    {
        const int socket = socketOf(database);
        if (socket < 0)
            return;
        m_socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (m_socket < 0)
            return;
        QMutexLocker lock(&waits().mutex);
        waits().sockets.insert(QThread::currentThread(), m_socket);
    }
    ~WaitEntry()
    {
        if (m_socket < 0)
            return;
        QMutexLocker lock(&waits().mutex);
        waits().sockets.remove(QThread::currentThread(), m_socket);
        ::close(m_socket);
    }
    WaitEntry(const WaitEntry &) = delete;
    WaitEntry &operator=(const WaitEntry &) = delete;

private:
    int m_socket = -1;
};

// The seconds an option of the connect options text gives; the fallback when it names none.
int optionSeconds(const QString &options, const QString &name, int fallback)
{
    int seconds = fallback;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (option.section(QLatin1Char('='), 0, 0).trimmed() == name) {
            bool ok = false;
            const int value = option.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
            if (ok)
                seconds = value;
        }
    }
    return seconds;
}

const QString gConnectTimeout = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT");
const QString gReadTimeout = QStringLiteral("MYSQL_OPT_READ_TIMEOUT");
const QString gWriteTimeout = QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT");

// Whether a wait of that many milliseconds used up a time-out of that many seconds (0: none).
// The client library gives a wait that ran out the same error as a connection lost; only the
// time taken tells them apart.
bool ranOut(qint64 elapsedMs, int timeoutSeconds)
{
    return timeoutSeconds > 0 && elapsedMs >= qint64(timeoutSeconds) * 1000 - 250;
}

// The longest the server may keep a statement of the session waiting (for a lock, or running), in
// seconds; 0: none. Below the client's own time-out, so that the server's answer comes before the
// client gives up on a statement that the server would apply later.
double serverWaitSeconds(int clientTimeoutSeconds)
{
    return clientTimeoutSeconds > 0 ? clientTimeoutSeconds - qMin(5.0, clientTimeoutSeconds / 2.0) : 0;
}

// The server holds as many prepared statements as it allows, for all its clients together.
bool serverHoldsTooManyStatements(const QSqlError &error)
{
    return error.nativeErrorCode().trimmed() == QLatin1String("1461");
}

// The server answers that a kept statement is no longer valid for it (its tables changed, or it
// was let go): prepared anew, it runs.
bool needsNewPrepare(const QSqlError &error)
{
    const QString code = error.nativeErrorCode().trimmed();
    return code == QLatin1String("1615") || code == QLatin1String("1243");
}

enum class FailedStep { Prepare, Execute };

void warnFailedStatement(FailedStep step, const QString &query, const QSqlError &error, const QList<QVariant> &values)
{
    const QString head = step == FailedStep::Prepare ? QStringLiteral("Failed to prepare the query")
                                                     : QStringLiteral("Failed to execute the query");
    qCWarning(lcLibrary).noquote() << head + QStringLiteral("\n query:     ") + query + QStringLiteral("\n error text:")
            + error.text() + QStringLiteral("\n error no.: ") + error.nativeErrorCode();
    if (step == FailedStep::Execute && !values.isEmpty())
        qCWarning(lcLibrary).noquote() << QStringLiteral(" values: ") + Util::valuesForLog(values);
}

} // namespace

ConnectionOptions ConnectionOptions::fromSettings()
{
    ConnectionOptions options;
    Settings *settings = Settings::instance();
    options.connectOptions = settings->value(connectOptionsKey(), QStringLiteral("MYSQL_OPT_RECONNECT=1")).toString();
    options.retryEnabled = settings->value(retryConnectKey(), true).toBool();
    return options;
}

// A statement prepared on the connection, kept for the next call of the same text.
struct KeptEntry
{
    std::unique_ptr<KeptStatement> statement;
    int values = 0;
    quint64 used = 0;
    QDateTime lastUse;
    bool busy = false; // a call is reading its result
};

class Connection::ConnectionImpl : public QObject
{
public:
    QString driverName = QStringLiteral("QMYSQL");
    QString logicalName;
    QString connectionName;
    QString lastError;
    QString host;
    quint16 port = 0;
    QString username;
    QString password;
    QString connectOptions;
    State state = NotConnected;
    QDateTime lastUsed;
    bool retryEnabled = true;

    // Open Database::Transaction objects on this connection, and whether the connection was
    // lost while one was open.
    int transactionDepth = 0;
    bool transactionBroken = false;
    // The server is gone. The driver stays open until the next open or close replaces it: closing
    // it would pull the connection from under a result being read (its rows are on the client).
    bool lost = false;
    // The thread that made the connection and alone uses it.
    const QThread *thread = QThread::currentThread();

    // The time-outs the driver was given, in seconds; and whether the last open or statement ran
    // one out.
    int connectTimeout = Connection::connectTimeoutSeconds;
    int readTimeout = Connection::readTimeoutSeconds;
    bool timedOut = false;

    // By statement text; shared with the call that reads one, so that a close under it leaves
    // its result alone.
    QHash<QString, std::shared_ptr<KeptEntry>> kept;
    quint64 uses = 0;

    void setLastError(const QString &text)
    {
        lastError = text;
        qCWarning(lcLibrary).noquote() << text;
    }

    bool retryAllowed() const { return retryEnabled && !timedOut && !Connection::isFatal(state); }

    // The kept statement of the text when it is free; else a new one, kept unless the text's
    // statement is in use. Null with the error when the prepare fails.
    std::shared_ptr<KeptEntry> statementFor(
        const QString &query, int values, const QSqlDatabase &database, QSqlError &error)
    {
        const QDateTime current = now();
        forgetUnusedSince(current.addSecs(-Connection::keptIdleSeconds));
        const auto found = kept.constFind(query);
        if (found != kept.constEnd() && !found.value()->busy && found.value()->values == values) {
            found.value()->used = ++uses;
            found.value()->lastUse = current;
            return found.value();
        }
        auto statement = std::make_shared<KeptEntry>();
        statement->values = values;
        statement->used = ++uses;
        statement->lastUse = current;
        statement->statement = KeptStatement::prepare(query, database, error);
        if (!statement->statement && serverHoldsTooManyStatements(error) && forgetIdle())
            statement->statement = KeptStatement::prepare(query, database, error);
        if (!statement->statement)
            return {};
        if (found == kept.constEnd() || !found.value()->busy) {
            if (found == kept.constEnd() && kept.size() >= Connection::keptStatements)
                forgetLeastUsed();
            kept.insert(query, statement);
        }
        return statement;
    }

    void forgetLeastUsed()
    {
        auto oldest = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (!it.value()->busy && (oldest == kept.end() || it.value()->used < oldest.value()->used))
                oldest = it;
        }
        if (oldest != kept.end())
            kept.erase(oldest);
    }

    // The statements no call reads now that the test picks are let go, on the server too.
    // Whether there were any.
    template<typename Test>
    bool forgetIdleWhere(Test test)
    {
        bool forgot = false;
        for (auto it = kept.begin(); it != kept.end();) {
            if (it.value()->busy || !test(*it.value())) {
                ++it;
                continue;
            }
            it = kept.erase(it);
            forgot = true;
        }
        return forgot;
    }

    // When the server has no room for another statement: every one no call reads now.
    bool forgetIdle()
    {
        return forgetIdleWhere([](const KeptEntry &) { return true; });
    }

    // A statement that waits unused holds its place on the server, which every client shares.
    void forgetUnusedSince(const QDateTime &since)
    {
        forgetIdleWhere([&since](const KeptEntry &entry) { return entry.lastUse < since; });
    }

    void forget(const QString &query, const std::shared_ptr<KeptEntry> &statement)
    {
        const auto found = kept.find(query);
        if (found != kept.end() && found.value() == statement)
            kept.erase(found);
    }

    // Before the connection closes: a statement of a closed connection cannot run again.
    void forgetStatements() { kept.clear(); }
};

Connection::Connection(const QString &logicalName, QObject *parent)
    : QObject(parent)
    , Counter<Connection>("databaseconnection")
    , d(new ConnectionImpl)
{
    const ConnectionOptions options = t_presetOptions ? *t_presetOptions : ConnectionOptions::fromSettings();
    d->connectOptions = driverOptions(options.connectOptions);
    d->connectTimeout = optionSeconds(d->connectOptions, gConnectTimeout, connectTimeoutSeconds);
    d->readTimeout = qMin(optionSeconds(d->connectOptions, gReadTimeout, readTimeoutSeconds),
        optionSeconds(d->connectOptions, gWriteTimeout, writeTimeoutSeconds));
    d->retryEnabled = options.retryEnabled;
    d->logicalName = logicalName;
    d->connectionName = makeConnectionName(logicalName);
    qCDebug(lcLibrary) << "Creating a database connection" << d->logicalName << d->connectionName << " on thread "
                       << QThread::currentThread();
}

Connection::~Connection()
{
    close();
    {
        // Ends with its thread, which a later thread may reuse the address of.
        QMutexLocker lock(&waits().mutex);
        waits().interrupted.remove(d->thread);
    }
    // A registration that a lost connection left closed goes with the connection.
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
    delete d;
}

QString makeConnectionName(const QString &name)
{
    return QStringLiteral("%1-%2").arg(name).arg(quintptr(QThread::currentThread()), 16, 16, QLatin1Char('0'));
}

Connection *Connection::instance(const QString &)
{
    Connection *connection = gConnections.hasLocalData() ? gConnections.localData() : nullptr;
    if (!connection) {
        connection = new Connection(gLogicalName);
        gConnections.setLocalData(connection);
    }
    connection->keepAlive();
    return connection;
}

bool Connection::haveInstance(const QString &)
{
    return gConnections.hasLocalData() && gConnections.localData();
}

void Connection::remove(const QString &)
{
    if (!haveInstance()) {
        qCWarning(lcLibrary) << "Can't remove database" << gLogicalName;
        return;
    }
    // Replacing the stored pointer deletes the connection.
    gConnections.setLocalData(nullptr);
}

void Connection::setSleeper(const Thread::Sleeper &sleeper)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().sleeper = sleeper;
}

void Connection::setClock(const Clock &clock)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().clock = clock;
}

void Connection::setOptionsForCurrentThread(const ConnectionOptions &options)
{
    t_presetOptions = options;
}

void Connection::setClosing(bool closing)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().closing = closing;
    hooks().closingSet.wakeAll();
}

bool Connection::closing()
{
    QMutexLocker lock(&hooks().mutex);
    return hooks().closing;
}

int Connection::interruptWaits(const QThread *thread)
{
    QMutexLocker lock(&waits().mutex);
    waits().interrupted.insert(thread);
    const QList<int> sockets = waits().sockets.values(thread);
    for (int socket : sockets) {
        qCWarning(lcLibrary) << "Database::Connection: a wait on the database server is cut short";
        ::shutdown(socket, SHUT_RDWR);
    }
    return int(sockets.size());
}

// The driver's own reconnect would run the statements after a lost connection on a new
// session in autocommit, also inside a transaction; the connection reopens by itself instead.
QString Connection::driverOptions(const QString &options)
{
    QStringList kept;
    bool dropped = false;
    QSet<QString> named;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = option.section(QLatin1Char('='), 0, 0).trimmed();
        if (name == QLatin1String("MYSQL_OPT_RECONNECT")) {
            dropped = true;
            continue;
        }
        named.insert(name);
        kept << option;
    }
    if (dropped)
        qCDebug(lcLibrary) << "Database::Connection: the driver's reconnect stays off; lost connections are reopened "
                              "outside transactions";
    const std::pair<QString, int> timeouts[] = {{gConnectTimeout, connectTimeoutSeconds},
        {gReadTimeout, readTimeoutSeconds}, {gWriteTimeout, writeTimeoutSeconds}};
    for (const auto &[name, seconds] : timeouts) {
        if (!named.contains(name))
            kept << QStringLiteral("%1=%2").arg(name).arg(seconds);
    }
    return kept.join(QLatin1Char(';'));
}

bool Connection::open(const QHostAddress &host, quint16 port, const QString &username, const QString &password,
    const QString &name, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL connect", site, [&host] { return host.toString(); });
    Connection *connection = instance(name);
    bool differs = false;
    if (connection->connected()) {
        if (connection->host() != host) {
            qCDebug(lcLibrary) << "database host changed from" << connection->host().toString() << "to"
                               << host.toString();
            differs = true;
        }
        if (connection->port() != port) {
            qCDebug(lcLibrary) << "database port changed from" << connection->port() << "to" << port;
            differs = true;
        }
        if (connection->username() != username) {
            qCDebug(lcLibrary) << "database username changed from" << connection->username() << "to" << username;
            differs = true;
        }
        if (connection->password() != password) {
            qCDebug(lcLibrary) << "database password changed from something to something else";
            differs = true;
        }
    }
    if (!connection->connected() || differs) {
        connection->close();
        connection->setHost(host);
        connection->setPort(port);
        connection->setUsername(username);
        connection->setPassword(password);
    }
    const bool opened = connection->open(site);
    if (!opened) {
        qCWarning(lcLibrary) << "Error connecting to the" << gLogicalName << "database" << connection->lastError();
        qCWarning(lcLibrary) << "Please check that MySQL is running on" << host.toString();
    }
    return opened;
}

bool Connection::open(Thread::CallSite site)
{
    d->lastError.clear();
    if (connected()) {
        d->state = Connected;
        return true;
    }
    if (!driverAvailable(d->driverName)) {
        d->setLastError(tr("No Qt %1 driver available").arg(d->driverName));
        d->state = NoDriver;
        return false;
    }
    d->timedOut = false;
    // A new registration under the same name; an earlier one (closed) goes first, so that Qt
    // does not warn about the duplicate.
    d->forgetStatements();
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
    QSqlDatabase::addDatabase(d->driverName, d->connectionName).close();
    d->lost = false;
    QElapsedTimer timer;
    timer.start();

    LoginMaps &maps = loginMaps();
    if (d->host.isEmpty())
        d->host = mapValue(maps.hosts, d->logicalName);
    if (d->port == 0)
        d->port = mapValue(maps.ports, d->logicalName);
    if (d->username.isEmpty())
        d->username = mapValue(maps.usernames, d->logicalName);
    if (d->password.isEmpty())
        d->password = mapValue(maps.passwords, d->logicalName);
    if (d->host.isEmpty()) {
        qCDebug(lcLibrary) << "no database host, waiting for a connection";
        d->state = NoHost;
        return false;
    }

    const Thread::BlockingCall blocking("SQL connect", site, [this] { return d->host; });
    QSqlDatabase database = db(false);
    database.setHostName(d->host);
    database.setPort(d->port);
    database.setUserName(d->username);
    database.setPassword(d->password);
    if (!d->connectOptions.isEmpty())
        database.setConnectOptions(d->connectOptions);
    QElapsedTimer waited;
    waited.start();
    if (database.open()) {
        // The driver picks utf8 (three bytes at most) with MariaDB's client library: a text
        // holding an emoji could then be neither stored nor compared.
        QSqlQuery names(database);
        if (!names.exec(QStringLiteral("SET NAMES utf8mb4")))
            qCWarning(lcLibrary) << "Database - could not switch the connection to utf8mb4:"
                                 << names.lastError().text();
        const double serverWait = serverWaitSeconds(d->readTimeout);
        QSqlQuery limits(database);
        if (serverWait > 0
            && !limits.exec(
                QStringLiteral("SET SESSION innodb_lock_wait_timeout=LEAST(@@innodb_lock_wait_timeout, %1), "
                               "SESSION lock_wait_timeout=LEAST(@@lock_wait_timeout, %1), "
                               "SESSION max_statement_time=IF(@@max_statement_time > 0, "
                               "LEAST(@@max_statement_time, %2), %2)")
                    .arg(int(serverWait))
                    .arg(serverWait)))
            qCWarning(lcLibrary) << "Database - could not bound the server's waits below the client's time-out:"
                                 << limits.lastError().text();
        qCDebug(lcLibrary) << "Database - connected to" << d->logicalName << "at" << d->host << "(took"
                           << timer.elapsed() << "ms)";
        if (endedOutage(serverName(d->host, d->port)))
            qCInfo(lcLibrary).noquote() << QStringLiteral("Database - the database server at %1 answers again")
                                               .arg(serverName(d->host, d->port));
        d->state = Connected;
        return true;
    }
    QString text = database.lastError().text();
    d->state = text.contains(QLatin1String("Access denied")) ? AccessDenied : ConnectionFailed;
    if (d->state == ConnectionFailed && ranOut(waited.elapsed(), d->connectTimeout)) {
        d->timedOut = true;
        text = tr("the database server at %1:%2 did not answer within %3 s (%4)")
                   .arg(d->host)
                   .arg(d->port)
                   .arg(d->connectTimeout)
                   .arg(text);
    }
    d->lastError = tr("Error opening database: %1.").arg(text);
    if (beganOutage(serverName(d->host, d->port), d->state))
        qCWarning(lcLibrary).noquote() << d->lastError;
    else
        qCDebug(lcLibrary).noquote() << d->lastError;
    return false;
}

bool Connection::openWithRetry(QString &error, Thread::CallSite site)
{
    if (connected())
        return true;
    const Thread::BlockingCall blocking("SQL connect", site, [this] { return d->host; });
    for (int i = 0; i < maxAttempts; ++i) {
        if (i > 0) {
            if (closing())
                break;
            backOff(i);
            if (closing())
                break;
        }
        if (interruptedHere()) {
            d->lastError = interruptedError().text();
            break;
        }
        close();
        if (open()) {
            if (i > 0)
                qCDebug(lcLibrary) << "Success after retry" << i;
            return true;
        }
        qCDebug(lcLibrary) << "Failed to connect to the database:" << d->lastError;
        if (!d->retryAllowed())
            break;
        if (i == maxAttempts - 1)
            qCWarning(lcLibrary) << "Failed to open despite" << maxAttempts << "retries";
    }
    error = QStringLiteral("Error opening '%1' database: %2").arg(d->logicalName, d->lastError);
    return false;
}

bool Connection::openIfNecessary(Thread::CallSite site)
{
    QString scratch;
    return openWithRetry(scratch, site);
}

namespace {

// The server would store such a text whole and the driver read it back cut at the NUL.
bool holdsNul(const QString &query, const QList<QVariant> &values)
{
    for (const QVariant &value : values) {
        if (value.userType() == QMetaType::QString && value.toString().contains(QChar(0))) {
            qCWarning(lcLibrary).noquote()
                << "Database::Connection: refused: a text value holds a NUL character:" << query;
            return true;
        }
    }
    return false;
}

QSqlError nulError()
{
    return QSqlError(QStringLiteral("a text value holds a NUL character, which the database cannot store"), QString(),
        QSqlError::StatementError);
}

void bindAll(QSqlQuery &query, const QList<QVariant> &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
}

} // namespace

QSqlQuery Connection::execQueryWithRetry(
    const QString &query, const QString &, const QList<QVariant> &values, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return Util::statementForCheck(query); });
    if (holdsNul(query, values))
        return QSqlQuery(new FailedResult(nulError()));
    QSqlQuery result;
    const QSqlError error = runAttempts(query, values, [&](QSqlError &failure, bool &executed) {
        QSqlQuery sqlQuery(db(false));
        sqlQuery.setForwardOnly(true);
        executed = sqlQuery.prepare(query);
        if (!executed && serverHoldsTooManyStatements(sqlQuery.lastError()) && d->forgetIdle())
            executed = sqlQuery.prepare(query);
        if (executed) {
            bindAll(sqlQuery, values);
            if (sqlQuery.exec()) {
                result = sqlQuery;
                return true;
            }
        }
        failure = sqlQuery.lastError();
        warnFailedStatement(executed ? FailedStep::Execute : FailedStep::Prepare, query, failure, values);
        return false;
    });
    if (error.isValid())
        return QSqlQuery(new FailedResult(error));
    return result;
}

QSqlError Connection::runWithRetry(const QString &query, const QList<QVariant> &values,
    const std::function<void(QSqlQuery &)> &read, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return Util::statementForCheck(query); });
    if (holdsNul(query, values))
        return nulError();
    return runAttempts(query, values, [&](QSqlError &failure, bool &executed) {
        // A kept statement the server no longer knows is prepared once more at once.
        for (int round = 0; round < 2; ++round) {
            std::shared_ptr<KeptEntry> statement = d->statementFor(query, int(values.size()), db(false), failure);
            executed = statement != nullptr;
            if (!statement) {
                warnFailedStatement(FailedStep::Prepare, query, failure, values);
                return false;
            }
            if (statement->statement->execute(values, failure)) {
                statement->busy = true;
                const auto released = qScopeGuard([&] {
                    statement->busy = false;
                    statement->statement->release();
                });
                QSqlQuery result = statement->statement->result();
                read(result);
                if (!statement->statement->lostWhileRead())
                    return true;
                // The reader got part of the rows at most; another attempt would give it some
                // twice.
                failure = QSqlError(QStringLiteral("the connection closed while the result was read"), QString(),
                    QSqlError::ConnectionError);
                warnFailedStatement(FailedStep::Execute, query, failure, values);
                return false;
            }
            // Its state after a failure is not known: the next call prepares it anew.
            d->forget(query, statement);
            if (round == 0 && needsNewPrepare(failure))
                continue;
            warnFailedStatement(FailedStep::Execute, query, failure, values);
            return false;
        }
        return false;
    });
}

int Connection::keptStatementCount() const
{
    return int(d->kept.size());
}

QSqlError Connection::runAttempts(const QString &query, const QList<QVariant> &values, const Attempt &attempt)
{
    const bool reading = isReadingStatement(query);
    QSqlError lastFailure;
    bool exhausted = true;
    d->timedOut = false;
    for (int attemptNumber = 0; attemptNumber < maxAttempts; ++attemptNumber) {
        if (attemptNumber > 0 && !closing())
            backOff(attemptNumber);
        if (attemptNumber > 0 && closing()) {
            exhausted = false;
            break;
        }
        if (interruptedHere()) {
            lastFailure = interruptedError();
            exhausted = false;
            break;
        }

        if (d->transactionDepth > 0 && (d->transactionBroken || !connected())) {
            // Reopening here would run the rest of the transaction in autocommit.
            d->transactionBroken = true;
            qCWarning(lcLibrary) << "Database::Connection: the connection was lost inside a transaction; refused:"
                                 << query;
            lastFailure = QSqlError(
                QStringLiteral("connection lost inside a transaction"), QString(), QSqlError::ConnectionError);
            exhausted = false;
            break;
        }
        if (!connected()) {
            qCDebug(lcLibrary) << "Database" << d->logicalName << "isn't connected. Trying to reconnect";
            close();
            if (!open()) {
                qCDebug(lcLibrary) << "Failed to connect to the database:" << d->lastError;
                lastFailure = QSqlError(d->lastError, QString(), QSqlError::ConnectionError);
                if (d->retryAllowed())
                    continue;
                exhausted = false;
                break;
            }
        }

        bool executed = false;
        QSqlError failure;
        QElapsedTimer waited;
        waited.start();
        bool ran = false;
        {
            const WaitEntry entry(db(false));
            ran = attempt(failure, executed);
        }
        if (ran) {
            if (attemptNumber > 0)
                qCDebug(lcLibrary) << "Success after retry" << attemptNumber;
            return QSqlError();
        }
        lastFailure = failure;
        if (isConnectionLost(failure.nativeErrorCode()) && ranOut(waited.elapsed(), d->readTimeout)) {
            d->timedOut = true;
            qCWarning(lcLibrary).noquote() << QStringLiteral("Database::Connection: the database server at %1:%2 did "
                                                             "not answer within %3 s; the statement is given up")
                                                  .arg(d->host)
                                                  .arg(d->port)
                                                  .arg(d->readTimeout);
            lastFailure = QSqlError(failure.driverText(),
                QStringLiteral("the database server did not answer within %1 s").arg(d->readTimeout),
                QSqlError::ConnectionError, failure.nativeErrorCode());
        }

        if (dropIfLost(lastFailure) && d->transactionDepth > 0) {
            exhausted = false;
            break;
        }
        if (executed && !reading) {
            // The server may have run it before the failure reached us: sending it again could
            // apply it twice.
            qCDebug(lcLibrary) << "Database::Connection: a failed write is not sent again";
            exhausted = false;
            break;
        }
        // Only a connection that failed may pass by waiting; a statement's own error comes back
        // the same every time.
        if (!d->retryAllowed() || !isConnectionError(lastFailure.nativeErrorCode())) {
            exhausted = false;
            break;
        }
    }
    if (exhausted && d->retryAllowed())
        qCWarning(lcLibrary) << "Failed to execute query despite" << maxAttempts << "retries";
    return lastFailure;
}

void Connection::keepAlive()
{
    const QDateTime current = now();
    // Reopening inside a transaction would end it unseen.
    if (d->lastUsed.isValid() && d->lastUsed.secsTo(current) > keepAliveSeconds && d->transactionDepth == 0) {
        qCDebug(lcLibrary) << "Database::Connection::keepAlive. Timeout for" << d->logicalName
                           << "Reopening connection";
        close();
        if (!open())
            return;
    }
    d->lastUsed = current;
}

bool Connection::connected() const
{
    return !d->lost && QSqlDatabase::contains(d->connectionName) && db(false).isOpen();
}

void Connection::close()
{
    d->lastError.clear();
    d->forgetStatements();
    if (d->lost) {
        // Removed without a close first: a result still held then reads as ended.
        d->lost = false;
        if (QSqlDatabase::contains(d->connectionName))
            QSqlDatabase::removeDatabase(d->connectionName);
        return;
    }
    if (!connected())
        return;
    db(false).close();
    QSqlDatabase::removeDatabase(d->connectionName);
}

QSqlDatabase Connection::db(bool open) const
{
    return QSqlDatabase::database(d->connectionName, open);
}

void Connection::setHost(const QHostAddress &host)
{
    d->host = host.toString();
    setMapValue(loginMaps().hosts, d->logicalName, d->host);
}

void Connection::setPort(quint16 port)
{
    d->port = port;
    setMapValue(loginMaps().ports, d->logicalName, port);
}

void Connection::setUsername(const QString &username)
{
    d->username = username;
    setMapValue(loginMaps().usernames, d->logicalName, username);
}

void Connection::setPassword(const QString &password)
{
    d->password = password;
    setMapValue(loginMaps().passwords, d->logicalName, password);
}

QHostAddress Connection::host() const
{
    const QString text = d->host.isEmpty() ? mapValue(loginMaps().hosts, d->logicalName) : d->host;
    return text.isEmpty() ? QHostAddress() : QHostAddress(text);
}

quint16 Connection::port() const
{
    return d->port != 0 ? d->port : mapValue(loginMaps().ports, d->logicalName);
}

QString Connection::username() const
{
    return d->username.isEmpty() ? mapValue(loginMaps().usernames, d->logicalName) : d->username;
}

QString Connection::password() const
{
    return d->password.isEmpty() ? mapValue(loginMaps().passwords, d->logicalName) : d->password;
}

QString Connection::lastError() const
{
    return d->lastError;
}

Connection::State Connection::state() const
{
    return d->state;
}

void Connection::setDriver(const QString &driver)
{
    d->driverName = driver;
    if (!driverAvailable(driver))
        qCWarning(lcLibrary) << "No Qt" << driver << "driver available";
}

void Connection::transactionBegun()
{
    if (d->transactionDepth++ == 0)
        d->transactionBroken = false;
}

void Connection::transactionEnded()
{
    if (d->transactionDepth > 0 && --d->transactionDepth == 0)
        d->transactionBroken = false;
}

bool Connection::transactionBroken() const
{
    return d->transactionDepth > 0 && d->transactionBroken;
}

int Connection::transactionDepth() const
{
    return d->transactionDepth;
}

bool Connection::dropIfLost(const QSqlError &error)
{
    if (!isConnectionLost(error.nativeErrorCode()))
        return false;
    if (d->transactionDepth > 0) {
        d->transactionBroken = true;
        qCWarning(lcLibrary) << "Database::Connection: connection lost inside a transaction; the transaction fails";
    }
    // Only marked: the handle of an open transaction still refers to it, and a result being read
    // reads on. The next open replaces the registration.
    d->forgetStatements();
    d->lost = QSqlDatabase::contains(d->connectionName);
    return true;
}

bool Connection::isFatal(State state)
{
    return state == NoHost || state == NoDriver || state == AccessDenied || state == VersionMismatch;
}

bool Connection::isConnectionLost(const QString &nativeErrorCode)
{
    // Server shutdown, connection killed, server gone away, lost during a query or reading
    // its result, closed for inactivity.
    static const QSet<QString> lost {QStringLiteral("1053"), QStringLiteral("1927"), QStringLiteral("2006"),
        QStringLiteral("2013"), QStringLiteral("2055"), QStringLiteral("4031")};
    return lost.contains(nativeErrorCode.trimmed());
}

bool Connection::isConnectionError(const QString &nativeErrorCode)
{
    // The client library's connection errors (can't connect, unknown host, server gone, lost,
    // SSL and protocol failures of the link), and the server's errors about the connection
    // itself: too many connections, bad handshake, shutdown, aborted, network read and write
    // errors, killed, closed for inactivity.
    bool isNumber = false;
    const int code = nativeErrorCode.trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;
    static const QSet<int> connectionErrors {2001, 2002, 2003, 2004, 2005, 2006, 2011, 2012, 2013, 2024, 2025, 2026,
        2027, 2048, 2055, 1040, 1042, 1043, 1053, 1077, 1078, 1079, 1080, 1081, 1152, 1154, 1155, 1156, 1157, 1158,
        1159, 1160, 1161, 1184, 1927, 4031};
    return connectionErrors.contains(code);
}

bool Connection::isReadingStatement(const QString &query)
{
    int start = 0;
    while (start < query.size() && (query.at(start).isSpace() || query.at(start) == QLatin1Char('(')))
        ++start;
    int end = start;
    while (end < query.size() && query.at(end).isLetter())
        ++end;
    const QString word = query.mid(start, end - start).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("SHOW") || word == QLatin1String("EXPLAIN")
        || word == QLatin1String("DESCRIBE") || word == QLatin1String("DESC");
}

} // namespace Database
