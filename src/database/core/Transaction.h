#pragma once

#include "util/thread/GuiThreadCheck.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>

namespace Database {

class Connection;

// A transaction on the calling thread's connection: begun when made, ended by commit(), rolled
// back when destroyed without one. When the connection is lost while it is open, the rest of
// its statements are refused and commit() returns false: nothing after the loss can have run
// in autocommit.
//
// One made while another is open on the same connection is a savepoint of it (the server would
// otherwise commit the open one at the next begin): its commit keeps its work for the outer
// transaction to commit or roll back, and its rollback undoes only its own work.
//
// Beginning, committing and rolling back are blocking calls of the GUI-thread check
// (util/thread/GuiThreadCheck.h), named by the line that calls them.
class Transaction
{
public:
    explicit Transaction(const QString &connectionName, Thread::CallSite site = {});
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool transaction(const QString &connectionName, Thread::CallSite site = {});
    bool commit(Thread::CallSite site = {});
    bool rollback(Thread::CallSite site = {});
    bool isValid() const;

private:
    void end();
    // Runs a savepoint statement on the handle; false (with a warning) when it fails.
    bool savepointStatement(const QString &statement);

    bool m_committed = false;
    bool m_started = false;
    bool m_supported = true;
    QSqlDatabase m_db;
    QPointer<Connection> m_connection;
    bool m_scoped = false;
    QString m_savepoint; // empty for the outer transaction
};

} // namespace Database
