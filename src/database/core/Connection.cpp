#include "database/core/Connection.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"

#include "util/core/Retry.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <QThreadStorage>

#include <optional>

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
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

void sleepMilliseconds(int milliseconds)
{
    Thread::Sleeper sleeper;
    {
        QMutexLocker lock(&hooks().mutex);
        sleeper = hooks().sleeper;
    }
    if (!sleeper)
        sleeper = Thread::defaultSleeper();
    sleeper(milliseconds);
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

// The driver's own reconnect would run the statements after a lost connection on a new
// session in autocommit, also inside a transaction; the connection reopens by itself instead.
QString driverOptions(const QString &options)
{
    QStringList kept;
    bool dropped = false;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (option.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("MYSQL_OPT_RECONNECT"))
            dropped = true;
        else
            kept << option;
    }
    if (dropped)
        qCDebug(lcLibrary) << "Database::Connection: the driver's reconnect stays off; lost connections are reopened "
                              "outside transactions";
    return kept.join(QLatin1Char(';'));
}

enum class FailedStep { Prepare, Execute };

void warnFailedStatement(FailedStep step, const QSqlQuery &query, const QList<QVariant> &values)
{
    const QSqlError error = query.lastError();
    const QString head = step == FailedStep::Prepare ? QStringLiteral("Failed to prepare the query")
                                                     : QStringLiteral("Failed to execute the query");
    qCWarning(lcLibrary).noquote() << head + QStringLiteral("\n query:     ") + query.lastQuery()
            + QStringLiteral("\n error text:") + error.text() + QStringLiteral("\n error no.: ")
            + error.nativeErrorCode();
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

    void setLastError(const QString &text)
    {
        lastError = text;
        qCWarning(lcLibrary).noquote() << text;
    }

    bool retryAllowed() const { return retryEnabled && !Connection::isFatal(state); }
};

Connection::Connection(const QString &logicalName, QObject *parent)
    : QObject(parent)
    , Counter<Connection>("databaseconnection")
    , d(new ConnectionImpl)
{
    const ConnectionOptions options = t_presetOptions ? *t_presetOptions : ConnectionOptions::fromSettings();
    d->connectOptions = options.connectOptions;
    d->retryEnabled = options.retryEnabled;
    d->logicalName = logicalName;
    d->connectionName = makeConnectionName(logicalName);
    qCDebug(lcLibrary) << "Creating a database connection" << d->logicalName << d->connectionName << " on thread "
                       << QThread::currentThread();
}

Connection::~Connection()
{
    close();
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
    // A new registration under the same name; an earlier one (closed) goes first, so that Qt
    // does not warn about the duplicate.
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
    QSqlDatabase::addDatabase(d->driverName, d->connectionName).close();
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
    const QString options = driverOptions(d->connectOptions);
    if (!options.isEmpty())
        database.setConnectOptions(options);
    if (database.open()) {
        // The driver picks utf8 (three bytes at most) with MariaDB's client library: a text
        // holding an emoji could then be neither stored nor compared.
        QSqlQuery names(database);
        if (!names.exec(QStringLiteral("SET NAMES utf8mb4")))
            qCWarning(lcLibrary) << "Database - could not switch the connection to utf8mb4:"
                                 << names.lastError().text();
        qCDebug(lcLibrary) << "Database - connected to" << d->logicalName << "at" << d->host << "(took"
                           << timer.elapsed() << "ms)";
        d->state = Connected;
        return true;
    }
    const QString text = database.lastError().text();
    d->state = text.contains(QLatin1String("Access denied")) ? AccessDenied : ConnectionFailed;
    d->setLastError(tr("Error opening database: %1.").arg(text));
    return false;
}

bool Connection::openWithRetry(QString &error, Thread::CallSite site)
{
    if (connected())
        return true;
    const Thread::BlockingCall blocking("SQL connect", site, [this] { return d->host; });
    for (int i = 0; i < maxAttempts; ++i) {
        if (i > 0)
            backOff(i);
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

QSqlQuery Connection::execQueryWithRetry(
    const QString &query, const QString &, const QList<QVariant> &values, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return Util::statementForCheck(query); });
    // The server would store such a text whole and the driver read it back cut at the NUL.
    for (const QVariant &value : values) {
        if (value.userType() == QMetaType::QString && value.toString().contains(QChar(0))) {
            qCWarning(lcLibrary).noquote()
                << "Database::Connection: refused: a text value holds a NUL character:" << query;
            return QSqlQuery(new FailedResult(QSqlError(QStringLiteral("a text value holds a NUL character, which "
                                                                       "the database cannot store"),
                QString(), QSqlError::StatementError)));
        }
    }
    const bool reading = isReadingStatement(query);
    QSqlError lastFailure;
    bool exhausted = true;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        if (attempt > 0)
            backOff(attempt);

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

        FailedStep step;
        {
            QSqlQuery sqlQuery(db(false));
            sqlQuery.setForwardOnly(true);
            if (sqlQuery.prepare(query)) {
                for (const QVariant &value : values)
                    sqlQuery.addBindValue(value);
                if (sqlQuery.exec()) {
                    if (attempt > 0)
                        qCDebug(lcLibrary) << "Success after retry" << attempt;
                    return sqlQuery;
                }
                step = FailedStep::Execute;
            } else {
                step = FailedStep::Prepare;
            }
            warnFailedStatement(step, sqlQuery, values);
            lastFailure = sqlQuery.lastError();
        }

        if (dropIfLost(lastFailure) && d->transactionDepth > 0) {
            exhausted = false;
            break;
        }
        if (step == FailedStep::Execute && !reading) {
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
    return QSqlQuery(new FailedResult(lastFailure));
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
    return QSqlDatabase::contains(d->connectionName) && db(false).isOpen();
}

void Connection::close()
{
    d->lastError.clear();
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
    // Only closed: the handle of an open transaction still refers to it. The next open
    // replaces the registration.
    if (QSqlDatabase::contains(d->connectionName))
        db(false).close();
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
