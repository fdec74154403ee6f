#include "database/core/Transaction.h"
#include "LibraryLogging.h"

#include "database/core/Connection.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace Database {

Transaction::Transaction(const QString &connectionName, Thread::CallSite site)
{
    transaction(connectionName, site);
}

Transaction::~Transaction()
{
    if (m_supported && m_started && !m_committed) {
        qCDebug(lcLibrary) << "Rolling back transaction";
        rollback();
    }
    end();
}

bool Transaction::transaction(const QString &connectionName, Thread::CallSite site)
{
    Connection *connection = Connection::instance(connectionName);
    if (!connection->connected()) {
        qCWarning(lcLibrary) << "Database" << connectionName << "isn't connected. can't create transaction";
        return false;
    }
    const Thread::BlockingCall blocking("SQL", site, [] { return QStringLiteral("BEGIN"); });
    m_db = connection->db(true);
    if (!m_db.driver()->hasFeature(QSqlDriver::Transactions)) {
        qCWarning(lcLibrary) << "The database driver does not support transactions!";
        m_started = true;
        m_supported = false;
        return true;
    }
    if (connection->transactionDepth() > 0) {
        // Inside an open transaction: a BEGIN would commit it, so this one is a savepoint.
        if (connection->transactionBroken()) {
            qCWarning(lcLibrary) << "Failed to start a transaction: the connection was lost inside the outer one";
            m_db = QSqlDatabase();
            return false;
        }
        m_savepoint = QStringLiteral("zuredi_savepoint_%1").arg(connection->transactionDepth());
        m_connection = connection;
        m_started = savepointStatement(QStringLiteral("SAVEPOINT ") + m_savepoint);
        if (!m_started) {
            m_connection = nullptr;
            m_db = QSqlDatabase();
            m_savepoint.clear();
            return false;
        }
        connection->transactionBegun();
        m_scoped = true;
        return true;
    }
    m_started = m_db.transaction();
    if (!m_started && connection->dropIfLost(m_db.lastError())) {
        // Nothing had begun, so beginning again on a new connection is safe.
        m_db = QSqlDatabase();
        if (connection->open()) {
            m_db = connection->db(true);
            m_started = m_db.transaction();
        }
    }
    if (!m_started) {
        const QSqlError error = m_db.lastError();
        qCWarning(lcLibrary) << "Failed to start a transaction" << error.databaseText() << error.driverText()
                             << error.text() << error.nativeErrorCode();
        return false;
    }
    m_connection = connection;
    connection->transactionBegun();
    m_scoped = true;
    return true;
}

bool Transaction::commit(Thread::CallSite site)
{
    if (!m_started || m_committed) {
        qCWarning(lcLibrary) << "Trying to commit an invalid transaction!";
        return false;
    }
    const Thread::BlockingCall blocking("SQL", site, [] { return QStringLiteral("COMMIT"); });
    m_committed = true;
    if (!m_supported)
        return true;
    bool committed = false;
    if (m_connection && m_connection->transactionBroken()) {
        qCWarning(lcLibrary) << "Database::Transaction::commit: the connection was lost; nothing was committed";
    } else if (!m_savepoint.isEmpty()) {
        // Its work stays in the outer transaction, which commits or rolls back the whole.
        committed = savepointStatement(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    } else {
        committed = m_db.commit();
        if (!committed && m_connection)
            m_connection->dropIfLost(m_db.lastError());
    }
    end();
    return committed;
}

bool Transaction::rollback(Thread::CallSite site)
{
    if (!m_supported)
        return false;
    if (!m_started || m_committed) {
        qCWarning(lcLibrary) << "Trying to rollback an invalid transaction!";
        return false;
    }
    const Thread::BlockingCall blocking("SQL", site, [] { return QStringLiteral("ROLLBACK"); });
    // The server rolled back what it had when the connection went.
    if (m_connection && m_connection->transactionBroken())
        return false;
    if (!m_savepoint.isEmpty())
        return savepointStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
    const bool rolledBack = m_db.rollback();
    if (!rolledBack && m_connection)
        m_connection->dropIfLost(m_db.lastError());
    return rolledBack;
}

bool Transaction::savepointStatement(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    const QSqlError error = query.lastError();
    qCWarning(lcLibrary) << "Database::Transaction:" << statement << "failed:" << error.text()
                         << error.nativeErrorCode();
    if (m_connection)
        m_connection->dropIfLost(error);
    return false;
}

bool Transaction::isValid() const
{
    return m_started;
}

void Transaction::end()
{
    if (m_scoped && m_connection)
        m_connection->transactionEnded();
    m_scoped = false;
    // Released, so that reopening the connection finds no handle still in use.
    m_db = QSqlDatabase();
}

std::unique_ptr<Transaction> beginTransaction(
    const QString &connectionName, const char *function, LogCategory category, Thread::CallSite site)
{
    Connection::instance(connectionName)->openIfNecessary(site);
    auto transaction = std::make_unique<Transaction>(connectionName, site);
    if (!transaction->isValid()) {
        qCWarning(category) << function << "can't begin a transaction";
        return nullptr;
    }
    return transaction;
}

bool commitTransaction(Transaction &transaction, const char *function, LogCategory category, Thread::CallSite site)
{
    if (transaction.commit(site))
        return true;
    qCWarning(category) << function << "failed to commit";
    return false;
}

} // namespace Database
