#include "interchange/searchclient/SearchJSONClient.h"

#include "records/users/UserAndGroupData.h"

namespace Search {

JSONClient::JSONClient(const Qorm::UserData &user)
    : Qorm::JSONClient(Qorm::SearchService, user.credentials())
{
}

JSONClient::~JSONClient() = default;

} // namespace Search
