/*
 * Checks how BroadcastPacket and the smaller BuildData are written as JSON maps and read back, and
 * how a packet travels as a compressed payload. The helpers build a fully filled packet, forge the
 * length in front of a payload, and recognise a failed read. Reading a payload returns a packet
 * and no status, so failure shows as an empty packet together with a captured warning. Equality
 * leaves out several fields, which is why the round trips compare those one by one.
 */
#include "MessageCapture.h"

#include "services/broadcast/BroadcastPacket.h"
#include "services/broadcast/BuildData.h"
#include "util/json/JSON.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace {

const QString parseFailure = QStringLiteral("BroadcastPacket::fromJSON: failed to parse JSON data:\n");

// One plain service and one leader, so that both forms of the debug output appear; debugForm
// spells out these exact values.
QVariantList services()
{
    return QVariantList {
        QVariantMap {{"name", "metadata"}, {"port", 12154}, {"state", "running"}, {"type", "subprocess"}},
        QVariantMap {{"name", "scan"}, {"port", 12134}, {"state", "stopped"}, {"type", "static"}, {"leader", true}},
    };
}

// Fills the fields that are sent and leaves receivedFrom null, since that one is not part of the
// JSON. The ids are random, so two calls give unequal packets; a test that needs an equal pair
// copies one.
BroadcastPacket fullPacket()
{
    BroadcastPacket packet;
    packet.id = QUuid::createUuid();
    packet.groupId = QUuid::createUuid();
    packet.groupName = QStringLiteral("studio");
    packet.ip = QHostAddress(QStringLiteral("10.0.0.7"));
    packet.hostname = QStringLiteral("server-7");
    packet.version = Version(2023, 1, 4, 2);
    packet.buildId = QStringLiteral("abc1234");
    packet.bids = {QUuid::createUuid(), QUuid::createUuid()};
    packet.key = QStringLiteral("k");
    packet.data = services();
    return packet;
}

// A payload with the given claimed length in front of the zlib stream of the text.
QByteArray payload(const QByteArray &text, quint32 claimed, int level = 1)
{
    QByteArray compressed = qCompress(text, level);
    // qCompress has already written the true length into the first four bytes. Overwriting them
    // leaves the zlib stream intact, so a claimed length of 1 gives 00 00 00 01 in front of a
    // perfectly readable text.
    qToBigEndian<quint32>(claimed, reinterpret_cast<uchar *>(compressed.data()));
    return compressed;
}

// An empty packet alone does not prove a refusal, as a lenient read can also leave fields null.
// The parse warning must have been captured too, so the capture has to exist before the payload is
// read.
bool isWarnedEmpty(const BroadcastPacket &packet, const MessageCapture &capture)
{
    if (packet != BroadcastPacket() || !packet.id.isNull())
        return false;
    for (const QString &warning : capture.warnings()) {
        if (warning.startsWith(parseFailure))
            return true;
    }
    return false;
}

} // namespace

// The class has no members and no setup, so each test builds what it needs and can be run alone or
// in any order.
class TestBroadcastPacket : public QObject
{
    Q_OBJECT

private slots:
    void emptyPacket();
    void minimalJSON();
    void fullRoundTrip();
    void invalidData();
    void buildIdFromRevision();
    void bidsKeepValidOnly();
    void equalityIgnoresSomeFields_data();
    void equalityIgnoresSomeFields();
    void equalityUsesTheRest();
    void fromJSONRejects_data();
    void fromJSONRejects();
    void fromJSONLenient();

    void payloadForm();
    void anyCompressionLevel();
    void wrongClaimedLength_data();
    void wrongClaimedLength();
    void corruptPayloads_data();
    void corruptPayloads();
    void oversizedPayload_data();
    void oversizedPayload();
    void sizeLimitIsExact();

    void debugForm();
    void metaType();

    void buildData();
    void buildDataPartial();
};

// This state is also what a failed read returns, so the other tests depend on it.
void TestBroadcastPacket::emptyPacket()
{
    const BroadcastPacket packet;
    QVERIFY(packet.id.isNull() && packet.groupId.isNull());
    QVERIFY(packet.groupName.isEmpty() && packet.hostname.isEmpty() && packet.buildId.isEmpty());
    QVERIFY(packet.key.isEmpty());
    QVERIFY(packet.ip.isNull() && packet.receivedFrom.isNull());
    QVERIFY(!packet.version.isValid());
    // -1 marks a part that is not given, which keeps it distinct from an explicit 0.
    QCOMPARE(packet.version.revision, -1);
    QCOMPARE(packet.version.subRevision, -1);
    QVERIFY(packet.bids.isEmpty());
    QVERIFY(!packet.data.isValid());
}

void TestBroadcastPacket::minimalJSON()
{
    BroadcastPacket packet;
    packet.id = QUuid::createUuid();
    packet.ip = QHostAddress(QStringLiteral("192.168.1.2"));
    packet.data = services();
    const QVariantMap map = packet.toJSON().toMap();
    // Optional fields that are unset are left out of the map and not written as empty values.
    // QVariantMap sorts its keys, so the expected list is alphabetical.
    QCOMPARE(map.keys(), (QStringList {"data", "id", "ip"}));
    QCOMPARE(map.value("id"), QVariant(packet.id.toString(QUuid::WithoutBraces)));
    QCOMPARE(map.value("ip"), QVariant("192.168.1.2"));

    BroadcastPacket read;
    QVERIFY(read.fromJSON(map));
    QVERIFY(read == packet);
    QCOMPARE(read.data, packet.data);
}

void TestBroadcastPacket::fullRoundTrip()
{
    BroadcastPacket packet = fullPacket();
    // Set on purpose: the key list below lacks it and the packet that is read has it null, so the
    // address stays with the receiver and is not sent.
    packet.receivedFrom = QHostAddress(QStringLiteral("10.0.0.99"));

    const QVariantMap map = packet.toJSON().toMap();
    QCOMPARE(map.keys(),
        (QStringList {"bids", "build_id", "data", "group_id", "group_name", "hostname", "id", "ip", "key", "version"}));
    QCOMPARE(map.value("group_id"), QVariant(packet.groupId.toString(QUuid::WithoutBraces)));
    // The two kinds of id are written differently: id and group_id without braces, the entries of
    // bids with them. A reader on the other side sees both forms.
    QCOMPARE(map.value("bids").toList().first(), QVariant(packet.bids.first().toString()));
    QVERIFY(map.value("bids").toList().first().toString().startsWith(QLatin1Char('{')));
    QCOMPARE(map.value("version"), QVariant("2023.1.4.2"));

    const BroadcastPacket read = BroadcastPacket::fromCompressedJSON(packet.toCompressedJSON());
    QVERIFY(read == packet);
    // Equality has covered some of these already, but it ignores host name, group name, version
    // and build id. Comparing field by field also names the one that differs.
    QCOMPARE(read.id, packet.id);
    QCOMPARE(read.groupId, packet.groupId);
    QCOMPARE(read.groupName, packet.groupName);
    QCOMPARE(read.ip, packet.ip);
    QCOMPARE(read.hostname, packet.hostname);
    QCOMPARE(read.version, packet.version);
    QCOMPARE(read.buildId, packet.buildId);
    QCOMPARE(read.bids, packet.bids);
    QCOMPARE(read.key, packet.key);
    // Numbers may come back from JSON in another variant type than the int they started as, so the
    // data is compared as text.
    QCOMPARE(JSON::VariantToJSON(read.data), JSON::VariantToJSON(packet.data));
    QVERIFY(read.receivedFrom.isNull());
}

void TestBroadcastPacket::invalidData()
{
    BroadcastPacket packet;
    packet.id = QUuid::createUuid();
    const QByteArray text = JSON::VariantToJSON(packet.toJSON());
    // Unlike the optional fields, data and ip are written even when unset, as null and as an empty
    // string.
    QVERIFY(text.contains("\"data\":null"));
    QVERIFY(text.contains("\"ip\":\"\""));

    MessageCapture capture;
    qDebug() << packet;
    // An invalid value prints no service lines, so the heading is the end of the output.
    QVERIFY(capture.debugs().value(0).endsWith(QStringLiteral("  Message:\n")));
}

// The key revision serves as a fallback for build_id. When both are present build_id wins, here
// build-2 over rev-1.
void TestBroadcastPacket::buildIdFromRevision()
{
    const QVariantMap base {{"id", QUuid::createUuid().toString()}, {"ip", "10.1.1.1"}};
    BroadcastPacket packet;
    QVariantMap map = base;
    map.insert("revision", "rev-1");
    QVERIFY(packet.fromJSON(map));
    QCOMPARE(packet.buildId, QStringLiteral("rev-1"));

    map.insert("build_id", "build-2");
    BroadcastPacket both;
    QVERIFY(both.fromJSON(map));
    QCOMPARE(both.buildId, QStringLiteral("build-2"));

    // Neither: the field stays as it was.
    BroadcastPacket kept;
    kept.buildId = QStringLiteral("old");
    QVERIFY(kept.fromJSON(base));
    QCOMPARE(kept.buildId, QStringLiteral("old"));
}

void TestBroadcastPacket::bidsKeepValidOnly()
{
    const QUuid good = QUuid::createUuid();
    const QUuid bare = QUuid::createUuid();
    BroadcastPacket packet;
    // Of four entries the two real ids survive, one with braces and one without, in their original
    // order. The word and the number 7 are dropped without making the read fail.
    QVERIFY(packet.fromJSON(QVariantMap {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"ip", "::1"},
        {"bids", QVariantList {good.toString(), "not-a-uuid", 7, bare.toString(QUuid::WithoutBraces)}}}));
    QCOMPARE(packet.bids, (QList<QUuid> {good, bare}));
    QCOMPARE(packet.ip, QHostAddress(QStringLiteral("::1")));
}

void TestBroadcastPacket::equalityIgnoresSomeFields_data()
{
    // The number selects the field that the switch in the test changes, so a new row needs a
    // matching case there.
    QTest::addColumn<int>("field");
    QTest::newRow("host name") << 0;
    QTest::newRow("group name") << 1;
    QTest::newRow("version") << 2;
    QTest::newRow("build id") << 3;
    QTest::newRow("received from") << 4;
}

void TestBroadcastPacket::equalityIgnoresSomeFields()
{
    QFETCH(int, field);
    const BroadcastPacket a = fullPacket();
    BroadcastPacket b = a;
    switch (field) {
    case 0:
        b.hostname = QStringLiteral("other");
        break;
    case 1:
        b.groupName = QStringLiteral("other");
        break;
    case 2:
        b.version = Version(1, 0);
        break;
    case 3:
        b.buildId = QStringLiteral("other");
        break;
    case 4:
        b.receivedFrom = QHostAddress(QStringLiteral("1.2.3.4"));
        break;
    }
    QVERIFY(a == b);
    // Checked separately because != is an operator of its own and could disagree with ==.
    QVERIFY(!(a != b));
}

// Starting again from a copy before each change keeps the packets different in one field at a
// time, so each check stands for that field alone.
void TestBroadcastPacket::equalityUsesTheRest()
{
    const BroadcastPacket a = fullPacket();
    BroadcastPacket b = a;
    b.id = QUuid::createUuid();
    QVERIFY(a != b);
    b = a;
    b.ip = QHostAddress(QStringLiteral("10.0.0.8"));
    QVERIFY(a != b);
    b = a;
    b.groupId = QUuid();
    QVERIFY(a != b);
    b = a;
    // The same ids in another order make a different packet, since the order of bids is the route
    // shown in the debug output.
    std::swap(b.bids[0], b.bids[1]);
    QVERIFY(a != b);
    b = a;
    b.key.clear();
    QVERIFY(a != b);
    b = a;
    b.data = QVariantList();
    QVERIFY(a != b);
}

// Three groups of bad input: a required key is missing, id or ip holds a map or list in place of
// text, or the value is no map at all.
void TestBroadcastPacket::fromJSONRejects_data()
{
    QTest::addColumn<QVariant>("value");
    const QString id = QUuid::createUuid().toString();
    QTest::newRow("no id") << QVariant(QVariantMap {{"ip", "10.0.0.1"}});
    QTest::newRow("no ip") << QVariant(QVariantMap {{"id", id}});
    QTest::newRow("id is a map") << QVariant(QVariantMap {{"id", QVariantMap {{"a", 1}}}, {"ip", "10.0.0.1"}});
    QTest::newRow("ip is a list") << QVariant(QVariantMap {{"id", id}, {"ip", QVariantList {1, 2}}});
    QTest::newRow("list") << QVariant(QVariantList {id});
    QTest::newRow("text") << QVariant(id);
    QTest::newRow("invalid") << QVariant();
}

void TestBroadcastPacket::fromJSONRejects()
{
    QFETCH(QVariant, value);
    // A filled target shows that a refused value leaves the packet as it was; an empty one could
    // not show whether fields had been cleared.
    BroadcastPacket packet = fullPacket();
    const BroadcastPacket before = packet;
    QVERIFY(!packet.fromJSON(value));
    QVERIFY(packet == before);
    // Host name and version are outside equality, so the check above would not notice a change in
    // them.
    QCOMPARE(packet.hostname, before.hostname);
    QCOMPARE(packet.version, before.version);
}

// Only the presence of id and ip as text is required, not that they can be parsed. Unreadable
// values become null and the read still succeeds, so a caller that needs a real id has to test it
// for null.
void TestBroadcastPacket::fromJSONLenient()
{
    BroadcastPacket packet;
    QVERIFY(packet.fromJSON(
        QVariantMap {{"id", "nonsense"}, {"ip", "nowhere"}, {"version", "one.two"}, {"group_id", "x"}}));
    QVERIFY(packet.id.isNull());
    QVERIFY(packet.ip.isNull());
    QVERIFY(!packet.version.isValid());
    QVERIFY(packet.groupId.isNull());
    QVERIFY(!packet.data.isValid());
}

void TestBroadcastPacket::payloadForm()
{
    const BroadcastPacket packet = fullPacket();
    const QByteArray text = JSON::VariantToJSON(packet.toJSON());
    const QByteArray bytes = packet.toCompressedJSON();
    // Four length bytes and two of zlib header make 6, so anything longer has content, and the
    // reads at offsets 0 to 4 stay in range.
    QVERIFY(bytes.size() > 6);
    QCOMPARE(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData())), quint32(text.size()));
    QCOMPARE(quint8(bytes.at(4)), quint8(0x78)); // zlib header: deflate, 32 KiB window
    // Qt's own function can read the payload, so the form is exactly that of qCompress.
    QCOMPARE(qUncompress(bytes), text);
}

void TestBroadcastPacket::anyCompressionLevel()
{
    const BroadcastPacket packet = fullPacket();
    const QByteArray text = JSON::VariantToJSON(packet.toJSON());
    // Level 0 stores the text uncompressed, while 6 and 9 compress it. A sender may use any of
    // them, as the zlib stream describes itself.
    for (int level : {0, 6, 9})
        QVERIFY(BroadcastPacket::fromCompressedJSON(payload(text, quint32(text.size()), level)) == packet);
}

void TestBroadcastPacket::wrongClaimedLength_data()
{
    QTest::addColumn<quint32>("claimed");
    QTest::newRow("zero") << quint32(0);
    QTest::newRow("one") << quint32(1);
    QTest::newRow("far too many") << quint32(0xFFFFFFFF);
    // The real text is far below the limit and just the claim is above it, so the payload must not
    // be refused on the claim alone.
    QTest::newRow("just over the limit") << quint32(BroadcastPacket::maxTextSize + 1);
}

void TestBroadcastPacket::wrongClaimedLength()
{
    QFETCH(quint32, claimed);
    const BroadcastPacket packet = fullPacket();
    const QByteArray text = JSON::VariantToJSON(packet.toJSON());
    // The length in front does not decide the result: too small, too large or zero, the packet is
    // still read from what the stream contains.
    QVERIFY(BroadcastPacket::fromCompressedJSON(payload(text, claimed)) == packet);
}

void TestBroadcastPacket::corruptPayloads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(512, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("random") << random;
    QTest::newRow("empty") << QByteArray();
    // The size is passed because the bytes begin with zeros. They promise 16 bytes of text, but no
    // stream follows.
    QTest::newRow("length only") << QByteArray("\0\0\0\x10", 4);
    QTest::newRow("array") << qCompress(QByteArray("[1,2,3]"), 1);
    QTest::newRow("not json") << qCompress(QByteArray("{\"id\":"), 1);
    // Qt's JSON reader would leak on each such datagram (LeakSanitizer watches this test).
    const QByteArray id = QUuid::createUuid().toByteArray();
    QTest::newRow("repeated key") << qCompress(
        QByteArray("{\"id\":\"" + id + "\",\"ip\":\"10.0.0.1\",\"bids\":[\"x\"],\"bids\":[\"y\"]}"), 1);
    // Intact as a stream and as JSON, this one fails only at the required ip key.
    QTest::newRow("map without ip") << qCompress(
        QByteArray("{\"id\":\"{" + QUuid::createUuid().toByteArray() + "}\"}"));

    const QByteArray good = fullPacket().toCompressedJSON();
    // A zlib stream ends with a checksum of four bytes, so cutting 6 also removes two bytes of
    // compressed data.
    QTest::newRow("truncated stream") << good.left(good.size() - 6);
    QByteArray flipped = good;
    // XOR with 0x55 inverts four bits, so the byte is sure to change whatever its value was.
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x55);
    QTest::newRow("flipped byte") << flipped;
    QByteArray badChecksum = good;
    // The last byte belongs to the checksum. The text still inflates completely, so this row fails
    // only if the checksum is really verified.
    badChecksum[good.size() - 1] = char(badChecksum.at(good.size() - 1) ^ 1);
    QTest::newRow("bad checksum") << badChecksum;
}

void TestBroadcastPacket::corruptPayloads()
{
    QFETCH(QByteArray, bytes);
    MessageCapture capture;
    const BroadcastPacket packet = BroadcastPacket::fromCompressedJSON(bytes);
    // On failure the captured warnings are printed, which tells a missing warning from an
    // unexpected one.
    QVERIFY2(isWarnedEmpty(packet, capture), qPrintable(capture.warnings().join(QLatin1Char('|'))));
}

void TestBroadcastPacket::oversizedPayload_data()
{
    QTest::addColumn<quint32>("claimed");
    // 0 is a marker that makes the test claim the true length of the text. The other row claims
    // 100 bytes for about 40 MiB, so the limit has to hold while inflating and not just against
    // the claim.
    QTest::newRow("honest length") << quint32(0);
    QTest::newRow("claims little") << quint32(100);
}

void TestBroadcastPacket::oversizedPayload()
{
    // A small datagram that inflates far beyond the limit is not inflated beyond it.
    QFETCH(quint32, claimed);
    BroadcastPacket packet = fullPacket();
    // A long run of one letter shrinks about a thousandfold, so 40 MiB of text end up as roughly
    // 40 KiB of payload.
    packet.key = QString(40 * 1024 * 1024, QLatin1Char('a'));
    const QByteArray text = JSON::VariantToJSON(packet.toJSON());
    const QByteArray bytes = payload(text, claimed ? claimed : quint32(text.size()), 9);
    QVERIFY(bytes.size() < 65507); // fits in one UDP datagram
    MessageCapture capture;
    QVERIFY(isWarnedEmpty(BroadcastPacket::fromCompressedJSON(bytes), capture));
}

void TestBroadcastPacket::sizeLimitIsExact()
{
    BroadcastPacket packet = fullPacket();
    packet.key.clear();
    // An empty key would be left out of the JSON. One character brings the key and its quotes into
    // the measured text, and subtracting 1 leaves the size of everything but the key's value.
    packet.key = QStringLiteral("x");
    const int overhead = JSON::VariantToJSON(packet.toJSON()).size() - 1;
    // Each k takes one byte in the JSON. With an overhead of 500, for instance, the key gets
    // maxTextSize - 500 characters and the text is exactly maxTextSize long.
    packet.key = QString(BroadcastPacket::maxTextSize - overhead, QLatin1Char('k'));
    QCOMPARE(JSON::VariantToJSON(packet.toJSON()).size(), BroadcastPacket::maxTextSize);
    QVERIFY(BroadcastPacket::fromCompressedJSON(packet.toCompressedJSON()) == packet);

    packet.key += QLatin1Char('k');
    MessageCapture capture;
    // Writing does not enforce the limit; the reader refuses the text that is one byte too long.
    QVERIFY(isWarnedEmpty(BroadcastPacket::fromCompressedJSON(packet.toCompressedJSON()), capture));
}

void TestBroadcastPacket::debugForm()
{
    BroadcastPacket packet = fullPacket();
    packet.receivedFrom = QHostAddress(QStringLiteral("10.0.0.50"));
    MessageCapture capture;
    qDebug() << packet;
    // value(0) gives an empty string when nothing was captured, so the comparison fails cleanly
    // without reading past the list.
    const QString text = capture.debugs().value(0);
    // The leader line appears for the second service alone, since the first has no leader entry.
    // Ids are printed with braces here, unlike in the JSON.
    const QString expected = QStringLiteral("BroadcastPacket:\n"
                                            " Version: 2023.1.4.2\n"
                                            " Source host: 10.0.0.7\n"
                                            " Source ID: %1\n"
                                            "  Routed through: %2, %3\n"
                                            " Received on: 10.0.0.50\n"
                                            "  Group: studio\n"
                                            "  Key: k\n"
                                            "  Message:\n"
                                            "\tName:  metadata, subprocess\n"
                                            "\tPort:  12154\n"
                                            "\tState: running\n"
                                            "\tName:  scan, static\n"
                                            "\tPort:  12134\n"
                                            "\tState: stopped\n"
                                            "\tHA:    leader\n")
                                 .arg(packet.id.toString(), packet.bids.at(0).toString(), packet.bids.at(1).toString());
    QCOMPARE(text, expected);

    // Without bids there is no routing line.
    packet.bids.clear();
    // Without this the first captured message would still be the one with the routing line.
    capture.clear();
    qDebug() << packet;
    QVERIFY(!capture.debugs().value(0).contains(QStringLiteral("Routed through")));
}

void TestBroadcastPacket::metaType()
{
    // QMetaType::type finds a name only after it has been registered, so a packet goes through a
    // full write and read before the lookup.
    BroadcastPacket::fromCompressedJSON(fullPacket().toCompressedJSON());
    QCOMPARE(QMetaType::type("BroadcastPacket"), qMetaTypeId<BroadcastPacket>());
    const BroadcastPacket packet = fullPacket();
    QVERIFY(QVariant::fromValue(packet).value<BroadcastPacket>() == packet);
}

void TestBroadcastPacket::buildData()
{
    const BuildData empty;
    QVERIFY(!empty.built.isValid());
    QVERIFY(empty.revision.isEmpty() && empty.type.isEmpty());
    QVERIFY(!empty.version.isValid());

    BuildData data;
    data.built = QDateTime(QDate(2023, 3, 6), QTime(12, 30, 15), Qt::UTC);
    data.revision = QStringLiteral("r42");
    data.type = QStringLiteral("release");
    data.version = Version(2023, 1, 2);
    const QVariantMap map = data.toJSON().toMap();
    // The time is written in ISO form with seconds, and the Z marks it as UTC. Comparing the whole
    // map also rules out extra keys.
    QCOMPARE(map,
        (QVariantMap {
            {"built", "2023-03-06T12:30:15Z"}, {"revision", "r42"}, {"type", "release"}, {"version", "2023.1.2"}}));

    BuildData read;
    QVERIFY(read.fromJSON(map));
    QCOMPARE(read.built, data.built);
    QCOMPARE(read.revision, data.revision);
    QCOMPARE(read.type, data.type);
    QCOMPARE(read.version, data.version);

    // A time that is not set appears as an empty string.
    QCOMPARE(empty.toJSON().toMap().value("built"), QVariant(QString()));
}

// Keys that are missing leave their fields alone, so type keeps its value while revision is
// replaced.
void TestBroadcastPacket::buildDataPartial()
{
    BuildData data;
    data.type = QStringLiteral("kept");
    QVERIFY(data.fromJSON(QVariantMap {{"revision", "r1"}}));
    QVERIFY(!data.built.isValid());
    QCOMPARE(data.revision, QStringLiteral("r1"));
    QCOMPARE(data.type, QStringLiteral("kept"));
    // A value that is no map changes nothing and still returns true, whereas BroadcastPacket
    // refuses it with false. The result therefore does not tell whether any field was read.
    QVERIFY(data.fromJSON(QVariant(QStringLiteral("not a map"))));
    QVERIFY(data.fromJSON(QVariant()));
    QCOMPARE(data.revision, QStringLiteral("r1"));
}

QTEST_GUILESS_MAIN(TestBroadcastPacket)
#include "tst_broadcastpacket.moc"
