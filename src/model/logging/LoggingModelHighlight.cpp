/*
 * Looks up a row by local entry id and has views repaint its first cells.
 */
#include "LoggingModel.h"
#include "LoggingModelPrivate.h"

namespace Logging {

void LoggingModel::updateDataForEntry(int id)
{
    if (id == -1)
        return;
    const int row = m_impl->rowOfEntry(id);
    if (row < 0)
        return;
    // The empty role list means any role may have changed.
    emit dataChanged(index(row, ColumnNumber), index(row, ColumnColor), {});
}

} // namespace Logging
