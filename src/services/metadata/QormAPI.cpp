#include "services/metadata/QormAPI.h"
#include "LibraryLogging.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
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

Qorm::ClipData QormAPI::getClip(int id)
{
    return client()->getClip(id);
}

Qorm::ImageEssenceData QormAPI::getImage(int id)
{
    return client()->getImage(id);
}

Qorm::FileLocationData QormAPI::getFile(int id)
{
    return client()->getFile(id);
}

bool QormAPI::updateAssetData(Qorm::AssetData &asset)
{
    return client()->updateAssetData(asset);
}

bool QormAPI::updateClipMetaData(Qorm::ClipMetaData &metaData)
{
    return client()->updateClipMetaData(metaData);
}

bool QormAPI::updateCaptureData(Qorm::CaptureData &capture)
{
    return client()->updateCaptureData(capture);
}
