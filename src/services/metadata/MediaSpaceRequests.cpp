#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"

namespace Metadata {

namespace {

QByteArray userNamesBody(const QStringList &users)
{
    QVariantList names;
    for (const QString &user : users)
        names.append(user);
    return JSON::VariantToJSON(names);
}

} // namespace

bool JSONClient::deleteMediaSpace(int id, bool fromDatabase)
{
    Util::JSONClientLastError scope(this);
    QString path = QStringLiteral("/mediaspaces/%1").arg(id);
    if (fromDatabase)
        path += QStringLiteral("?from_database=true");
    return Requests::remove(*this, scope, QString(), path);
}

QStringList JSONClient::getMediaSpaceUsers(int id)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("/mediaspaces/%1/users").arg(id), scope, reply))
        return {};
    return Requests::textsFromReply(reply);
}

bool JSONClient::linkUsersToMediaSpace(int id, const QStringList &users)
{
    Util::JSONClientLastError scope(this);
    return doPut(QStringLiteral("/mediaspaces/%1/users/add").arg(id), scope, userNamesBody(users));
}

bool JSONClient::unlinkUsersFromMediaSpace(int id, const QStringList &users)
{
    Util::JSONClientLastError scope(this);
    return doPut(QStringLiteral("/mediaspaces/%1/users/remove").arg(id), scope, userNamesBody(users));
}

} // namespace Metadata
