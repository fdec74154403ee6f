#pragma once

#include "ingest/devicecontrol/DeviceRecords.h"
#include "services/client/JSONClient.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantList>

namespace DeviceControl {

// The REST client of the device-control service, which drives the video routers in front of
// ingest inputs. Every request blocks the calling thread and leaves its failure in the thread's
// last REST error; a reply of the wrong JSON type (no object for one record, no list for a
// list) gives the failure result and "Invalid reply".
class JSONClient : public Qorm::JSONClient
{
public:
    // Found through the service monitor.
    JSONClient(const QString &userName, const QString &password);
    explicit JSONClient(const Credentials &credentials);
    // At a fixed host, on the setting "devicecontrol-rest-port" (12284).
    JSONClient(const QHostAddress &host, const QString &userName, const QString &password);
    JSONClient(const QHostAddress &host, const Credentials &credentials);
    ~JSONClient() override;

    QList<Device> getDevices();
    Device getDevice(const QUuid &device);
    QList<DeviceInput> getRouterInputs(const QUuid &router);
    DeviceInput getRouterInput(const QUuid &router, const int &input);
    QList<DeviceLevel> getRouterLevels(const QUuid &router);
    // The crosspoints that feed the output.
    QList<DeviceCrosspoint> getRouterOutput(const QUuid &router, const int &output);
    // An empty list is refused without a request. A null start time switches at once.
    bool setRouterCrosspoints(const QUuid &router, const QList<DeviceCrosspoint> &crosspoints, QDateTime startTime);

    // The body of setRouterCrosspoints.
    static QByteArray crosspointsBody(const QList<DeviceCrosspoint> &crosspoints, const QDateTime &startTime);
    // The reply readers, shared with the fuzz targets: false when the body is no JSON list, or
    // no JSON object. Every element of a list gives a record, read as the records read.
    static bool listFromReply(const QByteArray &body, QVariantList &elements);
    static bool recordFromReply(const QByteArray &body, QVariant &record);
    template<class Record>
    static QList<Record> recordsFromList(const QVariantList &elements)
    {
        QList<Record> records;
        for (const QVariant &element : elements) {
            Record record;
            if (!record.fromJSON(element))
                continue;
            record.clearDirty();
            records.append(record);
        }
        return records;
    }

private:
    void useFixedPort();
};

} // namespace DeviceControl
