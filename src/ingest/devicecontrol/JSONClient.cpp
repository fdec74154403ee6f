/*
 * Turns each device-control call into one REST request and its JSON reply into records. The
 * getters build a path and hand it to readOne or readList, which do the GET, check the JSON type
 * of the reply and let the records read themselves. Failures come back as a default record or an
 * empty list, so a caller needs the last REST error to tell a failed request from a router with
 * nothing to list. The one writing call sends its crosspoints as a JSON body with PUT.
 */
#include "ingest/devicecontrol/JSONClient.h"

#include "LibraryLogging.h"

#include "util/json/JSON.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QVariantMap>

namespace DeviceControl {

namespace {

const quint16 deviceControlPort = 12284;
const char invalidReply[] = "Invalid reply";

// The format needs one %1 for the id. Input and output numbers are appended by the callers
// afterwards.
QString routerPath(const char *format, const QUuid &router)
{
    return QString::fromLatin1(format).arg(uuidToStrippedString(router));
}

template<class Record>
Record readOne(Util::JSONClient &client, const QString &path)
{
    // The same scope is given to doGet and used below, so a transport failure and a reply that
    // arrived but cannot be used are reported in one place.
    Util::JSONClientLastError scope(&client);
    Record record;
    QByteArray reply;
    // The record is still default here: a device has a null id and an input has id -1, so
    // isValid() is false for both.
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return record;
    QVariant value;
    // The records take any value, so a list or no JSON at all would pass for an empty record.
    if (!JSONClient::recordFromReply(reply, value)) {
        scope.set(QString::fromLatin1(invalidReply));
        return record;
    }
    if (record.fromJSON(value))
        record.clearDirty();
    else
        scope.set(QString::fromLatin1(invalidReply));
    return record;
}

template<class Record>
QList<Record> readList(Util::JSONClient &client, const QString &path)
{
    Util::JSONClientLastError scope(&client);
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return {};
    QVariantList elements;
    if (!JSONClient::listFromReply(reply, elements)) {
        scope.set(QString::fromLatin1(invalidReply));
        return {};
    }
    return JSONClient::recordsFromList<Record>(elements);
}

} // namespace

JSONClient::JSONClient(const QString &userName, const QString &password)
    : Qorm::JSONClient(Qorm::DeviceControlService, Credentials(userName, password))
{
}

JSONClient::JSONClient(const Credentials &credentials)
    : Qorm::JSONClient(Qorm::DeviceControlService, credentials)
{
}

JSONClient::JSONClient(const QHostAddress &host, const QString &userName, const QString &password)
    : Qorm::JSONClient(Qorm::DeviceControlService, host, Credentials(userName, password))
{
    // Must follow the base constructor, as it overwrites the port held in the base's members.
    useFixedPort();
}

JSONClient::JSONClient(const QHostAddress &host, const Credentials &credentials)
    : Qorm::JSONClient(Qorm::DeviceControlService, host, credentials)
{
    useFixedPort();
}

JSONClient::~JSONClient() = default;

void JSONClient::useFixedPort()
{
    // Only a fixed host is reached directly; the monitor's and the gateway's ports stay the base's.
    bool ok = false;
    // The default covers a missing setting, and the check below covers a bad one: "abc" fails the
    // conversion, and 0 and 70000 are outside 1 to 65535, so each of them gives 12284.
    const int value
        = Settings::instance()->value(Settings::Key("devicecontrol-rest-port"), deviceControlPort).toInt(&ok);
    m_port = ok && value > 0 && value <= 0xffff ? value : deviceControlPort;
    m_portSet = true;
}

QList<Device> JSONClient::getDevices()
{
    return readList<Device>(*this, QStringLiteral("/devices"));
}

Device JSONClient::getDevice(const QUuid &device)
{
    return readOne<Device>(*this, routerPath("/device/%1", device));
}

QList<DeviceInput> JSONClient::getRouterInputs(const QUuid &router)
{
    return readList<DeviceInput>(*this, routerPath("/device/router/%1/inputs", router));
}

DeviceInput JSONClient::getRouterInput(const QUuid &router, const int &input)
{
    // Input 5 gives a path ending in "/input/5". The number is not checked against the router's
    // input count.
    return readOne<DeviceInput>(*this, routerPath("/device/router/%1/input/", router) + QString::number(input));
}

QList<DeviceLevel> JSONClient::getRouterLevels(const QUuid &router)
{
    return readList<DeviceLevel>(*this, routerPath("/device/router/%1/levels", router));
}

QList<DeviceCrosspoint> JSONClient::getRouterOutput(const QUuid &router, const int &output)
{
    return readList<DeviceCrosspoint>(*this, routerPath("/device/router/%1/output/", router) + QString::number(output));
}

bool JSONClient::setRouterCrosspoints(
    const QUuid &router, const QList<DeviceCrosspoint> &crosspoints, QDateTime startTime)
{
    Util::JSONClientLastError scope(this);
    if (crosspoints.isEmpty()) {
        qCDebug(lcLibrary) << "setRouterCrosspoints : empty crosspoint list";
        return false;
    }
    // True only reports that the PUT succeeded; the crosspoints are not read back here.
    return doPut(
        routerPath("/device/router/%1/crosspoints", router), scope, crosspointsBody(crosspoints, startTime), QString());
}

QByteArray JSONClient::crosspointsBody(const QList<DeviceCrosspoint> &crosspoints, const QDateTime &startTime)
{
    QVariantList list;
    for (const DeviceCrosspoint &crosspoint : crosspoints)
        list << crosspoint.toJSON();
    QVariantMap body {{QStringLiteral("crosspoints"), list}};
    // The key is left out for a null time rather than sent empty. Qt::ISODate writes whole
    // seconds, so milliseconds in the start time are dropped.
    if (!startTime.isNull())
        body.insert(QStringLiteral("start_time"), startTime.toString(Qt::ISODate));
    return JSON::VariantToJSON(body);
}

bool JSONClient::listFromReply(const QByteArray &body, QVariantList &elements)
{
    const QVariant value = JSON::JSONToVariant(body);
    // The type is checked before converting, because toList() turns an object or an invalid
    // variant into an empty list, which would look like a valid reply without elements. On false,
    // elements keeps its old content.
    if (value.userType() != QMetaType::QVariantList)
        return false;
    elements = value.toList();
    return true;
}

bool JSONClient::recordFromReply(const QByteArray &body, QVariant &record)
{
    const QVariant value = JSON::JSONToVariant(body);
    // An empty object passes, and the record then reads as one with all its keys absent. On false,
    // record is left as it was.
    if (value.userType() != QMetaType::QVariantMap)
        return false;
    record = value;
    return true;
}

} // namespace DeviceControl
