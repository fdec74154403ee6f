/*
 * Pins down how the service records turn into JSON maps, byte streams and debug text and back, and
 * what is left of a record when the input is incomplete or unusable. The pattern throughout is
 * that rejected JSON leaves the record as it was, while accepted JSON overwrites some fields and
 * keeps others whose keys are absent. Functions ending in _data supply the rows with which the
 * test of the same name is run. Where messages matter, a MessageCapture is created before the call
 * under test, and the expected texts are compared literally.
 */
#include "MessageCapture.h"

#include "services/records/ServerData.h"
#include "services/records/ServiceInfo.h"
#include "services/records/ServiceLeaderInfo.h"
#include "services/records/ServiceLocation.h"
#include "services/records/ServiceStatus.h"

#include <QDataStream>
#include <QtTest>

// Keeps no data between tests: each one builds its own records, so they can be run singly or in
// another order.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    // ServiceInfo
    void infoDefaults();
    void infoTexts_data();
    void infoTexts();
    void infoFromJSON_data();
    void infoFromJSON();
    void infoRejects_data();
    void infoRejects();
    void infoFlagsKeptWhenAbsent();
    void infoToJSON();
    void infoRoundTrip();
    void infoEquality();
    void infoDataStream();
    void infoDebugForm();
    void infoStateMetaType();

    // ServiceStatus
    void statusDefaultRoundTrip();
    void statusRoundTrip();
    void statusInvalidJSON_data();
    void statusInvalidJSON();
    void statusPartialMap();
    void statusSingleWarning();
    void statusOrderMatters();

    // ServerData, ServiceLeaderInfo, ServiceLocation
    void serverLists();
    void leaderInfo();
    void locationDefault();
    void locationRoundTrip();
    void locationFromJSON();
    void locationInvalidJSON();
};

// ServiceInfo ---------------------------------------------------------------------------

void TestRecords::infoDefaults()
{
    const ServiceInfo info;
    QVERIFY(info.name.isEmpty());
    QCOMPARE(info.port, quint16(0));
    QCOMPARE(info.state, ServiceInfo::StateUnknown);
    QCOMPARE(info.type, ServiceInfo::TypeUnknown);
    // Each "has" flag tells whether the value beside it means anything; toJSON() leaves the leader
    // key out while hasLeader is false.
    QVERIFY(!info.hasLeader && !info.leader && !info.hasLogging && !info.logging);

    const ServiceInfo given(QStringLiteral("scan"), 12134, ServiceInfo::StateRunning, ServiceInfo::TypeStatic);
    QCOMPARE(given.name, QStringLiteral("scan"));
    QCOMPARE(given.port, quint16(12134));
    QCOMPARE(given.state, ServiceInfo::StateRunning);
    QCOMPARE(given.type, ServiceInfo::TypeStatic);
    // The constructor with four arguments leaves the flags unset, so callers have to set them
    // separately.
    QVERIFY(!given.hasLeader && !given.hasLogging);
}

void TestRecords::infoTexts_data()
{
    QTest::addColumn<bool>("isState");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The position in the array is the enum value, so the order has to match ServiceInfo::State:
    // index 2 is "running".
    const char *states[] = {"unknown", "stopped", "running", "stopping", "starting", "crashed", "disabled"};
    for (int i = 0; i < 7; ++i)
        QTest::addRow("state %s", states[i]) << true << i << QString::fromLatin1(states[i]);
    // Ordered like ServiceInfo::Type in the same way, with "unixservice" at index 3.
    const char *types[] = {"unknown", "subprocess", "monitored_process", "unixservice", "static", "internal"};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("type %s", types[i]) << false << i << QString::fromLatin1(types[i]);
}

void TestRecords::infoTexts()
{
    QFETCH(bool, isState);
    QFETCH(int, value);
    QFETCH(QString, text);
    if (isState) {
        QCOMPARE(ServiceInfo::serviceStateToString(ServiceInfo::State(value)), text);
        QCOMPARE(int(ServiceInfo::stringToServiceState(text)), value);
        // The lookup is case-sensitive: "RUNNING" is no known text and gives 0, the value for
        // unknown.
        QCOMPARE(int(ServiceInfo::stringToServiceState(text.toUpper())), 0);
        // 7 lies one past the last state and -1 one before the first. Both must give a text, not
        // fail.
        QCOMPARE(ServiceInfo::serviceStateToString(ServiceInfo::State(7)), QStringLiteral("unknown"));
        QCOMPARE(ServiceInfo::serviceStateToString(ServiceInfo::State(-1)), QStringLiteral("unknown"));
    } else {
        QCOMPARE(ServiceInfo::serviceTypeToString(ServiceInfo::Type(value)), text);
        QCOMPARE(int(ServiceInfo::stringToServiceType(text)), value);
        // Texts are not trimmed, so a trailing blank is enough to turn a known type into unknown.
        QCOMPARE(int(ServiceInfo::stringToServiceType(text + QLatin1Char(' '))), 0);
        // 6 is one past the last type.
        QCOMPARE(ServiceInfo::serviceTypeToString(ServiceInfo::Type(6)), QStringLiteral("unknown"));
    }
}

// The columns state and type hold enum values as numbers, so that one row can express both texts
// and clamped numbers.
void TestRecords::infoFromJSON_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("type");

    const QVariantMap base {{"name", "metadata"}, {"port", 12154}};
    // Works on a copy of base, so a row cannot affect the ones after it.
    auto with = [&base](const QString &key, const QVariant &value) {
        QVariantMap map = base;
        map.insert(key, value);
        return map;
    };
    // "running" is state 2 and "unixservice" is type 3, the positions used in infoTexts_data().
    QTest::newRow("texts") << QVariantMap {{"name", "metadata"}, {"port", 12154}, {"state", "running"},
        {"type", "unixservice"}}
                           << "metadata" << 12154 << 2 << 3;
    // An unknown text does not make the map invalid; the state just becomes 0. The missing type
    // becomes 0 too.
    QTest::newRow("capital state") << with("state", "Running") << "metadata" << 12154 << 0 << 0;
    // Numbers out of range are clamped to the nearest end, so 9 becomes 6, the last state, and not
    // unknown.
    QTest::newRow("state above range") << with("state", 9) << "metadata" << 12154 << 6 << 0;
    QTest::newRow("state below range") << with("state", -1) << "metadata" << 12154 << 0 << 0;
    // Clamped as well: 7 becomes 5, the last type.
    QTest::newRow("type above range") << with("type", 7) << "metadata" << 12154 << 0 << 5;
    QTest::newRow("type number") << with("type", 2) << "metadata" << 12154 << 0 << 2;
    QTest::newRow("port as text") << QVariantMap {{"name", "scan"}, {"port", "12134"}} << "scan" << 12134 << 0 << 0;
    // The key is there, so the map is accepted, and the text that cannot be converted counts as
    // port 0. A missing port, in contrast, is rejected in infoRejects().
    QTest::newRow("port text no number") << QVariantMap {{"name", "scan"}, {"port", "many"}} << "scan" << 0 << 0 << 0;
    // The port keeps its low 16 bits: 70000 - 65536 = 4464.
    QTest::newRow("port truncated") << QVariantMap {{"name", "scan"}, {"port", 70000}} << "scan" << 4464 << 0 << 0;
    // The name does not have to belong to a known service.
    QTest::newRow("name not checked") << QVariantMap {{"name", "kettle"}, {"port", 1}} << "kettle" << 1 << 0 << 0;
}

void TestRecords::infoFromJSON()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, name);
    QFETCH(int, port);
    QFETCH(int, state);
    QFETCH(int, type);

    ServiceInfo info;
    MessageCapture capture;
    QVERIFY(info.fromJSON(map));
    // Odd values are accepted silently, with no warning for clamping, truncation or unknown texts.
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(info.name, name);
    QCOMPARE(int(info.port), port);
    QCOMPARE(int(info.state), state);
    QCOMPARE(int(info.type), type);
}

void TestRecords::infoRejects_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("warning");
    // This message is for a map that lacks a usable name or port. A value that is no map at all
    // gets the other one, about the "services map".
    const QString data = QStringLiteral("ServiceInfo::fromVariant: failed to parse services data");
    QTest::newRow("no port") << QVariant(QVariantMap {{"name", "scan"}, {"state", "running"}, {"type", "static"}})
                             << data;
    QTest::newRow("no name") << QVariant(QVariantMap {{"port", 1}}) << data;
    // The key is present, but a map cannot be converted to a string, so it counts as no name.
    QTest::newRow("name is a map") << QVariant(QVariantMap {{"name", QVariantMap {{"a", 1}}}, {"port", 1}}) << data;
    // Still a map, so it gets the message about missing data and not the one for a wrong type.
    QTest::newRow("empty map") << QVariant(QVariantMap()) << data;
    QTest::newRow("text") << QVariant(QStringLiteral("scan"))
                          << QStringLiteral("ServiceInfo::fromVariant: failed to parse services map");
    QTest::newRow("invalid") << QVariant() << QStringLiteral("ServiceInfo::fromVariant: failed to parse services map");
}

void TestRecords::infoRejects()
{
    QFETCH(QVariant, value);
    QFETCH(QString, warning);

    // Every field starts out different from its default, so a partial write before the rejection
    // would show up below.
    ServiceInfo info(QStringLiteral("keep"), 7, ServiceInfo::StateCrashed, ServiceInfo::TypeInternal);
    info.hasLeader = true;
    info.leader = true;
    MessageCapture capture;
    QVERIFY(!info.fromJSON(value));
    QCOMPARE(capture.warnings(), QStringList {warning});
    QCOMPARE(info.name, QStringLiteral("keep"));
    QCOMPARE(info.port, quint16(7));
    QCOMPARE(info.state, ServiceInfo::StateCrashed);
    QCOMPARE(info.type, ServiceInfo::TypeInternal);
    QVERIFY(info.hasLeader && info.leader);
}

void TestRecords::infoFlagsKeptWhenAbsent()
{
    ServiceInfo info;
    // logging is given as false, which still sets hasLogging: the presence of the key decides, not
    // its value.
    QVERIFY(info.fromJSON(QVariantMap {{"name", "a"}, {"port", 1}, {"leader", true}, {"logging", false}}));
    QVERIFY(info.hasLeader && info.leader);
    QVERIFY(info.hasLogging && !info.logging);

    // Without the keys, the flags and their values from the earlier call stay. A record that is
    // read into repeatedly therefore carries them over, and whoever needs a clean state has to
    // start with a new one.
    QVERIFY(info.fromJSON(QVariantMap {{"name", "b"}, {"port", 2}}));
    QVERIFY(info.hasLeader && info.leader);
    QVERIFY(info.hasLogging && !info.logging);

    // A key that is present does overwrite: leader drops to false while hasLeader stays true. A
    // key without a field, such as description, does no harm.
    QVERIFY(info.fromJSON(QVariantMap {{"name", "b"}, {"port", 2}, {"leader", false}, {"description", "ignored"}}));
    QVERIFY(info.hasLeader && !info.leader);
}

void TestRecords::infoToJSON()
{
    ServiceInfo info(QStringLiteral("metadata"), 12154, ServiceInfo::StateRunning, ServiceInfo::TypeSubprocess);
    // Set so that the first check can show that level 0 omits logging even when it is known.
    info.hasLogging = true;
    info.logging = true;

    QVariantMap level0 = info.toJSON(0).toMap();
    // QVariantMap sorts its keys, so the expected lists have to be alphabetical whatever order
    // toJSON() inserts in.
    QCOMPARE(level0.keys(), (QStringList {"name", "port", "state", "type"}));
    QCOMPARE(level0.value("name"), QVariant("metadata"));
    QCOMPARE(level0.value("port").toInt(), 12154);
    QCOMPARE(level0.value("state"), QVariant("running"));
    QCOMPARE(level0.value("type"), QVariant("subprocess"));

    // leader appears at level 0 as soon as hasLeader is set, even with the value false.
    info.hasLeader = true;
    info.leader = false;
    level0 = info.toJSON(0).toMap();
    QCOMPARE(level0.keys(), (QStringList {"leader", "name", "port", "state", "type"}));
    QCOMPARE(level0.value("leader"), QVariant(false));

    const QVariantMap level1 = info.toJSON(1).toMap();
    QCOMPARE(level1.keys(), (QStringList {"description", "leader", "logging", "name", "port", "state", "type"}));
    // The description is not stored in the record; it is looked up by the service name.
    QCOMPARE(level1.value("description"), QVariant("QORM Metadata"));
    QCOMPARE(level1.value("logging"), QVariant(true));

    // Level 1 asks for the description of a name that is no service kind.
    ServiceInfo odd(QStringLiteral("kettle"), 1, ServiceInfo::StateUnknown, ServiceInfo::TypeUnknown);
    MessageCapture capture;
    const QVariantMap oddMap = odd.toJSON(1).toMap();
    // The key is written even when the lookup finds nothing. The value is then empty and one
    // warning is logged.
    QVERIFY(oddMap.contains("description"));
    QVERIFY(oddMap.value("description").toString().isEmpty());
    QVERIFY(!oddMap.contains("logging"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("no Service for name kettle")});
}

void TestRecords::infoRoundTrip()
{
    ServiceInfo info(QStringLiteral("ingest"), 12114, ServiceInfo::StateStopping, ServiceInfo::TypeMonitoredProcess);
    info.hasLeader = true;
    info.leader = true;
    info.hasLogging = true;
    info.logging = true;

    ServiceInfo read;
    // Level 1 is needed here, because level 0 would lose the logging flag.
    QVERIFY(read.fromJSON(info.toJSON(1)));
    QCOMPARE(read, info);
    // Has to be checked separately, since operator== does not look at the flags.
    QVERIFY(read.hasLeader && read.leader && read.hasLogging && read.logging);
}

void TestRecords::infoEquality()
{
    ServiceInfo a(QStringLiteral("scan"), 1, ServiceInfo::StateRunning, ServiceInfo::TypeStatic);
    ServiceInfo b = a;
    // All three differ from a, yet the records compare equal: name, port, state and type decide,
    // the flags do not.
    b.hasLeader = true;
    b.leader = true;
    b.hasLogging = true;
    QVERIFY(a == b);
    b.port = 2;
    QVERIFY(a != b);
    // Reset from a before each change, so exactly one field differs in every comparison.
    b = a;
    b.state = ServiceInfo::StateStopped;
    QVERIFY(a != b);
    b = a;
    b.type = ServiceInfo::TypeInternal;
    QVERIFY(a != b);
    b = a;
    // Names are compared with regard to case.
    b.name = QStringLiteral("Scan");
    QVERIFY(a != b);
}

void TestRecords::infoDataStream()
{
    // The flags are set so that the test can show that they are not written to the stream.
    ServiceInfo info(QStringLiteral("gateway"), 65000, ServiceInfo::StateStarting, ServiceInfo::TypeUnixService);
    info.hasLeader = true;
    info.leader = true;
    info.hasLogging = true;

    // The expected size is 28 bytes. QDataStream writes a string as a 4-byte length and 2 bytes
    // for each UTF-16 unit, so "gateway" takes 4 + 14 = 18, and port, state and type add 2 + 4 + 4
    // = 10. A changed field width would break readers of existing data and fails here.
    QByteArray bytes;
    {
        // The inner block ends the writing stream before bytes is examined.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    // Name, then 16, 32 and 32 bits.
    QCOMPARE(bytes.size(), 4 + 2 * 7 + 2 + 4 + 4);

    ServiceInfo read;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Equal although the flags were lost, because they take no part in the comparison; they are
    // checked on their own below.
    QCOMPARE(read, info);
    QCOMPARE(read.port, quint16(65000));
    QVERIFY(!read.hasLeader && !read.leader && !read.hasLogging);

    // Reading leaves the flags of the target as they were.
    ServiceInfo flagged;
    flagged.hasLogging = true;
    flagged.logging = true;
    // A fresh stream is needed, as the first one has been read to its end.
    QDataStream again(bytes);
    again >> flagged;
    QVERIFY(flagged.hasLogging && flagged.logging);
    QCOMPARE(flagged.name, QStringLiteral("gateway"));
}

void TestRecords::infoDebugForm()
{
    ServiceInfo info(QStringLiteral("metadata"), 12154, ServiceInfo::StateRunning, ServiceInfo::TypeStatic);
    // Covers the optional lines: port 0 drops the Port line, and hasLeader adds the HA line, which
    // reads "standby" because leader is false. The first record shows the opposite, a Port line
    // and no HA line.
    ServiceInfo quiet(QStringLiteral("mos"), 0, ServiceInfo::StateStopped, ServiceInfo::TypeUnknown);
    quiet.hasLeader = true;
    MessageCapture capture;
    qDebug() << info;
    qDebug() << quiet;
    const QStringList debugs = capture.debugs();
    QCOMPARE(debugs.size(), 2);
    QCOMPARE(debugs.at(0), QStringLiteral("\tName:  metadata, static\n\tPort:  12154\n\tState: running\n"));
    QCOMPARE(debugs.at(1), QStringLiteral("\tName:  mos, unknown\n\tState: stopped\n\tHA:    standby\n"));
}

void TestRecords::infoStateMetaType()
{
    ServiceInfo info;
    // A lookup by name succeeds only for a registered type, and it must give the same id as the
    // lookup through the template.
    QCOMPARE(QMetaType::type("ServiceInfo::State"), qMetaTypeId<ServiceInfo::State>());
    const QVariant value = QVariant::fromValue(ServiceInfo::StateCrashed);
    QCOMPARE(value.value<ServiceInfo::State>(), ServiceInfo::StateCrashed);
}

// ServiceStatus -------------------------------------------------------------------------

void TestRecords::statusDefaultRoundTrip()
{
    const ServiceStatus status;
    // Validity hangs on the address: a name without one is not enough, as statusPartialMap()
    // shows, while statusSingleWarning() has an address without a name and is valid.
    QVERIFY(!status.isValid());
    const QVariantMap map = status.toJSON().toMap();
    // All five keys are written even when there is nothing to report. That keeps the map from
    // being empty, and fromJSON() would refuse an empty one.
    QCOMPARE(map.keys(), (QStringList {"address", "errors", "information", "name", "warnings"}));
    // A null address is written as empty text and read back as a null address.
    QCOMPARE(map.value("address"), QVariant(QString()));
    QCOMPARE(map.value("name"), QVariant(QString()));
    QCOMPARE(map.value("errors").toStringList(), QStringList());

    ServiceStatus read;
    QVERIFY(read.fromJSON(map));
    QVERIFY(read == status);
    QVERIFY(!read.isValid());
}

void TestRecords::statusRoundTrip()
{
    ServiceStatus status;
    status.name = QStringLiteral("metadata");
    status.address = QHostAddress(QStringLiteral("10.1.2.3"));
    status.information = QStringList {"up 3 days"};
    status.warnings = QStringList {"disk 80%", "slow"};
    status.errors = QStringList {"no proxy"};
    QVERIFY(status.isValid());

    const QVariantMap map = status.toJSON().toMap();
    QCOMPARE(map.value("address"), QVariant("10.1.2.3"));
    ServiceStatus read;
    QVERIFY(read.fromJSON(map));
    QVERIFY(read == status);

    status.address = QHostAddress(QStringLiteral("fe80::1"));
    // read still holds the IPv4 address from the first pass, so this also shows that an existing
    // address is replaced.
    QVERIFY(read.fromJSON(status.toJSON()));
    QCOMPARE(read.address, QHostAddress(QStringLiteral("fe80::1")));
}

void TestRecords::statusInvalidJSON_data()
{
    QTest::addColumn<QVariant>("value");
    // An empty map is refused just like a value of the wrong type, and with the same message.
    QTest::newRow("empty map") << QVariant(QVariantMap());
    QTest::newRow("list") << QVariant(QVariantList {1, 2});
    QTest::newRow("text") << QVariant(QStringLiteral("status"));
    QTest::newRow("invalid") << QVariant();
}

void TestRecords::statusInvalidJSON()
{
    QFETCH(QVariant, value);
    ServiceStatus status;
    // Filled in beforehand to show that a refused value leaves the record as it was.
    status.name = QStringLiteral("kept");
    status.errors = QStringList {"kept"};
    MessageCapture capture;
    QVERIFY(!status.fromJSON(value));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("ServiceStatus::fromJSON - invalid JSON")});
    QCOMPARE(status.name, QStringLiteral("kept"));
    QCOMPARE(status.errors, QStringList {"kept"});
}

void TestRecords::statusPartialMap()
{
    ServiceStatus status;
    status.address = QHostAddress(QStringLiteral("10.0.0.1"));
    status.information = QStringList {"i"};
    status.warnings = QStringList {"w"};
    status.errors = QStringList {"e"};

    // The map has no address, which resets it to null, and the status becomes invalid. The three
    // lists are kept, because their keys are absent.
    QVERIFY(status.fromJSON(QVariantMap {{"name", "scan"}}));
    QCOMPARE(status.name, QStringLiteral("scan"));
    QVERIFY(status.address.isNull());
    QVERIFY(!status.isValid());
    QCOMPARE(status.information, QStringList {"i"});
    QCOMPARE(status.warnings, QStringList {"w"});
    QCOMPARE(status.errors, QStringList {"e"});

    // Text that is no address gives a null address but does not make the call fail. The name is
    // reset since its key is missing, and a list that is present but empty does clear the errors.
    QVERIFY(status.fromJSON(QVariantMap {{"address", "not an address"}, {"errors", QVariantList()}}));
    QVERIFY(status.address.isNull());
    QVERIFY(status.name.isEmpty());
    QVERIFY(status.errors.isEmpty());
}

void TestRecords::statusSingleWarning()
{
    ServiceStatus status;
    // A single text where a list is expected becomes a list with that one element.
    QVERIFY(status.fromJSON(QVariantMap {{"address", "192.168.0.9"}, {"warnings", "one"}}));
    QCOMPARE(status.warnings, QStringList {"one"});
    QVERIFY(status.isValid());
}

// The lists are compared element by element, so the same errors in another order make two records
// unequal.
void TestRecords::statusOrderMatters()
{
    ServiceStatus a;
    a.errors = QStringList {"x", "y"};
    ServiceStatus b;
    b.errors = QStringList {"y", "x"};
    QVERIFY(a != b);
    b.errors = a.errors;
    QVERIFY(a == b);
    b.name = QStringLiteral("n");
    QVERIFY(a != b);
}

// Locations -----------------------------------------------------------------------------

void TestRecords::serverLists()
{
    const QList<Qorm::ServerData> empty;
    // An empty list has no match, not even for a null address or null UUID.
    QVERIFY(!Qorm::addressInServerList(empty, QHostAddress()));
    QVERIFY(!Qorm::machineInServerList(empty, QUuid()));
    QVERIFY(Qorm::addressesInServerList(empty).isEmpty());

    const Qorm::ServerData defaults;
    QVERIFY(defaults.siteUuid.isNull() && defaults.machineUuid.isNull() && defaults.address.isNull());
    QVERIFY(defaults.hostName.isEmpty());

    const QUuid site = QUuid::createUuid();
    const QUuid one = QUuid::createUuid();
    const QUuid two = QUuid::createUuid();
    const QHostAddress shared(QStringLiteral("10.0.0.5"));
    // Two machines share one address, and the third entry has null IDs and a null address. This
    // shows that null is treated as an ordinary value when searching.
    const QList<Qorm::ServerData> servers {
        Qorm::ServerData(site, one, shared, QStringLiteral("one")),
        Qorm::ServerData(site, two, shared, QStringLiteral("two")),
        Qorm::ServerData(QUuid(), QUuid(), QHostAddress(), QStringLiteral("override")),
    };
    QCOMPARE(servers.at(1).machineUuid, two);
    QCOMPARE(servers.at(1).hostName, QStringLiteral("two"));
    QCOMPARE(servers.at(0).siteUuid, site);
    QVERIFY(Qorm::addressInServerList(servers, shared));
    // True only because the third entry has a null address. A caller who passes an address that
    // may be null has to reckon with such a match.
    QVERIFY(Qorm::addressInServerList(servers, QHostAddress()));
    QVERIFY(!Qorm::addressInServerList(servers, QHostAddress(QStringLiteral("10.0.0.6"))));
    QVERIFY(Qorm::machineInServerList(servers, two));
    QVERIFY(Qorm::machineInServerList(servers, QUuid()));
    QVERIFY(!Qorm::machineInServerList(servers, QUuid::createUuid()));
    // Nothing is filtered or merged: the shared address appears twice and the null one is kept, in
    // the order of the servers.
    QCOMPARE(Qorm::addressesInServerList(servers), (QList<QHostAddress> {shared, shared, QHostAddress()}));
}

void TestRecords::leaderInfo()
{
    const ServiceLeaderInfo none;
    // Without arguments the record names no service, and the machine ID and host name are empty
    // too.
    QCOMPARE(none.service, Qorm::NoService);
    QVERIFY(none.machineId.isNull());
    QVERIFY(none.hostName.isEmpty());

    const QUuid machine = QUuid::createUuid();
    const ServiceLeaderInfo leader(Qorm::ScanService, machine, QStringLiteral("host-a"));
    QCOMPARE(leader.service, Qorm::ScanService);
    QCOMPARE(leader.machineId, machine);
    QCOMPARE(leader.hostName, QStringLiteral("host-a"));
}

void TestRecords::locationDefault()
{
    const Qorm::ServiceLocation location;
    QVERIFY(!location.isValid());
    MessageCapture capture;
    const QVariantMap map = location.toJSON().toMap();
    // Null address and UUIDs are left out here, while ServiceStatus writes an empty address. The
    // service key is written even for NoService, as "unknown", and the name lookup logs a warning
    // for it.
    QCOMPARE(map, (QVariantMap {{"service", "unknown"}}));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("no name for Service 0")});
}

void TestRecords::locationRoundTrip()
{
    Qorm::ServiceLocation location;
    location.service = Qorm::StorageService;
    location.address = QHostAddress(QStringLiteral("172.16.0.2"));
    location.siteUuid = QUuid::createUuid();
    location.machineUuid = QUuid::createUuid();
    QVERIFY(location.isValid());

    const QVariantMap map = location.toJSON().toMap();
    QCOMPARE(map.value("service"), QVariant("storage"));
    QCOMPARE(map.value("address"), QVariant("172.16.0.2"));
    const QString siteText = map.value("site_uuid").toString();
    // The UUID is written without braces: 32 hex digits and 4 hyphens make 36 characters, where
    // QUuid::toString() by default gives 38.
    QCOMPARE(siteText.size(), 36);
    QVERIFY(!siteText.contains(QLatin1Char('{')));
    QVERIFY(!map.value("machine_uuid").toString().contains(QLatin1Char('}')));

    Qorm::ServiceLocation read;
    // Shows that the form without braces is understood when read back.
    QVERIFY(read.fromJSON(map));
    QCOMPARE(read.service, location.service);
    QCOMPARE(read.address, location.address);
    QCOMPARE(read.siteUuid, location.siteUuid);
    QCOMPARE(read.machineUuid, location.machineUuid);
}

void TestRecords::locationFromJSON()
{
    Qorm::ServiceLocation location;
    location.service = Qorm::AdminService;
    location.siteUuid = QUuid::createUuid();
    location.machineUuid = QUuid::createUuid();
    const QUuid site = location.siteUuid;
    const QUuid machine = location.machineUuid;

    // Kind and address are always overwritten, the UUIDs only when present.
    QVERIFY(location.fromJSON(QVariantMap {{"address", "10.9.8.7"}}));
    // No service key in the map, so the former AdminService is replaced by NoService. The location
    // is then invalid even though it has an address.
    QCOMPARE(location.service, Qorm::NoService);
    QVERIFY(!location.isValid());
    QCOMPARE(location.address, QHostAddress(QStringLiteral("10.9.8.7")));
    QCOMPARE(location.siteUuid, site);
    QCOMPARE(location.machineUuid, machine);

    // "api" is another text for MetadataService. A UUID that is present but unreadable becomes
    // null and does not keep the old value, and the form with braces from toString() is accepted
    // as well as the one without. The missing address is reset to null.
    QVERIFY(location.fromJSON(
        QVariantMap {{"service", "api"}, {"site_uuid", "rubbish"}, {"machine_uuid", machine.toString()}}));
    QCOMPARE(location.service, Qorm::MetadataService);
    QVERIFY(location.address.isNull());
    QVERIFY(location.siteUuid.isNull());
    QCOMPARE(location.machineUuid, machine);
}

void TestRecords::locationInvalidJSON()
{
    Qorm::ServiceLocation location;
    const QUuid site = QUuid::createUuid();
    location.siteUuid = site;
    location.service = Qorm::ScanService;
    MessageCapture capture;
    // An empty map and a number are refused alike, each with one warning, and neither call touches
    // the service or the site.
    QVERIFY(!location.fromJSON(QVariantMap()));
    QVERIFY(!location.fromJSON(QVariant(42)));
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("ServiceLocation::fromJSON - invalid JSON"),
            QStringLiteral("ServiceLocation::fromJSON - invalid JSON")}));
    QCOMPARE(location.siteUuid, site);
    QCOMPARE(location.service, Qorm::ScanService);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
