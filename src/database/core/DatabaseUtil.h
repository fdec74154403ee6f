#pragma once

#include "util/app/Version.h"
#include "util/thread/GuiThreadCheck.h"

#include <QColor>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>

// Every SQL statement of the program runs through these functions: the values are checked
// against the text, bound in order to its "?" placeholders and run with retry on the calling
// thread's connection. The connection name (a schema name by habit) is passed on and not
// used; the text names the schema of every table. Schema, table and column names in a text
// come only from the program's own constants; every value, ids included, is bound. Each function
// that runs a statement is a blocking call of the GUI-thread check (util/thread/GuiThreadCheck.h),
// named by the line that calls it.
namespace Database::Util {

// Logs every statement (the start-up's "debug-query"); secrets in the values are masked.
extern std::atomic<bool> g_logQueries;
// Runs an EXPLAIN before every SELECT; nothing in the program switches it on.
extern std::atomic<bool> g_explainQueries;

enum UpdateResult { UpdateFailed = 0, Updated = 1, Unchanged = 2 };

QSqlQuery executeQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    bool *ok = nullptr, Thread::CallSite site = {});
// As executeQuery, on a statement the connection keeps prepared for the next call of the same
// text: read gets the executed statement, whose result is let go when read returns (so read
// keeps no copy of it). True when the statement ran. The functions below run through it.
bool runQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    const std::function<void(QSqlQuery &)> &read, Thread::CallSite site = {});
// As executeQuery, without the EXPLAIN step.
QSqlQuery _executeQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    bool *ok = nullptr, Thread::CallSite site = {});
bool executeInsertQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    int *id = nullptr, Thread::CallSite site = {});
UpdateResult executeUpdateQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
UpdateResult executeReplaceQuery(const QString &query, const QString &connectionName,
    const QList<QVariant> &values = {}, int *id = nullptr, Thread::CallSite site = {});
bool executeDeleteQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
bool executeAlterQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// The columns of the single row; empty when there is none or the statement failed.
QList<QVariant> executeMultiColumnSelectQuery(const QString &query, const QString &connectionName, int columns,
    const QList<QVariant> &values = {}, Thread::CallSite site = {});
// Adds the first column of every row (NULL as -1) to the set, which is not cleared first.
bool executeMultiSelectQueryToSet(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    QSet<int> &set, Thread::CallSite site = {});
void explainQuery(const QString &query, const QString &connectionName, const QList<QVariant> &values, bool *ok);

void enableQueryLogging(bool enable);
// Warnings only: placeholder and bracket counts, -1 ids, date-times not in UTC.
void checkValues(const QString &query, const QList<QVariant> &values);
// The values as the logs show them. With query logging on: whole, texts with their secrets
// masked and byte arrays by their length; otherwise by type and size only ("QString(5 chars)").
QString valuesForLog(const QList<QVariant> &values);

QString toCommaSeparatedList(const QList<int> &ids);
QString toCommaSeparatedList(const QSet<int> &ids);
QList<int> fromCommaSeparatedList(const QString &text);
// Quoted and escaped texts for showing a list; never for a statement, whose values are bound.
QString toEscapedCommaSeparatedList(const QStringList &texts);
// "?,?,?" for 3: the placeholders of an IN list of bound values.
QString positionalBindingString(unsigned int count);
// The condition that a text column equals a value exactly, "%1=? AND CAST(%1 AS BINARY)=CAST(? AS
// BINARY)" with the column: the server's collations take "ada" and "ada " (and, where
// case-insensitive, "Ada") for one text; the bytes do not. The value is bound twice; the first
// comparison lets the server use the column's index.
QString exactlyEquals(const QString &column);

bool isValidDatabaseID(int id);
// Whether the table holds a row whose column equals the id.
bool isValidDatabaseID(
    const QString &schema, const QString &table, const QString &column, int id, Thread::CallSite site = {});
// A schema, table or column name that can go into a statement's text: letters, digits and "_".
bool isPlainName(const QString &name);

QString toString(const QVariant &value);
QString toUnicode(const QVariant &value);
QString validDatabaseString(const QString &text);

QDateTime toDatabaseDate(const QDateTime &dateTime);
QVariant dateToDatabaseValue(const QDateTime &dateTime);
// The same date and time labelled UTC: stored values are UTC already.
QDateTime fromDatabaseDate(const QDateTime &dateTime);

QColor colorFromDatabaseValue(const QVariant &value);
QVariant colorToDatabaseValue(const QColor &color);

void updateResultHelper(UpdateResult result, bool &failed, bool &updated);

// The declared length of a text column; -1 when there is none.
int getMaxChars(const QString &schema, const QString &table, const QString &column, Thread::CallSite site = {});

QVariant idOrNull(int id);
int dbIdFromVariant(const QVariant &value);

// Opens the calling thread's connection with the default login of the settings
// ("database/default-username", "database/default-password") and checks the schema's version.
bool connectToDatabase(
    const QHostAddress &address, const QString &schema, quint16 port, bool checkVersion, Thread::CallSite site = {});

QString mySQLVersionString(Thread::CallSite site = {});
Version mySQLVersion(Thread::CallSite site = {});
// The server's version text as a version: 5.7.31-log gives 5.7.31, 8.0 gives 8.0.0.
Version versionFromServerText(const QString &text);

// A statement as the GUI-thread check shows it: on one line, cut short.
QString statementForCheck(const QString &query);

// " LIMIT offset,count"; empty when both are -1.
QString makeLimitString(int offset, int count);

} // namespace Database::Util
