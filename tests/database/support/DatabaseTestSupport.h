#pragma once

// What the database tests share: the fixture's login, a second connection behind the program's
// back, and a sleeper and clock that let back-off and keep-alive run without real time.

#include "MessageCapture.h"

#include "database/core/Connection.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <mutex>

namespace DatabaseTest {

// Settings go to a temporary folder for the test's life (the connection reads two of them).
class Environment
{
public:
    Environment();
    bool isValid() const { return m_home.isValid(); }

private:
    QTemporaryDir m_home;
};

// Puts the fixture server's login into the process-wide login of the calling thread's
// connection; false (with the reason) when there is no fixture.
bool useFixtureServer(QString *reason = nullptr);
// The login of the calling thread's connection pointed at another address and port.
void useServerAt(const QString &host, quint16 port);

// A plain Qt connection to the fixture server, for what the program must not see: counting
// rows, killing the program's connection, emptying tables.
class DirectConnection
{
public:
    DirectConnection();
    ~DirectConnection();
    DirectConnection(const DirectConnection &) = delete;
    DirectConnection &operator=(const DirectConnection &) = delete;

    bool isOpen() const;
    QString lastError() const;
    bool exec(const QString &statement, const QList<QVariant> &values = {});
    // The first column of the first row; invalid when there is none.
    QVariant value(const QString &statement, const QList<QVariant> &values = {});
    int count(const QString &tableAndCondition, const QList<QVariant> &values = {});
    // Every row, each cell as text (NULL as "NULL"); empty, with the error kept, on failure.
    QList<QStringList> rows(const QString &statement, const QList<QVariant> &values = {});
    bool kill(int connectionId);
    // DELETE FROM each table, in order.
    bool empty(const QStringList &tables);
    // The value as an SQL literal the server reads back unchanged, for statements that take no
    // bound values (trigger bodies).
    QString literal(const QVariant &value) const;

private:
    QString m_name;
    QString m_error;
};

// Records every back-off wait instead of sleeping; installed while it lives.
class RecordingSleeper
{
public:
    RecordingSleeper();
    ~RecordingSleeper();
    QList<int> waits() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<int> m_waits;
};

// A clock that stands still until moved; installed while it lives.
class ManualClock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2023, 3, 6), QTime(12, 0)));
    ~ManualClock();
    void advance(qint64 seconds);
    QDateTime now() const;

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};

// The statements the program runs (on any thread) while it lives: query logging is on and the
// messages are captured, so a test can tell that a cached answer reached no database.
class StatementLog
{
public:
    StatementLog();
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;
    QStringList statements() const;
    void clear() { m_capture.clear(); }

private:
    MessageCapture m_capture;
};

// Makes the server refuse writes to one table while it lives: a trigger that signals SQLSTATE
// '45000' ("refused by the test") for every row, or only for rows whose column holds the marked
// value, so a test can fail the second of several statements and see what the first left.
class FailureInjector
{
public:
    enum class Event { Insert, Update, Delete };

    // table is "schema.table"; without a column every row is refused.
    FailureInjector(DirectConnection &direct, const QString &table, Event event = Event::Insert,
        const QString &column = QString(), const QVariant &marked = QVariant());
    ~FailureInjector();
    FailureInjector(const FailureInjector &) = delete;
    FailureInjector &operator=(const FailureInjector &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }

private:
    DirectConnection &m_direct;
    QString m_name;
    QString m_error;
    bool m_valid = false;
};

// The server's id of the calling thread's connection, through the program's own helpers.
int programConnectionId();

} // namespace DatabaseTest
