#pragma once

#include "services/client/JSONClient.h"

#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

// A request to scan one asset's files into a media space.
class AssetScanData
{
public:
    QVariant toJSON() const;

    QString mediaSpace;
    QString user;
    QString password;
    QStringList files;
    bool createProxy = true;
    bool createEditingProxy = false;
    bool fullScan = false;
    bool updatePmr = false;
    // The supplied metadata's map.
    QVariantMap metadata;
    QUuid scanID;
    QDateTime uploadTime;
};

namespace Scan {

enum ScanSpeed : int { Quick = 0, Normal = 1, Full = 2 };

// The REST client of the scan service: a scan of one asset, of a whole media space, and the stop
// of a space's scan. Every request blocks the calling thread (never the GUI thread); a failure
// leaves its story in the thread's last error.
class JSONClient : public Qorm::JSONClient
{
public:
    explicit JSONClient(const Credentials &credentials);
    JSONClient(const QHostAddress &address, const QString &user, const QString &password);
    ~JSONClient() override;

    // POST "/asset"; the scan id of the reply, null when it has none.
    QUuid singleAssetScan(const AssetScanData &data);
    // POST "/mediaspace" for the one named space; the scan job's UUID, null on failure.
    QUuid scanMediaSpace(const QString &name, Scan::ScanSpeed speed, bool createProxies, bool createEditingProxies,
        bool alwaysCreate, const QString &startPath, bool recursive);
    // POST "/mediaspace/stop"; whether the call succeeded.
    bool stopScanMediaSpace(const QString &name, const QUuid &scanID);
};

} // namespace Scan
