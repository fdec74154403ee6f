#include "Projects.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/users/User.h"

namespace SQL::Projects {

int itemsInProject(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId))
        return -1;
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE( project_id=? )"),
        QStringLiteral("qorm_bins"), {projectId});
}

// What the sequence tables read of the projects.

int idFromValue(const QVariant &value)
{
    if (value.isNull())
        return -1;
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toInt();
    default:
        return -1;
    }
}

Qorm::OwnerData owner(int userId)
{
    if (!Database::Util::isValidDatabaseID(userId))
        return {};
    return Qorm::OwnerData(SQL::User::userName(userId), userId);
}

QList<int> projectIDsForSequence(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId))
        return {};
    return queryIntList(QStringLiteral("SELECT DISTINCT project_id FROM qorm_bins.link_project_items WHERE( "
                                       "sequence_id=? AND project_id IS NOT NULL )"),
        QStringLiteral("qorm_bins"), {sequenceId});
}

} // namespace SQL::Projects
