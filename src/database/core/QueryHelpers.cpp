#include "database/core/QueryHelpers.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Runs a statement expected to give at most one row and converts the first column of the
// first row; the empty result for failure or no row.
template<typename T, typename Convert>
T singleValue(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, T empty, Convert convert)
{
    bool ok = false;
    QSqlQuery result = Database::Util::executeQuery(query, connectionName, values, &ok);
    if (!ok)
        return empty;
    if (result.size() >= 2) {
        if (values.isEmpty())
            qCWarning(lcLibrary) << "Multiple results for what should have been a single result query:" << query;
        else
            qCWarning(lcLibrary).noquote()
                << "Multiple results for what should have been a single result query:" << ('"' + query + '"')
                << Database::Util::valuesForLog(values);
    }
    if (!result.next())
        return empty;
    return convert(result.value(0));
}

// Runs a statement and converts every row; empty on failure.
template<typename T, typename Convert>
QList<T> eachRow(const QString &query, const QString &connectionName, const QList<QVariant> &values, Convert convert)
{
    bool ok = false;
    QSqlQuery result = Database::Util::executeQuery(query, connectionName, values, &ok);
    QList<T> rows;
    if (!ok)
        return rows;
    const int available = result.record().count();
    while (result.next())
        rows.append(convert(result, available));
    return rows;
}

int idFromValue(const QVariant &value)
{
    return value.isNull() ? -1 : value.toInt();
}

} // namespace

QString querySingleString(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return singleValue<QString>(query, connectionName, values, QString(), &Database::Util::toString);
}

QByteArray querySingleByteArray(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return singleValue<QByteArray>(query, connectionName, values, QByteArray(),
        [](const QVariant &value) { return value.isNull() ? QByteArray() : value.toByteArray(); });
}

QDateTime querySingleDateTime(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return singleValue<QDateTime>(
        query, connectionName, values, QDateTime(), [](const QVariant &value) { return value.toDateTime(); });
}

QVariant querySingleVariant(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return singleValue<QVariant>(
        query, connectionName, values, QVariant(), [](const QVariant &value) { return value; });
}

int querySingleInt(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return singleValue<int>(query, connectionName, values, -1, &idFromValue);
}

QList<int> queryIntList(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return eachRow<int>(
        query, connectionName, values, [](const QSqlQuery &row, int) { return idFromValue(row.value(0)); });
}

QStringList queryStringList(const QString &query, const QString &connectionName, const QList<QVariant> &values)
{
    return eachRow<QString>(query, connectionName, values,
        [](const QSqlQuery &row, int) { return Database::Util::toString(row.value(0)); });
}

QList<QStringList> queryStringRows(
    const QString &query, const QString &connectionName, int columns, const QList<QVariant> &values)
{
    return eachRow<QStringList>(query, connectionName, values, [columns](const QSqlQuery &row, int available) {
        QStringList texts;
        for (int i = 0; i < columns; ++i)
            texts << (i < available ? Database::Util::toString(row.value(i)) : QString());
        return texts;
    });
}

QList<QList<QVariant>> queryRows(
    const QString &query, const QString &connectionName, int columns, const QList<QVariant> &values)
{
    return eachRow<QList<QVariant>>(query, connectionName, values, [columns](const QSqlQuery &row, int available) {
        QList<QVariant> cells;
        cells.reserve(qMax(columns, 0));
        for (int i = 0; i < columns; ++i)
            cells << (i < available ? row.value(i) : QVariant());
        return cells;
    });
}
