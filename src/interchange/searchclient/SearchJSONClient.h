#pragma once

#include "services/client/JSONClient.h"

#include <QHostAddress>
#include <QString>

namespace Qorm {
class UserData;
}

namespace Search {

// The REST client of the search service. So far it is made to read the service's settings
// through the client base; the search requests come with the search thread.
class JSONClient : public Qorm::JSONClient
{
public:
    JSONClient(const QString &user, const QString &password);
    explicit JSONClient(const Qorm::UserData &user);
    explicit JSONClient(const Credentials &credentials);
    JSONClient(const QHostAddress &address, const QString &user, const QString &password);
    JSONClient(const QHostAddress &address, const Credentials &credentials);
    ~JSONClient() override;
};

} // namespace Search
