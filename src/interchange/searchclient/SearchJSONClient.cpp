#include "interchange/searchclient/SearchJSONClient.h"

#include "records/users/UserAndGroupData.h"

namespace Search {

JSONClient::JSONClient(const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::SearchService, Credentials(user, password))
{
}

JSONClient::JSONClient(const Qorm::UserData &user)
    : Qorm::JSONClient(Qorm::SearchService, Credentials(user.userName(), user.password()))
{
}

JSONClient::JSONClient(const Credentials &credentials)
    : Qorm::JSONClient(Qorm::SearchService, credentials)
{
}

JSONClient::JSONClient(const QHostAddress &address, const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::SearchService, address, Credentials(user, password))
{
}

JSONClient::JSONClient(const QHostAddress &address, const Credentials &credentials)
    : Qorm::JSONClient(Qorm::SearchService, address, credentials)
{
}

JSONClient::~JSONClient() = default;

} // namespace Search
