#include "services/metadata/QormAPI.h"
#include "LibraryLogging.h"
#include "services/metadata/JSONClient.h"

#include <atomic>

namespace {

std::atomic<Metadata::JSONClient *> clientForTesting {nullptr};

} // namespace

Metadata::JSONClient *QormAPI::client_()
{
    if (Metadata::JSONClient *replacement = clientForTesting.load())
        return replacement;
    static Metadata::JSONClient theClient;
    return &theClient;
}

void QormAPI::setClientForTesting(Metadata::JSONClient *client)
{
    clientForTesting.store(client);
}

Metadata::JSONClient *QormAPI::client()
{
    Metadata::JSONClient *shared = client_();
    if (shared->user().isEmpty())
        qCWarning(lcLibrary) << "QormAPI::client() - attempt to use client before setting username and password";
    return shared;
}

void QormAPI::setUser(const QString &user, const QString &password)
{
    client_()->setUser(user, password);
}

void QormAPI::setTimeout(int seconds)
{
    qCDebug(lcLibrary) << "QormAPI::setTimeout" << seconds << "seconds";
    client_()->setTimeout(seconds);
}

int QormAPI::timeout()
{
    return client_()->timeout();
}

void QormAPI::enableLogging(bool enabled)
{
    client_()->enabledLogging(enabled);
}

bool QormAPI::checkConnection()
{
    return client_()->checkConnection(0);
}

void QormAPI::enableChecks()
{
    client_()->enableChecks(true);
}

void QormAPI::disabledChecks()
{
    client_()->enableChecks(false);
}
