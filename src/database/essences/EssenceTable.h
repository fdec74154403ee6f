#pragma once

// The one pattern of the essence tables, shared by their .cpp files only: a field list with a
// column and two conversions per field, and create, load, update and delete built on them.

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace SQL::EssenceTable {

inline const QString connection = QStringLiteral("velmorant");

// One table: schema.table, its id column, its fields in column order and their conversions.
// lost tells a value that the record holds but the conversion could not give (a name that its
// lookup table could not store), so that the write fails instead of storing NULL.
template<typename Record, typename Field>
struct Table
{
    QString schema;
    QString table;
    QString idColumn;
    QList<Field> fields;
    QString (*columnName)(Field);
    QVariant (*toValue)(const Record &, Field);
    bool (*fromValue)(Record &, const QVariant &, Field);
    bool (*lost)(const Record &, Field, const QVariant &) = nullptr;

    QString qualified() const { return schema + QLatin1Char('.') + table; }

    QString columns(const QList<Field> &which, const QString &separator) const
    {
        QStringList names;
        for (const Field field : which)
            names << columnName(field);
        return names.join(separator);
    }

    // Fills a new record from one row of the columns in field order; false for a row of another
    // width. (Records are large: they are filled in place.)
    template<typename Row>
    bool fromRow(const Row &row, Record &record) const
    {
        if (row.size() != fields.size())
            return false;
        for (int i = 0; i < fields.size(); ++i)
            fromValue(record, row.at(i), fields.at(i));
        record.clearDirty();
        return true;
    }

    // The values of the fields; nothing when a value was lost.
    Maybe<QList<QVariant>> values(const Record &record, const QList<Field> &which) const
    {
        QList<QVariant> result;
        for (const Field field : which) {
            const QVariant value = toValue(record, field);
            if (lost && lost(record, field, value))
                return Maybe<QList<QVariant>>();
            result << value;
        }
        return Maybe<QList<QVariant>>(result);
    }

    bool insert(Record &record, const QLoggingCategory &category, const char *failure) const
    {
        const Maybe<QList<QVariant>> bound = values(record, fields);
        if (!bound) {
            qCWarning(category) << failure << "- a name could not be stored";
            return false;
        }
        int id = -1;
        const QString statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(qualified(), columns(fields, QStringLiteral(", ")),
                                          Database::Util::positionalBindingString(uint(fields.size())));
        if (!Database::Util::executeInsertQuery(statement, connection, bound.value(), &id)
            || !Database::Util::isValidDatabaseID(id)) {
            qCWarning(category) << failure;
            return false;
        }
        record.setEssenceID(id);
        return true;
    }

    Record load(int id, const QLoggingCategory &category, const char *refused, const char *failure) const
    {
        if (!Database::Util::isValidDatabaseID(id)) {
            qCWarning(category) << refused << id;
            return Record();
        }
        const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(columns(fields, QStringLiteral(",")), qualified(), idColumn);
        Record record;
        if (!fromRow(
                Database::Util::executeMultiColumnSelectQuery(statement, connection, fields.size(), {id}), record)) {
            qCWarning(category) << failure;
            return Record();
        }
        return record;
    }

    // The clip's rows in the order the statement's tail gives; rows of another width are passed
    // over with the warning.
    QList<Record> forClip(int clipId, const QString &order, const QLoggingCategory &category, const char *badRow) const
    {
        QList<Record> records;
        if (!Database::Util::isValidDatabaseID(clipId))
            return records;
        const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE clip_id = ?%3")
                                      .arg(columns(fields, QStringLiteral(",")), qualified(), order);
        const QList<QueryRow> rows = queryRows(statement, connection, fields.size(), {clipId});
        records.reserve(rows.size());
        for (const QueryRow &row : rows) {
            records.append(Record());
            if (!fromRow(row, records.last())) {
                qCWarning(category) << badRow;
                records.removeLast();
            }
        }
        return records;
    }

    QSet<int> fileIdsForClip(int clipId) const
    {
        if (!Database::Util::isValidDatabaseID(clipId))
            return QSet<int>();
        const QList<int> ids = queryIntList(
            QStringLiteral("SELECT file_id FROM %1 WHERE clip_id = ?").arg(qualified()), connection, {clipId});
        return QSet<int>(ids.cbegin(), ids.cend());
    }

    // The marked fields that have a column, in number order.
    Database::Util::UpdateResult update(Record &record, const QLoggingCategory &category, const char *failure) const
    {
        QList<int> marked = record.dirty().values();
        if (marked.isEmpty())
            return Database::Util::Unchanged;
        if (!Database::Util::isValidDatabaseID(record.essenceID())) {
            qCWarning(category) << failure << "- no essence id:" << record.essenceID();
            return Database::Util::UpdateFailed;
        }
        std::sort(marked.begin(), marked.end());
        QList<Field> written;
        QStringList assignments;
        for (const int number : qAsConst(marked)) {
            const Field field = Field(number);
            if (!fields.contains(field))
                continue;
            written << field;
            assignments << columnName(field) + QStringLiteral("=?");
        }
        if (written.isEmpty()) {
            record.clearDirty();
            return Database::Util::Unchanged;
        }
        Maybe<QList<QVariant>> bound = values(record, written);
        if (!bound) {
            qCWarning(category) << failure << "- a name could not be stored";
            return Database::Util::UpdateFailed;
        }
        QList<QVariant> boundValues = bound.value();
        boundValues << record.essenceID();
        const QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE ( %3=? )")
                                      .arg(qualified(), assignments.join(QStringLiteral(", ")), idColumn);
        const Database::Util::UpdateResult result
            = Database::Util::executeUpdateQuery(statement, connection, boundValues);
        // Nothing changed may also mean that the row is gone: then nothing was written.
        if (result == Database::Util::Unchanged
            && !Database::Util::isValidDatabaseID(schema, table, idColumn, record.essenceID())) {
            qCWarning(category) << failure << "- no row for essence id:" << record.essenceID();
            return Database::Util::UpdateFailed;
        }
        if (result == Database::Util::UpdateFailed) {
            qCWarning(category) << failure;
            return result;
        }
        record.clearDirty();
        return result;
    }

    bool remove(int id, const QLoggingCategory &category, const char *failure) const
    {
        if (!Database::Util::isValidDatabaseID(id)) {
            qCWarning(category) << failure << "- no essence id:" << id;
            return false;
        }
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM %1 WHERE( %2=? )").arg(qualified(), idColumn), connection, {id})) {
            qCWarning(category) << failure;
            return false;
        }
        return true;
    }
};

// NULL as a bound value.
inline QVariant nullValue()
{
    return QVariant(QVariant::Int);
}

// The integer a column holds; nothing for NULL or a value that is no number.
inline Maybe<int> intValue(const QVariant &value)
{
    if (value.isNull())
        return Maybe<int>();
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? Maybe<int>(number) : Maybe<int>();
}

} // namespace SQL::EssenceTable
