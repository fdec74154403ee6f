#include "CustomMetaDataFieldValues.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/core/Helpers.h"

#include <QSet>

#include <algorithm>

namespace SQL::CustomMetaDataFieldValues {

namespace {

const QString gConnection = QStringLiteral("qorm_custom");

} // namespace

QList<Qorm::CustomMetaDataFieldValuesDataValue> getGroupValues(int groupId)
{
    const QList<QueryRow> rows = queryRows(
        QStringLiteral(
            "SELECT group_value_id, value, thumbnail FROM qorm_custom.custom_group_values WHERE ( group_id = ? )"),
        gConnection, 3, {groupId});
    return groupValuesFromRows(rows, groupId);
}

QList<Qorm::CustomMetaDataFieldValuesDataValue> groupValuesFromRows(const QList<QueryRow> &rows, int groupId)
{
    QList<Qorm::CustomMetaDataFieldValuesDataValue> values;
    QSet<QString> seen;
    for (const QueryRow &row : rows) {
        const QString text = Database::Util::toString(row.value(1)).trimmed();
        if (seen.contains(text)) {
            qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::getGroupValues: name" << text
                                 << "is already in group" << groupId;
            continue;
        }
        seen.insert(text);
        values.append(Qorm::CustomMetaDataFieldValuesDataValue(
            row.value(0).toInt(), text, Database::Util::toString(row.value(2))));
    }
    return values;
}

bool sortGroupValues(int groupId)
{
    QList<Qorm::CustomMetaDataFieldValuesDataValue> values = getGroupValues(groupId);
    std::sort(values.begin(), values.end(),
        [](const Qorm::CustomMetaDataFieldValuesDataValue &first,
            const Qorm::CustomMetaDataFieldValuesDataValue &second) {
            return ::localeAwareCompare(first.value(), second.value());
        });

    // The delete and the insert stand or fall together, so a failure keeps the group's values.
    Database::Transaction transaction(gConnection);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_custom.custom_group_values WHERE( group_id=? )"), gConnection,
            {groupId})) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::sortGroupValues: failed to remove values for"
                             << groupId;
        return false;
    }
    if (!values.isEmpty()) {
        QStringList rows;
        QList<QVariant> bound;
        for (const Qorm::CustomMetaDataFieldValuesDataValue &value : qAsConst(values)) {
            rows.append(QStringLiteral("( ?, ?, ? )"));
            bound << groupId << value.value().trimmed() << value.thumbnailID();
        }
        if (!Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO qorm_custom.custom_group_values ( group_id, value, thumbnail ) VALUES %1")
                    .arg(rows.join(QStringLiteral(", "))),
                gConnection, bound)) {
            qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::sortGroupValues: failed to set values";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::sortGroupValues: failed to set values";
        return false;
    }
    return true;
}

} // namespace SQL::CustomMetaDataFieldValues
