#pragma once

#include "util/core/Counter.h"
#include "util/thread/GuiThreadCheck.h"
#include "util/thread/Sleep.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

class QThread;

namespace Database {

// The two settings a connection reads when it is made.
struct ConnectionOptions
{
    QString connectOptions; // "database/connect-options"
    bool retryEnabled = true; // "database/retry-connect"

    static ConnectionOptions fromSettings();
};

// The calling thread's MySQL connection. Every thread has exactly one, made on its first
// instance() call and deleted when the thread ends; the logical names that callers pass are
// accepted and not used (statements name their schemas). The login is kept process-wide, so
// a worker thread's first statement finds the server without being told.
//
// A statement that may have run on the server is never sent again: after a failed execute
// only reading statements are retried, and only when the connection failed. The connection
// talks utf8mb4, and a text value holding a NUL character is refused before it is sent. A connection lost inside an
// open transaction is not reopened until that transaction has ended, so no later statement of it runs in autocommit;
// for the same reason the driver's own reconnect is never switched on.
//
// Every wait on the server has a time-out (connectTimeoutSeconds, readTimeoutSeconds and
// writeTimeoutSeconds unless "database/connect-options" names its own): a statement or an open
// whose wait ran out fails at once, without another attempt, since a server that does not answer
// would only make the caller wait again. The session's own waits on the server (for a lock, or a
// statement running) end before the client's time-out, so that a statement reported failed is not
// applied later. The statements run through runWithRetry stay prepared on the connection (the
// keptStatements used last, each for keptIdleSeconds after its last use) until it closes or is
// lost; when the server holds as many prepared statements as it allows, the connection lets go of
// those it does not read now and prepares again.
//
// Opening and running statements are blocking calls of the GUI-thread check
// (util/thread/GuiThreadCheck.h), named by the line that calls them.
class Connection : public QObject, public Counter<Connection>
{
    Q_OBJECT
public:
    enum State {
        NotConnected = 0,
        Connected = 1,
        NoHost = 2,
        NoDriver = 3,
        AccessDenied = 4,
        ConnectionFailed = 5,
        VersionMismatch = 6,
        UnknownDatabase = 7
    };

    using Clock = std::function<QDateTime()>;

    ~Connection() override;

    static Connection *instance(const QString &name = QString());
    static bool haveInstance(const QString &name = QString());
    static void remove(const QString &name = QString());
    // Applies a login (the database server's details from the admin server) to the calling
    // thread's connection and opens it.
    static bool open(const QHostAddress &host, quint16 port, const QString &username, const QString &password,
        const QString &name = QString(), Thread::CallSite site = {});

    // How back-off waits and what the keep-alive takes as now; tests pass their own. An empty
    // function restores the real one.
    static void setSleeper(const Thread::Sleeper &sleeper);
    static void setClock(const Clock &clock);
    // The options of the connection that the calling thread makes next, in place of the
    // settings: for a thread that starts while another holds the settings.
    static void setOptionsForCurrentThread(const ConnectionOptions &options);

    static constexpr int maxAttempts = 6;
    static constexpr int keepAliveSeconds = 14400;
    static constexpr int connectTimeoutSeconds = 10;
    static constexpr int readTimeoutSeconds = 30;
    static constexpr int writeTimeoutSeconds = 30;
    static constexpr int keptStatements = 64;
    static constexpr int keptIdleSeconds = 300;

    // While set (the program ends), no thread waits between attempts or makes another: each call
    // ends with the attempt it is in, so that nothing waits on a hung server past its time-out.
    static void setClosing(bool closing);
    static bool closing();
    // Ends at once the waits of the thread's connection on the server (a statement waiting for
    // its answer fails as a lost connection); a connect in progress still takes its time-out.
    // For a thread that must end while the server hangs. From any thread. The number of waits
    // cut short (none while the thread connects, or waits on nothing).
    static int interruptWaits(const QThread *thread);
    // The connect options the driver gets: the setting's, without the driver's reconnect, with
    // the time-outs it does not name.
    static QString driverOptions(const QString &options);

    // A failed open is warned of once while its server stays away (the same way), for all
    // threads' connections together; the first open that succeeds again says so.
    bool open(Thread::CallSite site = {});
    bool openWithRetry(QString &error, Thread::CallSite site = {});
    bool openIfNecessary(Thread::CallSite site = {});
    QSqlQuery execQueryWithRetry(
        const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site = {});
    // As execQueryWithRetry, on a statement kept prepared on this connection: read gets the
    // executed statement once, and its result is let go when read returns. The error that ended
    // the last attempt; invalid on success. A connection closed or opened anew while read runs
    // (by it, or by a statement it runs after the connection was lost) ends the rows it gets; the
    // call then fails, without another attempt.
    QSqlError runWithRetry(const QString &query, const QList<QVariant> &values,
        const std::function<void(QSqlQuery &)> &read, Thread::CallSite site = {});
    // How many prepared statements the connection keeps now.
    int keptStatementCount() const;
    void keepAlive();
    bool connected() const;
    void close();
    QSqlDatabase db(bool open = true) const;

    void setHost(const QHostAddress &host);
    void setPort(quint16 port);
    void setUsername(const QString &username);
    void setPassword(const QString &password);
    QHostAddress host() const;
    quint16 port() const;
    QString username() const;
    QString password() const;

    QString lastError() const;
    State state() const;
    void setDriver(const QString &driver);

    // Kept by Database::Transaction: while one is open a lost connection is not reopened.
    void transactionBegun();
    void transactionEnded();
    bool transactionBroken() const;
    // How many transactions are open on this connection: the outer one and its savepoints.
    int transactionDepth() const;
    // Takes the connection for gone when the error says so (connected() is false from then on,
    // and the next open replaces it; a result being read reads on); true then. Inside an open
    // transaction this also marks the transaction broken.
    bool dropIfLost(const QSqlError &error);

    static bool isFatal(State state);
    static bool isConnectionLost(const QString &nativeErrorCode);
    // Whether a statement failed for its connection (lost, refused, broken), so that the same
    // statement may pass on a new one; a statement's own errors never do.
    static bool isConnectionError(const QString &nativeErrorCode);
    // Whether a statement only reads, so that running it twice does no harm.
    static bool isReadingStatement(const QString &query);

private:
    explicit Connection(const QString &logicalName, QObject *parent = nullptr);
    Q_DISABLE_COPY(Connection)

    // One attempt at a statement on the open connection: true when it ran; else the error, and
    // whether it failed in the execute step (after a prepare that passed).
    using Attempt = std::function<bool(QSqlError &error, bool &executed)>;
    QSqlError runAttempts(const QString &query, const QList<QVariant> &values, const Attempt &attempt);

    class ConnectionImpl;
    ConnectionImpl *d;
};

// The Qt connection name of a logical name on the calling thread: the name and the address
// of the thread's QThread object, so that the names of different threads never collide.
QString makeConnectionName(const QString &name);

} // namespace Database
