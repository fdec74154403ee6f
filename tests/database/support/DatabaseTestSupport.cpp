#include "DatabaseTestSupport.h"

#include "TestFixtures.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace DatabaseTest {

Environment::Environment()
{
    // Environment variables belong to the whole process, so this object has to be built before the
    // connection first reads its settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

bool useFixtureServer(QString *reason)
{
    const TestFixtures::ServerInfo server = TestFixtures::mariadb();
    if (!server.valid) {
        if (reason)
            *reason = server.reason;
        return false;
    }
    // Only the login is stored here. Nothing is opened, so a login that the server refuses shows
    // up when the caller opens the connection.
    Database::Connection *connection = Database::Connection::instance();
    connection->setHost(QHostAddress(server.host));
    connection->setPort(server.port);
    connection->setUsername(server.user);
    connection->setPassword(server.password);
    return true;
}

void useServerAt(const QString &host, quint16 port)
{
    Database::Connection *connection = Database::Connection::instance();
    connection->setHost(QHostAddress(host));
    connection->setPort(port);
}

// The random name lets several of these live at once, since addDatabase() with a name in use would
// replace the older connection. Qt ties the connection to the thread that made it.
DirectConnection::DirectConnection()
    : m_name(QStringLiteral("direct-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const TestFixtures::ServerInfo server = TestFixtures::mariadb();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    // As the program's connections talk: texts beyond the basic plane need utf8mb4.
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("SET NAMES utf8mb4")))
        m_error = names.lastError().text();
}

DirectConnection::~DirectConnection()
{
    // Passing false keeps the lookup from reopening a closed connection. The handle is a temporary
    // that is gone before removeDatabase(), which wants no handle still in use.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

bool DirectConnection::isOpen() const
{
    return QSqlDatabase::database(m_name, false).isOpen();
}

QString DirectConnection::lastError() const
{
    return m_error;
}

bool DirectConnection::exec(const QString &statement, const QList<QVariant> &values)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.prepare(statement)) {
        m_error = query.lastError().text();
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}

QVariant DirectConnection::value(const QString &statement, const QList<QVariant> &values)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.prepare(statement)) {
        m_error = query.lastError().text();
        return QVariant();
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    // A failure and an empty result both give an invalid variant; after an empty result
    // lastError() has no text to tell of. A NULL cell is a valid variant that is null.
    if (!query.exec() || !query.next()) {
        m_error = query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}

int DirectConnection::count(const QString &tableAndCondition, const QList<QVariant> &values)
{
    // The text is pasted after FROM, so it may carry a condition: "admin.user_groups WHERE
    // group_id=?" with {5} counts the rows of group 5. A failure gives -1, which no real count can
    // be.
    const QVariant n = value(QStringLiteral("SELECT COUNT(*) FROM ") + tableAndCondition, values);
    return n.isValid() ? n.toInt() : -1;
}

QList<QStringList> DirectConnection::rows(const QString &statement, const QList<QVariant> &values)
{
    QList<QStringList> rows;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.prepare(statement)) {
        m_error = query.lastError().text();
        return rows;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column) {
            const QVariant cell = query.value(column);
            row << (cell.isNull() ? QStringLiteral("NULL") : cell.toString());
        }
        rows << row;
    }
    return rows;
}

bool DirectConnection::kill(int connectionId)
{
    // KILL has no prepared form.
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.exec(QStringLiteral("KILL %1").arg(connectionId))) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}

bool DirectConnection::empty(const QStringList &tables)
{
    // Tables that refer to others should come first in the list. The loop ends at the first
    // failure and does not restore the tables emptied before it.
    for (const QString &table : tables) {
        if (!exec(QStringLiteral("DELETE FROM ") + table))
            return false;
    }
    return true;
}

QString DirectConnection::literal(const QVariant &value) const
{
    // The driver picks the quoting by the field's type, so the type is taken from the value: a
    // text comes back quoted and escaped, the number 7 as plain 7.
    QSqlField field(QString(), value.type());
    field.setValue(value);
    return QSqlDatabase::database(m_name, false).driver()->formatValue(field);
}

FailureInjector::FailureInjector(
    DirectConnection &direct, const QString &table, Event event, const QString &column, const QVariant &marked)
    : m_direct(direct)
{
    // Shared by all injectors, so that two alive together get different trigger names; the first
    // gets the ending 1.
    static QAtomicInt made;
    // A trigger has to lie in the schema of its table: "admin.user_groups" gives "admin".
    const QString schema = table.section(QLatin1Char('.'), 0, 0);
    m_name = QStringLiteral("%1.zuredi_refuse_%2").arg(schema).arg(made.fetchAndAddRelaxed(1) + 1);
    const char *when = event == Event::Insert ? "INSERT" : event == Event::Update ? "UPDATE" : "DELETE";
    // A DELETE trigger has no NEW row to look at, so the column is read from OLD.
    const QString row = event == Event::Delete ? QStringLiteral("OLD") : QStringLiteral("NEW");
    const QString signal = QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'");
    // The operator <=> also matches NULL with NULL, where = would give NULL and let the row pass.
    // For user_id marked 7 on insert the body tests NEW.user_id <=> 7.
    const QString body = column.isEmpty() ? signal
                                          : QStringLiteral("BEGIN IF %1.%2 <=> %3 THEN %4; END IF; END")
                                                .arg(row, column, m_direct.literal(marked), signal);
    // This form of arg() fills the four places in one pass, so a percent sign followed by a digit
    // inside the marked value stays as it is.
    m_valid = m_direct.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4")
                                .arg(m_name, QLatin1String(when), table, body));
    if (!m_valid)
        m_error = m_direct.lastError();
}

FailureInjector::~FailureInjector()
{
    if (m_valid)
        m_direct.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + m_name);
}

RecordingSleeper::RecordingSleeper()
{
    // The lambda holds this, so the destructor must replace it before the list and its mutex are
    // gone.
    Database::Connection::setSleeper([this](int milliseconds) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waits << milliseconds;
    });
}

RecordingSleeper::~RecordingSleeper()
{
    Database::Connection::setSleeper(Thread::Sleeper());
}

QList<int> RecordingSleeper::waits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waits;
}

void RecordingSleeper::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waits.clear();
}

ManualClock::ManualClock(const QDateTime &start)
    : m_now(start)
{
    Database::Connection::setClock([this] { return now(); });
}

ManualClock::~ManualClock()
{
    Database::Connection::setClock(Database::Connection::Clock());
}

void ManualClock::advance(qint64 seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = m_now.addSecs(seconds);
}

QDateTime ManualClock::now() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

StatementLog::StatementLog()
{
    // The capture member is built before this body runs and destroyed after the destructor's body,
    // so logging is on only while there is something to catch it.
    Database::Util::enableQueryLogging(true);
}

StatementLog::~StatementLog()
{
    Database::Util::enableQueryLogging(false);
}

QStringList StatementLog::statements() const
{
    QStringList result;
    for (const QString &text : m_capture.debugs()) {
        if (text.startsWith(QLatin1String("query:")))
            result.append(text);
    }
    return result;
}

int programConnectionId()
{
    // CONNECTION_ID() names the connection it runs on, so it must go through the program's helper.
    // The number is what DirectConnection::kill() takes.
    return querySingleInt(QStringLiteral("SELECT CONNECTION_ID()"), QStringLiteral("velmorant"));
}

} // namespace DatabaseTest
