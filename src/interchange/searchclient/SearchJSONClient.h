#pragma once

#include "services/client/JSONClient.h"

namespace Qorm {
class UserData;
}

namespace Search {

// The REST client of the search service, authenticated as the given user.
class JSONClient : public Qorm::JSONClient
{
public:
    explicit JSONClient(const Qorm::UserData &user);
    ~JSONClient() override;
};

} // namespace Search
