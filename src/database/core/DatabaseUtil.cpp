#include "database/core/DatabaseUtil.h"
#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/SchemaVersion.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <limits>

namespace Database::Util {

std::atomic<bool> g_logQueries {false};
std::atomic<bool> g_explainQueries {false};

namespace {

const Settings::Key &defaultUsernameKey()
{
    static const Settings::Key key("database/default-username", Settings::Key::Reset);
    return key;
}

const Settings::Key &defaultPasswordKey()
{
    static const Settings::Key key("database/default-password", Settings::Key::Reset);
    return key;
}

const int longQueryLength = 1025;

// A value by its type and size: what a warning shows while query logging is off, since a value
// may be a password, a token or a user's text.
QString valueShapeForLog(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.userType()) {
    case QMetaType::QString:
        return QStringLiteral("QString(%1 chars)").arg(value.toString().size());
    case QMetaType::QByteArray:
        return QStringLiteral("QByteArray(%1 bytes)").arg(value.toByteArray().size());
    default:
        return QString::fromLatin1(value.typeName());
    }
}

// A value whole, as query logging shows it: JSON texts with their secrets masked, byte arrays
// by their length only.
QString valueForLog(const QVariant &value)
{
    if (value.userType() == QMetaType::QByteArray)
        return QStringLiteral("QByteArray(%1 bytes)").arg(value.toByteArray().size());
    QVariant shown = value;
    if (value.userType() == QMetaType::QString)
        shown = QString::fromUtf8(JSON::maskSecrets(value.toString().toUtf8()));
    QString out;
    QDebug(&out).nospace() << shown;
    return out;
}

} // namespace

QString valuesForLog(const QList<QVariant> &values)
{
    QStringList parts;
    const bool whole = g_logQueries;
    for (const QVariant &value : values)
        parts << (whole ? valueForLog(value) : valueShapeForLog(value));
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void enableQueryLogging(bool enable)
{
    g_logQueries = enable;
}

void checkValues(const QString &query, const QList<QVariant> &values)
{
    if (g_logQueries) {
        if (query.size() < longQueryLength)
            qCDebug(lcLibrary).noquote() << "query:" << ('"' + query + '"') << valuesForLog(values);
        else
            qCDebug(lcLibrary).noquote().nospace()
                << "query: \"" << query.left(64) << "..." << query.right(24) << "\" length: " << query.size();
    }

    // One look at each character: the statement runs right after.
    int placeholders = 0;
    int brackets = 0;
    for (const QChar c : query) {
        if (c == QLatin1Char('?'))
            ++placeholders;
        else if (c == QLatin1Char('('))
            ++brackets;
        else if (c == QLatin1Char(')'))
            --brackets;
    }
    if (placeholders != values.size())
        qCWarning(lcLibrary).noquote() << "DatabaseUtil: placeholder mismatch in:\n" + query + "\n"
                                       << "have" << placeholders << "and" << values.size() << "values";
    if (brackets != 0)
        qCWarning(lcLibrary).noquote() << "DatabaseUtil: bracket mismatch in:\n" + query;

    bool invalidIndex = query.contains(QLatin1String("'-1'"));
    bool notUtc = false;
    static const QVariant minusOne(-1);
    for (const QVariant &value : values) {
        if (value == minusOne)
            invalidIndex = true;
        if (value.userType() == QMetaType::QDateTime) {
            const QDateTime dateTime = value.toDateTime();
            if (!dateTime.isNull() && dateTime.timeSpec() != Qt::UTC)
                notUtc = true;
        }
    }
    if (invalidIndex)
        qCWarning(lcLibrary).noquote() << "DatabaseUtil: invalid index in values:\n" + query << valuesForLog(values);
    if (notUtc)
        qCWarning(lcLibrary).noquote() << "DatabaseUtil: QDateTime was not in UTC:\n" + query << valuesForLog(values);
}

void explainQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values, bool *)
{
    if (!g_explainQueries || !query.startsWith(QLatin1String("SELECT")))
        return;
    qCDebug(lcLibrary) << "EXPLAIN:";
    const QString explain = QStringLiteral("EXPLAIN ") + query;
    checkValues(explain, values);
    QSqlQuery result = Connection::instance(connectionName)->execQueryWithRetry(explain, connectionName, values);
    qCDebug(lcLibrary) << "query:" << (result.isActive() ? "true" : "false") << result.size();
    while (result.next())
        qCDebug(lcLibrary) << "value:" << result.value(0);
}

QSqlQuery _executeQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, bool *ok, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    checkValues(query, values);
    QSqlQuery result = Connection::instance(connectionName)->execQueryWithRetry(query, connectionName, values);
    if (ok)
        *ok = !result.lastError().isValid();
    return result;
}

QSqlQuery executeQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, bool *ok, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    explainQuery(query, connectionName, values, ok);
    return _executeQuery(query, connectionName, values, ok);
}

bool runQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    const std::function<void(QSqlQuery &)> &read, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    explainQuery(query, connectionName, values, nullptr);
    checkValues(query, values);
    return !Connection::instance(connectionName)->runWithRetry(query, values, read).isValid();
}

bool executeInsertQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, int *id, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    return runQuery(query, connectionName, values, [id](QSqlQuery &result) {
        if (id)
            *id = result.lastInsertId().toInt();
    });
}

namespace {

UpdateResult affectedRowsResult(const QSqlQuery &result)
{
    return result.numRowsAffected() > 0 ? Updated : Unchanged;
}

} // namespace

UpdateResult executeUpdateQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    UpdateResult updated = UpdateFailed;
    runQuery(query, connectionName, values, [&updated](QSqlQuery &result) { updated = affectedRowsResult(result); });
    return updated;
}

UpdateResult executeReplaceQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, int *id, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    UpdateResult replaced = UpdateFailed;
    runQuery(query, connectionName, values, [&replaced, id](QSqlQuery &result) {
        if (id)
            *id = result.lastInsertId().toInt();
        replaced = affectedRowsResult(result);
    });
    return replaced;
}

bool executeDeleteQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    return runQuery(query, connectionName, values, [](QSqlQuery &) {});
}

bool executeAlterQuery(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    return executeDeleteQuery(query, connectionName, values);
}

QList<QVariant> executeMultiColumnSelectQuery(const QString &query, const QString &connectionName, int columns,
    const QList<QVariant> &values, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    const QList<QueryRow> rows = queryRows(query, connectionName, columns, values);
    if (rows.size() >= 2)
        qCWarning(lcLibrary) << "executeMultiColumnSelectQuery: returned more than 1 row of results" << query;
    return rows.value(0).toList();
}

bool executeMultiSelectQueryToSet(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    QSet<int> &set, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL", site, [&query] { return statementForCheck(query); });
    return runQuery(query, connectionName, values, [&set](QSqlQuery &result) {
        while (result.next())
            set.insert(dbIdFromVariant(result.value(0)));
    });
}

QString toCommaSeparatedList(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

QString toCommaSeparatedList(const QSet<int> &ids)
{
    return toCommaSeparatedList(ids.values());
}

QList<int> fromCommaSeparatedList(const QString &text)
{
    QList<int> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QString toEscapedCommaSeparatedList(const QStringList &texts)
{
    QStringList quoted;
    for (QString text : texts) {
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        quoted << QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(','));
}

QString positionalBindingString(unsigned int count)
{
    if (count == 0)
        return QString();
    QString text = QStringLiteral("?");
    text.reserve(int(count) * 2 - 1);
    for (unsigned int i = 1; i < count; ++i)
        text += QLatin1String(",?");
    return text;
}

QString exactlyEquals(const QString &column)
{
    return QStringLiteral("%1=? AND CAST(%1 AS BINARY)=CAST(? AS BINARY)").arg(column);
}

bool isValidDatabaseID(int id)
{
    return id > 0;
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

bool isValidDatabaseID(
    const QString &schema, const QString &table, const QString &column, int id, Thread::CallSite site)
{
    if (!isValidDatabaseID(id))
        return false;
    if (!isPlainName(schema) || !isPlainName(table) || !isPlainName(column)) {
        qCWarning(lcLibrary) << "Database::Util::isValidDatabaseID: not a plain name:" << schema << table << column;
        return false;
    }
    const QString query = QStringLiteral("SELECT %3 FROM %1.%2 WHERE %3=? LIMIT 1").arg(schema, table, column);
    return querySingleInt(query, schema, {id}, site) == id;
}

QString toString(const QVariant &value)
{
    if (value.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            return QString();
        const int zero = bytes.indexOf('\0');
        return QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
    }
    return value.toString();
}

QString toUnicode(const QVariant &value)
{
    return toString(value);
}

QString validDatabaseString(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QDateTime toDatabaseDate(const QDateTime &dateTime)
{
    return dateTime.toUTC();
}

QVariant dateToDatabaseValue(const QDateTime &dateTime)
{
    if (dateTime.isNull())
        return QVariant(QVariant::DateTime);
    return dateTime.toUTC();
}

QDateTime fromDatabaseDate(const QDateTime &dateTime)
{
    QDateTime relabelled = dateTime;
    relabelled.setTimeSpec(Qt::UTC);
    return relabelled;
}

QColor colorFromDatabaseValue(const QVariant &value)
{
    if (value.isNull())
        return QColor();
    return QColor(QRgb(value.toUInt()));
}

QVariant colorToDatabaseValue(const QColor &color)
{
    if (!color.isValid())
        return QVariant(QVariant::UInt);
    return uint(color.rgb());
}

void updateResultHelper(UpdateResult result, bool &failed, bool &updated)
{
    if (result == UpdateFailed)
        failed = true;
    else if (result == Updated)
        updated = true;
}

int getMaxChars(const QString &schema, const QString &table, const QString &column, Thread::CallSite site)
{
    return querySingleInt(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE "
                                         "table_schema=? AND table_name=? AND column_name=?"),
        QStringLiteral("velmorant"), {schema, table, column}, site);
}

QVariant idOrNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant(QVariant::Int);
}

int dbIdFromVariant(const QVariant &value)
{
    return value.isNull() ? -1 : value.toInt();
}

bool connectToDatabase(
    const QHostAddress &address, const QString &schema, quint16 port, bool checkVersion, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("SQL connect", site, [&address] { return address.toString(); });
    Connection *connection = Connection::instance(schema);
    connection->setHost(address);
    connection->setPort(port);
    Settings *settings = Settings::instance();
    connection->setUsername(settings->value(defaultUsernameKey()).toString());
    connection->setPassword(settings->value(defaultPasswordKey()).toString());
    if (!connection->openIfNecessary()) {
        const QString error = connection->lastError().isEmpty()
            ? QString()
            : QStringLiteral("%1: %2").arg(schema, connection->lastError());
        qCWarning(lcLibrary) << "Database connection failed:" << error;
        return false;
    }
    if (checkVersion) {
        const CheckResult result = checkSchemaVersion(schema);
        if (!result.isOK()) {
            qCWarning(lcLibrary) << "Database connection failed:" << result.message;
            return false;
        }
    }
    return true;
}

QString mySQLVersionString(Thread::CallSite site)
{
    return querySingleString(QStringLiteral("SELECT version()"), QStringLiteral("velmorant"), {}, site);
}

Version versionFromServerText(const QString &text)
{
    if (text.isEmpty())
        return Version();
    QString dotted = text;
    dotted.replace(QLatin1Char('-'), QLatin1Char('.'));
    QStringList parts = dotted.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    return Version(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
}

Version mySQLVersion(Thread::CallSite site)
{
    return versionFromServerText(mySQLVersionString(site));
}

QString statementForCheck(const QString &query)
{
    const int shown = 120;
    const QString line = query.simplified();
    return line.size() > shown ? line.left(shown) + QStringLiteral("...") : line;
}

QString makeLimitString(int offset, int count)
{
    if (offset == -1 && count == -1)
        return QString();
    return QStringLiteral(" LIMIT %1,%2")
        .arg(offset == -1 ? 0 : offset)
        .arg(count == -1 ? std::numeric_limits<int>::max() : count);
}

} // namespace Database::Util
