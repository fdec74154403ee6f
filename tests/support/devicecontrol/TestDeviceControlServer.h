#pragma once

// The device-control service's router API on 127.0.0.1 over HTTPS (the client's only mode with
// a fixed host), for the device-control client's tests and fuzz seeds. Paths carry the
// service's prefix "/devicecontrol", as the client sends them:
// - GET "/devices": every device; GET "/device/<uuid>": one, 404 when unknown.
// - GET "/device/router/<uuid>/inputs", ".../input/<n>", ".../levels": the router's table.
// - GET "/device/router/<uuid>/output/<n>": the crosspoints that feed output n (none or one).
// - PUT "/device/router/<uuid>/crosspoints": {"crosspoints": [...], "start_time"?}; each
//   crosspoint routes its input to its output, the body is kept in puts(). A crosspoint naming an
//   input or output the router lacks is refused (400) and nothing is routed.
// Faults: any route on server(), which wins over the stand-in's own.

#include "TestHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class TestDeviceControlServer
{
public:
    TestDeviceControlServer();
    ~TestDeviceControlServer();
    TestDeviceControlServer(const TestDeviceControlServer &) = delete;
    TestDeviceControlServer &operator=(const TestDeviceControlServer &) = delete;

    bool start();
    quint16 port() const { return m_server.port(); }
    TestHttp::Server &server() { return m_server; }
    // Drops the routes added on server(), the request log and the kept bodies; the tables stay.
    void resetRoutes();

    // A router with the inputs (id to mnemonic), outputs 1 to outputs and the level names.
    QUuid addRouter(const QMap<int, QString> &inputs, int outputs, const QStringList &levels);
    // Any device record as the service writes it.
    void addDevice(const QVariantMap &device);
    // The input routed to the output; -1 when none.
    int routed(const QUuid &router, int output) const;
    void route(const QUuid &router, int output, int input);
    QList<QByteArray> puts() const;

private:
    struct Router
    {
        QMap<int, QString> inputs;
        int outputs = 0;
        QStringList levels;
        QMap<int, int> crosspoints; // output to input
    };

    TestHttp::Reply handle(const TestHttp::Request &request);
    TestHttp::Reply router(const TestHttp::Request &request, Router &router, const QStringList &segments);

    TestHttp::Server m_server;
    mutable QMutex m_mutex;
    QList<QUuid> m_deviceOrder;
    QHash<QUuid, QVariantMap> m_devices;
    QHash<QUuid, Router> m_routers;
    QList<QByteArray> m_puts;
};
