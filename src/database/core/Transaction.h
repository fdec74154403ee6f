#pragma once

#include "util/thread/GuiThreadCheck.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QLoggingCategory;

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

// The caller's logging category (a library's lcLibrary), so that its warnings stay its own.
using LogCategory = const QLoggingCategory &(*)();

// A transaction on the named connection, opened first if need be; one begun inside another is a
// savepoint of it. Null, with a warning naming function, when it cannot begin.
std::unique_ptr<Transaction> beginTransaction(
    const QString &connectionName, const char *function, LogCategory category, Thread::CallSite site = {});

// Commits; false, with a warning naming function, when the commit fails.
bool commitTransaction(
    Transaction &transaction, const char *function, LogCategory category, Thread::CallSite site = {});

} // namespace Database
