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
T singleValue(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    const Thread::CallSite &site, T empty, Convert convert)
{
    T value = empty;
    Database::Util::runQuery(
        query, connectionName, values,
        [&](QSqlQuery &result) {
            if (result.size() >= 2) {
                if (values.isEmpty())
                    qCWarning(lcLibrary) << "Multiple results for what should have been a single result query:"
                                         << query;
                else
                    qCWarning(lcLibrary).noquote()
                        << "Multiple results for what should have been a single result query:" << ('"' + query + '"')
                        << Database::Util::valuesForLog(values);
            }
            if (result.next())
                value = convert(result.value(0));
        },
        site);
    return value;
}

// Runs a statement and converts every row into the container; empty on failure.
template<typename Rows, typename Convert>
Rows eachRowInto(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    const Thread::CallSite &site, Convert convert)
{
    Rows rows;
    Database::Util::runQuery(
        query, connectionName, values,
        [&](QSqlQuery &result) {
            const int available = result.record().count();
            // The whole result is on the client: its size is known.
            if (result.size() > 0)
                rows.reserve(result.size());
            while (result.next())
                rows.append(convert(result, available));
        },
        site);
    return rows;
}

template<typename T, typename Convert>
QList<T> eachRow(const QString &query, const QString &connectionName, const QList<QVariant> &values,
    const Thread::CallSite &site, Convert convert)
{
    return eachRowInto<QList<T>>(query, connectionName, values, site, convert);
}

int idFromValue(const QVariant &value)
{
    return value.isNull() ? -1 : value.toInt();
}

} // namespace

QString querySingleString(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return singleValue<QString>(query, connectionName, values, site, QString(), &Database::Util::toString);
}

QByteArray querySingleByteArray(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return singleValue<QByteArray>(query, connectionName, values, site, QByteArray(),
        [](const QVariant &value) { return value.isNull() ? QByteArray() : value.toByteArray(); });
}

QDateTime querySingleDateTime(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return singleValue<QDateTime>(
        query, connectionName, values, site, QDateTime(), [](const QVariant &value) { return value.toDateTime(); });
}

QVariant querySingleVariant(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return singleValue<QVariant>(
        query, connectionName, values, site, QVariant(), [](const QVariant &value) { return value; });
}

int querySingleInt(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return singleValue<int>(query, connectionName, values, site, -1, &idFromValue);
}

QList<int> queryIntList(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return eachRow<int>(
        query, connectionName, values, site, [](const QSqlQuery &row, int) { return idFromValue(row.value(0)); });
}

QString stringFromQueryValue(const QVariant &value)
{
    return Database::Util::toString(value);
}

QStringList queryStringList(
    const QString &query, const QString &connectionName, const QList<QVariant> &values, Thread::CallSite site)
{
    return eachRow<QString>(query, connectionName, values, site,
        [](const QSqlQuery &row, int) { return stringFromQueryValue(row.value(0)); });
}

QList<QStringList> queryStringRows(const QString &query, const QString &connectionName, int columns,
    const QList<QVariant> &values, Thread::CallSite site)
{
    return eachRow<QStringList>(query, connectionName, values, site, [columns](const QSqlQuery &row, int available) {
        QStringList texts;
        for (int i = 0; i < columns; ++i)
            texts << (i < available ? Database::Util::toString(row.value(i)) : QString());
        return texts;
    });
}

QList<QueryRow> queryRows(const QString &query, const QString &connectionName, int columns,
    const QList<QVariant> &values, Thread::CallSite site)
{
    return eachRowInto<QList<QueryRow>>(
        query, connectionName, values, site, [columns](const QSqlQuery &row, int available) {
            QueryRow cells(qMax(columns, 0));
            for (int i = 0; i < columns && i < available; ++i)
                cells[i] = row.value(i);
            return cells;
        });
}
