// Rows of the project folders as any client may have written them: the ids, the UUID text and
// the JSON data column as the folder lookups read them. A row of the wrong width gives the empty
// record; a read folder is never marked, its JSON data stores back as NULL exactly when it is
// none, and what it stores reads back to the same record.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/projects/Projects.h"

#include <cstdint>

namespace {

// The driver hands INT columns over as int.
QList<QVariant> asDriverRow(QList<QVariant> row)
{
    for (QVariant &cell : row) {
        if (cell.userType() == QMetaType::LongLong) {
            const qlonglong value = cell.toLongLong();
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                cell = QVariant(int(value));
        }
    }
    return row;
}

void checkRow(const QList<QVariant> &row, int projectId)
{
    const Qorm::FolderData folder = SQL::Projects::folderFromDbValues(row, projectId);
    const int width = projectId == -1 ? 7 : 6;
    if (row.size() != width) {
        check(folder.databaseFolderID() == -1 && !folder.jsonData().isValid() && folder.name().isEmpty());
        return;
    }
    check(!folder.isDirty());
    if (projectId != -1)
        check(folder.projectID() == projectId);
    const QVariant stored = SQL::Projects::getJSONDataForDatabase(folder);
    check(stored.isNull() == (!folder.jsonData().isValid() || folder.jsonData().isNull()));
    // Stored again and read back: the same data.
    QList<QVariant> again = row;
    again[width - 2] = stored;
    const Qorm::FolderData reread = SQL::Projects::folderFromDbValues(again, projectId);
    check(SQL::Projects::getJSONDataForDatabase(reread).toByteArray() == stored.toByteArray());
    check(reread.databaseFolderID() == folder.databaseFolderID() && reread.uuid() == folder.uuid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const QList<QVariant> &row : fuzzedRows(bytes)) {
        const QList<QVariant> driverRow = asDriverRow(row);
        checkRow(driverRow, -1);
        checkRow(driverRow, 12);
    }
    return 0;
}
