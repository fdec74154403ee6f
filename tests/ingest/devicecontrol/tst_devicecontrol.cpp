// The device-control client and its records: texts of the enumerations, JSON and stream forms of
// the records, and each request against the router stand-in over HTTPS on the port its setting
// names, with what a failure or a bad reply leaves in the thread's last error.
#include "TestDeviceControlServer.h"

#include "MessageCapture.h"

#include "ingest/devicecontrol/JSONClient.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(DeviceControl::DeviceCrosspoint)

using namespace DeviceControl;
using TestHttp::Reply;

namespace {

const Settings::Key portKey("devicecontrol-rest-port");

QString inputsText(const QList<DeviceInput> &inputs)
{
    QStringList texts;
    for (const DeviceInput &input : inputs)
        texts << QString::number(input.inputId()) + QLatin1Char(':') + input.mnemonic();
    return texts.join(QLatin1Char(','));
}

} // namespace

class TestDeviceControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void enumerationTexts_data();
    void enumerationTexts();
    void crosspointTexts_data();
    void crosspointTexts();
    void recordsFromJSON_data();
    void recordsFromJSON();
    void defaultDeviceJSON();
    void inputStream_data();
    void inputStream();

    void requests_data();
    void requests();
    void crosspoints();
    void badReplies_data();
    void badReplies();
    void fixedHostPort();

private:
    std::unique_ptr<JSONClient> client() const;

    TestDeviceControlServer m_server;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    QUuid m_router;
};

void TestDeviceControl::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.server().errorString()));
    m_trust.reset(new TestHttp::TrustedCertificates(m_server.server().certificates()));
    Settings::instance()->setValue(portKey, m_server.port(), Settings::MemoryStore);
    // Input 0 is a real input on these routers.
    m_router = m_server.addRouter({{0, "CAM0"}, {1, "CAM1"}, {2, "VT2"}}, 4, {"video", "audio1"});
}

void TestDeviceControl::cleanupTestCase()
{
    Settings::instance()->remove(portKey);
    m_trust.reset();
}

void TestDeviceControl::init()
{
    m_server.resetRoutes();
    m_server.route(m_router, 1, 2);
}

std::unique_ptr<JSONClient> TestDeviceControl::client() const
{
    std::unique_ptr<JSONClient> client(
        new JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("secret")));
    client->setRetryEnabled(false);
    client->setTimeout(5);
    return client;
}

void TestDeviceControl::enumerationTexts_data()
{
    QTest::addColumn<int>("kind"); // 0 kind, 1 make and model, 2 protocol
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");

    QTest::newRow("kind unknown") << 0 << 0 << "Unknown Kind" << 0;
    QTest::newRow("router") << 0 << 1 << "Router" << 1;
    QTest::newRow("kind 5") << 0 << 5 << "Unknown Kind" << 0;
    QTest::newRow("make unknown") << 1 << 0 << "Unknown MakeModel" << 0;
    QTest::newRow("dummy") << 1 << 1 << "Dummy" << 1;
    QTest::newRow("EQX16") << 1 << 2 << "Evertz EQX16" << 2;
    QTest::newRow("Magnum") << 1 << 3 << "Evertz Magnum" << 3;
    QTest::newRow("make -1") << 1 << -1 << "Unknown MakeModel" << 0;
    QTest::newRow("protocol unknown") << 2 << 0 << "Unknown Protocol" << 0;
    QTest::newRow("quartz") << 2 << 1 << "Quartz" << 1;
}

void TestDeviceControl::enumerationTexts()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(int, readBack);

    if (kind == 0) {
        QCOMPARE(deviceKindToString(DeviceKind(value)), text);
        QCOMPARE(int(deviceKindFromString(text)), readBack);
        QCOMPARE(int(deviceKindFromString(text.toLower())), value == 1 ? 0 : readBack);
    } else if (kind == 1) {
        QCOMPARE(deviceMakeModelToString(DeviceMakeModel(value)), text);
        QCOMPARE(int(deviceMakeModelFromString(text)), readBack);
        // Case counts.
        QCOMPARE(int(deviceMakeModelFromString(text.toLower())), 0);
    } else {
        QCOMPARE(deviceProtocolToString(DeviceProtocol(value)), text);
        QCOMPARE(int(deviceProtocolFromString(text)), readBack);
        QCOMPARE(int(deviceProtocolFromString(text.toUpper())), 0);
    }
}

void TestDeviceControl::crosspointTexts_data()
{
    QTest::addColumn<QList<DeviceCrosspoint>>("crosspoints");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << QList<DeviceCrosspoint>() << "[  ]";
    QTest::newRow("with levels") << QList<DeviceCrosspoint> {DeviceCrosspoint(7, 3, "V")} << "[ { 3 -> 7 V } ]";
    QTest::newRow("two, no levels") << QList<DeviceCrosspoint> {DeviceCrosspoint(2, 1), DeviceCrosspoint(4, 3)}
                                    << "[ { 1 -> 2 } { 3 -> 4 } ]";
}

void TestDeviceControl::crosspointTexts()
{
    QFETCH(QList<DeviceCrosspoint>, crosspoints);
    QFETCH(QString, text);
    QCOMPARE(crosppointsListToString(crosspoints), text);
}

void TestDeviceControl::recordsFromJSON_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("record"); // 0 device, 1 input, 2 level, 3 crosspoint
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("valid");

    QTest::newRow("device") << QByteArray(R"({"unique_id": "{0a0a0a0a-0000-4000-8000-000000000001}", "kind": "Router",
        "make-model": "Evertz Magnum", "inputs": 16, "outputs": 8, "levels": 2, "protocol": "Quartz"})")
                            << 0 << "0a0a0a0a-0000-4000-8000-000000000001 1 3 16 8 2 1" << true;
    QTest::newRow("device without id") << QByteArray(R"({"kind": "Router"})") << 0 << " 1 0 0 0 0 0" << false;
    QTest::newRow("input 0") << QByteArray(R"({"input_id": 0, "mnemonic": "CAM0"})") << 1 << "0:CAM0" << true;
    // Input 0 would be routed: a reply without the key names no input.
    QTest::newRow("input without id") << QByteArray(R"({"mnemonic": "CAM0"})") << 1 << "-1:CAM0" << false;
    QTest::newRow("input, not a map") << QByteArray("7") << 1 << "-1:" << false;
    QTest::newRow("level") << QByteArray(R"({"level": "video", "mnemonic": "V"})") << 2 << "video V" << true;
    QTest::newRow("level without text") << QByteArray(R"({"mnemonic": "V"})") << 2 << " V" << false;
    QTest::newRow("crosspoint") << QByteArray(R"({"input-id": 3, "output-id": 7, "levels": "V"})") << 3
                                << "{ 3 -> 7 V }" << true;
    // The crosspoint's keys take a hyphen; an underscore is another key, absent here.
    QTest::newRow("crosspoint, underscores")
        << QByteArray(R"({"input_id": 3, "output_id": 7})") << 3 << "{ 0 -> 0 }" << true;
}

void TestDeviceControl::recordsFromJSON()
{
    QFETCH(QByteArray, json);
    QFETCH(int, record);
    QFETCH(QString, read);
    QFETCH(bool, valid);

    const QVariant value = JSON::JSONToVariant(json);
    if (record == 0) {
        Device device;
        QVERIFY(device.fromJSON(value));
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(device.uniqueId().isNull() ? QString() : uuidToStrippedString(device.uniqueId()))
                     .arg(device.kind())
                     .arg(device.makeModel())
                     .arg(device.inputs())
                     .arg(device.outputs())
                     .arg(device.levels())
                     .arg(device.protocol()),
            read);
        QCOMPARE(device.isValid(), valid);
    } else if (record == 1) {
        DeviceInput input;
        QVERIFY(input.fromJSON(value));
        QCOMPARE(inputsText({input}), read);
        QCOMPARE(input.isValid(), valid);
    } else if (record == 2) {
        DeviceLevel level;
        QVERIFY(level.fromJSON(value));
        QCOMPARE(level.level() + QLatin1Char(' ') + level.mnemonic(), read);
        QCOMPARE(level.isValid(), valid);
    } else {
        DeviceCrosspoint crosspoint;
        QVERIFY(crosspoint.fromJSON(value));
        QCOMPARE(crosspoint.toString(), read);
        QCOMPARE(crosspoint.isValid(), valid);
    }
}

void TestDeviceControl::defaultDeviceJSON()
{
    QCOMPARE(JSON::VariantToJSON(Device().toJSON()),
        QByteArray(R"({"inputs":0,"kind":"Unknown Kind","levels":0,"make-model":"Unknown MakeModel","outputs":0,)"
                   R"("protocol":"Unknown Protocol","unique_id":"00000000-0000-0000-0000-000000000000"})"));
    QCOMPARE(JSON::VariantToJSON(DeviceCrosspoint(7, 3).toJSON()),
        QByteArray(R"({"input-id":3,"levels":"","output-id":7})"));
    QCOMPARE(JSON::VariantToJSON(DeviceInput("VT2", 2).toJSON()), QByteArray(R"({"input_id":2,"mnemonic":"VT2"})"));
}

void TestDeviceControl::inputStream_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("mnemonic");

    QTest::newRow("input 2") << 2 << "VT2";
    QTest::newRow("no input") << -1 << QString();
    QTest::newRow("input 0") << 0 << "CAM0";
}

void TestDeviceControl::inputStream()
{
    QFETCH(int, id);
    QFETCH(QString, mnemonic);

    // The settings store keeps this form: the id as qint32, then the mnemonic.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << DeviceInput(mnemonic, id);
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << qint32(id) << mnemonic;
    }
    QCOMPARE(bytes, expected);
    DeviceInput back("stale", 9);
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(back.inputId(), id);
    QCOMPARE(back.mnemonic(), mnemonic);

    // As a settings value: by its registered name, through the variant's stream form.
    const int type = QMetaType::type("DeviceControl::DeviceInput");
    QVERIFY(type != QMetaType::UnknownType);
    QByteArray variantBytes;
    {
        QDataStream out(&variantBytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(DeviceInput(mnemonic, id));
    }
    QVariant read;
    QDataStream variantIn(variantBytes);
    variantIn >> read;
    QCOMPARE(read.userType(), type);
    QCOMPARE(read.value<DeviceInput>(), DeviceInput(mnemonic, id));

    // A stream cut short leaves the record as it was.
    DeviceInput kept("kept", 5);
    QDataStream cut(bytes.left(2));
    cut >> kept;
    QCOMPARE(kept.inputId(), 5);
}

void TestDeviceControl::requests_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    const QString router = uuidToStrippedString(m_router);
    const QString unknown = uuidToStrippedString(QUuid("{0a0a0a0a-0000-4000-8000-0000000000ff}"));
    QTest::newRow("devices") << 0 << QByteArray("GET") << "/devicecontrol/devices" << router + " 3x4" << QString();
    QTest::newRow("device") << 1 << QByteArray("GET") << "/devicecontrol/device/" + router << router + " 3x4"
                            << QString();
    QTest::newRow("device, unknown") << 2 << QByteArray("GET") << "/devicecontrol/device/" + unknown << "invalid"
                                     << "GET '/devicecontrol/device/" + unknown + "' failed.";
    QTest::newRow("inputs") << 3 << QByteArray("GET") << "/devicecontrol/device/router/" + router + "/inputs"
                            << "0:CAM0,1:CAM1,2:VT2" << QString();
    QTest::newRow("input 0") << 4 << QByteArray("GET") << "/devicecontrol/device/router/" + router + "/input/0"
                             << "0:CAM0" << QString();
    QTest::newRow("input 9, unknown") << 5 << QByteArray("GET") << "/devicecontrol/device/router/" + router + "/input/9"
                                      << "-1:"
                                      << "GET '/devicecontrol/device/router/";
    QTest::newRow("levels") << 6 << QByteArray("GET") << "/devicecontrol/device/router/" + router + "/levels"
                            << "video,audio1" << QString();
    QTest::newRow("output 1") << 7 << QByteArray("GET") << "/devicecontrol/device/router/" + router + "/output/1"
                              << "{ 2 -> 1 }" << QString();
    QTest::newRow("output 3, nothing routed")
        << 8 << QByteArray("GET") << "/devicecontrol/device/router/" + router + "/output/3" << QString() << QString();
}

void TestDeviceControl::requests()
{
    QFETCH(int, call);
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QString, result);
    QFETCH(QString, error);

    const auto devices = client();
    const QUuid unknown("{0a0a0a0a-0000-4000-8000-0000000000ff}");
    const auto deviceText = [](const Device &d) {
        return d.isValid()
            ? uuidToStrippedString(d.uniqueId()) + QStringLiteral(" %1x%2").arg(d.inputs()).arg(d.outputs())
            : QStringLiteral("invalid");
    };
    const auto crosspointsText = [](const QList<DeviceCrosspoint> &list) {
        QStringList texts;
        for (const DeviceCrosspoint &c : list)
            texts << c.toString();
        return texts.join(QLatin1Char(','));
    };
    QString got;
    switch (call) {
    case 0: {
        QStringList texts;
        for (const Device &d : devices->getDevices())
            texts << deviceText(d);
        got = texts.join(QLatin1Char(','));
        break;
    }
    case 1:
        got = deviceText(devices->getDevice(m_router));
        break;
    case 2:
        got = deviceText(devices->getDevice(unknown));
        break;
    case 3:
        got = inputsText(devices->getRouterInputs(m_router));
        break;
    case 4:
        got = inputsText({devices->getRouterInput(m_router, 0)});
        break;
    case 5:
        got = inputsText({devices->getRouterInput(m_router, 9)});
        break;
    case 6: {
        QStringList texts;
        for (const DeviceLevel &level : devices->getRouterLevels(m_router))
            texts << level.level();
        got = texts.join(QLatin1Char(','));
        break;
    }
    case 7:
        got = crosspointsText(devices->getRouterOutput(m_router, 1));
        break;
    case 8:
        got = crosspointsText(devices->getRouterOutput(m_router, 3));
        break;
    }
    QCOMPARE(got, result);
    const TestHttp::Request request = m_server.server().lastRequest();
    QCOMPARE(m_server.server().requestCount(), 1);
    QCOMPARE(request.method, verb);
    QCOMPARE(request.path, path);
    QVERIFY(request.query.isEmpty());
    QVERIFY(request.secure);
    QVERIFY(!request.hasHeader("Content-Type"));
    if (error.isEmpty())
        QVERIFY2(!devices->didError(), qPrintable(devices->getError()));
    else
        QVERIFY2(devices->getError().startsWith(error), qPrintable(devices->getError()));
}

void TestDeviceControl::crosspoints()
{
    const auto devices = client();
    const QString path = "/devicecontrol/device/router/" + uuidToStrippedString(m_router) + "/crosspoints";

    // Nothing to switch: refused before any request.
    {
        MessageCapture messages(MessageCapture::Swallow);
        QVERIFY(!devices->setRouterCrosspoints(m_router, {}, QDateTime()));
        QVERIFY(messages.texts(QtDebugMsg).contains(QStringLiteral("setRouterCrosspoints : empty crosspoint list")));
    }
    QCOMPARE(m_server.server().requestCount(), 0);

    // The capture configuration's form: one crosspoint, no levels, no start time; input 0 is routed.
    QVERIFY2(devices->setRouterCrosspoints(m_router, {DeviceCrosspoint(3, 0)}, QDateTime()),
        qPrintable(devices->getError()));
    QCOMPARE(m_server.routed(m_router, 3), 0);
    TestHttp::Request request = m_server.server().lastRequest();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.body, QByteArray(R"({"crosspoints":[{"input-id":0,"levels":"","output-id":3}]})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

    // A start time travels in ISO form, in its own time spec, to the second.
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 30, 15, 500), Qt::UTC);
    QVERIFY(devices->setRouterCrosspoints(m_router, {DeviceCrosspoint(1, 1, "V"), DeviceCrosspoint(2, 2)}, start));
    QCOMPARE(m_server.server().lastRequest().body,
        QByteArray(
            R"({"crosspoints":[{"input-id":1,"levels":"V","output-id":1},{"input-id":2,"levels":"","output-id":2}],)"
            R"("start_time":"2024-03-01T09:30:15Z"})"));
    QCOMPARE(m_server.routed(m_router, 1), 1);

    // The service refuses an output the router lacks; the failure is the base's.
    QVERIFY(!devices->setRouterCrosspoints(m_router, {DeviceCrosspoint(9, 1)}, QDateTime()));
    QVERIFY2(devices->getError().startsWith("PUT '" + path + "' failed."), qPrintable(devices->getError()));
    QCOMPARE(devices->getHttpStatusCode(), 400);
    QCOMPARE(m_server.puts().size(), 3);
}

void TestDeviceControl::badReplies_data()
{
    QTest::addColumn<int>("call"); // 0 device, 1 input 0, 2 inputs, 3 output 1
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    const QString router = "/devicecontrol/device/router/" + uuidToStrippedString(m_router);
    QTest::newRow("device: a list") << 0 << "/devicecontrol/device/" + uuidToStrippedString(m_router)
                                    << QByteArray(R"([{"unique_id": "0a0a0a0a-0000-4000-8000-000000000001"}])")
                                    << "invalid"
                                    << "Invalid reply";
    QTest::newRow("device: truncated") << 0 << "/devicecontrol/device/" + uuidToStrippedString(m_router)
                                       << QByteArray(R"({"unique_id": "0a0a0a0a-)") << "invalid"
                                       << "Invalid reply";
    QTest::newRow("input: a number") << 1 << router + "/input/0" << QByteArray("0") << "-1:"
                                     << "Invalid reply";
    QTest::newRow("input: no id") << 1 << router + "/input/0" << QByteArray(R"({"mnemonic": "CAM0"})") << "-1:CAM0"
                                  << QString();
    QTest::newRow("inputs: an object") << 2 << router + "/inputs" << QByteArray(R"({"input_id": 1})") << QString()
                                       << "Invalid reply";
    QTest::newRow("inputs: not maps") << 2 << router + "/inputs" << QByteArray(R"([1, "two", null])")
                                      << "-1:,-1:,-1:" << QString();
    QTest::newRow("output: HTML") << 3 << router + "/output/1" << QByteArray("<html/>") << QString() << "Invalid reply";
}

void TestDeviceControl::badReplies()
{
    QFETCH(int, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    QFETCH(QString, error);

    m_server.server().route("GET", path, Reply::json(reply));
    const auto devices = client();
    QString got;
    if (call == 0) {
        got = devices->getDevice(m_router).isValid() ? QStringLiteral("valid") : QStringLiteral("invalid");
    } else if (call == 1) {
        got = inputsText({devices->getRouterInput(m_router, 0)});
    } else if (call == 2) {
        got = inputsText(devices->getRouterInputs(m_router));
    } else {
        got = QString::number(devices->getRouterOutput(m_router, 1).size());
        if (got == QLatin1String("0"))
            got.clear();
    }
    QCOMPARE(got, result);
    if (error.isEmpty())
        QVERIFY2(!devices->didError(), qPrintable(devices->getError()));
    else
        QCOMPARE(devices->getError(), error);
}

void TestDeviceControl::fixedHostPort()
{
    const QHostAddress host(QStringLiteral("192.0.2.7"));
    Settings::instance()->remove(portKey);
    const JSONClient byDefault(host, Credentials(QStringLiteral("ada"), QStringLiteral("pw")));
    Settings::instance()->setValue(portKey, m_server.port(), Settings::MemoryStore);
    QCOMPARE(int(byDefault.port()), 12284);
    QCOMPARE(int(byDefault.connectionMode()), int(Http::HTTPS));
}

QTEST_GUILESS_MAIN(TestDeviceControl)
#include "tst_devicecontrol.moc"
