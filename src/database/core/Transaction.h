#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QString>

namespace Database {

class Connection;

// A transaction on the calling thread's connection: begun when made, ended by commit(), rolled
// back when destroyed without one. When the connection is lost while it is open, the rest of
// its statements are refused and commit() returns false: nothing after the loss can have run
// in autocommit.
class Transaction
{
public:
    explicit Transaction(const QString &connectionName);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool transaction(const QString &connectionName);
    bool commit();
    bool rollback();
    bool isValid() const;

private:
    bool begin();
    void end();

    bool m_committed = false;
    bool m_started = false;
    bool m_supported = true;
    QSqlDatabase m_db;
    QPointer<Connection> m_connection;
    bool m_scoped = false;
};

} // namespace Database
