#include "AafLinks.h"

#include "database/core/QueryHelpers.h"

namespace Aaf::SQL {

QString getAafDataResourceID(int fileId)
{
    return querySingleString(QStringLiteral("SELECT aaf FROM velmorant.link_files_aaf WHERE( file_id=? )"),
        QStringLiteral("velmorant"), {fileId});
}

} // namespace Aaf::SQL
