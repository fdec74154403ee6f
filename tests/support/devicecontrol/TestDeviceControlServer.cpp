/*
 * Answers device and router requests from tables in memory, so that a client can list devices and
 * switch crosspoints without hardware. Tests fill the tables with addDevice and addRouter; a
 * catch-all route brings requests to handle, which answers for devices and hands router paths to
 * router with the stored entry. A crosspoint set by a client's PUT can be read with routed, and
 * one set with route shows up in the client's next GET. Both sides work under m_mutex.
 */
#include "TestDeviceControlServer.h"

#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QMutexLocker>
#include <QStringList>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

Reply jsonOf(const QVariant &value)
{
    return Reply::json(JSON::VariantToJSON(value));
}

// False for text that is not wholly a number, such as "3a"; value is then 0, so callers must test
// the result first.
bool number(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

TestDeviceControlServer::TestDeviceControlServer()
{
    resetRoutes();
}

TestDeviceControlServer::~TestDeviceControlServer()
{
    // Stopped before any member is destroyed, as the route's handler uses the mutex and the tables
    // through this.
    m_server.stop();
}

bool TestDeviceControlServer::start()
{
    return m_server.startTls();
}

// Forgets added routes, the request log and the recorded PUT bodies. Devices, routers and their
// crosspoints stay.
void TestDeviceControlServer::resetRoutes()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.route("*", "/*", [this](const Request &request) { return handle(request); });
    QMutexLocker lock(&m_mutex);
    m_puts.clear();
}

QUuid TestDeviceControlServer::addRouter(const QMap<int, QString> &inputs, int outputs, const QStringList &levels)
{
    const QUuid id = QUuid::createUuid();
    // The description holds counts, not ids: inputs numbered 1, 2 and 5 give "inputs" 3, although
    // 5 is a valid input. addDevice locks m_mutex itself, so the lock here is taken only
    // afterwards.
    addDevice({{QStringLiteral("unique_id"), uuidToStrippedString(id)}, {QStringLiteral("kind"), "Router"},
        {QStringLiteral("make-model"), "Evertz EQX16"}, {QStringLiteral("inputs"), inputs.size()},
        {QStringLiteral("outputs"), outputs}, {QStringLiteral("levels"), levels.size()},
        {QStringLiteral("protocol"), "Quartz"}});
    QMutexLocker lock(&m_mutex);
    m_routers.insert(id, Router {inputs, outputs, levels, {}});
    return id;
}

void TestDeviceControlServer::addDevice(const QVariantMap &device)
{
    QMutexLocker lock(&m_mutex);
    const QUuid id(device.value(QStringLiteral("unique_id")).toString());
    // m_deviceOrder keeps the list in the order of adding. A device added again gets its new
    // description but keeps its place, and is not listed twice.
    if (!m_devices.contains(id))
        m_deviceOrder.append(id);
    m_devices.insert(id, device);
}

int TestDeviceControlServer::routed(const QUuid &router, int output) const
{
    QMutexLocker lock(&m_mutex);
    // -1 stands for an unknown router as well as for an output that nothing was routed to.
    return m_routers.value(router).crosspoints.value(output, -1);
}

void TestDeviceControlServer::route(const QUuid &router, int output, int input)
{
    QMutexLocker lock(&m_mutex);
    // Sets the crosspoint without the range checks of a PUT. The router must come from addRouter,
    // as operator[] would otherwise create an empty one.
    m_routers[router].crosspoints.insert(output, input);
}

QList<QByteArray> TestDeviceControlServer::puts() const
{
    QMutexLocker lock(&m_mutex);
    return m_puts;
}

Reply TestDeviceControlServer::handle(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    const QString prefix = QStringLiteral("/devicecontrol/");
    if (!request.path.startsWith(prefix))
        return Reply::text(404, "no such resource");
    // Empty parts are kept here, so "devices/" splits into two segments and is a 404.
    const QStringList segments = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    if (segments == QStringList {QStringLiteral("devices")} && request.method == "GET") {
        QVariantList devices;
        for (const QUuid &id : qAsConst(m_deviceOrder))
            devices << m_devices.value(id);
        return jsonOf(devices);
    }
    if (segments.size() == 2 && segments.at(0) == QLatin1String("device") && request.method == "GET") {
        const QUuid id(segments.at(1));
        if (!m_devices.contains(id))
            return Reply::text(404, "no such device");
        return jsonOf(m_devices.value(id));
    }
    // At least four segments means that mid(3) is never empty, which router relies on when it
    // reads its first segment.
    if (segments.size() >= 4 && segments.at(0) == QLatin1String("device")
        && segments.at(1) == QLatin1String("router")) {
        const QUuid id(segments.at(2));
        if (!m_routers.contains(id))
            return Reply::text(404, "no such router");
        // Passes the stored router by reference, so that a PUT changes the table itself. The
        // contains check above keeps operator[] from adding a router for an unknown id.
        return router(request, m_routers[id], segments.mid(3));
    }
    return Reply::text(404, "no such resource");
}

Reply TestDeviceControlServer::router(const Request &request, Router &router, const QStringList &segments)
{
    const QString what = segments.at(0);
    if (request.method == "PUT" && segments.size() == 1 && what == QLatin1String("crosspoints")) {
        // Recorded before the body is checked, so puts() also shows bodies that were answered with
        // 400.
        m_puts << request.body;
        const QVariant body = JSON::JSONToVariant(request.body);
        const QVariantList crosspoints = body.toMap().value(QStringLiteral("crosspoints")).toList();
        if (body.userType() != QMetaType::QVariantMap || crosspoints.isEmpty())
            return Reply::text(400, "no crosspoints");
        // Entries are gathered first and applied only when all have passed. With 2 outputs, a body
        // for outputs 1 and 3 gets 400 and output 1 keeps its input. If an output occurs twice,
        // the later entry wins.
        QMap<int, int> wanted;
        for (const QVariant &entry : crosspoints) {
            const QVariantMap map = entry.toMap();
            const QVariant input = map.value(QStringLiteral("input-id"));
            const QVariant output = map.value(QStringLiteral("output-id"));
            // The isValid tests matter because a missing id would convert to 0, which could be a
            // real input's number. Inputs are looked up by id, outputs must lie in 1 to
            // router.outputs.
            if (!input.isValid() || !output.isValid() || !router.inputs.contains(input.toInt()) || output.toInt() < 1
                || output.toInt() > router.outputs)
                return Reply::text(400, "no such input or output");
            wanted.insert(output.toInt(), input.toInt());
        }
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            router.crosspoints.insert(it.key(), it.value());
        return Reply::text(204);
    }
    // From here on everything is read-only, so another verb gets 405 even on a path that does not
    // exist.
    if (request.method != "GET")
        return Reply::text(405, "no such verb");
    if (segments.size() == 1 && what == QLatin1String("inputs")) {
        QVariantList inputs;
        // The lists spell the key "input_id", while crosspoints use "input-id" and "output-id" in
        // both directions.
        for (auto it = router.inputs.cbegin(); it != router.inputs.cend(); ++it)
            inputs << QVariantMap {{QStringLiteral("input_id"), it.key()}, {QStringLiteral("mnemonic"), it.value()}};
        return jsonOf(inputs);
    }
    if (segments.size() == 1 && what == QLatin1String("levels")) {
        QVariantList levels;
        for (const QString &level : qAsConst(router.levels))
            levels << QVariantMap {{QStringLiteral("level"), level}, {QStringLiteral("mnemonic"), level.toUpper()}};
        return jsonOf(levels);
    }
    int n = 0;
    if (segments.size() != 2 || !number(segments.at(1), n))
        return Reply::text(404, "no such resource");
    if (what == QLatin1String("input")) {
        if (!router.inputs.contains(n))
            return Reply::text(404, "no such input");
        return jsonOf(
            QVariantMap {{QStringLiteral("input_id"), n}, {QStringLiteral("mnemonic"), router.inputs.value(n)}});
    }
    if (what == QLatin1String("output")) {
        if (n < 1 || n > router.outputs)
            return Reply::text(404, "no such output");
        // An output in range that has no input answers an empty list, not 404. One input feeds an
        // output as a whole, so "levels" is left empty.
        QVariantList fed;
        if (router.crosspoints.contains(n))
            fed << QVariantMap {{QStringLiteral("output-id"), n},
                {QStringLiteral("input-id"), router.crosspoints.value(n)}, {QStringLiteral("levels"), QString()}};
        return jsonOf(fed);
    }
    return Reply::text(404, "no such resource");
}
